#pragma once
// A main() for benchmark executables: runs Google Benchmark as usual, then prints one summary
// line per figure, "NAME: VALUE UNIT (budget LIMIT)", "NAME: VALUE UNIT (floor LEAST, at least: ...)" or
// "NAME: VALUE UNIT (peer PEER_NAME PEER_VALUE, ratio R)", where a ratio above 1 means ours is
// faster. Values are the benchmark's mean CPU time per iteration on the main thread (its real
// or manual time when it asks for that), or a named counter; the median over repetitions.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <utility>
#include <string>
#include <vector>

namespace bench {

struct Figure {
  Figure() = default;
  // The fields in their order, as the brace lists of the benchmarks give them.
  Figure(std::string name_, std::string benchmark_, std::string unit_, double budget_ = 0,
         std::string peer_name_ = {}, std::string peer_benchmark_ = {}, std::string counter_ = {})
      : name(std::move(name_)), benchmark(std::move(benchmark_)), unit(std::move(unit_)), budget(budget_),
        peer_name(std::move(peer_name_)), peer_benchmark(std::move(peer_benchmark_)), counter(std::move(counter_)) {}
  std::string name;       // printed name
  std::string benchmark;  // benchmark run name, as Google Benchmark prints it
  std::string unit;       // "ns", "us", "ms", or a counter's unit
  double budget = 0;      // > 0: compare with a budget
  std::string peer_name;  // non-empty: compare with a peer benchmark
  std::string peer_benchmark;
  std::string counter;    // non-empty: report this counter instead of time
  // Non-empty (with `counter`): a peer figure whose two values are counters, the peer's this one
  // of peer_benchmark; a benchmark that times both sides in turns reports them so.
  std::string peer_counter;
  // > 0 (with a budget): the figure aimed at, printed beside the budget with which of the two
  // the value meets.
  double goal = 0;
  // The budget is the least the value may be (a count that must be reached), not the most.
  bool floor = false;
  // Non-empty: the figure is the value divided by the mean of these runs' same value (the
  // counter or the time), printed as a bare ratio.
  std::vector<std::string> reference_benchmarks;
};

// A figure compared with a budget (a counter's value when `counter` is given).
inline Figure budget(const std::string& name, const std::string& benchmark, const std::string& unit, double limit,
                     const std::string& counter = "") {
  Figure f;
  f.name = name;
  f.benchmark = benchmark;
  f.unit = unit;
  f.budget = limit;
  f.counter = counter;
  return f;
}

// A figure and its peer measured in turns inside one benchmark, reported as two of its counters
// (in `unit`), so that both meet the same moments of the machine's load.
inline Figure paired(const std::string& name, const std::string& benchmark, const std::string& unit,
                     const std::string& counter, const std::string& peer_name, const std::string& peer_counter) {
  Figure f(name, benchmark, unit, 0, peer_name, benchmark, counter);
  f.peer_counter = peer_counter;
  return f;
}

// A figure printed as it is, with nothing to hold it against.
inline Figure measured(const std::string& name, const std::string& benchmark, const std::string& unit,
                       const std::string& counter = "") {
  return budget(name, benchmark, unit, 0, counter);
}

// A figure as a ratio to the mean of reference runs measured in the same process: the time
// (in ms) or the counter `counter` of each.
inline Figure of_reference(const std::string& name, const std::string& benchmark, const std::string& counter,
                           std::vector<std::string> references) {
  Figure f = budget(name, benchmark, "ms", 0, counter);
  f.reference_benchmarks = std::move(references);
  return f;
}

// A counter that must reach at least `least`: printed "NAME: VALUE UNIT (floor LEAST: ...)".
inline Figure floor(const std::string& name, const std::string& benchmark, const std::string& unit, double least,
                    const std::string& counter) {
  Figure f = budget(name, benchmark, unit, least, counter);
  f.floor = true;
  return f;
}

// A figure compared with a peer benchmark run beside it.
inline Figure peer(const std::string& name, const std::string& benchmark, const std::string& unit,
                   const std::string& peer_name, const std::string& peer_benchmark) {
  Figure f;
  f.name = name;
  f.benchmark = benchmark;
  f.unit = unit;
  f.peer_name = peer_name;
  f.peer_benchmark = peer_benchmark;
  return f;
}

// The start of an error message that marks a case with no figure of its own (not a failure).
inline constexpr const char* nothing_to_measure = "nothing to measure";

class CaptureReporter : public benchmark::ConsoleReporter {
 public:
  // Colour only on a terminal, so that a log or a pipe holds plain lines.
  CaptureReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      // A run repeated several times reports its median, steadier than the mean on a busy machine.
      // The median comes under the run's own name (benchmark_name() would add "_median"), and
      // once there the single repetitions do not replace it.
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type != Run::RT_Iteration && !median) continue;
      Result& res = results[r.run_name.str()];
      if (r.error_occurred) {
        // A run that stopped with an error has no value: reported as such, never as 0.
        res.error = r.error_message.empty() ? "failed" : r.error_message;
        continue;
      }
      if (res.median && !median) continue;
      res.median = median;
      // The main thread's CPU time, so that other work on a loaded machine does not count;
      // a benchmark that times itself (manual or real time) is taken at its word.
      const bool cpu = r.run_name.time_type.empty();
      res.ns = (cpu ? r.GetAdjustedCPUTime() : r.GetAdjustedRealTime()) * to_ns(r.time_unit);
      for (const auto& [k, c] : r.counters) res.counters[k] = c.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  struct Result {
    std::string error;    // non-empty: the run stopped with this message and has no value
    bool median = false;  // the value is the median of repetitions
    double ns = 0;
    std::map<std::string, double> counters;
  };
  std::map<std::string, Result> results;

