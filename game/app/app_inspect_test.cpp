// What a script sees of the running game: the first scene, the game-state document and the
// named display tree with content bounds.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/scene/scene_manager.hpp"
#include "engine/testing/harness.hpp"
#include "engine/testing/inspect.hpp"
#include "engine/widgets/button.hpp"
#include "game/character/lib_character.hpp"
#include "game/app/app.hpp"
#include "game/app/app_test_support.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/state/lib_stats.hpp"
#include "game/core/lib_items.hpp"

namespace fs = std::filesystem;
using game::Json;

namespace {

// A short name for the inspector's search by name. It gives a pointer, which the tests assert
// before reading through it.
const auto& find = engine::testing::Inspector::first_in_tree;

// The game started up to its first scene, on a fresh documents folder.
struct AppInspect : ::testing::Test, game::testing::LaunchedGame {
  // The running test's name goes into the start name, so no two tests of this fixture share one.
  void SetUp() override { start(std::string("inspect-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()); }
  void TearDown() override { stop(); }
};

TEST_F(AppInspect, DumpShowsTheFirstSceneTheStatsAndTheNamedTree) {
  auto& h = *harness;
  // Past the first run: the tutorial's end puts the pet in the room.
  game::lib_stats::set_game_data("tutorial_mode", false, true);
  game::lib_stats::state().tutorial_mode = false;
  // If the current scene is not a room the cast gives null and no pet is added; the pet checks
  // below then fail rather than the test crashing here.
  if (auto* room = dynamic_cast<game::rooms::RoomScene*>(app->composer().current())) room->add_scene_char(true);
  {
    const Json d = h.dump();
    EXPECT_EQ(d["scene"], "home_livingroom");
    EXPECT_TRUE(d["overlay"].is_null());
    EXPECT_NE(std::find(d["scenes"].begin(), d["scenes"].end(), "home_livingroom"), d["scenes"].end());
    ASSERT_TRUE(d["pet"].is_object());
    EXPECT_EQ(d["pet"]["current_state"], "floor");
    ASSERT_TRUE(d["stats"].is_object());
    EXPECT_TRUE(d["stats"]["stats"].contains("food")) << d["stats"].dump();
    // The test has not advanced the clock itself, so this is the time start-up took. The margin of
    // 20 ms is a little over one frame at 60 a second.
    EXPECT_NEAR(d["time_ms"].get<double>(), 1000, 20);
    const Json* room = find(d["tree"], "home_livingroom");
    ASSERT_TRUE(room);
    EXPECT_EQ((*room)["visible"], true);
    // Searched within the room's own subtree, so an object of the same name elsewhere on the stage
    // does not count.
    const Json* title = find(*room, "bookshelf");
    ASSERT_TRUE(title);
    EXPECT_EQ((*title)["type"], "group");
    EXPECT_GT((*title)["w"].get<double>(), 0);
    EXPECT_GT((*title)["h"].get<double>(), 0);
    // The title is placed on the content area.
    const double cx = (*title)["x"].get<double>() + (*title)["w"].get<double>() / 2;
    EXPECT_GT(cx, 0);
    EXPECT_LT(cx, h.rt().screen().content_width());
  }
}

TEST_F(AppInspect, ATapOnAButtonByItsIdIsATapOnItsPixels) {
  int releases = 0;
  engine::widgets::ButtonOptions bo;
  bo.id = "play";
  bo.width = 80;
  bo.height = 30;
  bo.on_release = [&](const engine::widgets::ButtonEvent&) { ++releases; };
  auto button = engine::widgets::Button::make(game::lib_items::widget_context(), std::move(bo));
  button->x = 300;
  button->y = 250;
  app->composer().current()->view()->insert(button);
  // The point is the button's own position, so this goes by place alone; the tap by id below must
  // add exactly one more release.
  harness->tap(300, 250);
  EXPECT_EQ(releases, 1);
  EXPECT_TRUE(harness->tap("play"));
  EXPECT_EQ(releases, 2);
  button->is_visible = false;
  // A hidden button cannot be tapped by its id: the call answers false and the release count stays
  // at 2.
  EXPECT_FALSE(harness->tap("play"));
  EXPECT_EQ(releases, 2);
}

TEST_F(AppInspect, DumpReportsThePetOnScreen) {
  // A plain place without a pet of its own.
  ASSERT_TRUE(app->composer().goto_scene("home_school"));
  // Gives the change of scene time to finish, so that the pet of the room left behind is no longer
  // reported.
  harness->advance(1000);
  EXPECT_TRUE(harness->dump()["pet"].is_null());
  game::lib_character::Options o;
  o.no_autoplay = true;
  auto pet = game::lib_character::new_character(o);
  pet->x = 200;
  pet->y = 250;
  app->composer().current()->view()->insert(pet);
  harness->advance(100);
  const Json p = harness->dump()["pet"];
  ASSERT_TRUE(p.is_object()) << p.dump();
  // The reported position equals the pet's own x and y, although it sits inside the scene's view.
  EXPECT_DOUBLE_EQ(p["x"].get<double>(), 200);
  EXPECT_DOUBLE_EQ(p["y"].get<double>(), 250);
  EXPECT_EQ(p["clip"], pet->current_clip());
  EXPECT_EQ(p["sequence"], pet->curr_sequence);
  EXPECT_EQ(p["skins"].size(), pet->attached_skins().size());
  // Rules out that the sizes above matched only because both were zero.
  EXPECT_FALSE(p["skins"].empty());
  pet->is_visible = false;
  // The pet still exists and is still in the view here; being hidden is enough for the report to
  // be null.
  EXPECT_TRUE(harness->dump()["pet"].is_null());
  pet->destroy();
}

}  // namespace
