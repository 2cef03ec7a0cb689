#include "game/devtools/lib_debug_helper.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/display/stage.hpp"
#include "engine/testing/harness.hpp"
#include "game/app/app.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/devtools/fps.hpp"
#include "game/state/lib_backup.hpp"
#include "game/state/lib_stats.hpp"

#if TOLVY_DEVTOOLS
namespace game::lib_debug_helper {
namespace {

class DebugHelper : public ::testing::Test {
 protected:
  void SetUp() override {
    game.start(std::string("debughelper-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    h = game.harness.get();
  }
  void TearDown() override { game.stop(); }
  testing::LaunchedGame game;
  engine::testing::Harness* h = nullptr;
};

// A plain ruler stands at the middle of the landscape screen and reads 160.00; dragged past
// the top it stops at the visible edge, with its label below the line.
TEST_F(DebugHelper, TheRulerReadsItsHeightAndStopsAtTheVisibleEdge) {
  auto r = new_ruller();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->info->text, "160.00");
  EXPECT_EQ(r->info_s->text, "160.00");
  EXPECT_NEAR(r->info_group->y, 0, 1e-9);

  const auto& s = globals().rt->screen();
  const double top = s.screen_origin_y();
  h->drag(r->x, r->y, r->x, top - 200, 200);
  h->frame();
  EXPECT_DOUBLE_EQ(r->y, top);
  char want[32];
  std::snprintf(want, sizeof want, "%.2f", top);
  EXPECT_EQ(r->info->text, want);
  EXPECT_NEAR(r->info_group->y, 10, 1e-9);
  // Only up and down.
  EXPECT_DOUBLE_EQ(r->x, s.content_width() / 2);
}

TEST_F(DebugHelper, TheBoundsOutlineCoversTheObjectInItsParentOrOnTheStage) {
  EXPECT_FALSE(display_bounds(nullptr));
  auto g = std::make_shared<engine::display::Group>();
  g->x = 100;
  g->y = 50;
  g->x_scale = g->y_scale = 2;
  globals().stage->insert(g);
  auto box = std::make_shared<engine::display::Rect>(20, 10);
  box->x = 5;
  g->insert(box);

  auto on_stage = display_bounds(box.get());
  ASSERT_TRUE(on_stage);
  EXPECT_EQ(on_stage->parent(), static_cast<engine::display::Group*>(globals().stage.get()));
  EXPECT_DOUBLE_EQ(on_stage->x, 110);
  EXPECT_DOUBLE_EQ(on_stage->y, 50);
  EXPECT_DOUBLE_EQ(on_stage->width(), 40);
  EXPECT_DOUBLE_EQ(on_stage->height(), 20);

  auto in_parent = display_bounds(box.get(), true);
  ASSERT_TRUE(in_parent);
  EXPECT_EQ(in_parent->parent(), g.get());
  EXPECT_DOUBLE_EQ(in_parent->x, 5);
  EXPECT_DOUBLE_EQ(in_parent->width(), 20);
  EXPECT_DOUBLE_EQ(in_parent->height(), 10);
}

// Thirty frames of 20 ms read 50 with a minimum of 50; one frame of 50 ms reads 20 and keeps
// the minimum at 20 for the thirty frames that follow.
TEST_F(DebugHelper, TheMeterKeepsTheLowestRateOfThirtyFrames) {
  auto m = fps::PerformanceOutput::make();
  EXPECT_EQ(fps::PerformanceOutput::make(), m);
  double t = 0;
  m->frame(t);
  for (int i = 0; i < 30; ++i) m->frame(t += 20);
  EXPECT_EQ(m->framerate->text, "FPS: 50 (min: 50)");
  m->frame(t += 50);
  EXPECT_EQ(m->framerate->text, "FPS: 20 (min: 20)");
  for (int i = 0; i < 29; ++i) m->frame(t += 20);
  EXPECT_EQ(m->minimum(), 20);
  m->frame(t += 20);
  EXPECT_EQ(m->minimum(), 50);
  fps::PerformanceOutput::destroy();
  auto fresh = fps::PerformanceOutput::make();
  EXPECT_NE(fresh.get(), nullptr);
  EXPECT_EQ(fresh->minimum(), 0);
  fps::PerformanceOutput::destroy();
}

// The saved game kept with the test data is a valid backup: it imports and the game restarts
// on it.
TEST_F(DebugHelper, TheSampleGameImportsAndRestarts) {
  std::ifstream in(std::string(TOLVY_SOURCE_DIR) + "/game/testdata/debug_game_state.json");
  ASSERT_TRUE(in) << "sample missing";
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(lib_backup::import_data(nlohmann::json{{"data", text}, {"encoded", true}}));
  lib_backup::restart_game();
  h->advance(3000);
  EXPECT_EQ(lib_stats::stat("level", true), 12);
  EXPECT_EQ(lib_stats::stat("coins", true), 4321);
}

}  // namespace
}  // namespace game::lib_debug_helper
#endif
