#pragma once
// The needs' rates per timer mode, loaded once from assets/data/ when first asked.
#include <nlohmann/json.hpp>
#include <string>

namespace game::need_rates {
// The per-second rate record of a timer mode ("default", "sleep", ...), or null when unknown.
const nlohmann::json& row(const std::string& mode);
}  // namespace game::need_rates
