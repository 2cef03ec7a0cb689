/*
 * Makes sea objects bob and lets the bottle among them be dragged, seized by a tentacle and pulled
 * under. The object stays at its rest point while its "float" layer moves, and rings and splashes
 * are drawn in a separate twin object. bob() repeats itself through tween callbacks until it is
 * cancelled; touch() stops it, moves the layer and hands over to pull_back(), whose last callback
 * starts the bobbing again. Timers and transitions sit in named slots on the object, so a step can
 * cancel an earlier one by name. Callbacks hold the Floater weakly and look the object and layer
 * up again when they run.
 */
#include "game/land/objects/floaters.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/land/objects/tween_steps.hpp"
#include "game/sound/sounds.hpp"

namespace game::land {

namespace {

using engine::TouchPhase;
using engine::tween::Params;

constexpr const char* kFolder = "images/outside/shortcuts/";

std::shared_ptr<Floater> floater_of(MapObject& o) { return std::dynamic_pointer_cast<Floater>(o.behaviour); }

// A hidden or absent twin gets no splash.
void splash_in(const MapObjectPtr& twin, double x) {
  if (!twin || !twin->is_visible) return;
  lib_particles::Options p;
  p.stop = true;
  p.play = true;
  p.x = x;
  p.y = 20;
  p.group = std::static_pointer_cast<engine::display::Group>(twin);
  lib_particles::water_splash(p);
}

}  // namespace

// Null when the object is gone or has no such layer. The layer's x and y are relative to the
// object, so (0, 0) is the rest position.
NodePtr Floater::float_layer() const {
  auto o = self.lock();
  if (!o) return nullptr;
  auto it = o->layers.find("float");
  return it == o->layers.end() ? nullptr : it->second;
}

// The twin is found by name: "bottle" looks for "bottle_particles". It is looked up anew on each
// call, so callers must expect null.
MapObjectPtr Floater::twin() const {
  auto o = self.lock();
  auto w = world.lock();
  return o && w ? w->object(o->idx + "_particles") : nullptr;
}

void Floater::water_ring(bool one_burst, double delay_ms) {
  auto o = self.lock();
  if (!o) return;
  // Cancelled before the visibility test, so a request made while the twin is hidden still drops
  // the pending ring.
  o->cancel_timer("water_ring");
  auto t = twin();
  if (!t || !t->is_visible) return;
  std::weak_ptr<Floater> wme = std::static_pointer_cast<Floater>(o->behaviour);
  o->timers.set("water_ring", lib_object::timers().after(delay_ms, [wme, one_burst](const engine::TimerEvent&) {
    auto me = wme.lock();
    auto o2 = me ? me->self.lock() : nullptr;
    auto t2 = me ? me->twin() : nullptr;
    // Tested again because the twin may have been hidden or removed during the delay.
    if (!o2 || !t2 || !t2->is_visible) return;
    lib_particles::Options p;
    p.stop = one_burst;
    p.one_shot = one_burst;
    p.play = true;
    p.x = 0;
    p.y = 10;
    p.width = 30;
    p.height = 10;
    p.emitter_id = "floater_" + o2->idx;
    p.group = std::static_pointer_cast<engine::display::Group>(t2);
    lib_particles::floater_water_ring(p);
  }));
}

// One round is 1500 ms down and 1500 ms back to y 0, after which bob(true) rolls a new depth and
// tilt. Either value of `on` first cancels the running round, so two rounds never compete for the
// layer.
void Floater::bob(bool on) {
  auto o = self.lock();
  if (!o) return;
  o->cancel_transition("float");
  auto layer = float_layer();
  if (!on || !layer) return;
  auto& r = rt().random();
  const auto b = layer->content_bounds();
  // The depth is a percentage of the layer's own height: a layer 80 high with a roll of 25 sinks
  // by 20.
  const double depth = (b.y_max - b.y_min) * double(r(15, 30)) / 100;
  const double tilt = double(r(-20, 20));
  water_ring(false, 750);
  std::weak_ptr<Floater> wme = std::static_pointer_cast<Floater>(o->behaviour);
  std::vector<TweenStep> down = {{{{"y", depth}, {"rotation", tilt}}, 1500, "inOutSine"}};
  run_steps(*o, "float", layer, std::move(down), [wme] {
    auto me = wme.lock();
    auto o2 = me ? me->self.lock() : nullptr;
    auto l2 = me ? me->float_layer() : nullptr;
    if (!o2 || !l2) return;
    const double tilt2 = double(rt().random()(-20, 20));
    // 750 ms is the middle of the 1500 ms rise, as it was for the way down.
    me->water_ring(false, 750);
    run_steps(*o2, "float", l2, {{{{"y", 0}, {"rotation", tilt2}}, 1500, "inOutSine"}}, [wme] {
      if (auto m = wme.lock()) m->bob(true);
    });
  });
}

// Upwards (270 degrees) the limit is 250, and it shrinks by one for each degree away from that,
// down to 150. At theta 200 the difference is 70, so r 300 is cut to 180; at theta 90 the
// difference is clamped to 100 and the limit is 150.
double Floater::reach(double r, double theta) { return std::min(r, 250 - std::clamp(std::fabs(270 - theta), 0.0, 100.0)); }

// A null target also resets the eyes, so letting go of a target is the same call with nullptr.
void Floater::set_eyes_target(const NodePtr& target) {
  auto w = world.lock();
  auto pet = w ? w->get_character() : nullptr;
  if (!pet) return;
  pet->set_eyes_target(target);
  if (!target) pet->reset_eyes();
}

// Both top corners get the same offset, so the top edge keeps its width while the lower corners
// stay and the image stretches between them.
void Floater::set_top_corners(double dx, double dy) {
  auto o = self.lock();
  auto it = o ? o->items.find("tentacle_back") : decltype(o->items.end()){};
  if (!o || it == o->items.end()) return;
  auto& path = it->second->path;
  path.x1 = path.x4 = dx;
  path.y1 = path.y4 = dy;
}

// The tween runs only `chase`, and the setter reads chase_to_x and chase_to_y at each step, so
// touch() can move the goal midway. From 0 to 120, half way gives 60; if the goal has become 160,
// half way gives 80. It starts from the corners' present offsets, so no jump shows. The "grab" and
// "pull_back_2" runs share these fields, so one must be cancelled before the other starts.
void Floater::chase_corners(const std::string& slot, double to_x, double to_y, engine::tween::Params p) {
  auto o = self.lock();
  if (!o || !o->items.count("tentacle_back")) return;
  const auto& path = o->items["tentacle_back"]->path;
  chase = 0;
  chase_from_x = path.x1;
  chase_from_y = path.y1;
  chase_to_x = to_x;
  chase_to_y = to_y;
  std::weak_ptr<Floater> wme = std::static_pointer_cast<Floater>(o->behaviour);
  engine::tween::FieldTarget ft;
  ft.key = this;
  ft.owner = std::weak_ptr<const void>(o->behaviour);
  ft.fields.push_back(engine::tween::Field{[wme] {
                                             auto m = wme.lock();
                                             return m ? m->chase : 1.0;
                                           },
                                           [wme](double v) {
                                             auto m = wme.lock();
                                             if (!m) return;
                                             m->chase = v;
                                             m->set_top_corners(m->chase_from_x + v * (m->chase_to_x - m->chase_from_x),
                                                                m->chase_from_y + v * (m->chase_to_y - m->chase_from_y));
                                           },
                                           1});
  o->transitions.set(slot, lib_object::tweens().to(ft, std::move(p)));
}

void Floater::make_tentacles() {
  auto o = self.lock();
  auto layer = std::dynamic_pointer_cast<engine::display::Group>(float_layer());
  // touch() calls this on every move beyond the limit, so an existing tentacle must end it here.
  if (!o || !layer || o->items.count("tentacle_back")) return;
  // The front piece is a child of the float layer and so travels with the bottle. It stays hidden
  // until the grab succeeds.
  auto front = LibObject::add_image(Json{{"image", std::string(kFolder) + "treasure_island/tentacle_top.png"},
                                         {"width", 80}, {"height", 30}, {"x", 11.5}, {"y", 15}, {"anchor_x", 0.6375}},
                                    layer.get());
  // Anchored at its lower edge, y 60.4, with height 50.4, so its unstretched top lies at y 10. It
  // belongs to the object, not the layer, so its foot stays put while the corners stretch.
  auto back = LibObject::add_image(Json{{"image", std::string(kFolder) + "treasure_island/tentacle_bot.png"},
                                        {"width", 80}, {"height", 50.4}, {"x", 0}, {"y", 60.4}, {"anchor_y", 1}},
                                   o.get());
  if (front.object) {
    front.object->name = "tentacle_front";
    front.object->is_visible = false;
    o->items["tentacle_front"] = front.object;
  }
  if (back.object) {
    back.object->name = "tentacle_back";
    o->to_back(back.object.get());
    o->items["tentacle_back"] = back.object;
  }
}

// Each call replaces the pending timer, so the pull comes 50 ms after the last restart. touch()
// restarts it while the finger keeps moving, which puts the pull off.
void Floater::start_countdown() {
  auto o = self.lock();
  if (!o) return;
  o->cancel_timer("pull_back");
  std::weak_ptr<Floater> wme = std::static_pointer_cast<Floater>(o->behaviour);
  o->timers.set("pull_back", lib_object::timers().after(50, [wme](const engine::TimerEvent&) {
    auto me = wme.lock();
    auto l = me ? me->float_layer() : nullptr;
    if (!me) return;
    // The timer has no touch event, so the id comes from the props, where touch() stored it when
    // the drag began.
    if (l && me->has_focus) l->release_focus(int(me->self.lock() ? me->self.lock()->props.value("touch_id", 0) : 0));
    me->has_focus = false;
    me->pull_back(true);
  }));
}

bool Floater::touch(const engine::TouchEvent& e) {
  auto o = self.lock();
  auto layer = float_layer();
  // is_parking refuses touches from the start of the dive until the bottle is back up and bobbing.
  if (!o || !layer || !o->enabled || is_parking) return false;
  if (e.phase == TouchPhase::began) {
    o->cancel_timer("pull_back");
    o->cancel_transition("grab");
    grabbed = false;
    bob(false);
    o->transitions.set("straighten", lib_object::tweens().to(layer, {{"rotation", 0}}, Params(250)));
    layer->set_focus(e.id);
    has_focus = true;
    o->props["touch_id"] = e.id;
    double lx = 0, ly = 0;
    layer->local_to_content(0, 0, lx, ly);
    // Where the bottle was gripped: a finger at 310 on a layer whose origin is at 300 gives 10,
    // which is subtracted later so the bottle does not jump to the finger.
    x_start = e.x - lx;
    y_start = e.y - ly;
    prev_ex = e.x;
    prev_ey = e.y;
    prev_y = e.y;
    set_eyes_target(layer);
    return true;
  }
  if (!has_focus) return true;
  if (e.phase == TouchPhase::moved) {
    // The sideways grip offset shrinks by 0.2 per move, so the bottle slides under the finger.
    // Below 1 it snaps to 0, which also stops it from swinging around zero.
    x_start += x_start > 0 ? -0.2 : 0.2;
    if (std::fabs(x_start) < 1) x_start = 0;
    // prev_y is the highest point the finger has reached, so only new height lowers y_start. Near
    // -40 this stops, with the bottle hanging about 40 below the finger.
    if (y_start > -40 && e.y < prev_y) {
      y_start -= 0.2;
      prev_y = e.y;
    }
    double ox = 0, oy = 0;
    o->local_to_content(0, 0, ox, oy);
    // y grows downwards, so a finger straight above the rest point gives -90, which becomes 270,
    // the direction with the longest reach.
    double theta = std::atan2(e.y - oy, e.x - ox) * 180 / M_PI;
    if (theta < 0) theta += 360;
    const double r = reach(std::hypot(e.x - ox, e.y - oy), theta);
    const double px = ox + r * std::cos(theta * M_PI / 180) - x_start;
    const double py = oy + r * std::sin(theta * M_PI / 180) - y_start;
    // The position was worked out in content coordinates, but the layer's x and y are relative to
    // the object.
    o->content_to_local(px, py, layer->x, layer->y);
    if (globals().utils.check_object_position) globals().utils.check_object_position(layer.get(), Json::object());
    // The distance is measured from the last point that counted, so slow movement adds up until it
    // passes 5 and restarts the countdown.
    if (grabbed && std::hypot(e.x - prev_ex, e.y - prev_ey) > 5) {
      start_countdown();
      prev_ex = e.x;
      prev_ey = e.y;
    }
    // Once made, the tentacle stays for the rest of the drag, even if the finger comes back within
    // 100.
    if (r > 100) make_tentacles();
    if (o->items.count("tentacle_back")) {
      if (grabbed) {
        set_top_corners(layer->x, layer->y);
      } else if (!o->transitions.get("grab") || !lib_object::tweens().exists(o->transitions.get("grab"))) {
        std::weak_ptr<Floater> wme = std::static_pointer_cast<Floater>(o->behaviour);
        Params p(250, "inExpo");
        p.on_complete = [wme] {
          auto m = wme.lock();
          auto o2 = m ? m->self.lock() : nullptr;
          if (!o2) return;
          // From now on touch() pins the corners to the bottle, and the countdown to the pull is
          // running.
          m->grabbed = true;
          if (auto f = o2->items.count("tentacle_front") ? o2->items["tentacle_front"] : nullptr) {
            f->is_visible = true;
            f->x_scale = 0.25;
            o2->transitions.set("tentacle_front", lib_object::tweens().to(f, {{"xScale", 1}}, Params(50, "outQuad")));
          }
          m->start_countdown();
          sounds::play_sound("tentacle_out_water");
        };
        chase_corners("grab", layer->x, layer->y, std::move(p));
      } else {
        chase_to_x = layer->x;
        chase_to_y = layer->y;
      }
    }
    return true;
  }
  if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
    // The countdown must go first, or it would start a second pull after this one. Letting go
    // without a tentacle also ends in the dive.
    o->cancel_timer("pull_back");
    layer->release_focus(e.id);
    has_focus = false;
    pull_back(true);
  }
  return true;
}

