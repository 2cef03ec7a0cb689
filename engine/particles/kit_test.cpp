#include "engine/particles/kit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/log.hpp"
#include "engine/testing/harness.hpp"

namespace {

using engine::particles::DeathNotice;
using engine::particles::Kit;
using engine::particles::PathOptions;
using engine::particles::Settings;
namespace display = engine::display;

class ParticleKit : public ::testing::Test {
 protected:
  ParticleKit() {
    stage = std::make_shared<display::Group>();
    kit().set_stage(stage);
  }

  Kit& kit() { return Kit::global(*rt_); }
  void frames(int n) { h_.frames(n); }
  // A type that lives long and stands still, so counts are births.
  static Settings still(double lifetime = 100000) {
    Settings s;
    s.lifetime = lifetime;
    s.remove_outside = false;
    return s;
  }
  // The type "t" on a new emitter "e" at (x, y) pointing at dir: a one-shot of n, shown at once.
  void burst(const Settings& s, double n, double x = 0, double y = 0, double dir = 0, double scale = 1) {
    kit().create_type("t", s);
    kit().create_emitter("e", x, y, dir);
    kit().set_scale("e", scale);
    kit().attach("e", "t", n, 0);
    kit().start("e", true);
    kit().emit_now();
  }
  bool logged(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  engine::testing::LogCapture log_;
  std::vector<std::string>& lines = log_.lines;
  engine::testing::Harness h_{engine::testing::HarnessOptions{.seed = 7}};
  engine::ManualClock* clock_ = &h_.clock();
  engine::Runtime* rt_ = &h_.rt();
  display::GroupPtr stage;
};

TEST_F(ParticleKit, OneGlobalKitPerRuntimeUpdatedByTheLoop) {
  EXPECT_EQ(&Kit::global(*rt_), &kit());
  kit().create_type("t", still());
  kit().create_emitter("e");
  kit().attach("e", "t", 60, 1000);
  kit().start("e");
  frames(30);
  EXPECT_EQ(kit().particle_count(), 30u);
  EXPECT_NEAR(kit().now_ms(), 500, 1e-6);
}

TEST_F(ParticleKit, OneShotPutsOutEveryRateInOnePass) {
  kit().create_emitter("e");
  for (auto [name, rate] : {std::pair{"a", 5.0}, {"b", 5.0}, {"c", 10.0}}) {
    kit().create_type(name, still());
    kit().attach("e", name, rate, 500);
  }
  kit().start("e", true);
  kit().update(16.7);
  EXPECT_EQ(kit().particle_count(), 20u);
  EXPECT_FALSE(kit().is_running("e"));  // a one-shot ends after its burst
  kit().update(16.7);
  EXPECT_EQ(kit().particle_count(), 20u);
}

TEST_F(ParticleKit, FractionsCarryOverBetweenPasses) {
  // A normal start puts out rate × duration, rounded, whatever the length of the passes.
  struct Case {
    double rate, duration, step;
    std::size_t expected;
  };
  const Case cases[] = {{3, 1000, 16.7, 3}, {3, 1000, 1000.0 / 60, 3}, {3, 300, 16.7, 1},
                        {25, 100, 16.7, 3}, {8, 400, 33.3, 3},       {40, 100, 5, 4}};
  for (const auto& c : cases) {
    kit().wipe();
    kit().create_type("t", still());
    kit().create_emitter("e");
    kit().attach("e", "t", c.rate, c.duration);
    kit().start("e");
    for (double t = 0; t < c.duration + 500; t += c.step) kit().update(c.step);
    EXPECT_EQ(kit().particle_count(), c.expected) << c.rate << "/s for " << c.duration << " ms";
    EXPECT_FALSE(kit().is_running("e"));
  }
}

TEST_F(ParticleKit, RepeatingEmitterRestartsWithoutAGap) {
  kit().create_type("t", still());
  kit().create_emitter("e", 0, 0, 0, false, true);
  kit().attach("e", "t", 10, 1000);
  kit().start("e");
  std::vector<std::size_t> per_second;
  for (int s = 0; s < 3; ++s) {
    std::size_t before = kit().particle_count();
    for (int i = 0; i < 60; ++i) kit().update(1000.0 / 60);
    per_second.push_back(kit().particle_count() - before);
  }
  EXPECT_EQ(per_second, (std::vector<std::size_t>{10, 10, 10}));
  EXPECT_TRUE(kit().is_running("e"));
}

TEST_F(ParticleKit, DelayPostponesTheScheduleAndStopEndsIt) {
  kit().create_type("t", still());
  kit().create_emitter("e");
  kit().attach("e", "t", 10, 1000, 500);
  kit().start("e");
  for (int i = 0; i < 30; ++i) kit().update(1000.0 / 60);
  EXPECT_EQ(kit().particle_count(), 0u);
  for (int i = 0; i < 30; ++i) kit().update(1000.0 / 60);
  EXPECT_EQ(kit().particle_count(), 5u);
  kit().stop("e");
  for (int i = 0; i < 60; ++i) kit().update(1000.0 / 60);
  EXPECT_EQ(kit().particle_count(), 5u);  // no more births, the born live on
  EXPECT_FALSE(kit().is_running("e"));
}

TEST_F(ParticleKit, RateAndDurationChangeWhileRunning) {
  kit().create_type("t", still());
  kit().create_emitter("e");
  kit().attach("e", "t", 10, 1000);
  kit().start("e");
  for (int i = 0; i < 30; ++i) kit().update(1000.0 / 60);  // 5 in the first half second
  EXPECT_TRUE(kit().set_rate("e", "t", 20));
  EXPECT_TRUE(kit().set_duration("e", "t", 2000));
  EXPECT_EQ(kit().rate("e", "t"), 20);
  EXPECT_EQ(kit().duration("e", "t"), 2000);
  for (int i = 0; i < 120; ++i) kit().update(1000.0 / 60);
  EXPECT_EQ(kit().particle_count(), 5u + 30u);  // 20/s for the remaining 1.5 s
  EXPECT_FALSE(kit().is_running("e"));
}

TEST_F(ParticleKit, TypeAttachedWhileRunningJoinsAtTheNextRestart) {
  kit().create_type("a", still());
  kit().create_type("b", still());
  kit().create_emitter("e", 0, 0, 0, false, true);
  kit().attach("e", "a", 10, 1000);
  kit().start("e");
  kit().update(100);
  kit().attach("e", "b", 10, 1000);
  EXPECT_EQ(kit().attached("e"), (std::vector<std::string>{"a", "b"}));
  kit().update(800);
  EXPECT_EQ(kit().particle_count(), 9u);  // only "a" so far
  kit().update(600);                      // past the restart at 1000 ms
  EXPECT_EQ(kit().particle_count(), 10u + 5u + 5u);
}

TEST_F(ParticleKit, RefusalsAreLoggedAndChangeNothing) {
  EXPECT_TRUE(kit().create_emitter("e", 5, 6));
  EXPECT_FALSE(kit().create_emitter("e", 50, 60));
  EXPECT_TRUE(logged("\"e\" exists already"));
  EXPECT_EQ(kit().emitter_node("e")->x, 5);

  Settings first = still();
  first.speed = 1;
  EXPECT_TRUE(kit().create_type("t", first));
  EXPECT_FALSE(kit().create_type("t", still()));
  EXPECT_EQ(kit().get("t", "speed"), 1);

  EXPECT_TRUE(kit().attach("e", "t", 5, 100));
  EXPECT_FALSE(kit().attach("e", "t", 9, 100));
  EXPECT_EQ(kit().rate("e", "t"), 5);
  EXPECT_TRUE(logged("attached to \"e\" already"));

  lines.clear();
  EXPECT_FALSE(kit().set("t", "wobble", 3));
  EXPECT_TRUE(logged("wobble"));
  EXPECT_FALSE(kit().set("t", "speed", "fast"));
  EXPECT_EQ(kit().get("t", "speed"), 1);

  lines.clear();
  EXPECT_FALSE(kit().start("nope"));
  EXPECT_FALSE(kit().attach("e", "nope", 1, 1));
  EXPECT_FALSE(kit().set_rate("e", "t", -1));
  EXPECT_FALSE(kit().set_duration("e", "t", -5));
  EXPECT_FALSE(kit().attach("e", "t", -1, 100));
  EXPECT_EQ(kit().rate("e", "t"), 5);
  EXPECT_EQ(kit().duration("e", "t"), 100);
  EXPECT_GE(lines.size(), 5u);
}

TEST_F(ParticleKit, WeightOneFallsAt980UnitsPerSecondSquared) {
  Settings s = still(490);
  s.weight = 1;
  kit().create_type("t", s);
  kit().create_emitter("e", 100, 0);
  kit().attach("e", "t", 1, 0);
  std::vector<DeathNotice> notices;
  kit().set_death_listener("e", [&](const DeathNotice& n) { notices.push_back(n); });
  kit().start("e", true);
  kit().update(0);  // born
  const int steps = 29;  // alive for 29 passes of 1/60 s, dying on the 30th
  for (int i = 0; i < steps + 1; ++i) kit().update(1000.0 / 60);
  ASSERT_EQ(notices.size(), 1u);
  const double t = steps / 60.0;
  EXPECT_NEAR(notices[0].vy, 980 * t, 1e-6);
  EXPECT_NEAR(notices[0].vx, 0, 1e-9);
  // Each pass adds the speed before moving: y = 980 dt² n(n+1)/2.
  const double dt = 1 / 60.0;
  EXPECT_NEAR(notices[0].y, 980 * dt * dt * steps * (steps + 1) / 2, 1e-6);
}

TEST_F(ParticleKit, BouncinessZeroStopsAtTheEdge) {
  Settings s = still(5000);
  s.speed = 120;
  s.area = engine::particles::Area{0, 0, 100, 100};
  s.bounce_x = s.bounce_y = true;
  s.bounciness = 0;
  kit().create_type("t", s);
  kit().create_emitter("e", 50, 50, 90);  // flying right
  kit().attach("e", "t", 1, 0);
  kit().start("e", true);
  kit().update(0);
  auto id = kit().live_particles()[0].id;
  for (int i = 0; i < 60; ++i) kit().update(1000.0 / 60);
  auto p = kit().live_particles()[0];
  EXPECT_EQ(p.id, id);
  EXPECT_LE(p.x, 100);
  EXPECT_GE(p.x, 100 - 120 / 60.0 - 1e-9);
  const double x = p.x;
  for (int i = 0; i < 30; ++i) kit().update(1000.0 / 60);
  EXPECT_EQ(kit().live_particles()[0].x, x);
  EXPECT_NEAR(kit().live_particles()[0].y, 50, 1e-9);
}

TEST_F(ParticleKit, BouncinessOneReversesAndLeavingTheAreaRemoves) {
  Settings s = still(5000);
  s.speed = 600;
  s.area = engine::particles::Area{0, 0, 100, 100};
  s.bounce_x = true;
  kit().create_type("bouncy", s);
  s.bounce_x = false;
  s.remove_outside = true;
  kit().create_type("leaves", s);
  kit().create_emitter("e", 50, 50, 90);
  kit().attach("e", "bouncy", 1, 0);
  kit().attach("e", "leaves", 1, 0);
  kit().start("e", true);
  kit().update(0);
  for (int i = 0; i < 10; ++i) kit().update(1000.0 / 60);  // 100 units: past the right edge
  auto live = kit().live_particles();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live[0].type, "bouncy");
  EXPECT_LT(live[0].x, 100);
  const double x = live[0].x;
  kit().update(1000.0 / 60);
  EXPECT_LT(kit().live_particles()[0].x, x);  // on its way back
}

TEST_F(ParticleKit, DeathNoticesCarryDisplayedScaleAndClearSendsNone) {
  Settings s = still(200);
  s.scale = 0.5;
  s.speed = 60;
  kit().create_type("t", s);
  kit().create_emitter("e", 10, 20, 90);
  kit().set_scale("e", 2);
  kit().attach("e", "t", 2, 0);
  std::vector<DeathNotice> notices;
  kit().set_death_listener("e", [&](const DeathNotice& n) { notices.push_back(n); });
  kit().start("e", true);
  kit().update(0);
  kit().clear("e");
  EXPECT_EQ(kit().particle_count(), 0u);
  kit().start("e", true);
  for (int i = 0; i < 20; ++i) kit().update(1000.0 / 60);
  ASSERT_EQ(notices.size(), 2u);  // only the second burst's two
  EXPECT_DOUBLE_EQ(notices[0].scale, 1.0);
  EXPECT_EQ(notices[0].type, "t");
  EXPECT_EQ(notices[0].emitter, "e");
  EXPECT_NEAR(notices[0].vx, 120, 1e-9);  // speed travels with the emitter's scale
  EXPECT_NEAR(notices[0].y, 20, 1e-9);
  EXPECT_GT(notices[0].x, 10);
  EXPECT_DOUBLE_EQ(notices[0].alpha, 1);
}

TEST_F(ParticleKit, NoNoticeWithoutAListenerAtBirth) {
  burst(still(100), 1);
  int calls = 0;
  kit().set_death_listener("e", [&](const DeathNotice&) { ++calls; });
  for (int i = 0; i < 10; ++i) kit().update(1000.0 / 60);
  EXPECT_EQ(kit().particle_count(), 0u);
  EXPECT_EQ(calls, 0);
}

TEST_F(ParticleKit, ListenersMayMoveScaleAndStartEmittersFromTheNotice) {
  // Pop sparks: two bubbles dying in one pass burst twice, each at its own place and scale.
  Settings bubble = still(100);
  bubble.shape = engine::particles::Shape::line;
  bubble.radius = 50;
  bubble.scale = 0.5;
  kit().create_type("bubble", bubble);
  kit().create_type("spark", still());
  kit().create_emitter("bubbles", 100, 100);
  kit().create_emitter("sparks");
  kit().attach("bubbles", "bubble", 2, 0);
  kit().attach("sparks", "spark", 3, 0);
  std::vector<DeathNotice> pops;
  kit().set_death_listener("bubbles", [&](const DeathNotice& n) {
    pops.push_back(n);
    kit().set_position("sparks", n.x, n.y);
    kit().set_scale("sparks", n.scale);
    kit().start("sparks", true);
  });
  kit().start("bubbles", true);
  kit().update(0);
  for (int i = 0; i < 7; ++i) kit().update(1000.0 / 60);
  ASSERT_EQ(pops.size(), 2u);
  auto sparks = kit().live_particles("sparks");
  ASSERT_EQ(sparks.size(), 6u);
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 3; ++j) {
      EXPECT_DOUBLE_EQ(sparks[std::size_t(k * 3 + j)].x, pops[std::size_t(k)].x);
      EXPECT_DOUBLE_EQ(sparks[std::size_t(k * 3 + j)].scale, 0.5);
    }
  EXPECT_NE(pops[0].x, pops[1].x);
}

