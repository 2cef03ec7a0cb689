// The world's scrolling, walking and camera, its control sections and its map actions.
#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/minigames/menu/choose_menu.hpp"
#include "game/core/minigames_def.hpp"
#include "game/core/utils.hpp"
#include "game/state/constants.hpp"
#include "game/core/globals.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/land/land_world.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/land_position.hpp"
#include "game/state/lib_stats.hpp"
#include "game/core/lib_overlay.hpp"

namespace game::land {

namespace {

const Constants& k() { return tables().constants; }
constexpr int kLegDisease = 6;

void stats_update(const std::string& action, Json extra = Json::object()) {
  extra["action"] = action;
  extra["event_id"] = lib_stats::kMainCharacter;
  rt().bus().post("stats_update", extra);
}

bool has_disease() { return !lib_stats::health_priority().is_null() && lib_stats::health_priority() != false; }
bool leg_disease() {
  const Json d = lib_stats::health_priority();
  return d.is_number() && d.get<int>() == kLegDisease;
}
bool is_walking_state(const std::string& s) { return s == "floor" || s == "following_command" || s == "pleased"; }
double cut(double v) { return std::floor(v * 100) / 100; }
int sign(double v) { return v < 0 ? -1 : 1; }

}  // namespace

// ---- coordinates ----

std::optional<double> World::content_to_world(std::optional<double> x) const {
  if (!x) return std::nullopt;
  double w = world_size - world_zero + (*x - world_zero_offset);
  if (w < 0) w += world_size;
  else if (w > world_size) w -= world_size;
  return w;
}

std::optional<double> World::world_to_content(std::optional<double> w) const {
  if (!w || world_size <= 0) return std::nullopt;
  return std::fmod(world_zero + world_zero_offset + *w, world_size);
}

double World::get_character_position(std::optional<double> x) const {
  auto pet = get_character();
  if (!x) {
    if (!pet) return world_zero_offset;
    x = pet->x;
  }
  double w = *content_to_world(x);
  if (w > world_size) w = std::fmod(w, world_size);
  return w;
}

double World::get_distance(const std::string& key) const {
  auto o = object(key);
  if (!o || o->map_index < 1 || o->map_index > int(world_map.size())) return -1;
  const double p = world_size - world_zero, e = world_map[std::size_t(o->map_index - 1)].x;
  const double d = std::fabs(p - e);
  return std::min(d, world_size - d);
}

bool World::in_bounds(std::optional<double> pos, const Record* s) const {
  if (!pos || !s) return false;
  const double p = cut(*pos), start = s->x + s->x_start, end = s->x + s->x_end;
  if (start >= 0) return start <= p && p <= end;
  return (start + world_size <= p && p <= world_size) || (0 <= p && p <= end);
}

bool World::can_walk(std::optional<double> pos) const {
  if (!pos) return true;
  auto it = world_controls.find("no_walk_sections");
  if (it == world_controls.end()) return true;
  for (const auto& s : it->second)
    if (in_bounds(pos, &s)) return false;
  return true;
}

// ---- sections ----

bool World::condition_holds(const Record& s) const {
  if (!s.condition) return true;
  auto pet = get_character();
  if (!pet) return true;
  const Condition& c = *s.condition;
  if (c.y_above && !(pet->y > *c.y_above)) return false;
  if (c.y_below && !(pet->y < *c.y_below)) return false;
  if (c.no_wc && lib_stats::wc_priority().value_or(false)) return false;
  if (c.no_disease && has_disease()) return false;
  return true;
}

double World::calc_character_y(std::optional<double> pos, bool apply, bool without_pet) {
  auto pet = get_character();
  double base;
  if (pet) base = pet->original_y.value_or(pet->y);
  else if (without_pet) base = rt().screen().content_height() / 2 + 125;
  else return 0;
  double y = base;
  if (auto it = world_controls.find("character_y"); it != world_controls.end()) {
    const double p = pos ? *pos : get_character_position();
    for (const auto& s : it->second) {
      if (!in_bounds(p, &s)) continue;
      double shift = s.section_y_offset;
      if (s.change_dist && *s.change_dist > 0) {
        const double start = s.x + s.x_start, end = s.x + s.x_end;
        double into = p - start, left = end - p;
        if (into < 0) into += world_size;
        if (left < 0) left += world_size;
        if (into < *s.change_dist) shift = s.section_y_offset * into / *s.change_dist;
        else if (left < *s.change_dist) shift = s.section_y_offset * left / *s.change_dist;
      }
      y = base + shift;
      break;
    }
  }
  if (apply && pet) pet->y = y;
  return y;
}

std::vector<Record> World::add_manual_sections(const std::string& kind, std::vector<Record> list) const {
  if (kind != "change_state" && kind != "lift_legs") return list;
  static const char* const kBenches[] = {"bench_01", "bench_02", "bench_03", "bench_04"};
  auto add = [&](const std::string& key, double half, const char* state) {
    auto o = object(key);
    if (!o || !o->is_visible) return;
    Record r;
    r.name = "_CONTROL_";
    r.id = kind;
    r.state = state;
    r.x_start = -half;
    r.x_end = half;
    r.condition = Condition{std::nullopt, 250.0, false, false};
    r.x = content_to_world(o->x).value_or(0);
    r.idx = key;
    list.insert(list.begin(), r);
  };
  add("ship", 80, "ship");
  for (const char* b : kBenches) add(b, 30, "bench");
  return list;
}

bool World::check_character_lift_legs(std::optional<double> pos) {
  if (!get_character()) return false;
  const double p = pos ? *pos : get_character_position();
  auto it = world_controls.find("lift_legs");
  for (const auto& s : add_manual_sections("lift_legs", it == world_controls.end() ? std::vector<Record>{} : it->second))
    if (in_bounds(p, &s) && condition_holds(s)) return true;
  return false;
}

std::string World::check_character_layer(std::optional<double> pos) {
  if (!get_character()) return "character";
  const double p = pos ? *pos : get_character_position();
  if (auto it = world_controls.find("character_layer"); it != world_controls.end())
    for (const auto& s : it->second)
      if (in_bounds(p, &s) && condition_holds(s)) return s.layer.empty() ? "character" : s.layer;
  return "character";
}

std::pair<std::string, std::optional<Record>> World::check_character_state(std::optional<double> pos, bool ignore_conditions) {
  if (!get_character()) return {"", std::nullopt};
  const double p = pos ? *pos : get_character_position();
  auto it = world_controls.find("change_state");
  for (const auto& s : add_manual_sections("change_state", it == world_controls.end() ? std::vector<Record>{} : it->second))
    if (in_bounds(p, &s) && (ignore_conditions || condition_holds(s))) return {s.state, s};
  return {"", std::nullopt};
}

std::pair<bool, std::string> World::check_control(const std::string& kind, std::optional<double> pos) const {
  if (!pos) return {false, ""};
  auto it = world_controls.find(kind);
  if (it == world_controls.end()) return {false, ""};
  for (const auto& s : it->second)
    if (in_bounds(pos, &s) && condition_holds(s)) return {true, s.value};
  return {false, ""};
}

void World::check_ambient_sound(std::optional<bool> night) {
  const std::string region = check_control("ambient_sound", world_size - world_zero).second;
  if (ambient) ambient->check(region, night);
  if (ambient_check) ambient_check(region, night);
}

void World::world_set_darkness(bool night, bool instant) {
  for (auto& [key, item] : items)
    if (auto land = std::dynamic_pointer_cast<LandObject>(item); land && land->set_darkness) land->set_darkness(night, instant);
  is_night = night;
  check_ambient_sound(night);
  spawn_bird(true);
  if (auto pet = get_character()) {
    if (pet->current_state == "hanging_net") select_hammock_action(true, night);
    else if (pet->current_state == "dog_house") select_dog_house_action(true, night);
  }
}

void World::character_particles(const Json& e) {
  auto pet = get_character();
  if (stopped || !pet) return;
  const std::string which = e.value("which", "");
  const std::string& s = pet->current_state;
  const bool in_sea = s == "sea" || s == "sea_drop";
  auto self = std::static_pointer_cast<engine::display::Group>(shared_from_this());
  if (which == "wave" || which == "water") {
    if (in_sea) {
      character_water_rings();
      if (pet->props.value("shark_panic", false) && (++panic_cnt % 2) == 1) {
        lib_particles::Options o;
        o.x = pet->x;
        o.y = pet->y - 70;
        o.group = self;
        o.play = true;
        lib_particles::water_splash_panic(o);
        sounds::play_sound(rt().random()(1, 2) == 1 ? "splash_10_01" : "splash_10_02");
      }
    } else if (s == "shower") {
      auto shower = object("waterfall_shower");
      if (!shower) return;
      double cx = 0, cy = 0, lx = 0, ly = 0;
      pet->local_to_content(0, 0, cx, cy);
      shower->content_to_local(cx, cy, lx, ly);
      auto front = shower->items.find("lake_front");
      lib_particles::Options o;
      o.stop = o.play = o.no_splash = true;
      o.x = lx;
      o.y = 20 - (front == shower->items.end() ? 0 : front->second->height());
      o.group = shower;
      lib_particles::jump_water_splash(o);
      if (!pet->props.value("under_shower", false)) {
        lib_particles::Options p;
        p.x = o.x;
        p.y = o.y;
        p.group = shower;
        p.play = true;
        lib_particles::water_splash_panic(p);
      }
    }
  } else if (which == "swimming") {
    if (!in_sea) return;
    lib_particles::Options o;
    o.x = 30;
    o.y = -70;
    o.group = pet;
    o.play = true;
    lib_particles::character_water_drops(o);
  } else if (which == "dust") {
    lib_particles::Options o;
    o.x = pet->x;
    o.y = pet->y - 5;
    o.group = layers["floaters"];
    o.r = -60.0 * (pet->x_scale > 0 ? 1 : -1);
    o.play = true;
    lib_particles::wc_dust(o);
  }
}

// ---- scrolling ----

double World::frame_factor() {
  const double now = rt().time_ms();
  const double ff = last_frame_ms_ < 0 ? 1 : (now - last_frame_ms_) / rt().frame_ms();
  last_frame_ms_ = now;
  return ff;
}

void World::restart_frame_clock() { last_frame_ms_ = rt().time_ms(); }

void World::spin(std::optional<int> dir) {
  speed = 0;
  is_spinning = false;
  target_distance.reset();
  camera_on = false;
  walk(false);
  if (dir) {
    is_spinning = true;
    direction = *dir;
    speed = *dir * k().walk_speed * k().spin_factor;
  }
}

void World::walk(bool on, int face, bool run) {
  auto pet = get_character();
  if (!pet) {
    is_walking = is_running = false;
    return;
  }
  // The ship sails against the scroll, so it keeps its place on the screen.
  if (auto ship = std::dynamic_pointer_cast<MapObject>(pet->ship_obj); ship && pet->current_state == "ship")
    ship->call("start", Json{{"speed", on ? -speed : 0.0}});
  if (on) {
    if (pet->current_state != "ship") {
      pet->walk_to(std::nullopt);
      pet->mute();
      pet->set_char_flip(false, face * std::fabs(pet->x_scale));
    }
    if (!is_walking) {
      is_walking = true;
      pet->set_animation_timescale(1);
      if (is_walking_state(pet->current_state)) {
        pet->current_state = "floor";
        std::string action = rt().random()(1, 2) == 1 ? "walk" : "walk_happy";
        if (has_disease() || lib_stats::sleep_priority().value_or(false) || lib_stats::wc_priority().value_or(false))
          action = leg_disease() ? "walk_broken" : "walk_sick";
        else if (lib_stats::fun_priority().value_or(false))
          action = "walk_bored";
        stats_update(action);
      } else if (pet->current_state == "sea") {
        stats_update(has_disease() ? "swim_sick" : "swim");
        rt().bus().post("daily_challenge", Json{{"task", "dog_swim"}});
        pet->y = calc_character_y() - 15;
      }
      pet->silent = true;
    } else if (run && !is_running && is_walking_state(pet->current_state)) {
      is_running = true;
      std::string action = rt().random()(1, 2) == 1 ? "run" : "run_smiling";
      if (lib_stats::sleep_priority().value_or(false) || lib_stats::wc_priority().value_or(false))
        action = rt().random()(1, 2) == 1 ? "run_sad_1" : "run_sad_2";
      else if (lib_stats::fun_priority().value_or(false))
        action = "run_bored";
      pet->set_animation_timescale(1.5);
      stats_update(action);
    }
    return;
  }
  if (is_walking) {
    pet->silent = false;
    pet->set_animation_timescale(1);
    if (pet->current_state == "ship") {
      stats_update("idle_ship");
    } else if (pet->current_state == "sea") {
      stats_update(has_disease() ? "idle_sea_sick" : "idle_sea");
      pet->set_char_flip(true);
      pet->y = calc_character_y();
    } else {
      stats_update("idle");
      pet->set_char_flip(true);
    }
    if (pet->new_position_callback) pet->new_position_callback(*pet);
  }
  is_walking = is_running = false;
}

void World::center_camera(std::optional<double> offset, std::optional<double> target_x, bool ignore_character, double speed_mult) {
  auto pet = get_character();
  if (!pet) return;
  double distance = offset.value_or(0) + pet->x - world_zero_offset;
  if (target_x) distance = *target_x - world_zero_offset;
  if (std::fabs(distance) <= k().camera_speed) return;
  target_distance = distance;
  direction = sign(distance);
  speed = -k().camera_speed * direction * speed_mult;
  camera_on = true;
  camera_ignore_character = ignore_character;
}

bool World::touch(const engine::TouchEvent& e, engine::display::Node& taker) {
  if (!enabled || camera_on) return false;
  auto pet = get_character();
  if (pet) pet->on_eyes_touch(e);
  if (e.phase == engine::TouchPhase::began) {
    taker.set_focus(e.id);
    touch_start_time = e.time;
    double tx = 0, ty = 0;
    content_to_local(e.x, e.y, tx, ty);
    double ref = pet ? pet->x : world_zero_offset;
    if (pet && pet->current_state == "ship" && pet->ship_obj) ref = pet->ship_obj->x;
    direction = ref < tx ? -1 : 1;
    const double distance = tx - ref;
    bool go = false, deny = false;
    double chosen = k().walk_speed;
    if (!pet) {
      go = true;
    } else if (is_walking_state(pet->current_state)) {
      if (!lib_object::tween_slot(*pet, "posy_reset")) {
        if (pet->current_state == "pleased") {
          pet->cancel_any_timer("cuddle_event");
          pet->cancel_any_timer("cuddle_timer");
          pet->current_state = "floor";
        }
        if (leg_disease()) chosen = k().walk_speed / 2.5;
        const double here = get_character_position();
        go = can_walk(here) && can_walk(get_character_position(pet->x - direction * chosen));
        deny = !go;
      }
    } else if (pet->current_state == "ship") {
      chosen = sail_speed;
      const double sx = pet->ship_obj ? pet->ship_obj->x : pet->x;
      go = check_control("can_sail", content_to_world(sx - direction * chosen)).first;
      deny = !go;
    } else if (pet->current_state == "sea") {
      if (!lib_object::tween_slot(*pet, "posy_reset")) {
        chosen = k().swim_speed;
        go = check_control("can_swim", get_character_position()).first &&
             check_control("can_swim", get_character_position(pet->x - direction * chosen)).first;
        deny = !go;
        pet->props["shark_panic"] = false;
      }
    } else if (pet->current_state == "table") {
      const std::string which = pet->props.value("which_table", "");
      const Json door = {{"target", {{"idx", "door"}}}};
      if (which == "potion_eating") setup_potion_eating(door);
      else if (which == "potion_cooking") setup_potion_cooking(door);
      else if (which == "picnic") setup_picnic_place(Json::object());
      if (auto p = get_character()) p->props.erase("which_table");
    } else if (pet->current_state == "hanging_net" || pet->current_state == "dog_house" || pet->current_state == "bench") {
      leave_place(tx);
    }
    if (go) {
      target_distance.reset();
      target_distance_pending = distance;
      is_spinning = true;
      bool run = false;
      if (pet && pet->current_state == "floor") {
        if (is_walking && !has_disease() && e.time - walk_start_time < 500) {
          run = true;
          chosen = k().run_speed;
        } else {
          walk_start_time = e.time;
        }
        if (is_running) {
          is_walking = is_running = false;
          run = false;
          chosen = k().walk_speed;
        }
      }
      speed = direction * chosen;
      walk(true, -direction, run);
    } else if (deny) {
      stats_update("deny_action");
    }
    return true;
  }
  if (e.phase == engine::TouchPhase::ended || e.phase == engine::TouchPhase::cancelled) {
    // Only a tap goes on to the tapped point; a hold or a drag walks while the finger is down.
    const bool tap = e.time - touch_start_time <= 250 && std::hypot(e.x - e.x_start, e.y - e.y_start) < 10;
    if (tap) target_distance = target_distance_pending;
    else spin();
    taker.release_focus(e.id);
    if (pet) {
      pet->set_eyes_target(nullptr);
      pet->reset_eyes();
    }
  }
  return true;
}

void World::enterFrame() {
  const double ff = frame_factor();
  const double d = speed * ff;
  auto pet = get_character();
  if (pet && pet->current_state == "floor" && !lib_object::tween_slot(*pet, "posy_reset")) calc_character_y(std::nullopt, true);
  bool ashore = false;
  if (d != 0) {
    if (!lib_stats::state().save_disabled) {
      lib_stats::state().save_disabled = true;
      saving_off_ = true;
    }
    bool stop = false;
    if (is_walking && pet) {
      const double next = get_character_position(pet->x - d);
      if (pet->current_state == "floor") stop = !can_walk(next);
      else if (pet->current_state == "sea") {
        stop = !check_control("can_swim", next).first;
        // The water ends here: where the land beyond may be walked, the swimmer steps out.
        if (stop && can_walk(next)) stop = false, ashore = true;
      }
      else if (pet->current_state == "ship" && pet->ship_obj)
        stop = !check_control("can_sail", content_to_world(pet->ship_obj->x - d)).first;
    }
    if (stop) {
      spin();
    } else {
      world_zero = std::fmod(world_zero + d + world_size, world_size);
      const double left = screen_left(), right = screen_right();
      // A callback may destroy an object further on: a destroyed one takes no more frames.
      const auto& objects = made(made_map_, map_objects);
      for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        MapObject* o = it->get();
        if (!o || o->destroyed() || !o->is_visible || o->no_world_update) continue;
        const double nx = o->x + (d + o->speed * ff) * o->speed_factor;
        if (nx > right + o->spawn_offset || nx < left - o->spawn_offset) {
          o->is_visible = false;
          if (o->on_hide) o->on_hide();
        } else {
          o->x = nx;
        }
        if (o->on_change_position) o->on_change_position(world_zero);
        if (o->on_map_enterFrame) o->on_map_enterFrame(ff);
      }
      if (target_distance) {
        *target_distance += d;
        if (camera_on && !camera_ignore_character && pet) pet->x += d;
        if (std::fabs(*target_distance) <= std::fabs(d)) spin();
      }
      load_map();
    }
  } else {
    const auto& objects = made(made_map_, map_objects);
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
      if (MapObject* o = it->get(); o && !o->destroyed() && o->is_visible && o->on_map_enterFrame) o->on_map_enterFrame(ff);
    if (lib_stats::state().save_disabled && saving_off_) {
      lib_stats::state().save_disabled = false;
      saving_off_ = false;
    }
  }
  // Clouds drift by their own speed and with the land, and wrap beyond the margins.
  if (!clouds.empty()) {
    const double m = k().cloud_margin, left = screen_left() - m, right = screen_right() + m;
    for (const auto& cloud : made(made_clouds_, clouds)) {
      Cloud* c = cloud.get();
      if (!c || c->skip_update) continue;
      c->x += c->speed * ff * clouds_speed_factor + d;
      bool wrapped = false;
      if (c->x < left) c->x = right, wrapped = true;
      else if (c->x > right) c->x = left, wrapped = true;
      if (wrapped && c->kind == "high") c->y = set_cloud_distance();
    }
    if (next_frame_clouds_speed_factor) {
      clouds_speed_factor = *next_frame_clouds_speed_factor;
      next_frame_clouds_speed_factor.reset();
    } else if (std::fabs(clouds_speed_factor) > 1) {
      clouds_speed_factor *= 0.95;
      if (std::fabs(clouds_speed_factor) < 1) clouds_speed_factor = clouds_speed_factor < 0 ? -1 : 1;
    }
  }
  // The sea's shimmer.
  if (!sea_objects.empty()) {
    sea_alpha -= sea_alpha_diff * ff;
    if (sea_alpha <= 0) sea_alpha = 0, sea_alpha_diff = -0.015;
    else if (sea_alpha >= 1) sea_alpha = 1, sea_alpha_diff = 0.015;
    for (const auto& o : made(made_sea_, sea_objects))
      if (o && o->is_visible && o->update) o->update(sea_alpha);
  }
  step_birds(ff, d);
  if (ashore) come_ashore();
}

