// One frame of a whole scene: the game started headless with its renderer on an offscreen
// window, the scene shown, 120 frames of warm-up, then 600 frames measured one by one. The
// figure is the main thread's CPU time of a frame (timers, tweens, per-frame handlers,
// physics, particles, skeletons and the draw submission); the software GPU's own threads
// and the wait for them are not counted.
//
//   scene_frame NAME...      one figure per named scene: "scene_frame/NAME: X ms (budget 0.8)"
//   scene_frame --list       the names of every scene the game registers, one a line
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>

#include "bench/summary.hpp"
#include "engine/core/runtime.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/testing/harness.hpp"
#include "game/core/app.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/lib_stats.hpp"

namespace {

namespace fs = std::filesystem;
constexpr int warm_up_frames = 120, measured_frames = 600;
constexpr double budget_ms = 0.8;

double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

// The game on a manual clock with a 960 by 640 offscreen window (the content area at 2x).
struct Game {
  fs::path docs = fs::temp_directory_path() / ("tolvy-scene-frame-" + std::to_string(::getpid()));
  std::unique_ptr<engine::testing::Harness> harness;
  std::unique_ptr<game::App> app;

  Game() {
    fs::remove_all(docs);
    fs::create_directories(docs);
    engine::testing::HarnessOptions ho;
    ho.window = true;
    ho.window_width = 960;
    ho.window_height = 640;
    harness = std::make_unique<engine::testing::Harness>(ho);
    game::AppOptions o;
    o.documents = docs;
    o.seed = 1;
    o.settings_overrides = {{"debug", false}};
    app = std::make_unique<game::App>(harness->rt(), harness->window(), o);
    app->launch();
    harness->advance(1500);  // the start-up reaches its first scene
    // A game past the first run with today's daily gift taken: the room and the HUD, no dialog.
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
    fs::remove_all(docs);
  }
};

void scene_frame(benchmark::State& state, const std::string& scene) {
  Game g;
  auto& composer = g.app->composer();
  // A shop is an overlay over the room and its pets: the HUD's store button opens it.
  static const std::map<std::string, std::string> shops = {
      {"shop_wardrobe", "clothes"}, {"shop_potions", "meds"}, {"shop_inapps", "coins"}};
  const auto shop = shops.find(scene);
  if (shop != shops.end()) {
    if (auto hud = game::home_lib_interface::main_interface()) hud->button_handler({{"name", "button_buy"}, {"which", shop->second}});
    for (int i = 0; i < 30; ++i) g.harness->frame();
    if (composer.overlay_name() != scene) {
      state.SkipWithError(("cannot open the shop " + scene).c_str());
      return;
    }
  } else if (composer.current_name() != scene && !composer.goto_scene(scene)) {
    state.SkipWithError(("cannot show the scene " + scene).c_str());
    return;
  }
  for (int i = 0; i < warm_up_frames; ++i) g.harness->frame();
  // The sink close-up stands still until its tap runs: the stream, the drops and the washing.
  if (scene == "sink_scene" && g.harness->tap("pipe_base"))
    for (int i = 0; i < warm_up_frames; ++i) g.harness->frame();
  // Block puzzle is measured with its largest board: ten pieces laid out.
  if (scene == "minigame_block_puzzle" && g.harness->tap("zone_6")) {
    g.harness->advance(100);
    g.harness->tap("button_play");
    for (int i = 0; i < 3 * warm_up_frames; ++i) g.harness->frame();
  }
  // The pet's test scene is measured while the pet listens for a command, with its speech
  // bubble and the gesture reader on screen: the pet's double tap asks it again (untimed)
  // whenever either has gone.
  const bool listening = scene == "test_animations";
  auto& inspector = g.harness->inspector();
  auto both_shown = [&] { return inspector.find_on_screen("swiper") && inspector.find_on_screen("speech_bubble"); };
  auto ask = [&] {
    for (int tries = 0; tries < 3 && !both_shown(); ++tries) {
      g.harness->tap("pet");
      g.harness->advance(50);
      g.harness->tap("pet");
      g.harness->advance(150);
    }
  };
  int shown_frames = 0;
  // Piano tiles is measured while its river scrolls: the next row's stone is stepped on
  // (untimed) every 20 frames.
  const bool stepping = scene == "minigame_piano_tiles";
  int frame_number = 0;
  for (auto _ : state) {
    if (listening) ask();
    if (stepping && frame_number++ % 20 == 0) g.harness->tap("touch_area");
    const double t0 = thread_cpu_seconds();
    g.harness->frame();
    state.SetIterationTime(thread_cpu_seconds() - t0);
    if (listening && both_shown()) ++shown_frames;
  }
  if (listening) state.counters["listening_frames"] = shown_frames;
  if (auto* r = g.app->renderer()) {
    state.counters["draw_calls"] = r->stats().draw_calls;
    state.counters["objects"] = r->stats().objects;
    state.counters["vertices"] = r->stats().vertices;
  }
  if ((shop != shops.end() ? composer.overlay_name() : composer.current_name()) != scene) state.SkipWithError(("the scene " + scene + " left itself").c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> scenes;
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--list") {
      Game g;
      for (const auto& n : g.app->composer().scene_names()) std::cout << n << "\n";
      return 0;
    }
    if (a.rfind("--", 0) == 0) rest.push_back(argv[i]);
    else scenes.push_back(a);
  }
  if (scenes.empty()) {
    std::cerr << "usage: scene_frame NAME... | scene_frame --list\n";
    return 2;
  }
  std::vector<bench::Figure> figures;
  for (const auto& s : scenes) {
    const std::string name = "scene_frame/" + s;
    benchmark::RegisterBenchmark(name.c_str(), [s](benchmark::State& st) { scene_frame(st, s); })
        ->Iterations(measured_frames)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    figures.push_back(bench::budget(name, name + "/iterations:600/manual_time", "ms", budget_ms));
  }
  int n = int(rest.size());
  return bench::run(n, rest.data(), figures);
}
