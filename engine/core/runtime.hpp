#pragma once
// The runtime: one thread, one loop. Each frame, in order:
//   1. application events (suspend, resume, exit) and input;
//   2. work posted from other threads;
//   3. due timers, then tweens, then "enterFrame" and the late per-frame stage;
//   4. physics, then its buffered contact events;
//   5. particles and skeletons;
//   6. drawing.
// Facilities register a callback for their stage; the loop itself knows none of them.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <map>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/event_bus.hpp"
#include "engine/core/random.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/timers.hpp"
#include "engine/input/input.hpp"

namespace engine {

enum class Stage { tweens, enter_frame, late_enter_frame, physics, physics_events, particles, skeletons, draw };

enum class AppEvent { start, suspend, resume, exit };
const char* to_string(AppEvent e);

struct FrameInfo {
  double time_ms;     // game time of this frame (suspended time excluded)
  double delta_ms;    // since the previous frame, clamped to one frame after a pause
  std::uint64_t frame;
};

struct RuntimeOptions {
  std::unique_ptr<Clock> clock;               // default: RealClock
  std::unique_ptr<DeviceClock> device_clock;  // default: RealDeviceClock
  std::uint64_t seed = 1;
  int fps = 60;
};

class Runtime {
 public:
  explicit Runtime(RuntimeOptions opts = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  Clock& clock() { return *clock_; }
  DeviceClock& device_clock() { return *device_clock_; }
  void set_device_clock(std::unique_ptr<DeviceClock> c) { device_clock_ = std::move(c); }
  Timers& timers() { return timers_; }
  EventBus& bus() { return bus_; }
  Random& random() { return random_; }
  Input& input() { return input_; }
  Screen& screen() { return screen_; }

  int fps() const { return fps_; }
  double frame_ms() const { return 1000.0 / fps_; }
  // Game time in ms: the clock less the time spent suspended.
  double time_ms() const;
  std::uint64_t frame_count() const { return frame_; }

  // Stage callbacks run in the order they were added within their stage.
  std::uint64_t on_stage(Stage stage, std::function<void(const FrameInfo&)> fn);
  void remove_stage(std::uint64_t id);
  // How many callbacks a stage holds (for debug dumps).
  std::size_t stage_count(Stage stage) const;

  // "enterFrame" listeners (the per-frame event of the display platform).
  std::uint64_t on_enter_frame(std::function<void(const FrameInfo&)> fn) {
    return on_stage(Stage::enter_frame, std::move(fn));
  }

  // Application events. Listeners run in order added.
  std::uint64_t on_app_event(std::function<void(AppEvent)> fn);
  void remove_app_listener(std::uint64_t id);
  // Queued and handled at the start of the next frame, before any timer of it fires.
  void suspend();
  void resume();
  void request_exit();
  bool suspended() const { return suspended_; }
  bool exit_requested() const { return exit_requested_; }
  void start();  // sends the start event once

  // Thread-safe: the work runs on the main thread at step 2 of a frame.
  void post_to_main(std::function<void()> fn);

  // Runs one frame at the clock's current time.
  void frame();

  // Anything a handler throws is caught by the loop and reported here; the game goes on.
  void set_error_handler(std::function<void(const std::string& message)> fn) { error_handler_ = std::move(fn); }
  void report_error(const std::string& message);

  // The one instance of a facility per runtime (the particle kit, ...): made on first use as
  // T(Runtime&) and destroyed with the runtime, before anything else of it.
  template <class T>
  T& single() {
    auto& slot = singles_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>(*this);
    return *static_cast<T*>(slot.get());
  }

 private:
  struct StageFn {
    std::uint64_t id;
    Stage stage;
    std::function<void(const FrameInfo&)> fn;
  };
  void run_stage(Stage s, const FrameInfo& fi);
  void handle_app_event(AppEvent e);

  std::unique_ptr<Clock> clock_;
  std::unique_ptr<DeviceClock> device_clock_;
  int fps_;
  Timers timers_;
  EventBus bus_;
  Random random_;
  Input input_;
  Screen screen_;
  std::function<void(const std::string&)> error_handler_;
  std::vector<StageFn> stages_;
  std::vector<std::pair<std::uint64_t, std::function<void(AppEvent)>>> app_listeners_;
  std::vector<AppEvent> pending_app_;
  std::mutex post_mutex_;
  std::vector<std::function<void()>> posted_;
  std::uint64_t next_id_ = 1;
  std::uint64_t frame_ = 0;
  double last_frame_time_ = -1;
  double suspended_at_ = 0;
  double suspended_total_ = 0;
  bool suspended_ = false;
  bool started_ = false;
  bool exit_requested_ = false;
  std::map<std::type_index, std::shared_ptr<void>> singles_;  // last: destroyed first
};

}  // namespace engine