void World::start(bool on) {
  auto& bus = rt().bus();
  for (auto id : listeners_) bus.remove(id);
  listeners_.clear();
  if (frame_listener_) rt().remove_stage(frame_listener_);
  frame_listener_ = 0;
  stopped = !on;
  auto& source = lib_stats::land_position_now();
  if (!on) {
    source = nullptr;
    return;
  }
  std::weak_ptr<engine::display::Node> self = weak_from_this();
  source = [self]() -> std::optional<double> {
    auto w = std::static_pointer_cast<World>(self.lock());
    if (!w || w->destroyed()) return std::nullopt;
    return w->position_to_keep();
  };
  double pos = lib_stats::take_tolvyland_position().value_or(50);
  pos = std::fmod(std::fmod(pos, world_size) + world_size, world_size);
  load_map(pos, true);
  restart_frame_clock();
  std::weak_ptr<engine::display::Node> ww = weak_from_this();
  frame_listener_ = rt().on_enter_frame([ww](const engine::FrameInfo&) {
    auto w = std::static_pointer_cast<World>(ww.lock());
    if (w && !w->destroyed() && !w->stopped) w->enterFrame();
  });
  listeners_.push_back(bus.add("level_changed", [ww](Json&) {
    if (auto w = std::static_pointer_cast<World>(ww.lock())) w->level_changed();
  }));
  listeners_.push_back(bus.add("character_particles", [ww](Json& e) {
    if (auto w = std::static_pointer_cast<World>(ww.lock()); w && !w->destroyed()) w->character_particles(e);
  }));
}

