/*
 * Measures the game loop by listening to the engine's probes between a start and a stop, then
 * writes what was gathered as a tab-separated text report. A single slot, kept with the game's
 * globals, holds the active profiler, so starting another ends the one before. The probes feed the
 * profiler while it is attached, and its report is built after it has been ended. Without the
 * developer tools, a start or stop just logs a line.
 */
#include "game/devtools/lib_profiling.hpp"

#include "engine/core/log.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"

#if TOLVY_DEVTOOLS
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/core/probe.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/json_file.hpp"
#endif

namespace game::lib_profiling {

#if !TOLVY_DEVTOOLS

void start(bool on, const std::string&) {
  engine::log::always("PROFILER", std::string(on ? "START" : "STOP") + " (PROFILING DISABLED)");
}
std::string running() { return {}; }

#else

namespace {
std::string fixed(double v, int digits = 3) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

// One profiler: attached to the runtime's sources while it runs, and its report.
class Profiler : public engine::probe::Listener {
 public:
  explicit Profiler(engine::Runtime& rt) : sources_{&rt, &rt.bus(), &rt.timers()} {}
  ~Profiler() override { detach(); }
  void attach() {
    for (const void* s : sources_) engine::probe::attach(s, this);
  }
  void detach() {
    for (const void* s : sources_) engine::probe::detach(s, this);
  }
  // Subclasses that add work of their own override both of these and call the base version, or the
  // probes would not be attached or detached.
  virtual void begin() { attach(); }
  virtual void end() { detach(); }
  virtual std::string report() const = 0;

 private:
  std::vector<const void*> sources_;
};

// Every callback by kind and name: how often it ran, its total and its longest time.
class CallHooks : public Profiler {
 public:
  using Profiler::Profiler;
  void call(const char* kind, std::string_view owner, double ms) override {
    // Callbacks that share kind and name share one record, such as "timer profiled timer". Calls
    // of 2 ms and 6 ms give count 2, total 8, mean 4 and longest 6.
    auto& r = calls_[std::string(kind) + " " + std::string(owner)];
    ++r.count;
    r.total += ms;
    r.longest = std::max(r.longest, ms);
  }
  std::string report() const override {
    std::vector<std::pair<std::string, Record>> rows(calls_.begin(), calls_.end());
    // The map yields rows in name order and the sort is stable, so callbacks with equal totals
    // stay alphabetical. A record exists only once a call was counted, so the mean below never
    // divides by zero.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.total > b.second.total; });
    std::ostringstream out;
    out << "call_hooks: time by callback, longest first\n";
    out << "total_ms\tcalls\tmean_ms\tmax_ms\tcallback\n";
    for (const auto& [name, r] : rows)
      out << fixed(r.total) << '\t' << r.count << '\t' << fixed(r.total / double(r.count)) << '\t' << fixed(r.longest)
          << '\t' << name << '\n';
    return out.str();
  }

 private:
  struct Record {
    long long count = 0;
    double total = 0, longest = 0;
  };
  std::map<std::string, Record> calls_;
};

// The time from each phase's start to the next phase's, summed per phase, with the memory
// section of /proc/self/status at the stop.
class FuncTiming : public Profiler {
 public:
  using Profiler::Profiler;
  // A phase is closed by the start of the next one: "input" at 100 ms followed by "timers" at 103
  // ms adds 3 ms to "input". The first call only opens a phase, and the one still open at the stop
  // is left out. The last phase of a frame also takes in the time until the next frame's first
  // phase.
  void phase(const char* name) override {
    const double t = engine::probe::now_ms();
    if (!current_.empty()) {
      auto& r = phases_[current_];
      ++r.first;
      r.second += t - since_;
    }
    // Frames are counted by their "input" phase, so a frame cut short by the stop counts too.
    if (std::string_view(name) == "input") ++frames_;
    current_ = name;
    since_ = t;
  }
  std::string report() const override {
    std::ostringstream out;
    out << "func_timing: time by phase of the frame over " << frames_ << " frames\n";
    out << "total_ms\tentries\tmean_ms\tphase\n";
    std::vector<std::pair<std::string, std::pair<long long, double>>> rows(phases_.begin(), phases_.end());
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.second > b.second.second; });
    for (const auto& [name, r] : rows)
      out << fixed(r.second) << '\t' << r.first << '\t' << fixed(r.second / double(r.first)) << '\t' << name << '\n';
    out << "\nmemory (/proc/self/status)\n";
    std::ifstream status("/proc/self/status");
    std::string line;
    bool any = false;
    while (std::getline(status, line))
      if (line.rfind("Vm", 0) == 0 || line.rfind("Rss", 0) == 0) {
        out << line << '\n';
        any = true;
      }
    if (!any) out << "(not available)\n";
    return out.str();
  }

