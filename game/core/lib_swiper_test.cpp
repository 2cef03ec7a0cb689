/*
 * Tests the recogniser by sending touches to a stage and advancing the time by set amounts. The
 * fixture's on_swipe collects the gesture names in `sent`, which the tests compare with the
 * expected list. Waits are chosen around the default limits of 500 ms for a stroke and 500 ms of
 * quiet time.
 */
#include "game/core/lib_swiper.hpp"

#include "game/core/toolkit_test_support.hpp"

namespace game::lib_swiper {
namespace {

class SwiperTest : public testing::ToolkitTest {
 protected:
  // Replaces any on_swipe and group in the options with the fixture's own.
  std::shared_ptr<Swiper> make_swiper(Options o = {}) {
    o.on_swipe = [this](const SwipeEvent& e) { sent.push_back(e.direction); };
    o.group = stage_;
    return make(std::move(o));
  }
  // A stroke from (x0, y0) by (dx, dy) taking `ms`.
  void stroke(double dx, double dy, double ms = 100, double x0 = 160, double y0 = 240) {
    engine::TouchEvent e;
    e.x = e.x_start = x0;
    e.y = e.y_start = y0;
    stage_->dispatch(e);
    run_for(ms);
    // The same event is reused, so x_start and y_start still hold the point where the touch began.
    e.phase = engine::TouchPhase::ended;
    e.x += dx;
    e.y += dy;
    stage_->dispatch(e);
  }
  std::vector<std::string> sent;
};

TEST_F(SwiperTest, BearingsInBothModes) {
  auto eight = make_swiper();
  Options four_o;
  four_o.dont_test_halfs = true;
  auto four = make_swiper(four_o);
  struct Case {
    // 337 lies just below 337.5, so it is still "nw" among eight but "n" among four. 45 is the
    // shared edge of "n" and "e", and "n" wins as the first in the table.
    double angle;
    const char* eight;
    const char* four;
  } cases[] = {{350, "n", "n"}, {0, "n", "n"},     {30, "ne", "n"},  {45, "ne", "n"},   {90, "e", "e"},
               {120, "se", "e"}, {180, "s", "s"}, {200, "s", "s"}, {250, "w", "w"}, {300, "nw", "w"}, {337, "nw", "n"}};
  for (const auto& c : cases) {
    EXPECT_EQ(eight->check_direction(c.angle), c.eight) << c.angle;
    EXPECT_EQ(four->check_direction(c.angle), c.four) << c.angle;
  }
  EXPECT_DOUBLE_EQ(bearing(0, -10), 0);
  EXPECT_DOUBLE_EQ(bearing(10, 0), 90);
  EXPECT_DOUBLE_EQ(bearing(0, 10), 180);
  EXPECT_DOUBLE_EQ(bearing(-10, 0), 270);
}

TEST_F(SwiperTest, StrokesInQuickSuccessionMakeOneGesture) {
  auto s = make_swiper();
  stroke(0, -80);
  run_for(300);
  stroke(80, 0);
  // 450 ms is under the quiet time; counted from the first stroke, it would long have passed.
  run_for(450);
  EXPECT_TRUE(sent.empty());  // the quiet time runs from the second stroke's end
  run_for(100);
  EXPECT_EQ(sent, (std::vector<std::string>{"n_e"}));
  EXPECT_FALSE(s->strokes);
}

TEST_F(SwiperTest, StrokesThatFailEndTheGesture) {
  auto s = make_swiper();
  stroke(0, -80);
  // 20 units is under the minimum of 50, so the name stops at "n" and the valid stroke after it is
  // not added.
  stroke(20, 0);  // too short
  stroke(0, 80);
  run_for(600);
  stroke(5, 0);  // a tap without allow_touch
  run_for(600);
  stroke(0, 80, 700);  // too slow
  run_for(600);
  EXPECT_EQ(sent, (std::vector<std::string>{"n", "", ""}));
}

TEST_F(SwiperTest, TapsMaxSwipesAndOverrides) {
  Options o;
  o.allow_touch = true;
  o.max_swipes = 1;
  auto s = make_swiper(o);
  stroke(2, 1);
  EXPECT_EQ(sent, (std::vector<std::string>{"c"}));  // at once, no quiet time
  stroke(2, 1, 600);
  EXPECT_EQ(sent.back(), "");  // held too long

  sent.clear();
  Options ov;
  int asked = 0;
  ov.touch_override = [&](const engine::TouchEvent&, double, double) { return ++asked, true; };
  // Placed on the stage after `s` at the same spot, so it takes the touches from here on.
  auto t = make_swiper(ov);
  stroke(0, -80);
  run_for(300);
  stroke(3, 0);  // swallowed: restarts no timer, so the first stroke waits
  run_for(1000);
  // The first stroke is 80 units long, too long for the override to be asked.
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(sent.empty());
  stroke(80, 0);
  run_for(600);
  EXPECT_EQ(sent, (std::vector<std::string>{"n_e"}));
}

TEST_F(SwiperTest, DestroyStopsAPendingGesture) {
  auto s = make_swiper();
  stroke(0, -80);
  s->destroy();
  run_for(600);
  EXPECT_TRUE(sent.empty());
}

TEST_F(SwiperTest, DebugMarksFadeAway) {
  g_.zerilo_settings["debug"] = true;
  Options o;
  o.show = true;
  auto s = make_swiper(o);
  EXPECT_TRUE(s->items["swipe_listener"]->is_visible);
  const std::size_t before = s->num_children();  // the area and the eight direction names
  EXPECT_EQ(before, 9u);
  stroke(0, -80);
  // A stroke adds three marks: a dot at both ends and the line between them.
  EXPECT_EQ(s->num_children(), before + 3);
  // Longer than both the 500 ms fade and the quiet time.
  run_for(600);
  EXPECT_EQ(s->num_children(), before);
  EXPECT_EQ(sent, (std::vector<std::string>{"n"}));
}

}  // namespace
}  // namespace game::lib_swiper