void World::on_suspend() {
  // A world left mid-scroll must not keep the store's saving off.
  if (saving_off_) lib_stats::state().save_disabled = false;
  saving_off_ = false;
  spin();
}

void World::world_on_destroy() {
  start(false);
  if (saving_off_) lib_stats::state().save_disabled = false;
  saving_off_ = false;
  clouds.clear();
  map_objects.clear();
  world_controls.clear();
  available_birds.clear();
  out_birds.clear();
  check_water_surface(false);
  if (ambient) ambient->destroy();
  ambient.reset();
}

void World::leave_place(double at_x) {
  auto pet = get_character();
  if (!pet) return;
  const std::string state = pet->current_state;
  if (state == "hanging_net") {
    stats_update("idle");
    put_character_on_hanging_net(false);
  } else if (state == "dog_house") {
    put_character_to_dog_house(false);
  } else if (state == "bench") {
    put_character_on_bench(false, current_bench);
  }
  rooms::move_keeping_place(pet, *layers["character"]);
  pet->x = at_x;
  if (state == "hanging_net") {
    const std::string below = check_character_state(std::nullopt, true).first;
    if (below == "sea" || below == "ship") {
      pet->y = lib_overlay::visible_area().height() / 2;
      put_character_in_sea(true);
      return;
    }
  }
  calc_character_y(std::nullopt, true);
  const std::string layer = check_character_layer();
  rooms::move_keeping_place(pet, *layers[layers.count(layer) ? layer : "character"]);
  pet->set_char_flip(true);
  pet->set_char_shadow("show", true);
  pet->current_state = "floor";
  if (state != "hanging_net") stats_update("idle");
}

