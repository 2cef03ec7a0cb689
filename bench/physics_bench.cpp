// Physics: the cost of one frame's step with the display sync and contact delivery, beside a
// bare Box2D world stepping the same scene (the wrapper's own overhead is the difference).
// The two worlds step in turns inside one benchmark, so both meet the same load.
#include <box2d/box2d.h>

#include <time.h>

#include <memory>
#include <vector>

#include "bench/summary.hpp"
#include "engine/core/clock.hpp"
#include "engine/physics/physics.hpp"

namespace {

constexpr int kBodies = 200;
constexpr double kScale = 30;

// Balls in a box of four walls, moving about without gravity so that contacts keep coming.
struct WrappedScene {
  WrappedScene() {
    engine::RuntimeOptions opts;
    opts.clock = std::make_unique<engine::ManualClock>();
    rt = std::make_unique<engine::Runtime>(std::move(opts));
    world = std::make_unique<engine::physics::World>(*rt);
    world->start(true);
    world->set_gravity(0, 0);
    root = std::make_shared<engine::display::Group>();
    auto wall = [&](double x, double y, double hw, double hh) {
      auto n = std::make_shared<engine::display::Rect>(2 * hw, 2 * hh);
      n->x = x;
      n->y = y;
      root->insert(n);
      engine::physics::BodyDef d;
      d.type = engine::physics::BodyType::static_body;
      world->add_body(n, d);
    };
    wall(240, -10, 250, 10);
    wall(240, 330, 250, 10);
    wall(-10, 160, 10, 170);
    wall(490, 160, 10, 170);
    for (int i = 0; i < kBodies; ++i) {
      auto n = std::make_shared<engine::display::Rect>(10, 10);
      n->x = 20 + (i % 20) * 22;
      n->y = 20 + (i / 20) * 28;
      root->insert(n);
      auto b = world->add_body(n, engine::physics::BodyDef{},
                               {engine::physics::FixtureDef::circle(5).with(1, 0, 1)});
      b->set_linear_velocity((i % 7) * 40 - 120, (i % 5) * 50 - 100);
      b->collision = [this](const engine::physics::CollisionEvent&) { ++contacts; };
    }
  }
  void step() {
    world->step(1.0 / 60);
    world->deliver_contacts();
  }
  std::unique_ptr<engine::Runtime> rt;
  std::unique_ptr<engine::physics::World> world;
  std::shared_ptr<engine::display::Group> root;
  long contacts = 0;
};

struct BareScene {
  BareScene() : world(b2Vec2(0, 0)) {
    world.SetAllowSleeping(false);
    auto wall = [&](double x, double y, double hw, double hh) {
      b2BodyDef d;
      d.position.Set(float(x / kScale), float(y / kScale));
      b2Body* b = world.CreateBody(&d);
      b2PolygonShape s;
      s.SetAsBox(float(hw / kScale), float(hh / kScale));
      b->CreateFixture(&s, 0);
    };
    wall(240, -10, 250, 10);
    wall(240, 330, 250, 10);
    wall(-10, 160, 10, 170);
    wall(490, 160, 10, 170);
    for (int i = 0; i < kBodies; ++i) {
      b2BodyDef d;
      d.type = b2_dynamicBody;
      d.position.Set(float((20 + (i % 20) * 22) / kScale), float((20 + (i / 20) * 28) / kScale));
      b2Body* b = world.CreateBody(&d);
      b2CircleShape s;
      s.m_radius = float(5 / kScale);
      b2FixtureDef fd;
      fd.shape = &s;
      fd.density = 1;
      fd.friction = 0;
      fd.restitution = 1;
      b->CreateFixture(&fd);
      b->SetLinearVelocity(b2Vec2(float(((i % 7) * 40 - 120) / kScale), float(((i % 5) * 50 - 100) / kScale)));
    }
  }
  b2World world;
};

// This thread's CPU time: other work on a loaded machine does not count.
double thread_ns() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
}

// Frames each world steps in one turn: long enough that reading the clock costs nothing, short
// enough that both sides of a pair of turns meet the same moment.
constexpr int kTurn = 8;

// One iteration is a turn of each world, in alternating order so that neither always runs
// on the caches the other left. Both step the same frames from the same start.
void BM_PhysicsFrame(benchmark::State& state) {
  WrappedScene ours;
  BareScene bare;
  double ours_ns = 0, bare_ns = 0;
  long frames = 0;
  bool ours_first = true;
  auto turn_ours = [&] {
    const double t0 = thread_ns();
    for (int i = 0; i < kTurn; ++i) ours.step();
    ours_ns += thread_ns() - t0;
  };
  auto turn_bare = [&] {
    const double t0 = thread_ns();
    for (int i = 0; i < kTurn; ++i) bare.world.Step(1.0f / 60, 8, 3);
    bare_ns += thread_ns() - t0;
  };
  for (auto _ : state) {
    if (ours_first) {
      turn_ours();
      turn_bare();
    } else {
      turn_bare();
      turn_ours();
    }
    ours_first = !ours_first;
    frames += kTurn;
  }
  state.counters["ours_us"] = frames ? ours_ns / double(frames) / 1e3 : 0;
  state.counters["bare_us"] = frames ? bare_ns / double(frames) / 1e3 : 0;
  state.counters["contacts"] = double(ours.contacts);
}
BENCHMARK(BM_PhysicsFrame);

}  // namespace

int main(int argc, char** argv) {
  return bench::run(argc, argv,
                    {
                        bench::paired("physics_frame_200_balls", "BM_PhysicsFrame", "us", "ours_us",
                                      "bare_box2d_step", "bare_us"),
                        bench::budget("physics_frame_200_balls_budget", "BM_PhysicsFrame", "us", 2000, "ours_us"),
                    }, 9);
}
