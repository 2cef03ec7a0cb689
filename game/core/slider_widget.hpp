#pragma once
// The frame table of the slider theme's image sheet.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace game::slider_widget {
nlohmann::json getSheet();
// The frame's index (1 to 5); none for an unknown name.
std::optional<int> getFrameIndex(const std::string& name);
}  // namespace game::slider_widget
