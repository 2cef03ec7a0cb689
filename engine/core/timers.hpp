#pragma once
// Timers checked once per frame, as on the phone platform: a due timer fires once in that
// frame and its next firing is counted from that frame's time. A timer made during the
// firing pass (a 0 ms timer included) waits for the next frame.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/owner_slots.hpp"

namespace engine {

using TimerId = std::uint64_t;

struct TimerEvent {
  TimerId id = 0;
  int count = 0;  // how many times this timer has fired, this firing included
  const std::string* name = nullptr;
};

struct TimerInfo {
  TimerId id;
  std::string name;
  double remaining_ms;
  int iterations;  // firings left; 0 = endless
  bool paused;
};

class Timers {
 public:
  using Callback = std::function<void(const TimerEvent&)>;
  explicit Timers(std::function<double()> now_ms) : now_(std::move(now_ms)) {}

  // iterations: 1 fires once, n fires n times, 0 or negative repeats until cancelled.
  TimerId after(double delay_ms, Callback cb, int iterations = 1, std::string name = {});
  bool cancel(TimerId id);
  bool pause(TimerId id);   // keeps the remaining time
  bool resume(TimerId id);
  bool exists(TimerId id) const;
  bool is_paused(TimerId id) const;
  double remaining(TimerId id) const;  // ms, or -1 when unknown
  void cancel_all();
  std::vector<TimerInfo> list() const;
  std::size_t size() const;

  // ---- owners (a display object's address or a record's key) ----
  // Gives the timer to the owner, so that the owner's timers go or pause together.
  bool own(TimerId id, const void* owner);
  // The owner's named single slots. Setting one gives the timer to the owner; a timer that
  // held the slot before keeps running, still owned. 0 when the slot is empty.
  void set_slot(const void* owner, const std::string& slot, TimerId id);
  TimerId slot(const void* owner, const std::string& slot) const;
  void clear_slot(const void* owner, const std::string& slot);
  // Cancels the slot's timer and empties the slot.
  void cancel_slot(const void* owner, const std::string& slot);
  // Every timer of the owner; cancelling also empties its slots. The answers count timers.
  int cancel_owner(const void* owner);
  int pause_owner(const void* owner);
  int resume_owner(const void* owner);

  // Fires every due timer once, in due order. Called by the frame loop.
  void update();

 private:
  struct Entry {
    TimerId id;
    double delay;
    double due;
    double remaining;  // while paused
    int iterations;    // left; <= 0 endless
    int count = 0;
    bool paused = false;
    bool cancelled = false;
    std::uint64_t generation;  // pass that created it
    std::string name;
    Callback cb;
    const void* owner = nullptr;
  };
  Entry* find(TimerId id);
  const Entry* find(TimerId id) const;
  // Drops the cancelled entries and empties the slots that held them.
  void sweep();

  std::function<double()> now_;
  std::vector<Entry> entries_;
  TimerId next_id_ = 1;
  std::uint64_t pass_ = 0;
  bool firing_ = false;
  OwnerSlots<TimerId> slots_;
};

}  // namespace engine
