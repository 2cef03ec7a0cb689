// The game's memory over a long play: round the home rooms, the games menu, the shops and a
// row of friends' visits (each friend a new look) for 90 game minutes on the game's clock,
// drawn every frame, against the same round for its first 10 minutes. What a place uses it
// gives back when it is left, so the peak resident memory of the long play stays within a
// small margin of the short one's. Each benchmark's peak is its own: the process's high-water
// mark starts again as it begins, so the second does not read the first's.
//
//   long_play_bench [--minutes N] [--fps N] [--trace] [--drawn] [--texture-budget MB]
//   (--fps: the game's frames per second, 60 unless told; fewer plays the same minutes sooner.
//    --trace prints at each stop the resident memory, the heap in use and the free memory it keeps,
//    the image textures and their atlas pages, the sound files held and the display objects
//    alive, and under it the frame of the stop whose resident memory was the highest so far
//    with what was held then; --drawn draws every frame of the round of rooms too)
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_game.hpp"
#include "bench/process_memory.hpp"
#include "bench/summary.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/live_objects.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using bench::restart_peak;
using bench::status_mb;

int g_minutes = 90;
int g_fps = 60;
bool g_trace = false;
// The round drawn as a scripted run draws it (not between its steps), unless --drawn.
bool g_round_drawn = false;
std::size_t g_budget_mb = game::AppOptions{}.texture_budget_mb;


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

// The allocator's arenas: the main one and one for each thread that met a locked one.
int heap_arenas() {
  char* text = nullptr;
  std::size_t size = 0;
  FILE* f = open_memstream(&text, &size);
  if (!f) return 0;
  malloc_info(0, f);
  std::fclose(f);
  int n = 0;
  for (const char* p = text; (p = std::strstr(p, "<heap nr=")); ++p) ++n;
  std::free(text);
  return n;
}

// One line of the trace: what the process holds after a stop. The heap: the blocks in use
// (those mapped apiece among them) and the free memory its arenas keep.
void trace(bench::Game& game, double played_ms, const std::string& stop, double peak) {
  auto* r = game.app->renderer();
  const auto heap = mallinfo2();
  const double mb = 1 << 20;
  std::fprintf(stderr,
               "%6.1f min  %-20s rss %6.1f MB  peak %6.1f MB  heap in use %6.1f MB (%5.1f mapped)  free kept %5.1f MB"
               " in %d arenas  textures %6.1f MB  pages %zu  sounds %zu  objects %zu  scene %s\n",
               played_ms / 60'000, stop.c_str(), status_mb("VmRSS"), peak, double(heap.uordblks + heap.hblkhd) / mb,
               double(heap.hblkhd) / mb, double(heap.fordblks) / mb, heap_arenas(),
               r ? double(r->texture_bytes()) / (1 << 20) : 0.0,
               r ? r->atlas_pages() : std::size_t(0), game::sounds::audio() ? game::sounds::audio()->loaded_count() : 0,
               engine::display::live_display_objects(), game.app->composer().current_name().c_str());
}

// Under --trace: the frame at which the resident memory was highest so far, with what the
// process held then, told at the end of the stop it came in.
struct PeakFrame {
  double rss = 0, at_ms = 0, heap = 0, mapped = 0, textures = 0;
  std::size_t pages = 0, sounds = 0;
  bool new_in_stop = false;
};

void watch_peak(bench::Game& game, PeakFrame& p) {
  game.harness->rt().on_stage(engine::Stage::draw, [&game, &p](const engine::FrameInfo& f) {
    const double rss = status_mb("VmRSS");
    if (rss <= p.rss) return;
    const auto heap = mallinfo2();
    auto* r = game.app->renderer();
    const double mb = 1 << 20;
    p = {rss, f.time_ms, double(heap.uordblks + heap.hblkhd) / mb, double(heap.hblkhd) / mb,
         r ? double(r->texture_bytes()) / mb : 0.0, r ? r->atlas_pages() : 0,
         game::sounds::audio() ? game::sounds::audio()->loaded_count() : 0, true};
  });
}

void trace_peak(PeakFrame& p, double stop_began_ms) {
  if (!std::exchange(p.new_in_stop, false)) return;
  std::fprintf(stderr,
               "           highest frame %+6.0f ms into the stop: rss %6.1f MB  heap in use %6.1f MB (%5.1f mapped)"
               "  textures %6.1f MB  pages %zu  sounds %zu\n",
               p.at_ms - stop_began_ms, p.rss, p.heap, p.mapped, p.textures, p.pages, p.sounds);
}

