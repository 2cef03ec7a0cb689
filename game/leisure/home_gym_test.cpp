// The gym: where a drop lands the pet, getting on and off the machines, and the room's side
// of the weights and the half-ball.
#include "game/leisure/home_gym.hpp"

#include <gtest/gtest.h>

#include "engine/testing/harness.hpp"
#include "game/app/app.hpp"
#include "game/app/app_test_support.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using game::Json;
using game::home_gym::HomeGym;
namespace ls = game::lib_stats;
namespace gc = game::gym_controls;
using engine::TouchPhase;

class GymTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.start("gym-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ls::set_game_data("tutorial_mode", false, true);
    ls::state().tutorial_mode = false;
    game_.harness->rt().bus().add("stats_update", [this](Json& e) { actions.push_back(e); });
    ASSERT_TRUE(game_.app->composer().goto_scene("home_gym"));
    game_.harness->advance(800);
    gym = dynamic_cast<HomeGym*>(game_.app->composer().get_scene("home_gym"));
    ASSERT_NE(gym, nullptr);
    ASSERT_TRUE(gym->room);
  }
  void TearDown() override { game_.stop(); }
  int count(const std::string& action) const {
    int n = 0;
    for (const auto& e : actions) n += e.value("action", "") == action;
    return n;
  }
  game::lib_character::CharacterPtr pet() const { return gym->room->character(); }
  engine::display::NodePtr item(const char* k) const { return gym->room->items.at(k); }

  game::testing::LaunchedGame game_;
  HomeGym* gym = nullptr;
  std::vector<Json> actions;
};

TEST_F(GymTest, TheRoomHoldsItsMachinesAndThePetInItsTrainingOutfit) {
  for (const char* k : {"floor", "wall", "window_left", "window_right", "mirror", "door_left", "squat_machine", "hand_weights",
                        "room_bicycle", "halfball", "poster", "wall_bars", "character"})
    EXPECT_TRUE(gym->room->items.count(k)) << k;
  EXPECT_EQ(item("squat_machine")->x_scale, -1);
  EXPECT_EQ(item("room_bicycle")->x_scale, -0.9);
  ASSERT_TRUE(pet());
  EXPECT_TRUE(pet()->in_gym);
  EXPECT_EQ(pet()->custom_skin_data.value("clothes", 0), 64);
  EXPECT_EQ(pet()->custom_skin_data.value("bottoms", 0), 22);
  EXPECT_EQ(pet()->custom_skin_data.value("shoes", 0), 2);
  EXPECT_EQ(gym->return_scene_data, "home_tolvyland");
}

// 19 units below a machine's origin still drops onto it, 20 does not; the sides are strict;
// where zones overlap the squat machine wins, then the weights, the bicycle, the half-ball.
TEST_F(GymTest, DropZonesTakeThePetLessThan20BelowAndInOrder) {
  auto squat = item("squat_machine"), weights = item("hand_weights");
  struct Case {
    double x, y;
    std::string machine;
  };
  for (const Case& c : {Case{squat->x, squat->y + 19, "squat_machine"}, {squat->x, squat->y + 20, ""},
                        {squat->x + 39.9, squat->y, "squat_machine"}, {squat->x + 40, squat->y, ""},
                        {weights->x - 39, weights->y, "hand_weights"}})
    EXPECT_EQ(gym->drop_target(c.x, c.y), c.machine) << c.x << "," << c.y;
  // Move the weights under the squat machine: the squat machine is found first.
  weights->x = squat->x + 10;
  weights->y = squat->y;
  EXPECT_EQ(gym->drop_target(squat->x + 5, squat->y), "squat_machine");
}

TEST_F(GymTest, GettingOnShowsTheControlDisablesTheDoorAndAHudPressTakesThePetOffWhereItStands) {
  auto challenges = std::make_shared<std::vector<Json>>();
  game_.harness->rt().bus().add("daily_challenge", [challenges](Json& e) { challenges->push_back(e); });
  ASSERT_TRUE(gym->put_on_equipment(true, true, "squat_machine"));
  game_.harness->advance(900);
  EXPECT_EQ(pet()->current_state, "equipment");
  ASSERT_TRUE(gym->controls());
  EXPECT_TRUE(gym->controls()->items.count("button"));
  EXPECT_EQ(challenges->size(), 1u);
  EXPECT_FALSE(std::static_pointer_cast<game::home_lib_inventory::Prop>(item("door_left"))->enabled);
  const double x = pet()->x;
  actions.clear();
  game_.harness->rt().bus().post("interface_touch", Json{{"step", "after_animation"}, {"button", "shop"}});
  game_.harness->advance(900);
  EXPECT_EQ(pet()->current_state, "floor");
  EXPECT_NEAR(pet()->x, x, 1e-6);
  EXPECT_FALSE(gym->controls());
  EXPECT_TRUE(std::static_pointer_cast<game::home_lib_inventory::Prop>(item("door_left"))->enabled);
  EXPECT_EQ(count("idle"), 1);
}

// Two weight presses 90 ms apart lift both hands once; 150 ms apart the first lifts alone and
// the second is ignored while the lift plays.
TEST_F(GymTest, WeightPressesWithin100MsMakeOneBothLift) {
  ASSERT_TRUE(gym->put_on_equipment(true, true, "hand_weights"));
  game_.harness->advance(900);
  auto c = std::dynamic_pointer_cast<gc::HandWeightsControl>(gym->controls());
  ASSERT_TRUE(c);
  auto press = [&](const std::string& id) {
    gc::ControlEvent e;
    e.touch.phase = TouchPhase::began;
    e.id = id;
    gym->on_hand_weights_control(e);
  };
  press("left");
  game_.harness->advance(90);
  press("right");
  game_.harness->advance(200);
  EXPECT_EQ(count("gym_hand_weights_both"), 1);
  EXPECT_EQ(count("gym_hand_weights_left"), 0);
  c->is_lifting = false;
  actions.clear();
  press("left");
  game_.harness->advance(150);
  press("right");
  game_.harness->advance(200);
  EXPECT_EQ(count("gym_hand_weights_left"), 1);
  EXPECT_EQ(count("gym_hand_weights_right") + count("gym_hand_weights_both"), 0);
}

// A fall from the half-ball takes the pet off; facing right with a negative angle it falls
// backwards.
TEST_F(GymTest, AHalfBallFallTakesThePetOffAndPicksTheFallBySide) {
  pet()->x_scale = 1;
  ASSERT_TRUE(gym->put_on_equipment(true, true, "halfball"));
  game_.harness->advance(900);
  gc::ControlEvent e;
  e.name = "enterFrame";
  e.angle = -35;
  e.failed = true;
  e.count = 2;
  gym->on_halfball_control(e);
  gym->on_halfball_control(e);  // a second failed frame starts nothing more
  EXPECT_EQ(count("gym_halfball_fail_b"), 1);
  EXPECT_EQ(count("gym_halfball_fail_f"), 0);
  EXPECT_EQ(pet()->current_state, "failing");
  EXPECT_TRUE(gym->current_equipment.empty());
}

// While the gym is on show no need refuses a machine.
TEST_F(GymTest, AnIllHungryPetStillGetsOn) {
  for (const char* k : {"food", "health", "sleep"}) ls::set_stats_data(k, 1);
  EXPECT_TRUE(gym->put_on_equipment(true, false, "room_bicycle"));
}

}  // namespace
