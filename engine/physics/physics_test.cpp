/*
 * Drives a physics world through simulated frames and checks what reaches the display objects, the
 * event listeners and the log. Each test puts rectangles in a group, attaches bodies to them, runs
 * frames, then compares positions in content units with values worked out by hand. Data flows both
 * ways: a step writes body positions to their objects, and a move made on an object is taken over
 * by its body. Unless a test changes them, gravity is 9.8 downwards and the scale is 30 units per
 * metre, and stopping a world brings both defaults back.
 */
#include "engine/physics/physics.hpp"
#include "engine/physics/draw_mode.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/testing/harness.hpp"

namespace {

using namespace engine::physics;
using engine::display::Group;
using engine::display::NodePtr;
using engine::display::Rect;

// Member order matters here: clock and rt point into harness, and logs refers to a member of log,
// so both owners are declared first. Destruction runs in reverse, so the world goes while the
// runtime it was built on still exists.
class PhysicsWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    // The world has to be started before a test adds bodies, because add_body on a stopped world
    // returns nothing.
    world = std::make_unique<World>(*rt);
    world->start();
    root = std::make_shared<Group>();
  }

  void frames(int n) { harness.frames(n); }
  // Gives the object a parent as well as a position, since a body is removed once its object
  // leaves its group. The body sits centred on x and y: an object at y 50 with height 10 has its
  // top edge at 45.
  NodePtr node(double x, double y, double w = 10, double h = 10) {
    auto r = std::make_shared<Rect>(w, h);
    r->x = x;
    r->y = y;
    root->insert(r);
    return r;
  }
  bool logged(const std::string& part) const { return log.logged(part); }

  engine::testing::LogCapture log;
  std::vector<std::string>& logs = log.lines;
  engine::testing::Harness harness;
  engine::ManualClock* clock = &harness.clock();
  engine::Runtime* rt = &harness.rt();
  std::unique_ptr<World> world;
  std::shared_ptr<Group> root;
};

// A plain BodyDef is already dynamic; fixed() has to change the type.
BodyDef dynamic() { return BodyDef{}; }
BodyDef fixed() {
  BodyDef d;
  d.type = BodyType::static_body;
  return d;
}

TEST_F(PhysicsWorld, UnitsRoundTripAtEachScale) {
  for (double scale : {30.0, 100.0}) {
    SCOPED_TRACE(scale);
    // stop() resets scale and gravity, so both are set again on each pass and before the body is
    // made.
    world->stop();
    world->set_scale(scale);
    world->set_gravity(0, 0);
    world->start();
    EXPECT_DOUBLE_EQ(world->to_units(world->to_metres(123.0)), 123.0);
    EXPECT_DOUBLE_EQ(world->to_metres(scale), 1.0);
    auto n = node(150, 90);
    n->rotation = 30;
    auto b = world->add_body(n, dynamic(), {FixtureDef::circle(5)});
    ASSERT_TRUE(b);
    EXPECT_NEAR(b->position().x, 150, 1e-3);
    EXPECT_NEAR(b->position().y, 90, 1e-3);
    EXPECT_NEAR(b->rotation(), 30, 1e-4);
    b->set_linear_velocity(60, -30);
    b->set_angular_velocity(90);
    EXPECT_NEAR(b->linear_velocity().x, 60, 1e-3);
    EXPECT_NEAR(b->angular_velocity(), 90, 1e-3);
    frames(60);  // one second at 60 units/s right, 30 up, 90 degrees clockwise
    // From (150, 90) at 30 degrees: 150 + 60 = 210, 90 - 30 = 60 and 30 + 90 = 120. The results
    // are the same at both scales because speeds are given in content units, not metres.
    EXPECT_NEAR(n->x, 210, 0.05);
    EXPECT_NEAR(n->y, 60, 0.05);
    EXPECT_NEAR(n->rotation, 120, 0.05);
  }
}

TEST_F(PhysicsWorld, BodyFallsHalfGTSquared) {
  auto n = node(100, 0);
  auto b = world->add_body(n, dynamic(), {FixtureDef::box(5, 5)});
  frames(60);
  // 0.5 * 9.8 * 30 = 147 units. The 3 percent margin (about 4.4) leaves room for stepping: 60
  // steps that each move by the newly updated speed would give 147 * 61 / 60, about 149.5.
  const double expected = 0.5 * 9.8 * 1.0 * 30;  // one second, in content units
  EXPECT_NEAR(n->y, expected, expected * 0.03);
  EXPECT_NEAR(b->linear_velocity().y, 9.8 * 30, 1.0);
  EXPECT_NEAR(n->x, 100, 1e-4);
}