void BM_LongPlay(benchmark::State& state) {
  for (auto _ : state) {
    restart_peak();
    bench::Game game("long-play", g_budget_mb, g_fps);
    PeakFrame highest;
    if (g_trace) watch_peak(game, highest);
    auto& composer = game.app->composer();
    const auto stops = round_of_places();
    constexpr double kStayMs = 20'000;
    double played = 0, peak_short = 0, peak = 0;
    const double short_ms = 10 * 60'000.0, long_ms = g_minutes * 60'000.0;
    for (std::size_t i = 0; played < long_ms; ++i) {
      const Stop& stop = stops[i % stops.size()];
      const double began = game.harness->rt().time_ms();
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
      if (g_trace) trace(game, played, stop.name, peak), trace_peak(highest, began);
    }
    state.counters["peak_10min_mb"] = peak_short;
    state.counters["peak_long_mb"] = peak;
    state.counters["growth_mb"] = peak - peak_short;
  }
}
BENCHMARK(BM_LongPlay)->Unit(benchmark::kSecond)->Iterations(1);

// The round a hurried player makes, as a script taps it: three rooms by their arrows with 3 s
// in each, the games menu and home, the shop and home again, 18.5 game seconds a round, drawn
// as a scripted run draws (nothing between its steps: reads ahead are never placed then).
void BM_RoundOfArrows(benchmark::State& state) {
  for (auto _ : state) {
    restart_peak();
    bench::Game game("round", g_budget_mb, g_fps);
    auto& h = *game.harness;
    if (!g_round_drawn && game.app->renderer()) game.app->renderer()->set_every_frame(false);
    struct Step {
      const char* tap;
      double wait_ms;
    };
    const Step round[] = {{"button_next", 3000}, {"button_next", 3000}, {"button_next", 3000},
                          {"button_games", 3000}, {"home_button", 2000}, {"button_shop", 2500},
                          {"home_menu", 2000}};
    double played = 0, peak = 0;
    std::map<int, double> peaks;  // the peak at each tenth of the play's minutes
    const double long_ms = g_minutes * 60'000.0;
    int missed = 0;
    while (played < long_ms) {
      for (const Step& step : round) {
        if (!h.tap(step.tap)) ++missed;
        h.advance(step.wait_ms);
        played += step.wait_ms;
        peak = std::max({peak, status_mb("VmRSS"), status_mb("VmHWM")});
        if (g_trace) trace(game, played, step.tap, peak);
      }
      for (int m : {10, 30, 60, 90})
        if (played <= m * 60'000.0) peaks[m] = peak;
    }
    for (const auto& [m, p] : peaks)
      if (m <= g_minutes) state.counters["round_peak_" + std::to_string(m) + "min_mb"] = p;
    state.counters["round_growth_mb"] = peak - peaks[10];
    state.counters["round_peak_mb"] = peak;
    state.counters["round_missed_taps"] = missed;
  }
}
BENCHMARK(BM_RoundOfArrows)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--minutes") == 0 && i + 1 < argc)
      g_minutes = std::max(11, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--fps") == 0 && i + 1 < argc)
      g_fps = std::clamp(std::atoi(argv[++i]), 1, 60);
    else if (std::strcmp(argv[i], "--trace") == 0)
      g_trace = true;
    else if (std::strcmp(argv[i], "--drawn") == 0)
      g_round_drawn = true;
    else if (std::strcmp(argv[i], "--texture-budget") == 0 && i + 1 < argc)
      g_budget_mb = std::size_t(std::max(1, std::atoi(argv[++i])));
    else
      rest.push_back(argv[i]);
  }
  return bench::run(int(rest.size()), rest.data(),
                    {bench::budget("long_play_growth_over_10min", "BM_LongPlay/iterations:1", "MB", 40, "growth_mb"),
                     bench::budget("long_play_peak", "BM_LongPlay/iterations:1", "MB", 280, "peak_long_mb"),
                     bench::budget("round_growth_over_10min", "BM_RoundOfArrows/iterations:1", "MB", 40, "round_growth_mb"),
                     bench::budget("round_peak", "BM_RoundOfArrows/iterations:1", "MB", 280, "round_peak_mb"),
                     bench::measured("round_peak_10min", "BM_RoundOfArrows/iterations:1", "MB", "round_peak_10min_mb"),
                     bench::measured("round_peak_30min", "BM_RoundOfArrows/iterations:1", "MB", "round_peak_30min_mb"),
                     bench::measured("round_peak_60min", "BM_RoundOfArrows/iterations:1", "MB", "round_peak_60min_mb"),
                     bench::measured("round_peak_90min", "BM_RoundOfArrows/iterations:1", "MB", "round_peak_90min_mb")});
}
