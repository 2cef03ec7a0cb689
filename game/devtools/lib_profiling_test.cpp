#include "game/devtools/lib_profiling.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/runtime.hpp"
#include "game/rooms/rooms_test_support.hpp"

#if TOLVY_DEVTOOLS
namespace game::lib_profiling {
namespace {

class Profiling : public rooms::testing::RoomsTest {
 protected:
  std::string report(const std::string& key) {
    std::ifstream in(docs / ("profile_" + key + ".txt"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A frame's worth of work for the profilers to see: a listener and a named timer.
  void play(int frames) {
    auto& rt = h->rt();
    const auto listener = rt.bus().add("profiled_event", [](engine::Json&) {});
    rt.timers().after(16, [&rt](const engine::TimerEvent&) { rt.bus().post("profiled_event"); }, frames, "profiled timer");
    h->frames(frames);
    rt.bus().remove(listener);
  }
};

// Each key's report names what its profiler watches; stopping writes "profile_<key>.txt",
// replaced on the next stop.
TEST_F(Profiling, EachProfilerWritesItsReportOnStop) {
  struct Case {
    const char* key;
    std::vector<std::string> lines;
  } cases[] = {{"call_hooks", {"call_hooks:", "event profiled_event", "timer profiled timer"}},
               {"func_timing", {"func_timing:", "\ttimers\n", "\tdraw\n", "memory (/proc/self/status)", "VmRSS"}},
               {"sampling", {"sampling:", "samples\tshare\tphase"}}};
  for (const auto& c : cases) {
    start(true, c.key);
    EXPECT_EQ(running(), c.key);
    play(20);
    start(false);
    EXPECT_EQ(running(), "");
    const std::string text = report(c.key);
    for (const auto& l : c.lines) EXPECT_NE(text.find(l), std::string::npos) << c.key << ": " << l << "\n" << text;
  }
  // The call report is sorted by total time, longest first.
  std::istringstream rows(report("call_hooks"));
  std::string line;
  std::getline(rows, line);
  std::getline(rows, line);
  double last = 1e300;
  while (std::getline(rows, line)) {
    const double total = std::stod(line.substr(0, line.find('\t')));
    EXPECT_LE(total, last) << line;
    last = total;
  }
  // A new run replaces the report.
  start(true, "call_hooks");
  h->frames(2);
  start(false);
  EXPECT_EQ(report("call_hooks").find("event profiled_event"), std::string::npos);
}

// Without `debug`, or for a key that names no profiler, nothing runs and nothing is written;
// a stop with nothing started writes nothing either.
TEST_F(Profiling, NothingRunsWithoutDebugOrForAnUnknownKey) {
  g->zerilo_settings["debug"] = false;
  start(true, "call_hooks");
  EXPECT_EQ(running(), "");
  g->zerilo_settings["debug"] = true;
  start(true, "coverage");
  EXPECT_EQ(running(), "");
  play(3);
  start(false);
  EXPECT_FALSE(std::filesystem::exists(docs / "profile_call_hooks.txt"));
  EXPECT_FALSE(std::filesystem::exists(docs / "profile_coverage.txt"));
  // A second start replaces the first: the stop writes the later one's report only.
  start(true, "call_hooks");
  start(true, "func_timing");
  play(3);
  start(false);
  EXPECT_FALSE(std::filesystem::exists(docs / "profile_call_hooks.txt"));
  EXPECT_TRUE(std::filesystem::exists(docs / "profile_func_timing.txt"));
}

}  // namespace
}  // namespace game::lib_profiling
#endif
