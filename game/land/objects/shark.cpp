/*
 * Steers a shark frame by frame: it turns at the sea's ends and back towards the pet, counts those
 * turns, and goes when it has sunk or left the screen. frame decides on a turn, a lane or an exit
 * and sets target_y; start_dive turns that into speed_callback, which frame runs until end_dive
 * clears it. Hiding has two stages: on_hide stops the motion and sets remove_object, and
 * remove_entry takes the shark out of world_map later, from a timer or the next frame.
 */
#include "game/land/objects/shark.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/state/lib_stats.hpp"
#include "game/core/lib_overlay.hpp"

namespace game::land {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLandLine = 340;
// The lanes: far (behind the pet) and near (in front of it).
struct Lane {
  const char* layer;
  double y, scale;
};
constexpr Lane kLanes[] = {{"shark_back", 285, 0.9}, {"shark_front", 305, 1}};

bool coin() { return rt().random()(0, 1) == 1; }

void post_stats(const std::string& action) {
  rt().bus().post("stats_update", Json{{"action", action}, {"event_id", lib_stats::kMainCharacter}});
}

// Whether the screen x lies within the object's screen bounds widened by margin each side.
bool under(const MapObjectPtr& o, double screen_x, double margin) {
  if (!o || !o->is_visible) return false;
  const auto b = o->content_bounds();
  return screen_x >= b.x_min - margin && screen_x <= b.x_max + margin;
}

}  // namespace

void Shark::on_show() {
  auto o = self.lock();
  if (!o) return;
  if (auto w = world.lock())
    if (auto at = w->get_world_map_index(o->idx)) o->map_index = *at;
  // A removal still pending from the last hide would erase the entry of this new arrival.
  o->cancel_timer("remove_object");
  speed_callback = nullptr;
  set_speed(base_speed * (coin() ? 1 : -1));
  starting_layer = coin() ? 2 : 1;
  // It starts out of sight with no target; the first frame picks a lane, and the gap between
  // hidden_y and the lane's y then starts the rise.
  o->y = hidden_y;
  do_circle = true;
  diving = kill = go_away = remove_object = layer_set = false;
  target_y.reset();
  target_layer.reset();
  kill_turn_count = go_away_turn_count = 0;
}

void Shark::on_hide() {
  auto o = self.lock();
  do_circle = false;
  speed_callback = nullptr;
  // Both the timer below and frame act on this flag; whichever comes first clears it, so the entry
  // is removed once.
  remove_object = true;
  if (o) o->speed = 0;
  waves(true, false);
  // The map entry goes once the world's present pass over its map is over.
  if (!o) return;
  std::weak_ptr<Shark> wme = std::static_pointer_cast<Shark>(o->behaviour);
  o->timers.set("remove_object", lib_object::timers().after(0, [wme](const engine::TimerEvent&) {
    if (auto me = wme.lock()) me->remove_entry();
  }));
}

void Shark::remove_entry() {
  auto o = self.lock();
  auto w = world.lock();
  if (!o || !w || !remove_object) return;
  remove_object = false;
  if (auto at = w->get_world_map_index(o->idx)) {
    // Map indices count from 1, the vector from 0. Later objects then move down one: after entry 4
    // goes, an object with map_index 6 has 5.
    w->world_map.erase(w->world_map.begin() + (*at - 1));
    for (const std::string& n : w->map_objects)
      if (auto other = w->object(n); other && other->map_index > *at) --other->map_index;
  }
  o->is_visible = false;
}

void Shark::set_speed(double s) {
  auto o = self.lock();
  if (!o) return;
  direction = s > 0 ? 1 : -1;
  // Keeps the sign and holds the size between base_speed and twice that: with a base of 4, -10
  // becomes -8 and 1 becomes 4. A zero counts as leftward and gives -4.
  o->speed = std::clamp(std::fabs(s), base_speed, 2 * base_speed) * direction;
  // The mirroring sits on the main layer because choose_lane overwrites the object's own x_scale
  // with the lane's size.
  if (o->layers.count("main")) o->layers["main"]->x_scale = direction;
}

void Shark::move_to_layer(const std::string& layer, bool behind) {
  auto o = self.lock();
  auto w = world.lock();
  if (!o || !w || !w->layers.count(layer)) return;
  auto keep = o;
  o->remove_self();
  auto& target = *w->layers[layer];
  if (behind) target.insert(std::size_t(0), o);
  else target.insert(o);
}

void Shark::choose_lane() {
  auto o = self.lock();
  if (!o) return;
  const int lane = !layer_set ? starting_layer : (layer_id == 1 ? 2 : 1);
  const bool first = !layer_set;
  layer_set = true;
  layer_id = lane;
  const Lane& l = kLanes[lane - 1];
  o->x_scale = o->y_scale = l.scale;
  target_y = l.y;
  // Lets frame start a dive to the new target_y, even in the middle of an earlier one.
  diving = false;
  if (lane == 1 || first) {
    target_layer.reset();
    move_to_layer(l.layer, false);
  } else {
    // Going from far to near, the change of layer waits for the dive: the step in start_dive moves
    // the shark to sea_top past the middle, and end_dive moves it to shark_front.
    target_layer = 2;
  }
}

