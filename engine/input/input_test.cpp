#include "engine/input/input.hpp"

#include <gtest/gtest.h>

#include "engine/core/screen.hpp"
#include "engine/testing/harness.hpp"

TEST(Input, TouchPhasesCarryTheirStartAndSeveralIdsStayApart) {
  engine::testing::Harness h;
  h.rt().input().set_multitouch(true);
  std::vector<engine::TouchEvent> seen;
  h.rt().input().add_touch_listener([&](const engine::TouchEvent& e) {
    seen.push_back(e);
    return false;
  });
  h.touch(0, engine::TouchPhase::began, 10, 20);
  h.touch(1, engine::TouchPhase::began, 100, 200);
  h.frame();
  h.touch(1, engine::TouchPhase::moved, 110, 210);
  h.touch(0, engine::TouchPhase::ended, 15, 25);
  h.touch(7, engine::TouchPhase::moved, 1, 1);  // never began: dropped
  h.frame();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[2].id, 1);
  EXPECT_DOUBLE_EQ(seen[2].x_start, 100);
  EXPECT_EQ(seen[3].phase, engine::TouchPhase::ended);
  EXPECT_DOUBLE_EQ(seen[3].y_start, 20);
  EXPECT_TRUE(h.rt().input().touch_active(1));
  EXPECT_FALSE(h.rt().input().touch_active(0));
}

TEST(Input, WithoutMultitouchASecondFingerIsNotDeliveredUntilTheFirstLifts) {
  engine::testing::Harness h;
  h.rt().input().set_multitouch(false);
  std::vector<std::pair<int, engine::TouchPhase>> seen;
  h.rt().input().add_touch_listener([&](const engine::TouchEvent& e) {
    seen.emplace_back(e.id, e.phase);
    return false;
  });
  h.touch(0, engine::TouchPhase::began, 10, 20);
  h.touch(1, engine::TouchPhase::began, 100, 200);
  h.touch(1, engine::TouchPhase::moved, 110, 210);
  h.touch(0, engine::TouchPhase::ended, 15, 25);
  h.touch(1, engine::TouchPhase::ended, 110, 210);  // its beginning was refused: dropped too
  h.touch(2, engine::TouchPhase::began, 5, 5);      // the first finger is up: taken
  h.frame();
  using P = engine::TouchPhase;
  EXPECT_EQ(seen, (std::vector<std::pair<int, P>>{{0, P::began}, {0, P::ended}, {2, P::began}}));
  EXPECT_FALSE(h.rt().input().touch_active(1));
}

TEST(Input, KeyListenersNewestFirstAndFirstTrueEnds) {
  engine::testing::Harness h;
  std::vector<std::string> order;
  h.rt().input().add_key_listener([&](const engine::KeyEvent&) {
    order.push_back("old");
    return false;
  });
  h.rt().input().add_key_listener([&](const engine::KeyEvent& e) {
    order.push_back(e.is_back() ? "back" : e.key_name);
    return e.is_back();
  });
  h.key("back");  // down and up: the old listener never sees them
  h.key("a");
  EXPECT_EQ(order, (std::vector<std::string>{"back", "back", "a", "old", "a", "old"}));
}

TEST(Screen, LetterboxMapsWindowPixelsToContentUnits) {
  struct Case {
    int w, h;
    double cw, ch, scale, ox, oy;
  } cases[] = {
      {480, 320, 480, 320, 1, 0, 0},
      {960, 640, 480, 320, 2, 0, 0},
      {1000, 960, 480, 320, 2.0833333333, 0, 146.6666666667},  // squarer: bars above and below
      {1200, 640, 480, 320, 2, 120, 0},                        // long phone: bars left and right
      {640, 960, 480, 320, 4.0 / 3, 0, 266.6666666667},        // a tall window keeps the wide content
  };
  for (const auto& c : cases) {
    engine::Screen s;
    s.window_width = c.w;
    s.window_height = c.h;
    EXPECT_DOUBLE_EQ(s.content_width(), c.cw);
    EXPECT_DOUBLE_EQ(s.content_height(), c.ch);
    EXPECT_NEAR(s.scale(), c.scale, 1e-9);
    EXPECT_NEAR(s.offset_x(), c.ox, 1e-6);
    EXPECT_NEAR(s.offset_y(), c.oy, 1e-6);
    double cx, cy, wx, wy;
    s.window_to_content(c.w / 2.0, c.h / 2.0, cx, cy);
    EXPECT_NEAR(cx, c.cw / 2, 1e-9);
    EXPECT_NEAR(cy, c.ch / 2, 1e-9);
    s.content_to_window(cx, cy, wx, wy);
    EXPECT_NEAR(wx, c.w / 2.0, 1e-9);
  }
}

