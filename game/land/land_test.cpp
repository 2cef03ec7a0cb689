// The land: the layout and the map, the sections, the scrolling, the sky switch and the
// scene's own keys, on the launched game.
#include "game/land/home_tolvyland.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/runtime.hpp"
#include "game/core/app_test_support.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using game::Json;
using namespace game::land;
namespace ls = game::lib_stats;

class LandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.start("land-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ls::set_game_data("tutorial_mode", false, true);
    ls::state().tutorial_mode = false;
    game_.harness->rt().bus().add("stats_update", [this](Json& e) { actions.push_back(e.value("action", "")); });
    ASSERT_TRUE(game_.app->composer().goto_scene("home_tolvyland"));
    game_.harness->advance(600);
    land = dynamic_cast<HomeTolvyland*>(game_.app->composer().get_scene("home_tolvyland"));
    ASSERT_NE(land, nullptr);
    world = land->world();
    ASSERT_NE(world, nullptr);
  }
  void TearDown() override { game_.stop(); }
  const Record* entry(const std::string& name) const {
    for (const auto& e : world->world_map)
      if (e.name == name) return &e;
    return nullptr;
  }
  int count(const std::string& a) const { return int(std::count(actions.begin(), actions.end(), a)); }
  static Record section(double x, double start, double end) {
    Record r;
    r.name = "_CONTROL_";
    r.x = x;
    r.x_start = start;
    r.x_end = end;
    return r;
  }

  game::testing::LaunchedGame game_;
  HomeTolvyland* land = nullptr;
  WorldPtr world;
  std::vector<std::string> actions;
};

TEST_F(LandTest, TheLayoutPlacesEntriesAndGivesTheWorldItsLength) {
  EXPECT_DOUBLE_EQ(world->world_size, 19535);
  const std::vector<std::pair<std::string, double>> mountains = {
      {"mountain_01", 1}, {"mountain_02", 500}, {"mountain_03", 700}, {"mountain_04", 1100}, {"mountain_05", 1300}};
  for (const auto& [name, x] : mountains) {
    ASSERT_NE(entry(name), nullptr) << name;
    EXPECT_DOUBLE_EQ(entry(name)->x, x) << name;
  }
  // One sea row stands for four objects at one place, a floater for two.
  const Record* sea = entry("sea_07");
  ASSERT_NE(sea, nullptr);
  for (const char* suffix : {"_front", "_shark_back", "_shark_front"}) {
    const Record* copy = entry(std::string("sea_07") + suffix);
    ASSERT_NE(copy, nullptr) << suffix;
    EXPECT_EQ(copy->id, "sea_water_front");
    EXPECT_DOUBLE_EQ(copy->x, sea->x);
  }
  EXPECT_DOUBLE_EQ(entry("sea_07_shark_back")->y_offset, sea->y_offset - 10);
  ASSERT_NE(entry("treasure_bottle_particles"), nullptr);
  EXPECT_EQ(entry("treasure_bottle_particles")->layer, "sea_particles");
  EXPECT_EQ(entry("treasure_bottle")->linked_obj_idx, "treasure_bottle_particles");
  // At a point two stretches share, the earlier row answers.
  EXPECT_EQ(world->check_control("birds_habitat", 2963).second, "country");
  EXPECT_EQ(world->check_control("birds_habitat", 2964).second, "sea");
  EXPECT_EQ(world->check_control("ambient_sound", 19000).second, "country");
}

TEST_F(LandTest, AShortLayoutIsStretchedToTwiceTheScreen) {
  World w;
  Record a;
  a.name = "a";
  a.id = "tree_1";
  a.x_offset = 100;
  Record b = a;
  b.name = "b";
  b.layer = "mountains";
  b.x_offset = 200;
  w.read_layout({a, b});
  const auto& s = game_.harness->rt().screen();
  EXPECT_DOUBLE_EQ(w.world_size, 2 * (s.content_width() - 2 * s.screen_origin_x()));
  // The entry with a layer stands 200 after the cursor and does not move it.
  EXPECT_DOUBLE_EQ(w.world_map[1].x, 300);
}

TEST_F(LandTest, LoadingTheMapJumpsAndPlacesByWindowAndParallax) {
  world->load_map(0.0);
  EXPECT_DOUBLE_EQ(world->world_size - world->world_zero, 1);
  world->load_map(50.0);
  // The home stands by world position 50 and is on screen at the start.
  auto home = world->object("tolvy_home");
  ASSERT_NE(home, nullptr);
  EXPECT_TRUE(home->is_visible);
  EXPECT_NEAR(home->x, world->world_zero_offset + (entry("tolvy_home")->x - 50), 1e-6);
  // A mountain with speed factor 0.8 is placed at 0.8 times its screen x.
  auto m = world->object("mountain_02");
  ASSERT_NE(m, nullptr);
  EXPECT_NEAR(m->x, 0.8 * (world->world_zero_offset + 500 - 50), 1e-6);
  // The waterfall (spawn offset 350) is shown 300 beyond the right edge, a tree (150) is not.
  const auto& s = game_.harness->rt().screen();
  const double right = s.content_width() - s.screen_origin_x();
  world->load_map(entry("waterfall")->x - (right + 300 - world->world_zero_offset));
  EXPECT_TRUE(world->object("waterfall") && world->object("waterfall")->is_visible);
  world->load_map(entry("tree_12")->x - (right + 300 - world->world_zero_offset));
  auto tree = world->object("tree_12");
  EXPECT_TRUE(!tree || !tree->is_visible);
}

