// The core's figures: scheduling and firing 10,000 timers, dispatching 10,000 bus events.
#include <benchmark/benchmark.h>

#include "bench/summary.hpp"
#include "engine/core/event_bus.hpp"
#include "engine/testing/harness.hpp"

static void BM_Timers10k(benchmark::State& state) {
  for (auto _ : state) {
    // A new harness each time, so its construction and teardown count in the figure too.
    engine::testing::Harness h;
    int fired = 0;
    // Delays run from 0 to 49 ms, 200 timers on each, so the 100 ms advance passes the latest of
    // them.
    for (int i = 0; i < 10'000; ++i)
      h.rt().timers().after(i % 50, [&](const engine::TimerEvent&) { ++fired; });
    h.advance(100);
    benchmark::DoNotOptimize(fired);
  }
}
BENCHMARK(BM_Timers10k)->Unit(benchmark::kMillisecond);

static void BM_Bus10k(benchmark::State& state) {
  engine::EventBus bus;
  int seen = 0;
  for (int i = 0; i < 8; ++i) bus.add("stats_update", [&](engine::Json&) { ++seen; });
  engine::Json ev{{"action", "timer_update"}};
  for (auto _ : state) {
    // Eight listeners make this 80,000 handler calls an iteration. The bus, its listeners and the
    // one event are built before the loop, which leaves only dispatch in the timing.
    for (int i = 0; i < 10'000; ++i) bus.post("stats_update", ev);
    benchmark::DoNotOptimize(seen);
  }
}
BENCHMARK(BM_Bus10k)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return bench::run(argc, argv,
                    {{"timers_10k_schedule_and_fire", "BM_Timers10k", "ms", 5.0, "", "", ""},
                     {"bus_10k_events_8_listeners", "BM_Bus10k", "ms", 5.0, "", "", ""}});
}
