// One needs tick with its save (JSON, base64, one UPDATE in a transaction) on a document of
// about 30 KB, beside writing the same JSON to a plain file with fsync.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "bench/summary.hpp"
#include "engine/testing/harness.hpp"
#include "game/core/globals.hpp"
#include "game/state/lib_stats.hpp"

namespace fs = std::filesystem;
namespace lib_stats = game::lib_stats;

namespace {

struct Game {
  Game() {
    docs = fs::temp_directory_path() / ("tolvy-bench-" + std::to_string(::getpid()));
    fs::remove_all(docs);
    fs::create_directories(docs);
    g.rt = &h.rt();
    g.documents_dir = docs;
    g.resource_dir = fs::path(TOLVY_SOURCE_DIR) / "assets";
    game::set_globals(&g);
    lib_stats::init();
    // A lived-in game: many flags and records, about 30 KB of JSON.
    for (int i = 0; lib_stats::state().data.dump().size() < 30'000; ++i)
      lib_stats::set_game_data("flag_" + std::to_string(i),
                               lib_stats::Json{{"time", 1'700'000'000 + i}, {"count", i}, {"seen", true}}, true);
  }
  ~Game() {
    lib_stats::close_database();
    game::set_globals(nullptr);
    fs::remove_all(docs);
  }
  engine::testing::Harness h;
  game::Globals g;
  fs::path docs;
};

}  // namespace

static void BM_TickWithSave(benchmark::State& state) {
  Game game;
  for (auto _ : state) lib_stats::stats_update_timer();
  state.counters["bytes"] = double(lib_stats::state().data.dump().size());
}
BENCHMARK(BM_TickWithSave)->Unit(benchmark::kMicrosecond)->UseRealTime();  // waits on the disk

static void BM_PlainFileFsync(benchmark::State& state) {
  Game game;
  const std::string text = lib_stats::state().data.dump();
  const std::string path = (game.docs / "plain.json").string();
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    benchmark::DoNotOptimize(::write(fd, text.data(), text.size()));
    ::fsync(fd);
    ::close(fd);
  }
}
BENCHMARK(BM_PlainFileFsync)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
  return bench::run(argc, argv,
                    {{"needs_tick_with_save_30kb", "BM_TickWithSave/real_time", "ms", 0.3, "", "", ""},
                     {"needs_tick_with_save_30kb_vs_fsync", "BM_TickWithSave/real_time", "ms", 0, "plain_file_fsync",
                      "BM_PlainFileFsync/real_time", ""}});
}
