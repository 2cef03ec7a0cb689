// The portrait view on the three screen shapes, touches and objects in game coordinates, and
// the arcade scenes' rows: physics from create to destroy, multitouch, music and turn.
#include "game/minigames/minigame_portrait.hpp"

#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "game/minigames/minigame_test_support.hpp"

namespace game::minigame_portrait {
namespace {

using minigame_lib_ui::testing::FrameTest;
using minigame_scene::screen_bounds;

// Fixture that reshapes the window during a test and puts 480x320 back before the base class tears
// down.
class Portrait : public FrameTest {
 protected:
  void screen(int w, int h_px) {
    h->rt().screen().window_width = w;
    h->rt().screen().window_height = h_px;
  }
  void TearDown() override {
    screen(480, 320);
    FrameTest::TearDown();
  }
};

// The content is 480 by 320 and the spare room of other shapes is split between two sides. At
// 1920x1080 the long side is 320 * 16 / 9 = 568.889, so 44.444 lies beyond each end; at 1024x768
// the short side is 360, so 20 lies beyond each edge. There the centre is (180, 220), not the
// midpoint (160, 240) of the listed edges, so one can't be worked out from the other without the
// screen origin.
TEST_F(Portrait, BoundsAndViewPlacementOnEachScreenShape) {
  struct Case {
    int w, h;  // window pixels
    double left, right, top, bottom, cx, cy, width, height, view_x, view_y;
  } cases[] = {
      {480, 320, 0, 320, 0, 480, 160, 240, 320, 480, 0, 320},
      {1920, 1080, 0, 320, -44.444, 524.444, 160, 240, 320, 568.889, 0, 320},
      {1024, 768, -20, 340, 0, 480, 180, 220, 360, 480, 20, 340},
  };
  for (const auto& c : cases) {
    screen(c.w, c.h);
    const auto b = screen_bounds(true);
    const double got[] = {b.left, b.right, b.top, b.bottom, b.cx, b.cy, b.W, b.H};
    const double want[] = {c.left, c.right, c.top, c.bottom, c.cx, c.cy, c.width, c.height};
    // The table's fractions are rounded to three decimals, hence the wider tolerance than for the
    // view's place.
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(got[i], want[i], 1e-3) << c.w << "x" << c.h << " bound " << i;
    engine::display::Group view;
    place_view(view);
    EXPECT_EQ(view.rotation, -90);
    EXPECT_NEAR(view.x, c.view_x, 1e-9);
    EXPECT_NEAR(view.y, c.view_y, 1e-9);
    // The game's centre is shown at the screen's centre.
    auto piece = std::make_shared<engine::display::Group>();
    piece->x = b.cx;
    piece->y = b.cy;
    view.insert(piece);
    double sx = 0, sy = 0;
    // Checks placement and bounds against each other: on 1024x768 the turn takes (180, 220) to
    // (220, -180), and the view's place (20, 340) brings that to (240, 160).
    piece->local_to_content(0, 0, sx, sy);
    EXPECT_NEAR(sx, 240, 1e-9);
    EXPECT_NEAR(sy, 160, 1e-9);
  }
}

TEST_F(Portrait, TouchesBecomeGamePoints) {
  screen(1024, 768);
  const auto centre = touch_to_game(true, 240, 160);
  EXPECT_NEAR(centre.u, 180, 1e-9);
  EXPECT_NEAR(centre.v, 220, 1e-9);
  // The pet stands 30 above the visible bottom edge (y 460).
  EXPECT_NEAR(screen_bounds(true).bottom - 30 + h->rt().screen().screen_origin_y(), 430, 1e-9);
  // A finger moving towards the landscape top edge moves to the right in the game.
  EXPECT_GT(touch_to_game(true, 240, 100).u, centre.u);
  // In landscape the point passes through unchanged, even on a screen whose origin is not zero.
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
    auto paddle = std::make_shared<engine::display::Group>();
    paddle->x = 100;
    paddle->y = 400;
    view->insert(paddle);
    auto ball = std::make_shared<engine::display::Group>();
    ball->x = 5;
    ball->y = -12;
    paddle->insert(ball);
    // The expected point is just the sum of the offsets inside the view, 100 + 5 and 400 - 12, so
    // it must be the same on all three shapes.
    const auto p = object_to_game(*ball, view.get(), true);
    EXPECT_NEAR(p.u, 105, 1e-9);
    EXPECT_NEAR(p.v, 388, 1e-9);
    // The view is turned to 0 during the conversion; these checks catch a rotation or place that
    // was not put back.
    EXPECT_EQ(view->rotation, -90);
    EXPECT_NEAR(view->y, 320 - h->rt().screen().screen_origin_y(), 1e-9);
    // Takes this pass's view off the stage before the next shape is tried.
    view->remove_self();
  }
}

// Enters each scene, checks its table row and the global state it switches on, then destroys it
// and checks that the state is back. Physics and multitouch are shared by the whole runtime, so a
// scene that left them on would spoil the next row.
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
      // A physics scene runs without gravity; the default of 9.8 has to return once it is
      // destroyed.
      EXPECT_EQ(world.gravity().x, 0);
      EXPECT_EQ(world.gravity().y, 0);
    }
    EXPECT_EQ(h->rt().input().multitouch(), c.multitouch) << c.scene;
    EXPECT_EQ(ui->is_rotated, c.portrait);
    // The test lets go of its own reference first, so it does not keep the scene's objects alive
    // through the removal.
    ui.reset();
    scenes->goto_scene("home_kitchen");
    h->advance(300);
    // Going to another scene is not enough here: the old one is removed explicitly, and one more
    // frame runs before the shared state is checked.
    scenes->remove_scene(c.scene);
    h->frame();
    EXPECT_FALSE(world.running()) << c.scene;
    EXPECT_EQ(world.gravity().y, 9.8);
    EXPECT_FALSE(h->rt().input().multitouch());
  }
}

}  // namespace
}  // namespace game::minigame_portrait
