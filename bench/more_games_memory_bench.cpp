// The more-games screen opened from what an earlier start kept in the documents folder: a list
// of 40 games whose icons are 4096 by 4096 pixels (2.5 GB decoded whole), with no server to
// ask. Each icon is decoded at the size it is drawn, within the budget downloaded pictures
// share, as a fresh download is, so the start's peak resident memory stays near the game's
// usual one rather than growing by the icons' full size.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_game.hpp"
#include "bench/process_memory.hpp"
#include "bench/summary.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/capture.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/globals.hpp"
#include "game/core/load_save.hpp"
#include "game/lib_ads/crosspromo_menu.hpp"

namespace {

using bench::status_mb;

constexpr int kGames = 40;

void BM_MoreGamesFromTheCache(benchmark::State& state) {
  for (auto _ : state) {
    bench::Game game("more-games-cache");
    namespace fs = std::filesystem;
    // What the earlier start kept: the list, fresh, and every icon.
    std::string icon;
    {
      engine::display::Pixels huge;
      huge.w = huge.h = 4096;
      huge.rgba.assign(std::size_t(huge.w) * std::size_t(huge.h) * 4, 0);
      for (std::size_t i = 0; i < huge.rgba.size(); i += 4) huge.rgba[i] = 200, huge.rgba[i + 1] = std::uint8_t(i >> 14), huge.rgba[i + 3] = 255;
      icon = engine::display::encode_png(huge);
    }
    fs::create_directories(game.docs / "more_games");
    game::Json list = game::Json::object();
    for (int i = 1; i <= kGames; ++i) {
      const std::string n = std::to_string(i);
      list[n] = {{"app_id", i}, {"app_name", "Game " + n}, {"url_icon", "/icons/big_" + n + ".png"},
                 {"url_icon_hd", "/icons/big_" + n + "-hd.png"}, {"url_store", "play.example/store?id=" + n}};
      for (const std::string& name : {"big_" + n + ".png", "big_" + n + "-hd.png"})
        std::ofstream(game.docs / "more_games" / name, std::ios::binary) << icon;
    }
    list["from_web"] = true;
    std::ofstream(game.docs / "crossPromo.json") << list.dump();
    game::load_save::Save({{"version", 1}, {"last_update", game.harness->rt().device_clock().seconds()}},
                          "crossPromoVersion.data");
    // No server: a port nothing listens on (the list is fresh, so nothing is asked).
    game::globals().zerilo_settings["more_games_host"] = "127.0.0.1:9";
    icon.clear();
    icon.shrink_to_fit();
    game.harness->advance(1000);
    bench::restart_peak();  // the peak from here on
    const double before = status_mb("VmRSS");

    game.app->composer().goto_scene("minigame_crosspromo_menu");
    for (int i = 0; i < 600 && game::crosspromo_menu::icons().size() < std::size_t(kGames); ++i) game.harness->frame();
    game.harness->advance(2000);  // every icon drawn
    state.counters["icons_shown"] = double(game::crosspromo_menu::icons().size());
    state.counters["rss_before_mb"] = before;
    state.counters["peak_mb"] = std::max(status_mb("VmHWM"), status_mb("VmRSS"));
  }
}
BENCHMARK(BM_MoreGamesFromTheCache)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return bench::run(argc, argv,
                    {bench::budget("more_games_from_cache_peak", "BM_MoreGamesFromTheCache/iterations:1", "MB", 450, "peak_mb"),
                     bench::measured("more_games_from_cache_before", "BM_MoreGamesFromTheCache/iterations:1", "MB",
                                     "rss_before_mb"),
                     bench::measured("more_games_from_cache_icons", "BM_MoreGamesFromTheCache/iterations:1", "icons",
                                     "icons_shown")});
}