void World::on_add_scene_char(bool show) {
  if (!show) return;
  auto pet = get_character();
  auto& scratch = lib_stats::state().scratch;
  auto is_one = [](const char* key) {
    const Json* v = lib_stats::get_game_data(key);
    return v && v->is_number() && v->get<double>() == 1;
  };
  auto entry_x = [this](const char* key) -> std::optional<double> {
    auto i = get_world_map_index(key);
    if (!i) return std::nullopt;
    return world_map[std::size_t(*i - 1)].x;
  };
  if (pet && is_one("char_sleeping_outside")) {
    if (is_one("hammock_sleep")) {
      if (auto x = entry_x("island")) load_map(*x, true);
      put_character_on_hanging_net(true, true);
    } else if (is_one("dog_house_sleep")) {
      if (auto x = entry_x("dog_house")) load_map(*x, true);
      put_character_to_dog_house(true, true);
    }
  } else if (pet) {
    const std::string here = check_character_state(std::nullopt, true).first;
    if (here == "shower" || here == "cliff") {
      put_character_in_shower(true, true);
    } else if (here == "sea" || here == "ship") {
      pet->y = lib_overlay::visible_area().height() / 2;
      put_character_in_sea(true);
    }
  }
  if (pet && pet->current_state == "floor" && !scratch.value("came_home", false)) stats_update("came_home");
  scratch["came_home"] = true;
}

