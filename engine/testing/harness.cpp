/*
 * Drives a runtime by hand on a manual clock. Taps, drags and keys queue input and then run a
 * frame, and frame() is where a quit, the wait for real-time work and the usual clock step come
 * together. The runtime owns both clocks, which are only pointed at from here. Log captures form a
 * stack through one file-wide pointer to the innermost.
 */
#include "engine/testing/harness.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/core/log.hpp"
#include "engine/core/real_time_work.hpp"
#include "engine/core/json_file.hpp"

namespace engine::testing {

namespace {
LogCapture* innermost = nullptr;
}

LogCapture::LogCapture() : outer_(innermost) {
  innermost = this;
  listen();
}

// Captures must end in the reverse order of their making, since this puts back whichever was
// innermost when it began.
LogCapture::~LogCapture() {
  innermost = outer_;
  if (outer_) outer_->listen();
  else log::set_sink(nullptr);
}

void LogCapture::listen() {
  // The sink keeps this object's address, so the destructor has to replace it before `lines` goes.
  log::set_sink([this](const std::string& line) { lines.push_back(line); });
}

int LogCapture::count(const std::string& text) const {
  return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

Harness::Harness(HarnessOptions opts) {
  auto clock = std::make_unique<ManualClock>();
  // Taken before ownership moves into the runtime; the pointer must not be used once rt_ is reset.
  clock_ = clock.get();
  auto device = std::make_unique<FollowingDeviceClock>(*clock_, opts.device_start_seconds, opts.device_clock_follows);
  device_ = device.get();
  RuntimeOptions ro;
  ro.clock = std::move(clock);
  ro.device_clock = std::move(device);
  ro.seed = opts.seed;
  ro.fps = opts.fps;
  rt_ = std::make_unique<Runtime>(std::move(ro));
  await_real_time_work_ = opts.await_real_time_work;
  if (opts.window) {
    window_ = std::make_unique<Window>();
    WindowOptions wo;
    wo.headless = true;
    wo.width = opts.window_width;
    wo.height = opts.window_height;
    wo.buffer_width = opts.window_max_width;
    wo.buffer_height = opts.window_max_height;
    // When the window does not open, the run goes on without one and window() answers null.
    if (!window_->open(wo)) window_.reset();
  }
  rt_->screen().window_width = opts.window_width;
  rt_->screen().window_height = opts.window_height;
  rt_->start();
}

Harness::~Harness() {
  // Members would die in reverse order of declaration, window first; the explicit resets let the
  // runtime go while its window still exists.
  rt_.reset();
  window_.reset();
}

void Harness::frame() {
  bool quitting = false;
  if (should_quit_ && !rt_->exit_requested() && should_quit_()) {
    should_quit_ = nullptr;  // one quit event, delivered by this frame
    rt_->request_exit();
    quitting = true;
  }
  // The quitting frame waits for nothing: what is under way is dropped with the game.
  if (await_real_time_work_ && !quitting) {
    // The work's own limits (a transfer's timeout) end it when it hangs; a quit does too.
    const auto& work = rt_->single<RealTimeWork>();
    // A quit seen here only ends the wait: this frame still runs, and the exit is requested by a
    // later frame that asks again.
    while (work.pending() && !(should_quit_ && should_quit_()))
      std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  clock_->advance(rt_->frame_ms());
  rt_->frame();
}

void Harness::frames(int n) {
  for (int i = 0; i < n && !rt_->exit_requested(); ++i) frame();
}

// The 1e-9 absorbs rounding: at 60 fps, 1000 ms must give 60 frames even if the division lands a
// hair above 60, while 1010 ms gives 61.
void Harness::advance(double ms) { frames(int(std::ceil(ms / rt_->frame_ms() - 1e-9))); }

void Harness::tap(double x, double y, int id) {
  touch(id, TouchPhase::began, x, y);
  frame();
  touch(id, TouchPhase::ended, x, y);
  frame();
}

void Harness::drag(double x1, double y1, double x2, double y2, double ms, int id, double hold_ms) {
  // A quit (a signal) ends the drag at the next frame, wherever the finger is.
  touch(id, TouchPhase::began, x1, y1);
  frame();
  // At least one move, even for ms = 0. At 60 fps, 100 ms gives 6 steps, t running from 1/6 to 1,
  // so the last move lands on the end point.
  const int steps = std::max(1, int(std::ceil(ms / rt_->frame_ms() - 1e-9)));
  for (int i = 1; i <= steps && !rt_->exit_requested(); ++i) {
    const double t = double(i) / steps;
    touch(id, TouchPhase::moved, x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
    frame();
  }
  if (hold_ms > 0 && !rt_->exit_requested()) advance(hold_ms);
  if (rt_->exit_requested()) return;
  touch(id, TouchPhase::ended, x2, y2);
  frame();
}

bool Harness::position_of(const std::string& name, double& x, double& y) {
  return inspector().touch_point(name, x, y);
}

bool Harness::centre_of(const std::string& name, double& x, double& y) {
  auto n = inspector().find_on_screen(name);
  if (!n) return false;
  Inspector::centre(*n, x, y);
  return true;
}

bool Harness::tap(const std::string& name, int id) {
  double x, y;
  if (!position_of(name, x, y)) return false;
  tap(x, y, id);
  return true;
}

bool Harness::drag(const std::string& name, double x2, double y2, double ms, int id) {
  double x, y;
  if (!position_of(name, x, y)) return false;
  drag(x, y, x2, y2, ms, id);
  return true;
}

void Harness::resize_window(int width, int height) {
  if (width <= 0 || height <= 0) return;
  if (window_) {
    window_->set_size(width, height);
    window_->size(width, height);
  }
  rt_->screen().window_width = width;
  rt_->screen().window_height = height;
}

bool Harness::dump(const std::string& file) {
  if (file.empty()) return false;
  // Bytes that are not valid UTF-8 are replaced, where the default handler would throw and lose
  // the dump.
  return native::write_file_atomic(file, dump().dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

void Harness::key(const std::string& name) {
  rt_->input().push_key(name, KeyPhase::down);
  frame();
  rt_->input().push_key(name, KeyPhase::up);
  frame();
}

void Harness::suspend() {
  rt_->suspend();
  frame();
}

void Harness::resume() {
  rt_->resume();
  frame();
}

void Harness::suspend_for(double away_seconds) {
  suspend();
  // The device clock gets this time only by following the manual one. With the frames of suspend()
  // and resume(), the manual clock moves two frame times more than asked.
  clock_->advance(away_seconds * 1000.0);
  resume();
}

}  // namespace engine::testing