TEST_F(ParticleKit, LeastUsedCornerIsNeverChosenTwiceInARow) {
  kit().create_type("t", still());
  kit().create_emitter("e", 0, 0, 0, false, true);
  kit().set_path("e", {{12, 5}, {20, 220}, {12, 75}}, PathOptions{true, true, true});
  kit().attach("e", "t", 60, 1000);
  kit().start("e");
  for (int i = 0; i < 300; ++i) kit().update(1000.0 / 60);
  auto live = kit().live_particles("e");
  ASSERT_EQ(live.size(), 300u);
  auto corner_of = [](const engine::particles::LiveParticle& p) {
    if (std::hypot(p.x, p.y) < 1e-6) return 0;
    if (std::hypot(p.x - 12 * std::cos(5 * M_PI / 180), p.y - 12 * std::sin(5 * M_PI / 180)) < 1e-6) return 1;
    return 2;
  };
  int counts[3] = {0, 0, 0};
  int last = -1;
  for (const auto& p : live) {
    int c = corner_of(p);
    EXPECT_NE(c, last);
    last = c;
    counts[c]++;
  }
  EXPECT_EQ(counts[0], 100);
  EXPECT_EQ(counts[1], 100);
  EXPECT_EQ(counts[2], 100);
}

TEST_F(ParticleKit, PathTurnsWithTheEmitter) {
  kit().create_type("t", still());
  kit().create_emitter("e", 10, 10, 90);
  kit().set_path("e", {{20, 0}, {5, 90}}, PathOptions{true, true, true});
  kit().attach("e", "t", 2, 0);
  kit().start("e", true);
  kit().update(0);
  auto live = kit().live_particles();
  ASSERT_EQ(live.size(), 2u);
  // The second corner lies 20 along the emitter's horizontal axis, turned 90° clockwise: down.
  const auto& far = std::hypot(live[0].x - 10, live[0].y - 10) > 1 ? live[0] : live[1];
  EXPECT_NEAR(far.x, 10, 1e-9);
  EXPECT_NEAR(far.y, 30, 1e-9);
}