// ---- map actions ----

std::string World::touch_clip(const Json& animation) const {
  if (animation.is_string()) return animation.get<std::string>();
  if (!animation.is_object()) return "tuch_fridge";
  auto pet = get_character();
  if (has_disease() && animation.contains("sick")) return animation["sick"].get<std::string>();
  if (pet && animation.contains(pet->current_state)) return animation[pet->current_state].get<std::string>();
  return animation.contains("default") ? animation["default"].get<std::string>() : "tuch_fridge";
}

bool World::call_world_function(const std::string& fn) {
  auto it = world_functions().find(fn);
  if (it == world_functions().end()) {
    debug("no world function \"" + fn + "\"");
    return false;
  }
  it->second(*this, action_event);
  return true;
}

bool World::call_item_function(MapObject& o, const std::string& fn) {
  auto it = item_functions().find(fn);
  if (it == item_functions().end()) {
    debug("no item function \"" + fn + "\"");
    return false;
  }
  it->second(*this, o, action_event);
  return true;
}

bool World::on_map_object_touch(MapObject& o, const engine::TouchEvent& e, const std::string& part) {
  rt().bus().post("update_character", Json{{"event_id", lib_stats::kMainCharacter}, {"reset_eyes", true}});
  if (!o.action.is_object()) return false;
  const Json action = o.action;
  spin();
  if (o.is_locked) {
    if (part == "button_lock" && home_lib_interface::main_interface()) {
      home_lib_interface::LockedParams p;
      p.name = "games";
      p.log_title = "shopping_minigame";
      if (const auto* def = minigames_def::find_scene(action.value("scene_name", ""))) p.locked_def = def->row;
      const std::string scene = action.value("scene_name", "");
      std::weak_ptr<engine::display::Node> ww = weak_from_this();
      p.callback = [ww, scene](const Json&) {
        lib_stats::set_minigame_unlock(scene);
        if (auto w = std::static_pointer_cast<World>(ww.lock())) w->level_changed();
      };
      home_lib_interface::main_interface()->show_locked_dialog(true, p);
    }
    return true;
  }
  action_event = e;
  action_part = part;
  std::weak_ptr<engine::display::Node> wo = o.weak_from_this();
  std::weak_ptr<engine::display::Node> ww = weak_from_this();
  auto proceed = [wo, ww, action] {
    auto obj = std::static_pointer_cast<MapObject>(wo.lock());
    auto w = std::static_pointer_cast<World>(ww.lock());
    if (obj && w && !w->destroyed()) w->proceed_map_action(*obj, action);
  };
  if (action.value("check_grow_time", false) && o.call("check_grow_timer") == true) {
    show_grow_timer(o, proceed);
    return true;
  }
  home_lib_interface::check_can_play_minigame(proceed, action.value("no_check", false), action.value("check_type", ""),
                                              std::static_pointer_cast<MapObject>(o.shared_from_this()));
  return true;
}