// With `on`, sends the bottle down, then up again. Without it, only cancels the drag's
// transitions, releases the pet's eyes and lifts the parking lock, which is what the destroy hook
// needs.
void Floater::pull_back(bool on) {
  auto o = self.lock();
  if (!o) return;
  for (const char* slot : {"grab", "straighten", "pull_back_1", "pull_back_2"}) o->cancel_transition(slot);
  auto layer = float_layer();
  std::weak_ptr<Floater> wme = std::static_pointer_cast<Floater>(o->behaviour);
  if (on && layer) {
    o->cancel_timer("splash");
    // Only a bottle above y 10 makes a splash on its way down. Its x is taken now, because the
    // dive moves the layer towards 0.
    if (layer->y < 10) {
      const double sx = layer->x;
      o->timers.set("splash", lib_object::timers().after(100, [wme, sx](const engine::TimerEvent&) {
        auto me = wme.lock();
        auto t = me ? me->twin() : nullptr;
        if (!t || !t->is_visible) return;
        splash_in(t, sx);
        sounds::play_sound("tentacle_in_water");
      }));
    }
    Params dive(250);
    dive.on_complete = [wme] {
      auto me = wme.lock();
      auto o2 = me ? me->self.lock() : nullptr;
      auto l2 = me ? me->float_layer() : nullptr;
      if (!o2 || !l2) return;
      // Removed while the bottle is down, so the next drag can build a new tentacle.
      o2->destroy_item("tentacle_front");
      o2->destroy_item("tentacle_back");
      l2->rotation = 0;
      // 1100 ms is 100 ms after the rise begins, as that waits 1000 ms.
      me->water_ring(false, 1100);
      Params rise(1500, "outElastic");
      rise.delay = 1000;
      rise.on_start = [wme] {
        auto m = wme.lock();
        auto l3 = m ? m->float_layer() : nullptr;
        sounds::play_sound("sea_bottle_out");
        if (m && l3) splash_in(m->twin(), l3->x);
      };
      rise.on_complete = [wme] {
        auto m = wme.lock();
        if (!m) return;
        m->bob(true);
        m->is_parking = false;
      };
      // Takes over the finished dive's slot, so cancelling "pull_back_1" stops whichever half is
      // under way.
      o2->transitions.set("pull_back_1", lib_object::tweens().to(l2, {{"x", 0}, {"y", 0}}, rise));
    };
    o->transitions.set("pull_back_1", lib_object::tweens().to(layer, {{"x", 0}, {"y", 150}}, dive));
    if (o->items.count("tentacle_back")) {
      // Same goal and same 250 ms as the dive, so the tentacle goes down together with the bottle.
      chase_corners("pull_back_2", 0, 150, Params(250));
    }
    auto w = world.lock();
    auto pet = w ? w->get_character() : nullptr;
    if (pet && pet->current_state == "sea") {
      pet->props["shark_panic"] = false;
      send_action("monster_sea", Json{{"next_sequence", pet_is_sick() ? "idle_sea_sick" : "idle_sea"}, {"next_is_action", true}});
    } else if (pet && pet->current_state == "floor") {
      pet->props["shark_panic"] = false;
      send_action("monster_land");
    }
  }
  set_eyes_target(nullptr);
  is_parking = on;
}