// Both bodies carry the same filter, so the outcome doesn't depend on which one is tested first.
TEST_F(PhysicsWorld, GroupIndexOverridesCategoryAndMask) {
  struct Case {
    std::int16_t group;
    std::uint16_t category, mask;
    bool touch;
  };
  // A shared negative group blocks contact although category 1 passes mask 0xFFFF. A shared
  // positive group forces it although 2 & 4 is 0. With group 0 the masks decide: 2 & 4 is 0, so no
  // contact, and 1 & 1 is 1, so contact.
  for (const Case c : {Case{-1, 1, 0xFFFF, false}, Case{2, 2, 4, true}, Case{0, 2, 4, false}, Case{0, 1, 1, true}}) {
    SCOPED_TRACE(c.group);
    // Restarting clears the bodies of the previous case, which would otherwise overlap the new
    // pair. It also restores gravity, hence the call that follows.
    world->stop();
    world->start();
    world->set_gravity(0, 0);
    // Filter takes category, mask, group, whereas Case lists the group first.
    Filter f{c.category, c.mask, c.group};
    // box() takes half sizes, so these boxes are 20 wide and with centres 15 apart they overlap by
    // 5 from the first step.
    auto a = world->add_body(node(0, 0), dynamic(), {FixtureDef::box(10, 10).with_filter(f)});
    auto b = world->add_body(node(15, 0), dynamic(), {FixtureDef::box(10, 10).with_filter(f)});
    int began = 0;
    a->collision = [&](const CollisionEvent& e) { began += e.phase == Phase::began; };
    frames(2);
    EXPECT_EQ(began > 0, c.touch);
  }
}

TEST_F(PhysicsWorld, SensorsMeetSensorsWithBeganEndedAndAPoint) {
  world->set_gravity(0, 0);
  auto a = world->add_body(node(0, 0), dynamic(), {FixtureDef::circle(10).sensor()});
  auto n = node(100, 0);
  auto b = world->add_body(n, dynamic(), {FixtureDef::circle(10).sensor()});
  // The circles touch when their centres are 20 apart, after 80 units or about 0.27 s, and part
  // after 120 units or 0.4 s. One second therefore covers the whole passage and gives exactly one
  // began and one ended.
  b->set_linear_velocity(-300, 0);
  std::vector<CollisionEvent> seen;
  a->collision = [&](const CollisionEvent& e) { seen.push_back(e); };
  frames(60);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].phase, Phase::began);
  EXPECT_EQ(seen[1].phase, Phase::ended);
  EXPECT_EQ(seen[0].other, b);
  EXPECT_EQ(seen[0].other_node, n);
  EXPECT_TRUE(seen[0].self_is_sensor && seen[0].other_is_sensor);
  ASSERT_FALSE(seen[0].points.empty());
  // At first touch a's edge is at x 10 and b's centre near 20, so the point falls close to 10.
  EXPECT_GT(seen[0].x(), 0);  // between the two centres as they meet
  EXPECT_LT(seen[0].x(), 25);
  EXPECT_NEAR(seen[0].y(), 0, 1);
}

TEST_F(PhysicsWorld, FixtureIndicesOnEachSideAndContentPoints) {
  world->set_gravity(0, 0);
  auto layer = std::make_shared<Group>();
  layer->x = 1000;  // content coordinates differ from world coordinates by this offset
  root->insert(layer);
  auto na = std::make_shared<Rect>(10, 10);
  auto nb = std::make_shared<Rect>(10, 10);
  nb->x = 60;
  layer->insert(na);
  layer->insert(nb);
  // Fixture 2 of a reaches out to the right; only it meets fixture 1 of b.
  auto a = world->add_body(na, fixed(), {FixtureDef::circle(2, 0, -30), FixtureDef::circle(2, 0, 30),
                                          FixtureDef::box(5, 5, 50, 0)});
  // Fixture indices count from 0 in list order. The third box of a spans x 45 to 55 and b's box
  // spans 55 to 65, so they meet at 55, while the small circles stay far apart.
  auto b = world->add_body(nb, dynamic(), {FixtureDef::circle(2, 0, 30), FixtureDef::box(5, 5)});
  std::vector<CollisionEvent> on_a, on_b, on_world;
  a->collision = [&](const CollisionEvent& e) { on_a.push_back(e); };
  b->collision = [&](const CollisionEvent& e) { on_b.push_back(e); };
  world->add_collision_listener([&](const CollisionEvent& e) { on_world.push_back(e); });
  b->set_linear_velocity(-30, 0);
  frames(20);
  ASSERT_FALSE(on_a.empty());
  ASSERT_FALSE(on_b.empty());
  ASSERT_FALSE(on_world.empty());
  // Each listener sees the contact from its own body's side, so self and other swap between on_a
  // and on_b.
  EXPECT_EQ(on_a[0].self_fixture, 2);
  EXPECT_EQ(on_a[0].other_fixture, 1);
  EXPECT_EQ(on_b[0].self_fixture, 1);
  EXPECT_EQ(on_b[0].other_fixture, 2);
  EXPECT_EQ(on_b[0].self, b);
  ASSERT_FALSE(on_a[0].points.empty());
  // World coordinates are those of the group that holds the objects, and content coordinates add
  // the layer's offset: about 55 in the world is 1055 in content.
  EXPECT_NEAR(on_a[0].points[0].x - on_a[0].world_points[0].x, 1000, 1e-6);
  EXPECT_NEAR(on_a[0].world_points[0].x, 55, 1.0);  // the face of a's third fixture
}

