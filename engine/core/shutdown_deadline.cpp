#include "engine/core/shutdown_deadline.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/core/runtime.hpp"

namespace engine {

namespace {

void end_process(int status) {
  // Only the standard streams are flushed: another stream (a sound file being written) may be
  // locked by the very thread that does not come back.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace

ShutdownDeadline::ShutdownDeadline(Limits limits, std::function<void(int status)> end, std::shared_ptr<const Clock> clock)
    : limits_(limits),
      said_(!end),
      end_(end ? std::move(end) : end_process),
      clock_(clock ? std::move(clock) : std::make_shared<RealClock>()) {}

ShutdownDeadline::~ShutdownDeadline() {
  {
    std::lock_guard l(m_);
    done_ = true;
  }
  cv_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void ShutdownDeadline::saving(int status) {
  double now = 0;
  {
    std::lock_guard l(m_);
    if (thread_.joinable() || done_) return;
    heard_ms_ = now = clock_->now_ms();
  }
  start(now + limits_.saving_ms, status);
}

void ShutdownDeadline::saving_on_exit(Runtime& rt, std::function<int()> status) {
  rt.on_app_event([this, status = std::move(status)](AppEvent e) {
    if (e == AppEvent::exit) saving(status ? status() : 0);
  });
}

void ShutdownDeadline::arm(int status) {
  double until = 0;
  {
    std::lock_guard l(m_);
    if (armed_ || done_) return;
    armed_ = true;
    const double now = clock_->now_ms();
    until = std::max((heard_ms_ < 0 ? now : heard_ms_) + limits_.closing_ms, now + limits_.rest_ms);
  }
  start(until, status);
}

void ShutdownDeadline::start(double until_ms, int status) {
  {
    std::lock_guard l(m_);
    until_ms_ = until_ms;
    status_ = status;
    if (thread_.joinable()) return;  // the watch goes on to the new end
    thread_ = std::thread([this] { watch(); });
  }
  cv_.notify_one();
}

void ShutdownDeadline::watch() {
  std::unique_lock l(m_);
  for (;;) {
    if (done_) return;
    const double left = until_ms_ - clock_->now_ms();
    if (left <= 0) break;
    // A short look at a time: the clock need not be the one the wait counts on.
    cv_.wait_for(l, std::chrono::duration<double, std::milli>(std::min(left, 10.0)));
  }
  const int status = status_;
  const bool saved = armed_;
  l.unlock();
  if (said_)
    std::fprintf(stderr, saved ? "MAIN: the game is saved; what is left to close did not end in time: the game ends without it\n"
                               : "MAIN: the save did not end in time (the disk holds it): the game ends with its last save kept\n");
  end_(status);
}

}  // namespace engine