TEST_F(ParticleKit, DetachedParticleKeepsItsImage) {
  burst(still(300), 1, 40, 40);
  auto p = kit().live_particles()[0];
  auto image = kit().detach_particle(p.id);
  ASSERT_TRUE(image);
  EXPECT_EQ(image, p.image);
  EXPECT_FALSE(kit().is_live(p.id));
  EXPECT_EQ(kit().particle_count(), 0u);
  for (int i = 0; i < 60; ++i) kit().update(1000.0 / 60);
  EXPECT_FALSE(image->removed());
  EXPECT_NE(image->parent(), nullptr);
  EXPECT_EQ(image->x, 40);
  EXPECT_FALSE(kit().end_particle(p.id));  // its id is gone with it
}

TEST_F(ParticleKit, LiveParticlesCanBeMovedFadedAndEnded) {
  Settings s = still(10000);
  s.width = 10;
  s.height = 20;
  s.scale = 2;
  kit().create_type("t", s);
  auto layer = std::make_shared<display::Group>();
  layer->x = 100;
  stage->insert(layer);
  kit().create_emitter("e", 30, 40);
  kit().attach("e", "t", 3, 0);
  int deaths = 0;
  kit().set_death_listener("e", [&](const DeathNotice&) { ++deaths; });
  kit().update(50);
  kit().start("e", true);
  kit().emit_now();
  auto live = kit().live_particles("e");
  ASSERT_EQ(live.size(), 3u);
  EXPECT_EQ(live[0].width, 20);
  EXPECT_EQ(live[0].height, 40);
  EXPECT_EQ(live[0].birth_ms, 50);
  EXPECT_EQ(live[0].group, stage.get());

  EXPECT_TRUE(kit().move_particle(live[0].id, layer));
  EXPECT_EQ(live[0].image->parent(), layer.get());
  EXPECT_EQ(live[0].image->x, -70);  // same place on the screen

  EXPECT_TRUE(kit().fade_out_now(live[1].id));
  for (int i = 0; i < 59; ++i) kit().update(1000.0 / 60);
  EXPECT_TRUE(kit().is_live(live[1].id));
  kit().update(1000.0 / 60);  // 1 s at −1 per second: below 0.01
  EXPECT_FALSE(kit().is_live(live[1].id));

  EXPECT_TRUE(kit().end_particle(live[2].id));
  EXPECT_TRUE(live[2].image->removed());
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(kit().particle_count(), 1u);
}

