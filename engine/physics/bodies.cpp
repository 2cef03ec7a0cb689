// Bodies: made for display objects, removed safely while the world steps, and their
// properties, velocities, impulses and forces.
#include "engine/physics/physics.hpp"

#include <algorithm>
#include <cmath>

#include "engine/physics/b2_glue.hpp"

namespace engine::physics {

// ---- bodies ----

BodyPtr World::add_body(const display::NodePtr& owner, const BodyDef& def, const std::vector<FixtureDef>& fixtures) {
  if (!b2_) {
    log("add_body: the world is not running");
    return nullptr;
  }
  // Box2D cannot create bodies during a step. Unlike a removal, this is not put off: the caller
  // gets null and has to ask again later.
  if (locked()) {
    log("add_body: refused while the world steps");
    return nullptr;
  }
  if (owner) {
    if (auto old = body_of(owner.get())) {
      log("add_body: the object already has a body");
      return nullptr;
    }
  }
  BodyPtr body(new Body());
  body->world_ = this;
  body->node_ = owner;
  body->node_key_ = owner.get();
  Synced sync;
  sync.node = owner;
  sync.owner = owner.get();
  sync.owned = owner != nullptr;
  b2BodyDef bd;
  bd.type = to_b2(def.type);
  if (owner) {
    // Content units become metres and degrees become radians: at a scale of 30, x = 60 is 2 m, and
    // a rotation of 90 is about 1.571.
    bd.position.Set(float(owner->x / scale_), float(owner->y / scale_));
    bd.angle = float(owner->rotation / kDeg);
    sync.last_x = owner->x;
    sync.last_y = owner->y;
    sync.last_rotation = owner->rotation;
  }
  bd.bullet = def.is_bullet;
  bd.fixedRotation = def.is_fixed_rotation;
  bd.allowSleep = def.is_sleeping_allowed;
  bd.linearDamping = float(def.linear_damping);
  bd.angularDamping = float(def.angular_damping);
  bd.gravityScale = float(def.gravity_scale);
  // Box2D keeps only this raw pointer, so the wrapper has to outlive the b2 body; the reference in
  // `bodies_` sees to that until `forget_body`.
  bd.userData.pointer = reinterpret_cast<uintptr_t>(body.get());
  body->b2_ = b2_->CreateBody(&bd);
  if (fixtures.empty()) {
    // A body is never left without a shape: an empty list gives one default fixture with index 0.
    create_fixture(*body, owner.get(), FixtureDef{}, 0);
    body->fixture_count_ = 1;
  } else {
    for (std::size_t i = 0; i < fixtures.size(); ++i) create_fixture(*body, owner.get(), fixtures[i], int(i));
    body->fixture_count_ = int(fixtures.size());
  }
  // Runs after the fixtures are made, since Box2D works out the mass from them.
  ensure_mass(*body);
  sync.b2 = body->b2_;
  // `bodies_` and `synced_` run in parallel, and this index is the body's place in both, so the
  // two must grow and shrink together.
  body->sync_index_ = bodies_.size();
  bodies_.push_back(body);
  synced_.push_back(std::move(sync));
  if (owner) by_owner_[owner.get()] = body;
  return body;
}

// Null, an already removed body or one of another world is ignored. During a step or while
// contacts are delivered the removal is queued, and the queued call holds its own reference, so
// the body lives until it runs.
void World::remove_body(const BodyPtr& body) {
  if (!body || body->removed() || body->world_ != this) return;
  if (locked() || delivering_) {
    body->removing_ = true;
    synced_[body->sync_index_].removing = true;
    deferred_.push_back([this, body] { destroy_body_now(body); });
    return;
  }
  destroy_body_now(body);
}

void World::destroy_body_now(const BodyPtr& body_ref) {
  const BodyPtr body = body_ref;  // the caller's reference may live in bodies_
  // A body queued twice is destroyed once; the second call ends here.
  if (!body->b2_ || !b2_) return;
  // Joints go first, so none is left holding a removed body.
  std::vector<Joint*> attached;
  // Collected before any is destroyed, because destroying a joint frees the edge this loop stands
  // on.
  for (b2JointEdge* e = body->b2_->GetJointList(); e; e = e->next)
    if (auto* jw = reinterpret_cast<Joint*>(e->joint->GetUserData().pointer)) attached.push_back(jw);
  for (Joint* j : attached) destroy_joint_now(j);
  b2_->DestroyBody(body->b2_);  // reports the ended contacts
  // Cleared only after `DestroyBody`, whose ended contacts still look up the wrapper through the
  // b2 body.
  body->b2_ = nullptr;
  body->removing_ = false;
  body->drop_listeners();
  forget_body(*body);
  // The entry may already belong to a newer body whose owner got the same address, so it goes only
  // if it still leads to this one.
  if (auto it = by_owner_.find(body->node_key_); it != by_owner_.end() && it->second.lock() == body)
    by_owner_.erase(it);
}

// Takes the body out of both lists and renumbers those behind it: with four bodies, removing index
// 1 turns 2 and 3 into 1 and 2. The order of the rest is kept.
void World::forget_body(const Body& body) {
  const std::size_t at = body.sync_index_;
  // A body that is no longer at its index has been forgotten already; erasing there would drop
  // another one.
  if (at >= bodies_.size() || bodies_[at].get() != &body) return;
  bodies_.erase(bodies_.begin() + std::ptrdiff_t(at));
  synced_.erase(synced_.begin() + std::ptrdiff_t(at));
  for (std::size_t i = at; i < bodies_.size(); ++i) bodies_[i]->sync_index_ = i;
}

BodyPtr World::body_of(const display::Node* owner) const {
  auto it = by_owner_.find(owner);
  if (it == by_owner_.end()) return nullptr;
  auto b = it->second.lock();
  // The owner's address may belong to a newer object once the old one is gone.
  return b && !b->removed() && b->node().get() == owner ? b : nullptr;
}

std::size_t World::body_count() const { return bodies_.size(); }

// Null for a b2 body without a wrapper, which makes `fill_pair` drop the contact.
BodyPtr World::body_ptr(b2Body* b) const {
  Body* raw = body_of_b2(b);
  return raw ? raw->shared_from_this() : nullptr;
}

// The stored number is the index plus one, so a fixture without user data reads as -1 rather than
// as fixture 0.
int World::fixture_index(b2Fixture* f) const { return int(f->GetUserData().pointer) - 1; }

// ---- body ----

Body::~Body() = default;

// Listeners often hold the body or its owner: letting go of them breaks those cycles. A
// running listener is a copy, so this is safe from inside one.
void Body::drop_listeners() {
  collision = nullptr;
  pre_collision = nullptr;
}

BodyType Body::type() const { return removed() ? BodyType::static_body : from_b2(b2_->GetType()); }

void Body::set_type(BodyType t) {
  if (removed()) return;
  // Box2D refuses a type change during a step, so it goes through `when_unlocked`. The call holds
  // the body and checks again, as the body may be removed in between.
  world_->when_unlocked([self = shared_from_this(), t] {
    if (self->removed()) return;
    self->b2_->SetType(to_b2(t));
    // `SetType` makes Box2D recompute the mass, which undoes what `ensure_mass` set up before.
    self->world_->ensure_mass(*self);
  });
}

Vec2 Body::position() const {
  if (removed()) return {};
  const b2Vec2 p = b2_->GetPosition();
  return {double(p.x) * world_->scale_, double(p.y) * world_->scale_};
}

// Not wrapped to one turn: a body that has spun round twice reads 720.
double Body::rotation() const { return removed() ? 0 : double(b2_->GetAngle()) * kDeg; }

void Body::set_position(double x, double y) {
  if (removed()) return;
  world_->when_unlocked([self = shared_from_this(), x, y] {
    if (self->removed()) return;
    // With an owner, the node is moved first and the body placed from it, so the two agree.
    // Without one, the b2 body is moved directly and keeps its angle.
    if (auto n = self->node()) {
      n->x = x;
      n->y = y;
      self->world_->place_from_owner(*self, *n);
    } else {
      const double s = self->world_->scale_;
      self->b2_->SetTransform(in_metres(x, y, s), self->b2_->GetAngle());
    }
  });
}

void Body::set_rotation(double degrees) {
  if (removed()) return;
  world_->when_unlocked([self = shared_from_this(), degrees] {
    if (self->removed()) return;
    if (auto n = self->node()) {
      n->rotation = degrees;
      self->world_->place_from_owner(*self, *n);
    } else {
      self->b2_->SetTransform(self->b2_->GetPosition(), float(degrees / kDeg));
    }
  });
}

Vec2 Body::linear_velocity() const {
  if (removed()) return {};
  const b2Vec2 v = b2_->GetLinearVelocity();
  return {double(v.x) * world_->scale_, double(v.y) * world_->scale_};
}

void Body::set_linear_velocity(double vx, double vy) {
  if (removed()) return;
  // Needs no unlocking, since Box2D allows velocity changes during a step. A speed other than zero
  // also wakes the body.
  b2_->SetLinearVelocity(in_metres(vx, vy, world_->scale_));
}

double Body::angular_velocity() const { return removed() ? 0 : double(b2_->GetAngularVelocity()) * kDeg; }
void Body::set_angular_velocity(double d) {
  if (!removed()) b2_->SetAngularVelocity(float(d / kDeg));
}
double Body::linear_damping() const { return removed() ? 0 : b2_->GetLinearDamping(); }
void Body::set_linear_damping(double d) {
  if (!removed()) b2_->SetLinearDamping(float(d));
}
double Body::angular_damping() const { return removed() ? 0 : b2_->GetAngularDamping(); }
void Body::set_angular_damping(double d) {
  if (!removed()) b2_->SetAngularDamping(float(d));
}
double Body::gravity_scale() const { return removed() ? 0 : b2_->GetGravityScale(); }
void Body::set_gravity_scale(double s) {
  // Box2D does not wake a sleeping body for this, so the change shows only once it is awake.
  if (!removed()) b2_->SetGravityScale(float(s));
}
bool Body::is_fixed_rotation() const { return !removed() && b2_->IsFixedRotation(); }
void Body::set_fixed_rotation(bool on) {
  if (removed()) return;
  world_->when_unlocked([self = shared_from_this(), on] {
    if (self->removed()) return;
    // Box2D also stops the spin and recomputes the mass here, hence `ensure_mass` afterwards.
    self->b2_->SetFixedRotation(on);
    self->world_->ensure_mass(*self);
  });
}
bool Body::is_bullet() const { return !removed() && b2_->IsBullet(); }
void Body::set_bullet(bool on) {
  if (!removed()) b2_->SetBullet(on);
}
bool Body::is_awake() const { return !removed() && b2_->IsAwake(); }
void Body::set_awake(bool on) {
  if (!removed()) b2_->SetAwake(on);
}
bool Body::is_active() const { return !removed() && b2_->IsEnabled(); }
void Body::set_active(bool on) {
  if (removed()) return;
  world_->when_unlocked([self = shared_from_this(), on] {
    // Enabling or disabling adds or drops the body's contacts, which Box2D forbids during a step.
    if (!self->removed()) self->b2_->SetEnabled(on);
  });
}
bool Body::is_sleeping_allowed() const { return !removed() && b2_->IsSleepingAllowed(); }
void Body::set_sleeping_allowed(bool on) {
  // Turning sleep off also wakes the body.
  if (!removed()) b2_->SetSleepingAllowed(on);
}
double Body::mass() const { return removed() ? 0 : b2_->GetMass(); }

void Body::apply_linear_impulse(double ix, double iy, double px, double py) {
  // Only the point is converted from content units; the impulse goes to Box2D in its own units. A
  // point away from the centre of mass also adds spin.
  if (!removed()) b2_->ApplyLinearImpulse(b2Vec2(float(ix), float(iy)), in_metres(px, py, world_->scale_), true);
}

void Body::apply_angular_impulse(double impulse) {
  if (!removed()) b2_->ApplyAngularImpulse(float(impulse), true);
}

void Body::apply_force(double fx, double fy, double px, double py) {
  // Changes no velocity by itself: the next step turns the force into motion, so a steady push
  // needs repeated calls.
  if (!removed()) b2_->ApplyForce(b2Vec2(float(fx), float(fy)), in_metres(px, py, world_->scale_), true);
}

void Body::apply_torque(double torque) {
  if (!removed()) b2_->ApplyTorque(float(torque), true);
}

bool Body::is_sensor(int fixture) const {
  if (removed()) return false;
  // Matched by stored number, not by place, because Box2D lists the newest fixture first. An
  // unknown index gives false.
  for (b2Fixture* f = b2_->GetFixtureList(); f; f = f->GetNext())
    if (int(f->GetUserData().pointer) - 1 == fixture) return f->IsSensor();
  return false;
}

// True only when every fixture is a sensor; a mix of both, or no fixtures, gives false.
bool Body::is_sensor() const {
  if (removed() || !b2_->GetFixtureList()) return false;
  for (b2Fixture* f = b2_->GetFixtureList(); f; f = f->GetNext())
    if (!f->IsSensor()) return false;
  return true;
}

void Body::set_sensor(bool on) {
  if (removed()) return;
  for (b2Fixture* f = b2_->GetFixtureList(); f; f = f->GetNext()) f->SetSensor(on);
  b2_->SetAwake(true);
}

// An index that no fixture has changes no sensor flag, but the body is still woken.
void Body::set_sensor(int fixture, bool on) {
  if (removed()) return;
  for (b2Fixture* f = b2_->GetFixtureList(); f; f = f->GetNext())
    if (int(f->GetUserData().pointer) - 1 == fixture) f->SetSensor(on);
  b2_->SetAwake(true);
}

}  // namespace engine::physics
