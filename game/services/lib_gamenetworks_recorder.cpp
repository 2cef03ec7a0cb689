/*
 * Counts or lists what the game reports and gives canned answers in place of a real service.
 * Sign-in and cloud load take their result from the flags a test sets and hand it to the caller
 * through a one-shot timer, so a test must let frames run before it looks at the outcome.
 */
#include "game/services/lib_gamenetworks_recorder.hpp"

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_system_ui.hpp"
#include "game/core/utils.hpp"

namespace game::lib_gamenetworks {

void Facade::increment_achievement(const std::string& name, double amount) {
  // Written as a negated comparison so that NaN is dropped along with amounts below 1.
  if (!(amount >= 1)) return;
  achievements.emplace_back(name, amount);
}

void Facade::submit_event(const std::string& name, double value) {
  if (!(value >= 1)) return;
  events.emplace_back(name, value);
}

void Facade::sync_owned_items(bool) { ++owned_syncs; }

namespace {
// Answers on the next frame, as a plug-in's completion arrives through the event loop.
void later(std::function<void()> fn) {
  auto* rt = game::globals().rt;
  // Without a runtime there is no timer to wait on, so the answer comes at once, inside the
  // caller's own call.
  if (!rt) return fn();
  rt->timers().after(0, [fn = std::move(fn)](const engine::TimerEvent&) { fn(); }, 1, "game services answer");
}
}  // namespace

void Facade::user_signin(std::function<void(bool)> done) {
  ++user_signins;
  if (game::globals().zerilo_settings.value("targetPlatform", "") == "itunes") return;
  // The flag is read when the request is made; changing `connected` before the answer arrives does
  // not alter it.
  const bool ok = connected;
  later([ok, done = std::move(done)] {
    if (!ok) {
      game::globals().session["gpgs"] = false;
      game::utils::saveSession();
    }
    if (done) done(ok);
  });
}

void Facade::load_game(const std::string& snapshot, std::function<void(bool)> done, bool) {
  // The name is recorded even when the load is going to fail.
  loads.push_back(snapshot);
  const bool loaded = connected && cloud_save_loads;
  later([loaded, done = std::move(done)] {
    if (done) done(loaded);
  });
}

void Facade::show_cloud_warning() {
  if (game::globals().zerilo_settings.value("targetPlatform", "") != "itunes") return;
  ++cloud_warnings;
  const Json& lang = game::globals().curr_lang;
  auto text_of = [&](const char* key) { return game::utils::text_field(lang.value(key, Json::object()), "text"); };
  engine::native::AlertOptions o;
  o.title = "iCloud";
  o.text = text_of("gs_icloud_warning");
  o.buttons = {text_of("gs_confirm")};
  game::lib_system_ui::show_alert(std::move(o), nullptr);
}


}  // namespace game::lib_gamenetworks
