#pragma once
// The immersive system bars on Android from a minimum API level: applied at load, on every
// resume and after every native alert, through the bus event "setAndroidSystemUiVisibility".
// On other systems it does nothing.
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/native/alert.hpp"

namespace game::lib_system_ui {

struct SystemUiState {
  bool active = false;
  std::optional<std::uint64_t> visibility_listener;
  std::optional<std::uint64_t> app_listener;
  int immersive_applied = 0;  // how often the immersive mode was switched on
};

void load();
using AlertListener = std::function<void(const engine::native::AlertAnswer&)>;
// Wraps a native alert's listener: the caller's listener first, then the immersive mode is
// applied again. Inactive: the listener is answered unchanged.
AlertListener wrap_alert_listener(AlertListener listener);
// Every native alert of the game is shown here, with its listener wrapped as above; answers
// the alert's id.
engine::native::AlertId show_alert(engine::native::AlertOptions options, AlertListener listener);
// The platform's alerts that show_alert uses.
engine::native::Alerts* alerts();

}  // namespace game::lib_system_ui
