#pragma once
// Test support: the harness's runtime on a manual clock with a tween set, advanced frame by
// frame at 60 frames per second.
#include <memory>

#include "engine/testing/harness.hpp"
#include "engine/tween/tween.hpp"

namespace engine::testing {

struct FrameDriver {
  Harness harness;
  ManualClock* clock = &harness.clock();
  Runtime* rt = &harness.rt();
  std::unique_ptr<tween::Tweens> tweens = std::make_unique<tween::Tweens>(*rt);

  FrameDriver() { rt->frame(); }  // the first frame, at time 0
  // Runs frames of 1000/60 ms until the game time reaches ms; the last frame lands on it.
  void run_to(double ms) {
    while (rt->time_ms() + 1000.0 / 60 < ms - 1e-9) harness.frame();
    if (ms > rt->time_ms()) clock->set(ms);
    rt->frame();
  }
  void run_for(double ms) { run_to(rt->time_ms() + ms); }
};

}  // namespace engine::testing
