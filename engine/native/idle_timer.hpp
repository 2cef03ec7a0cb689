#pragma once
// The device's idle timer: while it is off, the screen stays on (no dimming, no screen saver)
// even when nobody touches the game. On by default; the one instance lives in the runtime.
#include "engine/fwd.hpp"

namespace engine::native {

class IdleTimer {
 public:
  explicit IdleTimer(Runtime&) {}
  ~IdleTimer();
  IdleTimer(const IdleTimer&) = delete;
  IdleTimer& operator=(const IdleTimer&) = delete;

  // Off keeps the screen awake; on gives the system its screen saver back.
  void set_enabled(bool on);
  bool enabled() const { return enabled_; }

 private:
  bool enabled_ = true;
};

}  // namespace engine::native