TEST_F(PhysicsWorld, RemovalInsideCallbacksIsDeferred) {
  world->set_gravity(0, 0);
  auto a = world->add_body(node(0, 0), dynamic(), {FixtureDef::box(10, 10)});
  auto b = world->add_body(node(15, 0), dynamic(), {FixtureDef::box(10, 10)});
  int b_heard = 0, world_heard = 0;
  a->collision = [&](const CollisionEvent& e) {
    if (e.phase != Phase::began) return;
    // The removal has two stages: the handle reports removed immediately, but the body is kept so
    // that b's listener and the world listener, which may run later, still get this event. That is
    // why both counts below must be 1.
    world->remove_body(a);
    EXPECT_TRUE(a->removed());  // gone for the game at once
    EXPECT_EQ(world->body_count(), 2u);  // the engine's body stays until delivery ends
  };
  b->collision = [&](const CollisionEvent& e) { b_heard += e.phase == Phase::began; };
  world->add_collision_listener([&](const CollisionEvent& e) { world_heard += e.phase == Phase::began; });
  frames(1);
  EXPECT_EQ(b_heard, 1);
  EXPECT_EQ(world_heard, 1);
  EXPECT_EQ(world->body_count(), 1u);

  // Inside the step (pre-collision) removals and moves wait for the step to end.
  auto c = world->add_body(node(100, 0), dynamic(), {FixtureDef::box(10, 10)});
  // Centres 15 apart with half widths of 10 overlap, so pre-collision fires in the next step. The
  // leftover b near x 15 is too far away to take part.
  auto d = world->add_body(node(115, 0), dynamic(), {FixtureDef::box(10, 10)});
  bool asked = false;
  c->pre_collision = [&](PreCollisionEvent& e) {
    // The guard makes the requests once, however many times the listener is called.
    if (asked) return;
    asked = true;
    e.enabled = false;
    world->remove_body(d);
    c->set_position(300, 300);
    // Removals and moves made during a step are put off, but a new body is refused outright, as
    // the caller needs a handle straight away.
    EXPECT_FALSE(world->add_body(node(0, 0), dynamic()));  // refused while stepping
  };
  frames(1);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(d->removed());
  EXPECT_EQ(world->body_count(), 2u);  // b and c
  EXPECT_NEAR(c->position().x, 300, 1e-3);
  EXPECT_NEAR(c->node()->y, 300, 1e-3);
}

TEST_F(PhysicsWorld, PositiveMotorTurnsClockwiseOnScreen) {
  world->set_gravity(0, 0);
  auto hub = world->add_body(node(100, 100), fixed(), {FixtureDef::circle(2)});
  auto wheel_node = node(100, 100);
  auto wheel = world->add_body(wheel_node, dynamic(), {FixtureDef::circle(20)});
  auto j = world->new_revolute(hub, wheel, 100, 100);
  ASSERT_TRUE(j);
  j->enable_motor(true);
  j->set_max_motor_torque(1000);
  j->set_motor_speed(90);
  EXPECT_NEAR(j->motor_speed(), 90, 1e-3);
  frames(60);
  EXPECT_NEAR(wheel_node->rotation, 90, 3);
  EXPECT_NEAR(j->angle(), 90, 3);
  // A point that started right of the centre is now below it: clockwise on a y-down screen.
  double px, py;
  // Local (20, 0) turned by 90 degrees becomes (0, 20), which from the centre (100, 100) gives
  // (100, 120).
  wheel_node->local_to_content(20, 0, px, py);
  EXPECT_NEAR(px, 100, 1.5);
  EXPECT_NEAR(py, 120, 1.5);
  // Limits are in degrees too: the motor pushes on against the upper one in vain.
  j->set_limits(-10, 120);
  // Another second at 90 degrees per second would take the angle to 180; the limit holds it at
  // 120.
  frames(60);
  EXPECT_NEAR(j->angle(), 120, 1);
}

