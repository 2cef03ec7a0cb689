#pragma once
// Where the loop reports its work to a developer's profiler while one listens: the phase a
// frame enters, and how long each event listener, timer callback and per-frame function took.
// A source (an event bus, a timer set or a runtime) has at most one listener; with none, a
// source pays one check per call. Main thread only; the sampling profiler's thread reads only
// what its own listener stores.
#include <string_view>

namespace engine::probe {

class Listener {
 public:
  virtual ~Listener() = default;
  // The loop enters a phase of the frame ("timers", "draw", ...), or "idle" between frames.
  virtual void phase(const char* /*name*/) {}
  // One callback of `kind` ("event", "timer", "frame") by its owner's name took `ms`.
  virtual void call(const char* /*kind*/, std::string_view /*owner*/, double /*ms*/) {}
};

void attach(const void* source, Listener* listener);
void detach(const void* source, const Listener* listener);
// The source's listener, or none.
Listener* of(const void* source);
// A steady clock in milliseconds for the timings.
double now_ms();

}  // namespace engine::probe
