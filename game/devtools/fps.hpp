#pragma once
// The frame-rate meter: a yellow text "FPS: n (min: m)" refreshed every frame from the
// platform clock, with the lowest rate of the last 30 frames. At most one lives at a time;
// the cheat panel and the memory overlay put it on screen. Developer builds only.
#include <array>
#include <cstdint>
#include <memory>

#include "engine/display/node.hpp"
#include "engine/display/text.hpp"

namespace game::fps {

#if TOLVY_DEVTOOLS

class PerformanceOutput {
 public:
  // The meter, made first when there is none.
  static std::shared_ptr<PerformanceOutput> make();
  // Stops the meter's per-frame work and removes its group; nothing without a meter.
  static void destroy();
  static std::shared_ptr<PerformanceOutput> current();

  std::shared_ptr<engine::display::Group> group;
  std::shared_ptr<engine::display::Text> framerate;

  // One frame event at this clock reading (ms); the per-frame listener calls it.
  void frame(double now_ms);
  int sample() const { return last_; }
  int minimum() const;

 private:
  std::array<int, 30> ring_{};
  int filled_ = 0, next_ = 0, last_ = 0;
  double previous_ms_ = -1;
  std::uint64_t listener_ = 0;
};

#endif

}  // namespace game::fps