TEST_F(PhysicsWorld, PrismaticStaysWithinLimits) {
  auto base = world->add_body(node(0, 0), fixed(), {FixtureDef::circle(2)});
  auto slider_node = node(0, 0);
  auto slider = world->add_body(slider_node, dynamic(), {FixtureDef::box(5, 5)});
  // The anchor is (0, 0) and the axis (1, 0), so translation equals the slider's x.
  auto j = world->new_prismatic(base, slider, 0, 0, 1, 0);
  ASSERT_TRUE(j);
  j->set_limits(-5, 20);
  // At 600 units per second the slider covers 10 units a frame and would pass the limit of 20 in
  // the third one.
  slider->set_linear_velocity(600, 0);
  double max_x = 0;
  for (int i = 0; i < 60; ++i) {
    frames(1);
    // Tracking the maximum after each frame catches an overshoot that a check of the final
    // position alone would miss.
    max_x = std::max(max_x, slider_node->x);
    slider->apply_force(50, 0, slider_node->x, slider_node->y);
  }
  EXPECT_LE(max_x, 20.5);
  EXPECT_NEAR(j->translation(), 20, 0.5);
  EXPECT_NEAR(slider_node->y, 0, 0.1);  // gravity pulls across the axis in vain
}

TEST_F(PhysicsWorld, RayCastsFirstAllAndFiltered) {
  auto sensor = world->add_body(node(50, 0), fixed(), {FixtureDef::box(5, 20).sensor()});
  auto wall = world->add_body(node(100, 0), fixed(), {FixtureDef::box(5, 20)});
  // A ray stops at the closest hit by default and sensors count. The sensor's centre is 50 and its
  // half width 5, so the hit is at 45, with the normal pointing back towards the ray's start.
  auto first = world->ray_cast(0, 0, 200, 0);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].body, sensor);
  EXPECT_NEAR(first[0].x, 45, 0.1);
  EXPECT_NEAR(first[0].normal_x, -1, 1e-3);

  auto past_sensor = world->ray_cast(0, 0, 200, 0, RayMode::closest, {.skip_sensors = true});
  ASSERT_EQ(past_sensor.size(), 1u);
  EXPECT_EQ(past_sensor[0].body, wall);
  EXPECT_NEAR(past_sensor[0].x, 95, 0.1);
  // The fraction is measured along the whole ray: 95 of 200 units is 0.475.
  EXPECT_NEAR(past_sensor[0].fraction, 95.0 / 200, 1e-3);

  auto past_body = world->ray_cast(0, 0, 200, 0, RayMode::closest, {.skip_body = sensor.get()});
  ASSERT_EQ(past_body.size(), 1u);
  EXPECT_EQ(past_body[0].body, wall);

  // Hits come back ordered from the ray's start, so the sensor precedes the wall.
  auto all = world->ray_cast(0, 0, 200, 0, RayMode::all);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].body, sensor);
  EXPECT_EQ(all[1].body, wall);
  // The boxes reach down to y 20, so a ray at y 50 passes below both.
  EXPECT_TRUE(world->ray_cast(0, 50, 200, 50).empty());

  // The region spans x 40 to 60 and meets the sensor at 45 to 55, but not the wall, which begins
  // at 95.
  auto region = world->query_region(40, -5, 60, 5);
  ASSERT_EQ(region.size(), 1u);
  EXPECT_EQ(region[0], sensor);
}

TEST_F(PhysicsWorld, MovedByPositionLandsWhereItWasPut) {
  world->set_gravity(0, 0);
  auto n = node(0, 0);
  auto b = world->add_body(n, dynamic(), {FixtureDef::circle(5)});
  frames(1);
  // The body isn't told of this move; the next frame has to notice that the object has changed and
  // carry the body along, not write the old position back.
  n->x = 200;  // the game moves the object, as a tween or a drag would
  n->y = 50;
  n->rotation = 45;
  frames(1);
  EXPECT_NEAR(b->position().x, 200, 1e-3);
  EXPECT_NEAR(b->position().y, 50, 1e-3);
  EXPECT_NEAR(b->rotation(), 45, 1e-3);
  EXPECT_NEAR(n->x, 200, 1e-3);

  // With gravity the body falls on from the new place, not from the old one.
  world->set_gravity(0, 9.8);
  n->x = 400;
  n->y = 0;
  frames(1);
  EXPECT_NEAR(n->x, 400, 1e-3);
  EXPECT_GT(n->y, 0);
  // One frame of gravity from rest moves it 9.8 * 30 / 3600, about 0.08 units, so a larger drop
  // would mean it kept another position or speed.
  EXPECT_LT(n->y, 1);
  // set_position updates the object immediately: no frame runs before the checks.
  b->set_position(-50, -60);
  EXPECT_DOUBLE_EQ(n->x, -50);
  EXPECT_NEAR(b->position().y, -60, 1e-3);
}

