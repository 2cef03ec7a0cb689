#pragma once
// Test support: a runtime on a manual clock with a tween set, advanced frame by frame at
// 60 frames per second.
#include <memory>

#include "engine/core/runtime.hpp"
#include "engine/tween/tween.hpp"

namespace engine::tween {

struct FrameDriver {
  ManualClock* clock = nullptr;
  std::unique_ptr<Runtime> rt;
  std::unique_ptr<Tweens> tweens;

  FrameDriver() {
    auto c = std::make_unique<ManualClock>();
    clock = c.get();
    rt = std::make_unique<Runtime>(RuntimeOptions{std::move(c), nullptr, 1, 60});
    tweens = std::make_unique<Tweens>(*rt);
    rt->frame();  // the first frame, at time 0
  }
  // Runs frames of 1000/60 ms until the game time reaches ms; the last frame lands on it.
  void run_to(double ms) {
    while (rt->time_ms() + 1000.0 / 60 < ms - 1e-9) {
      clock->advance(1000.0 / 60);
      rt->frame();
    }
    if (ms > rt->time_ms()) clock->set(ms);
    rt->frame();
  }
  void run_for(double ms) { run_to(rt->time_ms() + ms); }
};

}  // namespace engine::tween