 private:
  static double to_ns(benchmark::TimeUnit u) {
    switch (u) {
      case benchmark::kNanosecond: return 1;
      case benchmark::kMicrosecond: return 1e3;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kSecond: return 1e9;
    }
    return 1;
  }
};

inline double in_unit(double ns, const std::string& unit) {
  if (unit == "us") return ns / 1e3;
  if (unit == "ms") return ns / 1e6;
  if (unit == "s") return ns / 1e9;
  return ns;
}

// With repetitions above 1, each benchmark runs that many times, the runs of all of them
// shuffled together so that a figure and its peer meet the same load; flags given on the
// command line win.
inline int run(int argc, char** argv, const std::vector<Figure>& figures, int repetitions = 1) {
  std::string reps = "--benchmark_repetitions=" + std::to_string(repetitions);
  std::string shuffle = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args;
  args.reserve(std::size_t(argc) + 2);
  if (argc > 0) args.push_back(argv[0]);
  if (repetitions > 1 && argc > 0) {
    args.push_back(reps.data());
    args.push_back(shuffle.data());
  }
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  argc = int(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  CaptureReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  benchmark::Shutdown();
  int status = 0;
  // A figure whose run (or its peer's) stopped with an error prints "NAME: not measured (WHY)"
  // and fails the run, unless WHY begins with "nothing to measure": a benchmark says so of a
  // case that has no figure by its nature.
  auto not_measured = [&](const Figure& f, const std::string& why) {
    std::printf("%s: not measured (%s)\n", f.name.c_str(), why.c_str());
    if (why.rfind(nothing_to_measure, 0) != 0) status = 1;
  };
  for (const auto& f : figures) {
    auto it = rep.results.find(f.benchmark);
    if (it == rep.results.end()) continue;
    if (!it->second.error.empty()) {
      not_measured(f, it->second.error);
      continue;
    }
    double v = f.counter.empty() ? in_unit(it->second.ns, f.unit) : it->second.counters[f.counter];
    if (!f.reference_benchmarks.empty()) {
      double sum = 0;
      int count = 0;
      for (const auto& r : f.reference_benchmarks) {
        auto ref = rep.results.find(r);
        if (ref == rep.results.end() || !ref->second.error.empty()) continue;
        sum += f.counter.empty() ? in_unit(ref->second.ns, f.unit) : ref->second.counters[f.counter];
        ++count;
      }
      if (count == 0 || sum <= 0) {
        not_measured(f, "the reference frame has no figure");
        continue;
      }
      std::printf("%s: %.3f (of the reference frame's %.4g %s)\n", f.name.c_str(), v / (sum / count), sum / count,
                  f.unit.c_str());
      continue;
    }
    if (!f.peer_name.empty()) {
      auto p = rep.results.find(f.peer_benchmark);
      if (p == rep.results.end()) continue;
      if (!p->second.error.empty()) {
        not_measured(f, f.peer_name + ": " + p->second.error);
        continue;
      }
      double pv = f.peer_counter.empty() ? in_unit(p->second.ns, f.unit) : p->second.counters[f.peer_counter];
      std::printf("%s: %.4g %s (peer %s %.4g, ratio %.2f)\n", f.name.c_str(), v, f.unit.c_str(),
                  f.peer_name.c_str(), pv, v > 0 ? pv / v : 0.0);
    } else {
      if (f.floor)
        std::printf("%s: %.4g %s (floor %.4g, at least: %s)\n", f.name.c_str(), v, f.unit.c_str(), f.budget,
                    v >= f.budget ? "reached" : "below the floor");
      else if (f.goal > 0)
        std::printf("%s: %.4g %s (budget %.4g, goal %.4g: %s)\n", f.name.c_str(), v, f.unit.c_str(), f.budget, f.goal,
                    v <= f.goal ? "meets the goal" : v <= f.budget ? "within the budget" : "over the budget");
      else if (f.budget > 0)
        std::printf("%s: %.4g %s (budget %.4g)\n", f.name.c_str(), v, f.unit.c_str(), f.budget);
      else
        std::printf("%s: %.4g %s\n", f.name.c_str(), v, f.unit.c_str());
    }
  }
  return status;
}

}  // namespace bench
