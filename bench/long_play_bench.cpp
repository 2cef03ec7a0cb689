// The game's memory over a long play: round the home rooms, the games menu and the shops for
// 90 game minutes on the game's clock, drawn every frame, against the same round for its first
// 10 minutes. What a place uses it gives back when it is left, so the peak resident memory of
// the long play stays within a small margin of the short one's.
//
//   long_play_bench [--minutes N] [--trace] [--texture-budget MB]
//   (--trace prints the resident memory and the image textures at each stop)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_game.hpp"
#include "bench/summary.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/rooms/room_scene.hpp"

namespace {

int g_minutes = 90;
bool g_trace = false;
std::size_t g_budget_mb = game::AppOptions{}.texture_budget_mb;

double status_mb(const std::string& key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + ":", 0) == 0) return std::strtod(line.c_str() + key.size() + 1, nullptr) / 1024.0;
  return 0;
}

// One stop of the round: a scene, or an overlay over the room shown last.
struct Stop {
  std::string name;
  bool overlay = false;
};

std::vector<Stop> round_of_places() {
  std::vector<Stop> stops;
  for (const auto& room : game::rooms::home_room_names()) stops.push_back({"home_" + room});
  stops.push_back({"minigame_choose_menu"});
  stops.push_back({"home_livingroom"});
  for (const char* shop : {"shop_food", "shop_inapps", "shop_wardrobe"}) stops.push_back({shop, true});
  return stops;
}

void BM_LongPlay(benchmark::State& state) {
  for (auto _ : state) {
    bench::Game game("long-play", g_budget_mb);
    auto& composer = game.app->composer();
    const auto stops = round_of_places();
    constexpr double kStayMs = 20'000;
    double played = 0, peak_short = 0, peak = 0;
    const double short_ms = 10 * 60'000.0, long_ms = g_minutes * 60'000.0;
    for (std::size_t i = 0; played < long_ms; ++i) {
      const Stop& stop = stops[i % stops.size()];
      if (stop.overlay) {
        composer.show_overlay(stop.name);
      } else {
        if (composer.overlay_name().size()) composer.hide_overlay();
        game.harness->advance(600);
        composer.goto_scene(stop.name);
      }
      game.harness->advance(kStayMs);
      played += kStayMs + (stop.overlay ? 0 : 600);
      const double rss = status_mb("VmRSS");
      peak = std::max({peak, rss, status_mb("VmHWM")});
      if (played <= short_ms) peak_short = peak;
      if (g_trace)
        std::fprintf(stderr, "%6.1f min  %-24s rss %7.1f MB  peak %7.1f MB  textures %6.1f MB\n", played / 60'000,
                     stop.name.c_str(), rss, peak,
                     game.app->renderer() ? double(game.app->renderer()->texture_bytes()) / (1 << 20) : 0.0);
    }
    state.counters["peak_10min_mb"] = peak_short;
    state.counters["peak_long_mb"] = peak;
    state.counters["growth_mb"] = peak - peak_short;
  }
}
BENCHMARK(BM_LongPlay)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--minutes") == 0 && i + 1 < argc)
      g_minutes = std::max(11, std::atoi(argv[++i]));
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
