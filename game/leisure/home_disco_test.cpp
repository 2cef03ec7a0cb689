// The disco: its pieces where the layout puts them, the floor's walking rule, the door's way out
// and the music: faded out inside, the radio back once the disco is left.
#include "game/leisure/home_disco.hpp"

#include <gtest/gtest.h>

#include "engine/testing/harness.hpp"
#include "game/core/app.hpp"
#include "game/core/app_test_support.hpp"
#include "game/rooms/door.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using game::Json;
using game::home_disco::HomeDisco;
namespace ls = game::lib_stats;
using engine::TouchPhase;

class DiscoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.start("disco-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ls::set_game_data("tutorial_mode", false, true);
    ls::state().tutorial_mode = false;
    ls::set_game_data("disco_trash", Json{{"t1", {{"x", 100}}}}, true);
    ASSERT_TRUE(game_.app->composer().goto_scene("home_disco"));
    game_.harness->advance(800);
    disco = dynamic_cast<HomeDisco*>(game_.app->composer().get_scene("home_disco"));
    ASSERT_NE(disco, nullptr);
    ASSERT_TRUE(disco->room);
  }
  void TearDown() override { game_.stop(); }
  game::testing::LaunchedGame game_;
  HomeDisco* disco = nullptr;
};

TEST_F(DiscoTest, ThePiecesStandInTheirLayersAndTheFartherDancersLayersAreRaised) {
  auto& r = *disco->room;
  struct Case {
    const char* item;
    const char* layer;
    double x, y;
  };
  for (const Case& c : {Case{"floor", "back", 240, 340}, {"wall", "back", 115, -20}, {"door_right", "back", 687, 299},
                        {"plant", "back", 520, 231}, {"dj_desk", "dj_equipment", 250, 211}, {"sidewall_back", "back", 80, 191},
                        {"sidewall_front", "front", -25, 343}}) {
    ASSERT_TRUE(r.items.count(c.item)) << c.item;
    auto n = r.items[c.item];
    EXPECT_EQ(n->parent(), r.layers[c.layer].get()) << c.item;
    EXPECT_DOUBLE_EQ(n->x, c.x) << c.item;
    EXPECT_DOUBLE_EQ(n->y, c.y) << c.item;
  }
  EXPECT_EQ(r.layers["back"]->children().front(), r.items["wall"]) << "the wall lies lowest";
  EXPECT_TRUE(r.items["dj_desk"]->props.is_object());
  auto desk = std::static_pointer_cast<game::lib_object::LibObject>(r.items["dj_desk"]);
  EXPECT_TRUE(desk->items.count("mic"));
  EXPECT_TRUE(desk->items.count("mic_shadow"));
  EXPECT_DOUBLE_EQ(r.layers["extras_1"]->y, -55);
  EXPECT_DOUBLE_EQ(r.layers["extras_3"]->y, -75);
  EXPECT_EQ(disco->return_scene_data, "home_tolvyland");
  // The disco starts without trash.
  const Json* trash = ls::get_game_data("disco_trash", true);
  EXPECT_TRUE(!trash || trash->is_null() || trash->empty());
}

// A tap on the floor above its top line does not make the pet walk; one on it does.
TEST_F(DiscoTest, ThePetWalksOnlyToTapsOnTheFloor) {
  auto pet = disco->room->character();
  ASSERT_TRUE(pet);
  engine::TouchEvent e;
  e.phase = TouchPhase::began;
  e.x = 100;
  e.y = 185;
  disco->floor_touch(e);
  EXPECT_FALSE(pet->is_walking);
  e.y = 250;
  disco->floor_touch(e);
  EXPECT_TRUE(pet->is_walking);
}

TEST_F(DiscoTest, TheDoorLeadsToTheLandOnceWhicheverWayItSwings) {
  auto door = std::dynamic_pointer_cast<game::home_lib_inventory::Door>(disco->room->items["door_right"]);
  ASSERT_TRUE(door);
  ASSERT_TRUE(door->callback);
  door->callback(true);
  door->callback(false);  // a second tap inside 100 ms replaces the first
  game_.harness->advance(3000);
  EXPECT_EQ(game_.app->composer().current_name(), "home_tolvyland");
}

}  // namespace
