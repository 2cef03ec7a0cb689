#pragma once
// The immersive system bars on Android from a minimum API level: applied at load, on every
// resume and after every native alert, through the bus event "setAndroidSystemUiVisibility".
// On other systems it does nothing.
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

namespace game::lib_system_ui {

struct SystemUiState {
  bool active = false;
  std::optional<std::uint64_t> visibility_listener;
  std::optional<std::uint64_t> app_listener;
  int immersive_applied = 0;  // how often the immersive mode was switched on
};

void load();
// Wraps a native alert's listener: the caller's listener first, then the immersive mode is
// applied again. Inactive: the listener is answered unchanged.
std::function<void(const nlohmann::json&)> wrap_alert_listener(std::function<void(const nlohmann::json&)> listener);

}  // namespace game::lib_system_ui
