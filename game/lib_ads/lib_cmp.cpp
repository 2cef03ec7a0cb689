/*
 * Runs the consent plug-in for the ads: init() starts it, and its answer is stored in the ads'
 * shared state, given to the caller and then used to release those queued by when_answered(). When
 * consent is switched off, ads are off, the key is missing or there is no plug-in, init() releases
 * the queue at once. The plug-in is made on the first use of state(), so the settings must be in
 * place before any call that reaches it. Where GDPR applies, a button can reopen the consent form.
 */
#include "game/lib_ads/lib_cmp.hpp"

#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/stage.hpp"
#include "engine/native/ad_plugins.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_object.hpp"
#include "game/core/settings.hpp"
#include "game/lib_ads/lib_ads_utils.hpp"
#include "game/sound/sounds.hpp"

namespace game::lib_cmp {
namespace {
engine::log::Logger LOG{"LIB_CMP"};

struct State {
  bool loaded = false;
  std::unique_ptr<engine::native::SfbxStandIn> plugin;
  std::shared_ptr<engine::display::Node> button;
  int inits = 0;
  bool starting = false, answered = false;
  std::vector<std::function<void()>> waiting;
};

// Only a JSON true counts: a missing key, 1 or "true" is off. The contains() test must come first,
// as reading a missing key of a const object is undefined.
bool on(const char* key) {
  const auto& s = game::globals().zerilo_settings;
  return s.contains(key) && s[key] == true;
}

State& state() {
  auto& s = game::globals().module<State>();
  if (s.loaded) return s;
  // Set before the conditions are read, so the choice is made once: settings changed later neither
  // create nor remove the plug-in.
  s.loaded = true;
  auto& g = game::globals();
  if (on("show_cmp") && on("vantorEnterprise") && !g.device.simulator && g.rt) {
    s.plugin = std::make_unique<engine::native::SfbxStandIn>(*g.rt, lib_ads_utils::stand_in_paths());
    s.plugin->set_debug_mode(on("debug"));
  }
  return s;
}

void answer_waiting() {
  State& s = state();
  s.starting = false;
  s.answered = true;
  // The list is moved out and `answered` set before the calls, so a function that calls
  // when_answered() again is told to go on instead of changing the list being walked. Each queued
  // function runs once.
  auto waiting = std::move(s.waiting);
  s.waiting.clear();
  for (auto& fn : waiting)
    if (fn) fn();
}

void create_settings_button(const ButtonDef& def) {
  State& s = state();
  auto& g = game::globals();
  // Removes the previous button, so repeated init() calls leave one at most.
  destroy();
  if (!g.rt) return;
  const auto& screen = g.rt->screen();
  const double ox = def.offset_x.value_or(10), oy = def.offset_y.value_or(10);
  // By default the button sits in the bottom left corner of the visible area. Positions are for
  // its centre: a width of 40 with the offset of 10 puts x 30 from the left edge.
  const double x = def.x.value_or(screen.screen_origin_x() + def.width / 2 + ox);
  const double y = def.y.value_or(screen.screen_origin_y() + screen.actual_content_height() - def.height / 2 - oy);
  auto made = lib_object::add_image(Json{{"image", def.icon}, {"width", def.width}, {"height", def.height}, {"x", x}, {"y", y}});
  if (!made.object) return;
  auto button = made.object;
  button->name = "gdpr_settings_button";
  // The button holds this listener, so a strong pointer in it would keep the button alive for
  // good.
  std::weak_ptr<engine::display::Node> weak = button;
  // True between an accepted press and its release. When check_enabled refuses the press it stays
  // false, and the later phases are swallowed without effect.
  auto focused = std::make_shared<bool>(false);
  button->add_touch_listener([weak, def, focused](const engine::TouchEvent& e) {
    auto b = weak.lock();
    if (!b) return false;
    const Json ev{{"phase", int(e.phase)}, {"x", e.x}, {"y", e.y}};
    if (e.phase == engine::TouchPhase::began) {
      if (def.check_enabled && !def.check_enabled()) {
        LOG("WARNING: button disabled");
        return true;
      }
      b->set_focus(e.id);
      *focused = true;
      b->x_scale = b->y_scale = 0.9;
      if (game::globals().sounds) sounds::play_sound("button_sound");
      if (def.on_began) def.on_began(ev);
      return true;
    }
    if (!*focused) return true;
    const auto bounds = b->content_bounds();
    const bool inside = e.x >= bounds.x_min && e.x <= bounds.x_max && e.y >= bounds.y_min && e.y <= bounds.y_max;
    if (e.phase == engine::TouchPhase::moved) {
      b->x_scale = b->y_scale = inside ? 0.9 : 1;
      return true;
    }
    *focused = false;
    b->release_focus(e.id);
    b->x_scale = b->y_scale = 1;
    // A release outside the button or a cancelled touch opens nothing, but on_ended still runs.
    if (inside && e.phase == engine::TouchPhase::ended) show_gdpr_settings();
    if (def.on_ended) def.on_ended(ev);
    return true;
  });
  if (def.group) {
    def.group->insert(button);
  } else {
    LOG("ERROR: bad group");
    if (g.stage) g.stage->insert(button);
  }
  s.button = button;
}
}  // namespace

void init(const InitOptions& options) {
  State& s = state();
  ++s.inits;
  auto& g = game::globals();
  if (!on("show_cmp")) {
    LOG("CMP disabled");
    answer_waiting();
    return;
  }
  // Either setting is enough to go on, so rewarded ads forced on still ask for consent while the
  // other ads are off.
  if (!on("showAds") && !on("force_show_rewarded")) {
    LOG("Ads disabled");
    answer_waiting();
    return;
  }
  const std::string key = settings::text(g.zerilo_settings, "cmp_sfbx_appkey");
  if (key.empty()) {
    LOG("ERROR: missing _G.zerilo_settings.cmp_sfbx_appkey");
    answer_waiting();
    return;
  }
  if (!s.plugin) {
    LOG("WARNING: CMP plugin not available");
    // On a simulator the button can be placed without a plug-in; tapping it then only logs a
    // warning.
    if (g.device.simulator && options.settings_button) create_settings_button(options.button_def);
    answer_waiting();
    return;
  }
  s.starting = true;
  // The options are captured by copy, because the answer may arrive after init() has returned.
  s.plugin->init(key, options.fullscreen, [options](const Json& result) {
    Json event = result;
    State& st = state();
    if (event.is_object() && event.value("result", "") == "success") {
      event["is_gdpr"] = is_subject_to_gdpr();
      if (event["is_gdpr"] == true) {
        if (options.settings_button) create_settings_button(options.button_def);
        if (options.display_consent && st.plugin) st.plugin->display_consent();
      }
      // Stored before the callback and the waiting functions run, so they can already read it.
      lib_ads_utils::state().gdpr_consent = st.plugin && st.plugin->consent();
    }
    if (options.callback) options.callback(event);
    // Reached on failure too, so a failed start does not keep the ads waiting.
    answer_waiting();
  });
}

bool is_subject_to_gdpr() {
  State& s = state();
  if (!s.plugin) {
    LOG("WARNING: CMP plugin not available");
    return false;
  }
  return s.plugin->is_subject_to_gdpr();
}

void show_gdpr_settings() {
  State& s = state();
  if (!s.plugin) {
    LOG("WARNING: CMP plugin not available");
    return;
  }
  s.plugin->display_consent(true);
}

void destroy() {
  State& s = state();
  if (!s.button) return;
  LOG("destroy");
  s.button->remove_self();
  s.button.reset();
}

std::shared_ptr<engine::display::Node> gdpr_settings_button() { return state().button; }

int init_count() { return state().inits; }

// True tells the caller to go on itself, and `fn` is dropped. False means `fn` is queued until an
// init() is answered, also when init() has not been called yet.
bool when_answered(std::function<void()> fn) {
  State& s = state();
  // Off, or a build without the plug-in: nothing to wait for.
  if (s.answered || !on("show_cmp") || !s.plugin) return true;
  s.waiting.push_back(std::move(fn));
  return false;
}

engine::native::SfbxStandIn* plugin() { return state().plugin.get(); }

}  // namespace game::lib_cmp
