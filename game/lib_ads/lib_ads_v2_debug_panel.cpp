// The developer's panel of the ad core: one button per operation, for trying the networks
// by hand.
#include "engine/core/log.hpp"
#include "engine/native/native.hpp"
#include "game/core/lib_object.hpp"
#include "game/core/debug_buttons.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"

#if TOLVY_DEVTOOLS
namespace game::lib_ads_v2 {
namespace {
engine::log::Logger LOG{"LIB_ADS"};
// The video buttons and the readiness listener share this one name, so they all speak of the same
// placement and its caps.
const char* const k_video_hook = "hookname_1";

// Without a native layer there is nothing to show it on, so it returns quietly. The answer
// callback is empty because the alert only informs.
void thank(bool success) {
  auto* native = globals().native;
  if (!native) return;
  engine::native::AlertOptions o;
  o.title = success ? "Thanks" : "Huh";
  o.text = success ? "Thanks for watching." : "No prize for you";
  o.buttons = {success ? "No Problem" : "Some other time"};
  native->alerts.show(o, [](const engine::native::AlertAnswer&) {});
}
}  // namespace

std::shared_ptr<engine::display::Group> Facade::test(double x, double y) {
  // A panel that outlives the core does nothing.
  debug_buttons::Column column("lib_ads_test", x, y, alive_);
  auto panel = column.panel;
  auto add = [&column](const std::string& label, debug_buttons::Action fn) { return column.add(label, std::move(fn)); };
  add("Init", [this](engine::display::Text&) { init(); });
  add("Preload interstitial", [this](engine::display::Text&) { preload_interstitial(); });
  add("Show interstitial", [this](engine::display::Text&) { show_interstitial("change_scene", false); });
  // A name that is not among hook_names is recorded in requests and then refused, so this button
  // exercises the refusal.
  add("Interstitial BAD HOOK", [this](engine::display::Text&) { show_interstitial("no_such_hook", false); });
  add("Show banner", [this](engine::display::Text&) { show_banner(); });
  add("Hide banner", [this](engine::display::Text&) { hide_banner(); });
  add("Show NEXT banner", [this](engine::display::Text&) { show_banner(true); });
  // Reads the flag each time it is called, so the same lambda gives the first label and the new
  // one after a toggle.
  auto hidden = [this] { return std::string("Keep banner hidden ") + (keep_banner_hidden ? "true" : "false"); };
  add(hidden(), [this, hidden](engine::display::Text& label) {
    keep_banner_hidden = !keep_banner_hidden;
    label.text = hidden();
  });
  add("Show Panel", [this](engine::display::Text&) { show_panel(); });
  add("Hide Panel", [this](engine::display::Text&) { hide_panel(); });
  add("Load video", [this](engine::display::Text&) { preload_video(); });
  // The video button: shows when the core allows it, relabelled by the readiness answers.
  auto asked = std::make_shared<bool>(false);
  // The flag is shared with the bus listener below, so only a playback begun from this button is
  // thanked.
  auto video = add("Video not available", [this, asked](engine::display::Text&) {
    if (!check_is_video_ready(k_video_hook)) return;
    *asked = true;
    show_video(k_video_hook);
  });
  // Held weakly, so that the listener does not keep a destroyed label alive.
  std::weak_ptr<engine::display::Text> weak_label = video;
  std::weak_ptr<int> alive = alive_;
  const auto listener = globals().rt->bus().add("rewarded_video_event", [this, alive, weak_label, asked](Json& e) {
    auto label = weak_label.lock();
    // The core's life is tested before the lines below touch this.
    if (alive.expired() || !label || !e.is_object()) return;
    const std::string action = e.value("action", "");
    const bool success = e.contains("success") && e["success"] == true;
    // Uses the full readiness question, not the check-only one, so a "no_fill" answer may also
    // schedule a new load.
    if (action == "preload") label->text = is_video_ready(k_video_hook) ? "Show video" : "Video not available";
    if (action == "playback_ended" && *asked) {
      *asked = false;
      thank(success);
    }
  });
  // Takes the bus from the globals and not from this, since the panel may be destroyed after the
  // core.
  panel->on_destroy = [listener] {
    if (auto* rt = globals().rt) rt->bus().remove(listener);
  };
  add("Is video ready", [this](engine::display::Text&) {
    LOG(std::string("video ready: ") + (is_video_ready(k_video_hook) ? "true" : "false") + " (" + video_not_ready_reason(k_video_hook) + ")");
  });
  add("Change scene", [this](engine::display::Text&) { change_scene("change_scene"); });
  // Drops the lists of show times and the ads_counter object, so caps and milestones count from
  // nothing, while plain numbers in data stay. The iterator advances only when nothing was erased,
  // because erase already returns the next entry.
  add("Reset times", [this](engine::display::Text&) {
    global_last_ad_shown = 0;
    for (auto it = data.begin(); it != data.end();) {
      if (it->is_object() || it->is_array()) it = data.erase(it);
      else ++it;
    }
  });
  add("Print roadmap", [this](engine::display::Text&) { LOG("road map: " + road_map.dump()); });
  add("Download settings", [this](engine::display::Text&) { get_remote_settings(); });
  add("Loading screen", [this](engine::display::Text&) { show_ad_loading_screen(true, true); });
  return panel;
}

}  // namespace game::lib_ads_v2
#endif
