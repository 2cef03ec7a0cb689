#include "game/core/lib_system_ui.hpp"

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"

namespace game::lib_system_ui {
namespace {

const char* k_event = "setAndroidSystemUiVisibility";

void apply_immersive() {
  Globals& g = globals();
  ++g.system_ui.immersive_applied;
  utils::debug_print("LIB_SYSTEM_UI", "immersiveSticky", true);
}

void request_immersive() {
  Globals& g = globals();
  if (g.rt) g.rt->bus().post(k_event);
}

}  // namespace

void load() {
  Globals& g = globals();
  auto& st = g.system_ui;
  if (st.active || !g.rt) return;
  if (!g.device.android || g.device.api_level < settings::number(g.zerilo_settings, "lib_system_ui_min_api")) return;
  st.active = true;
  st.visibility_listener = g.rt->bus().add(k_event, [](nlohmann::json&) { apply_immersive(); });
  st.app_listener = g.rt->on_app_event([](engine::AppEvent e) {
    if (e == engine::AppEvent::resume) request_immersive();
  });
  apply_immersive();
}

std::function<void(const nlohmann::json&)> wrap_alert_listener(std::function<void(const nlohmann::json&)> listener) {
  if (!globals().system_ui.active) return listener;
  return [listener = std::move(listener)](const nlohmann::json& event) {
    if (listener) listener(event);
    request_immersive();
  };
}

}  // namespace game::lib_system_ui
