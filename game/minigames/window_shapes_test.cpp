// The mini-game menu and the mini-games in a window the player gives another shape: the menu
// moves what it made to the new one in place, at the same scroll, also while a dialog of it
// waits for an answer (the dialog still answers the menu that opened it); a mini-game entered
// after the change lays its frame out at the new shape, and one under way moves its top bar
// with the view's edges.
#include <gtest/gtest.h>

#include <string>

#include "engine/display/stage.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/minigames/menu/choose_menu.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_choose_menu {
namespace {

using testing::expect_in_view;
using testing::shown_on_stage;

struct WindowShapes : ::testing::Test {
  testing::LaunchedGame game;
  void SetUp() override {
    engine::testing::HarnessOptions o;
    o.window_width = 1138, o.window_height = 640;  // 16:9
    o.window_max_width = 1138, o.window_max_height = 1000;
    game.start("menu-window", false, "", nlohmann::json::object(), o);
    testing::LaunchedGame::past_first_run();
    lib_stats::set_stats_data("level", 3, true);
    ASSERT_TRUE(game.app->composer().goto_scene("minigame_choose_menu"));
    game.harness->advance(1500);
  }
  void TearDown() override { game.stop(); }
  MenuScene* scene() {
    return dynamic_cast<MenuScene*>(game.app->composer().get_scene("minigame_choose_menu"));
  }
  void resize(int w, int h) {
    game.harness->resize_window(w, h);
    game.harness->advance(100);
  }
};

TEST_F(WindowShapes, TheMenuIsLaidOutInPlaceAtTheNewShapeAndKeepsItsScroll) {
  auto* s = scene();
  ASSERT_TRUE(s && s->menu && s->menu->scroll);
  s->menu->scroll->scroll_to_position(std::nullopt, -120, 0);
  const double home_from_left = shown_on_stage("home_button")->x - lib_overlay::visible_area().left;
  const auto first = s->menu;
  resize(760, 640);  // 4:3 beside the band
  ASSERT_TRUE(s->menu && s->menu->scroll);
  EXPECT_EQ(s->menu, first);
  expect_in_view({"home_button", "title_pill", "button_challenge", "menu_scroll"});
  EXPECT_NEAR(shown_on_stage("home_button")->x - lib_overlay::visible_area().left, home_from_left, 1e-9);
  EXPECT_NEAR(s->menu->scroll->content_y(), -120, 1e-9);
  // A mini-game entered now lays its top bar out at the new shape too.
  ASSERT_TRUE(game.app->composer().goto_scene("minigame_archer"));
  game.harness->advance(3000);
  expect_in_view({"pause", "score_text"});
}

TEST_F(WindowShapes, AMenuWithAnOpenDialogIsLaidOutInPlaceAndStaysTheOneItAnswers) {
  auto* s = scene();
  ASSERT_TRUE(s && s->menu);
  // A locked game's dialog: its price button buys with the menu that opened it.
  auto locked = s->menu->button_of("minigame_hen");
  ASSERT_TRUE(locked && locked->isLocked);
  s->menu->tap(locked);
  game.harness->advance(500);
  auto hud = home_lib_interface::main_interface();
  ASSERT_TRUE(hud && hud->popup());
  const auto first = s->menu;
  resize(760, 640);
  game.harness->advance(1000);
  EXPECT_EQ(s->menu, first);
  expect_in_view({"home_button", "title_pill", "button_challenge"});
  hud->destroy_popup(true);
  game.harness->advance(1000);
  EXPECT_EQ(s->menu, first);
  expect_in_view({"home_button", "title_pill", "button_challenge"});
}

TEST_F(WindowShapes, AGameUnderWayMovesItsTopBarWithTheViewsEdges) {
  ASSERT_TRUE(game.app->composer().goto_scene("minigame_archer"));
  game.harness->advance(3000);
  auto pause = shown_on_stage("pause");
  ASSERT_TRUE(pause);
  const double pause_from_right = lib_overlay::visible_area().right - pause->x;
  for (const auto& [w, h] : {std::pair{760, 640}, std::pair{600, 900}, std::pair{1138, 640}}) {
    SCOPED_TRACE(std::to_string(w) + " by " + std::to_string(h));
    resize(w, h);
    expect_in_view({"pause", "score_text", "coins_ui_text"});
    EXPECT_NEAR(lib_overlay::visible_area().right - pause->x, pause_from_right, 1e-9);
  }
}

}  // namespace
}  // namespace game::minigame_choose_menu
