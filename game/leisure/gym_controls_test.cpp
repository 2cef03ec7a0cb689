// The gym's controls judge presses by where the markers and icons are, and turn pedalling and
// pushing into the numbers the room plays.
#include "game/leisure/gym_controls.hpp"

#include <cmath>

#include "engine/input/touch_devices.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::gym_controls {
namespace {

using engine::TouchPhase;

class GymControls : public rooms::testing::RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    stage = std::make_shared<engine::display::Stage>();
    stage->attach(h->rt());
    frame = std::make_shared<engine::display::Group>();
    frame->x = 240;
    frame->y = 160;
    stage->insert(frame);
    effects = record("stats_update");
  }
  void TearDown() override {
    if (control) control->destroy();
    stage->detach();
    RoomsTest::TearDown();
  }
  ControlParams params() {
    ControlParams p;
    p.group = frame.get();
    p.callback = [this](const ControlEvent& e) { events.push_back(e); };
    return p;
  }
  int effect(const std::string& action) const { return count_action(*effects, action); }
  std::shared_ptr<engine::display::Stage> stage;
  engine::display::GroupPtr frame;
  std::shared_ptr<GymControl> control;
  std::vector<ControlEvent> events;
  std::shared_ptr<std::vector<Json>> effects;
};

// A release is judged by the markers' gap against the zone widths drawn at that moment.
TEST_F(GymControls, SquatGoodSpanNarrowsFromAbout344To542ToAbout602To686) {
  auto squat = new_squat_control(params());
  control = squat;
  h->advance(900);
  ASSERT_TRUE(squat->enabled);
  auto release_at = [&](double ms) {
    squat->start(true);
    h->advance(ms);
    squat->start(false);
    const bool bad = squat->check();
    h->advance(900);
    return bad;
  };
  struct Case {
    double ms;
    bool bad;
  };
  for (const Case& c : {Case{320, true}, {360, false}, {525, false}, {565, true}}) {
    EXPECT_EQ(release_at(c.ms), c.bad) << c.ms;
    squat->reset(true);
  }
  for (int i = 0; i < 20; ++i) release_at(450);
  EXPECT_DOUBLE_EQ(squat->items["control"]->width(), 30);
  EXPECT_DOUBLE_EQ(squat->items["control_inner"]->width(), 10);
  for (const Case& c : {Case{585, true}, {615, false}, {670, false}, {700, true}}) EXPECT_EQ(release_at(c.ms), c.bad) << c.ms;
  // A bad release restores the parts over 250 ms.
  squat->reset();
  h->advance(300);
  EXPECT_DOUBLE_EQ(squat->items["control"]->width(), 150);
  EXPECT_DOUBLE_EQ(squat->items["control_inner"]->width(), 50);
  EXPECT_GE(effect("gym_effects_squat_machine"), 4);
}

// Held until the markers meet, the press ends by itself, and that release is bad; a press
// during the slide-in does nothing.
TEST_F(GymControls, SquatButtonHeldToTheEndReleasesItselfAndSlidingTakesNoTouch) {
  auto squat = new_squat_control(params());
  control = squat;
  auto b = squat->items["button"];
  double bx = 0, by = 0;
  h->advance(100);
  h->touch(0, TouchPhase::began, 240, 160 + 160 - 50);
  h->frames(2);
  h->touch(0, TouchPhase::ended, 240, 160 + 160 - 50);
  h->frames(2);
  EXPECT_TRUE(events.empty());
  h->advance(900);
  b->parent()->local_to_content(b->x, b->y, bx, by);
  h->touch(0, TouchPhase::began, bx, by);
  h->frames(1);
  ASSERT_EQ(events.size(), 1u);
  squat->start(true);
  h->advance(850);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events.back().touch.phase, TouchPhase::ended);
  EXPECT_TRUE(squat->check());
  h->touch(0, TouchPhase::ended, bx, by);
  h->frames(1);
}

TEST_F(GymControls, WeightsJudgeTheOldestIconInTheWindowOnceAndSpeedUpTo1250) {
  auto w = new_hand_weights_control(params());
  control = w;
  h->advance(900);
  w->start(false);
  auto put = [&](const std::string& which, double x) {
    static int n = 1000;
    auto icon = std::make_shared<WeightIcon>(which, ++n);
    icon->x = x;
    const std::string key = "move_" + std::to_string(n);
    w->layers["display"]->insert(icon);
    w->items[key] = icon;
    w->moves.push_back(key);
    return icon;
  };
  for (const auto& m : std::vector<std::string>(w->moves)) w->destroy_item(m);
  w->moves.clear();
  const double cx = w->items["control"]->x;
  for (int i = 0; i < 13; ++i) {
    auto icon = put("left", cx + 10);
    EXPECT_FALSE(w->check("left")) << i;
    EXPECT_TRUE(icon->disabled);
    w->start(false);
  }
  EXPECT_DOUBLE_EQ(w->move_delay, 1250);
  EXPECT_EQ(effect("gym_effects_hand_weights"), 13);
  // The judged icons stay judged: only the fresh one counts, and a wrong kind is a fail that
  // clears every icon and restores the pace.
  auto first = put("both", cx - 20);
  put("right", cx + 20);
  EXPECT_TRUE(w->check("right"));
  EXPECT_TRUE(first->disabled);
  EXPECT_TRUE(w->moves.empty());
  EXPECT_DOUBLE_EQ(w->move_delay, 2500);
  w->start(false);
  put("left", cx + 60);  // outside the window
  EXPECT_TRUE(w->check("left"));
}

