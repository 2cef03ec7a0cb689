/*
 * Turns held arrow or A/D keys into accelerometer readings. The key listener just notes which side
 * is down; the frame hook eases the tilt toward that side and queues a reading for each interval
 * that has passed.
 */
#include "engine/input/tilt_keys.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/input/input.hpp"

namespace engine {

TiltKeys::TiltKeys(Runtime& rt) : rt_(rt) {
  key_listener_ = rt_.input().add_key_listener([this](const KeyEvent& k) {
    const bool down = k.phase == KeyPhase::down;
    if (k.key_name == "left" || k.key_name == "a") left_ = down;
    if (k.key_name == "right" || k.key_name == "d") right_ = down;
    return false;  // the keys still reach everyone else
  });
  frame_hook_ = rt_.on_stage(Stage::tweens, [this](const FrameInfo& f) { update(f.time_ms); });
}

TiltKeys::~TiltKeys() {
  rt_.input().remove_listener(key_listener_);
  rt_.remove_stage(frame_hook_);
}

void TiltKeys::set_interval(double readings_per_second) {
  readings_per_second_ = std::max(0.0, readings_per_second);
  last_ms_ = -1;
}

void TiltKeys::update(double now_ms) {
  if (readings_per_second_ <= 0) return;
  const double step = 1000 / readings_per_second_;
  if (last_ms_ < 0 || now_ms < last_ms_) last_ms_ = now_ms - step;  // the first reading at once
  last_ms_ = std::max(last_ms_, now_ms - 1000);
  const double target = (right_ ? 1 : 0) - (left_ ? 1 : 0);
  // At 100 readings a second a step is 10 ms, so each reading moves the tilt by 10 / 200 = 0.05
  // and a full tilt takes 20 readings.
  const double move = step / kEaseMs;
  while (last_ms_ + step <= now_ms) {
    last_ms_ += step;
    tilt_ = target > tilt_ ? std::min(target, tilt_ + move) : std::max(target, tilt_ - move);
    AccelerometerEvent e;
    e.x_gravity = e.x_instant = tilt_ * kGravity;
    // Keeps the vector one g long: level reads y = -1, full tilt about -0.866.
    e.y_gravity = e.y_instant = -std::sqrt(1 - e.x_gravity * e.x_gravity);
    rt_.input().push_accelerometer(e);
  }
}

}  // namespace engine
