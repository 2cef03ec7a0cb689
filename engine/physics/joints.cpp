// Joints between bodies (pivot, slider, weld, distance, mouse) and their limits, motors and springs.
#include "engine/physics/physics.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/physics/b2_glue.hpp"

namespace engine::physics {

// ---- joints ----

b2Body* World::ground() {
  // The body is created at first use and has no Body behind it: it serves as the fixed end of
  // mouse joints. Callers have to check b2_ first, as it is dereferenced here.
  if (!ground_) {
    b2BodyDef bd;
    ground_ = b2_->CreateBody(&bd);
  }
  return ground_;
}

bool World::joint_ready(const char* name, const BodyPtr& a, const BodyPtr& b) const {
  std::string why;
  // The world is tested first and the pointers before their use, and one reason is logged: the
  // first that applies.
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
  // CreateJoint copies from the definition, so the back pointer has to be set before it. It is a
  // raw pointer; joints_ keeps the Joint alive for as long as the engine's joint exists.
  def->userData.pointer = reinterpret_cast<uintptr_t>(j.get());
  j->b2_ = b2_->CreateJoint(def);
  joints_.push_back(j);
  return j;
}

JointPtr World::new_revolute(const BodyPtr& a, const BodyPtr& b, double ax, double ay) {
  if (!joint_ready("new_revolute", a, b)) return nullptr;
  b2RevoluteJointDef jd;
  // Initialize turns the shared world anchor into one local anchor per body and takes the current
  // angle between them as zero, so both bodies should be in place before the joint is made.
  jd.Initialize(a->b2_, b->b2_, in_metres(ax, ay, scale_));
  return add_joint(&jd, JointKind::revolute, a, b);
}

JointPtr World::new_prismatic(const BodyPtr& a, const BodyPtr& b, double ax, double ay, double axis_x,
                              double axis_y) {
  if (!joint_ready("new_prismatic", a, b)) return nullptr;
  const double len = std::hypot(axis_x, axis_y);
  // Rejects a zero axis, which can't be normalised, and NaN as well. An axis of (3, 4) has length
  // 5 and is passed on as (0.6, 0.8).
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
  jd.Initialize(a->b2_, b->b2_, in_metres(ax, ay, scale_),
                in_metres(bx, by, scale_));
  jd.minLength = jd.maxLength = jd.length;  // a rigid rod until given a spring
  return add_joint(&jd, JointKind::distance, a, b);
}

JointPtr World::new_mouse(const BodyPtr& body, double x, double y, double max_force, double frequency_hz,
                          double damping_ratio) {
  // Repeats the checks of joint_ready, which can't be used here because it demands two bodies.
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
  // A max_force of 0 or less selects a default that grows with the body: 2 kg gives 2000.
  jd.maxForce = float(max_force > 0 ? max_force : 1000.0 * body->b2_->GetMass());
  // Stiffness and damping are computed from the masses, and the static ground has none, so the
  // body's own mass counts.
  b2LinearStiffness(jd.stiffness, jd.damping, float(frequency_hz), float(damping_ratio), jd.bodyA, jd.bodyB);
  // A sleeping body isn't simulated, so it would not move towards the target.
  body->b2_->SetAwake(true);
  return add_joint(&jd, JointKind::mouse, nullptr, body);
}

void World::remove_joint(const JointPtr& joint) {
  if (!joint || joint->removed() || joint->world_ != this) return;
  if (locked()) {
    // The closure holds the joint by shared pointer, so it survives until the step is over.
    deferred_.push_back([this, joint] { destroy_joint_now(joint.get()); });
    return;
  }
  destroy_joint_now(joint.get());
}

void World::destroy_joint_now(Joint* joint) {
  // A joint can be queued for removal twice, or go with its body first; the second call ends here.
  if (!joint->b2_ || !b2_) return;
  b2_->DestroyJoint(joint->b2_);
  joint->b2_ = nullptr;
  // This may release the last reference, so joint must not be used after it.
  std::erase_if(joints_, [joint](const JointPtr& p) { return p.get() == joint; });
}

std::size_t World::joint_count() const {
  return std::size_t(std::count_if(joints_.begin(), joints_.end(), [](const JointPtr& j) { return !j->removed(); }));
}

// ---- joint ----

void Joint::set_limits(double lower, double upper) {
  if (removed()) return;
  // Limits given in reverse are swapped, as the engine wants lower <= upper. They are degrees for
  // a revolute joint and content units for a prismatic one; other kinds ignore the call.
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
  // Degrees per second become radians per second here, and content units per second become metres
  // per second below.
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
    // A frequency of 0 or less leaves k and d at 0, which makes the weld rigid.
    if (frequency_hz > 0) b2AngularStiffness(k, d, float(frequency_hz), float(damping_ratio), a, b);
    static_cast<b2WeldJoint*>(b2_)->SetStiffness(k);
    static_cast<b2WeldJoint*>(b2_)->SetDamping(d);
  } else if (kind_ == JointKind::distance) {
    auto* j = static_cast<b2DistanceJoint*>(b2_);
    if (frequency_hz > 0) {
      b2LinearStiffness(k, d, float(frequency_hz), float(damping_ratio), a, b);
      // A spring must be free to stretch, so the range that held the rod at one length is opened.
      j->SetMinLength(0);
      j->SetMaxLength(FLT_MAX);
    } else {
      // Without a spring, equal limits hold the joint at its rest length again.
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
  if (j->GetStiffness() <= 0) {
    // The engine clamps the minimum to the current maximum, so the maximum is raised first. For a
    // rod of 2 m set to 5 m it becomes 5, then the minimum 5; in the reverse case, 5 to 2, the
    // maximum stays at 5 until the last line lowers it.
    j->SetMaxLength(std::max(len, j->GetMaxLength()));
    j->SetMinLength(len);
    j->SetMaxLength(len);
  }
}

double Joint::length() const {
  if (removed() || kind_ != JointKind::distance) return 0;
  return double(static_cast<b2DistanceJoint*>(b2_)->GetLength()) * world_->scale_;
}

}  // namespace engine::physics
