#include "engine/core/shutdown_deadline.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {

void end_process(int status) {
  // Only the standard streams are flushed: another stream (a sound file being written) may be
  // locked by the very thread that does not come back.
  std::fprintf(stderr, "MAIN: the game is saved; what is left to close did not end in time: the game ends without it\n");
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace

ShutdownDeadline::ShutdownDeadline(double limit_ms, std::function<void(int status)> end,
                                   std::shared_ptr<const Clock> clock)
    : limit_ms_(limit_ms),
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

void ShutdownDeadline::arm(int status) {
  std::lock_guard l(m_);
  if (thread_.joinable() || done_) return;
  thread_ = std::thread([this, from = clock_->now_ms(), status] { watch(from, status); });
}

void ShutdownDeadline::watch(double from_ms, int status) {
  std::unique_lock l(m_);
  for (;;) {
    if (done_) return;
    const double left = from_ms + limit_ms_ - clock_->now_ms();
    if (left <= 0) break;
    // A short look at a time: the clock need not be the one the wait counts on.
    cv_.wait_for(l, std::chrono::duration<double, std::milli>(std::min(left, 10.0)));
  }
  l.unlock();
  end_(status);
}

}  // namespace engine
