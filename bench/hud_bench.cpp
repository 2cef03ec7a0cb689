// One animated refresh of the HUD from the store (the four need bars, both counters and the
// level bar), as every `update_interface` runs it, with values that change each time so no
// bar takes its equal-value shortcut.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "bench/summary.hpp"
#include "engine/display/stage.hpp"
#include "engine/testing/harness.hpp"
#include "game/core/globals.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/lib_stats.hpp"

namespace fs = std::filesystem;
namespace hli = game::home_lib_interface;

namespace {

struct Game {
  Game() {
    docs = fs::temp_directory_path() / ("tolvy-bench-hud-" + std::to_string(::getpid()));
    fs::remove_all(docs);
    fs::create_directories(docs);
    g.rt = &h.rt();
    g.documents_dir = docs;
    g.resource_dir = fs::path(TOLVY_SOURCE_DIR) / "assets";
    game::set_globals(&g);
    stage = std::make_shared<engine::display::Stage>();
    stage->attach(h.rt());
    g.stage = stage;
    game::lib_stats::init();
    game::lib_stats::state().tutorial_mode = false;
    hli::new_interface({{"current_scene", "home_kitchen"}});
    h.advance(100);
  }
  ~Game() {
    hli::destroy_interface();
    game::lib_stats::close_database();
    g.stage.reset();
    stage.reset();
    game::set_globals(nullptr);
    fs::remove_all(docs);
  }
  engine::testing::Harness h;
  game::Globals g;
  std::shared_ptr<engine::display::Stage> stage;
  fs::path docs;
};

}  // namespace

static void BM_HudUpdate(benchmark::State& state) {
  Game game;
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const double v = 30 + (i % 2) * 40;  // 30 and 70 in turn: every bar moves every time
    auto& stats = game::lib_stats::state().data["stats"];
    for (const char* need : {"food", "health", "fun", "sleep", "progress"}) stats[need] = v;
    stats["coins"] = 990 + (i % 2) * 20;
    stats["diamonds"] = 5 + (i % 2) * 10;
    ++i;
    state.ResumeTiming();
    hli::update(false);
  }
}
BENCHMARK(BM_HudUpdate)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  return bench::run(argc, argv, {{"hud_update", "BM_HudUpdate", "ms", 0.05, "", "", ""}});
}
