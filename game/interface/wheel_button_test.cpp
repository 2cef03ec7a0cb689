// The wheel of fortune as a player meets it: the HUD's wheel button, shown while the wheel may
// be spun, opens it; a free spin pays a food or potion and keeps the wheel on offer for a paid
// spin for ten minutes; the button comes back a day after the spin.
#include <gtest/gtest.h>

#include "engine/scene/scene_manager.hpp"
#include "engine/testing/harness.hpp"
#include "game/app/app.hpp"
#include "game/app/app_test_support.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_spend_guard.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using game::Json;
namespace hli = game::home_lib_interface;
namespace ls = game::lib_stats;

class WheelButton : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.start("wheel-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    game::testing::LaunchedGame::past_first_run();
    ls::save();
    game_.start_again(false, "home_livingroom");
    game::testing::LaunchedGame::past_first_run();
    if (auto& hud = hli::main_interface()) hud->destroy_popup(false);
    game_.harness->advance(100);
  }
  void TearDown() override { game_.stop(); }
  bool shown(const std::string& name) {
    double x, y;
    return game_.harness->position_of(name, x, y);
  }
  bool tap(const std::string& name, double wait) {
    if (!game_.harness->tap(name)) return false;
    game_.harness->advance(wait);
    return true;
  }
  static double food_owned() {
    double n = 0;
    for (const auto& f : game::items_def_food::all()) n += ls::get_food_qty(f.id);
    return n;
  }
  std::string overlay() { return game_.app->composer().overlay_name(); }
  game::testing::LaunchedGame game_;
};

TEST_F(WheelButton, OpensTheWheelWhileItMaySpinAndPaysItsPrizes) {
  ASSERT_TRUE(shown("button_wheel")) << "a new save's free spin";
  ASSERT_TRUE(tap("button_wheel", hli::kSpendGuardMs + 500));  // the wheel's opening rest
  ASSERT_EQ(overlay(), "wheel_of_fortune");
  EXPECT_FALSE(shown("button_wheel"));
  const double diamonds = ls::stat("diamonds", true), food = food_owned();
  ASSERT_TRUE(tap("wof_spin", 3000));  // the spin, then the prize's flight
  EXPECT_EQ(food_owned(), food + 1);
  EXPECT_EQ(ls::stat("diamonds", true), diamonds);
  EXPECT_NEAR(ls::get_game_data("wof_last_spin", true)->get<double>(), ls::now(), 5);
  ASSERT_TRUE(tap("button_close", 500));
  EXPECT_EQ(overlay(), "");
  // Ten minutes long a second spin is offered, at its price.
  ASSERT_TRUE(shown("button_wheel"));
  ASSERT_TRUE(tap("button_wheel", hli::kSpendGuardMs + 500));  // the wheel's opening rest
  ASSERT_TRUE(tap("wof_spin", 3000));
  EXPECT_EQ(ls::stat("diamonds", true), diamonds - 1);
  EXPECT_EQ(food_owned(), food + 2);
  ASSERT_TRUE(tap("button_close", 500));
  game_.harness->jump_device_clock(600);
  game_.harness->advance(1100);
  EXPECT_FALSE(shown("button_wheel")) << "ten minutes after the spin";
  game_.harness->jump_device_clock(86400);
  game_.harness->advance(1100);
  EXPECT_TRUE(shown("button_wheel")) << "a day after the spin";
}

TEST_F(WheelButton, IsNotOfferedInTheFirstRunOrAFriendsHome) {
  ASSERT_TRUE(shown("button_wheel"));
  for (bool first_run : {true, false}) {
    ls::state().tutorial_mode = first_run;
    ls::state().friend_mode = !first_run;
    game_.harness->advance(1100);
    EXPECT_FALSE(shown("button_wheel")) << first_run;
  }
  ls::state().friend_mode = false;
  game_.harness->advance(1100);
  EXPECT_TRUE(shown("button_wheel"));
}

}  // namespace

// The baking picture hides the whole HUD while it shows; left by the back key, as by the HUD's
// home button, it gives the HUD back.
TEST_F(WheelButton, TheBakingPictureLeftByTheBackKeyGivesTheHudBack) {
  hli::show_cooking_scene(true);
  game_.harness->advance(500);
  ASSERT_EQ(overlay(), "baking_scene");
  EXPECT_FALSE(shown("button_wheel"));
  game_.harness->key("back");
  game_.harness->advance(500);
  EXPECT_EQ(overlay(), "");
  EXPECT_TRUE(hli::main_interface()->is_visible);
  EXPECT_TRUE(shown("button_wheel"));
}
