/*
 * Builds the sheep and drives it through a single bus event: the hooks here post an action name
 * instead of playing an animation themselves. Showing the map object starts the sheep, whose
 * on_start hook posts the action that fits the hour. A touch posts its own action with a callback
 * handle, and that callback posts the idle or sleep that follows.
 */
#include "game/land/objects/sheep.hpp"

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/land/objects/placeholders.hpp"
#include "game/state/event_callbacks.hpp"

namespace game::land {

namespace {

using lib_object_spine::SpineObject;

constexpr const char* kEvent = "sheep_animation_event";
constexpr const char* kFolder = "images/outside/shortcuts/";

void send(const std::string& action, Json extra = Json::object()) {
  extra["action"] = action;
  rt().bus().post(kEvent, extra);
}

std::shared_ptr<SpineObject> sheep_of(MapObject& o) {
  auto it = o.items.find("sheep");
  return it == o.items.end() ? nullptr : std::dynamic_pointer_cast<SpineObject>(it->second);
}

}  // namespace

lib_object_spine::SpineObjectPtr new_sheep(const Json& params, engine::display::GroupPtr group) {
  const std::string dir = std::string(kFolder) + "sheep/";
  lib_object_spine::Params p;
  p.json_filename = dir + "sheep_skeleton";
  p.images_dir = dir + "images/";
  p.animation_mode = "sequences";
  p.animations_filename = dir + "def_animations_sheep";
  p.sequences_filename = dir + "def_sequences_sheep";
  p.events_filename = "def_events_sheep";
  p.animations_event_name = kEvent;
  p.play_event_sounds = true;
  // value() throws on Json that is not an object, hence the test; such params put the sheep at 0,
  // 0.
  p.x = params.is_object() ? params.value("x", 0.0) : 0;
  p.y = params.is_object() ? params.value("y", 0.0) : 0;
  p.group = std::move(group);
  auto sheep = lib_object_spine::new_spine_object(p);
  sheep->object_name = "sheep";
  sheep->current_state = "stand";
  // Weak, because the sheep itself stores this function and a strong pointer would keep it alive
  // for good.
  std::weak_ptr<engine::display::Node> w = sheep;
  sheep->play_spine_event_sound_condition = [w] {
    auto s = w.lock();
    return s && engine::display::shown_in_tree(*s);
  };
  // Started or stopped, a sheep tells the others (and itself, when started) what to play now.
  sheep->on_start = [](bool) { send(night_now() ? "sleep" : "idle"); };
  sheep->create();
  return sheep;
}

void add_sheep_functions(World&, MapObject& object) {
  std::weak_ptr<engine::display::Node> wo = object.weak_from_this();
  // The sheep is looked up on each call, so the hooks follow the item if it is replaced or gone.
  auto sheep_now = [wo]() -> std::shared_ptr<SpineObject> {
    auto o = std::static_pointer_cast<MapObject>(wo.lock());
    return o ? sheep_of(*o) : nullptr;
  };
  auto prev_show = object.on_show;
  object.on_show = [prev_show, sheep_now] {
    if (prev_show) prev_show();
    if (auto s = sheep_now(); s && !s->is_started()) s->start(true);
  };
  auto prev_hide = object.on_hide;
  object.on_hide = [prev_hide, sheep_now] {
    if (prev_hide) prev_hide();
    if (auto s = sheep_now(); s && s->is_started()) s->start(false);
  };
  object.on_set_darkness = [sheep_now](bool night, bool) {
    if (sheep_now()) send(night ? "start_sleep" : "wake_up");
  };
  object.touch_animate = [sheep_now](std::function<void()> done) {
    auto s = sheep_now();
    // With nothing to play, done runs at once so the action behind the touch is not lost.
    if (!s || s->animation_mode != "sequences" || !s->is_started()) {
      if (done) done();
      return;
    }
    // Read once, so the touch and what follows it agree even if night falls in between.
    const bool night = night_now();
    // The continuation runs once, when the first sheep ends its touch; the sheep then go on
    // idling (or sleeping) instead of holding the touch's last pose.
    Json handle = event_callbacks::add([done, night](Json&) {
      if (done) done();
      send(night ? "sleep" : "idle");
    });
    send(night ? "touch_night" : "touch_day", Json{{"anim_callback", handle}});
  };
}

}  // namespace game::land
