// The mini-games' still back layers show from their pictures once a game has come in, and
// every game reads its pictures, the frame's with them, while its scene comes in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/render/renderer.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/testing/cache_probe.hpp"
#include "game/core/app_test_support.hpp"
#include "game/minigames/minigame_scene.hpp"

namespace game {
namespace {

// Every game's still layers are pictured once it has come in: the frames that follow draw
// fewer objects than the same game drawn plainly, and no picture is drawn again frame after
// frame (what keeps moving in a layer is left out of its pictures instead).
TEST(MinigameCache, EveryGamesBackLayerIsDrawnAsAPicture) {
  testing::LaunchedGame g;
  g.start("minigame-cache", false, "home_livingroom", nlohmann::json::object(), true);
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
    probe.set_cached(false);
    g.harness->frame();
    const int plain = g.app->renderer()->stats().objects;
    probe.set_cached(true);
    g.harness->frames(3);
    int redraws = 0, fewer = 0;
    for (int frame = 0; frame < 20; ++frame) {
      probe.take();
      g.harness->frame();
      const auto& stats = g.app->renderer()->stats();
      redraws += stats.cache_redraws;
      fewer += stats.objects < plain;
      if (stats.cache_redraws > 0) probe.note();
    }
    EXPECT_LE(redraws, 2) << probe.report();
    EXPECT_GE(fewer, 18);
    ASSERT_TRUE(g.app->composer().goto_scene("home_livingroom"));
    g.harness->advance(1500);
  }
  g.stop();
}

// A game's late pictures (its own, and the frame's end panel) are read while its scene comes
// in: the frames that then end the round read no file on the drawing thread.
TEST(MinigameCache, TheEndPanelIsDrawnWithoutAReadOnTheDrawingThread) {
  testing::LaunchedGame g;
  g.start("minigame-ahead", false, "home_livingroom", nlohmann::json::object(), true);
  g.past_first_run();
  ASSERT_NE(g.app->renderer(), nullptr);
  for (const char* scene : {"minigame_bug_connect", "minigame_moto_racer"}) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(g.app->composer().goto_scene(scene));
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(g.app->composer().current());
    ASSERT_NE(s, nullptr);
    const auto& images = s->images;
    for (const std::string& f : {std::string("images/minigames/") + scene + "/", std::string("images/minigames/ui_minigames/ui_mg_medal.png")}) {
      EXPECT_TRUE(std::any_of(images.begin(), images.end(), [&](const std::string& i) { return i.rfind(f, 0) == 0; })) << f;
    }
    EXPECT_TRUE(std::none_of(images.begin(), images.end(), [](const std::string& i) { return i.find("-hd.") != std::string::npos; }));
    g.harness->advance(2000);
    ASSERT_TRUE(s->ui());
    s->ui()->death_controller(true);
    int reads = 0;
    for (int frame = 0; frame < 120; ++frame) {
      g.harness->frame();
      reads += g.app->renderer()->stats().image_reads;
    }
    EXPECT_NE(s->ui()->game_over_panel, nullptr);
    EXPECT_EQ(reads, 0);
    ASSERT_TRUE(g.app->composer().goto_scene("home_livingroom"));
    g.harness->advance(1500);
  }
  g.stop();
}

}  // namespace
}  // namespace game