TEST_F(ParticleKit, EveryLiveParticlesEndOfLifeCanBeBroughtNearer) {
  burst(still(1000), 1);
  kit().update(500);
  kit().start("e", true);
  kit().emit_now();
  auto live = kit().live_particles("e");
  ASSERT_EQ(live.size(), 2u);  // born at 0 and at 500
  kit().update(400);
  EXPECT_EQ(kit().shorten_lives(100), 2u);
  kit().update(1);
  EXPECT_FALSE(kit().is_live(live[0].id)) << "its end came at 900 ms";
  EXPECT_TRUE(kit().is_live(live[1].id));
  EXPECT_EQ(kit().shorten_lives(-200), 1u);  // later again
  kit().update(640);
  EXPECT_TRUE(kit().is_live(live[1].id)) << "it lives to 1600 ms";
  kit().update(80);
  EXPECT_FALSE(kit().is_live(live[1].id));
  EXPECT_EQ(kit().shorten_lives(20), 0u);
}

TEST_F(ParticleKit, TouchListenersReachParticles) {
  kit().create_type("t", still());
  kit().create_emitter("e");
  kit().attach("e", "t", 1, 0);
  std::uint64_t touched = 0;
  kit().set_touch_listener("t", [&](std::uint64_t id, const engine::TouchEvent&) {
    touched = id;
    kit().end_particle(id);
    return false;
  });
  kit().start("e", true);
  kit().emit_now();
  auto p = kit().live_particles()[0];
  EXPECT_TRUE(p.image->has_touch_listeners());
  EXPECT_FALSE(p.image->dispatch_touch(engine::TouchEvent{}));
  EXPECT_EQ(touched, p.id);
  EXPECT_EQ(kit().particle_count(), 0u);
}

