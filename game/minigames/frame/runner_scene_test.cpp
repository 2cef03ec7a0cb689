// The runner and physics games' scene rows: the bounds of a turned field on a screen with
// margins, the point conversions and the frame-time factor, who runs physics, and the
// nightmare's own start and leaving (its return room, its music and the HUD).
#include <gtest/gtest.h>

#include "engine/physics/physics.hpp"
#include "game/minigames/frame/portrait.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/test_support.hpp"
#include "game/sound/sounds.hpp"

namespace game::minigame_scene {
namespace {

using minigame_lib_ui::testing::FrameTest;

class RunnerShell : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    scenes->register_scene("home_bedroom", [] { return std::make_shared<minigame_lib_ui::testing::Plain>(); });
  }
  // A 4:3 window: bars above and below the content (oy -20).
  void wide_screen(int w = 1024, int h_px = 768) {
    h->rt().screen().window_width = w;
    h->rt().screen().window_height = h_px;
  }
  void TearDown() override {
    h->rt().screen().window_width = 480;
    h->rt().screen().window_height = 320;
    FrameTest::TearDown();
  }
  MinigameScene* scene() { return dynamic_cast<MinigameScene*>(scenes->current()); }
  void leave() {
    scenes->goto_scene("home_kitchen");
    h->advance(300);
    ui.reset();
  }
};

TEST_F(RunnerShell, BoundsOfBothViewsOnAScreenWithMargins) {
  struct Case {
    int w, h;  // window pixels
    bool rotated;
    double left, right, top, bottom, cx, cy, width, height;
  } cases[] = {
      {1024, 768, false, 0, 480, -20, 340, 240, 160, 480, 360},
      // A portrait field is its own upright area whatever the window.
      {1024, 768, true, 0, 320, 0, 480, 160, 240, 320, 480},
      {1920, 1080, true, 0, 320, 0, 480, 160, 240, 320, 480},
  };
  for (const auto& c : cases) {
    wide_screen(c.w, c.h);
    const auto b = view_bounds(c.rotated);
    const double got[] = {b.left, b.right, b.top, b.bottom, b.cx, b.cy, b.W, b.H};
    const double want[] = {c.left, c.right, c.top, c.bottom, c.cx, c.cy, c.width, c.height};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(got[i], want[i], 1e-3) << c.w << " rotated " << c.rotated << " bound " << i;
  }
}

TEST_F(RunnerShell, PointConversionUnderThePortraitViewIsTheGamesOwn) {
  wide_screen();
  ui = enter("minigame_crossy");
  ASSERT_TRUE(ui);
  auto* s = scene();
  ASSERT_TRUE(s->portrait());
  auto& turned = s->content();
  ASSERT_EQ(turned.rotation, 0);
  auto piece = std::make_shared<engine::display::Group>();
  piece->x = 100;
  piece->y = 40;
  turned.insert(piece);
  double cx = 0, cy = 0;
  s->to_content(*piece, 5, 6, cx, cy);
  EXPECT_NEAR(cx, 105, 1e-9);
  EXPECT_NEAR(cy, 46, 1e-9);
  double lx = 0, ly = 0;
  s->to_local(*piece, 105, 46, lx, ly);
  EXPECT_NEAR(lx, 5, 1e-9);
  EXPECT_NEAR(ly, 6, 1e-9);
  // The view is scaled and placed as before: 4:3, 360 units high, the area 270 wide.
  EXPECT_NEAR(turned.x_scale, 0.75, 1e-9);
  EXPECT_NEAR(turned.x, 120, 1e-9);
  EXPECT_NEAR(turned.y, -20, 1e-9);
  // The frame is laid out turned, as the row says.
  EXPECT_TRUE(ui->is_rotated);
  piece->remove_self();
  leave();
}

TEST_F(RunnerShell, SurfRaceFrameLiesInPlainContentPoints) {
  wide_screen();
  ui = enter("minigame_surf_race");
  ASSERT_TRUE(ui);
  EXPECT_FALSE(ui->is_rotated);
  double cx = 0, cy = 0;
  ui->local_to_content(30, 70, cx, cy);
  EXPECT_NEAR(cx, 30, 1e-9);
  EXPECT_NEAR(cy, 70, 1e-9);
  leave();
}

TEST_F(RunnerShell, FrameFactorAfterALongPauseIsAboutOne) {
  ui = enter("minigame_globe_trotters");
  ASSERT_TRUE(ui);
  h->advance(5000);
  scene()->frame_factor();  // the game drops the first factor after its pause
  h->frame();
  EXPECT_NEAR(scene()->frame_factor(), 1, 0.1);
  leave();
}

