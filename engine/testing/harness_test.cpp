#include "engine/testing/harness.hpp"

#include <gtest/gtest.h>

#include "engine/core/log.hpp"

namespace engine::testing {
namespace {

TEST(LogCapture, NestedCapturesHandTheLinesBack) {
  LogCapture outer;
  log::always("T", "one");
  {
    LogCapture inner;
    log::always("T", "two");
    EXPECT_EQ(inner.lines, (std::vector<std::string>{"T: two"}));
  }
  log::always("T", "three");
  EXPECT_EQ(outer.lines, (std::vector<std::string>{"T: one", "T: three"}));
  EXPECT_EQ(outer.count("T: "), 2);
}

TEST(Harness, DeviceClockFollowsTheGameOrStandsStill) {
  Harness follows;
  Harness still{HarnessOptions{.device_clock_follows = false}};
  const double start = follows.rt().device_clock().seconds();
  EXPECT_EQ(still.rt().device_clock().seconds(), start);
  follows.advance(1000);
  still.frames(60);
  EXPECT_NEAR(follows.rt().device_clock().seconds() - start, 1, 0.02);
  EXPECT_EQ(still.rt().device_clock().seconds(), start);
  still.jump_device_clock(3600);
  EXPECT_EQ(still.rt().device_clock().seconds(), start + 3600);
  EXPECT_NEAR(still.rt().time_ms(), 1000, 1e-6);
}

}  // namespace
}  // namespace engine::testing