TEST_F(ParticleKit, FadesAndShrinkingRemoveBelowOneHundredth) {
  struct Case {
    const char* name;
    double alpha, fade_in, fade_out, scale, grow, shrink;
    bool alive_after_2s;
  };
  const Case cases[] = {
      {"fades out", 1, 0, -1, 1, 0, 0, false},
      {"fades in from nothing", 0, 0.2, 0, 1, 0, 0, true},
      {"shrinks", 1, 0, 0, 1, 0, -1, false},
      {"grows from nothing", 1, 0, 0, 0, 0.2, 0, true},
      {"stays at zero alpha", 0, 0, 0, 1, 0, 0, false},
  };
  for (const auto& c : cases) {
    kit().wipe();
    Settings s = still();
    s.alpha = c.alpha;
    s.fade_in = c.fade_in;
    s.fade_out = c.fade_out;
    s.scale = c.scale;
    s.grow = c.grow;
    s.shrink = c.shrink;
    burst(s, 1);
    for (int i = 0; i < 120; ++i) kit().update(1000.0 / 60);
    EXPECT_EQ(kit().particle_count() == 1, c.alive_after_2s) << c.name;
  }
}

TEST_F(ParticleKit, ParticlesGoIntoTheDrawGroupOneSubGroupPerType) {
  auto front = std::make_shared<display::Group>();
  front->x = 50;
  stage->insert(front);
  kit().create_type("a", still());
  kit().create_type("b", still());
  kit().set_draw_group("b", front);
  kit().create_emitter("e", 10, 10);
  kit().attach("e", "a", 2, 0);
  kit().attach("e", "b", 3, 0);
  kit().start("e", true);
  kit().emit_now();
  kit().start("e", true);
  kit().emit_now();
  int in_stage = 0, in_front = 0;
  for (const auto& p : kit().live_particles()) {
    if (p.type == "a") {
      EXPECT_EQ(p.group, stage.get());
      ++in_stage;
    } else {
      EXPECT_EQ(p.group, front.get());
      EXPECT_EQ(p.x, -40);  // the emitter's place, seen from the front group
      ++in_front;
    }
    EXPECT_EQ(p.image->parent()->num_children(), p.type == "a" ? 4u : 6u);
  }
  EXPECT_EQ(in_stage, 4);
  EXPECT_EQ(in_front, 6);
  kit().clear("e");
  EXPECT_EQ(front->num_children(), 0u);  // the emptied sub-group goes too
}