// Bodies after a removed one keep following their own owners, and a move made by the game
// inside the step (from a pre-collision listener, straight on the object) is where it lands.
TEST_F(PhysicsWorld, OwnersFollowTheirBodiesAfterRemovalsAndMovesInsideTheStep) {
  world->set_gravity(0, 0);
  std::vector<NodePtr> nodes;
  std::vector<BodyPtr> bodies;
  for (int i = 0; i < 5; ++i) {
    nodes.push_back(node(100.0 * i, 0));
    bodies.push_back(world->add_body(nodes.back(), dynamic(), {FixtureDef::circle(5)}));
    // Distinct speeds of 10 to 50 expose any mix-up between bodies and objects. Movement is along
    // y alone with 100 units between columns, so they don't collide.
    bodies.back()->set_linear_velocity(0, 10.0 * (i + 1));
  }
  world->remove_body(bodies[1]);
  nodes[3]->remove_self();  // goes with its owner at the next step
  frames(30);
  EXPECT_EQ(world->body_count(), 3u);
  for (int i : {0, 2, 4}) {
    EXPECT_NEAR(nodes[i]->x, 100.0 * i, 1e-3) << i;
    EXPECT_NEAR(nodes[i]->y, bodies[i]->position().y, 1e-9) << i;
    EXPECT_NEAR(nodes[i]->y, 10.0 * (i + 1) * 0.5, 0.2) << i;  // half a second at its own speed
  }
  // The game moves bodies after the removed ones: each lands where it was put.
  nodes[4]->x = 700;
  bodies[2]->set_position(250, 40);
  frames(1);
  EXPECT_NEAR(bodies[4]->position().x, 700, 1e-3);
  EXPECT_NEAR(bodies[2]->position().x, 250, 1e-3);
  EXPECT_NEAR(nodes[2]->x, 250, 1e-3);
  EXPECT_NEAR(nodes[0]->x, 0, 1e-3);

  // Two bodies meet; their listener moves one's object straight, inside the step.
  auto a = world->add_body(node(0, 300), dynamic(), {FixtureDef::box(10, 10)});
  auto b = world->add_body(node(8, 300), dynamic(), {FixtureDef::box(10, 10)});
  bool moved = false;
  a->pre_collision = [&](PreCollisionEvent&) {
    if (moved) return;
    moved = true;
    // Written to the object while the step is running; when the step publishes its results it must
    // not overwrite this with the body's old position.
    a->node()->x = -400;
  };
  frames(1);
  EXPECT_TRUE(moved);
  EXPECT_NEAR(a->node()->x, -400, 1e-3);
  EXPECT_NEAR(a->position().x, -400, 1e-3);
  // A second frame shows that the body itself took the move, since a stale one would pull the
  // object back. The wider margin allows for some drift.
  frames(1);
  EXPECT_NEAR(a->node()->x, -400, 0.5);  // and it stays there
}

TEST_F(PhysicsWorld, DensityZeroGivesMassOne) {
  auto n = node(0, 0);
  auto b = world->add_body(n, dynamic(), {FixtureDef::box(10, 10).with(0, 0, 0)});
  EXPECT_DOUBLE_EQ(b->mass(), 1.0);
  b->set_fixed_rotation(true);  // the engine recomputes the mass here
  EXPECT_DOUBLE_EQ(b->mass(), 1.0);
  frames(10);
  EXPECT_GT(n->y, 1);  // it falls like any other body
  // Density 500 on a circle of radius 5 at 100 units per metre weighs about 3.93 kg.
  world->stop();
  world->set_scale(100);
  world->start();
  // The radius is 0.05 m, so the area is about 0.00785 square metres, and times 500 that is 3.93
  // kg.
  auto ball = world->add_body(node(0, 0), dynamic(), {FixtureDef::circle(5).with(500, 0, 0)});
  EXPECT_NEAR(ball->mass(), 3.93, 0.01);
  ball->apply_linear_impulse(10, 0, 0, 0);
  // An impulse of 10 on 3.927 kg gives 2.546 m/s, or 254.6 units at this scale. It shows in the
  // velocity without a step.
  EXPECT_NEAR(ball->linear_velocity().x, 254.6, 0.5);
}

