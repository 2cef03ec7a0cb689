#pragma once
// The land opened on a launched game, for the land's tests: drawn on an offscreen window for
// the picture tests, or undrawn with the new cauldron for the brewing tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/runtime.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/land/home_tolvyland.hpp"
#include "game/land/land_world.hpp"
#include "game/state/lib_stats.hpp"

namespace game::land::land_testing {

// The game drawn on a window of w by h pixels, past the tutorial, showing the land with
// today's gift collected and closed: the land as a player finds it. Its pictures go to the
// temporary folder as "tolvy-TAG-WHAT-WxH.png".
struct LandOnScreen {
  std::string tag, shape;
  game::testing::LaunchedGame game;
  HomeTolvyland* land = nullptr;
  WorldPtr world;

  // Call through ASSERT_NO_FATAL_FAILURE: a land that does not open stops the test.
  void open(const std::string& picture_tag, int w, int h) {
    tag = picture_tag;
    shape = std::to_string(w) + "x" + std::to_string(h);
    auto window = game::testing::LaunchedGame::drawn();
    window.window_width = w;
    window.window_height = h;
    game.start(tag + "-screens", false, "", nlohmann::json::object(), window);
    lib_stats::set_game_data("tutorial_mode", false, true);
    lib_stats::state().tutorial_mode = false;
    lib_stats::set_daily_reward_subscription_date(lib_stats::now());
    if (auto hud = home_lib_interface::main_interface()) {
      hud->show_startup_dialog(false);
      hud->destroy_popup();
    }
    ASSERT_TRUE(game.app->composer().goto_scene("home_tolvyland"));
    game.harness->advance(2500);
    // Today's gift, collected, closes by itself.
    game.harness->tap("daily_reward_dialog");
    game.harness->advance(5500);
    land = dynamic_cast<HomeTolvyland*>(game.app->composer().get_scene("home_tolvyland"));
    ASSERT_NE(land, nullptr);
    world = land->world();
    ASSERT_NE(world, nullptr);
  }
  // The world position of the map entry named `name`; 0 when there is none.
  double x_of(const std::string& name) const {
    for (const auto& e : world->world_map)
      if (e.name == name) return e.x;
    return 0.0;
  }
  // The picture's file; an empty `what` is left out of its name.
  std::string picture(const std::string& what) const {
    const std::string file = "tolvy-" + tag + (what.empty() ? "" : "-" + what) + "-" + shape + ".png";
    return (std::filesystem::temp_directory_path() / file).string();
  }
  void shot(const std::string& what) const { EXPECT_TRUE(game.app->screenshot(picture(what))) << what; }
  // The world goes before the runtime its scroll views run on.
  void close() {
    world.reset();
    land = nullptr;
    game.stop();
  }
  ~LandOnScreen() { close(); }
};

// The game started on a fresh folder past the tutorial, for tests that go to the land: `start`,
// then whatever must hear the land open, then `open_land`. It keeps the action of every
// `stats_update` event in `actions`.
class LandGameTest : public ::testing::Test {
 protected:
  // `tag` and the test's name keep each test's documents folder apart; `new_cauldron`: the
  // brewing's new cauldron stands on the land.
  void start(const std::string& tag, bool new_cauldron = true) {
    game_.start(tag + "-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    lib_stats::set_game_data("tutorial_mode", false, true);
    lib_stats::state().tutorial_mode = false;
    if (new_cauldron) globals().session["updated_cauldron_2021"] = true;
    game_.harness->rt().bus().add("stats_update", [this](nlohmann::json& e) {
      actions.push_back(e.is_object() ? e.value("action", "") : "");
    });
  }
  // Call through ASSERT_NO_FATAL_FAILURE: a land that does not open stops the test.
  void open_land() {
    ASSERT_TRUE(game_.app->composer().goto_scene("home_tolvyland"));
    game_.harness->advance(600);
    land = dynamic_cast<HomeTolvyland*>(game_.app->composer().get_scene("home_tolvyland"));
    ASSERT_NE(land, nullptr);
    world = land->world();
    ASSERT_NE(world, nullptr);
  }
  void TearDown() override {
    world.reset();
    land = nullptr;
    game_.stop();
  }
  // The world map's entry named `name`, or null.
  const Record* entry(const std::string& name) const {
    for (const auto& e : world->world_map)
      if (e.name == name) return &e;
    return nullptr;
  }
  int count(const std::string& action) const { return int(std::count(actions.begin(), actions.end(), action)); }
  void advance(double ms) { game_.harness->advance(ms); }

  game::testing::LaunchedGame game_;
  HomeTolvyland* land = nullptr;
  WorldPtr world;
  std::vector<std::string> actions;
};

}  // namespace game::land::land_testing
