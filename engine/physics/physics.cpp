/*
 * Runs a Box2D world for display objects: bodies, fixtures, joints, contact events and queries,
 * with content units and degrees outside and metres and radians inside. On the physics stage
 * step() copies moved owners into their bodies, simulates, runs the work queued meanwhile and
 * writes the new positions back. Contacts are buffered and reach the collision listeners on the
 * physics_events stage, while pre-collision listeners run inside the step. World lists the Body
 * and Joint handles, and the engine's user data points back to them, so a handle must stay listed
 * while its engine object exists.
 */
#include "engine/physics/physics.hpp"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/physics/polygon.hpp"

namespace engine::physics {

namespace {

constexpr double kPi = 3.14159265358979323846;
// One radian in degrees, about 57.2958. Degrees are divided by it on the way into the engine and
// radians multiplied by it on the way out: 90 / kDeg is about 1.5708.
constexpr double kDeg = 180.0 / kPi;
// Shapes closer than this (in metres) are one point to the engine.
constexpr double kWeldMetres = 0.005;

b2BodyType to_b2(BodyType t) {
  switch (t) {
    case BodyType::static_body: return b2_staticBody;
    case BodyType::kinematic_body: return b2_kinematicBody;
    case BodyType::dynamic_body: break;
  }
  return b2_dynamicBody;
}

BodyType from_b2(b2BodyType t) {
  if (t == b2_staticBody) return BodyType::static_body;
  if (t == b2_kinematicBody) return BodyType::kinematic_body;
  return BodyType::dynamic_body;
}

// A point or vector in content units as the engine's metres.
b2Vec2 in_metres(double x, double y, double scale) { return b2Vec2(float(x / scale), float(y / scale)); }

// add_body stores the Body's address in the user data. The ground body is made without one, so its
// pointer is 0 and the result is null, which callers have to test.
Body* body_of_b2(b2Body* b) { return b ? reinterpret_cast<Body*>(b->GetUserData().pointer) : nullptr; }

}  // namespace

// ---- fixture definitions ----

FixtureDef FixtureDef::circle(double r, double ox, double oy) {
  FixtureDef f;
  f.kind = ShapeKind::circle;
  f.radius = r;
  f.offset_x = ox;
  f.offset_y = oy;
  return f;
}

FixtureDef FixtureDef::box(double hw, double hh, double ox, double oy, double angle) {
  FixtureDef f;
  f.kind = ShapeKind::box;
  f.half_width = hw;
  f.half_height = hh;
  f.offset_x = ox;
  f.offset_y = oy;
  f.angle = angle;
  return f;
}

FixtureDef FixtureDef::polygon(std::vector<double> flat) {
  FixtureDef f;
  f.kind = ShapeKind::polygon;
  f.points = std::move(flat);
  return f;
}

FixtureDef FixtureDef::chain(std::vector<double> flat, bool loop) {
  FixtureDef f;
  f.kind = ShapeKind::chain;
  f.points = std::move(flat);
  f.loop = loop;
  return f;
}

// Returns a changed copy and leaves this definition as it was, so calls to it, with_filter and
// sensor can be chained.
FixtureDef FixtureDef::with(double d, double fr, double b) const {
  FixtureDef f = *this;
  f.density = d;
  f.friction = fr;
  f.bounce = b;
  return f;
}

FixtureDef FixtureDef::with_filter(Filter flt) const {
  FixtureDef f = *this;
  f.filter = flt;
  return f;
}

FixtureDef FixtureDef::sensor(bool on) const {
  FixtureDef f = *this;
  f.is_sensor = on;
  return f;
}

// ---- the engine's callbacks ----

class World::ContactRelay : public b2ContactListener, public b2DestructionListener {
 public:
  // The engine calls these from inside Step, and EndContact also when a body is destroyed. Begin
  // and end are therefore recorded for later; PreSolve must be answered at once, as the solver
  // uses the result in the same step.
  explicit ContactRelay(World& w) : w_(w) {}
  void BeginContact(b2Contact* c) override { w_.buffer_contact(c, Phase::began); }
  void EndContact(b2Contact* c) override { w_.buffer_contact(c, Phase::ended); }
  void PreSolve(b2Contact* c, const b2Manifold*) override { w_.pre_solve(c); }
  // A joint the engine drops with its body (we remove joints first; this is the safety net).
  void SayGoodbye(b2Joint* j) override {
    // Clearing the pointer keeps a Joint still held by the game from reaching into freed engine
    // memory.
    if (auto* jw = reinterpret_cast<Joint*>(j->GetUserData().pointer)) jw->b2_ = nullptr;
  }
  void SayGoodbye(b2Fixture*) override {}

