/*
 * Measures the frame rate from the time between frame events and shows it as text. The one meter
 * is kept in the game's module state: make() builds it and subscribes to the runtime's frame
 * event. That event then drives frame() until destroy() unsubscribes and drops the meter.
 */
#include "game/devtools/fps.hpp"

#if TOLVY_DEVTOOLS
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"

namespace game::fps {
namespace {
struct State {
  std::shared_ptr<PerformanceOutput> meter;
};
State& state() { return globals().module<State>(); }
}  // namespace

std::shared_ptr<PerformanceOutput> PerformanceOutput::make() {
  auto& s = state();
  if (s.meter) return s.meter;
  auto m = std::make_shared<PerformanceOutput>();
  m->group = std::make_shared<engine::display::Group>();
  m->group->name = "fps";
  m->framerate = std::make_shared<engine::display::Text>("0", "native.systemFontBold", 8);
  m->framerate->name = "framerate";
  m->framerate->color = {1, 1, 0, 1};
  m->framerate->x = 30;
  m->group->insert(m->framerate);
  // Weak, so the listener doesn't keep the meter alive after destroy() has dropped it.
  std::weak_ptr<PerformanceOutput> weak = m;
  auto* rt = globals().rt;
  m->listener_ = rt->on_enter_frame([weak, rt](const engine::FrameInfo&) {
    if (auto me = weak.lock()) me->frame(rt->clock().now_ms());
  });
  s.meter = m;
  return m;
}

void PerformanceOutput::destroy() {
  auto& s = state();
  if (!s.meter) return;
  globals().rt->remove_stage(s.meter->listener_);
  if (s.meter->group) s.meter->group->remove_self();
  s.meter.reset();
}

std::shared_ptr<PerformanceOutput> PerformanceOutput::current() { return state().meter; }

void PerformanceOutput::frame(double now_ms) {
  // The first event only sets the time. Later, 16 ms between events gives floor(62.5) = 62, and a
  // step of zero or less repeats the last rate.
  if (previous_ms_ >= 0) {
    const double dt = now_ms - previous_ms_;
    last_ = dt > 0 ? int(std::floor(1000.0 / dt)) : last_;
    ring_[std::size_t(next_)] = last_;
    next_ = (next_ + 1) % int(ring_.size());
    filled_ = std::min(filled_ + 1, int(ring_.size()));
  }
  previous_ms_ = now_ms;
  framerate->text = "FPS: " + std::to_string(last_) + " (min: " + std::to_string(minimum()) + ")";
}

int PerformanceOutput::minimum() const {
  if (filled_ == 0) return 0;
  // Until the ring is full, only its first filled_ slots hold rates; the zeros after them would
  // win the minimum.
  return *std::min_element(ring_.begin(), ring_.begin() + filled_);
}

}  // namespace game::fps
#endif
