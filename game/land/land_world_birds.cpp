// The land's birds: a pool made once with the world, a flying bird sent across the sky now
// and then, birds seated by the map's placeholders, all moved with the land each frame and
// put back into the pool when they leave the screen.
#include <algorithm>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/land/land_world.hpp"
#include "game/state/constants.hpp"
#include "game/core/lib_overlay.hpp"

namespace game::land {

namespace {

// A constant that is missing or not a number falls back to the default from the tables, and a
// fractional one loses its fraction.
int limit(const char* key, int fallback) {
  const Json v = constants::get(key);
  return v.is_number() ? v.get<int>() : fallback;
}
int max_flying() { return limit("max_flying_birds", tables().constants.max_flying_birds_default); }
int max_grounded() { return limit("max_grounded_birds", tables().constants.max_grounded_birds_default); }

struct FlightLayer {
  const char* layer;
  double scale;
};
// spawn_bird picks an entry with a random index from 0 to 3 and names index 3 as its substitute
// layer, so the length and order of this list matter there. The scale is used when the caller of
// spawn_bird gives none.
constexpr FlightLayer kFlightLayers[] = {{"birds", 0.7}, {"map_objects_back_2", 0.8}, {"map_objects_top", 0.9}, {"front_scenery_1", 1}};

}  // namespace

std::vector<std::shared_ptr<PoolBird>> World::birds() const {
  std::vector<std::shared_ptr<PoolBird>> out;
  for (const auto& [k, v] : items)
    if (auto b = std::dynamic_pointer_cast<PoolBird>(v)) out.push_back(b);
  return out;
}

// Keeps the order of out_birds and skips keys that no longer lead to a bird. The result is a
// separate list, so callers may change the birds' parents or states while walking it.
std::vector<std::shared_ptr<PoolBird>> World::birds_out() const {
  std::vector<std::shared_ptr<PoolBird>> out;
  for (const auto& key : out_birds) {
    auto it = items.find(key);
    if (auto b = it == items.end() ? nullptr : std::dynamic_pointer_cast<PoolBird>(it->second)) out.push_back(b);
  }
  return out;
}

// Draws a new height on each call, 90 to 150 units past the screen's top origin.
double World::get_bird_fly_height() const {
  return rt().screen().screen_origin_y() + double(rt().random()(90, 150));
}

void World::preload_birds() {
  // Without a factory no bird can be made, and returning here also leaves the spawn timer unset.
  // Otherwise each spawn_bird call below restarts that timer, so a single wait is pending once the
  // loop is done.
  if (!bird_factory()) return;
  const int count = max_flying() + max_grounded();
  for (int i = 0; i < count; ++i)
    spawn_bird(false, Json{{"force_spawn", true}, {"start_state", "ground"}, {"x", screen_left() - 150},
                           {"y", rt().screen().screen_origin_y() - 10}, {"bird_id", 1}, {"mode", "preload"}});
}

// Works in two modes: "preload" makes a new hidden bird and adds its key to the pool, any other
// mode takes a waiting bird from the pool and sends it out. The bird is returned to callers that
// pass force_spawn; the others get null even when a bird was sent.
std::shared_ptr<PoolBird> World::spawn_bird(bool skip, const Json& o) {
  std::shared_ptr<PoolBird> made;
  const bool force = o.value("force_spawn", false);
  const bool preload = o.value("mode", "") == "preload";
  // out_birds holds seated and flying birds alike, so seated ones also use up the flying limit.
  // force_spawn passes over the limit, but outside preload it still needs a bird waiting in the
  // pool.
  if (!skip && (int(out_birds.size()) < max_flying() || force)) {
    const bool ground = o.value("start_state", "") == "ground";
    // While the land spins, a flying bird takes the land's direction; otherwise the side is drawn
    // evenly. A direction of 1 enters from the left edge and -1 from the right.
    int dir = is_spinning && !ground ? direction : (rt().random()(1, 2) == 1 ? 1 : -1);
    const double entry_x = dir > 0 ? screen_left() - 140 : screen_right() + 140;
    const double entry_y = get_bird_fly_height();
    engine::display::GroupPtr group;
    double scale = 1;
    if (preload) {
      group = std::static_pointer_cast<engine::display::Group>(shared_from_this());
    } else if (o.contains("group") && o["group"].is_string() && layers.count(o["group"].get<std::string>())) {
      group = layers[o["group"].get<std::string>()];
    } else {
      FlightLayer f = kFlightLayers[std::size_t(rt().random()(0, 3))];
      auto fall = object("waterfall");
      // A visible waterfall rules out "map_objects_top", so the draw is replaced by the last
      // entry, scale included.
      if (fall && fall->is_visible && std::string(f.layer) == "map_objects_top") f = kFlightLayers[3];
      group = layers[f.layer];
      scale = f.scale;
    }
    Json params = {{"x", o.value("x", entry_x)},
                   {"y", o.value("y", entry_y)},
                   {"shadow", o.value("shadow", Json())},
                   {"habitat", o.contains("habitat") ? o["habitat"] : Json(check_control("birds_habitat", content_to_world(entry_x)).second)},
                   {"bird_id", o.value("bird_id", Json())},
                   {"start_state", ground ? "ground" : "fly"}};
    if (preload) {
      params["dont_start"] = true;
      const std::string key = "bird_" + std::to_string(++bird_counter);
      if (auto b = bird_factory() ? bird_factory()(*this, key) : nullptr) {
        b->name = key;
        b->idx = key;
        if (b->set) b->set(params);
        // The preload position is kept on the bird because step_birds parks it there again on
        // every return.
        b->x = b->preload_x = params["x"].get<double>();
        b->y = b->preload_y = params["y"].get<double>();
        b->current_state = "preload";
        b->is_visible = false;
        group->insert(b);
        items[key] = b;
        available_birds.push_back(key);
        made = b;
      }
    } else if (!available_birds.empty()) {
      // Birds are taken from the front and step_birds returns them at the back, so the whole pool
      // takes turns.
      const std::string key = available_birds.front();
      auto it = items.find(key);
      auto b = it == items.end() ? nullptr : std::dynamic_pointer_cast<PoolBird>(it->second);
      bool ok = false;
      if (b) {
        params["dont_start"] = true;  // started below, once it is placed
        // A setup that answers false cancels the spawn: the key stays at the front of the pool and
        // the bird is not moved or shown by the code below.
        if (b->setup) ok = b->setup(params);
        else {
          if (b->set) b->set(params);
          ok = true;
        }
      }
      if (ok) {
        available_birds.erase(available_birds.begin());
        b->remove_self();
        group->insert(b);
        b->x = params["x"].get<double>();
        b->y = params["y"].get<double>();
        b->is_visible = true;
        b->idx = key;
        const double s = o.contains("scale") && o["scale"].is_number() ? o["scale"].get<double>() : scale;
        // The sign of x_scale carries the direction the bird faces, and birds_run later reads it
        // to choose where a seated bird flies.
        b->x_scale = s * dir;
        b->y_scale = s;
        // The drawn 2 to 4 units are meant for 30 frames a second and are scaled to the real rate:
        // a draw of 4 gives 4 at 30 fps and 2 at 60 fps.
        const double own = b->random_speed ? b->random_speed() : double(rt().random()(2, 4)) * 30.0 / rt().fps();
        b->speed = dir * own;
        b->original_speed = b->speed;
        b->current_state = ground ? "idle" : "fly";
        b->is_flying = !ground;
        out_birds.push_back(key);
        // Started last, when position, scale, speed and state are already set; dont_start held it
        // back during setup.
        if (b->start) b->start(true);
        made = b;
      }
    }
  }
  // The wait for the next flying bird starts again after every call.
  double wait = o.contains("delay") && o["delay"].is_number() ? o["delay"].get<double>() : -1;
  // A missing or negative delay is drawn from "bird_spawn_delay", a pair in seconds with 5 to 10
  // as default, and turned into milliseconds. A reversed pair such as 8 and 3 always gives 8
  // seconds.
  if (wait < 0) {
    const Json range = constants::get("bird_spawn_delay");
    long long lo = 5, hi = 10;
    if (range.is_array() && range.size() == 2 && range[0].is_number() && range[1].is_number())
      lo = range[0].get<long long>(), hi = range[1].get<long long>();
    wait = 1000.0 * double(rt().random()(lo, std::max(lo, hi)));
  }
  std::weak_ptr<engine::display::Node> ww = weak_from_this();
  // The pending wait is dropped first, so repeated calls don't leave several spawn chains running
  // side by side.
  cancel_timer("bird_spawn");
  // The timer holds the world weakly, so a waiting spawn doesn't keep it alive. It frees its own
  // slot before calling spawn_bird, which fills the slot again and so keeps the chain going even
  // when no bird could be sent.
  timers.set("bird_spawn", lib_object::timers().after(wait, [ww](const engine::TimerEvent&) {
    auto w = std::static_pointer_cast<World>(ww.lock());
    if (!w || w->destroyed()) return;
    w->timers.erase("bird_spawn");
    w->spawn_bird();
  }));
  return force ? made : nullptr;
}

void World::step_birds(double ff, double d) {
  if (out_birds.empty()) return;
  // Birds enter 140 units outside the screen and are taken away beyond 150, which leaves a new
  // bird 10 units to spare before its first step.
  const double left = screen_left() - 150, right = screen_right() + 150;
  const double top = lib_overlay::visible_area().top - 30, bottom = lib_overlay::visible_area().bottom + 30;
  // Walked from the back because entries are erased on the way; the indexes still to come stay
  // valid.
  for (std::size_t i = out_birds.size(); i-- > 0;) {
    const std::string key = out_birds[i];
    auto it = items.find(key);
    auto b = it == items.end() ? nullptr : std::dynamic_pointer_cast<PoolBird>(it->second);
    if (!b) {
      out_birds.erase(out_birds.begin() + long(i));
      continue;
    }
    double nx;
    if (b->current_state == "fly" || b->is_flying) {
      if (b->speed_callback) b->speed_callback();
      // A flying bird adds its own speed, scaled by ff, to the land's shift d. A seated one moves
      // by d alone, times its speed_factor, or 1 when that is unset.
      nx = b->x + b->speed * ff + d;
    } else {
      nx = b->x + d * b->speed_factor.value_or(1);
    }
    if (nx < left || nx > right || b->y < top || b->y > bottom || b->killed) {
      // The key changes lists in one go, so a bird is either out or waiting and can't be handed
      // out twice.
      out_birds.erase(out_birds.begin() + long(i));
      available_birds.push_back(key);
      b->current_state = "preload";
      b->is_flying = false;
      b->linked_object_id.clear();
      b->x = b->preload_x;
      b->y = b->preload_y;
      b->x_scale = std::abs(b->x_scale);
      b->is_visible = false;
      b->speed_factor.reset();
      b->remove_self();
      // Back under the world itself, the same parent the bird had after preloading.
      insert(b);
      if (b->start) b->start(false);
      // The flag asks for an early return to the pool; left set, it would send the bird back on
      // its next flight's first step.
      b->killed = false;
    } else {
      b->x = nx;
    }
  }
}

// Seated birds take off in the direction they face. Birds already in the air turn round and gain a
// fifth in speed: 2 becomes -2.4, and a second call makes it 2.88.
void World::birds_run() {
  for (auto& b : birds_out()) {
    if (b->current_state == "idle" && !b->is_flying) {
      if (b->fly_away) b->fly_away(b->x_scale < 0 ? -1 : 1);
      // step_birds accepts the state "fly" alone as flying, so the bird moves by its own speed
      // from the next step.
      b->current_state = "fly";
    } else {
      b->speed = -b->speed * 1.2;
      b->x_scale = -b->x_scale;
    }
  }
}

}  // namespace game::land
