#pragma once
// 2D physics: a thin layer over Box2D that speaks the game's content units.
//
// Units: lengths and positions in content units (converted with the world's units per metre,
// 30 by default); y grows downward as on screen, so a positive angle or angular speed turns
// clockwise on screen; angles in degrees; linear velocities in content units per second,
// angular ones in degrees per second. Gravity is in metres per second squared; density, mass,
// forces, impulses and torques keep Box2D's metric units (kg/m², kg, N, N·s, N·m).
//
// A body is attached to a display object. Body coordinates are the object's x and y in its
// parent. After each step the body's position and angle are written to the object; when the
// game moves or turns the object itself, the body is put there before the next step (or right
// after the running one, when the move happened while the world was stepping).
//
// The world steps once per frame on the runtime's physics stage; contacts found during the step
// are buffered and delivered on the physics-events stage, when bodies may be added and removed.
// Pre-collision listeners run inside the step: there, body removals, moves and type changes are
// deferred until the step ends, and adding bodies or joints is refused. A body removed from a
// collision listener counts as removed at once; the engine lets go of it once delivery ends.
// An owner that is destroyed or taken out of the display tree takes its body with it.
//
// One World per Runtime, made after it and destroyed before it.
//
// Failures never throw: a bad call logs a line ("PHYSICS: ...") and does nothing or returns null.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"

class b2World;
class b2Body;
class b2Joint;
class b2Fixture;
class b2Contact;
struct b2JointDef;

namespace engine::physics {

struct Vec2 {
  double x = 0, y = 0;
};

// Two fixtures touch only when each one's category bits meet the other's mask bits; fixtures
// sharing a negative group index never touch, sharing a positive one always do.
struct Filter {
  std::uint16_t category_bits = 0x0001;
  std::uint16_t mask_bits = 0xFFFF;
  std::int16_t group_index = 0;
};

enum class ShapeKind {
  bounds,   // a box the size of the display object, around its anchor
  circle,   // radius, centred at the offset
  box,      // half width and half height, centred at the offset, turned by angle (degrees)
  polygon,  // flat list x1, y1, x2, y2, ... about the body's origin
  chain,    // flat list of a line of edges; `loop` joins the last point to the first
};

struct FixtureDef {
  ShapeKind kind = ShapeKind::bounds;
  double density = 1;  // 0 on every fixture of a dynamic body gives it a mass of 1 kg
  double friction = 0.3;
  double bounce = 0.2;
  Filter filter;
  bool is_sensor = false;  // reports contacts without a physical response
  double radius = 0;
  double half_width = 0, half_height = 0, angle = 0;
  double offset_x = 0, offset_y = 0;
  std::vector<double> points;
  bool loop = false;
  std::string id;  // the shape table's fixture id

  static FixtureDef circle(double radius, double offset_x = 0, double offset_y = 0);
  static FixtureDef box(double half_width, double half_height, double offset_x = 0, double offset_y = 0,
                        double angle = 0);
  static FixtureDef polygon(std::vector<double> flat);
  static FixtureDef chain(std::vector<double> flat, bool loop = false);
  // Material and filter in one go, for the call site: FixtureDef::circle(25).with(1, 1, 0.5).
  FixtureDef with(double density, double friction, double bounce) const;
  FixtureDef with_filter(Filter f) const;
  FixtureDef sensor(bool on = true) const;
};

enum class BodyType { static_body, dynamic_body, kinematic_body };

struct BodyDef {
  BodyType type = BodyType::dynamic_body;
  bool is_bullet = false;  // continuous collision against other moving bodies
  bool is_fixed_rotation = false;
  bool is_sleeping_allowed = true;
  double linear_damping = 0, angular_damping = 0;
  double gravity_scale = 1;
};

class Body;
class Joint;
class World;
using BodyPtr = std::shared_ptr<Body>;
using JointPtr = std::shared_ptr<Joint>;

enum class Phase { began, ended };

// The two sides of a contact. In a body's own listener `self` is that body; in a world
// listener `self` is the first body of the pair.
struct ContactPair {
  BodyPtr self, other;
  display::NodePtr self_node, other_node;   // the bodies' owners (may be null)
  int self_fixture = 0, other_fixture = 0;  // index in the body's fixture list, from 0
  bool self_is_sensor = false, other_is_sensor = false;
  void swap_sides();
};

// Two fixtures began or ended touching.
struct CollisionEvent : ContactPair {
  Phase phase = Phase::began;
  // Contact points in content coordinates (through the self owner's parent), and the same
  // points in world coordinates (the owners' parent coordinates). At least one point is given:
  // for sensors, and when the engine reports none, the midpoint of the two shapes' closest
  // points, or the centre of their overlap.
  std::vector<Vec2> points;
  std::vector<Vec2> world_points;
  double x() const { return points.empty() ? 0 : points[0].x; }
  double y() const { return points.empty() ? 0 : points[0].y; }
};

// Before two solid fixtures are resolved, each step they touch. Clearing `enabled` lets them
// pass through each other for this step.
struct PreCollisionEvent : ContactPair {
  bool enabled = true;
};

using CollisionListener = std::function<void(const CollisionEvent&)>;
using PreCollisionListener = std::function<void(PreCollisionEvent&)>;

class Body : public std::enable_shared_from_this<Body> {
 public:
  Body(const Body&) = delete;
  Body& operator=(const Body&) = delete;
  ~Body();