void Shark::end_dive() {
  auto o = self.lock();
  if (!o) return;
  if (target_layer) {
    move_to_layer("shark_front", true);
    target_layer.reset();
  }
  speed_callback = nullptr;
  diving = false;
  // A rise or lane change ends here. With either flag set this was the dive to hidden_y, as frame
  // sets the flags just before starting that one.
  if (!kill && !go_away) return;
  do_circle = false;
  o->speed = 0;
  auto w = world.lock();
  auto pet = w ? w->get_character() : nullptr;
  if (kill && w && !w->sharks_disabled && pet && pet->current_state == "sea") {
    w->spin();
    w->put_character_in_sea(true, 0, 5000);
    w->sharks_disabled = true;
    const Json ill = lib_stats::health_priority();
    if (ill.is_null() || ill == false) pet->check_get_sick("shark", Json{{"skip_time_check", true}});
  }
  o->is_visible = false;
  on_hide();
}

void Shark::start_dive(double d_t, double ws) {
  auto o = self.lock();
  if (!o || !target_y) return;
  diving = true;
  const double y0 = o->y, dy = *target_y - y0;
  const double step = std::fabs(o->speed * d_t);
  // Frame count from the distance and the travel per frame: 20 units at 4 a frame give 5 * 5 = 25
  // steps. There is at least one, so the callback can divide by n.
  const int n = std::max(1, int(5 * std::fabs(dy / (step > 0 ? step : base_speed))));
  const bool calm = ws == 0;
  // Shared, because frame copies the callback before each call and a counter held by value would
  // advance in the copy alone.
  auto i = std::make_shared<int>(0);
  std::weak_ptr<Shark> wme = std::static_pointer_cast<Shark>(o->behaviour);
  speed_callback = [wme, y0, dy, n, calm, i] {
    auto me = wme.lock();
    auto so = me ? me->self.lock() : nullptr;
    if (!so) return;
    // Written past set_speed, so an attacking shark can slow below base_speed; frame's own slowing
    // skips speeds under the base and leaves this alone.
    if (me->kill) so->speed *= 0.98;
    else if (me->go_away && calm) so->speed *= 1.04;
    if (*i < n) {
      ++*i;
      // A quarter sine, quick at first and easing into the target: step 13 of 25 from 285 to 305
      // is already at about 299.6.
      so->y = y0 + dy * std::sin(double(*i) / n * kPi / 2);
      if (me->target_layer && *i == n / 2 + 1) me->move_to_layer("sea_top", true);
      return;
    }
    me->end_dive();
  };
}

void Shark::frame(double d_t) {
  auto o = self.lock();
  auto w = world.lock();
  if (!o || !w) return;
  // Comes before the visibility test, since a shark waiting for removal may already be hidden.
  if (remove_object) return remove_entry();
  if (!o->is_visible || o->speed == 0) return;
  if (!sea_start || !sea_end) {
    for (const Record& r : w->world_controls["map_layout"]) {
      if (r.value == "sea_start") sea_start = r.x;
      if (r.value == "sea_end") sea_end = r.x;
    }
  }
  if (!layer_set) choose_lane();
  const double ws = w->speed;
  const double wx = w->content_to_world(o->x).value_or(0);
  auto pet = w->get_character();
  // Sea edges: an edge turn only when it reverses the shark, so a shark lingering in the zone
  // counts one turn, not one a frame.
  std::optional<int> turn;
  bool circling = false;
  if (sea_start && wx < *sea_start + 100 && direction != 1) turn = 1;
  else if (sea_end && wx > *sea_end - 100 && direction != -1) turn = -1;
  // Blocks the turn towards the pet near an end, where it could send the shark straight back to
  // the edge it has just left.
  const bool in_edge_zone = (sea_start && wx < *sea_start + 100) || (sea_end && wx > *sea_end - 100);
  if (!turn && !in_edge_zone && do_circle && pet) {
    double px = 0, py = 0, cx = 0, cy = 0;
    pet->local_to_content(0, 0, cx, cy);
    if (auto* parent = o->parent()) parent->content_to_local(cx, cy, px, py);
    if (std::fabs(o->x - px) > circle_distance * circle_factor) {
      const int want = px > o->x ? 1 : -1;
      if (want != direction) {
        double sx = 0, sy = 0;
        o->local_to_content(0, 0, sx, sy);
        const auto b = o->content_bounds();
        const double width = b.x_max - b.x_min;
        bool allowed = !under(w->object("ship"), sx, 0.3 * width) && !under(w->object("treasure_bottle"), sx, 0.8 * width);
        if (allowed && sea_start && sea_end) {
          const double ahead = want == 1 ? std::fabs(*sea_end - 100 - wx) : std::fabs(wx - *sea_start + 100);
          if (ahead < 2 * circle_distance) allowed = false;
        }
        if (allowed) turn = want, circling = true;
      }
    }
  }
  if (turn) {
    const double r = double(rt().random()(-1, 1));
    set_speed(std::fabs(o->speed + r * 0.1) * *turn);
    if (circling) choose_lane();
    circle_factor = 1;
    w->check_sharks();
  }
  // With the world at rest the shark moves itself, and extra speed fades by 2% a frame down to
  // base_speed. Otherwise, unless it is leaving or attacking, it gains 10% a frame while the world
  // is at least as fast, up to the clamp.
  if (ws == 0) {
    o->x += o->speed * d_t;
    if (std::fabs(o->speed) >= base_speed) set_speed(o->speed * 0.98);
  } else if (!go_away && !kill && std::fabs(ws) >= std::fabs(o->speed)) {
    set_speed(o->speed * 1.1);
  }
  if (!diving) {
    if (turn) {
      if (!pet) {
        go_away = true;
      } else if (pet->current_state != "sea" && pet->current_state != "sea_drop") {
        ++go_away_turn_count;
        kill_turn_count = 0;
      } else {
        go_away_turn_count = 0;
        // Attack turns must follow one another with the pet in the water and the world at rest; a
        // turn while the world moves starts the count again.
        if (!kill) kill_turn_count = ws == 0 ? kill_turn_count + 1 : 0;
      }
      if (go_away_turn_count >= leaving_turns) go_away = true;
      if (kill_turn_count >= attack_turns) kill = true;
    }
    if (go_away || kill) {
      target_y = hidden_y;
      do_circle = false;
    }
    // The tolerance absorbs rounding at the end of a dive, which could otherwise start another at
    // once.
    if (target_y && std::fabs(o->y - *target_y) > 1e-9) start_dive(d_t, ws);
  }
  if (speed_callback) {
    // end_dive clears speed_callback from inside the call, so a copy keeps the running function
    // alive.
    auto step = speed_callback;
    step();
  }
  waves();
  const double left = lib_overlay::visible_area().left, right = lib_overlay::visible_area().right;
  double sx = 0, sy = 0;
  o->local_to_content(0, 0, sx, sy);
  // end_dive may have hidden the shark above; the visibility test keeps on_hide from running
  // twice.
  if (o->is_visible && (sx > right + o->spawn_offset || sx < left - o->spawn_offset)) {
    o->is_visible = false;
    on_hide();
  }
}