TEST_F(PhysicsWorld, SensorFlagChangesAtRunTime) {
  auto floor = world->add_body(node(0, 100), fixed(), {FixtureDef::box(100, 5)});
  auto n = node(0, 50);
  auto ball = world->add_body(n, dynamic(), {FixtureDef::circle(5)});
  frames(60);
  // The floor's top is at 100 - 5 = 95 and the ball's radius is 5, so it rests at 90. The 40 unit
  // drop takes about 0.52 s, well within the 60 frames.
  EXPECT_NEAR(n->y, 90, 1);  // resting on the floor
  EXPECT_FALSE(floor->is_sensor());
  floor->set_sensor(true);
  EXPECT_TRUE(floor->is_sensor(0));
  frames(30);
  // Half a second of free fall is about 37 units, from 90 to roughly 127. The ball must start
  // moving again although it was at rest when the floor changed.
  EXPECT_GT(n->y, 110);  // fell through
  (void)ball;
}

TEST_F(PhysicsWorld, CallsOnARemovedBodyDoNothingAndJointsGoFirst) {
  auto a = world->add_body(node(0, 0), fixed(), {FixtureDef::circle(2)});
  auto b = world->add_body(node(10, 0), dynamic(), {FixtureDef::circle(5)});
  auto j = world->new_weld(a, b, 5, 0);
  ASSERT_TRUE(j);
  EXPECT_EQ(world->joint_count(), 1u);
  // Removing a body takes its joints along, so j must report removed without a remove_joint call.
  world->remove_body(b);
  EXPECT_TRUE(b->removed());
  EXPECT_TRUE(j->removed());
  EXPECT_EQ(world->joint_count(), 0u);
  // Handles outlive what they refer to: from here writes are ignored and reads give zero.
  b->set_linear_velocity(10, 10);
  b->apply_linear_impulse(1, 1, 0, 0);
  b->set_position(5, 5);
  b->set_type(BodyType::static_body);
  b->set_sensor(true);
  j->set_motor_speed(10);
  EXPECT_EQ(b->linear_velocity().x, 0);
  EXPECT_EQ(b->mass(), 0);
  EXPECT_EQ(b->fixture_count(), 0);
  // A second removal is harmless, as the final count of 1 (body a) confirms.
  world->remove_body(b);
  EXPECT_FALSE(world->new_revolute(a, b, 0, 0));
  EXPECT_TRUE(logged("PHYSICS: new_revolute"));
  frames(2);
  EXPECT_EQ(world->body_count(), 1u);
}

TEST_F(PhysicsWorld, RemovedBodyLetsGoOfItsListeners) {
  std::weak_ptr<Body> weak;
  {
    auto b = world->add_body(node(0, 0), dynamic(), {FixtureDef::circle(5)});
    b->collision = [b](const CollisionEvent&) {};  // the body holds itself through its listener
    weak = b;
    world->remove_body(b);
  }
  // Checked after the block, where the local b is gone too. Removal must already have dropped the
  // listener, as no frame runs here.
  EXPECT_TRUE(weak.expired());
}

TEST_F(PhysicsWorld, BodyGoesWithItsOwner) {
  auto n = node(0, 0);
  auto b = world->add_body(n, dynamic());  // a box the size of the object
  EXPECT_EQ(world->body_of(n.get()), b);
  EXPECT_FALSE(world->add_body(n, dynamic()));  // one body per object
  n->remove_self();
  frames(1);
  EXPECT_TRUE(b->removed());
  EXPECT_EQ(world->body_count(), 0u);
  // n still keeps the object alive, so its pointer remains valid as a key, but no body is listed
  // under it any more.
  EXPECT_FALSE(world->body_of(n.get()));
}

TEST_F(PhysicsWorld, PauseResumeStopAndDefaults) {
  auto n = node(0, 0);
  world->add_body(n, dynamic(), {FixtureDef::circle(5)});
  world->pause();
  frames(10);
  EXPECT_EQ(n->y, 0);
  world->resume();
  world->set_time_step(0);  // steps follow the frame time
  // A full five second step would drop the body by thousands of units. The bound of 0.2 fits a
  // single frame, which gives about 0.08.
  clock->advance(5000);  // a long pause: the next step is one frame
  rt->frame();
  EXPECT_GT(n->y, 0);
  EXPECT_LT(n->y, 0.2);

  world->set_gravity(0, 3);
  world->set_scale(60);
  world->set_iterations(4, 2);
  // stop() discards the bodies as well as the settings changed above.
  world->stop();
  EXPECT_FALSE(world->running());
  EXPECT_EQ(world->body_count(), 0u);
  EXPECT_EQ(world->scale(), 30);
  EXPECT_EQ(world->gravity().y, 9.8);
  EXPECT_EQ(world->time_step(), -1);
  EXPECT_FALSE(world->add_body(node(0, 0), dynamic()));
  // A scale of 0 would leave no way to convert units to metres; it is logged and the previous
  // value stays.
  world->set_scale(0);
  EXPECT_TRUE(logged("units per metre"));
  EXPECT_EQ(world->scale(), 30);
}

