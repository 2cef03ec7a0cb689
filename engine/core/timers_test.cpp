#include "engine/core/timers.hpp"

#include <gtest/gtest.h>

TEST(Timers, TimerMadeBeforeTheFirstUpdateFires) {
  double now = 0;
  engine::Timers t([&] { return now; });
  int fired = 0;
  t.after(500, [&](const engine::TimerEvent&) { ++fired; });
  now = 499;
  t.update();
  EXPECT_EQ(fired, 0);
  now = 500;
  t.update();
  EXPECT_EQ(fired, 1);
}