  // True once removed (by the game, with its owner, or when the world stopped). Every call
  // below then does nothing and every getter gives 0 or false.
  bool removed() const { return b2_ == nullptr || removing_; }
  display::NodePtr node() const { return node_.lock(); }

  // The body's own contact listeners (one each; assign nullptr to stop listening). They are
  // dropped when the body is removed.
  CollisionListener collision;
  PreCollisionListener pre_collision;

  BodyType type() const;
  void set_type(BodyType t);
  Vec2 position() const;  // world content units
  double rotation() const;  // degrees
  // Moves the body (and its owner). Deferred while the world steps.
  void set_position(double x, double y);
  void set_rotation(double degrees);

  Vec2 linear_velocity() const;  // content units per second
  void set_linear_velocity(double vx, double vy);
  double angular_velocity() const;  // degrees per second
  void set_angular_velocity(double deg_per_s);
  double linear_damping() const;
  void set_linear_damping(double d);
  double angular_damping() const;
  void set_angular_damping(double d);
  double gravity_scale() const;
  void set_gravity_scale(double s);
  bool is_fixed_rotation() const;
  void set_fixed_rotation(bool on);
  bool is_bullet() const;
  void set_bullet(bool on);
  bool is_awake() const;
  void set_awake(bool on);
  bool is_active() const;
  void set_active(bool on);  // an inactive body takes part in nothing; deferred while stepping
  bool is_sleeping_allowed() const;
  void set_sleeping_allowed(bool on);
  double mass() const;  // kg

  // Points are world content coordinates; impulses in N·s, forces in N, torque in N·m,
  // angular impulse in kg·m²/s.
  void apply_linear_impulse(double ix, double iy, double px, double py);
  void apply_angular_impulse(double impulse);
  void apply_force(double fx, double fy, double px, double py);
  void apply_torque(double torque);

  int fixture_count() const { return removed() ? 0 : fixture_count_; }
  bool is_sensor(int fixture) const;
  bool is_sensor() const;  // every fixture is a sensor
  void set_sensor(bool on);  // all fixtures
  void set_sensor(int fixture, bool on);

 private:
  friend class World;
  Body() = default;
  void drop_listeners();
  World* world_ = nullptr;
  b2Body* b2_ = nullptr;
  std::weak_ptr<display::Node> node_;
  const display::Node* node_key_ = nullptr;
  bool removing_ = false;  // removal asked while it could not happen yet
  int fixture_count_ = 0;
  std::size_t sync_index_ = 0;  // its place in the world's bodies_ and synced_
};

enum class JointKind { revolute, prismatic, weld, distance, mouse };

class Joint {
 public:
  Joint(const Joint&) = delete;
  Joint& operator=(const Joint&) = delete;

  bool removed() const { return b2_ == nullptr; }
  JointKind kind() const { return kind_; }
  BodyPtr body_a() const { return a_.lock(); }
  BodyPtr body_b() const { return b_.lock(); }

  // Revolute: degrees and degrees per second; prismatic: content units and units per second.
  void set_limits(double lower, double upper);  // also turns the limits on
  void enable_limits(bool on);
  void enable_motor(bool on);
  void set_motor_speed(double speed);
  void set_max_motor_torque(double torque);  // revolute, N·m
  void set_max_motor_force(double force);    // prismatic, N
  double motor_speed() const;
  double angle() const;        // revolute: degrees turned, clockwise on screen
  double translation() const;  // prismatic: content units along the axis
  // Mouse (touch) joint: the world point the body is pulled to.
  void set_target(double x, double y);
  Vec2 target() const;
  // Spring of the weld, distance and mouse joints; 0 Hz is rigid (weld, distance).
  void set_spring(double frequency_hz, double damping_ratio);
  void set_length(double length);  // distance joint, content units
  double length() const;