 private:
  std::map<std::string, std::pair<long long, double>> phases_;
  std::string current_;
  double since_ = 0;
  long long frames_ = 0;
};

// A thread reads the phase the loop is in every millisecond and counts what it sees.
class Sampling : public Profiler {
 public:
  using Profiler::Profiler;
  // Destroying a thread that is still joinable ends the program, so the sampler is joined here
  // before the members go.
  ~Sampling() override { end(); }
  // Just the pointer is stored, not the text, so a phase name must stay valid and unchanged for as
  // long as the sampler may read it.
  void phase(const char* name) override { current_.store(name, std::memory_order_relaxed); }
  void begin() override {
    Profiler::begin();
    // Cleared before the thread starts, or the loop could see an old stop and leave at once.
    stop_ = false;
    sampler_ = std::thread([this] {
      while (!stop_.load()) {
        const char* p = current_.load(std::memory_order_relaxed);
        // Until the first phase is announced the pointer is null and the sample counts as "idle".
        std::string name = p ? p : "idle";
        ++counts_[name];
        ++samples_;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  void end() override {
    Profiler::end();
    stop_ = true;
    // After the join the counts no longer change, so report() can read them without a lock. A
    // second end() finds nothing to join.
    if (sampler_.joinable()) sampler_.join();
  }
  std::string report() const override {
    std::vector<std::pair<std::string, long long>> rows(counts_.begin(), counts_.end());
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::ostringstream out;
    out << "sampling: the loop's phase, read every 1 ms, " << samples_ << " samples\n";
    out << "samples\tshare\tphase\n";
    for (const auto& [name, n] : rows)
      out << n << '\t' << fixed(samples_ ? 100.0 * double(n) / double(samples_) : 0, 1) << "%\t" << name << '\n';
    return out.str();
  }

 private:
  std::atomic<const char*> current_{nullptr};
  std::atomic<bool> stop_{false};
  std::thread sampler_;
  std::map<std::string, long long> counts_;  // written by the thread, read after the join
  long long samples_ = 0;
};

struct State {
  std::unique_ptr<Profiler> profiler;
  std::string key;
};
State& state() { return globals().module<State>(); }

void debug(const std::string& message) {
  if (settings::flag(globals().zerilo_settings, "debug")) engine::log::always("PROFILER", message);
}

bool allowed() {
  // This desktop build stands in for the simulator the switch is meant for.
  return settings::flag(globals().zerilo_settings, "debug");
}
}  // namespace

void start(bool on, const std::string& key) {
  auto& g = globals();
  // Every profiler takes its probe sources from the runtime, so nothing can start before that
  // exists.
  if (!allowed() || !g.rt) {
    engine::log::always("PROFILER", std::string(on ? "START" : "STOP") + " (PROFILING DISABLED)");
    return;
  }
  auto& s = state();
  if (on) {
    if (s.profiler) {
      debug("STOP " + s.key + " (a new profiler starts)");
      // The replaced profiler is ended but its report is dropped; only a stop writes one.
      s.profiler->end();
      s.profiler.reset();
    }
    if (key == "call_hooks") s.profiler = std::make_unique<CallHooks>(*g.rt);
    else if (key == "func_timing") s.profiler = std::make_unique<FuncTiming>(*g.rt);
    else if (key == "sampling") s.profiler = std::make_unique<Sampling>(*g.rt);
    if (!s.profiler) {
      debug("START " + key + ": no such profiler");
      return;
    }
    s.key = key;
    s.profiler->begin();
    debug("START " + key);
    return;
  }
  if (!s.profiler) return;
  // Ending comes before the report: it detaches the probes and, for sampling, joins the thread
  // that writes the counts.
  s.profiler->end();
  const auto path = g.documents_dir / ("profile_" + s.key + ".txt");
  const bool written = engine::native::write_file_atomic(path, s.profiler->report());
  debug("STOP " + s.key + (written ? " -> " + path.string() : ": the report could not be written"));
  // The profiler goes even when the write failed, so its figures can't be saved by a second stop.
  // The key is cleared last because the path and the message use it.
  s.profiler.reset();
  s.key.clear();
}

std::string running() { return state().key; }

#endif

}  // namespace game::lib_profiling
