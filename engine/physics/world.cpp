// The physics world: start and stop, its settings, and the stepping that moves bodies and
// their display objects together once a frame.
#include "engine/physics/physics.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/physics/b2_glue.hpp"
#include "engine/physics/draw_mode.hpp"

namespace engine::physics {

// ---- the engine's callbacks ----

class World::ContactRelay : public b2ContactListener, public b2DestructionListener {
 public:
  explicit ContactRelay(World& w) : w_(w) {}
  void BeginContact(b2Contact* c) override { w_.buffer_contact(c, Phase::began); }
  void EndContact(b2Contact* c) override { w_.buffer_contact(c, Phase::ended); }
  void PreSolve(b2Contact* c, const b2Manifold*) override { w_.pre_solve(c); }
  // A joint the engine drops with its body (we remove joints first; this is the safety net).
  void SayGoodbye(b2Joint* j) override {
    if (auto* jw = reinterpret_cast<Joint*>(j->GetUserData().pointer)) jw->b2_ = nullptr;
  }
  void SayGoodbye(b2Fixture*) override {}

 private:
  World& w_;
};

// ---- world ----

World::World(Runtime& rt) : rt_(rt), relay_(std::make_unique<ContactRelay>(*this)) {
  physics_stage_ = rt_.on_stage(Stage::physics, [this](const FrameInfo& fi) {
    if (!b2_ || paused_) return;
    const double frame = 1.0 / rt_.fps();
    double dt = frame;
    if (time_step_ > 0) dt = time_step_;
    else if (time_step_ == 0) dt = fi.delta_ms / 1000.0;
    if (dt <= 0 || dt > 2 * frame) dt = frame;  // first step after a long pause: one frame
    step(dt);
  });
  events_stage_ = rt_.on_stage(Stage::physics_events, [this](const FrameInfo&) {
    deliver_contacts();
    draw_mode_frame(rt_, *this);
  });
}

World::~World() {
  rt_.remove_stage(physics_stage_);
  rt_.remove_stage(events_stage_);
  draw_mode_forget(rt_, *this);
  destroying_ = true;
  for (auto& j : joints_) j->b2_ = nullptr;
  for (auto& b : bodies_) b->b2_ = nullptr;
  b2_.reset();
}

void World::log(const std::string& message) const { log::always("PHYSICS", message); }

bool World::locked() const { return stepping_; }

void World::when_unlocked(std::function<void()> fn) {
  if (locked()) deferred_.push_back(std::move(fn));
  else fn();
}

void World::run_deferred() {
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
  if (no_sleep) no_sleep_ = true;
  b2_->SetAllowSleeping(!no_sleep_);
  paused_ = false;
}

void World::pause() { paused_ = true; }
void World::resume() { paused_ = false; }

void World::stop() {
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
  synced_.clear();
  by_owner_.clear();
  pending_.clear();
  gone_.clear();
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
  if (!(units_per_metre > 0)) {
    log("set_scale: units per metre must be above 0, got " + std::to_string(units_per_metre));
    return;
  }
  if (locked()) {
    when_unlocked([this, units_per_metre] { set_scale(units_per_metre); });
    return;
  }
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
  if (!b2_ || locked()) return;
  game_ran_ = false;
  sync_from_display();
  stepping_ = true;
  b2_->Step(float(seconds), velocity_iterations_, position_iterations_);
  stepping_ = false;
  if (!deferred_.empty()) game_ran_ = true;
  run_deferred();
  sync_to_display();
}

void World::place_from_owner(Body& b, const display::Node& n) {
  b.b2_->SetTransform(in_metres(n.x, n.y, scale_), float(n.rotation / kDeg));
  if (b.b2_->GetType() != b2_staticBody) b.b2_->SetAwake(true);
  Synced& s = synced_[b.sync_index_];
  s.last_x = n.x;
  s.last_y = n.y;
  s.last_rotation = n.rotation;
}

void World::sync_from_display() {
  // Bodies whose owners are gone, or left the tree, go after the pass (that changes bodies_).
  for (std::size_t i = 0; i < synced_.size(); ++i) {
    const Synced& s = synced_[i];
    if (s.removing) continue;
    if (s.node.expired()) {
      if (s.owned) gone_.push_back(bodies_[i]);  // its owner is gone
      continue;
    }
    const display::Node& n = *s.owner;
    if (n.removed()) {
      gone_.push_back(bodies_[i]);
      continue;
    }
    if (n.x != s.last_x || n.y != s.last_y || n.rotation != s.last_rotation) place_from_owner(*bodies_[i], n);
  }
  if (!gone_.empty()) game_ran_ = true;  // dropping their listeners may run the game's destructors
  for (auto& b : gone_) destroy_body_now(b);
  gone_.clear();
}

void World::sync_to_display() {
  if (!game_ran_) {
    // Only the engine ran since the owners were checked before the step: each is there and
    // where its body was put, so the bodies' places are written without reading the owners.
    for (Synced& s : synced_) {
      if (s.removing || !s.owner || s.b2->GetType() == b2_staticBody) continue;
      const b2Vec2 p = s.b2->GetPosition();
      display::Node* n = s.owner;
      n->x = s.last_x = double(p.x) * scale_;
      n->y = s.last_y = double(p.y) * scale_;
      n->rotation = s.last_rotation = double(s.b2->GetAngle()) * kDeg;
    }
    return;
  }
  for (std::size_t i = 0; i < synced_.size(); ++i) {
    Synced& s = synced_[i];
    if (s.removing || s.node.expired()) continue;
    display::Node* n = s.owner;
    if (n->x != s.last_x || n->y != s.last_y || n->rotation != s.last_rotation) {
      place_from_owner(*bodies_[i], *n);  // moved by the game while the world stepped
      continue;
    }
    if (s.b2->GetType() == b2_staticBody) continue;
    const b2Vec2 p = s.b2->GetPosition();
    n->x = double(p.x) * scale_;
    n->y = double(p.y) * scale_;
    n->rotation = double(s.b2->GetAngle()) * kDeg;
    s.last_x = n->x;
    s.last_y = n->y;
    s.last_rotation = n->rotation;
  }
}

}  // namespace engine::physics
