// The HUD's home button in the places off the house ring that lead back to the land (the school,
// the gym, the gallery): shown there, still there after a shop closed, gone again in a room of
// the ring, and a press on it leads to the land.
#include <gtest/gtest.h>

#include "engine/scene/scene_manager.hpp"
#include "engine/testing/harness.hpp"
#include "game/app/app.hpp"
#include "game/app/app_test_support.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using game::Json;
namespace hud = game::home_lib_interface;

class HudHomeButton : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.start("hud-home-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    game::testing::LaunchedGame::past_first_run();
  }
  void TearDown() override { game_.stop(); }
  void go(const std::string& scene) {
    ASSERT_TRUE(game_.app->composer().goto_scene(scene)) << scene;
    game_.harness->advance(1200);
    ASSERT_EQ(game_.app->composer().current_name(), scene);
  }
  // The home button is on screen: its layer and the button shown, the HUD visible.
  static bool home_button_shown() {
    auto& h = hud::main_interface();
    if (!h || !h->is_visible || !h->is_shown("home_menu")) return false;
    auto it = h->items.find("button_close");
    return it != h->items.end() && it->second->is_visible;
  }
  void press(const Json& target) {
    hud::main_interface()->button_handler(target);
    game_.harness->advance(1200);
  }
  game::testing::LaunchedGame game_;
};

TEST_F(HudHomeButton, ThePlacesOffTheRingShowItAndItLeadsToTheLand) {
  for (const char* place : {"home_school", "home_gym", "home_gallery"}) {
    go("home_kitchen");
    EXPECT_FALSE(home_button_shown()) << "the kitchen";
    go(place);
    EXPECT_TRUE(home_button_shown()) << place;
    // A shop opened and closed there leaves the button in its place.
    press({{"name", "button_buy"}, {"which", "coins"}});
    ASSERT_TRUE(hud::fields().shop_mode) << place;
    press({{"name", "button_close"}});
    ASSERT_FALSE(hud::fields().shop_mode) << place;
    EXPECT_TRUE(home_button_shown()) << place << " after a shop";
    press({{"name", "button_close"}});
    EXPECT_EQ(game_.app->composer().current_name(), "home_tolvyland") << place;
    EXPECT_FALSE(home_button_shown()) << "the land, from " << place;
  }
}

}  // namespace
