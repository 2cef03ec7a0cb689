// The pet in the water: diving into the sea and surfacing, the rings round a swimmer, the
// splash when a falling pet reaches the water, the sharks' arrival and the pet's panic, the
// waterfall cliff and its jump, and the end of a sponge scrub.
#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "engine/particles/kit.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/land/land_world.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/state/constants.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/lib_stats.hpp"
#include "game/core/lib_overlay.hpp"

namespace game::land {

namespace {

// Both are y values that grow downwards, but in different spaces: kSeaLine is compared with the
// pet's own y, kSeaSplashY is a position inside the "sea_top" group.
constexpr double kSeaLine = 300, kSeaSplashY = 315;
constexpr double kDiveMsPerUnit = 1.2;

// extra is taken by value, so the two keys written here do not leak into the caller's object; an
// "action" or "event_id" already in it is overwritten.
void stats_update(const std::string& action, Json extra = Json::object()) {
  extra["action"] = action;
  extra["event_id"] = lib_stats::kMainCharacter;
  rt().bus().post("stats_update", extra);
}
bool sick() {
  const Json d = lib_stats::health_priority();
  return !d.is_null() && d != false;
}
// The result is at least 1: a missing, non-numeric, zero or negative setting gives 1, which keeps
// the range random(1, n) in start_sharks valid.
int shark_count() {
  const Json n = constants::get("max_sharks");
  return n.is_number() && n.get<int>() >= 1 ? n.get<int>() : 1;
}
double bottom_edge() { return lib_overlay::visible_area().bottom; }
// Without a "lake_front" item the height is 0, and the water line is then measured from the
// shower's own y.
double lake_front_height(const MapObject& shower) {
  auto it = shower.items.find("lake_front");
  return it == shower.items.end() ? 0 : it->second->height();
}
// Drops what an earlier dive may have left pending, the fall as well as the two timers that bring
// the pet back up, so that a late step cannot act on the pet's new state.
void clear_panic(World& w, lib_character::Character& pet) {
  pet.props["shark_panic"] = false;
  w.panic_cnt = 0;
  pet.cancel_transition("sea_dive");
  pet.cancel_any_timer("surface");
  pet.cancel_any_timer("char_visibility");
}

}  // namespace

// Starting a slot again replaces its pending timer. The weak pointer keeps the timer from holding
// the pet alive, and fn is skipped once the pet is gone. The slot is erased before fn runs, so fn
// may start a new timer under the same name.
void start_pet_timer(lib_character::Character& pet, const std::string& slot, double ms, std::function<void()> fn) {
  pet.cancel_any_timer(slot);
  std::weak_ptr<engine::display::Node> wp = pet.weak_from_this();
  pet.timers.set(slot, lib_object::timers().after(ms, [wp, slot, fn = std::move(fn)](const engine::TimerEvent&) {
    auto p = std::static_pointer_cast<lib_character::Character>(wp.lock());
    if (!p || p->destroyed()) return;
    p->timers.erase(slot);
    fn();
  }));
}

// Shared by the sea dive and the cliff jump. The fall takes time_ms, then the pet is hidden and
// shifted by dx, the "surface" timer waits for delay, and an action is posted whose animation
// callback finishes the job. Each step looks up the world and the pet again and ends quietly if
// either is gone.
void World::dive(const std::string& slot, double time_ms, double dx, double delay, bool cliff) {
  auto pet = get_character();
  if (!pet) return;
  std::weak_ptr<engine::display::Node> ww = weak_from_this();
  auto world = [ww]() -> std::shared_ptr<World> {
    auto w = std::static_pointer_cast<World>(ww.lock());
    return w && !w->destroyed() ? w : nullptr;
  };
  engine::tween::Params p(time_ms, "outSine");
  // Touch stays off from here until the animation callback at the far end of the chain turns it
  // on. The surface watch has to start with the fall, since the splash is due while the pet is
  // still dropping.
  p.on_start = [world] {
    auto w = world();
    auto c = w ? w->get_character() : nullptr;
    if (!c) return;
    c->set_char_touch(false);
    rooms::move_keeping_place(c, *w->layers["character_sea"]);
    w->check_water_surface(true);
  };
  // Without this the frame watch would outlast a cancelled fall and could still make a splash and
  // call the sharks.
  p.on_cancel = [world] {
    if (auto w = world()) w->check_water_surface(false);
  };
  p.on_complete = [world, dx, delay, cliff] {
    auto w = world();
    auto c = w ? w->get_character() : nullptr;
    if (!c) return;
    // Hidden before its position is set again, so that the move from below the screen to the
    // surfacing place is not seen.
    c->is_visible = false;
    w->calc_character_y(std::nullopt, true);
    c->x += dx;
    start_pet_timer(*c, "surface", delay, [world, cliff] {
      auto w2 = world();
      auto c2 = w2 ? w2->get_character() : nullptr;
      if (!c2) return;
      // The cliff jump ends under the waterfall instead of in the sea. Its callback also lifts the
      // silence that jump_off_cliff put on the pet.
      if (cliff) {
        stats_update("jump_off_cliff_end", Json{{"anim_callback", event_callbacks::add([world](Json&) {
                                                  auto w3 = world();
                                                  auto c3 = w3 ? w3->get_character() : nullptr;
                                                  if (!c3) return;
                                                  w3->put_character_in_shower(true, true);
                                                  c3->set_char_touch(true);
                                                  c3->silent = false;
                                                })}});
      } else {
        const std::string tail = sick() ? "_sick" : "";
        // The state stays "sea_drop" until this callback sets "sea". As check_sharks asks for
        // "sea", the panic cannot begin while the pet is still swimming out.
        stats_update("sea_swim_out" + tail, Json{{"anim_callback", event_callbacks::add([world](Json&) {
                                                   auto w3 = world();
                                                   if (!w3) return;
                                                   w3->sharks_disabled = false;
                                                   auto c3 = w3->get_character();
                                                   if (!c3) return;
                                                   stats_update(std::string("out_off_sea") + (sick() ? "_sick" : ""),
                                                                Json{{"to_setup", true}});
                                                   c3->set_char_touch(true);
                                                   c3->set_char_flip(true);
                                                   c3->current_state = "sea";
                                                 })}});
      }
      // The delay of 0 makes the pet visible from a timer of its own, after the surfacing action
      // has been posted, and not within this callback.
      start_pet_timer(*c2, "char_visibility", 0, [world, cliff] {
        auto w3 = world();
        auto c3 = w3 ? w3->get_character() : nullptr;
        if (!c3) return;
        c3->is_visible = true;
        if (!cliff) return w3->character_water_rings();
        auto shower = w3->object("waterfall_shower");
        if (!shower) return;
        double cx = 0, cy = 0, lx = 0, ly = 0;
        c3->local_to_content(0, 0, cx, cy);
        shower->content_to_local(cx, cy, lx, ly);
        lib_particles::Options o;
        o.stop = o.play = o.no_splash = true;
        o.x = lx;
        // The lake's top edge lies one front height above the shower's origin: a height of 120
        // puts the splash at -100, which is 20 below that edge.
        o.y = -lake_front_height(*shower) + 20;
        o.group = shower;
        lib_particles::jump_water_splash(o);
      });
    });
  };
  // The goal is a whole pet height below the visible bottom, so that no part of the pet shows when
  // the fall ends.
  pet->transitions.set(slot, lib_object::tweens().to(pet, {{"y", bottom_edge() + pet->height()}}, p));
}

// The first result is false only when there is no pet; the second is true on every path. Switching
// on starts the whole dive, while switching off only ends the swim: the layer and the state are
// left to come_ashore.
std::pair<bool, bool> World::put_character_in_sea(bool on, double dx, std::optional<double> delay) {
  auto pet = get_character();
  if (!pet) return {false, true};
  clear_panic(*this, *pet);
  if (on) {
    lib_object::cancel_tween_slot(*pet, "posy_reset");
    pet->mute();
    pet->set_char_flip(false);
    pet->set_char_shadow("show", false);
    pet->current_state = "sea_drop";
    // With the edge at 640, a pet 200 high and y at 340, the distance is 500 and the fall takes
    // 600 ms. A pet already below the goal gets 0, not a negative time.
    const double distance = std::max(0.0, bottom_edge() + pet->height() - pet->y);
    dive("sea_dive", kDiveMsPerUnit * distance, dx, delay.value_or(double(rt().random()(500, 1500))), false);
    pet->enter_sea_time = rt().device_clock().seconds();
    return {true, true};
  }
  if (is_walking) walk(false);
  character_water_rings(true);
  // Runs before the reset below, while the time of entering the sea is still set.
  if (!sick()) pet->check_get_sick("sea");
  pet->enter_sea_time.reset();
  return {true, true};
}

// Acts only on "sea", so a pet that is still diving in "sea_drop" is not pulled out halfway.
void World::come_ashore() {
  auto pet = get_character();
  if (!pet || pet->current_state != "sea") return;
  // Standing first, so that the stop of the swim below makes it stand on the shore.
  pet->current_state = "floor";
  spin();
  put_character_in_sea(false);
  rooms::move_keeping_place(pet, *layers["character"]);
  pet->set_char_shadow("show", true);
  pet->set_char_flip(true);
  calc_character_y(std::nullopt, true);
  stats_update(sick() ? "drop_out_of_water_sick" : "drop_out_of_water");
}

// Unless forced, this does nothing for a walking pet or one outside the sea and the shower. The
// rings take their x from the pet, but their y from the argument, in the coordinates of "sea_top".
void World::character_water_rings(bool stop, bool force, double y) {
  auto pet = get_character();
  if (!pet) return;
  const std::string& s = pet->current_state;
  if (!force && !((s == "sea" || s == "sea_drop" || s == "shower") && !is_walking)) return;
  auto group = layers["sea_top"];
  double cx = 0, cy = 0, lx = 0, ly = 0;
  pet->local_to_content(0, 0, cx, cy);
  group->content_to_local(cx, cy, lx, ly);
  lib_particles::Options o;
  o.no_splash = true;
  o.x = lx;
  o.y = y;
  o.group = group;
  if (stop) o.stop = o.clear = true;
  else o.play = true;
  lib_particles::jump_water_splash(o);
}

// Keeps at most one frame watch, with 0 meaning none. The watch removes itself at the first
// crossing, so one fall gives one splash.
void World::check_water_surface(bool on) {
  if (water_watch_) rt().remove_stage(water_watch_);
  water_watch_ = 0;
  if (!on) return;
  std::weak_ptr<engine::display::Node> ww = weak_from_this();
  water_watch_ = rt().on_enter_frame([ww](const engine::FrameInfo&) {
    auto w = std::static_pointer_cast<World>(ww.lock());
    if (!w || w->destroyed()) return;
    auto pet = w->get_character();
    if (!pet) return;
    const std::string& s = pet->current_state;
    const bool sea = s == "sea" || s == "sea_drop";
    const bool lake = s == "cliff" || s == "shower";
    auto shower = w->object("waterfall_shower");
    if ((!sea && !lake) || !shower) return;
    double px = pet->x, py = pet->y;
    // On the cliff the hip bone is measured instead of the pet's origin. With y 217, a hip 50 up
    // and a scale of 0.5, the height tested is 217 - 25 = 192.
    if (s == "cliff" && pet->char_skeleton)
      if (auto* hip = pet->char_skeleton->find_bone("hip")) {
        // Skeleton y points up.
        px = pet->x + hip->world_x * pet->x_scale;
        py = pet->y - hip->world_y * pet->y_scale;
      }
    // A shower at y 400 with a lake front 120 high gives a line at 290. A smaller py is still
    // above the water.
    const double line = sea ? kSeaLine : shower->y - lake_front_height(*shower) + 10;
    if (py < line) return;
    w->check_water_surface(false);
    lib_particles::Options o;
    o.stop = o.play = true;
    auto group = sea ? w->layers["sea_top"] : std::static_pointer_cast<engine::display::Group>(shower);
    double cx = 0, cy = 0, lx = 0, ly = 0;
    if (auto parent = pet->parent()) parent->local_to_content(px, py, cx, cy);
    group->content_to_local(cx, cy, lx, ly);
    o.x = lx;
    o.y = sea ? kSeaSplashY : -lake_front_height(*shower) + 20;
    o.group = group;
    lib_particles::jump_water_splash(o);
    w->birds_run();
    const Json chance = constants::get("shark_probability");
    // The setting is a percentage: 30 lets the sharks come in 30 of 100 sea dives, 0 in none, and
    // a missing value counts as 50. The lake has no sharks.
    if (sea && rt().random()(1, 100) <= (chance.is_number() ? chance.get<double>() : 50)) w->start_sharks(true);
  });
}

// Pending arrivals are cancelled first in either case, so a new call replaces the old plan. It
// returns false only when sharks are wanted but disabled.
bool World::start_sharks(bool on) {
  const int n = shark_count();
  for (int i = 1; i <= n; ++i) cancel_timer("shark_" + std::to_string(i));
  if (!on) return true;
  if (sharks_disabled) return false;
  const int count = int(rt().random()(1, n));
  std::weak_ptr<engine::display::Node> ww = weak_from_this();
  for (int i = 1; i <= count; ++i) {
    const std::string key = "shark_" + std::to_string(i);
    // Each shark comes after 3 to 4 seconds, in steps of 100 ms. By then the pet may have left the
    // water or the shark may already be in view, so both are tested when the timer fires.
    timers.set(key, lib_object::timers().after(double(rt().random()(30, 40)) * 100, [ww, key](const engine::TimerEvent&) {
      auto w = std::static_pointer_cast<World>(ww.lock());
      if (!w || w->destroyed()) return;
      w->timers.erase(key);
      auto pet = w->get_character();
      auto shark = w->object(key);
      if (!pet || (shark && shark->is_visible) || (pet->current_state != "sea" && pet->current_state != "sea_drop")) return;
      // Up to 100 units to either side of the pet, in steps of 10.
      const double x = w->get_character_position() + 10 * double(rt().random()(-10, 10));
      if (auto at = w->get_world_map_index(key)) {
        // The index counts from 1. A shark that already has a record is moved rather than added
        // again, so the map holds one record per key.
        w->world_map[std::size_t(*at - 1)].x = x;
      } else {
        Record r;
        r.name = key;
        r.id = "shark";
        r.x = x;
        r.y_offset = 146;
        r.layer = "character_sea";
        r.spawn_offset = w->screen_right() - w->screen_left();
        w->world_map.push_back(r);
      }
      w->load_map();
    }));
  }
  return true;
}

// "shark_panic" works as a latch: the attack is posted once and not again until clear_panic resets
// it. The first visible shark by number draws the pet's eyes.
void World::check_sharks() {
  auto pet = get_character();
  if (speed != 0 || !pet || pet->current_state != "sea" || pet->props.value("shark_panic", false)) return;
  for (int i = 1; i <= shark_count(); ++i) {
    auto shark = object("shark_" + std::to_string(i));
    if (!shark || !shark->is_visible) continue;
    pet->props["shark_panic"] = true;
    stats_update("shark_attack");
    pet->set_follow_eyes(true);
    pet->set_eyes_target(shark);
    return;
  }
}

// Returns false before changing anything if the pet or a visible waterfall is lacking. The "cliff"
// state set here is what jump_off_cliff asks for.
bool World::put_character_on_cliff() {
  auto pet = get_character();
  auto fall = object("waterfall");
  if (!pet || !fall || !fall->is_visible) return false;
  spin();
  lib_object::cancel_tween_slot(*pet, "posy_reset");
  pet->mute();
  pet->current_state = "cliff";
  stats_update("jump_off_cliff");
  double cx = 0, cy = 0, lx = 0, ly = 0;
  fall->local_to_content(0, 0, cx, cy);
  if (auto parent = pet->parent()) parent->content_to_local(cx, cy, lx, ly);
  // Only x follows the waterfall, whose origin is converted into the space of the pet's parent; y
  // is fixed.
  pet->x = lx + 79;
  pet->y = 217;
  pet->set_char_flip(false, tables().constants.land_pet_scale);
  pet->set_follow_eyes(false);
  pet->set_char_shadow("show", true);
  center_camera();
  return true;
}

// With start false it merely cancels a running jump. Unlike the sea dive, the fall lasts a fixed
// 500 ms whatever the height.
void World::jump_off_cliff(bool start) {
  auto pet = get_character();
  if (!pet || pet->current_state != "cliff") return;
  pet->cancel_transition("cliff_jump");
  if (!start) return;
  pet->silent = true;
  rt().bus().post("daily_challenge", Json{{"task", "cliff_jump"}});
  pet->set_char_shadow("show", false);
  dive("cliff_jump", 500, 20, double(rt().random()(500, 1500)), true);
}

void World::stop_cleaning() {
  cancel_timer("stop_cleaning");
  auto pet = get_character();
  if (!pet || !pet->props.value("cleaning", false)) return;
  pet->props["cleaning"] = false;
  // A pet in the air loses the cleaning flag but gets no new action, so what it is doing there is
  // not cut short.
  if (pet->current_state == "air") return;
  std::string action = "idle";
  // Under the shower with no mood set, the action is "shower_idle_outside_happy"; in the lake but
  // not under the shower it is "lake".
  if (pet->current_state == "shower")
    action = pet->props.value("under_shower", false) ? "shower_idle_outside_" + pet->props.value("shower_mood", std::string("happy"))
                                                     : "lake";
  stats_update(action, Json{{"to_setup", true}});
}

}  // namespace game::land