TEST_F(ParticleKit, MovingTheEmitterChangesWhereNewParticlesAreDrawn) {
  auto other = std::make_shared<display::Group>();
  stage->insert(other);
  burst(still(), 1);
  EXPECT_TRUE(kit().set_group("e", other));
  EXPECT_EQ(kit().emitter_node("e")->parent(), other.get());
  kit().start("e", true);
  kit().emit_now();
  auto live = kit().live_particles();
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(live[0].group, stage.get());
  EXPECT_EQ(live[1].group, other.get());
  EXPECT_TRUE(kit().delete_emitter("e"));
  EXPECT_EQ(kit().particle_count(), 2u);  // deleting leaves the particles alone
  EXPECT_EQ(other->find("e"), nullptr);
}

TEST_F(ParticleKit, FollowsATargetWithOrWithoutItsRotation) {
  auto holder = std::make_shared<display::Group>();
  holder->x = 100;
  holder->y = 50;
  stage->insert(holder);
  auto target = std::make_shared<display::Rect>(10, 10);
  target->x = 5;
  target->y = 6;
  target->rotation = 30;
  holder->insert(target);
  kit().create_emitter("plain");
  kit().create_emitter("turning", 0, 0, 10);
  kit().follow("plain", target, false, 0, 1, 2);
  kit().follow("turning", target, true, -15, 0, 0);
  kit().update(10);
  auto plain = kit().emitter_node("plain");
  auto turning = kit().emitter_node("turning");
  EXPECT_DOUBLE_EQ(plain->x, 106);
  EXPECT_DOUBLE_EQ(plain->y, 58);
  EXPECT_DOUBLE_EQ(plain->rotation, 0);
  EXPECT_DOUBLE_EQ(turning->rotation, 15);
  target->x = 20;
  kit().update(10);
  EXPECT_DOUBLE_EQ(plain->x, 121);
  kit().follow("plain", nullptr);
  target->x = 40;
  kit().update(10);
  EXPECT_DOUBLE_EQ(plain->x, 121);
}

TEST_F(ParticleKit, FreezesWhileSuspended) {
  Settings s = still(1000);
  s.speed = 60;
  kit().create_type("t", s);
  kit().create_emitter("e", 0, 100, 90);
  kit().attach("e", "t", 1, 0);
  kit().start("e", true);
  frames(30);  // born on the first frame, 29 passes of travel
  const double x = kit().live_particles()[0].x;
  rt_->suspend();
  frames(1);
  clock_->advance(60000);
  kit().emit_now();
  EXPECT_TRUE(kit().frozen());
  EXPECT_EQ(kit().live_particles()[0].x, x);
  rt_->resume();
  frames(1);
  EXPECT_NEAR(kit().live_particles()[0].x, x + 1, 1e-9);
  frames(40);  // it dies 1000 ms after its birth, counting no suspended time
  EXPECT_EQ(kit().particle_count(), 0u);
}

TEST_F(ParticleKit, WipeRemovesEverythingWithoutNotices) {
  kit().create_type("t", still());
  kit().create_emitter("e");
  kit().attach("e", "t", 4, 0);
  int calls = 0;
  kit().set_death_listener("e", [&](const DeathNotice&) { ++calls; });
  kit().start("e", true);
  kit().emit_now();
  const auto old_id = kit().live_particles()[0].id;
  kit().wipe();
  EXPECT_EQ(kit().particle_count(), 0u);
  EXPECT_FALSE(kit().has_emitter("e"));
  EXPECT_FALSE(kit().has_type("t"));
  EXPECT_EQ(stage->num_children(), 0u);
  EXPECT_EQ(calls, 0);
  burst(still(), 1);  // names are free again
  ASSERT_EQ(kit().particle_count(), 1u);
  EXPECT_NE(kit().live_particles()[0].id, old_id);
  EXPECT_FALSE(kit().is_live(old_id));
}

