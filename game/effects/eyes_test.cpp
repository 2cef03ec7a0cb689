#include "game/effects/eyes.hpp"

#include <gtest/gtest.h>

#include "engine/core/runtime.hpp"
#include "game/core/core_test_support.hpp"

namespace game {
namespace {

using engine::TouchPhase;
namespace display = engine::display;

class Eyes : public testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    stage = std::make_shared<display::Group>();
  }
  std::shared_ptr<eyes::Eye> eye_at(double x, double y, eyes::EyeParams p = {}) {
    auto e = eyes::new_eye(p);
    e->x = x;
    e->y = y;
    stage->insert(e);
    return e;
  }
  void touch(TouchPhase phase, double x, double y) {
    rt_->input().push_touch(0, phase, x, y);
    frames(1);
  }
  display::GroupPtr stage;
};

TEST_F(Eyes, PupilFollowsTheTouchUpToItsDistanceAndReturnsOnRelease) {
  auto e = eye_at(100, 100);
  EXPECT_FALSE(e->white->is_visible);
  touch(TouchPhase::began, 110, 95);  // closer than 20: exactly there
  EXPECT_NEAR(e->black->x, 10, 1e-9);
  EXPECT_NEAR(e->black->y, -5, 1e-9);
  touch(TouchPhase::moved, 130, 140);  // 50 away: on the circle of 20 in its direction
  EXPECT_NEAR(e->black->x, 12, 1e-9);
  EXPECT_NEAR(e->black->y, 16, 1e-9);
  touch(TouchPhase::ended, 130, 140);
  frames(3);
  EXPECT_GT(e->black->x, 0.5);  // on its way back
  frames(4);
  EXPECT_NEAR(e->black->x, 0, 1e-9);  // back at rest after 100 ms
  EXPECT_NEAR(e->black->y, 0, 1e-9);

  touch(TouchPhase::began, 130, 140);
  touch(TouchPhase::ended, 130, 140);
  frames(2);
  touch(TouchPhase::began, 100, 80);  // a new touch stops the return at once
  frames(10);
  EXPECT_NEAR(e->black->x, 0, 1e-9);
  EXPECT_NEAR(e->black->y, -20, 1e-9);
}

TEST_F(Eyes, FollowsATargetUntilSwappedToNone) {
  auto dot = std::make_shared<display::Rect>(2, 2);
  dot->x = 130;
  dot->y = 140;
  eyes::EyeParams p;
  p.target = dot;
  p.follow_distance = 10;
  auto e = eye_at(100, 100, p);
  frames(1);
  EXPECT_NEAR(e->black->x, 6, 1e-9);
  EXPECT_NEAR(e->black->y, 8, 1e-9);
  e->swap_target("target", nullptr);
  dot->x = 70;
  frames(2);
  EXPECT_NEAR(e->black->x, 6, 1e-9);
  touch(TouchPhase::began, 70, 100);  // nor touches
  EXPECT_NEAR(e->black->x, 6, 1e-9);
  e->swap_target("touch", nullptr);
  touch(TouchPhase::began, 70, 100);
  EXPECT_NEAR(e->black->x, -10, 1e-9);
  e->destroy();
  EXPECT_EQ(e->parent(), nullptr);
  touch(TouchPhase::began, 110, 100);  // destroyed: deaf
}

TEST_F(Eyes, PairMeetsAtItsOriginAndBlinks) {
  eyes::EyesParams p;
  p.left_white_size = 30;
  p.white_size = 40;
  p.follow_distance = 5;
  auto pair = eyes::new_eyes(p);
  EXPECT_EQ(pair->left_eye->anchor_x, 1);
  EXPECT_EQ(pair->right_eye->anchor_x, 0);
  EXPECT_EQ(pair->left_eye->follow_distance, 5);
  EXPECT_NEAR(pair->left_eye->white->width(), 60, 1e-9);
  EXPECT_NEAR(pair->right_eye->white->width(), 80, 1e-9);
  int opened = 0;
  pair->blink([&] { ++opened; });
  frames(3);
  EXPECT_EQ(opened, 0);  // closing
  EXPECT_LT(pair->y_scale, 0.8);
  pair->blink([&] { ++opened; });  // again during a blink: from open
  EXPECT_EQ(pair->y_scale, 1);
  frames(7);  // closed after 75 ms; the callback runs as the eyes start to open
  EXPECT_EQ(opened, 1);
  EXPECT_LT(pair->y_scale, 0.5);
  frames(5);  // about 200 ms after the blink began, open again
  EXPECT_NEAR(pair->y_scale, 1, 1e-9);
  EXPECT_EQ(opened, 1);
  pair->destroy();
}

}  // namespace
}  // namespace game