TEST(Screen, ABandTakesItsRowsAndTheViewIsLetterboxedInTheRest) {
  struct Case {
    int w, h;
    engine::BandEdge edge;
    double scale, view_w, view_h, origin_y, band_top, band_bottom;
  } cases[] = {
      // The first 16:9 window grown by a 50-unit band at the top: the view keeps 569 by 320.
      {640, 416, engine::BandEdge::top, 416.0 / 370, 640 / (416.0 / 370), 320, 0, -50, 0},
      // The same band at the lower edge.
      {640, 416, engine::BandEdge::bottom, 416.0 / 370, 640 / (416.0 / 370), 320, 0, 320, 370},
      // A tall window: the view holds the content with bars, the band stays whole at the top.
      {600, 700, engine::BandEdge::top, 1.25, 480, 700 / 1.25 - 50, -(700 / 1.25 - 50 - 320) / 2,
       -(700 / 1.25 - 50 - 320) / 2 - 50, -(700 / 1.25 - 50 - 320) / 2},
      // A window smaller than the band and a minimal view: both shrink together, the band stays.
      {120, 74, engine::BandEdge::top, 0.2, 600, 320, 0, -50, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    engine::Screen s;
    s.window_width = c.w;
    s.window_height = c.h;
    s.band_edge = c.edge;
    s.band_height = 50;
    EXPECT_NEAR(s.scale(), c.scale, 1e-9);
    EXPECT_NEAR(s.actual_content_width(), c.view_w, 1e-6);
    EXPECT_NEAR(s.actual_content_height(), c.view_h, 1e-6);
    EXPECT_NEAR(s.screen_origin_y(), c.origin_y, 1e-6);
    EXPECT_NEAR(s.band_top(), c.band_top, 1e-6);
    EXPECT_NEAR(s.band_bottom(), c.band_bottom, 1e-6);
    EXPECT_NEAR(s.band_pixels() + s.view_height(), c.h, 1e-9);
    // The content's centre is the view's; the band's rows map outside the view.
    double cx, cy;
    s.window_to_content(c.w / 2.0, s.view_top() + s.view_height() / 2, cx, cy);
    EXPECT_NEAR(cy, 160, 1e-9);
    s.window_to_content(c.w / 2.0, c.edge == engine::BandEdge::top ? 1 : c.h - 1, cx, cy);
    EXPECT_TRUE(s.in_band(cx, cy));
    EXPECT_FALSE(s.in_band(240, 160));
  }
  // A window narrower than 16:9 beside the band shows the design area's 20-unit margin above
  // the content, as far as its width allows; 16:9 and tall windows keep their letterbox.
  struct Margin {
    int w, h;
    double view_w, origin_y;
  } margins[] = {{640, 480, 640 / (480.0 / 390), -20},
                 {1138, 740, 569, 0},
                 {600, 700, 480, -(700 / 1.25 - 50 - 320) / 2},
                 {640, 420, 320 * 16.0 / 9, -(420 / (640 / (320 * 16.0 / 9)) - 370)}};
  for (const auto& m : margins) {
    SCOPED_TRACE(std::to_string(m.w) + "x" + std::to_string(m.h) + " with the margin");
    engine::Screen s;
    s.window_width = m.w;
    s.window_height = m.h;
    s.band_edge = engine::BandEdge::top;
    s.band_height = 50;
    s.band_margin_top = 20;
    s.band_margin_widest = 320 * 16.0 / 9;
    EXPECT_NEAR(s.actual_content_width(), m.view_w, 1e-6);
    EXPECT_NEAR(s.screen_origin_y(), m.origin_y, 1e-6);
    EXPECT_GE(s.actual_content_height() + s.screen_origin_y(), 320 - 1e-6);  // the content's lower edge is seen
    EXPECT_NEAR(s.band_bottom(), std::min(0.0, m.origin_y), 1e-6);           // the band ends where the view begins
    EXPECT_NEAR(s.band_pixels() + s.view_height(), m.h, 1e-9);
  }
  // No band: the screen is as before.
  engine::Screen plain;
  plain.window_width = 640, plain.window_height = 360;
  plain.band_height = 50;  // a height without an edge is no band
  EXPECT_FALSE(plain.has_band());
  EXPECT_DOUBLE_EQ(plain.scale(), 1.125);
  EXPECT_DOUBLE_EQ(plain.band_top(), 0);
  EXPECT_FALSE(plain.in_band(240, -10));
}

// The window losing its focus ends every touch still down as cancelled, where it last was;
// a touch already ended gets nothing.
TEST(Input, CancellingEndsEveryTouchStillDownWhereItWas) {
  engine::testing::Harness h;
  h.rt().input().set_multitouch(true);
  std::vector<engine::TouchEvent> seen;
  h.rt().input().add_touch_listener([&](const engine::TouchEvent& e) {
    seen.push_back(e);
    return false;
  });
  h.touch(0, engine::TouchPhase::began, 10, 20);
  h.touch(1, engine::TouchPhase::began, 100, 200);
  h.touch(2, engine::TouchPhase::began, 5, 5);
  h.frame();
  h.touch(1, engine::TouchPhase::moved, 110, 210);
  h.touch(2, engine::TouchPhase::ended, 5, 5);
  h.frame();
  seen.clear();
  h.rt().input().cancel_touches();
  h.frame();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].phase, engine::TouchPhase::cancelled);
  EXPECT_EQ(seen[0].id, 0);
  EXPECT_DOUBLE_EQ(seen[1].x, 110);
  EXPECT_DOUBLE_EQ(seen[1].y_start, 200);
  EXPECT_FALSE(h.rt().input().touch_active(0) || h.rt().input().touch_active(1));
}
