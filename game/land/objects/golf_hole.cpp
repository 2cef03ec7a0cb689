/*
 * Plays a putt when the object is touched: the ball hops into the hole, vanishes, and the hole
 * springs back. putt() chains its tweens through completion callbacks that hold the object weakly,
 * and calls the caller's `done` at the very end. That end also sets `putted`, which the reset hook
 * reads before it restores the poses recorded at setup.
 */
#include "game/land/objects/golf_hole.hpp"

#include <memory>

#include "game/land/objects/stay_reset.hpp"

namespace game::land {

namespace {

struct GolfHole : Behaviour {
  std::weak_ptr<MapObject> self;
  Poses rest;
  bool putted = false;
};

engine::tween::TweenId tween(const NodePtr& n, engine::tween::Props to, double ms, const std::string& ease,
                             std::function<void()> then = nullptr) {
  engine::tween::Params p(ms, ease);
  p.on_complete = std::move(then);
  return lib_object::tweens().to(n, std::move(to), p);
}

void putt(const std::shared_ptr<GolfHole>& me, std::function<void()> done) {
  auto o = me->self.lock();
  // With a part missing there is nothing to play, so `done` is called at once and the caller is
  // not left waiting.
  if (!o || !o->layers.count("ball") || !o->layers.count("hole") || !o->items.count("ball_shadow")) {
    if (done) done();
    return;
  }
  for (const char* s : {"ball_x", "ball_y", "hole", "shadow_x"}) o->cancel_transition(s);
  // Marked once the action ran: a game that stays on the land gets its ball back.
  std::weak_ptr<GolfHole> wme = me;
  done = [wme, done] {
    if (done) done();
    if (auto m = wme.lock()) m->putted = true;
  };
  auto ball = o->layers["ball"], hole = o->layers["hole"];
  auto shadow = o->items["ball_shadow"];
  // With the hole at (200, 100) the ball ends at (198.5, 101), after first rising to y 71.
  const double tx = hole->x - 1.5, ty = hole->y + 1;
  o->transitions.set("ball_x", tween(ball, {{"x", tx}}, 750, ""));
  o->transitions.set("shadow_x", tween(shadow, {{"x", tx}, {"y", ty}}, 750, ""));
  auto wo = std::weak_ptr<MapObject>(o);
  auto hole_dip = [wo, done] {
    auto s = wo.lock();
    if (!s) return;
    auto h = s->layers["hole"];
    s->transitions.set("hole", tween(h, {{"yScale", 0.95}}, 100, "outSine", [wo, done] {
      auto s2 = wo.lock();
      if (!s2) return;
      s2->transitions.set("hole", tween(s2->layers["hole"], {{"yScale", 1}}, 750, "outElastic", [done] {
        if (done) done();
      }));
    }));
  };
  // The hop takes 150 + 600 ms, the same 750 ms as the sideways run, so the ball comes to rest
  // over the hole as both end. Shrinking (50), the dip (100) and the spring back (750) follow, so
  // `done` comes after about 1650 ms.
  o->transitions.set("ball_y", tween(ball, {{"y", ty - 30}}, 150, "outSine", [wo, ty, hole_dip] {
    auto s = wo.lock();
    if (!s) return;
    s->transitions.set("ball_y", tween(s->layers["ball"], {{"y", ty}}, 600, "outBounce", [wo, hole_dip] {
      auto s2 = wo.lock();
      if (!s2) return;
      s2->transitions.set("ball_y", tween(s2->layers["ball"], {{"xScale", 0.5}, {"yScale", 0.2}}, 50, "outSine", [wo, hole_dip] {
        if (auto s3 = wo.lock()) s3->layers["ball"]->is_visible = false;
        hole_dip();
      }));
    }));
  }));
}

}  // namespace

void add_golf_hole_functions(World&, MapObject& object) {
  auto b = std::make_shared<GolfHole>();
  object.behaviour = b;
  b->self = std::static_pointer_cast<MapObject>(object.shared_from_this());
  std::vector<NodePtr> parts;
  for (const char* l : {"ball", "hole"})
    if (object.layers.count(l)) parts.push_back(object.layers[l]);
  if (object.items.count("ball_shadow")) parts.push_back(object.items["ball_shadow"]);
  // The poses must be taken before any putt, while the parts are still at rest.
  b->rest.take(parts);
  std::weak_ptr<GolfHole> wb = b;
  object.touch_animate = [wb](std::function<void()> done) {
    if (auto me = wb.lock()) putt(me, std::move(done));
    else if (done) done();
  };
  reset_after_action(
      object, [wb] { auto me = wb.lock(); return me && me->putted; },
      [wb] {
        auto me = wb.lock();
        auto o = me ? me->self.lock() : nullptr;
        if (!o) return;
        // Cancelled before restoring, or a tween still running would move the parts off their
        // poses again.
        for (const char* s : {"ball_x", "ball_y", "hole", "shadow_x"}) o->cancel_transition(s);
        me->rest.restore();
        me->putted = false;
      });
}

}  // namespace game::land
