#include "game/land/objects/placeholders.hpp"

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/state/lib_stats.hpp"

namespace game::land {

namespace {

bool night_now() {
  const Json* v = lib_stats::get_game_data("night");
  return v && v->is_number() && v->get<double>() == 1;
}

// A whole number from the {min, max} pair under that key; 0 without one.
double offset(const Json& props, const char* key) {
  if (!props.contains(key) || !props[key].is_array() || props[key].size() != 2 || !props[key][0].is_number() || !props[key][1].is_number())
    return 0;
  const auto lo = props[key][0].get<long long>(), hi = props[key][1].get<long long>();
  return double(rt().random()(std::min(lo, hi), std::max(lo, hi)));
}

}  // namespace

void add_bird_placeholder_functions(World& world, MapObject& object) {
  std::weak_ptr<engine::display::Node> ww = world.weak_from_this(), wo = object.weak_from_this();
  auto prev_show = object.on_show;
  object.on_show = [ww, wo, prev_show] {
    if (prev_show) prev_show();
    auto w = std::static_pointer_cast<World>(ww.lock());
    auto o = std::static_pointer_cast<MapObject>(wo.lock());
    if (!w || w->destroyed() || !o) return;
    const Json& p = o->props;
    const bool night_bird = p.value("bird_night", Json(false)).is_boolean() && p["bird_night"].get<bool>();
    if (night_now() != night_bird) return;
    // The pool holds as many birds as may be out at once.
    if (w->out_birds.size() >= w->birds().size() || rt().random()(1, 100) > 50) return;
    const std::string slot = "spawn_bird_" + o->idx;
    o->cancel_timer(slot);
    o->timers.set(slot, lib_object::timers().after(0, [ww, wo, slot](const engine::TimerEvent&) {
      auto w2 = std::static_pointer_cast<World>(ww.lock());
      auto o2 = std::static_pointer_cast<MapObject>(wo.lock());
      if (!w2 || w2->destroyed() || !o2) return;
      o2->timers.erase(slot);
      const Json& q = o2->props;
      std::string layer;
      for (const auto& [name, g] : w2->layers)
        if (g.get() == o2->parent()) layer = name;
      Json options{{"force_spawn", true},
                   {"start_state", "ground"},
                   {"x", o2->x + offset(q, "bird_offset_x")},
                   {"y", o2->y + offset(q, "bird_offset_y")},
                   {"group", layer},
                   {"shadow", q.value("bird_shadow", Json())}};
      for (const char* k : {"bird_id", "habitat"})
        if (q.contains(k)) options[k] = q[k];
      if (q.contains("bird_scale") && q["bird_scale"].is_number()) options["scale"] = q["bird_scale"];
      if (auto bird = w2->spawn_bird(false, options)) {
        bird->linked_object_id = q.value("linked_object_id", Json("")).is_string() ? q["linked_object_id"].get<std::string>() : "";
        bird->speed_factor = o2->speed_factor;
      }
    }));
  };
}

}  // namespace game::land
