// The shops in a window wider than the design area: their shelves, lists and buttons are laid
// out from the view's edges as the player sees them, inside the design area, not under the
// black bars beyond it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/app_test_support.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/interface/shop_wardrobe_rules.hpp"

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

}  // namespace
}  // namespace game::home_lib_interface
