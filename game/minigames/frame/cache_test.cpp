// The mini-games' still back layers show from their pictures once a game has come in, and
// every game reads its pictures, the frame's with them, while its scene comes in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/testing/cache_probe.hpp"
#include "game/app/app_test_support.hpp"
#include "game/minigames/frame/scene.hpp"

namespace game {
namespace {

// Every game's still layers are pictured once it has come in: no picture is drawn again frame
// after frame (what keeps moving in a layer is left out of its pictures instead).
TEST(MinigameCache, EveryGamesBackLayerIsDrawnAsAPicture) {
  testing::LaunchedGame g;
  g.start("minigame-cache", false, "home_livingroom", nlohmann::json::object(), testing::LaunchedGame::drawn());
  g.past_first_run();
  ASSERT_NE(g.app->renderer(), nullptr);
  for (const char* scene :
       {"minigame_block_puzzle", "minigame_bubbles", "minigame_bug_connect", "minigame_golf", "minigame_hen", "minigame_jumper",
        "minigame_piano_tiles", "minigame_solitaire", "minigame_tap_the_dog", "minigame_archer", "minigame_ant_smasher",
        "minigame_brick_breaker", "minigame_circle_pong", "minigame_bush", "minigame_climber", "minigame_crossy",
        "minigame_globe_trotters", "minigame_moto_racer", "minigame_nightmare", "minigame_pirate_battle", "minigame_planet_hop",
        "minigame_surf_race", "minigame_treasure_island"}) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(g.app->composer().goto_scene(scene));
    g.harness->advance(2000);
    engine::testing::CacheProbe probe(*g.app->composer().root());
    ASSERT_FALSE(probe.empty());
    const auto r = probe.run(20, [&]() -> const engine::render::RenderStats& {
      g.harness->frame();
      return g.app->renderer()->stats();
    });
    EXPECT_LE(r.redraws, 2) << probe.report();
    ASSERT_TRUE(g.app->composer().goto_scene("home_livingroom"));
    g.harness->advance(1500);
  }
  g.stop();
}

// A game's scene names its late pictures for reading ahead: its own folder's, the frame's
// end panel and the interface pictures the frame shows late, never a "-hd" copy (the renderer
// picks the size).
TEST(MinigameCache, AGamesSceneNamesItsLatePicturesToReadAhead) {
  testing::LaunchedGame g;
  g.start("minigame-ahead", false, "home_livingroom", nlohmann::json::object(), testing::LaunchedGame::drawn());
  g.past_first_run();
  for (const char* scene : {"minigame_bug_connect", "minigame_moto_racer"}) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(g.app->composer().goto_scene(scene));
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(g.app->composer().current());
    ASSERT_NE(s, nullptr);
    const auto& images = s->images;
    for (const std::string& f : {std::string("images/minigames/") + scene + "/", std::string("images/minigames/ui_minigames/ui_mg_medal.png"),
                                 std::string("images/interface/ui_mg_big_coins.png")}) {
      EXPECT_TRUE(std::any_of(images.begin(), images.end(), [&](const std::string& i) { return i.rfind(f, 0) == 0; })) << f;
    }
    EXPECT_TRUE(std::none_of(images.begin(), images.end(), [](const std::string& i) { return i.find("-hd.") != std::string::npos; }));
    g.harness->advance(1000);
    ASSERT_TRUE(g.app->composer().goto_scene("home_livingroom"));
    g.harness->advance(1500);
  }
  g.stop();
}

// The end of a round draws its panel, its reward and the continue offer from pictures read
// ahead: no frame after the game's end reads a file on the drawing thread.
TEST(MinigameCache, TheEndOfARoundReadsNoPictureAtItsFirstDraw) {
  testing::LaunchedGame g;
  g.start("minigame-end-reads", false, "home_livingroom", nlohmann::json::object(), testing::LaunchedGame::drawn());
  g.past_first_run();
  ASSERT_NE(g.app->renderer(), nullptr);
  for (const auto& [scene, finished] : {std::pair{"minigame_bug_connect", true}, std::pair{"minigame_moto_racer", false}}) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(g.app->composer().goto_scene(scene));
    g.harness->advance(3000);
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(g.app->composer().current());
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->ui(), nullptr);
    engine::testing::LogCapture log;
    engine::log::set_debug(true);
    s->ui()->death_controller(finished);
    int reads = 0;
    for (int i = 0; i < 120; ++i) {
      g.harness->frame();
      reads += g.app->renderer()->stats().image_reads;
    }
    std::string late;
    for (const auto& l : log.lines) {
      if (l.find("at its first draw") != std::string::npos) late += l + "\n";
    }
    engine::log::set_debug(false);
    EXPECT_EQ(reads, 0) << late;
    ASSERT_TRUE(g.app->composer().goto_scene("home_livingroom"));
    g.harness->advance(1500);
  }
  g.stop();
}

}  // namespace
}  // namespace game
