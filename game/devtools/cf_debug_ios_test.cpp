/*
 * Checks the button layout on its own, then runs the launched game to try the panel's handle, its
 * answer to "dbg_event" and the path from a button to the plug-in. The fixture starts and stops
 * the game; each test calls init() itself, since the game does not load the panel.
 */
#include "game/devtools/cf_debug_ios.hpp"

#include <gtest/gtest.h>

#include "engine/core/runtime.hpp"
#include "engine/testing/harness.hpp"
#include "game/app/app.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"

#if TOLVY_DEVTOOLS
namespace game::cf_debug_ios {
namespace {

TEST(CfDebugIos, TheFourIconButtonsStandOneUnderTheOther) {
  const auto slots = layout();
  ASSERT_EQ(slots.size(), 4u);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    EXPECT_EQ(slots[i].name, "icon_" + std::to_string(i));
    EXPECT_DOUBLE_EQ(slots[i].left, 0);
    EXPECT_DOUBLE_EQ(slots[i].top, 19.0 * double(i));
  }
}

// start() can be called more than once in a test, each time after game.stop(), and h then points
// to the new game's harness.
class CfDebugIosGame : public ::testing::Test {
 protected:
  void start(const nlohmann::json& settings = nlohmann::json::object()) {
    game.start(std::string("cfios-") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), false,
               "home_livingroom", settings);
    h = game.harness.get();
  }
  void TearDown() override {
    // The source is kept in the game's globals, so it is cleared before the game stops, and only
    // while there is an app.
    if (game.app) set_plugin_source(nullptr);
    game.stop();
  }
  void handle_point(double& x, double& y) { panel()->items["handle"]->local_to_content(0, 0, x, y); }
  testing::LaunchedGame game;
  engine::testing::Harness* h = nullptr;
};

// A tap opens and a second closes; a short drag slides back, a long one opens; the handle
// rises to the frame's top while open.
TEST_F(CfDebugIosGame, TheHandleOpensAndClosesThePanel) {
  start();
  init();
  auto p = panel();
  ASSERT_TRUE(p);
  EXPECT_DOUBLE_EQ(p->x, p->closed_x());
  // Nearly the whole 200-unit frame slides: 190 units lie between closed and open.
  EXPECT_DOUBLE_EQ(p->closed_x() - p->open_x(), 190);
  const double closed_handle = p->groups["handle_group"]->y;
  EXPECT_DOUBLE_EQ(closed_handle, 60);
  ASSERT_TRUE(h->tap("handle"));
  h->advance(2000);
  EXPECT_TRUE(p->shown);
  EXPECT_DOUBLE_EQ(p->x, p->open_x());
  EXPECT_LT(p->groups["handle_group"]->y, 0);
  ASSERT_TRUE(h->tap("handle"));
  h->advance(2000);
  EXPECT_FALSE(p->shown);
  EXPECT_DOUBLE_EQ(p->groups["handle_group"]->y, closed_handle);

  double x = 0, y = 0;
  // The handle moves with the panel, so its place is read again before each drag.
  handle_point(x, y);
  // 30 units to the left are too few to open the panel, so it slides back; the 60 units below are
  // enough.
  h->drag(x, y, x - 30, y, 200);
  h->advance(2000);
  EXPECT_FALSE(p->shown);
  EXPECT_DOUBLE_EQ(p->x, p->closed_x());
  handle_point(x, y);
  h->drag(x, y, x - 60, y, 200);
  h->advance(2000);
  EXPECT_TRUE(p->shown);
}

// Hiding the HUD from the cheat panel hides the handle and closes the panel; showing it
// brings the handle back.
TEST_F(CfDebugIosGame, TheInterfaceToggleHidesTheHandle) {
  start();
  init();
  auto p = panel();
  p->show(true, true);
  globals().rt->bus().post("dbg_event", nlohmann::json{{"interface_visibility", false}});
  h->advance(2000);
  EXPECT_FALSE(p->shown);
  EXPECT_FALSE(p->items["handle"]->is_visible);
  EXPECT_FALSE(p->items["logo"]->is_visible);
  // An event without "interface_visibility" must leave the handle as it was, here still hidden.
  globals().rt->bus().post("dbg_event", nlohmann::json{{"other", 1}});
  EXPECT_FALSE(p->items["handle"]->is_visible);
  globals().rt->bus().post("dbg_event", nlohmann::json{{"interface_visibility", true}});
  EXPECT_TRUE(p->items["handle"]->is_visible);
}

// The icon goes to the plug-in only on the enterprise build for the iPhone store.
TEST_F(CfDebugIosGame, AnIconButtonAsksThePluginOnlyWhereItExists) {
  // Only the first case meets both conditions; each of the others breaks just one, so each
  // condition is shown to matter by itself.
  struct Case {
    nlohmann::json settings;
    bool reaches;
  };
  for (const auto& c : std::vector<Case>{{{{"vantorEnterprise", true}, {"targetPlatform", "itunes"}}, true},
                                         {{{"vantorEnterprise", false}, {"targetPlatform", "itunes"}}, false},
                                         {{{"vantorEnterprise", true}, {"targetPlatform", "play"}}, false}}) {
    start(c.settings);
    std::vector<std::string> asked;
    bool debug_mode_set = false;
    // Must come before init(), which makes the lookup. The functions write to this pass's locals
    // by reference.
    set_plugin_source([&] {
      auto p = std::make_shared<IconPlugin>();
      p->set_debug_mode = [&](bool) { debug_mode_set = true; };
      p->set_app_icon = [&](const std::string& icon) { asked.push_back(icon); };
      return p;
    });
    init();
    panel()->show(true, true);
    h->advance(500);
    // The button is tapped in all three cases: without the plug-in the press must still be
    // accepted and simply ask for nothing.
    ASSERT_TRUE(h->tap("icon_3")) << c.settings.dump();
    h->advance(100);
    EXPECT_EQ(has_plugin(), c.reaches) << c.settings.dump();
    EXPECT_EQ(debug_mode_set, c.reaches);
    EXPECT_EQ(asked, c.reaches ? std::vector<std::string>{"AppIcon_yellow"} : std::vector<std::string>{});
    // The source and the plug-in refer to locals of this pass, so both are dropped before the
    // locals go out of scope.
    set_plugin_source(nullptr);
    game.stop();
  }
}

}  // namespace
}  // namespace game::cf_debug_ios
#endif
