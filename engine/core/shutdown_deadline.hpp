#pragma once
// The end of a process whose game is saved, within a bound: once armed, what is still to be
// closed (the sound device, the window, the drivers' threads) has a time limit, past which the
// process ends at once with the status it was armed with. A step that can block for good (a
// sound device joins its mixing thread as it closes, and a thread writing to a starved file or
// a pipe nobody reads does not come back) must not keep a saved game's process alive.
// Declared before what it bounds, so that it is the last of them to go.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/core/clock.hpp"

namespace engine {

class ShutdownDeadline {
 public:
  // `end` (the process's end unless a test gives its own) hears the status once the limit has
  // passed on `clock` (a real one unless a test gives its own; read from a thread of its own).
  explicit ShutdownDeadline(double limit_ms, std::function<void(int status)> end = nullptr,
                            std::shared_ptr<const Clock> clock = nullptr);
  ~ShutdownDeadline();  // the end came in time: nothing more happens
  ShutdownDeadline(const ShutdownDeadline&) = delete;
  ShutdownDeadline& operator=(const ShutdownDeadline&) = delete;

  // The game is saved: from now on the limit counts. Armed once; later calls do nothing.
  void arm(int status);

 private:
  void watch(double from_ms, int status);
  const double limit_ms_;
  std::function<void(int)> end_;
  std::shared_ptr<const Clock> clock_;
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace engine
