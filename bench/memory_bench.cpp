// The game's memory over a long headless run: 600 game seconds of the whole game on its own
// clock, drawn every frame into an offscreen window as `./run --headless` does, with the
// peak resident memory of the process against its budget.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/process_memory.hpp"
#include "bench/summary.hpp"
#include "engine/testing/harness.hpp"
#include "game/app/app.hpp"

namespace {

using bench::status_mb;

void BM_Headless600GameSeconds(benchmark::State& state) {
  const auto docs = std::filesystem::temp_directory_path() / ("tolvy_memory_bench_" + std::to_string(::getpid()));
  for (auto _ : state) {
    std::filesystem::remove_all(docs);
    engine::testing::Harness h({.seed = 1, .window = true, .window_width = 570, .window_height = 360});
    if (!h.window()) {
      state.SkipWithError("no OpenGL context");
      return;
    }
    game::AppOptions o;
    o.documents = docs;
    game::App app(h.rt(), h.window(), o);
    app.launch();
    h.advance(60'000);
    state.counters["rss_at_60s_mb"] = status_mb("VmRSS");
    h.advance(540'000);
    state.counters["rss_at_600s_mb"] = status_mb("VmRSS");
    h.rt().request_exit();
    h.frame();
  }
  // The kernel updates its high-water mark lazily: never report less than was seen.
  state.counters["peak_rss_mb"] = std::max({status_mb("VmHWM"), double(state.counters["rss_at_60s_mb"]),
                                            double(state.counters["rss_at_600s_mb"])});
  std::filesystem::remove_all(docs);
}
BENCHMARK(BM_Headless600GameSeconds)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // The heap stays on ordinary pages: on huge ones it held 18 MB more (266 against 248 MB) and
  // the heaviest scenes' own work, measured in turns beside it, was no less.
  return bench::run(argc, argv,
                    {bench::budget("headless_600s_peak_resident", "BM_Headless600GameSeconds/iterations:1", "MB", 250,
                                   "peak_rss_mb")});
}