TEST_F(RunnerShell, PhysicsIsRunByTheSceneOrByTheGameThatStartedIt) {
  auto& world = h->rt().single<engine::physics::World>();
  ui = enter("minigame_moto_racer");
  ASSERT_TRUE(ui);
  EXPECT_TRUE(world.running());
  EXPECT_NEAR(world.scale(), 30, 1e-9);
  leave();
  EXPECT_FALSE(world.running());

  // Pirate battle's scene leaves the world to its game object.
  ui = enter("minigame_pirate_battle");
  ASSERT_TRUE(ui);
  EXPECT_FALSE(world.running());
  reset_game_physics();  // not started by the game: nothing is put back
  EXPECT_FALSE(world.running());
  ASSERT_TRUE(start_game_physics(scene()->row()));
  EXPECT_TRUE(world.running());
  EXPECT_NEAR(world.scale(), 100, 1e-9);
  reset_game_physics();
  EXPECT_FALSE(world.running());
  EXPECT_NEAR(world.scale(), 30, 1e-9);
  EXPECT_FALSE(start_game_physics(*scene_row("minigame_nightmare")));
  leave();

  // The jumper's scene runs the world at 100 units a metre and puts 30 back when it goes.
  ui = enter("minigame_jumper");
  ASSERT_TRUE(ui);
  EXPECT_NEAR(world.scale(), 100, 1e-9);
  EXPECT_NEAR(world.gravity().y, 8, 1e-9);
  leave();
  EXPECT_FALSE(world.running());
  EXPECT_NEAR(world.scale(), 30, 1e-9);
  EXPECT_NEAR(world.gravity().y, 9.8, 1e-9);
}

TEST_F(RunnerShell, EveryRunnerRowIsThere) {
  struct Case {
    const char* scene;
    const char* prefix;
    const char* music;
    bool portrait, refreeze, multitouch;
  } cases[] = {
      {"minigame_crossy", "MINIGAME CROSSY", "mng_bg_music", true, true, false},
      {"minigame_globe_trotters", "MINIGAME GLOBE TROTTER", "mng_bg_music", false, false, false},
      {"minigame_moto_racer", "MINIGAME MOTO RACER", "hen_bg_music", false, true, true},
      {"minigame_nightmare", "MINIGAME NIGHTMARE", "nightmare_bg_music", false, false, false},
      {"minigame_pirate_battle", "MINIGAME PIRATE BATTLE", "pirate_bg_music", false, true, false},
      {"minigame_planet_hop", "MINIGAME PLANET HOP", "planet_bg_music", false, false, false},
      {"minigame_surf_race", "MINIGAME SURF RACE", "surf_bg_music", true, false, false},
      {"minigame_treasure_island", "MINIGAME TREASURE ISLAND", "pirate_bg_music", true, true, false},
  };
  for (const auto& c : cases) {
    const SceneRow* r = scene_row(c.scene);
    ASSERT_TRUE(r) << c.scene;
    EXPECT_EQ(r->debug_prefix, c.prefix);
    EXPECT_EQ(r->music, c.music) << c.scene;
    EXPECT_EQ(r->portrait, c.portrait) << c.scene;
    EXPECT_EQ(r->refreeze_on_resume, c.refreeze) << c.scene;
    EXPECT_EQ(r->multitouch, c.multitouch) << c.scene;
  }
  EXPECT_EQ(scene_row("minigame_moto_racer")->bar_colour, "red");
  EXPECT_TRUE(scene_row("minigame_pirate_battle")->achievement_by_game);
  EXPECT_EQ(scene_row("minigame_nightmare")->return_scene, "home_bedroom");
}

TEST_F(RunnerShell, NightmareTakesTheHudAndItsMusicOnlyWhileMusicIsOn) {
  home_lib_interface::main_interface();
  for (const bool music : {true, false}) {
    g->session["music"] = music;
    minigame_lib_ui::state().mng_bg_sound = "before";
    lib_stats::state().scratch["minigame_return_scene"] = "home_kitchen";
    ui = enter("minigame_nightmare");
    ASSERT_TRUE(ui) << music;
    auto& hud = home_lib_interface::main_interface();
    ASSERT_TRUE(hud);
    EXPECT_FALSE(hud->is_visible) << music;
    EXPECT_EQ(minigame_lib_ui::state().mng_bg_sound, music ? "nightmare_bg_music" : "before");
    // Home always leads back to the bedroom.
    EXPECT_EQ(lib_stats::state().scratch.value("minigame_return_scene", ""), "home_bedroom");
    hud->enable(false);
    leave();
    EXPECT_TRUE(hud->is_visible) << music;
    EXPECT_TRUE(hud->enabled) << music;
  }
}

}  // namespace
}  // namespace game::minigame_scene