void World::proceed_map_action(MapObject& o, const Json& action) {
  // An entry leading to a scene the game does not have changes nothing: the land stays as it is.
  if (action.contains("scene_name") && action["scene_name"].is_string() && globals().composer &&
      !globals().composer->has_scene(action["scene_name"].get<std::string>())) {
    engine::log::always("TOLVYLAND", "map action names unknown scene \"" + action["scene_name"].get<std::string>() + "\"");
    return;
  }
  home_lib_interface::enable_interface(false);
  if (room_enable) room_enable(false);
  else enabled = false;
  auto pet = get_character();
  if (pet && pet->current_state != "hanging_net" && pet->current_state != "bench" && pet->current_state != "dog_house")
    stats_update("tolvyland_touch", Json{{"animation", {{"anim_name", touch_clip(action.value("animation", Json()))}, {"to_setup", true}}}});
  if (pet) pet->mute();
  sounds::play_sound(action.value("sound_id", "out_touch"));
  const std::string scene = action.value("scene_name", "");
  std::weak_ptr<engine::display::Node> wo = o.weak_from_this();
  std::weak_ptr<engine::display::Node> ww = weak_from_this();
  auto run = [wo, ww, action] {
    auto obj = std::static_pointer_cast<MapObject>(wo.lock());
    auto w = std::static_pointer_cast<World>(ww.lock());
    if (obj && w && !w->destroyed()) w->do_map_action(*obj, action);
  };
  if (action.value("skip_animation", false)) return do_map_action(o, action);
  // Only the way into a mini-game holds the HUD's popups back.
  if (scene.rfind("minigame", 0) == 0) home_lib_interface::fields().going_to_minigame = true;
  if (o.touch_animate) return o.touch_animate(run);
  const std::string layer = action.value("bounce_layer", "main");
  engine::display::NodePtr part = o.layers.count(layer) ? engine::display::NodePtr(o.layers[layer]) : o.shared_from_this();
  const double base = o.layers.count(layer) ? 1 : o.obj_scale;
  if (o.on_before_touch_animate) o.on_before_touch_animate(action_event);
  o.cancel_transition("touch");
  std::weak_ptr<engine::display::Node> wpart = part;
  engine::tween::Params p(100, "outSine");
  p.on_complete = [wo, wpart, base, run] {
    auto obj = std::static_pointer_cast<MapObject>(wo.lock());
    auto node = wpart.lock();
    if (!obj || !node) return;
    engine::tween::Params back(1000, "outElastic");
    back.on_complete = run;
    obj->transitions.set("touch", lib_object::tweens().to(node, {{"y_scale", base}}, back));
  };
  o.transitions.set("touch", lib_object::tweens().to(part, {{"y_scale", base * action.value("bounce_scale", 0.9)}}, p));
  if (o.on_touch_animate) o.on_touch_animate(action_event);
}