void Shark::waves(bool force_given, bool force) {
  auto o = self.lock();
  if (!o) return;
  const bool wanted = force_given ? force : (!go_away && !kill);
  if (wanted == waves_on) return;  // every frame: nothing to start or stop
  lib_particles::Options p;
  p.emitter_id = o->idx;
  if (wanted && !waves_on) {
    waves_on = true;
    p.x = -20;
    p.y = 6;
    p.group = o->layers.count("main") ? o->layers["main"] : nullptr;
    p.play = true;
    lib_particles::shark_water_waves(p);
  } else if (!wanted && waves_on) {
    waves_on = false;
    p.stop = true;
    lib_particles::shark_water_waves(p);
  }
}

bool Shark::touch(const engine::TouchEvent& e) {
  if (!enabled) return false;
  auto w = world.lock();
  if (e.phase == engine::TouchPhase::began && w && !w->destroyed()) {
    w->spin();
    auto pet = w->get_character();
    if (pet && (pet->current_state == "floor" || pet->current_state == "ship")) post_stats("shark_touch");
  }
  return true;
}

void add_shark_functions(World& world, MapObject& object) {
  auto b = std::make_shared<Shark>();
  object.behaviour = b;
  b->self = std::static_pointer_cast<MapObject>(object.shared_from_this());
  b->world = std::static_pointer_cast<World>(world.shared_from_this());
  const double fps = rt().fps() > 0 ? rt().fps() : 30;
  // Units per frame, scaled to the frame rate: 4 to 6 at 30 fps, 2 to 3 at 60.
  b->base_speed = 30 / fps * double(rt().random()(16, 24)) / 4;
  const auto bounds = object.content_bounds();
  b->hidden_y = kLandLine + (bounds.y_max - bounds.y_min);
  b->attack_turns = coin() ? 4 : 3;
  b->leaving_turns = coin() ? 4 : 3;
  std::weak_ptr<Shark> wb = b;
  object.on_show = [wb] {
    if (auto me = wb.lock()) me->on_show();
  };
  object.on_hide = [wb] {
    if (auto me = wb.lock()) me->on_hide();
  };
  object.on_map_enterFrame = [wb](double d_t) {
    if (auto me = wb.lock()) me->frame(d_t);
  };
  object.enable = [wb](bool on) {
    if (auto me = wb.lock()) me->enabled = on;
  };
  object.add_touch_listener([wb](const engine::TouchEvent& e) {
    auto me = wb.lock();
    return me && me->touch(e);
  });
  auto orig = object.on_destroy;
  std::string idx = object.idx;
  object.on_destroy = [idx, orig] {
    lib_particles::Options gone;
    gone.destroy = true;
    gone.emitter_id = idx;
    lib_particles::shark_water_waves(gone);
    if (orig) orig();
  };
}

}  // namespace game::land
