// An error that escapes a handler in the running game: a debug build shows it on the
// on-screen console, above everything else, and goes on; a release build shows nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "engine/core/runtime.hpp"
#include "engine/testing/harness.hpp"
#include "game/app/app.hpp"
#include "game/app/app_test_support.hpp"

namespace fs = std::filesystem;
using game::Json;

namespace {

struct AppErrors : ::testing::TestWithParam<bool>, game::testing::LaunchedGame {
  void SetUp() override { start("errors-" + std::to_string(GetParam()), GetParam()); }
  void TearDown() override { stop(); }
};

TEST_P(AppErrors, AnErrorInAFrameShowsOnTheConsoleOnlyInDebugBuilds) {
  const bool debug = GetParam();
  bool thrown = false;
  auto id = harness->rt().on_enter_frame([&](const engine::FrameInfo&) {
    if (thrown) return;
    thrown = true;
    throw std::runtime_error("the kettle boiled over");
  });
  harness->advance(100);
  harness->rt().remove_stage(id);
  ASSERT_TRUE(thrown);
  harness->advance(100);  // the game goes on

  const Json layers = harness->dump()["tree"]["children"];
  const auto console = std::find_if(layers.begin(), layers.end(), [](const Json& n) { return n["name"] == "console"; });
  ASSERT_NE(console, layers.end());
  EXPECT_EQ((*console)["children"].size(), debug ? 4u : 0u);
  if (debug) { EXPECT_EQ(console + 1, layers.end()) << "the console is drawn above everything"; }
}

INSTANTIATE_TEST_SUITE_P(DebugAndRelease, AppErrors, ::testing::Bool());

}  // namespace
