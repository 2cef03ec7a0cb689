// The game in a window wider than the design area: the shops' shelves, lists and buttons and
// the rooms' own edge-bound things are laid out from the view's edges as the player sees them,
// inside the design area, not under the black bars beyond it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/app_test_support.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/interface/shop_wardrobe_rules.hpp"
#include "game/state/home_lib_inventory.hpp"

namespace game::home_lib_interface {
namespace {

TEST(ShopsInAWideWindow, LayTheirControlsOutInsideTheDesignArea) {
  struct Shop {
    const char* scene;
    std::vector<std::string> controls;
  } const shops[] = {
      {"shop_food", {"shop_food_shelves"}},
      {"shop_potions", {"scroll_menu"}},
      {"shop_inapps", {"shop_scroll"}},
      {"shop_wardrobe", {}},  // its first category's button, read once the game runs
  };
  for (const auto& s : shops) {
    SCOPED_TRACE(s.scene);
    game::testing::LaunchedGame game;
    engine::testing::HarnessOptions o;
    o.window_width = 2340, o.window_height = 1080;  // a long phone's shape: 693 by 320 units seen
    game.start("shops-wide", false, s.scene, nlohmann::json::object(), o);
    game.harness->advance(3000);
    auto controls = s.controls;
    if (controls.empty()) {
      const auto& categories = shop_wardrobe_rules::categories();
      ASSERT_FALSE(categories.empty());
      controls.push_back("button_" + categories[0].name);
    }
    // Laid out from the view's left edge: none starts under the bar beyond it.
    const auto v = lib_overlay::visible_area();
    for (const auto& name : controls) {
      auto n = game::testing::shown_on_stage(name);
      ASSERT_TRUE(n) << name;
      EXPECT_GE(n->content_bounds().x_min, v.left - 0.5) << name;
    }
    game.stop();
  }
}

TEST(RoomsInAWideWindow, ReadTheViewsEdgesAtTheDesignArea) {
  game::testing::LaunchedGame game;
  engine::testing::HarnessOptions o;
  o.window_width = 2340, o.window_height = 1080;
  o.window_max_width = 2340, o.window_max_height = 1600;
  game.start("rooms-wide", false, "home_livingroom", nlohmann::json::object(), o);
  game.harness->advance(2000);
  const auto v = lib_overlay::visible_area();
  const auto& edges = home_lib_inventory::shared();
  EXPECT_DOUBLE_EQ(edges.screen_left, -45);  // where the design area's left bar begins
  EXPECT_DOUBLE_EQ(edges.screen_left, v.left);
  EXPECT_DOUBLE_EQ(edges.screen_right, v.right);
  EXPECT_DOUBLE_EQ(edges.visible_width, 570);
  // A window the player makes taller: the edges are read again.
  game.harness->resize_window(1500, 1200);
  game.harness->advance(100);
  EXPECT_DOUBLE_EQ(home_lib_inventory::shared().screen_top, lib_overlay::visible_area().top);
  EXPECT_DOUBLE_EQ(home_lib_inventory::shared().screen_left, lib_overlay::visible_area().left);
  game.stop();
}

}  // namespace
}  // namespace game::home_lib_interface
