#include "engine/core/frame_pacer.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/clock.hpp"

using engine::FramePacer;

namespace {

// Steps the game's 60 frames a second for ms on the clock; returns how many were drawn.
int drawn_in(FramePacer& p, engine::ManualClock& clock, double ms, bool dragging = false) {
  int drawn = 0;
  const double frame = 1000.0 / FramePacer::active_fps;
  for (double t = 0; t < ms - 1e-9; t += frame) {
    clock.advance(frame);
    if (p.draw(clock.now_ms(), dragging)) ++drawn;
  }
  return drawn;
}

}  // namespace

TEST(FramePacer, IdleDrawsAtTheLowRateAndInputBringsBackEveryFrameAtOnce) {
  engine::ManualClock clock;
  FramePacer p(clock.now_ms());
  const double frame = 1000.0 / FramePacer::active_fps;
  // Playing: every frame is drawn until the idle delay has passed since the last input.
  EXPECT_EQ(drawn_in(p, clock, FramePacer::idle_after_ms - frame), std::lround(FramePacer::idle_after_ms / frame) - 1);
  EXPECT_EQ(p.fps(clock.now_ms(), false), FramePacer::active_fps);
  // Idle: the low rate, one second after another.
  clock.set(FramePacer::idle_after_ms);
  EXPECT_EQ(p.fps(clock.now_ms(), false), FramePacer::idle_fps);
  for (int second = 0; second < 3; ++second) {
    const int n = drawn_in(p, clock, 1000);
    EXPECT_GE(n, FramePacer::idle_fps - 1) << second;
    EXPECT_LE(n, FramePacer::idle_fps + 1) << second;
  }
  // Input: the frame it arrives in is drawn, and every frame after it.
  p.input(clock.now_ms());
  EXPECT_TRUE(p.draw(clock.now_ms(), false));
  EXPECT_EQ(drawn_in(p, clock, 1000), FramePacer::active_fps);
  // A drag held without motion never counts as idle.
  EXPECT_EQ(drawn_in(p, clock, 2 * FramePacer::idle_after_ms, true), std::lround(2 * FramePacer::idle_after_ms / frame));
  // Released after the delay: idle again.
  EXPECT_LE(drawn_in(p, clock, 1000), FramePacer::idle_fps + 1);
  static_assert(FramePacer::idle_fps < FramePacer::active_fps);
}