TEST_F(PhysicsWorld, ScaleChangeKeepsOwnersInPlace) {
  world->set_gravity(0, 0);
  world->set_scale(50);
  auto n = node(120, 80);
  auto b = world->add_body(n, dynamic(), {FixtureDef::circle(10)});
  // Changed with a body in place: positions are kept in content units, so the object doesn't move,
  // while sizes stay in metres.
  world->set_scale(60);
  frames(1);
  EXPECT_NEAR(n->x, 120, 1e-3);
  EXPECT_NEAR(n->y, 80, 1e-3);
  // The body kept its size in metres: at 60 units per metre it now spans 12 units.
  auto hits = world->ray_cast(0, 80, 120, 80);
  ASSERT_EQ(hits.size(), 1u);
  // The radius of 10 at scale 50 is 0.2 m, which is 12 units at 60, so the ray meets the near side
  // at 120 - 12 = 108.
  EXPECT_NEAR(hits[0].x, 108, 0.1);
  (void)b;
}

TEST_F(PhysicsWorld, MouseJointPullsTowardsItsTarget) {
  world->set_gravity(0, 0);
  auto n = node(0, 0);
  auto b = world->add_body(n, dynamic(), {FixtureDef::circle(10)});
  auto j = world->new_mouse(b, 0, 0);
  ASSERT_TRUE(j);
  // The joint starts on the body's centre, so nothing pulls until the target moves away.
  j->set_target(100, 50);
  EXPECT_NEAR(j->target().x, 100, 1e-3);
  frames(120);
  EXPECT_NEAR(n->x, 100, 2);
  EXPECT_NEAR(n->y, 50, 2);
  world->remove_joint(j);
  EXPECT_TRUE(j->removed());
}

TEST_F(PhysicsWorld, DistanceJointKeepsItsLength) {
  auto anchor = world->add_body(node(0, 0), fixed(), {FixtureDef::circle(2)});
  auto n = node(60, 0);
  auto bob = world->add_body(n, dynamic(), {FixtureDef::circle(5)});
  auto j = world->new_distance(anchor, bob, 0, 0, 60, 0);
  ASSERT_TRUE(j);
  // The length comes from the two anchor points, (0, 0) and (60, 0), in content units.
  EXPECT_NEAR(j->length(), 60, 1e-3);
  frames(60);  // swings down as a pendulum
  EXPECT_NEAR(std::hypot(n->x, n->y), 60, 0.5);
  EXPECT_GT(n->y, 10);
}

TEST_F(PhysicsWorld, PolygonsChainsAndBadOutlines) {
  // An L-shaped (concave) outline is split; it still stops a falling ball on its foot.
  auto l = world->add_body(node(0, 100), fixed(),
                           {FixtureDef::polygon({-50, -50, -30, -50, -30, 30, 50, 30, 50, 50, -50, 50})});
  EXPECT_TRUE(logged("concave outline split"));
  auto n = node(20, 0);
  world->add_body(n, dynamic(), {FixtureDef::circle(5)});
  frames(90);
  // Points are relative to the object at (0, 100), so the foot's top is at y 130 and a ball of
  // radius 5 rests at 125. Filling in the concave corner would put a slope at y 100 below x 20 and
  // stop the ball much higher.
  EXPECT_NEAR(n->y, 125, 1);

  // Drops the messages so far, so that the checks below concern the outlines that follow.
  logs.clear();
  // Nine vertices, one over the limit. The last, (-2, 4), lies on the straight line from (-5, 10)
  // to (0, 0), so it adds nothing to the shape.
  auto many = world->add_body(node(300, 0), fixed(),
                              {FixtureDef::polygon({0, 0, 10, -5, 20, 0, 25, 10, 20, 20, 10, 25, 0, 20, -5, 10, -2, 4})});
  EXPECT_TRUE(logged("more than 8 vertices"));
  // The edges (0, 0)-(10, 10) and (10, 0)-(0, 10) cross at (5, 5).
  auto crossing = world->add_body(node(400, 0), fixed(), {FixtureDef::polygon({0, 0, 10, 10, 10, 0, 0, 10})});
  EXPECT_TRUE(logged("self-crossing"));
  auto flat = world->add_body(node(500, 0), fixed(), {FixtureDef::polygon({0, 0, 10, 0, 20, 0})});
  EXPECT_TRUE(logged("degenerate: skipped"));
  auto chain = world->add_body(node(600, 0), fixed(), {FixtureDef::chain({0, 0, 50, 0, 100, 20})});
  // A bad outline costs the fixture, not the body: the flat one, with all three points on a line,
  // still yields a handle but has no outline to draw.
  ASSERT_TRUE(many && crossing && flat && chain);
  const auto outlines = world->debug_outlines();
  int for_many = 0, for_flat = 0;
  for (const auto& o : outlines) {
    if (o.body == many.get()) for_many += int(o.points.size() <= 8);
    if (o.body == flat.get()) ++for_flat;
  }
  EXPECT_EQ(for_many, 1);
  EXPECT_EQ(for_flat, 0);
  (void)l;
}

