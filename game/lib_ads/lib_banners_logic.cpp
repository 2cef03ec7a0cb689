/*
 * Turns moments of the game into one decision, banner on or off, and passes it to the ads core.
 * load() wires scene shows, overlay changes and interstitial closes to check_show_banner, which
 * reads the current scene, overlay and modes and ends in at most one call of decide_show or
 * decide_hide. Those two ask the core each time, but log only when the decision changes, with the
 * time spent in the previous state. The State of the globals' module table carries these times
 * from one call to the next.
 */
#include "game/lib_ads/lib_banners_logic.hpp"

#include <cmath>
#include <optional>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/core/hud_hooks.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"
#include "game/state/lib_stats.hpp"

namespace game::lib_banners_logic {
namespace {
engine::log::Logger LOG{"LIB_BANNERS_LOGIC"};

// Compared by exact name: a scene that is not listed here counts as away from home, so showing it
// hides the banner.
const char* const k_home_scenes[] = {"home_tolvyland", "home_bathroom",           "home_bedroom",
                                     "home_kitchen",   "home_livingroom",         "home_hospital_reception",
                                     "home_school",    "home_gym",                "home_visit_friend"};

// After load() exactly one of the two times is set, and each logged change swaps them. Before
// load() both are empty, so decisions reach the core but nothing is logged.
struct State {
  bool loaded = false;
  std::optional<double> shown_since, hidden_since;
  engine::ListenerId close_listener = 0;
};
State& state() { return game::globals().module<State>(); }

double now_ms() {
  auto* rt = game::globals().rt;
  return rt ? rt->time_ms() : 0;
}

bool is_home(const std::string& scene) {
  for (const char* s : k_home_scenes)
    if (scene == s) return true;
  return false;
}

void decide_show(const std::string& why) {
  auto& g = game::globals();
  auto* core = dynamic_cast<lib_ads_v2::Facade*>(g.lib_ads.get());
  // The flag records what the core did: a refused show leaves the banner hidden.
  const auto result = core ? core->show_banner() : std::optional<bool>(false);
  // An empty optional also differs from false, so only an explicit false from the core leaves the
  // flag off.
  if (core) core->banner_shown = result != false;
  State& s = state();
  if (!s.hidden_since) return;
  // Rounded to whole seconds before the bucket is chosen: 4600 ms hidden gives 5 and "5-10", while
  // 4400 ms gives 4 and "<5".
  const double t = std::round((now_ms() - *s.hidden_since) / 1000);
  utils::logEvent("banner_show", Json{{"time", t}, {"time_string", time_string(t)}, {"reason", why}});
  s.hidden_since.reset();
  s.shown_since = now_ms();
}

void decide_hide(const std::string& why) {
  auto& g = game::globals();
  if (auto* core = dynamic_cast<lib_ads_v2::Facade*>(g.lib_ads.get())) {
    core->hide_banner(true);
    core->banner_shown = false;
  }
  State& s = state();
  if (!s.shown_since) return;
  const double t = std::round((now_ms() - *s.shown_since) / 1000);
  utils::logEvent("banner_hide", Json{{"time", t}, {"time_string", time_string(t)}, {"reason", why}});
  s.shown_since.reset();
  s.hidden_since = now_ms();
}
}  // namespace

// The lower bounds fall from 120 to 5 and the first one reached wins, so the table must stay in
// descending order. A bound belongs to its own bucket: 15 gives "15-20" and 120 gives ">120".
std::string time_string(double t) {
  static const std::pair<double, const char*> k_buckets[] = {{120, ">120"},  {90, "90-120"}, {60, "60-90"}, {50, "50-60"},
                                                             {40, "40-50"},  {30, "30-40"},  {20, "20-30"}, {15, "15-20"},
                                                             {10, "10-15"},  {5, "5-10"}};
  for (const auto& [low, text] : k_buckets)
    if (t >= low) return text;
  return "<5";
}

void check_show_banner(const std::string& reason, const std::string& phase, const std::string& overlay_given) {
  auto& g = game::globals();
  const std::string open = g.composer ? g.composer->overlay_name() : "";
  // An overlay open now takes precedence over the name passed in, which matters when the scene
  // manager reports none, as after a hide.
  const std::string O = open.empty() ? overlay_given : open;
  if (O == "scene_settings" || !g.lib_ads) return;
  const std::string scene = g.composer ? g.composer->current_name() : "";
  const bool home = is_home(scene);
  const bool no_overlay = O.empty();
  // Decided ahead of the tutorial, shop and edit checks, so closing the carousel at home shows the
  // banner even while one of those modes is on.
  if (reason == "crosspromo") {
    if (phase == "open") decide_hide("Open crosspromo");
    else if (phase == "close" && home && no_overlay) decide_show("Close crosspromo");
    return;
  }
  // From here on an active mode hides the banner whatever the reason and phase. A caller reporting
  // "off" for the shop or the editor must therefore have left that mode first, or the call hides
  // instead of showing.
  if (lib_stats::state().tutorial_mode) return decide_hide("Tutorial popup");
  auto* core = dynamic_cast<lib_ads_v2::Facade*>(g.lib_ads.get());
  if (core && core->fullscreen_adverisment_mode) return decide_hide("Fullscreen ad displayed");
  if (hud_hooks::shop_mode()) return decide_hide("Shop mode");
  if (hud_hooks::edit_mode()) return decide_hide("Edit mode");
  if (reason == "special_popup") {
    if (phase == "open") decide_hide("Open special popup");
    else if (phase == "close" && home && no_overlay) decide_show("Close special popup");
    return;
  }
  if (reason == "edit_mode") {
    if (phase == "off" && home && no_overlay) decide_show("Exit edit mode");
    return;
  }
  if (reason == "shop_mode") {
    if (phase == "off" && home && no_overlay) decide_show("Exit shop mode");
    return;
  }
  if (reason == "overlay" && !O.empty()) {
    if (phase == "show") decide_hide("Show overlay " + O);
    else if (phase == "hide" && home) decide_show("Hide overlay " + O);
    return;
  }
  // Hiding happens early, at "will", and showing waits for "did". The other two pairs, "will" at
  // home and "did" elsewhere, change nothing.
  if (reason == "show" && no_overlay) {
    if (phase == "will" && !home) decide_hide("Show scene " + scene);
    else if (phase == "did" && home) decide_show("Show scene " + scene);
  }
}

void load() {
  auto& g = game::globals();
  State& s = state();
  // A second call would add every hook again and so repeat each decision.
  if (s.loaded) return;
  s.loaded = true;
  // The time starts as shown, so the first hide logs the time since loading.
  s.shown_since = now_ms();
  if (g.composer) {
    using engine::scene::HookKind;
    g.composer->add_hook(HookKind::scene_created, [](const engine::scene::HookEvent& e) {
      if (!e.scene) return;
      e.scene->add_listener([](engine::scene::Scene&, const engine::scene::SceneEvent& ev) {
        // Overlays are scenes too, but they are handled by the two overlay hooks below.
        if (ev.name != "show" || ev.is_overlay) return;
        check_show_banner("show", ev.phase == engine::scene::Phase::will ? "will" : "did");
      });
    });
    g.composer->add_hook(HookKind::overlay_shown, [](const engine::scene::HookEvent&) { check_show_banner("overlay", "show"); });
    g.composer->add_hook(HookKind::overlay_hidden,
                         [](const engine::scene::HookEvent& e) { check_show_banner("overlay", "hide", e.name); });
  }
  if (g.rt)
    s.close_listener = g.rt->bus().add("interstitialClose", [](Json&) { check_show_banner("show", "did"); });
  g.utils.check_show_banner = [](const std::string& reason, const std::string& phase) { check_show_banner(reason, phase); };
  LOG("banner policy loaded");
}

bool loaded() { return game::globals().module<State>().loaded; }

}  // namespace game::lib_banners_logic
