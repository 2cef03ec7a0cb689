/*
 * Checks how the answer is decided: an explicit answer wins over the count, and without one a
 * count above zero means yes.
 */
#include "engine/input/touch_devices.hpp"

#include <gtest/gtest.h>

#include "engine/testing/harness.hpp"

TEST(TouchDevices, OnlyReportedTouchDevicesOrATestMakeAMultitouchDevice) {
  engine::testing::Harness h;
  auto& d = engine::touch_devices(h.rt());
  EXPECT_FALSE(d.has_multitouch_device());  // headless, like a mouse-only desktop
  engine::detect_touch_devices(h.rt(), true);
  EXPECT_FALSE(d.has_multitouch_device());
  d.set_count(1);
  EXPECT_TRUE(d.has_multitouch_device());
  // The count is still 1 here, so the explicit false has to win.
  d.set_answer(false);
  EXPECT_FALSE(d.has_multitouch_device());
  d.set_count(0);
  d.set_answer(true);
  EXPECT_TRUE(d.has_multitouch_device());
  d.set_answer(std::nullopt);
  EXPECT_FALSE(d.has_multitouch_device());
}
