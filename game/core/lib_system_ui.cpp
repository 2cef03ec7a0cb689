/*
 * Reapplies the immersive mode through one bus event, which resumes and answered alerts post and a
 * listener set by load() handles. The shared state is in globals().system_ui, and load() must have
 * activated it before an alert is shown for that alert's answer to post the event.
 */
#include "game/core/lib_system_ui.hpp"

#include "engine/core/runtime.hpp"
#include "engine/native/native.hpp"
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
  // A second call adds no second pair of listeners. Without a runtime nothing is marked, so a
  // later call can still succeed.
  if (st.active || !g.rt) return;
  if (!g.device.android || g.device.api_level < settings::number(g.zerilo_settings, "lib_system_ui_min_api")) return;
  st.active = true;
  st.visibility_listener = g.rt->bus().add(k_event, [](nlohmann::json&) { apply_immersive(); });
  st.app_listener = g.rt->on_app_event([](engine::AppEvent e) {
    if (e == engine::AppEvent::resume) request_immersive();
  });
  apply_immersive();
}

// Null only when there are neither native services nor a runtime. The fallback is kept in the
// globals, so later calls share it.
engine::native::Alerts* alerts() {
  Globals& g = globals();
  if (g.native) return &g.native->alerts;
  if (!g.rt) return nullptr;
  // No native services (a test): alerts of our own over the display tree.
  if (!g.native_alerts) g.native_alerts = std::make_shared<engine::native::Alerts>(*g.rt, g.stage);
  return g.native_alerts.get();
}

AlertListener wrap_alert_listener(AlertListener listener) {
  if (!globals().system_ui.active) return listener;
  return [listener = std::move(listener)](const engine::native::AlertAnswer& answer) {
    if (listener) listener(answer);
    request_immersive();
  };
}

engine::native::AlertId show_alert(engine::native::AlertOptions options, AlertListener listener) {
  engine::native::Alerts* shown_on = alerts();
  // Id 0 means nothing was shown, and the listener will not be called.
  if (!shown_on) return 0;
  AlertListener wrapped = wrap_alert_listener(std::move(listener));
  return shown_on->show(std::move(options), [wrapped](const engine::native::AlertAnswer& a) {
    // When inactive, the wrapper is the caller's own listener, possibly empty, and calling an
    // empty std::function throws.
    if (wrapped) wrapped(a);
  });
}

}  // namespace game::lib_system_ui
