#pragma once
// The desktop's accelerometer. A desktop has none: the left and right arrow keys (and A, D)
// tilt the device sideways, up to kGravity, easing to level when released. Once a reading rate
// is asked for, a reading is queued on the input at every interval of the game clock.
#include <cstdint>

namespace engine {

class Runtime;

class TiltKeys {
 public:
  static constexpr double kGravity = 0.5;  // g, the sideways pull of a full tilt
  static constexpr double kEaseMs = 200;   // from level to full tilt, and back

  explicit TiltKeys(Runtime& rt);
  ~TiltKeys();
  TiltKeys(const TiltKeys&) = delete;
  TiltKeys& operator=(const TiltKeys&) = delete;

  // Readings a second (0, the default: none).
  void set_interval(double readings_per_second);
  double interval() const { return readings_per_second_; }
  // The readings due by `now_ms`, each with the tilt eased one interval further. Called every
  // frame; after a long stall (a suspend) only the last second is read.
  void update(double now_ms);

 private:
  Runtime& rt_;
  std::uint64_t key_listener_ = 0, frame_hook_ = 0;
  bool left_ = false, right_ = false;
  double tilt_ = 0, readings_per_second_ = 0, last_ms_ = -1;
};

}  // namespace engine
