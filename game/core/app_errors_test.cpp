// An error that escapes a handler in the running game: a debug build shows it on the
// on-screen console, above everything else, and goes on; a release build shows nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "engine/core/runtime.hpp"
#include "engine/testing/harness.hpp"
#include "game/core/app.hpp"

namespace fs = std::filesystem;
using game::Json;

namespace {

// The bool parameter becomes the app's "debug" setting, so the same test body covers both cases.
// The process id and the parameter in the folder name keep the cases out of each other's
// documents.
struct AppErrors : ::testing::TestWithParam<bool> {
  fs::path docs = fs::temp_directory_path() / ("tolvy-errors-" + std::to_string(::getpid()) + "-" +
                                               std::to_string(GetParam()));
  std::unique_ptr<engine::testing::Harness> harness;
  std::unique_ptr<game::App> app;
  void SetUp() override {
    fs::remove_all(docs);
    fs::create_directories(docs);
    harness = std::make_unique<engine::testing::Harness>();
    game::AppOptions o;
    o.documents = docs;
    o.seed = 3;
    o.settings_overrides = {{"debug", GetParam()}};
    app = std::make_unique<game::App>(harness->rt(), nullptr, o);
    app->launch();
    harness->advance(1000);
  }
  void TearDown() override {
    // The app was built on the harness's runtime, so it has to go first.
    app.reset();
    harness.reset();
    fs::remove_all(docs);
  }
};

TEST_P(AppErrors, AnErrorInAFrameShowsOnTheConsoleOnlyInDebugBuilds) {
  const bool debug = GetParam();
  bool thrown = false;
  // Throws on the first frame only; without the flag each further frame would throw again and
  // change the number of console lines.
  auto id = harness->rt().on_enter_frame([&](const engine::FrameInfo&) {
    if (thrown) return;
    thrown = true;
    throw std::runtime_error("the kettle boiled over");
  });
  harness->advance(100);
  harness->rt().remove_stage(id);
  // Without this check an empty console in the release case could simply mean that the handler
  // never ran.
  ASSERT_TRUE(thrown);
  harness->advance(100);  // the game goes on

  const Json layers = harness->dump()["tree"]["children"];
  const auto console = std::find_if(layers.begin(), layers.end(), [](const Json& n) { return n["name"] == "console"; });
  ASSERT_NE(console, layers.end());
  EXPECT_EQ((*console)["children"].size(), debug ? 4u : 0u);
  // The match must be the last child in the dump, as later siblings are drawn over earlier ones.
  if (debug) EXPECT_EQ(console + 1, layers.end()) << "the console is drawn above everything";
}

INSTANTIATE_TEST_SUITE_P(DebugAndRelease, AppErrors, ::testing::Bool());

}  // namespace
