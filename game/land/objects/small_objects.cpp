/*
 * Fits map objects with callbacks: a touch that scatters the world's birds, or a sprite that runs
 * between show and hide. The closures hold weak pointers and look their target up when called, so
 * a callback that outlives its world or object does nothing.
 */
#include "game/land/objects/small_objects.hpp"

#include <memory>

#include "engine/display/sprite.hpp"
#include "game/state/lib_stats.hpp"

namespace game::land {

// A part that is not a sprite is skipped too. Checking the playing state first makes repeated
// shows or hides harmless.
void play_sprite(MapObject& object, const std::string& name, bool on) {
  auto it = object.items.find(name);
  auto sprite = it == object.items.end() ? nullptr : std::dynamic_pointer_cast<engine::display::Sprite>(it->second);
  if (!sprite) return;
  if (on && !sprite->is_playing()) sprite->play();
  if (!on && sprite->is_playing()) sprite->pause();
}

namespace {

// Only a numeric 1 counts as night; a missing or non-numeric value means day.
bool night() {
  const Json* v = lib_stats::get_game_data("night");
  return v && v->is_number() && v->get<double>() == 1;
}

// Replaces an earlier touch animation instead of chaining it. Night is checked at each touch, not
// at setup.
void birds_off_on_touch(World& world, MapObject& object, bool only_at_night) {
  std::weak_ptr<engine::display::Node> ww = world.weak_from_this();
  object.on_touch_animate = [ww, only_at_night](const engine::TouchEvent&) {
    auto w = std::static_pointer_cast<World>(ww.lock());
    if (w && !w->destroyed() && (!only_at_night || night())) w->birds_run();
  };
}

// Earlier show and hide hooks are kept and run first.
void sprite_while_shown(MapObject& object, const std::string& part) {
  std::weak_ptr<engine::display::Node> wo = object.weak_from_this();
  auto hook = [wo, part](bool on) {
    if (auto o = std::static_pointer_cast<MapObject>(wo.lock())) play_sprite(*o, part, on);
  };
  auto prev_show = object.on_show;
  object.on_show = [hook, prev_show] {
    if (prev_show) prev_show();
    hook(true);
  };
  auto prev_hide = object.on_hide;
  object.on_hide = [hook, prev_hide] {
    if (prev_hide) prev_hide();
    hook(false);
  };
}

}  // namespace

void add_field_functions(World& world, MapObject& object) { birds_off_on_touch(world, object, false); }
void add_breaker_mountain_functions(World& world, MapObject& object) { birds_off_on_touch(world, object, true); }
void add_anthill_functions(World&, MapObject& object) { sprite_while_shown(object, "ants"); }
void add_river_functions(World&, MapObject& object) { sprite_while_shown(object, "stream"); }
void add_ladybird_functions(World&, MapObject& object) { sprite_while_shown(object, "ladybird"); }

}  // namespace game::land
