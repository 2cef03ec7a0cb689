/*
 * Makes a balloon on the map sway while it is shown, lift off when touched and return to its rest
 * pose afterwards. add_balloon_functions stores that pose and hooks the behaviour into the
 * object's show, hide, touch and named calls. Running motions sit in named slots on the map
 * object, so that one method can cancel what another started. A finished flight sets a flag that
 * the reset hook reads; the reset then restores the pose and resumes the sway if the balloon is
 * still shown. The callbacks hold the behaviour weakly and stop when it is gone.
 */
#include "game/land/objects/balloon.hpp"

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/land/objects/small_objects.hpp"
#include "game/rooms/room_scene.hpp"

namespace game::land {

namespace {

// Kept apart from the flight slots, so that stopping the sway does not cancel a flight.
const char* const kSwingSlots[] = {"t_d", "t_n", "t_s", "t_f"};
// reset cancels by walking this list, so a new slot used by fly must be added here too. The "_a"
// names hold the last stage of each rope.
const char* const kFlightSlots[] = {"balloon", "rope_1",   "rope_2",   "rope_3",   "shadow",  "fly",
                                    "rope_1_a", "rope_2_a", "rope_3_a", "weight_1", "weight_2"};

// The caller has to store the returned id in a slot if the tween is to be cancelled later by name.
engine::tween::TweenId tween(const NodePtr& n, engine::tween::Props to, double ms, const std::string& ease,
                             std::function<void()> then = nullptr, double delay = 0) {
  engine::tween::Params p(ms, ease);
  p.delay = delay;
  p.on_complete = std::move(then);
  return lib_object::tweens().to(n, std::move(to), p);
}

// Gives null for a missing item, which lets callers treat parts such as the night picture as
// optional.
NodePtr item(MapObject& o, const char* name) {
  auto it = o.items.find(name);
  return it == o.items.end() ? nullptr : it->second;
}

// The balloon's picture leans: its two top corners go sideways, its bottom stays put.
engine::tween::Props lean(double s) { return {{"path.x1", s}, {"path.x4", s}}; }

}  // namespace

// Each call first stops the running sway, so repeated calls do not stack. Without a "balloon" item
// nothing starts.
void Balloon::swing(bool on) {
  auto o = self.lock();
  if (!o) return;
  for (const char* s : kSwingSlots) o->cancel_transition(s);
  auto day = item(*o, "balloon");
  if (!on || !day) return;
  const int mag = int(rt().random()(4, 8));
  // The side is picked from the present lean: from upright it goes to, say, -6, and as that is
  // negative the next swing goes to the positive side, perhaps +5. The size is drawn anew each
  // time.
  const double s = day->path.x1 < 0 ? mag : -mag;
  std::weak_ptr<Balloon> wme = std::static_pointer_cast<Balloon>(o->behaviour);
  // Only this tween restarts the sway. The others last the same 3000 ms and are set going again by
  // the new call.
  o->transitions.set("t_d", tween(day, lean(s), 3000, "inOutSine", [wme] {
    if (auto me = wme.lock()) me->swing(true);
  }));
  if (auto night = item(*o, "balloon_night")) o->transitions.set("t_n", tween(night, lean(s), 3000, "inOutSine"));
  // The fire and the shadow move less than the picture's top: for a lean of 5 the fire goes to 1
  // and the shadow to 2.5.
  if (o->groups.count("fire")) o->transitions.set("t_f", tween(o->groups["fire"], {{"x", 0.2 * s}}, 3000, "inOutSine"));
  if (auto sh = item(*o, "shadow")) o->transitions.set("t_s", tween(sh, {{"x", 0.5 * s}}, 3000, "inOutSine"));
}

// If a needed part is missing, done is called at once so that the caller is not left waiting.
// Otherwise it comes at the end of the rise, about 200 + 400 + 1000 = 1600 ms after the start.
void Balloon::fly(std::function<void()> done) {
  auto o = self.lock();
  const bool whole = o && o->layers.count("balloon") && o->groups.count("fire") && item(*o, "balloon") && item(*o, "shadow") &&
                     item(*o, "weight_l") && item(*o, "weight_r");
  if (!whole) {
    if (done) done();
    return;
  }
  swing(false);
  for (const char* s : kFlightSlots) o->cancel_transition(s);
  std::weak_ptr<Balloon> wme = std::static_pointer_cast<Balloon>(o->behaviour);
  // Upright again before the lift.
  for (const char* n : {"balloon", "balloon_night"})
    if (auto b = item(*o, n)) tween(b, lean(0), 200, "outSine");
  tween(o->groups["fire"], {{"x", 0}}, 200, "outSine");
  auto shadow = item(*o, "shadow");
  // The shadow widens while the envelope squashes, then shrinks in two stages as the balloon goes
  // up. The stages follow one another in a single slot, so cancelling it ends the whole chain.
  o->transitions.set("shadow", tween(shadow, {{"x", 0}, {"xScale", 1.2}, {"yScale", 1.2}}, 200, "inSine", [wme] {
    auto me = wme.lock();
    auto s = me ? me->self.lock() : nullptr;
    if (!s) return;
    s->transitions.set("shadow", tween(item(*s, "shadow"), {{"xScale", 0.9}, {"yScale", 0.9}}, 500, "outSine", [wme] {
      auto me2 = wme.lock();
      auto s2 = me2 ? me2->self.lock() : nullptr;
      if (s2) s2->transitions.set("shadow", tween(item(*s2, "shadow"), {{"xScale", 0.01}, {"yScale", 0.01}}, 1000, "outSine"));
    }));
  }));
  // The ropes tighten, stretch, and swing loose.
  struct Loose {
    const char* layer;
    double rotation, rope_x_scale;
  };
  // A negative scale mirrors the rope, so "rope_2" falls to the other side. A rope without a layer
  // is skipped and does not stop the flight.
  for (Loose r : {Loose{"rope_1", -30, 0.8}, Loose{"rope_2", 30, -0.8}, Loose{"rope_3", -50, 0.8}}) {
    if (!o->layers.count(r.layer)) continue;
    const std::string slot = r.layer, loose = std::string(r.layer) + "_a";
    o->transitions.set(slot, tween(o->layers[r.layer], {{"yScale", 0.89}, {"xScale", 0.95}}, 200, "inSine", [wme, r, slot, loose] {
      auto me = wme.lock();
      auto s = me ? me->self.lock() : nullptr;
      if (!s) return;
      s->transitions.set(slot, tween(s->layers[r.layer], {{"yScale", 1.09}, {"xScale", 1}}, 500, "outSine", [wme, r, loose] {
        auto me2 = wme.lock();
        auto s2 = me2 ? me2->self.lock() : nullptr;
        if (!s2) return;
        // About 700 ms in, the layer turns while the item of the same name inside the items table
        // is scaled; the two are separate nodes.
        s2->transitions.set(loose, tween(s2->layers[r.layer], {{"rotation", r.rotation}}, 200, "outSine"));
        if (auto rope = item(*s2, r.layer)) tween(rope, {{"xScale", r.rope_x_scale}}, 200, "outSine");
      }));
    }));
  }
  // The envelope squashes, stretches and settles; the flight starts 400 ms after the squash.
  auto body = o->layers["balloon"];
  // Read before any stage runs, so the rise ends exactly 400 units above the place where the
  // flight began.
  const double rise_from = body->y;
  o->transitions.set("balloon", tween(body, {{"yScale", 0.9}, {"xScale", 1.05}}, 200, "inSine", [wme, done, rise_from] {
    auto me = wme.lock();
    auto s = me ? me->self.lock() : nullptr;
    if (!s) return;
    auto b = s->layers["balloon"];
    s->transitions.set("balloon", tween(b, {{"yScale", 1.1}, {"xScale", 0.95}}, 500, "outSine", [wme] {
      auto me2 = wme.lock();
      auto s2 = me2 ? me2->self.lock() : nullptr;
      if (s2) s2->transitions.set("balloon", tween(s2->layers["balloon"], {{"yScale", 1}, {"xScale", 1}}, 500, "outElastic"));
    }));
    engine::tween::Params p(1000, "inSine");
    // The stretch lasts 500 ms, so the rise begins 100 ms before it ends, and the settling takes
    // place in the air.
    p.delay = 400;
    p.on_start = [wme] {
      // The sandbags drop off as it lifts.
      auto me2 = wme.lock();
      auto s2 = me2 ? me2->self.lock() : nullptr;
      if (!s2) return;
      struct Bag {
        const char* name;
        const char* slot;
        double delay, floor_y, squash_x;
      };
      // The delays count from the start of the rise: the right bag goes at 150 ms, the left at 250
      // ms. The negative squash_x keeps the right bag mirrored.
      for (Bag g : {Bag{"weight_l", "weight_1", 250, 0, 1.1}, Bag{"weight_r", "weight_2", 150, 2, -1.1}}) {
        auto bag = item(*s2, g.name);
        if (!bag) continue;
        std::weak_ptr<engine::display::Node> wbag = bag;
        s2->timers.set(g.slot, lib_object::timers().after(g.delay, [wme, wbag, g](const engine::TimerEvent&) {
          auto me3 = wme.lock();
          auto s3 = me3 ? me3->self.lock() : nullptr;
          auto n = wbag.lock();
          if (!s3 || !n) return;
          // The bag becomes a child of the map object, so the rising layer no longer carries it
          // and floor_y is a height in the object's own space.
          rooms::move_keeping_place(n, *s3);
          s3->transitions.set(g.slot, tween(n, {{"y", g.floor_y}}, 200, "inSine", [wme, wbag, g] {
            auto me4 = wme.lock();
            auto s4 = me4 ? me4->self.lock() : nullptr;
            auto n2 = wbag.lock();
            if (s4 && n2) s4->transitions.set(g.slot, tween(n2, {{"yScale", 0.8}, {"xScale", g.squash_x}}, 200, "outSine"));
          }));
        }));
      }
    };
    p.on_complete = [wme, done] {
      if (done) done();
      // Still on the land after the action: the balloon comes back at the next touch or hide.
      if (auto me2 = wme.lock()) me2->flown = true;
    };
    // The rise has its own slot because it changes y while the "balloon" slot is still changing
    // the scale of the same layer.
    s->transitions.set("fly", lib_object::tweens().to(b, {{"y", rise_from - 400}}, p));
  }));
}

// All motion must stop before the pose is restored, or a running tween would pull the parts away
// again. The bags' timers are cancelled separately, since a bag that is still waiting has no tween
// yet.
void Balloon::reset() {
  auto o = self.lock();
  flown = false;
  if (!o) return;
  for (const char* s : kFlightSlots) o->cancel_transition(s);
  o->cancel_timer("weight_1");
  o->cancel_timer("weight_2");
  rest.restore();
  if (shown) swing(true);
}

// The rest pose is taken here, before the first show can start a sway, so that it records the
// parts unmoved.
void add_balloon_functions(World&, MapObject& object) {
  auto b = std::make_shared<Balloon>();
  object.behaviour = b;
  // The object owns the behaviour, and the behaviour refers back through a pointer that must be
  // locked, so the two do not keep each other alive.
  b->self = std::static_pointer_cast<MapObject>(object.shared_from_this());
  std::vector<NodePtr> parts;
  for (const char* n : {"balloon", "rope_1", "rope_2", "rope_3"})
    if (object.layers.count(n)) parts.push_back(object.layers[n]);
  if (object.groups.count("fire")) parts.push_back(object.groups["fire"]);
  for (const char* n : {"balloon", "balloon_night", "shadow", "rope_1", "rope_2", "rope_3", "weight_l", "weight_r"})
    if (auto it = object.items.find(n); it != object.items.end()) parts.push_back(it->second);
  b->rest.take(parts);
  std::weak_ptr<Balloon> wb = b;
  // The handler already on the object is kept and runs first, so this adds to its showing and
  // hiding rather than replacing them.
  auto prev_show = object.on_show;
  object.on_show = [wb, prev_show] {
    if (prev_show) prev_show();
    auto me = wb.lock();
    auto o = me ? me->self.lock() : nullptr;
    if (!o) return;
    me->shown = true;
    me->swing(true);
    play_sprite(*o, "fire", true);
  };
  auto prev_hide = object.on_hide;
  object.on_hide = [wb, prev_hide] {
    if (prev_hide) prev_hide();
    auto me = wb.lock();
    auto o = me ? me->self.lock() : nullptr;
    if (!o) return;
    me->shown = false;
    me->swing(false);
    play_sprite(*o, "fire", false);
  };
  // A call without "on" starts the sway.
  object.calls["swing"] = [wb](const Json& a, const auto&) {
    if (auto me = wb.lock()) me->swing(a.value("on", true));
    return Json();
  };
  // done is still called when the behaviour is gone, so the touch action can finish.
  object.touch_animate = [wb](std::function<void()> done) {
    if (auto me = wb.lock()) me->fly(std::move(done));
    else if (done) done();
  };
  // The first function tells whether a flight has ended since the last reset, the second puts the
  // balloon back.
  reset_after_action(
      object, [wb] { auto me = wb.lock(); return me && me->flown; },
      [wb] {
        if (auto me = wb.lock()) me->reset();
      });
}

}  // namespace game::land