// The hen's rest: waking her early costs diamonds, or a video while the rest left is cheap.
void World::show_grow_timer(MapObject& o, std::function<void()> proceed) {
  auto hud = home_lib_interface::main_interface();
  if (!hud) return;
  const double now = lib_stats::now();
  const std::string placement = constants::text("rv_name_speedup_hen", "spedup_hen_video");
  const bool video = minigame_choose_menu::hen_video_allowed(now) && globals().lib_ads && globals().lib_ads->is_video_ready(placement);
  debug("hen rest left " + std::to_string(minigame_choose_menu::hen_time_left(now)) + " s, video " + (video ? "offered" : "not offered"));
  const Json params = minigame_choose_menu::hen_dialog_params(now, video);
  auto wake = [proceed] {
    lib_stats::set_game_data("cow_sleep", Json(), true);
    proceed();
  };
  std::weak_ptr<engine::display::Node> wo = o.weak_from_this();
  hud->show_grow_timer_dialog(true, params, [wake, placement, wo](const Json& target) {
    if (!target.is_object() || target.value("currency", "") != "video") return wake();  // the diamonds are paid
    if (auto h = home_lib_interface::main_interface()) h->show_grow_timer_dialog(false);
    auto owner = std::static_pointer_cast<lib_object::LibObject>(wo.lock());
    home_lib_interface::offer_rewarded_video(placement, [wake] {
      utils::logEvent("rewarded_video", Json{{"rewarded_video_reward", "Hen speedup"}});
      wake();
    }, owner);
  });
}

