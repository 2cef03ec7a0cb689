#pragma once
// Work that runs on real time beside the loop: a transfer on the HTTP worker, a picture read
// on the picture reader's thread. Each source adds a probe that answers whether some of its
// work is under way. A run on the game's own clock waits for that work between frames
// (Harness), so that its answers reach the game at the same game time on an idle machine and
// on a busy one. One per runtime (Runtime::single); main thread only.
#include <cstdint>
#include <functional>
#include <map>

namespace engine {

class RealTimeWork {
 public:
  template <class Runtime>
  explicit RealTimeWork(Runtime&) {}
  // The probe may be called from the main thread at any time until it is removed.
  std::uint64_t add(std::function<bool()> busy) {
    probes_[++next_] = std::move(busy);
    return next_;
  }
  void remove(std::uint64_t id) { probes_.erase(id); }
  bool pending() const {
    for (const auto& [id, busy] : probes_)
      if (busy && busy()) return true;
    return false;
  }

 private:
  std::map<std::uint64_t, std::function<bool()>> probes_;
  std::uint64_t next_ = 0;
};

}  // namespace engine