 private:
  friend class World;
  Joint() = default;
  World* world_ = nullptr;
  b2Joint* b2_ = nullptr;
  JointKind kind_ = JointKind::revolute;
  std::weak_ptr<Body> a_, b_;
};

enum class RayMode { closest, all };

struct RayFilter {
  bool skip_sensors = false;
  const Body* skip_body = nullptr;
};

struct RayHit {
  BodyPtr body;
  int fixture = 0;
  double x = 0, y = 0;               // world content units
  double normal_x = 0, normal_y = 0;  // unit normal of the surface hit
  double fraction = 0;               // along the ray, 0 at its start and 1 at its end
};

// The outline of one shape, in world content units, for debug drawing.
struct DebugOutline {
  const Body* body = nullptr;
  int fixture = 0;
  BodyType type = BodyType::dynamic_body;
  bool is_sensor = false;
  bool is_awake = false;
  bool closed = true;          // false for an open chain
  std::vector<Vec2> points;    // a circle comes as a polygon of 16 points
};

class World {
 public:
  explicit World(Runtime& rt);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Lifecycle. `start` makes the world (or resumes a paused one); `no_sleep` keeps every body
  // awake. `stop` removes every body and joint and puts the settings back to their defaults.
  void start(bool no_sleep = false);
  void pause();
  void resume();
  void stop();
  bool running() const { return b2_ != nullptr; }
  bool paused() const { return paused_; }

  // Settings (kept while stopped, reset by stop).
  void set_gravity(double gx, double gy);  // m/s², default (0, 9.8)
  Vec2 gravity() const { return gravity_; }
  // Units per metre, default 30. Bodies keep their size in metres and their owner's position.
  void set_scale(double units_per_metre);
  double scale() const { return scale_; }
  // Seconds per step: negative (the default) one fixed step of a frame; 0 the time since the
  // previous frame; positive a fixed step of that length. A step after a long pause is one frame.
  void set_time_step(double seconds);
  double time_step() const { return time_step_; }
  void set_iterations(int velocity, int position);  // default 8 and 3

  double to_metres(double units) const { return units / scale_; }
  double to_units(double metres) const { return metres * scale_; }

  // Bodies. A body starts at its owner's position and rotation; with no fixtures it gets a box
  // the size of its owner. Null (and a log line) when the world is not running or is stepping.
  BodyPtr add_body(const display::NodePtr& owner, const BodyDef& def, const std::vector<FixtureDef>& fixtures = {});
  // Removes the body and, before it, its joints. Deferred while stepping or delivering contacts.
  void remove_body(const BodyPtr& body);
  BodyPtr body_of(const display::Node* owner) const;
  std::size_t body_count() const;

  // Joints, with anchors in world content coordinates. A pivot is a revolute joint.
  JointPtr new_revolute(const BodyPtr& a, const BodyPtr& b, double anchor_x, double anchor_y);
  JointPtr new_pivot(const BodyPtr& a, const BodyPtr& b, double anchor_x, double anchor_y) {
    return new_revolute(a, b, anchor_x, anchor_y);
  }
  JointPtr new_prismatic(const BodyPtr& a, const BodyPtr& b, double anchor_x, double anchor_y, double axis_x,
                         double axis_y);
  JointPtr new_weld(const BodyPtr& a, const BodyPtr& b, double anchor_x, double anchor_y);
  JointPtr new_distance(const BodyPtr& a, const BodyPtr& b, double ax, double ay, double bx, double by);
  // Pulls `body` towards a target point, starting at (x, y). A max force of 0 or less means
  // 1000 times the body's mass.
  JointPtr new_mouse(const BodyPtr& body, double x, double y, double max_force = 0, double frequency_hz = 5,
                     double damping_ratio = 0.7);
  void remove_joint(const JointPtr& joint);
  std::size_t joint_count() const;

  // World contact listeners; the id removes one.
  std::uint64_t add_collision_listener(CollisionListener fn);
  void remove_collision_listener(std::uint64_t id);
  std::uint64_t add_pre_collision_listener(PreCollisionListener fn);
  void remove_pre_collision_listener(std::uint64_t id);