TEST_F(LandTest, SectionsRampWrapAndTheFirstAnswers) {
  Record ramp = section(1000, -100, 300);
  ramp.id = "character_y";
  ramp.section_y_offset = 15;
  ramp.change_dist = 100;
  auto saved = world->world_controls;
  world->world_controls["character_y"] = {ramp};
  land->add_scene_char(false);
  const double base = game_.harness->rt().screen().content_height() / 2 + 125;
  for (auto [pos, shift] : {std::pair{900.0, 0.0}, {950.0, 7.5}, {1050.0, 15.0}, {1300.0, 0.0}})
    EXPECT_NEAR(world->calc_character_y(pos, false, true) - base, shift, 1e-9) << pos;
  // A section reaching back over 0 covers the end of the world and its start.
  Record wrap = section(20, -100, 50);
  EXPECT_TRUE(world->in_bounds(world->world_size - 50, &wrap));
  EXPECT_TRUE(world->in_bounds(60.0, &wrap));
  EXPECT_FALSE(world->in_bounds(100.0, &wrap));
  world->world_controls = saved;
}

TEST_F(LandTest, ATapWalksTheViewAndSavingIsOffOnlyWhileItMoves) {
  land->add_scene_char(false);
  auto home = world->object("tolvy_home");
  ASSERT_NE(home, nullptr);
  const double before = home->x;
  engine::TouchEvent e;
  e.x = world->world_zero_offset + 150;
  e.y = 290;
  e.time = game_.harness->rt().time_ms();
  world->touch(e);
  e.phase = engine::TouchPhase::ended;
  world->touch(e);
  game_.harness->advance(200);
  EXPECT_LT(home->x, before);
  EXPECT_TRUE(ls::state().save_disabled);
  // At 60 frames a second the walk moves one unit a frame.
  const double step_before = home->x;
  game_.harness->frame();
  EXPECT_NEAR(step_before - home->x, 1, 0.2);
  // A world destroyed mid-scroll gives saving back.
  land->room->destroy_item("world");
  EXPECT_FALSE(ls::state().save_disabled);
}

TEST_F(LandTest, OnlyRegisteredFunctionsRunAndOnlyMiniGamesHoldThePopups) {
  int called = 0;
  world_functions()["setup_picnic_place"] = [&](World&, const engine::TouchEvent&) { ++called; };
  EXPECT_TRUE(world->call_world_function("setup_picnic_place"));
  EXPECT_FALSE(world->call_world_function("destroy"));
  EXPECT_EQ(called, 1);
  world_functions().erase("setup_picnic_place");
  // A touch of an object that does not lead into a mini-game keeps the popups free.
  auto o = new_map_object("bench", "sheep_test");
  o->action = Json{{"skip_animation", true}, {"no_pos", true}, {"no_return_scene", true}, {"item_function", "check_mailbox"}};
  engine::TouchEvent e;
  world->on_map_object_touch(*o, e, "bench");
  EXPECT_FALSE(game::home_lib_interface::fields().going_to_minigame);
  o->action = Json{{"skip_animation", true}, {"scene_name", "minigame_nothing"}, {"no_pos", true}};
  world->on_map_object_touch(*o, e, "bench");
  EXPECT_TRUE(game::home_lib_interface::fields().going_to_minigame);
  EXPECT_EQ(world->touch_clip(Json{{"ship", "x"}}), "tuch_fridge");
}

TEST_F(LandTest, TheSunSwitchTurnsTheNightAndIgnoresTouchesWhileSwapping) {
  auto sun = land->sun();
  ASSERT_NE(sun, nullptr);
  sun->swap("sun");
  EXPECT_FALSE(sun->enabled);
  game_.harness->advance(300);
  EXPECT_EQ(*ls::get_game_data("night"), 0);  // the moon shows only at the bottom of the drop
  game_.harness->advance(400);
  EXPECT_EQ(*ls::get_game_data("night"), 1);
  EXPECT_TRUE(sun->items["moon"]->is_visible);
  game_.harness->advance(1600);
  EXPECT_TRUE(sun->enabled);
  EXPECT_TRUE(world->is_night);
}

TEST_F(LandTest, TheBackKeyStillWorksAfterAnUnhandledPress) {
  land->back_pressed();
  EXPECT_TRUE(land->is_loaded);
  land->back_pressed();
  EXPECT_TRUE(land->is_loaded);
}

}  // namespace
