/*
 * Checks through the shared console state where lines land, when they are dropped and which
 * settings survive a restart.
 */
#include "game/core/console.hpp"

#include "game/core/toolkit_test_support.hpp"

namespace game::console {
namespace {

class ConsoleTest : public testing::ToolkitTest {
 protected:
  void TearDown() override {
    // The console has to stop while the base fixture is still up, since it finds its state through
    // the globals.
    stop();
    ToolkitTest::TearDown();
  }
};

TEST_F(ConsoleTest, NothingBeforeStartOrAfterStop) {
  // With the terminal copy on, a print that got through would also show in the captured log, where
  // lines_with looks.
  state().terminal = true;
  print("early");
  start();
  print("shown");
  EXPECT_EQ(state().lines.size(), 1u);
  EXPECT_EQ(lines_with("shown"), 1);
  stop();
  print("late");
  EXPECT_EQ(lines_with("early") + lines_with("late"), 0);
  EXPECT_FALSE(state().group);
}

TEST_F(ConsoleTest, LinesStackUpFromTheBottomAndOldOnesGo) {
  start({100, std::nullopt, 8, std::nullopt});
  print("one");
  auto& s = state();
  const double bottom = rt_->screen().screen_origin_y() + rt_->screen().actual_content_height();
  // A line's y is relative to the group, so the group's own shift is added.
  auto screen_bottom = [&](const auto& l) { return l->y + s.group->y + l->height(); };
  EXPECT_NEAR(screen_bottom(s.lines.back()), bottom, 1e-9);
  for (int i = 0; i < 30; ++i) print("line " + std::to_string(i));
  EXPECT_NEAR(screen_bottom(s.lines.back()), bottom, 1e-9);
  for (auto& l : s.lines) EXPECT_GE(l->y + s.group->y, bottom - 100 - 1e-9);
  // "one" and the thirty lines make 31, so fewer means that old ones were dropped.
  EXPECT_LT(s.lines.size(), 31u);
  EXPECT_EQ(s.group->num_children(), s.lines.size());

  // A text that wraps is one line of several rows.
  const std::size_t before = s.lines.size();
  print(std::string(400, 'w') + " " + std::string(10, 'x') + " " + std::string(400, 'y'));
  EXPECT_GT(s.lines.back()->layout().lines.size(), 1u);
  // The long text adds one entry however many rows it takes, and may push others out.
  EXPECT_LE(s.lines.size(), before + 1);
  EXPECT_NEAR(screen_bottom(s.lines.back()), bottom, 1e-9);
}

TEST_F(ConsoleTest, RestartKeepsTheSettings) {
  start({50, std::array<double, 3>{1, 0, 0}, 12, false});
  print("a");
  // No options are given: the lines go, but height 50, size 12 and red stay.
  start();
  EXPECT_TRUE(state().lines.empty());
  EXPECT_EQ(*state().console_height, 50);
  EXPECT_EQ(state().font_size, 12);
  print("b", std::array<double, 3>{0, 0, 1});
  EXPECT_EQ(state().lines.back()->color, (engine::display::Color{0, 0, 1, 1}));
  // The blue was for "b" alone, so "c" is red again.
  print("c");
  EXPECT_EQ(state().lines.back()->color, (engine::display::Color{1, 0, 0, 1}));
  info();
  EXPECT_EQ(state().lines.back()->text, "> ---------------------------------------------------------");
}

}  // namespace
}  // namespace game::console
