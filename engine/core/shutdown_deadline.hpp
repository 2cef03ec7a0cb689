#pragma once
// The end of a process that was asked to close, within a bound, in two steps. From the moment
// the close is heard the game saves, and the save has a limit of its own: a disk that stalls
// (a sync that does not come back) must not keep the process alive, and ending it then keeps
// the last save whole (every file is replaced at once, the database writes in a transaction).
// Once the game is saved, what is still to be closed (the sound device, the window, the
// drivers' threads) must be done by the closing limit, counted from the close heard, past which
// the process ends at once with the status it was armed with. A step that can block for good (a
// sound device joins its mixing thread as it closes, and a thread writing to a starved file or
// a pipe nobody reads does not come back) must not keep a saved game's process alive.
// Declared before what it bounds, so that it is the last of them to go.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/core/clock.hpp"
#include "engine/fwd.hpp"

namespace engine {

class ShutdownDeadline {
 public:
  struct Limits {
    double closing_ms;  // the whole close, from the frame that hears it
    double saving_ms;   // the save, from that frame
    double rest_ms;     // what is left after a save that took long: at least this
  };
  // `end` (the process's end unless a test gives its own) hears the status once the limit has
  // passed on `clock` (a real one unless a test gives its own; read from a thread of its own).
  explicit ShutdownDeadline(Limits limits, std::function<void(int status)> end = nullptr,
                            std::shared_ptr<const Clock> clock = nullptr);
  ~ShutdownDeadline();  // the end came in time: nothing more happens
  ShutdownDeadline(const ShutdownDeadline&) = delete;
  ShutdownDeadline& operator=(const ShutdownDeadline&) = delete;

  // The close is heard: the save has its limit from now. Once; not after `arm`.
  void saving(int status);
  // Calls `saving` when `rt` hears the exit. Called before the game is made, so that it hears
  // the exit before the game's own listeners save; the deadline outlives the runtime, and
  // `status` is asked then.
  void saving_on_exit(Runtime& rt, std::function<int()> status);
  // The game is saved: what is left ends by the closing limit (from the close heard, or from
  // now when none was), in place of the save's, and has at least the rest's time. Armed once;
  // later calls do nothing.
  void arm(int status);

 private:
  void start(double until_ms, int status);
  void watch();
  const Limits limits_;
  const bool said_;  // the process's own end: the reason is written to stderr first
  std::function<void(int)> end_;
  std::shared_ptr<const Clock> clock_;
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  bool armed_ = false;
  double heard_ms_ = -1;  // on clock_: when the close was heard (saving); -1: not yet
  double until_ms_ = 0;  // on clock_, once the thread runs
  int status_ = 0;
  std::thread thread_;
};

}  // namespace engine
