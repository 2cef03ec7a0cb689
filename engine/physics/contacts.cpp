// Contacts: buffered while the world steps and delivered after it, to the bodies' and the
// world's collision listeners.
#include "engine/physics/physics.hpp"

#include <box2d/b2_distance.h>
#include <algorithm>
#include <utility>

#include "engine/physics/b2_glue.hpp"

namespace engine::physics {

// ---- contacts ----

int World::contact_points(b2Contact* c, bool use_manifold, Vec2 out[2]) const {
  if (use_manifold && c->GetManifold()->pointCount > 0) {
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    const int n = std::min(c->GetManifold()->pointCount, 2);
    for (int i = 0; i < n; ++i) out[i] = {double(wm.points[i].x) * scale_, double(wm.points[i].y) * scale_};
    return n;
  }
  // Sensors get no points from the engine: take the middle of the closest points, or the
  // centre of the overlap of the two shapes' boxes when they overlap.
  b2Fixture* fa = c->GetFixtureA();
  b2Fixture* fb = c->GetFixtureB();
  const b2Transform& ta = fa->GetBody()->GetTransform();
  const b2Transform& tb = fb->GetBody()->GetTransform();
  b2DistanceInput in;
  in.proxyA.Set(fa->GetShape(), c->GetChildIndexA());
  in.proxyB.Set(fb->GetShape(), c->GetChildIndexB());
  in.transformA = ta;
  in.transformB = tb;
  in.useRadii = true;
  b2SimplexCache cache;
  cache.count = 0;
  b2DistanceOutput o;
  b2Distance(&o, &cache, &in);
  b2Vec2 p;
  if (o.distance > 1e-4f) {
    p = 0.5f * (o.pointA + o.pointB);
  } else {
    b2AABB a, b;
    fa->GetShape()->ComputeAABB(&a, ta, c->GetChildIndexA());
    fb->GetShape()->ComputeAABB(&b, tb, c->GetChildIndexB());
    const b2Vec2 lo = b2Max(a.lowerBound, b.lowerBound), hi = b2Min(a.upperBound, b.upperBound);
    p = 0.5f * (lo + hi);
  }
  out[0] = {double(p.x) * scale_, double(p.y) * scale_};
  return 1;
}

void ContactPair::swap_sides() {
  std::swap(self, other);
  std::swap(self_node, other_node);
  std::swap(self_fixture, other_fixture);
  std::swap(self_is_sensor, other_is_sensor);
}

bool World::fill_pair(ContactPair& e, b2Contact* c) const {
  e.self = body_ptr(c->GetFixtureA()->GetBody());
  e.other = body_ptr(c->GetFixtureB()->GetBody());
  if (!e.self || !e.other) return false;
  e.self_node = e.self->node();
  e.other_node = e.other->node();
  e.self_fixture = fixture_index(c->GetFixtureA());
  e.other_fixture = fixture_index(c->GetFixtureB());
  e.self_is_sensor = c->GetFixtureA()->IsSensor();
  e.other_is_sensor = c->GetFixtureB()->IsSensor();
  return true;
}

template <class Fn>
void World::guarded(const char* what, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& ex) {
    rt_.report_error(std::string("error in ") + what + ": " + ex.what());
  }
}

void World::buffer_contact(b2Contact* c, Phase phase) {
  if (destroying_) return;
  PendingContact& e = pending_.emplace_back();
  if (!fill_pair(e.pair, c)) {
    pending_.pop_back();
    return;
  }
  e.phase = phase;
  e.count = contact_points(c, !(e.pair.self_is_sensor || e.pair.other_is_sensor), e.points);
}