void add_floater_functions(World& world, MapObject& object) {
  auto b = std::make_shared<Floater>();
  object.behaviour = b;
  b->self = std::static_pointer_cast<MapObject>(object.shared_from_this());
  b->world = std::static_pointer_cast<World>(world.shared_from_this());
  std::weak_ptr<Floater> wb = b;
  object.on_show = [wb] {
    if (auto me = wb.lock()) me->bob(true);
  };
  object.on_hide = [wb] {
    if (auto me = wb.lock()) me->bob(false);
  };
  // Copied now, because the hook may run when the behaviour is already gone. It must match the
  // emitter id built in water_ring().
  const std::string emitter = "floater_" + object.idx;
  auto orig = object.on_destroy;
  object.on_destroy = [wb, emitter, orig] {
    if (auto me = wb.lock()) {
      me->bob(false);
      // bob(false) does not cancel a ring that is still waiting, so this is done separately.
      if (auto o = me->self.lock()) o->cancel_timer("water_ring");
    }
    lib_particles::Options p;
    p.destroy = true;
    p.emitter_id = emitter;
    lib_particles::floater_water_ring(p);
    if (orig) orig();
  };
}

void add_floater_particles_functions(World&, MapObject& twin) {
  std::weak_ptr<engine::display::Node> wt = twin.weak_from_this();
  auto orig = twin.on_destroy;
  twin.on_destroy = [wt, orig] {
    if (auto t = std::static_pointer_cast<MapObject>(wt.lock()))
      if (auto parent = t->parent()) {
        // The children move to the twin's parent before the twin goes, so they are not destroyed
        // with it. The list is a copy, so moving them does not disturb the walk.
        const auto kids = t->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) parent->insert(*it);
      }
    if (orig) orig();
  };
}

void add_bottle_functions(World& world, MapObject& object) {
  auto b = floater_of(object);
  if (!b) {
    add_floater_functions(world, object);
    b = floater_of(object);
  }
  b->is_bottle = true;
  std::weak_ptr<Floater> wb = b;
  object.enable = [wb](bool on) {
    auto me = wb.lock();
    if (auto o = me ? me->self.lock() : nullptr) o->enabled = on;
  };
  auto orig = object.on_destroy;
  // Wraps the floater's own destroy hook, which runs last through `orig`. The splash timer is
  // cancelled here because pull_back(false) leaves it alone.
  object.on_destroy = [wb, orig] {
    if (auto me = wb.lock()) {
      me->pull_back(false);
      if (auto o = me->self.lock()) o->cancel_timer("splash");
    }
    lib_particles::Options p;
    p.destroy = true;
    lib_particles::water_splash(p);
    if (orig) orig();
  };
  if (auto layer = b->float_layer())
    layer->add_touch_listener([wb](const engine::TouchEvent& e) {
      auto me = wb.lock();
      return me && me->touch(e);
    });
}

}  // namespace game::land
