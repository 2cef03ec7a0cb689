#pragma once
// The process's memory as Linux tells it, for the memory benchmarks.
#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace bench {

// A figure of /proc/self/status in megabytes ("VmRSS" is the resident size, "VmHWM" its peak).
inline double status_mb(const std::string& key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + ":", 0) == 0) return std::strtod(line.c_str() + key.size() + 1, nullptr) / 1024.0;
  return 0;
}

// The peak starts again from what the process holds now, so that a benchmark's peak is its
// own: what was freed before goes back to the system, and "5" into clear_refs resets the peak.
inline void restart_peak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace bench
