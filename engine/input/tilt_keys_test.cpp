#include "engine/input/tilt_keys.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/input/input.hpp"
#include "engine/testing/harness.hpp"

namespace engine {
namespace {

// The arrow keys and A/D tilt the device, easing to full tilt and back to level when released,
// with a reading at every interval asked for and none while none is asked.
TEST(TiltKeys, ReadingsAtTheRateAskedEaseToFullTiltAndBackToLevel) {
  testing::Harness h;
  auto& tilt = h.rt().single<TiltKeys>();
  std::vector<double> xs;
  h.rt().input().add_accelerometer_listener([&](const AccelerometerEvent& e) { xs.push_back(e.x_gravity); });
  auto key = [&](const char* name, KeyPhase phase) {
    h.rt().input().push_key(name, phase);
    h.frame();
  };
  key("right", KeyPhase::down);
  h.advance(500);
  EXPECT_TRUE(xs.empty()) << "no readings before a rate is asked";

  tilt.set_interval(100);
  h.advance(1000);
  EXPECT_NEAR(double(xs.size()), 100, 4) << "100 readings a second, the last frame's still queued";
  EXPECT_NEAR(xs[0], TiltKeys::kGravity * 10 / TiltKeys::kEaseMs, 1e-9) << "the first one step tilted";
  for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_GE(xs[i], xs[i - 1]);
  EXPECT_NEAR(xs[21], TiltKeys::kGravity, 1e-9) << "full tilt within 200 ms";

  key("right", KeyPhase::up);
  h.advance(100);
  EXPECT_NEAR(xs.back(), TiltKeys::kGravity / 2, 0.05) << "about half way back after 100 ms";

  // Through the frame loop, for each key.
  struct Case {
    const char* key;
    double sign;
  } cases[] = {{"left", -1}, {"a", -1}, {"d", 1}, {"right", 1}};
  for (const auto& c : cases) {
    key(c.key, KeyPhase::down);
    h.advance(400);
    ASSERT_FALSE(xs.empty());
    EXPECT_NEAR(xs.back(), c.sign * TiltKeys::kGravity, 1e-9) << c.key;
    key(c.key, KeyPhase::up);
    h.advance(400);
    EXPECT_NEAR(xs.back(), 0, 1e-9) << c.key;
  }
  // A long stall reads only the last second, not every missed interval.
  xs.clear();
  const double now = h.rt().time_ms();
  tilt.update(now + 3600 * 1000);
  h.rt().input().deliver(now + 3600 * 1000);
  EXPECT_NEAR(double(xs.size()), 100, 3) << "one second's readings, and the few still queued";
}

}  // namespace
}  // namespace engine
