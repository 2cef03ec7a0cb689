// The game's memory over a long play: round the home rooms, the games menu, the shops and a
// row of friends' visits (each friend a new look) for 90 game minutes on the game's clock,
// drawn every frame, against the same round for its first 10 minutes. What a place uses it
// gives back when it is left, so the peak resident memory of the long play stays within a
// small margin of the short one's.
//
//   long_play_bench [--minutes N] [--fps N] [--trace] [--texture-budget MB]
//   (--fps: the game's frames per second, 60 unless told; fewer plays the same minutes sooner.
//    --trace prints at each stop the resident memory, the heap in use, the image textures and
//    the sound files held)
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_game.hpp"
#include "bench/summary.hpp"
#include "engine/core/huge_pages.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace {

int g_minutes = 90;
int g_fps = 60;
bool g_trace = false;
std::size_t g_budget_mb = game::AppOptions{}.texture_budget_mb;

double status_mb(const std::string& key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + ":", 0) == 0) return std::strtod(line.c_str() + key.size() + 1, nullptr) / 1024.0;
  return 0;
}

// One stop of the round: a scene, an overlay over the room shown last, or a press of a HUD
// button (the friends' visits: the first, the next ones, and home again).
struct Stop {
  std::string name;
  bool overlay = false;
  bool press = false;
};

std::vector<Stop> round_of_places() {
  std::vector<Stop> stops;
  for (const auto& room : game::rooms::home_room_names()) stops.push_back({"home_" + room});
  stops.push_back({"minigame_choose_menu"});
  stops.push_back({"home_livingroom"});
  for (const char* shop : {"shop_food", "shop_inapps", "shop_wardrobe"}) stops.push_back({shop, true});
  stops.push_back({"home_kitchen"});
  for (const char* press : {"button_friend", "button_next_friend", "button_next_friend", "button_close"})
    stops.push_back({press, false, true});
  return stops;
}

// A HUD button's press as the HUD hands it on.
void press(const std::string& button) {
  auto hud = game::home_lib_interface::main_interface();
  if (!hud) return;
  game::Json target = {{"name", button}};
  if (button == "button_next_friend") target = {{"name", "button_close"}, {"next_friend", true}};
  hud->button_handler(target);
}

void BM_LongPlay(benchmark::State& state) {
  for (auto _ : state) {
    bench::Game game("long-play", g_budget_mb, g_fps);
    auto& composer = game.app->composer();
    const auto stops = round_of_places();
    constexpr double kStayMs = 20'000;
    double played = 0, peak_short = 0, peak = 0;
    const double short_ms = 10 * 60'000.0, long_ms = g_minutes * 60'000.0;
    for (std::size_t i = 0; played < long_ms; ++i) {
      const Stop& stop = stops[i % stops.size()];
      if (stop.overlay) {
        composer.show_overlay(stop.name);
      } else if (stop.press) {
        press(stop.name);
      } else {
        if (composer.overlay_name().size()) composer.hide_overlay();
        game.harness->advance(600);
        composer.goto_scene(stop.name);
      }
      game.harness->advance(kStayMs);
      played += kStayMs + (stop.overlay || stop.press ? 0 : 600);
      const double rss = status_mb("VmRSS");
      peak = std::max({peak, rss, status_mb("VmHWM")});
      if (played <= short_ms) peak_short = peak;
      if (g_trace)
        std::fprintf(stderr,
                     "%6.1f min  %-20s rss %6.1f MB  peak %6.1f MB  heap %6.1f MB  textures %6.1f MB  sounds %zu"
                     "  scene %s\n",
                     played / 60'000, stop.name.c_str(), rss, peak, double(mallinfo2().uordblks) / (1 << 20),
                     game.app->renderer() ? double(game.app->renderer()->texture_bytes()) / (1 << 20) : 0.0,
                     game::sounds::audio() ? game::sounds::audio()->loaded_count() : 0, composer.current_name().c_str());
    }
    state.counters["peak_10min_mb"] = peak_short;
    state.counters["peak_long_mb"] = peak;
    state.counters["growth_mb"] = peak - peak_short;
  }
}
BENCHMARK(BM_LongPlay)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // The game's heap, as the game itself has it.
  engine::huge_pages::restart_with_huge_pages(argv);
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--minutes") == 0 && i + 1 < argc)
      g_minutes = std::max(11, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--fps") == 0 && i + 1 < argc)
      g_fps = std::clamp(std::atoi(argv[++i]), 1, 60);
    else if (std::strcmp(argv[i], "--trace") == 0)
      g_trace = true;
    else if (std::strcmp(argv[i], "--texture-budget") == 0 && i + 1 < argc)
      g_budget_mb = std::size_t(std::max(1, std::atoi(argv[++i])));
    else
      rest.push_back(argv[i]);
  }
  return bench::run(int(rest.size()), rest.data(),
                    {bench::budget("long_play_growth_over_10min", "BM_LongPlay/iterations:1", "MB", 40, "growth_mb")});
}
