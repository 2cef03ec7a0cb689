#pragma once
// The headless harness: a runtime on a manual clock, with no window unless a test draws.
// It advances time frame by frame at 60 fps, injects touches, drags and keys, and suspends
// and resumes with a jump of the device clock. Each harness is independent; destroying it
// tears everything down.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/window.hpp"
#include "engine/testing/inspect.hpp"

namespace engine::testing {

// A device clock that moves with the game clock, plus explicit jumps: a scripted run stays
// reproducible while the needs model still sees time pass. One that does not follow stands
// still between jumps, for tests that move the date by hand.
class FollowingDeviceClock : public DeviceClock {
 public:
  FollowingDeviceClock(const Clock& clock, double start_seconds, bool follows = true)
      : clock_(clock), start_(start_seconds), follows_(follows) {}
  double seconds() const override { return start_ + (follows_ ? clock_.now_ms() / 1000.0 : 0) + offset_; }
  void advance(double seconds) { offset_ += seconds; }

 private:
  const Clock& clock_;
  double start_;
  bool follows_;
  double offset_ = 0;
};

// Log lines captured instead of printed, while it lives. Captures nest: when an inner one
// ends, the outer one takes the lines again.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  // How many lines so far contain the text.
  int count(const std::string& text) const;
  bool logged(const std::string& text) const { return count(text) > 0; }
  std::vector<std::string> lines;

 private:
  void listen();
  LogCapture* outer_;
};

struct HarnessOptions {
  std::uint64_t seed = 1;
  int fps = 60;  // frames per second of the game's clock
  double device_start_seconds = 1'700'000'000.0;  // 2023-11-14, a fixed instant for tests
  bool device_clock_follows = true;               // false: it moves only by jumps
  bool window = false;                            // an offscreen GL window, for tests that draw
  int window_width = 480, window_height = 320;  // the content area, one pixel a unit
  // The largest size resize_window may give the window later (0: its first size).
  int window_max_width = 0, window_max_height = 0;
  // Before each frame, wait (in real time) until no work that runs on real time is under way
  // (RealTimeWork): downloads and picture reads then end between the same two frames however
  // busy the machine is. Scripted runs of the game set it.
  bool await_real_time_work = false;
};

class Harness {
 public:
  explicit Harness(HarnessOptions opts = {});
  ~Harness();

  Runtime& rt() { return *rt_; }
  ManualClock& clock() { return *clock_; }
  FollowingDeviceClock& device_clock() { return *device_; }
  Window* window() { return window_.get(); }

  // Asked before every frame; true asks the game to quit, as a window's close does. The
  // executable's game-clock runs pass their signal flag here.
  void set_should_quit(std::function<bool()> fn) { should_quit_ = std::move(fn); }

  // One frame: the clock moves by one frame time, then the frame runs.
  void frame();
  // N frames, or fewer when the game was asked to quit.
  void frames(int n);
  // Frames until at least `ms` have passed (a partial frame rounds up), or until the game
  // was asked to quit.
  void advance(double ms);

  void touch(int id, TouchPhase phase, double x, double y) { rt_->input().push_touch(id, phase, x, y); }
  // Began, one frame, ended, one frame.
  void tap(double x, double y, int id = 0);
  // Began at the start, a move every frame over `ms`, a rest of `hold_ms` at the end with the
  // finger down, then ended.
  void drag(double x1, double y1, double x2, double y2, double ms, int id = 0, double hold_ms = 0);
  // The same by the name of a shown display object, where a finger reaches it (see
  // Inspector::touch_point); false when none is on screen.
  bool tap(const std::string& name, int id = 0);
  bool drag(const std::string& name, double x2, double y2, double ms, int id = 0);
  // Where a finger reaches the topmost shown object of that name; false when none is on screen.
  bool position_of(const std::string& name, double& x, double& y);
  // The centre of the topmost shown object of that name, for a point given beside it; false
  // when none is on screen.
  bool centre_of(const std::string& name, double& x, double& y);

  // What the game shows and reports (see inspect.hpp), and that document written to a file
  // (false when it cannot be written).
  Inspector& inspector() { return rt_->single<Inspector>(); }
  Json dump() { return inspector().dump(); }
  bool dump(const std::string& file);

  // Down then up of a key ("back" is the device back key), one frame each.
  void key(const std::string& name);

  // Gives the window (and the screen) a new size, as a player's resize does; the next frame
  // sees it.
  void resize_window(int width, int height);

  // Suspends, lets `away_seconds` pass on both clocks, and resumes.
  void suspend();
  void resume();
  void suspend_for(double away_seconds);
  // Moves the device clock alone (the player changed the date, or time passed while closed).
  void jump_device_clock(double seconds) { device_->advance(seconds); }

 private:
  ManualClock* clock_;
  FollowingDeviceClock* device_;
  std::unique_ptr<Runtime> rt_;
  std::unique_ptr<Window> window_;
  std::function<bool()> should_quit_;
  bool await_real_time_work_ = false;
};

}  // namespace engine::testing