void World::do_map_action(MapObject& o, const Json& action) {
  auto& scratch = lib_stats::state().scratch;
  if (!action.value("no_pos", false)) lib_stats::set_tolvyland_position(position_to_keep());
  if (!action.value("no_return_scene", false)) scratch["minigame_return_scene"] = "home_tolvyland";
  if (action.contains("reset_music")) scratch["reset_music"] = action["reset_music"];
  if (action.contains("scene_name") && action["scene_name"].is_string()) {
    const std::string scene = action["scene_name"].get<std::string>();
    debug("Tolvyland action scene name " + scene);
    utils::log_error_data({"Tolvyland action scene name", scene});
    if (globals().composer && globals().composer->has_scene(scene)) {
      engine::scene::GotoOptions g;
      const Json sp = action.value("scene_params", Json::object());
      g.effect = sp.value("effect", "fade");
      g.time = sp.value("time", 400.0);
      globals().composer->goto_scene(scene, g);
      if (auto hud = home_lib_interface::main_interface()) hud->is_visible = false;
    }
  } else if (action.contains("target")) {
    const Json& t = action["target"];
    utils::log_error_data({"Tolvyland action target", t.is_object() ? t.value("name", Json()) : Json(),
                           t.is_object() ? t.value("which", Json()) : Json()});
    if (auto hud = home_lib_interface::main_interface()) hud->_button_handler(t);
  } else if (action.contains("world_function") && action["world_function"].is_string()) {
    call_world_function(action["world_function"].get<std::string>());
  } else if (action.contains("item_function") && action["item_function"].is_string()) {
    call_item_function(o, action["item_function"].get<std::string>());
  }
  if (action.value("reenable", false)) {
    home_lib_interface::enable_interface(true);
    if (room_enable) room_enable(true);
    else enabled = true;
  }
}

}  // namespace game::land
