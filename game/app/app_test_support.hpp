// The whole game started up to its first scene on a fresh documents folder, for tests that
// drive it as a script would.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/stage.hpp"
#include "engine/testing/harness.hpp"
#include "game/app/app.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/lib_stats.hpp"

namespace game::testing {

struct LaunchedGame {
  std::filesystem::path docs;
  std::unique_ptr<engine::testing::Harness> harness;
  std::unique_ptr<App> app;

  // Starts the game (seed 3, the `debug` setting as given, `scene` when not empty, and the
  // further settings of `settings`) and lets it run one second. `tag` keeps the documents
  // folders of tests apart; `window` gives the harness its window size, and with its
  // `window` set the renderer draws on an offscreen window.
  void start(const std::string& tag, bool debug = false, const std::string& scene = "",
             const nlohmann::json& settings = nlohmann::json::object(),
             const engine::testing::HarnessOptions& window = {}) {
    docs = std::filesystem::temp_directory_path() / ("tolvy-" + tag + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(docs);
    std::filesystem::create_directories(docs);
    start_again(debug, scene, settings, window);
  }
  // Ends the game running (if any) and starts it again on the same documents folder, as a
  // player's next start, with the same arguments as start.
  void start_again(bool debug = false, const std::string& scene = "", const nlohmann::json& settings = nlohmann::json::object(),
                   const engine::testing::HarnessOptions& window = {}) {
    app.reset();
    harness.reset();
    harness = std::make_unique<engine::testing::Harness>(window);
    AppOptions o;
    o.documents = docs;
    o.seed = 3;
    o.scene = scene;
    o.settings_overrides = settings;
    o.settings_overrides["debug"] = debug;
    app = std::make_unique<App>(harness->rt(), window.window ? harness->window() : nullptr, o);
    app->launch();
    harness->advance(1000);
  }
  // Options for a drawn game: an offscreen window of the harness's size.
  static engine::testing::HarnessOptions drawn() {
    engine::testing::HarnessOptions o;
    o.window = true;
    return o;
  }
  // Past the tutorial with today's gift taken and no start-up dialog: nothing covers a scene.
  static void past_first_run() {
    lib_stats::set_game_data("tutorial_mode", false, true);
    lib_stats::state().tutorial_mode = false;
    lib_stats::get_daily_reward_subscription_date();
    lib_stats::set_daily_reward_subscription_date(lib_stats::now());
    if (auto hud = home_lib_interface::main_interface()) {
      hud->show_startup_dialog(false);
      hud->destroy_popup();
    }
  }
  void stop() {
    app.reset();
    harness.reset();
    if (!docs.empty()) std::filesystem::remove_all(docs);
  }
};

// The shown object of that name on the stage; null when there is none or it is hidden.
inline engine::display::NodePtr shown_on_stage(const std::string& name) {
  auto* stage = dynamic_cast<engine::display::Group*>(globals().stage.get());
  if (!stage) return nullptr;
  auto n = stage->find(name);
  return n && n->is_visible ? n : nullptr;
}

// The named objects are shown and lie inside the visible area (but for half a unit).
inline void expect_in_view(const std::vector<std::string>& names) {
  const auto v = lib_overlay::visible_area();
  for (const auto& name : names) {
    auto n = shown_on_stage(name);
    ASSERT_TRUE(n) << name;
    const auto b = n->content_bounds();
    EXPECT_GE(b.x_min, v.left - 0.5) << name;
    EXPECT_LE(b.x_max, v.right + 0.5) << name;
    EXPECT_GE(b.y_min, v.top - 0.5) << name;
    EXPECT_LE(b.y_max, v.bottom + 0.5) << name;
  }
}

}  // namespace game::testing