TEST_F(ParticleKit, ParticlesOfADestroyedGroupAreDropped) {
  auto layer = std::make_shared<display::Group>();
  stage->insert(layer);
  kit().create_type("t", still());
  kit().create_emitter("e");
  kit().set_group("e", layer);
  kit().attach("e", "t", 2, 0);
  int calls = 0;
  kit().set_death_listener("e", [&](const DeathNotice&) { ++calls; });
  kit().start("e", true);
  kit().emit_now();
  stage->remove(layer.get());
  layer.reset();
  kit().update(10);
  EXPECT_EQ(kit().particle_count(), 0u);
  EXPECT_EQ(calls, 0);
}

TEST_F(ParticleKit, SettingsChangedByNameReachLiveParticles) {
  burst(still(), 1, 0, 0);
  kit().update(100);
  EXPECT_EQ(kit().live_particles()[0].y, 0);
  EXPECT_TRUE(kit().set("t", "weight", 1));
  EXPECT_TRUE(kit().set("t", "alpha_cap", 0.5));
  kit().update(100);
  auto p = kit().live_particles()[0];
  EXPECT_NEAR(p.y, 9.8, 1e-9);  // 98 units/s after a tenth of a second
  EXPECT_EQ(p.alpha, 0.5);
  EXPECT_EQ(kit().get("t", "weight"), 1);
}

TEST_F(ParticleKit, BirthSoundsPlayThroughThePlayer) {
  Settings s = still();
  s.sounds = {"pop1", "pop2"};
  kit().create_type("t", s);
  std::vector<std::string> played;
  kit().set_sound_player([&](const std::string& name) { played.push_back(name); });
  kit().create_emitter("e");
  kit().attach("e", "t", 5, 0);
  kit().start("e", true);
  kit().emit_now();
  ASSERT_EQ(played.size(), 5u);
  for (const auto& p : played) EXPECT_TRUE(p == "pop1" || p == "pop2");
}

TEST_F(ParticleKit, BirthFollowsTheSettings) {
  Settings s = still();
  s.speed = 100;
  s.rotation = 10;
  s.faces_away = false;
  s.tint = {1, 0, 0, 1};
  s.blend = display::BlendMode::add;
  s.images = {"images/particles/spark.png"};
  kit().create_type("turning", s);
  s.turns_with_emitter = false;
  kit().create_type("fixed", s);
  s.faces_motion = true;
  kit().create_type("facing", s);
  kit().create_emitter("e", 0, 0, 90);
  kit().attach("e", "turning", 1, 0);
  kit().attach("e", "fixed", 1, 0);
  kit().attach("e", "facing", 1, 0);
  kit().start("e", true);
  kit().emit_now();
  for (const auto& p : kit().live_particles()) {
    const double expected = p.type == "turning" ? 100 : p.type == "fixed" ? 10 : 90;
    EXPECT_DOUBLE_EQ(p.image->rotation, expected) << p.type;
    EXPECT_EQ(p.image->file, "images/particles/spark.png");
    EXPECT_EQ(p.image->blend, display::BlendMode::add);
    EXPECT_EQ(p.image->tint, (display::Color{1, 0, 0, 1}));
  }
}

TEST_F(ParticleKit, FacesAwayMakesARadialBurst) {
  Settings s = still();
  s.speed = 50;
  s.faces_away = true;
  s.shape = engine::particles::Shape::ring;
  s.radius = 5;
  burst(s, 10, 100, 100, 0, 2);
  for (const auto& p : kit().live_particles()) {
    const double dx = p.x - 100, dy = p.y - 100;
    EXPECT_NEAR(std::hypot(dx, dy), 10, 1e-9);  // the radius grows with the emitter's scale
    EXPECT_NEAR(p.image->rotation, std::atan2(dx, -dy) * 180 / M_PI, 1e-9);
  }
}