namespace {

// World points into the content coordinates of the listener's owner's parent.
void to_content(const std::vector<Vec2>& world, const display::NodePtr& owner, std::vector<Vec2>& out) {
  out = world;
  if (!owner || !owner->parent()) return;
  const display::Affine t = owner->parent()->content_transform();
  for (Vec2& c : out) t.apply(c.x, c.y, c.x, c.y);
}

// Lets go of the bodies and owners an event held, keeping the room of its point lists.
void release(CollisionEvent& e) {
  e.self.reset();
  e.other.reset();
  e.self_node.reset();
  e.other_node.reset();
}

}  // namespace

void World::deliver_contacts() {
  if (pending_.empty() || delivering_) return;
  delivering_now_.swap(pending_);  // contacts a listener causes wait for the next delivery
  delivering_ = true;
  CollisionEvent& first = first_;
  CollisionEvent& second = second_;
  for (PendingContact& c : delivering_now_) {
    // The batch is dropped after delivery, so its references move into the event.
    static_cast<ContactPair&>(first) = std::move(c.pair);
    first.phase = c.phase;
    first.world_points.assign(c.points, c.points + c.count);
    to_content(first.world_points, first.self_node, first.points);
    if (!first.self->removed() && first.self->collision) {
      auto fn = first.self->collision;
      guarded("collision listener", [&] { fn(first); });
    }
    if (!first.other->removed() && first.other->collision) {
      // The other side's view: the same pair turned round, lent to `second` for the call.
      ContactPair& lent = second;
      std::swap(static_cast<ContactPair&>(first), lent);
      lent.swap_sides();
      second.phase = first.phase;
      second.world_points = first.world_points;
      to_content(second.world_points, second.self_node, second.points);
      auto fn = second.self->collision;
      guarded("collision listener", [&] { fn(second); });
      lent.swap_sides();
      std::swap(static_cast<ContactPair&>(first), lent);
    }
    if (!listeners_.empty()) {
      listeners_now_ = listeners_;  // a listener may add or remove listeners
      for (auto& [id, fn] : listeners_now_)
        if (fn) guarded("collision listener", [&] { fn(first); });
    }
  }
  listeners_now_.clear();
  release(first);
  release(second);
  delivering_now_.clear();
  delivering_ = false;
  run_deferred();
}

void World::pre_solve(b2Contact* c) {
  // Most contacts have nobody listening: find that out before making the event.
  if (pre_listeners_.empty()) {
    const Body* a = body_of_b2(c->GetFixtureA()->GetBody());
    const Body* b = body_of_b2(c->GetFixtureB()->GetBody());
    if (!a || !b || (!a->pre_collision && !b->pre_collision)) return;
  }
  PreCollisionEvent e;
  if (!fill_pair(e, c)) return;
  if (!e.self->pre_collision && !e.other->pre_collision && pre_listeners_.empty()) return;
  game_ran_ = true;  // the game's listeners may move or drop owners inside the step
  if (e.self->pre_collision && !e.self->removed()) {
    auto fn = e.self->pre_collision;
    guarded("pre-collision listener", [&] { fn(e); });
  }
  if (e.other->pre_collision && !e.other->removed()) {
    PreCollisionEvent s = e;
    s.swap_sides();
    auto fn = s.self->pre_collision;
    guarded("pre-collision listener", [&] { fn(s); });
    e.enabled = e.enabled && s.enabled;
  }
  auto listeners = pre_listeners_;
  for (auto& [id, fn] : listeners)
    if (fn) guarded("pre-collision listener", [&] { fn(e); });
  c->SetEnabled(e.enabled);
}

std::uint64_t World::add_collision_listener(CollisionListener fn) {
  listeners_.emplace_back(next_listener_, std::move(fn));
  return next_listener_++;
}

void World::remove_collision_listener(std::uint64_t id) {
  std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
}

std::uint64_t World::add_pre_collision_listener(PreCollisionListener fn) {
  pre_listeners_.emplace_back(next_listener_, std::move(fn));
  return next_listener_++;
}

void World::remove_pre_collision_listener(std::uint64_t id) {
  std::erase_if(pre_listeners_, [id](const auto& p) { return p.first == id; });
}

}  // namespace engine::physics
