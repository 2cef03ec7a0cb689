// The portrait area on each screen shape, touches and objects in game coordinates, each
// portrait game upright, and the arcade scenes' rows: physics from create to destroy,
// multitouch, music and portrait.
#include "game/minigames/frame/portrait.hpp"

#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/testing/harness.hpp"
#include "game/minigames/brick_breaker/brick_breaker.hpp"
#include "game/minigames/bubbles/bubbles.hpp"
#include "game/minigames/crossy/crossy.hpp"
#include "game/minigames/golf/golf.hpp"
#include "game/minigames/jumper/jumper.hpp"
#include "game/minigames/moto_racer/moto_racer.hpp"
#include "game/minigames/surf_race/surf_race.hpp"
#include "game/minigames/treasure_island/treasure_island.hpp"
#include "game/minigames/frame/test_support.hpp"

namespace game::minigame_portrait {
namespace {

using minigame_lib_ui::testing::FrameTest;
using minigame_scene::screen_bounds;

class Portrait : public FrameTest {
 protected:
  // The real games, where a test plays them as the player meets them.
  void real_games() {
    minigame_golf::register_scene(*scenes);
    minigame_jumper::register_scene(*scenes);
    minigame_moto_racer::register_scene(*scenes);
    minigame_treasure_island::register_scene(*scenes);
    minigame_crossy::register_scene(*scenes);
    minigame_brick_breaker::register_scene(*scenes);
    minigame_bubbles::register_scene(*scenes);
    minigame_surf_race::register_scene(*scenes);
  }
  void screen(int w, int h_px) {
    h->rt().screen().window_width = w;
    h->rt().screen().window_height = h_px;
  }
  void TearDown() override {
    screen(480, 320);
    FrameTest::TearDown();
  }
};

// The game's 320 by 480 units are drawn upright, as large as the visible window allows and
// centred in it, on each screen shape; a touch lands on the game point drawn under it.
TEST_F(Portrait, TheAreaIsUprightCentredAndATouchLandsWhereItIsDrawn) {
  struct Case {
    int w, h;  // window pixels
    double scale, x, y;
  } cases[] = {
      {1920, 1080, 320.0 / 480, 240 - 320 * (320.0 / 480) / 2, 0},  // 16:9
      {1024, 768, 0.75, 120, -20},                                  // 4:3
      {480, 800, 1.5, 0, -200},                                      // taller: the width decides
  };
  for (const auto& c : cases) {
    screen(c.w, c.h);
    const auto& sc = h->rt().screen();
    const auto b = screen_bounds(true);
    const double got[] = {b.left, b.right, b.top, b.bottom, b.cx, b.cy, b.W, b.H};
    const double want[] = {0, 320, 0, 480, 160, 240, 320, 480};
    for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(got[i], want[i]) << c.w << "x" << c.h << " bound " << i;
    engine::display::Group view;
    place_view(view);
    EXPECT_EQ(view.rotation, 0) << c.w;
    EXPECT_NEAR(view.x_scale, c.scale, 1e-9) << c.w;
    EXPECT_NEAR(view.x, c.x, 1e-9) << c.w;
    EXPECT_NEAR(view.y, c.y, 1e-9) << c.w;
    // The area reaches the visible window's edges along one axis and stays inside on the other.
    EXPECT_GE(view.x, sc.screen_origin_x() - 1e-9);
    EXPECT_LE(view.x + 320 * view.x_scale, sc.screen_origin_x() + sc.actual_content_width() + 1e-9);
    EXPECT_GE(view.y, sc.screen_origin_y() - 1e-9);
    EXPECT_LE(view.y + 480 * view.y_scale, sc.screen_origin_y() + sc.actual_content_height() + 1e-9);
    auto piece = std::make_shared<engine::display::Group>();
    piece->x = 70;
    piece->y = 400;
    view.insert(piece);
    double px = 0, py = 0;
    piece->local_to_content(0, 0, px, py);
    const auto at = touch_to_game(true, px, py);
    EXPECT_NEAR(at.u, 70, 1e-9) << c.w;
    EXPECT_NEAR(at.v, 400, 1e-9) << c.w;
  }
  const auto same = touch_to_game(false, 240, 100);
  EXPECT_EQ(same.u, 240);
  EXPECT_EQ(same.v, 100);
}

TEST_F(Portrait, AnObjectsGamePointLeavesTheViewAsItWas) {
  for (auto [w, hp] : {std::pair{480, 320}, std::pair{1024, 768}, std::pair{1920, 1080}}) {
    screen(w, hp);
    auto view = std::make_shared<engine::display::Group>();
    stage->insert(view);
    place_view(*view);
    const double x = view->x, y = view->y, k = view->x_scale;
    auto paddle = std::make_shared<engine::display::Group>();
    paddle->x = 100;
    paddle->y = 400;
    view->insert(paddle);
    auto ball = std::make_shared<engine::display::Group>();
    ball->x = 5;
    ball->y = -12;
    paddle->insert(ball);
    const auto p = object_to_game(*ball, view.get(), true);
    EXPECT_NEAR(p.u, 105, 1e-9);
    EXPECT_NEAR(p.v, 388, 1e-9);
    EXPECT_EQ(view->x, x);
    EXPECT_EQ(view->y, y);
    EXPECT_EQ(view->x_scale, k);
    view->remove_self();
  }
}

// Each portrait game stands upright in the area with the bars beside it. One case a game: each
// loads a whole game at the 16:9 window's scale.
class PortraitGame : public Portrait, public ::testing::WithParamInterface<const char*> {};

TEST_P(PortraitGame, StandsUprightWithBarsBesideIt) {
  real_games();
  screen(1920, 1080);
  const char* scene = GetParam();
  ui = enter(scene);
  ASSERT_TRUE(ui) << scene;
  auto view = std::dynamic_pointer_cast<engine::display::Group>(stage->find("portrait_view"));
  ASSERT_TRUE(view) << scene;
  EXPECT_EQ(view->rotation, 0) << scene;
  EXPECT_NEAR(view->x_scale, 320.0 / 480, 1e-9) << scene;
  EXPECT_TRUE(view->find("portrait_bar_left")) << scene;
  EXPECT_TRUE(view->find("portrait_bar_right")) << scene;
  // A frame turned with its game stands upright inside the area, the pause button with it.
  if (ui->is_rotated && ui->pause_button) {
    const auto b = ui->pause_button->content_bounds();
    EXPECT_GT(b.x_min, view->x) << scene;
    EXPECT_LT(b.x_max, view->x + 320 * view->x_scale) << scene;
  }
  ui.reset();
  scenes->goto_scene("home_kitchen");
  h->advance(300);
  scenes->remove_scene(scene);
  h->frame();
}

INSTANTIATE_TEST_SUITE_P(EachGame, PortraitGame,
                         ::testing::Values("minigame_brick_breaker", "minigame_bubbles", "minigame_jumper",
                                           "minigame_crossy", "minigame_surf_race", "minigame_treasure_island"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param).substr(9); });

// The scene's clean-up removes every effect once on leaving; no game removes them again.
TEST_F(Portrait, LeavingAGameRemovesItsEffectsOnceAndQuietly) {
  real_games();
  engine::testing::LogCapture log;
  for (const char* scene : {"minigame_golf", "minigame_jumper", "minigame_moto_racer", "minigame_treasure_island",
                            "minigame_crossy"}) {
    ui = enter(scene);
    ASSERT_TRUE(ui) << scene;
    h->advance(1500);
    ui.reset();
    log.lines.clear();
    scenes->goto_scene("home_kitchen");
    h->advance(300);
    scenes->remove_scene(scene);
    h->frame();
    EXPECT_EQ(log.count("no emitter"), 0) << scene;
    EXPECT_EQ(log.count("no particle type"), 0) << scene;
  }
}

TEST_F(Portrait, ArcadeRowsRunPhysicsAndMultitouchFromCreateToDestroy) {
  struct Case {
    const char* scene;
    const char* music;
    bool portrait, physics, multitouch, refreeze;
    const char* achievement;
  } cases[] = {
      {"minigame_archer", "mng_bg_music", false, true, false, false, "achievement_robin_hood"},
      {"minigame_ant_smasher", "mng_bg_music", false, false, true, false, ""},
      {"minigame_brick_breaker", "brick_bg_music", true, true, false, false, ""},
      {"minigame_circle_pong", "shep_bg_music", false, true, false, false, ""},
      {"minigame_bush", "mng_bg_music", false, false, false, false, ""},
      {"minigame_climber", "brick_bg_music", false, false, false, true, "achievement_mountain_climber"},
  };
  auto& world = h->rt().single<engine::physics::World>();
  h->rt().input().set_multitouch(false);  // single touch outside: only the ant smasher turns it on
  for (const auto& c : cases) {
    const auto* row = minigame_scene::scene_row(c.scene);
    ASSERT_TRUE(row) << c.scene;
    EXPECT_EQ(row->music, c.music);
    EXPECT_EQ(row->portrait, c.portrait) << c.scene;
    EXPECT_EQ(row->refreeze_on_resume, c.refreeze) << c.scene;
    EXPECT_EQ(row->achievement, c.achievement) << c.scene;
    EXPECT_EQ(row->debug_prefix.rfind("MINIGAME ", 0), 0u);

    ui = enter(c.scene);
    ASSERT_TRUE(ui) << c.scene;
    EXPECT_EQ(world.running(), c.physics) << c.scene;
    if (c.physics) {
      EXPECT_EQ(world.gravity().x, 0);
      EXPECT_EQ(world.gravity().y, 0);
    }
    EXPECT_EQ(h->rt().input().multitouch(), c.multitouch) << c.scene;
    EXPECT_EQ(ui->is_rotated, c.portrait);
    ui.reset();
    scenes->goto_scene("home_kitchen");
    h->advance(300);
    scenes->remove_scene(c.scene);
    h->frame();
    EXPECT_FALSE(world.running()) << c.scene;
    EXPECT_EQ(world.gravity().y, 9.8);
    EXPECT_FALSE(h->rt().input().multitouch());
  }
}

}  // namespace
}  // namespace game::minigame_portrait