 private:
  World& w_;
};

// ---- world ----

World::World(Runtime& rt) : rt_(rt), relay_(std::make_unique<ContactRelay>(*this)) {
  // Both callbacks capture this, so the destructor has to take them off the runtime. A step and
  // the delivery of its contacts are separate stages.
  physics_stage_ = rt_.on_stage(Stage::physics, [this](const FrameInfo& fi) {
    if (!b2_ || paused_) return;
    // A negative time_step_ means one frame, 0 the measured frame time, and a positive value asks
    // for that many seconds.
    const double frame = 1.0 / rt_.fps();
    double dt = frame;
    if (time_step_ > 0) dt = time_step_;
    else if (time_step_ == 0) dt = fi.delta_ms / 1000.0;
    // At 60 fps a frame is about 16.7 ms and the bound 33.3 ms: a measured 25 ms is stepped as it
    // is, while 400 ms after a pause is replaced by 16.7 ms, so bodies don't leap ahead.
    if (dt <= 0 || dt > 2 * frame) dt = frame;  // first step after a long pause: one frame
    step(dt);
  });
  events_stage_ = rt_.on_stage(Stage::physics_events, [this](const FrameInfo&) { deliver_contacts(); });
}

World::~World() {
  rt_.remove_stage(physics_stage_);
  rt_.remove_stage(events_stage_);
  // Bodies and joints may be held by the game beyond this point. Their pointers are cleared before
  // the engine's world frees what they point to; destroying_ makes buffer_contact ignore any
  // contact reported meanwhile.
  destroying_ = true;
  for (auto& j : joints_) j->b2_ = nullptr;
  for (auto& b : bodies_) b->b2_ = nullptr;
  b2_.reset();
}

void World::log(const std::string& message) const { log::always("PHYSICS", message); }

bool World::locked() const { return stepping_; }

// Work that the engine forbids during a step waits in deferred_ and otherwise runs before this
// returns. A queued function may find its body gone, so it has to check again.
void World::when_unlocked(std::function<void()> fn) {
  if (locked()) deferred_.push_back(std::move(fn));
  else fn();
}

void World::run_deferred() {
  // Running work can queue more, hence the loop. The batch is moved out first, because adding to
  // deferred_ while iterating over it would invalidate the iterators.
  while (!deferred_.empty() && !locked() && !delivering_) {
    auto work = std::move(deferred_);
    deferred_.clear();
    for (auto& fn : work) fn();
  }
}

void World::reset_settings() {
  gravity_ = {0, 9.8};
  scale_ = 30;
  time_step_ = -1;
  velocity_iterations_ = 8;
  position_iterations_ = 3;
  no_sleep_ = false;
}

void World::start(bool no_sleep) {
  if (locked()) {
    when_unlocked([this, no_sleep] { start(no_sleep); });
    return;
  }
  if (!b2_) {
    b2_ = std::make_unique<b2World>(b2Vec2(float(gravity_.x), float(gravity_.y)));
    b2_->SetContactListener(relay_.get());
    b2_->SetDestructionListener(relay_.get());
  }
  // no_sleep can be switched on by a later call but not off: after start(true), start(false) keeps
  // it until reset_settings. A repeated start keeps the bodies and ends a pause.
  if (no_sleep) no_sleep_ = true;
  b2_->SetAllowSleeping(!no_sleep_);
  paused_ = false;
}

void World::pause() { paused_ = true; }
void World::resume() { paused_ = false; }

void World::stop() {
  // Tearing down the engine's world inside its own step would free objects still in use, so the
  // stop waits for the end of the step.
  if (locked()) {
    when_unlocked([this] { stop(); });
    return;
  }
  destroying_ = true;
  for (auto& j : joints_) j->b2_ = nullptr;
  for (auto& b : bodies_) {
    b->b2_ = nullptr;
    b->drop_listeners();
  }
  joints_.clear();
  bodies_.clear();
  by_owner_.clear();
  pending_.clear();
  // Queued work was meant for the bodies and joints just dropped, and ground_ belongs to the world
  // about to be freed; with null there, ground() makes a new one after the next start.
  deferred_.clear();
  ground_ = nullptr;
  b2_.reset();
  destroying_ = false;
  paused_ = false;
  reset_settings();
}

void World::set_gravity(double gx, double gy) {
  gravity_ = {gx, gy};
  if (b2_) b2_->SetGravity(b2Vec2(float(gx), float(gy)));
}

void World::set_scale(double units_per_metre) {
  // This form refuses NaN as well as 0 and negatives; conversions to metres divide by the scale.
  if (!(units_per_metre > 0)) {
    log("set_scale: units per metre must be above 0, got " + std::to_string(units_per_metre));
    return;
  }
  if (locked()) {
    when_unlocked([this, units_per_metre] { set_scale(units_per_metre); });
    return;
  }
  // An owner at x 300 puts its body at 10 m with scale 30 and at 5 m with scale 60, so owned
  // bodies are placed anew. Bodies without an owner keep their place in metres, and so appear
  // elsewhere in content units.
  scale_ = units_per_metre;
  // Bodies keep their metric size; their owners stay where they are on screen.
  for (auto& b : bodies_)
    if (auto n = b->node(); n && !b->removed()) place_from_owner(*b, *n);
}

void World::set_time_step(double seconds) { time_step_ = seconds < 0 ? -1 : seconds; }

void World::set_iterations(int velocity, int position) {
  velocity_iterations_ = std::max(1, velocity);
  position_iterations_ = std::max(1, position);
}

// ---- stepping ----

void World::step(double seconds) {
  // Returns at once when called from a listener inside the step, as the engine can't step
  // recursively.
  if (!b2_ || locked()) return;
  sync_from_display();
  stepping_ = true;
  b2_->Step(float(seconds), velocity_iterations_, position_iterations_);
  // Deferred work runs after the flag is cleared, or run_deferred would see a locked world and
  // leave it queued. It runs before the write-back, so the owners receive the state that work
  // leaves behind.
  stepping_ = false;
  run_deferred();
  sync_to_display();
}

void World::place_from_owner(Body& b, const display::Node& n) {
  // SetTransform alone leaves a sleeping body asleep, so a moved one is woken to react to its new
  // place. The remembered values become the owner's, so the next sync doesn't take this placement
  // for another move by the game.
  b.b2_->SetTransform(in_metres(n.x, n.y, scale_), float(n.rotation / kDeg));
  if (b.b2_->GetType() != b2_staticBody) b.b2_->SetAwake(true);
  b.last_x_ = n.x;
  b.last_y_ = n.y;
  b.last_rotation_ = n.rotation;
}

void World::sync_from_display() {
  // destroy_body_now erases from bodies_, so the loop runs over a copy.
  auto bodies = bodies_;
  for (auto& b : bodies) {
    if (b->removed()) continue;
    auto n = b->node();
    if (!n) {
      // node_key_ tells two cases apart: null means the body was made without an owner and stays,
      // non-null means it had one.
      if (b->node_key_) destroy_body_now(b);  // its owner is gone
      continue;
    }
    if (n->removed()) {
      destroy_body_now(b);
      continue;
    }
    // Exact comparison works here, since the remembered values are copies of what was last read
    // from or written to the node. Any difference is a change made from outside the syncs.
    if (n->x != b->last_x_ || n->y != b->last_y_ || n->rotation != b->last_rotation_) place_from_owner(*b, *n);
  }
}

void World::sync_to_display() {
  for (auto& b : bodies_) {
    if (b->removed()) continue;
    auto n = b->node();
    if (!n) continue;
    if (n->x != b->last_x_ || n->y != b->last_y_ || n->rotation != b->last_rotation_) {
      place_from_owner(*b, *n);  // moved by the game while the world stepped
      continue;
    }
    // The step doesn't move static bodies, so their owners keep their exact doubles instead of
    // values rounded through float.
    if (b->b2_->GetType() == b2_staticBody) continue;
    const b2Vec2 p = b->b2_->GetPosition();
    n->x = double(p.x) * scale_;
    n->y = double(p.y) * scale_;
    n->rotation = double(b->b2_->GetAngle()) * kDeg;
    // Remembering what was just written keeps sync_from_display from seeing the simulation's own
    // movement as a move by the game. At scale 30, a body at 2.5 m puts its owner at 75.
    b->last_x_ = n->x;
    b->last_y_ = n->y;
    b->last_rotation_ = n->rotation;
  }
}

// ---- bodies ----

BodyPtr World::add_body(const display::NodePtr& owner, const BodyDef& def, const std::vector<FixtureDef>& fixtures) {
  if (!b2_) {
    log("add_body: the world is not running");
    return nullptr;
  }
  // Not queued like a removal, because the caller expects the body as the result.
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
  // The plain address is kept for the lookup in by_owner_ after the owner itself is gone. It is
  // compared and used as a key, not dereferenced.
  body->node_key_ = owner.get();
  b2BodyDef bd;
  bd.type = to_b2(def.type);
  if (owner) {
    bd.position.Set(float(owner->x / scale_), float(owner->y / scale_));
    bd.angle = float(owner->rotation / kDeg);
    body->last_x_ = owner->x;
    body->last_y_ = owner->y;
    body->last_rotation_ = owner->rotation;
  }
  bd.bullet = def.is_bullet;
  bd.fixedRotation = def.is_fixed_rotation;
  bd.allowSleep = def.is_sleeping_allowed;
  bd.linearDamping = float(def.linear_damping);
  bd.angularDamping = float(def.angular_damping);
  bd.gravityScale = float(def.gravity_scale);
  // Set before CreateBody, which copies from the definition. The pointer is raw; bodies_ holds the
  // reference that keeps it valid.
  bd.userData.pointer = reinterpret_cast<uintptr_t>(body.get());
  body->b2_ = b2_->CreateBody(&bd);
  if (fixtures.empty()) {
    create_fixture(*body, owner.get(), FixtureDef{}, 0);
    body->fixture_count_ = 1;
  } else {
    for (std::size_t i = 0; i < fixtures.size(); ++i) create_fixture(*body, owner.get(), fixtures[i], int(i));
    // Counts the definitions, not the engine's fixtures: a skipped shape is included and a split
    // polygon counts once.
    body->fixture_count_ = int(fixtures.size());
  }
  ensure_mass(*body);
  bodies_.push_back(body);
  if (owner) by_owner_[owner.get()] = body;
  return body;
}

// A dynamic body whose fixtures weigh nothing gets a mass of 1 kg, spread as its shapes are.
void World::ensure_mass(Body& body) {
  // Also called after SetType and SetFixedRotation, because the engine recomputes the mass from
  // the densities there and drops a mass set by hand.
  if (body.b2_->GetType() != b2_dynamicBody || body.b2_->GetMass() > 0) return;
  float mass = 0, inertia = 0;
  b2Vec2 centre(0, 0);
  for (b2Fixture* f = body.b2_->GetFixtureList(); f; f = f->GetNext()) {
    b2MassData md;
    f->GetShape()->ComputeMass(&md, 1.0f);
    mass += md.mass;
    centre += md.mass * md.center;
    inertia += md.I;
  }
  b2MassData out;
  out.mass = 1;
  out.center = mass > 0 ? (1.0f / mass) * centre : b2Vec2(0, 0);
  // Each shape's inertia is taken about the body's origin, which is what SetMassData expects.
  // Dividing by the mass brings it to 1 kg: a sum of 4 kg with inertia 6 gives 1.5.
  out.I = mass > 0 ? inertia / mass : 0;
  body.b2_->SetMassData(&out);
}

bool World::create_fixture(Body& body, const display::Node* owner, const FixtureDef& def, int index) {
  const double s = scale_;
  // The smallest distance that counts, in content units: at scale 30 it is 0.15, so a half width
  // or radius has to exceed 0.075.
  const double tol = kWeldMetres * s;  // content units
  b2FixtureDef fd;
  fd.density = float(def.density);
  fd.friction = float(def.friction);
  fd.restitution = float(def.bounce);
  fd.filter.categoryBits = def.filter.category_bits;
  fd.filter.maskBits = def.filter.mask_bits;
  fd.filter.groupIndex = def.filter.group_index;
  fd.isSensor = def.is_sensor;
  fd.userData.pointer = uintptr_t(index + 1);
  const std::string what = "fixture " + std::to_string(index) + ": ";

  auto make_box = [&](double hw, double hh, double ox, double oy, double angle) {
    if (!(hw > tol / 2) || !(hh > tol / 2)) {
      log(what + "box without size, skipped");
      return false;
    }
    b2PolygonShape shape;
    shape.SetAsBox(float(hw / s), float(hh / s), in_metres(ox, oy, s), float(angle / kDeg));
    fd.shape = &shape;
    body.b2_->CreateFixture(&fd);
    return true;
  };

  switch (def.kind) {
    case ShapeKind::bounds: {
      if (!owner) {
        log(what + "no shape given and no display object to take its size from, skipped");
        return false;
      }
      const double w = owner->width(), h = owner->height();
      // The offset goes from the anchor to the middle of the object: 80 wide with anchor_x 1 gives
      // -40.
      return make_box(w / 2, h / 2, (0.5 - owner->anchor_x) * w, (0.5 - owner->anchor_y) * h, 0);
    }
    case ShapeKind::box: return make_box(def.half_width, def.half_height, def.offset_x, def.offset_y, def.angle);
    case ShapeKind::circle: {
      if (!(def.radius > tol / 2)) {
        log(what + "circle without radius, skipped");
        return false;
      }
      b2CircleShape shape;
      shape.m_radius = float(def.radius / s);
      shape.m_p.Set(float(def.offset_x / s), float(def.offset_y / s));
      fd.shape = &shape;
      body.b2_->CreateFixture(&fd);
      return true;
    }
    case ShapeKind::polygon: {
      // The engine takes convex polygons with at most b2_maxPolygonVertices corners. The limit is
      // passed on, and the array v relies on each piece keeping to it. A problem is logged even if
      // some pieces are still usable.
      PolygonPieces prepared = prepare_polygon(def.points, tol, b2_maxPolygonVertices);
      if (!prepared.problem.empty()) log(what + "polygon " + prepared.problem);
      for (const auto& piece : prepared.pieces) {
        b2Vec2 v[b2_maxPolygonVertices];
        int n = 0;
        for (const Point& p : piece) v[n++].Set(float(p.x / s), float(p.y / s));
        b2PolygonShape shape;
        shape.Set(v, n);
        fd.shape = &shape;
        body.b2_->CreateFixture(&fd);
      }
      return !prepared.pieces.empty();
    }
    case ShapeKind::chain: {
      std::vector<Point> pts;
      for (std::size_t i = 0; i + 1 < def.points.size(); i += 2) pts.push_back({def.points[i], def.points[i + 1]});
      pts = clean_outline(pts, tol);
      // Counted after clean_outline, so points it drops can't make up the number. A loop needs
      // three, an open chain two, which v[1] below relies on.
      if (pts.size() < (def.loop ? 3u : 2u)) {
        log(what + "chain with too few distinct points, skipped");
        return false;
      }
      std::vector<b2Vec2> v;
      for (const Point& p : pts) v.emplace_back(float(p.x / s), float(p.y / s));
      b2ChainShape shape;
      if (def.loop) {
        shape.CreateLoop(v.data(), int32(v.size()));
      } else {
        const b2Vec2 prev = v[0] + (v[0] - v[1]);
        const b2Vec2 next = v.back() + (v.back() - v[v.size() - 2]);
        shape.CreateChain(v.data(), int32(v.size()), prev, next);
      }
      fd.shape = &shape;
      body.b2_->CreateFixture(&fd);
      return true;
    }
  }
  return false;
}

void World::remove_body(const BodyPtr& body) {
  if (!body || body->removed() || body->world_ != this) return;
  // A body removed by a collision listener is destroyed only after the whole batch of events is
  // out; removing_ marks it until then. The closure's shared pointer keeps it alive.
  if (locked() || delivering_) {
    body->removing_ = true;
    deferred_.push_back([this, body] { destroy_body_now(body); });
    return;
  }
  destroy_body_now(body);
}

void World::destroy_body_now(const BodyPtr& body_ref) {
  const BodyPtr body = body_ref;  // the caller's reference may live in bodies_
  if (!body->b2_ || !b2_) return;
  // Joints go first, so none is left holding a removed body.
  std::vector<Joint*> attached;
  // Collected first and destroyed afterwards, because DestroyJoint unlinks the very edges this
  // loop walks.
  for (b2JointEdge* e = body->b2_->GetJointList(); e; e = e->next)
    if (auto* jw = reinterpret_cast<Joint*>(e->joint->GetUserData().pointer)) attached.push_back(jw);
  for (Joint* j : attached) destroy_joint_now(j);
  // EndContact calls arrive from inside DestroyBody and look the Body up by its user data, so b2_
  // is cleared and the lists are cleaned afterwards.
  b2_->DestroyBody(body->b2_);  // reports the ended contacts
  body->b2_ = nullptr;
  body->removing_ = false;
  body->drop_listeners();
  std::erase(bodies_, body);
  // The entry goes only if it still names this body, as a newer owner may have been given the same
  // address and a body of its own.
  if (auto it = by_owner_.find(body->node_key_); it != by_owner_.end() && it->second.lock() == body)
    by_owner_.erase(it);
}

BodyPtr World::body_of(const display::Node* owner) const {
  auto it = by_owner_.find(owner);
  if (it == by_owner_.end()) return nullptr;
  auto b = it->second.lock();
  // The owner's address may belong to a newer object once the old one is gone.
  return b && !b->removed() && b->node().get() == owner ? b : nullptr;
}

std::size_t World::body_count() const { return bodies_.size(); }

BodyPtr World::body_ptr(b2Body* b) const {
  Body* raw = body_of_b2(b);
  // Turns the raw back pointer into a shared one, so events can keep the body alive until
  // delivery.
  return raw ? raw->shared_from_this() : nullptr;
}

int World::fixture_index(b2Fixture* f) const { return int(f->GetUserData().pointer) - 1; }

// ---- contacts ----

void World::contact_points(b2Contact* c, bool use_manifold, std::vector<Vec2>& out) const {
  // An ended contact can have no manifold points left, in which case it is handled like a sensor
  // below.
  if (use_manifold && c->GetManifold()->pointCount > 0) {
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    for (int i = 0; i < c->GetManifold()->pointCount; ++i)
      out.push_back({double(wm.points[i].x) * scale_, double(wm.points[i].y) * scale_});
    return;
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
  // With radii counted, a circle is measured from its rim; without them it would be just its
  // centre point.
  in.useRadii = true;
  b2SimplexCache cache;
  // b2Distance reads the cache as a starting guess, so the count must be 0 for a first call.
  cache.count = 0;
  b2DistanceOutput o;
  b2Distance(&o, &cache, &in);
  b2Vec2 p;
  // When the shapes overlap, the closest points don't mark the overlap. The boxes' common part
  // stands in: x from 0 to 4 and from 3 to 6 share 3 to 4, with the middle at 3.5.
  if (o.distance > 1e-4f) {
    p = 0.5f * (o.pointA + o.pointB);
  } else {
    b2AABB a, b;
    fa->GetShape()->ComputeAABB(&a, ta, c->GetChildIndexA());
    fb->GetShape()->ComputeAABB(&b, tb, c->GetChildIndexB());
    const b2Vec2 lo = b2Max(a.lowerBound, b.lowerBound), hi = b2Min(a.upperBound, b.upperBound);
    p = 0.5f * (lo + hi);
  }
  out.push_back({double(p.x) * scale_, double(p.y) * scale_});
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
  // False for a contact with a body that has no Body behind it; such contacts aren't reported.
  if (!e.self || !e.other) return false;
  e.self_node = e.self->node();
  e.other_node = e.other->node();
  e.self_fixture = fixture_index(c->GetFixtureA());
  e.other_fixture = fixture_index(c->GetFixtureB());
  e.self_is_sensor = c->GetFixtureA()->IsSensor();
  e.other_is_sensor = c->GetFixtureB()->IsSensor();
  return true;
}

void World::guarded(const char* what, const std::function<void()>& fn) {
  // A std::exception from a listener is reported here and goes no further, so the other listeners
  // still run and the engine's step isn't cut short.
  try {
    fn();
  } catch (const std::exception& ex) {
    rt_.report_error(std::string("error in ") + what + ": " + ex.what());
  }
}

void World::buffer_contact(b2Contact* c, Phase phase) {
  if (destroying_) return;
  CollisionEvent e;
  if (!fill_pair(e, c)) return;
  e.phase = phase;
  // The points are taken now, because the fixtures may have moved or been destroyed by the time of
  // delivery. Sensor contacts have no manifold points, hence the flag.
  contact_points(c, !(e.self_is_sensor || e.other_is_sensor), e.world_points);
  pending_.push_back(std::move(e));
}

namespace {

// World points into the content coordinates of the listener's owner's parent.
std::vector<Vec2> to_content(const std::vector<Vec2>& world, const display::NodePtr& owner) {
  // Without an owner in a group there is no coordinate system to convert to, and the world points
  // are returned as they are.
  if (!owner || !owner->parent()) return world;
  const display::Affine t = owner->parent()->content_transform();
  std::vector<Vec2> out;
  for (const Vec2& w : world) {
    Vec2 c;
    t.apply(w.x, w.y, c.x, c.y);
    out.push_back(c);
  }
  return out;
}

}  // namespace

void World::deliver_contacts() {
  if (pending_.empty() || delivering_) return;
  // The batch is moved out, so contacts that arrive from here on, such as the ends reported when
  // run_deferred destroys bodies, wait for the next delivery.
  auto events = std::move(pending_);
  pending_.clear();
  delivering_ = true;
  for (CollisionEvent& first : events) {
    first.points = to_content(first.world_points, first.self_node);
    if (!first.self->removed() && first.self->collision) {
      // The function is copied, since it may clear or replace the body's collision member while
      // running.
      auto fn = first.self->collision;
      guarded("collision listener", [&] { fn(first); });
    }
    if (!first.other->removed() && first.other->collision) {
      // The other body is told from its own side: it becomes self, and the points are converted
      // for its owner's parent.
      CollisionEvent second = first;
      second.swap_sides();
      second.points = to_content(second.world_points, second.self_node);
      auto fn = second.self->collision;
      guarded("collision listener", [&] { fn(second); });
    }
    // Listeners can add or remove listeners, so a copy is walked; one removed now may still get
    // the current event.
    auto listeners = listeners_;
    for (auto& [id, fn] : listeners)
      if (fn) guarded("collision listener", [&] { fn(first); });
  }
  // Cleared before run_deferred, which refuses to work during delivery.
  delivering_ = false;
  run_deferred();
}

void World::pre_solve(b2Contact* c) {
  PreCollisionEvent e;
  if (!fill_pair(e, c)) return;
  // Skips the rest when nobody listens, which matters because the engine asks again in each step
  // for pairs that stay in touch.
  if (!e.self->pre_collision && !e.other->pre_collision && pre_listeners_.empty()) return;
  if (e.self->pre_collision && !e.self->removed()) {
    auto fn = e.self->pre_collision;
    guarded("pre-collision listener", [&] { fn(e); });
  }
  if (e.other->pre_collision && !e.other->removed()) {
    PreCollisionEvent s = e;
    s.swap_sides();
    auto fn = s.self->pre_collision;
    guarded("pre-collision listener", [&] { fn(s); });
    // Either side can switch the contact off, and the other side can't switch it on again. The
    // world's listeners then see the combined answer.
    e.enabled = e.enabled && s.enabled;
  }
  auto listeners = pre_listeners_;
  for (auto& [id, fn] : listeners)
    if (fn) guarded("pre-collision listener", [&] { fn(e); });
  // Holds for this step; the engine enables the contact again before the next PreSolve.
  c->SetEnabled(e.enabled);
}

std::uint64_t World::add_collision_listener(CollisionListener fn) {
  // The counter is shared with the pre-collision listeners, so an id is unique across both lists.
  // Removing an unknown id does nothing.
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

// ---- joints ----

b2Body* World::ground() {
  // Made at first use, with the default static type. It isn't in bodies_, so body_count, the syncs
  // and the outlines leave it out.
  if (!ground_) {
    b2BodyDef bd;
    ground_ = b2_->CreateBody(&bd);
  }
  return ground_;
}

bool World::joint_ready(const char* name, const BodyPtr& a, const BodyPtr& b) const {
  std::string why;
  if (!b2_ || locked()) why = "the world is not running or is stepping";
  else if (!a || !b || a->removed() || b->removed()) why = "a body is missing or removed";
  else if (a == b) why = "both ends are the same body";
  else return true;
  log(std::string(name) + ": " + why);
  return false;
}

JointPtr World::add_joint(b2JointDef* def, JointKind kind, const BodyPtr& a, const BodyPtr& b) {
  JointPtr j(new Joint());
  j->world_ = this;
  j->kind_ = kind;
  j->a_ = a;
  j->b_ = b;
  def->userData.pointer = reinterpret_cast<uintptr_t>(j.get());
  j->b2_ = b2_->CreateJoint(def);
  joints_.push_back(j);
  return j;
}

JointPtr World::new_revolute(const BodyPtr& a, const BodyPtr& b, double ax, double ay) {
  if (!joint_ready("new_revolute", a, b)) return nullptr;
  b2RevoluteJointDef jd;
  jd.Initialize(a->b2_, b->b2_, in_metres(ax, ay, scale_));
  return add_joint(&jd, JointKind::revolute, a, b);
}

JointPtr World::new_prismatic(const BodyPtr& a, const BodyPtr& b, double ax, double ay, double axis_x,
                              double axis_y) {
  if (!joint_ready("new_prismatic", a, b)) return nullptr;
  const double len = std::hypot(axis_x, axis_y);
  if (!(len > 0)) {
    log("new_prismatic: the axis has no direction");
    return nullptr;
  }
  b2PrismaticJointDef jd;
  jd.Initialize(a->b2_, b->b2_, in_metres(ax, ay, scale_),
                b2Vec2(float(axis_x / len), float(axis_y / len)));
  return add_joint(&jd, JointKind::prismatic, a, b);
}

JointPtr World::new_weld(const BodyPtr& a, const BodyPtr& b, double ax, double ay) {
  if (!joint_ready("new_weld", a, b)) return nullptr;
  b2WeldJointDef jd;
  jd.Initialize(a->b2_, b->b2_, in_metres(ax, ay, scale_));
  return add_joint(&jd, JointKind::weld, a, b);
}

JointPtr World::new_distance(const BodyPtr& a, const BodyPtr& b, double ax, double ay, double bx, double by) {
  if (!joint_ready("new_distance", a, b)) return nullptr;
  b2DistanceJointDef jd;
  // The rest length is the distance between the two anchors now: (0, 0) and (90, 0) at scale 30
  // give 3 m.
  jd.Initialize(a->b2_, b->b2_, in_metres(ax, ay, scale_),
                in_metres(bx, by, scale_));
  jd.minLength = jd.maxLength = jd.length;  // a rigid rod until given a spring
  return add_joint(&jd, JointKind::distance, a, b);
}

JointPtr World::new_mouse(const BodyPtr& body, double x, double y, double max_force, double frequency_hz,
                          double damping_ratio) {
  if (!b2_ || locked()) {
    log("new_mouse: the world is not running or steps");
    return nullptr;
  }
  if (!body || body->removed()) {
    log("new_mouse: the body is missing or removed");
    return nullptr;
  }
  b2MouseJointDef jd;
  jd.bodyA = ground();
  jd.bodyB = body->b2_;
  jd.target.Set(float(x / scale_), float(y / scale_));
  jd.maxForce = float(max_force > 0 ? max_force : 1000.0 * body->b2_->GetMass());
  // The spring is given as frequency and damping ratio, and the helper scales it by the mass, so
  // light and heavy bodies respond alike.
  b2LinearStiffness(jd.stiffness, jd.damping, float(frequency_hz), float(damping_ratio), jd.bodyA, jd.bodyB);
  body->b2_->SetAwake(true);
  return add_joint(&jd, JointKind::mouse, nullptr, body);
}

void World::remove_joint(const JointPtr& joint) {
  if (!joint || joint->removed() || joint->world_ != this) return;
  if (locked()) {
    // The engine forbids destroying joints during a step. destroy_joint_now checks again when its
    // turn comes, as a destroyed body may have taken the joint along.
    deferred_.push_back([this, joint] { destroy_joint_now(joint.get()); });
    return;
  }
  destroy_joint_now(joint.get());
}

void World::destroy_joint_now(Joint* joint) {
  if (!joint->b2_ || !b2_) return;
  b2_->DestroyJoint(joint->b2_);
  joint->b2_ = nullptr;
  std::erase_if(joints_, [joint](const JointPtr& p) { return p.get() == joint; });
}

std::size_t World::joint_count() const {
  return std::size_t(std::count_if(joints_.begin(), joints_.end(), [](const JointPtr& j) { return !j->removed(); }));
}

// ---- queries ----

namespace {

class RayCollector : public b2RayCastCallback {
 public:
  RayCollector(RayMode mode, const RayFilter& filter, double scale) : mode_(mode), filter_(filter), scale_(scale) {}
  float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) override {
    Body* body = body_of_b2(f->GetBody());
    // The returned value steers the ray: -1 passes over this fixture, the fraction shortens the
    // ray to this hit, and 1 goes on at full length.
    if (!body || body->removed()) return -1;
    if (filter_.skip_sensors && f->IsSensor()) return -1;
    if (filter_.skip_body == body) return -1;
    RayHit hit;
    hit.body = body->shared_from_this();
    hit.fixture = int(f->GetUserData().pointer) - 1;
    hit.x = double(p.x) * scale_;
    hit.y = double(p.y) * scale_;
    hit.normal_x = n.x;
    hit.normal_y = n.y;
    hit.fraction = fraction;
    if (mode_ == RayMode::closest) {
      // The ray is cut at each hit, so a later report is nearer and replaces the former.
      hits.assign(1, std::move(hit));
      return fraction;
    }
    hits.push_back(std::move(hit));
    return 1;
  }
  std::vector<RayHit> hits;

 private:
  RayMode mode_;
  RayFilter filter_;
  double scale_;
};

class RegionCollector : public b2QueryCallback {
 public:
  bool ReportFixture(b2Fixture* f) override {
    Body* body = body_of_b2(f->GetBody());
    // The engine reports a body once for each of its fixtures found, so it is kept just the first
    // time. Returning true continues the search.
    if (body && !body->removed() && std::find(seen.begin(), seen.end(), body) == seen.end()) seen.push_back(body);
    return true;
  }
  std::vector<Body*> seen;
};

}  // namespace

std::vector<RayHit> World::ray_cast(double x1, double y1, double x2, double y2, RayMode mode,
                                    const RayFilter& filter) const {
  if (!b2_ || locked()) return {};
  const b2Vec2 p1(float(x1 / scale_), float(y1 / scale_)), p2(float(x2 / scale_), float(y2 / scale_));
  // A ray without length has no direction, and the engine requires one.
  if ((p2 - p1).LengthSquared() <= 0) return {};
  RayCollector rc(mode, filter, scale_);
  b2_->RayCast(&rc, p1, p2);
  // Fixtures are reported in no particular order, so hits are sorted from the start of the ray
  // outwards.
  std::sort(rc.hits.begin(), rc.hits.end(), [](const RayHit& a, const RayHit& b) { return a.fraction < b.fraction; });
  return rc.hits;
}

std::vector<BodyPtr> World::query_region(double x1, double y1, double x2, double y2) const {
  if (!b2_ || locked()) return {};
  b2AABB box;
  // The corners may be given in any order: (10, 0) and (0, 5) become lower (0, 0) and upper (10,
  // 5) before scaling. The engine compares bounding boxes, so a body near the region can be
  // included without its shape touching it.
  box.lowerBound.Set(float(std::min(x1, x2) / scale_), float(std::min(y1, y2) / scale_));
  box.upperBound.Set(float(std::max(x1, x2) / scale_), float(std::max(y1, y2) / scale_));
  RegionCollector rc;
  b2_->QueryAABB(&rc, box);
  std::vector<BodyPtr> out;
  for (Body* b : rc.seen) out.push_back(b->shared_from_this());
  return out;
}

// ---- debug drawing ----

std::vector<DebugOutline> World::debug_outlines() const {
  std::vector<DebugOutline> out;
  for (const auto& b : bodies_) {
    if (b->removed()) continue;
    const b2Transform& xf = b->b2_->GetTransform();
    auto put = [&](DebugOutline& o, const b2Vec2& local) {
      const b2Vec2 w = b2Mul(xf, local);
      o.points.push_back({double(w.x) * scale_, double(w.y) * scale_});
    };
    // A polygon split into pieces shows its inner cuts, as each piece is a fixture with its own
    // outline.
    for (b2Fixture* f = b->b2_->GetFixtureList(); f; f = f->GetNext()) {
      DebugOutline o;
      o.body = b.get();
      o.fixture = fixture_index(f);
      o.type = from_b2(b->b2_->GetType());
      o.is_sensor = f->IsSensor();
      o.is_awake = b->b2_->IsAwake();
      const b2Shape* shape = f->GetShape();
      if (shape->GetType() == b2Shape::e_circle) {
        const auto* c = static_cast<const b2CircleShape*>(shape);
        for (int i = 0; i < 16; ++i) {
          const double a = 2 * kPi * i / 16;
          put(o, c->m_p + b2Vec2(float(c->m_radius * std::cos(a)), float(c->m_radius * std::sin(a))));
        }
      } else if (shape->GetType() == b2Shape::e_polygon) {
        const auto* p = static_cast<const b2PolygonShape*>(shape);
        for (int i = 0; i < p->m_count; ++i) put(o, p->m_vertices[i]);
      } else if (shape->GetType() == b2Shape::e_chain) {
        const auto* ch = static_cast<const b2ChainShape*>(shape);
        o.closed = false;  // a loop repeats its first point at the end
        for (int i = 0; i < ch->m_count; ++i) put(o, ch->m_vertices[i]);
      } else if (shape->GetType() == b2Shape::e_edge) {
        const auto* e = static_cast<const b2EdgeShape*>(shape);
        o.closed = false;
        put(o, e->m_vertex1);
        put(o, e->m_vertex2);
      }
      out.push_back(std::move(o));
    }
  }
  return out;
}

void World::draw_debug(display::Group& layer, double line_width) const {
  layer.remove_all();
  for (const DebugOutline& o : debug_outlines()) {
    // The sleeping grey comes last in the chain, so it applies to dynamic bodies alone; sensors
    // keep the chosen colour at a lower opacity.
    display::Color colour{0.9f, 0.6f, 0.6f, 0.9f};  // dynamic, awake
    if (o.type == BodyType::static_body) colour = {0.5f, 0.9f, 0.5f, 0.9f};
    else if (o.type == BodyType::kinematic_body) colour = {0.5f, 0.5f, 0.9f, 0.9f};
    else if (!o.is_awake) colour = {0.6f, 0.6f, 0.6f, 0.9f};
    if (o.is_sensor) colour.a = 0.5f;
    const std::size_t n = o.points.size();
    const std::size_t edges = o.closed ? n : (n > 0 ? n - 1 : 0);
    for (std::size_t i = 0; i < edges && n > 1; ++i) {
      const Vec2& p = o.points[i];
      const Vec2& q = o.points[(i + 1) % n];
      auto line = std::make_shared<display::Rect>(std::hypot(q.x - p.x, q.y - p.y), line_width);
      line->anchor_x = 0;
      line->anchor_y = 0.5;
      line->x = p.x;
      line->y = p.y;
      line->rotation = std::atan2(q.y - p.y, q.x - p.x) * kDeg;
      line->fill = colour;
      line->name = "physics_outline";
      layer.insert(line);
    }
  }
}

// ---- body ----

Body::~Body() = default;

// Listeners often hold the body or its owner: letting go of them breaks those cycles. A
// running listener is a copy, so this is safe from inside one.
void Body::drop_listeners() {
  collision = nullptr;
  pre_collision = nullptr;
}

// A removed body reports static_body, so a caller who must tell the difference checks removed()
// first.
BodyType Body::type() const { return removed() ? BodyType::static_body : from_b2(b2_->GetType()); }

void Body::set_type(BodyType t) {
  if (removed()) return;
  // The closure keeps the body alive while it waits, and tests removed() again because the body
  // may be destroyed before its turn.
  world_->when_unlocked([self = shared_from_this(), t] {
    if (self->removed()) return;
    self->b2_->SetType(to_b2(t));
    self->world_->ensure_mass(*self);
  });
}

Vec2 Body::position() const {
  if (removed()) return {};
  const b2Vec2 p = b2_->GetPosition();
  return {double(p.x) * world_->scale_, double(p.y) * world_->scale_};
}

double Body::rotation() const { return removed() ? 0 : double(b2_->GetAngle()) * kDeg; }

void Body::set_position(double x, double y) {
  if (removed()) return;
  world_->when_unlocked([self = shared_from_this(), x, y] {
    if (self->removed()) return;
    if (auto n = self->node()) {
      // The owner is moved along with the body; setting the body alone would leave the owner
      // behind until a step writes the position back.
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
  // 3 m/s at scale 30 reads as 90 units per second.
  return {double(v.x) * world_->scale_, double(v.y) * world_->scale_};
}

void Body::set_linear_velocity(double vx, double vy) {
  if (removed()) return;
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
  if (!removed()) b2_->SetGravityScale(float(s));
}
bool Body::is_fixed_rotation() const { return !removed() && b2_->IsFixedRotation(); }
void Body::set_fixed_rotation(bool on) {
  if (removed()) return;
  world_->when_unlocked([self = shared_from_this(), on] {
    if (self->removed()) return;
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
  // Enabling or disabling a body changes the engine's collision data and contacts, which it
  // forbids during a step.
  world_->when_unlocked([self = shared_from_this(), on] {
    if (!self->removed()) self->b2_->SetEnabled(on);
  });
}
bool Body::is_sleeping_allowed() const { return !removed() && b2_->IsSleepingAllowed(); }
void Body::set_sleeping_allowed(bool on) {
  if (!removed()) b2_->SetSleepingAllowed(on);
}
double Body::mass() const { return removed() ? 0 : b2_->GetMass(); }

void Body::apply_linear_impulse(double ix, double iy, double px, double py) {
  // The impulse stays in the engine's newton seconds; only the point is converted. A point off the
  // centre of mass also turns the body, and true wakes it.
  if (!removed()) b2_->ApplyLinearImpulse(b2Vec2(float(ix), float(iy)), in_metres(px, py, world_->scale_), true);
}

void Body::apply_angular_impulse(double impulse) {
  if (!removed()) b2_->ApplyAngularImpulse(float(impulse), true);
}

void Body::apply_force(double fx, double fy, double px, double py) {
  if (!removed()) b2_->ApplyForce(b2Vec2(float(fx), float(fy)), in_metres(px, py, world_->scale_), true);
}

void Body::apply_torque(double torque) {
  if (!removed()) b2_->ApplyTorque(float(torque), true);
}

bool Body::is_sensor(int fixture) const {
  if (removed()) return false;
  // The first match answers for the index; the pieces of a split polygon share it and are switched
  // together by set_sensor.
  for (b2Fixture* f = b2_->GetFixtureList(); f; f = f->GetNext())
    if (int(f->GetUserData().pointer) - 1 == fixture) return f->IsSensor();
  return false;
}

bool Body::is_sensor() const {
  // A body without fixtures isn't a sensor, and one solid fixture is enough to make the answer
  // false.
  if (removed() || !b2_->GetFixtureList()) return false;
  for (b2Fixture* f = b2_->GetFixtureList(); f; f = f->GetNext())
    if (!f->IsSensor()) return false;
  return true;
}

void Body::set_sensor(bool on) {
  if (removed()) return;
  for (b2Fixture* f = b2_->GetFixtureList(); f; f = f->GetNext()) f->SetSensor(on);
  // Contacts between sleeping bodies aren't updated, so waking the body makes the change take
  // effect.
  b2_->SetAwake(true);
}

void Body::set_sensor(int fixture, bool on) {
  if (removed()) return;
  for (b2Fixture* f = b2_->GetFixtureList(); f; f = f->GetNext())
    if (int(f->GetUserData().pointer) - 1 == fixture) f->SetSensor(on);
  b2_->SetAwake(true);
}

// ---- joint ----

void Joint::set_limits(double lower, double upper) {
  if (removed()) return;
  // set_limits(45, -45) on a revolute joint becomes -45 to 45 degrees. Setting limits also
  // switches them on; enable_limits toggles them and keeps the values.
  if (lower > upper) std::swap(lower, upper);
  if (kind_ == JointKind::revolute) {
    auto* j = static_cast<b2RevoluteJoint*>(b2_);
    j->SetLimits(float(lower / kDeg), float(upper / kDeg));
    j->EnableLimit(true);
  } else if (kind_ == JointKind::prismatic) {
    auto* j = static_cast<b2PrismaticJoint*>(b2_);
    j->SetLimits(float(lower / world_->scale_), float(upper / world_->scale_));
    j->EnableLimit(true);
  }
}

void Joint::enable_limits(bool on) {
  if (removed()) return;
  if (kind_ == JointKind::revolute) static_cast<b2RevoluteJoint*>(b2_)->EnableLimit(on);
  else if (kind_ == JointKind::prismatic) static_cast<b2PrismaticJoint*>(b2_)->EnableLimit(on);
}

void Joint::enable_motor(bool on) {
  if (removed()) return;
  if (kind_ == JointKind::revolute) static_cast<b2RevoluteJoint*>(b2_)->EnableMotor(on);
  else if (kind_ == JointKind::prismatic) static_cast<b2PrismaticJoint*>(b2_)->EnableMotor(on);
}

void Joint::set_motor_speed(double speed) {
  if (removed()) return;
  // 180 degrees per second is about 3.14 rad/s. The motor has no effect until it is enabled and
  // has a torque or force above 0 to work with.
  if (kind_ == JointKind::revolute) static_cast<b2RevoluteJoint*>(b2_)->SetMotorSpeed(float(speed / kDeg));
  else if (kind_ == JointKind::prismatic)
    static_cast<b2PrismaticJoint*>(b2_)->SetMotorSpeed(float(speed / world_->scale_));
}

double Joint::motor_speed() const {
  if (removed()) return 0;
  if (kind_ == JointKind::revolute) return double(static_cast<b2RevoluteJoint*>(b2_)->GetMotorSpeed()) * kDeg;
  if (kind_ == JointKind::prismatic)
    return double(static_cast<b2PrismaticJoint*>(b2_)->GetMotorSpeed()) * world_->scale_;
  return 0;
}

void Joint::set_max_motor_torque(double torque) {
  // Torque goes to the engine unscaled, and so does the force below: newton metres and newtons.
  if (!removed() && kind_ == JointKind::revolute) static_cast<b2RevoluteJoint*>(b2_)->SetMaxMotorTorque(float(torque));
}

void Joint::set_max_motor_force(double force) {
  if (!removed() && kind_ == JointKind::prismatic) static_cast<b2PrismaticJoint*>(b2_)->SetMaxMotorForce(float(force));
}

double Joint::angle() const {
  if (removed() || kind_ != JointKind::revolute) return 0;
  return double(static_cast<b2RevoluteJoint*>(b2_)->GetJointAngle()) * kDeg;
}

double Joint::translation() const {
  if (removed() || kind_ != JointKind::prismatic) return 0;
  return double(static_cast<b2PrismaticJoint*>(b2_)->GetJointTranslation()) * world_->scale_;
}

void Joint::set_target(double x, double y) {
  if (removed() || kind_ != JointKind::mouse) return;
  static_cast<b2MouseJoint*>(b2_)->SetTarget(in_metres(x, y, world_->scale_));
}

Vec2 Joint::target() const {
  if (removed() || kind_ != JointKind::mouse) return {};
  const b2Vec2 t = static_cast<b2MouseJoint*>(b2_)->GetTarget();
  return {double(t.x) * world_->scale_, double(t.y) * world_->scale_};
}

void Joint::set_spring(double frequency_hz, double damping_ratio) {
  if (removed()) return;
  float k = 0, d = 0;
  b2Body* a = b2_->GetBodyA();
  b2Body* b = b2_->GetBodyB();
  if (kind_ == JointKind::weld) {
    // Rotation is what a soft weld lets give, hence the angular helper.
    if (frequency_hz > 0) b2AngularStiffness(k, d, float(frequency_hz), float(damping_ratio), a, b);
    static_cast<b2WeldJoint*>(b2_)->SetStiffness(k);
    static_cast<b2WeldJoint*>(b2_)->SetDamping(d);
  } else if (kind_ == JointKind::distance) {
    auto* j = static_cast<b2DistanceJoint*>(b2_);
    if (frequency_hz > 0) {
      b2LinearStiffness(k, d, float(frequency_hz), float(damping_ratio), a, b);
      j->SetMinLength(0);
      j->SetMaxLength(FLT_MAX);
    } else {
      j->SetMinLength(j->GetLength());
      j->SetMaxLength(j->GetLength());
    }
    j->SetStiffness(k);
    j->SetDamping(d);
  } else if (kind_ == JointKind::mouse) {
    b2LinearStiffness(k, d, float(frequency_hz), float(damping_ratio), a, b);
    static_cast<b2MouseJoint*>(b2_)->SetStiffness(k);
    static_cast<b2MouseJoint*>(b2_)->SetDamping(d);
  }
}

void Joint::set_length(double length) {
  if (removed() || kind_ != JointKind::distance) return;
  auto* j = static_cast<b2DistanceJoint*>(b2_);
  const float len = j->SetLength(float(length / world_->scale_));
  // A rod is held by its limits, while a spring keeps its open range. The maximum grows before the
  // minimum, because the minimum is clamped to it: going from 1 m to 4 m without the first line,
  // the minimum would stop at 1.
  if (j->GetStiffness() <= 0) {
    j->SetMaxLength(std::max(len, j->GetMaxLength()));
    j->SetMinLength(len);
    j->SetMaxLength(len);
  }
}

double Joint::length() const {
  if (removed() || kind_ != JointKind::distance) return 0;
  // This is the rest length, not the distance between the anchors at the moment.
  return double(static_cast<b2DistanceJoint*>(b2_)->GetLength()) * world_->scale_;
}

}  // namespace engine::physics