TEST_F(GymControls, WeightsShowTheBothButtonOnlyWithoutMultitouchAndSwitchMultitouchWhileAlive) {
  h->rt().input().set_multitouch(false);
  auto w = new_hand_weights_control(params());
  EXPECT_TRUE(h->rt().input().multitouch());
  EXPECT_EQ(w->items.count("button_b"), engine::touch_devices(h->rt()).has_multitouch_device() ? 0u : 1u);
  w->destroy();
  EXPECT_FALSE(h->rt().input().multitouch());
}

// Turns completed at a steady rate hold the marker near -200 + 60 r at 60 frames a second.
TEST_F(GymControls, SteadyPedallingSettlesTheMarkerNearItsRate) {
  for (double r : {1.0, 2.0}) {
    auto bike = new_bicycle_control(params());
    control = bike;
    h->advance(900);
    double next = h->rt().time_ms();
    for (int f = 0; f < 600; ++f) {
      if (h->rt().time_ms() >= next) {
        bike->speeds.push_back(h->rt().time_ms());
        next += 1000 / r;
      }
      h->frame();
    }
    EXPECT_NEAR(bike->items["marker"]->x, -200 + 60 * r, 6) << r;
    EXPECT_FALSE(bike->started) << r;
    ASSERT_FALSE(events.empty());
    EXPECT_NEAR(events.back().speed, 0.15 * r, 0.02);
    bike->destroy();
    control.reset();
    events.clear();
  }
}

// A turn needs the finger through the far side and back over the start, clockwise.
TEST_F(GymControls, OnlyClockwiseCirclesCountTurns) {
  auto bike = new_bicycle_control(params());
  control = bike;
  h->advance(900);
  const double cx = bike->center_x, cy = bike->center_y, rad = 60;
  auto point = [&](double deg) {
    engine::TouchEvent e;
    e.x = cx + rad * std::sin(deg * 3.14159265358979 / 180);
    e.y = cy - rad * std::cos(deg * 3.14159265358979 / 180);
    return e;
  };
  auto circle = [&](double from, double step, int n) {
    auto e = point(from);
    e.phase = TouchPhase::began;
    bike->pedal_touch(e);
    for (int i = 1; i <= n; ++i) {
      auto m = point(from + step * i);
      m.phase = TouchPhase::moved;
      bike->pedal_touch(m);
    }
    auto end = point(from + step * n);
    end.phase = TouchPhase::ended;
    bike->pedal_touch(end);
  };
  circle(10, -20, 36);  // two turns the other way
  EXPECT_TRUE(bike->speeds.empty());
  circle(10, 20, 37);  // two turns and a bit clockwise
  EXPECT_EQ(bike->speeds.size(), 2u);
  circle(0, 20, 8);  // never back over the start
  EXPECT_EQ(bike->speeds.size(), 2u);
}

TEST_F(GymControls, HalfBallLeftAloneFallsAfter20FramesAt30And40At60) {
  for (auto [fps, frames] : {std::pair{30.0, 20}, {60.0, 40}}) {
    double tilt = 0, speed = 0;
    int n = 0;
    for (bool failed = false; !failed && n < 200; ++n) {
      const auto s = halfball_step(tilt, speed, 1, fps);
      tilt = s.tilt;
      speed = s.speed;
      failed = s.failed;
    }
    EXPECT_EQ(n, frames) << fps;
  }
  // In the running control a fall shows in the frame event, and passes through upright count.
  auto ball = new_halfball_control(params());
  control = ball;
  h->advance(900);
  ball->curr_angle = 2;
  ball->speed = -1;
  ball->dir = -1;
  h->frames(4);
  EXPECT_EQ(ball->count, 1);
  EXPECT_EQ(effect("gym_effects_halfball"), 1);
  h->frames(60);
  bool fell = false;
  for (const auto& e : events) fell = fell || (e.name == "enterFrame" && e.failed);
  EXPECT_TRUE(fell);
}

}  // namespace
}  // namespace game::gym_controls
