#pragma once
// The game as the frame benchmarks run it: launched headless on a manual clock with its
// renderer on a 960 by 640 offscreen window (the content area at 2x), past its first run with
// today's daily gift taken, so a scene opens with no dialog over it. A frame is timed on the
// main thread's CPU clock: the software GPU's own threads and the wait for them do not count.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/testing/harness.hpp"
#include "game/app/app.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/lib_stats.hpp"

namespace bench {

inline double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

inline constexpr int warm_up_frames = 120;

struct Game {
  std::filesystem::path docs;
  std::unique_ptr<engine::testing::Harness> harness;
  std::unique_ptr<game::App> app;

  // `tag` names the benchmark in the documents folder's name.
  // `texture_budget_mb`: the image textures kept across a change of place.
  // `fps`: frames per second of the game's clock (fewer: a long play in less time).
  explicit Game(const std::string& tag, std::size_t texture_budget_mb = game::AppOptions{}.texture_budget_mb,
                int fps = 60) {
    namespace fs = std::filesystem;
    docs = fs::temp_directory_path() / ("tolvy-" + tag + "-" + std::to_string(::getpid()));
    fs::remove_all(docs);
    fs::create_directories(docs);
    engine::testing::HarnessOptions ho;
    ho.window = true;
    ho.window_width = 960;
    ho.window_height = 640;
    ho.fps = fps;
    harness = std::make_unique<engine::testing::Harness>(ho);
    game::AppOptions o;
    o.documents = docs;
    o.seed = 1;
    o.settings_overrides = {{"debug", false}};
    o.texture_budget_mb = texture_budget_mb;
    app = std::make_unique<game::App>(harness->rt(), harness->window(), o);
    app->launch();
    harness->advance(1500);  // the start-up reaches its first scene
    game::lib_stats::state().tutorial_mode = false;
    game::lib_stats::get_daily_reward_subscription_date();
    game::lib_stats::set_daily_reward_subscription_date(game::lib_stats::now());
    if (auto hud = game::home_lib_interface::main_interface()) {
      hud->show_startup_dialog(false);
      hud->destroy_popup();
    }
  }
  ~Game() {
    app.reset();
    harness.reset();
    std::filesystem::remove_all(docs);
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Each iteration one timed frame; `before`, when given, runs untimed ahead of frame n
  // (0-based), where a benchmark plays the scene by queueing touches the frame then handles.
  void measure(benchmark::State& state, const std::function<void(int)>& before = nullptr) {
    int n = 0;
    for (auto _ : state) {
      if (before) before(n++);
      const double t0 = thread_cpu_seconds();
      harness->frame();
      state.SetIterationTime(thread_cpu_seconds() - t0);
    }
  }
};

}  // namespace bench
