#pragma once
// The profiling switch for developers: `start(true, key)` starts one of three small profilers
// over the game loop, `start(false)` stops the one started last and writes its report to
// "profile_<key>.txt" in the documents folder (replaced on each stop).
//   call_hooks   every event listener, timer callback and per-frame function, by name,
//                sorted by the time they took;
//   func_timing  the time spent in each phase of the frame, with the process's memory figures;
//   sampling     which phase the loop is in, read on a thread of its own every millisecond.
// It works only with the setting `debug` on, in a build with the developer tools.
#include <string>

namespace game::lib_profiling {

void start(bool on, const std::string& key = "call_hooks");
// The key of the profiler that runs, or empty.
std::string running();

}  // namespace game::lib_profiling
