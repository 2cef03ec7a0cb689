/*
 * Drives a pet with simulated touches and timed frames and checks how it answers: double taps,
 * strokes, lifts, drops, touches meant for what lies behind it, and walking. The Touch fixture
 * sets up one pet whose floor is at y 250, and each test moves the clock on itself between steps.
 * Tests that loop over cases must leave no trace for the next case, so they wait out timers, put
 * state and position back or destroy the pet. The expected numbers are the pet's tuning: changing
 * a speed, a delay or a threshold means changing the tables here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/display/shapes.hpp"
#include "game/character/character_test_support.hpp"
#include "game/character/lib_character.hpp"
#include "game/state/lib_stats.hpp"

namespace game::testing {
namespace {

using engine::TouchPhase;
using lib_character::Character;

// A touchable pet at (240, 250); (240, 200) lies on its body.
class Touch : public PetTest {
 protected:
  void SetUp() override {
    PetTest::SetUp();
    lib_character::Options o;
    o.char_touch = true;
    pet = make_pet(o);
    pet->original_y = 250;
    run_for(50);
  }
  // A press held for `ms`, moving by (dx, dy) on the way, then let go.
  void press(double x, double y, double ms, double dx = 0, double dy = 0) {
    // The time is counted in 60 Hz frames: 300 ms is 18 frames, so 17 moves and the release follow
    // the first touch. At least one move is sent however short the press, and the last move
    // already has the full offset.
    touch(TouchPhase::began, x, y);
    const int frames = std::max(1, int(std::lround(ms / (1000.0 / 60))) - 1);
    for (int i = 1; i <= frames; ++i) touch(TouchPhase::moved, x + dx * i / frames, y + dy * i / frames);
    touch(TouchPhase::ended, x + dx, y + dy);
  }
  int swipe_commands() { return lines_with("category : swipe_command"); }
  lib_character::CharacterPtr pet;
};

// A hit uses up the callback, so besides the call count the test checks that command_callback is
// empty after a double tap and still set otherwise.
TEST_F(Touch, DoubleTapTiming) {
  struct Case {
    const char* what;
    double first_ms, x;
    bool counts;
  } cases[] = {{"two short taps", 300, 240, true}, {"a long first tap", 520, 240, false}, {"outside the boxes", 300, 330, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int called = 0;
    pet->set_command_callback([&](const Json& info) {
      EXPECT_TRUE(info.is_null());
      ++called;
      return Json();
    });
    press(c.x, 200, c.first_ms, 8, 0);
    run_for(100);
    press(c.x, 200, 300, 8, 0);  // ends 400 ms after the first
    EXPECT_EQ(called, c.counts ? 1 : 0);
    EXPECT_EQ(bool(pet->command_callback), !c.counts);
    // The pause keeps this case's second tap from pairing with the first tap of the next case.
    run_for(600);
  }
}

// The same small drag means different things by direction, rest and state: 12 down after 600 ms of
// rest starts a cuddle, after 300 ms it does nothing, and 11 up lifts at once unless the pet is
// listening.
TEST_F(Touch, StrokesCuddleAndUpwardDragsLift) {
  struct Case {
    const char* what;
    std::string state;
    double rest_ms, dy;
    std::string want;
  } cases[] = {{"down after a rest", "floor", 600, 12, "pleased"},
               {"down too soon", "floor", 300, 12, "floor"},
               {"up at once", "floor", 0, -11, "air"},
               {"listening", "listening_to_command", 0, -11, "listening_to_command"},
               {"following", "following_command", 0, -11, "air"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pet->current_state = c.state;
    touch(TouchPhase::began, 240, 200);
    run_for(c.rest_ms);
    touch(TouchPhase::moved, 240, 200 + c.dy);
    EXPECT_EQ(pet->current_state, c.want);
    touch(TouchPhase::ended, 240, 200 + c.dy);
    run_for(2000);  // a cuddle ends, a drop lands
    // State and height are forced back so that a case does not depend on how the one before ended.
    pet->current_state = "floor";
    pet->y = 250;
  }
  // Two cases end in the air, "up at once" and "following", and each must post one hanging event.
  EXPECT_EQ(posted("hanging"), 2);
  EXPECT_EQ(posted("pleased") + posted("deny"), 1);
}

TEST_F(Touch, ACuddleEndsASecondAfterItsLastStroke) {
  touch(TouchPhase::began, 240, 200);
  run_for(600);
  touch(TouchPhase::moved, 240, 212);
  touch(TouchPhase::ended, 240, 212);  // the finger leaves right after the starting move
  ASSERT_EQ(pet->current_state, "pleased");
  run_for(1100);
  EXPECT_EQ(pet->current_state, "floor");
  // Counted after the cuddle has ended, so three further seconds must add nothing.
  const int cuddles = posted("cuddle");
  run_for(3000);
  EXPECT_EQ(posted("cuddle"), cuddles);  // the repeating cuddle stopped
}

// Each drop takes 5 ms per pixel to the floor at 250: 10 pixels take 50 ms, 100 take 500 ms, and
// 40 from below take 200 ms. The easing differs for a short fall, a long one and a rise.
TEST_F(Touch, DropsEaseByDistanceAndDirection) {
  auto& easings = g_.tweens->easings();
  struct Case {
    double from, ms;
    const char* easing;
  } cases[] = {{240, 50, "outSine"}, {150, 500, "outBounce"}, {290, 200, "outBack"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.easing);
    touch(TouchPhase::began, 240, 200);
    touch(TouchPhase::moved, 240, 180);
    ASSERT_EQ(pet->current_state, "air");
    // The height is set by hand after the lift, so the distance at release is exact.
    pet->y = c.from;
    touch(TouchPhase::ended, 240, 180);
    const double t0 = rt_->time_ms();
    run_for(c.ms / 2);
    // Time advances in frames and may pass the half asked for, so the curve is evaluated at the
    // time really elapsed.
    const double elapsed = rt_->time_ms() - t0;
    EXPECT_NEAR(pet->y, easings.get(c.easing)(elapsed, c.ms, c.from, 250 - c.from), 1.5);
    run_for(c.ms / 2 + 40);
    EXPECT_DOUBLE_EQ(pet->y, 250);
    EXPECT_EQ(pet->current_state, "floor");
  }
}

TEST_F(Touch, ADropWithNoFloorFallsBackToWhereItWasLifted) {
  pet->original_y.reset();
  touch(TouchPhase::began, 240, 200);
  touch(TouchPhase::moved, 240, 180);
  touch(TouchPhase::moved, 240, 120);
  // Shows that the drag did move the pet, or the final 250 would prove nothing.
  EXPECT_LT(pet->y, 250);
  touch(TouchPhase::ended, 240, 120);
  run_for(1500);
  EXPECT_DOUBLE_EQ(pet->y, 250);
}

TEST_F(Touch, TheRoomsStandingHandlerStaysThroughDoubleTaps) {
  g_.zerilo_settings["debug"] = true;
  engine::log::set_debug(true);
  int standing = 0, once = 0;
  // Counts only calls with null info; the call with a phase at the end must therefore leave it at
  // 0.
  pet->set_standing_command_callback([&](const Json& info) {
    if (info.is_null()) ++standing;
    return Json(true);
  });
  for (int round = 0; round < 2; ++round) {
    press(240, 200, 100);
    run_for(100);
    press(240, 200, 100);
    run_for(600);
  }
  EXPECT_EQ(standing, 0);
  EXPECT_EQ(swipe_commands(), 2);  // each double tap listens, with the handler in place
  EXPECT_TRUE(pet->command_callback);
  // The school's one-shot hook is taken; the standing handler comes back.
  pet->set_command_callback([&](const Json&) {
    ++once;
    return Json();
  });
  press(240, 200, 100);
  run_for(100);
  press(240, 200, 100);
  EXPECT_EQ(once, 1);
  // Still 2: the one-shot hook took this double tap in place of listening.
  EXPECT_EQ(swipe_commands(), 2);
  ASSERT_TRUE(pet->command_callback);
  pet->command_callback(Json{{"phase", "check_condition"}});
  EXPECT_EQ(standing, 0);
  engine::log::set_debug(false);
}

TEST_F(Touch, TouchesPassThroughOnlyWhenAsked) {
  auto behind = std::make_shared<engine::display::Rect>(200, 200);
  behind->x = 240;
  behind->y = 200;
  int reached = 0;
  behind->add_touch_listener([&](const engine::TouchEvent& e) {
    reached += e.phase == TouchPhase::began;
    return true;
  });
  // Index 0 puts the rectangle behind the pet, so it gets a touch only if the pet lets it through.
  scenes_->current()->view()->insert(0, behind);
  pet->char_touch = false;
  pet->can_touch_through = true;
  press(240, 200, 50);
  EXPECT_EQ(reached, 1);
  pet->char_touch = true;
  // can_touch_through is still on here, yet a pet with char_touch set keeps the press even while
  // busy.
  pet->current_state = "busy";
  press(240, 200, 50);
  EXPECT_EQ(reached, 1);
}

class Walk : public PetTest {};

// Starting at x 100, 130 pixels in 2000 ms is 65 per second, and the leg disease cuts that to 26.
// A target of 700 is cut to 565 unless no_clamp is set, so the walk is 465 or 600 pixels long.
TEST_F(Walk, SpeedLimitsAndStopping) {
  struct Case {
    const char* what;
    const char* disease;
    double target;
    bool no_clamp;
    double want_x, want_ms;
  } cases[] = {{"plain", nullptr, 230, false, 230, 2000},
               {"leg", "leg", 230, false, 230, 5000},
               {"beyond the limit", nullptr, 700, false, 565, 1000 * 465 / 65.0},
               {"unclamped", nullptr, 700, true, 700, 1000 * 600 / 65.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A null disease clears the one set by the case before.
    lib_stats::set_disease(c.disease ? Json(c.disease) : Json());
    auto pet = make_pet({}, 100);
    pet->walk_to(c.target, c.no_clamp);
    EXPECT_TRUE(pet->is_walking);
    EXPECT_GT(pet->x_scale, 0);
    // Checking 50 ms before and after the expected end pins the walking time from both sides.
    run_for(c.want_ms - 50);
    EXPECT_TRUE(pet->is_walking);
    run_for(100);
    EXPECT_FALSE(pet->is_walking);
    EXPECT_NEAR(pet->x, c.want_x, 1e-6);
    pet->destroy();
  }
  EXPECT_EQ(posted("walk_broken"), 1);
}

// The third argument of walk_to makes a stop quiet; the same stop without it posts exactly one
// idle.
TEST_F(Walk, AQuietStopSendsNoIdle) {
  auto pet = make_pet({}, 100);
  pet->walk_to(300);
  run_for(500);
  const int idles = posted("idle");
  pet->walk_to(std::nullopt, false, true);
  run_for(100);
  EXPECT_FALSE(pet->is_walking);
  EXPECT_EQ(posted("idle"), idles);
  pet->walk_to(300);
  run_for(100);
  pet->walk_to(std::nullopt);
  EXPECT_EQ(posted("idle"), idles + 1);
}

}  // namespace
}  // namespace game::testing