TEST_F(PhysicsWorld, DebugOutlinesInWorldUnits) {
  auto n = node(100, 50);
  n->rotation = 90;
  world->add_body(n, fixed(), {FixtureDef::box(20, 10)});
  const auto outlines = world->debug_outlines();
  ASSERT_EQ(outlines.size(), 1u);
  ASSERT_EQ(outlines[0].points.size(), 4u);
  double min_x = 1e9, max_x = -1e9, min_y = 1e9, max_y = -1e9;
  for (const auto& p : outlines[0].points) {
    min_x = std::min(min_x, p.x);
    max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
  }
  EXPECT_NEAR(min_x, 90, 1e-3);  // turned a quarter: 20 wide, 40 high
  EXPECT_NEAR(max_x, 110, 1e-3);
  EXPECT_NEAR(min_y, 30, 1e-3);
  EXPECT_NEAR(max_y, 70, 1e-3);
  Group layer;
  world->draw_debug(layer);
  // draw_debug adds one child per edge, so a box makes four.
  EXPECT_EQ(layer.num_children(), 4u);
}

// Hybrid drawing traces the bodies in front of their group every frame and follows a falling
// body; normal drawing takes the layer away. The mode belongs to the runtime, so a world made
// later draws the same way.
TEST_F(PhysicsWorld, HybridDrawModeTracesTheBodiesInFrontOfTheirGroup) {
  auto box = node(100, 50, 20, 10);
  // With no fixtures given, the shape is a box taken from the object's own size.
  world->add_body(box, dynamic());
  node(0, 300, 400, 20);
  world->add_body(root->child(1), fixed());
  frames(1);
  EXPECT_FALSE(draw_mode_layer(*rt, *world));
  // The new mode takes effect on the next frame, which builds the layer.
  set_draw_mode(*rt, DrawMode::hybrid);
  frames(1);
  auto layer = draw_mode_layer(*rt, *world);
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->parent(), root.get());
  EXPECT_EQ(root->child(root->num_children() - 1), layer);
  ASSERT_EQ(layer->num_children(), 8u);  // two boxes, four edges each
  // Reads the first four children, the edges of the falling box, which was added first. The
  // smallest y among them is its top edge.
  auto top_of_lines = [&] {
    double top = 1e9;
    for (std::size_t i = 0; i < 4; ++i) top = std::min(top, layer->child(i)->y);
    return top;
  };
  const double before = top_of_lines();
  EXPECT_NEAR(before, box->y - 5, 1);
  frames(10);
  EXPECT_GT(top_of_lines(), before);  // it fell, and its outline with it
  EXPECT_NEAR(top_of_lines(), box->y - 5, 1);
  // A second world on the same runtime, started after the mode was set; its layer must go into the
  // group of its own bodies.
  World later(*rt);
  later.start();
  auto other = std::make_shared<Group>();
  auto r = std::make_shared<Rect>(10, 10);
  other->insert(r);
  later.add_body(r, fixed());
  frames(1);
  ASSERT_TRUE(draw_mode_layer(*rt, later));
  EXPECT_EQ(draw_mode_layer(*rt, later)->parent(), other.get());
  set_draw_mode(*rt, DrawMode::normal);
  frames(1);
  EXPECT_FALSE(draw_mode_layer(*rt, *world));
  // Back to the two rectangles: the layer has left the group and isn't merely hidden.
  EXPECT_EQ(root->num_children(), 2u);
}

}  // namespace