TEST_F(ParticleKit, EmissionShapesPlaceBirthsAroundTheEmitter) {
  using engine::particles::Shape;
  // The emitter at (100, 100) points right (90°), scaled 2: a line runs up and down.
  struct Case {
    Shape shape;
    std::function<bool(double dx, double dy)> fits;
  };
  const Case cases[] = {
      {Shape::point, [](double dx, double dy) { return dx == 0 && dy == 0; }},
      {Shape::line, [](double dx, double dy) { return std::abs(dx) < 1e-9 && std::abs(dy) <= 20; }},
      {Shape::ring, [](double dx, double dy) { return std::abs(std::hypot(dx, dy) - 20) < 1e-9; }},
      {Shape::disc, [](double dx, double dy) { return std::hypot(dx, dy) <= 20 + 1e-9; }},
      // The width (30) runs across the emitter's direction (y here), the height (8) along it.
      {Shape::rect, [](double dx, double dy) { return std::abs(dx) <= 8 + 1e-9 && std::abs(dy) <= 30 + 1e-9; }},
  };
  for (const auto& c : cases) {
    kit().wipe();
    Settings s = still();
    s.shape = c.shape;
    s.radius = 10;
    s.emission_width = 30;
    s.emission_height = 8;
    burst(s, 50, 100, 100, 90, 2);
    double spread = 0;
    for (const auto& p : kit().live_particles()) {
      EXPECT_TRUE(c.fits(p.x - 100, p.y - 100)) << to_string(c.shape) << " " << p.x << "," << p.y;
      spread = std::max(spread, std::hypot(p.x - 100, p.y - 100));
    }
    if (c.shape != Shape::point) {
      EXPECT_GT(spread, 5) << to_string(c.shape);
    }
  }
}

TEST_F(ParticleKit, PathWithoutCornersOnlyEmitsAlongTheSegments) {
  kit().create_type("t", still());
  kit().create_emitter("e");
  kit().set_path("e", {{10, 0}, {10, 90}}, PathOptions{false, true, false});
  kit().attach("e", "t", 40, 0);
  kit().start("e", true);
  kit().emit_now();
  for (const auto& p : kit().live_particles()) {
    const bool first = std::abs(p.y) < 1e-9 && p.x >= -1e-9 && p.x <= 10 + 1e-9;
    const bool second = std::abs(p.x - 10) < 1e-9 && p.y >= -1e-9 && p.y <= 10 + 1e-9;
    EXPECT_TRUE(first || second) << p.x << "," << p.y;
  }
}

TEST_F(ParticleKit, TintMovesToItsEndOverTheLifetime) {
  Settings s = still(1000);
  s.tint = {1, 1, 1, 1};
  s.tint_end = display::Color{0, 0, 1, 1};
  burst(s, 1);
  kit().update(500);
  auto tint = kit().live_particles()[0].image->tint;
  EXPECT_FLOAT_EQ(tint.r, 0.5f);
  EXPECT_FLOAT_EQ(tint.b, 1.0f);
}

TEST_F(ParticleKit, SheetFramesArePickedFromTheList) {
  Settings s = still();
  s.sheet = "images/spa/smoothie/sprinkle.png";
  s.sheet_frames = {{1, 1, 20, 9}, {1, 12, 20, 9}, {23, 1, 20, 9}};
  s.frames = {2};
  burst(s, 3);
  for (const auto& p : kit().live_particles()) {
    EXPECT_EQ(p.image->file, s.sheet);
    EXPECT_EQ(p.image->props["sheet_frame"], (engine::particles::Json{1, 12, 20, 9}));
  }
}

}  // namespace

namespace {

// A particle that goes gives its place to another; every one keeps its own values and id, and a
// deleted type's particles live on until they end.
TEST_F(ParticleKit, EachParticleKeepsItsOwnValuesWhileOthersGo) {
  burst(still(), 5);
  auto live = kit().live_particles();
  ASSERT_EQ(live.size(), 5u);
  for (std::size_t i = 0; i < live.size(); ++i) kit().set_particle_alpha(live[i].id, 0.1 * double(i + 1));
  ASSERT_TRUE(kit().end_particle(live[1].id));
  ASSERT_TRUE(kit().end_particle(live[0].id));
  kit().fade_out_now(live[4].id);
  ASSERT_TRUE(kit().delete_type("t"));
  frames(1);
  auto now = kit().live_particles();
  ASSERT_EQ(now.size(), 3u);
  EXPECT_EQ(now[0].id, live[2].id);
  EXPECT_EQ(now[1].id, live[3].id);
  EXPECT_EQ(now[2].id, live[4].id);
  EXPECT_NEAR(now[0].alpha, 0.3, 1e-9);
  EXPECT_NEAR(now[1].alpha, 0.4, 1e-9);
  EXPECT_LT(now[2].alpha, 0.5);  // only the faded one fades
  EXPECT_TRUE(kit().end_particle(now[2].id));
  EXPECT_TRUE(kit().end_particle(now[0].id));
  EXPECT_TRUE(kit().end_particle(now[1].id));
  frames(1);
  EXPECT_EQ(kit().particle_count(), 0u);
}

}  // namespace