  // Queries in world content coordinates.
  std::vector<RayHit> ray_cast(double x1, double y1, double x2, double y2, RayMode mode = RayMode::closest,
                               const RayFilter& filter = {}) const;
  // Bodies with a fixture whose bounding box overlaps the rectangle.
  std::vector<BodyPtr> query_region(double x1, double y1, double x2, double y2) const;

  // Debug drawing: every shape's outline, and a display layer tracing them with thin
  // rectangles (the layer is emptied first).
  std::vector<DebugOutline> debug_outlines() const;
  void draw_debug(display::Group& layer, double line_width = 1) const;

  // One step and the contact delivery, as the runtime's stages run them.
  void step(double seconds);
  void deliver_contacts();

 private:
  class ContactRelay;
  friend class Body;
  friend class Joint;
  bool locked() const;
  // Runs `fn` now, or after the step when the world is stepping.
  void when_unlocked(std::function<void()> fn);
  void run_deferred();
  void destroy_body_now(const BodyPtr& body);
  void forget_body(const Body& body);  // out of bodies_ and synced_
  void destroy_joint_now(Joint* joint);
  bool create_fixture(Body& body, const display::Node* owner, const FixtureDef& def, int index);
  void sync_from_display();
  void sync_to_display();
  void place_from_owner(Body& body, const display::Node& owner);
  void ensure_mass(Body& body);
  BodyPtr body_ptr(b2Body* b) const;
  int fixture_index(b2Fixture* f) const;
  bool fill_pair(ContactPair& pair, b2Contact* contact) const;
  template <class Fn>
  void guarded(const char* what, Fn&& fn);
  void buffer_contact(b2Contact* contact, Phase phase);
  void pre_solve(b2Contact* contact);
  // At most two points (a manifold's); the count is returned.
  int contact_points(b2Contact* contact, bool use_manifold, Vec2 out[2]) const;
  JointPtr add_joint(b2JointDef* def, JointKind kind, const BodyPtr& a, const BodyPtr& b);
  bool joint_ready(const char* name, const BodyPtr& a, const BodyPtr& b) const;
  b2Body* ground();
  void reset_settings();
  void log(const std::string& message) const;

  Runtime& rt_;
  std::uint64_t physics_stage_ = 0, events_stage_ = 0;
  std::unique_ptr<b2World> b2_;
  std::unique_ptr<ContactRelay> relay_;
  b2Body* ground_ = nullptr;
  std::vector<BodyPtr> bodies_;
  // What the display sync reads of each body, flat and in the order of bodies_: a frame's two
  // passes stream through this array instead of visiting every body object.
  struct Synced {
    std::weak_ptr<display::Node> node;
    display::Node* owner = nullptr;  // the same object, valid while node has not expired
    b2Body* b2 = nullptr;
    double last_x = 0, last_y = 0, last_rotation = 0;  // the owner's values at the last sync
    bool owned = false;     // made for an owner
    bool removing = false;  // the body's removal waits for the step to end
  };
  std::vector<Synced> synced_;
  std::unordered_map<const display::Node*, std::weak_ptr<Body>> by_owner_;
  std::vector<JointPtr> joints_;
  // A contact as buffered during the step: the pair and up to two world points, so buffering
  // allocates nothing once the buffers have grown.
  struct PendingContact {
    ContactPair pair;  // self = the pair's first body
    Phase phase = Phase::began;
    Vec2 points[2];
    int count = 0;
  };
  std::vector<PendingContact> pending_;
  std::vector<PendingContact> delivering_now_;  // the batch being delivered; keeps its room
  CollisionEvent first_, second_;               // reused for each delivered contact
  std::vector<BodyPtr> gone_;                   // scratch: bodies whose owners went
  std::vector<std::function<void()>> deferred_;
  std::vector<std::pair<std::uint64_t, CollisionListener>> listeners_;
  std::vector<std::pair<std::uint64_t, PreCollisionListener>> pre_listeners_;
  std::vector<std::pair<std::uint64_t, CollisionListener>> listeners_now_;  // scratch: those called now
  std::uint64_t next_listener_ = 1;
  bool paused_ = false;
  bool delivering_ = false;
  bool stepping_ = false;
  bool destroying_ = false;
  bool game_ran_ = false;  // the game's code may have run since the sync before this step
  Vec2 gravity_{0, 9.8};
  double scale_ = 30;
  double time_step_ = -1;
  int velocity_iterations_ = 8, position_iterations_ = 3;
  bool no_sleep_ = false;
};

}  // namespace engine::physics
