// The bubble grid on fixture boards: the group test, the falling test with its downward walk,
// the bird's bubble, the colour bag and the snap of a stopped shot.
#include "game/minigames/bubbles/grid.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

namespace game::minigame_bubbles {
namespace {

// Rows top to bottom (odd rows 8 characters, even rows 7): '.' empty, 1 to 9 a colour, B the
// bird's bubble. Missing rows are empty.
Grid board(const std::vector<std::string>& rows) {
  Grid g;
  g.build(0, 0);
  g.balls_num = 5;
  for (int r = 1; r <= static_cast<int>(rows.size()); ++r)
    for (int c = 1; c <= row_length(r); ++c) {
      const char ch = rows[r - 1][c - 1];
      if (ch == 'B') g.cell(r, c)->color = 0;
      else if (ch != '.') g.cell(r, c)->color = ch - '0';
    }
  return g;
}

int filled(const Grid& g) {
  int n = 0;
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= row_length(r); ++c) n += g.cell(r, c)->color.has_value();
  return n;
}

TEST(BubbleGrid, GeometryAndLevels) {
  Grid g;
  g.build(100, 200);
  EXPECT_DOUBLE_EQ(g.cell(1, 1)->x, 100 - 129.5);
  EXPECT_DOUBLE_EQ(g.cell(2, 1)->x, 100 - 111);
  EXPECT_DOUBLE_EQ(g.cell(11, 8)->y, 200 + 160);
  EXPECT_EQ(g.cell(2, 8), nullptr);
  int cells = 0;
  for (int r = 1; r <= kRows; ++r) cells += row_length(r);
  EXPECT_EQ(cells, 83);
  std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/data/minigames/minigame_bubbles.json");
  const auto levels = nlohmann::json::parse(f)["levels"];
  ASSERT_EQ(levels.size(), 18u);
  EXPECT_EQ(level_row(levels, 1).colors, 2);
  EXPECT_EQ(level_row(levels, 9).colors, 6);
  EXPECT_EQ(level_row(levels, 9).rows, 7);
  for (int L : {18, 19, 40}) {
    EXPECT_EQ(level_row(levels, L).colors, 11);
    EXPECT_EQ(level_row(levels, L).rows, 9);
  }
  engine::Random random(3);
  g.init_start_level(11, 9, random);
  std::map<int, int> seen;
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= row_length(r); ++c)
      if (auto k = g.cell(r, c)->color) ++seen[*k];
      else EXPECT_GT(r, 9);
  EXPECT_EQ(seen.size(), 11u);
}

// Each case: a board, a shot settled at (r, c) of a colour; what pops and what falls.
TEST(BubbleGrid, GroupAndFallTests) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    int r, c, k;
    int popped, fallen;
  };
  const std::vector<Case> cases = {
      {"a pair does not pop", {"22222222", "1......"}, 3, 1, 1, 0, 0},
      {"a dealt group of three and the shot pop four", {"11122222", "......."}, 2, 2, 1, 4, 0},
      {"a bird whose last chain is cut falls and takes its hangers", {"11.22222", "B......", "3......."}, 1, 3, 1, 3, 2},
      {"the bird's bubble joins no group", {"22222222", "1B1...."}, 3, 2, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Grid g = board(c.rows);
    if (!g.cell(c.r, c.c)->color) g.cell(c.r, c.c)->color = c.k;
    const int before = filled(g);
    const bool pops = g.check_bubble_destroy(c.r, c.c, c.k);
    EXPECT_EQ(pops, c.popped > 0);
    if (pops) g.check_bubbles_fall();
    int popped = 0, fallen = 0;
    for (const auto& e : g.removal_list) (e.is_unconnected ? fallen : popped)++;
    EXPECT_EQ(popped, c.popped);
    EXPECT_EQ(fallen, c.fallen);
    if (!pops) {
      EXPECT_EQ(filled(g), before);  // every colour back in its cell
    }
  }
}

TEST(BubbleGrid, TheWalkGoesDownAndSidewaysOnly) {
  // (2, 1) touches (3, 1) and (3, 2), which hang from the top through (2, 3); but it hangs
  // from nothing above it, and the walk never climbs back up: it falls.
  Grid g = board({"..333333", "4.4....", "4444...."});
  g.check_bubbles_fall();
  ASSERT_EQ(g.removal_list.size(), 1u);
  EXPECT_EQ(g.removal_list[0].row, 2);
  EXPECT_EQ(g.removal_list[0].column, 1);
  EXPECT_TRUE(g.removal_list[0].is_unconnected);
  // A bubble held sideways along its row stays.
  Grid side = board({"1.......", "1111111"});
  side.check_bubbles_fall();
  EXPECT_TRUE(side.removal_list.empty());
}

TEST(BubbleGrid, TheBagDropsAGoneColour) {
  Grid g = board({"12121212", "1212121"});
  g.balls_num = 3;
  g.colors_in_play = {1, 2, 3};
  engine::Random random(9);
  g.fill_bubble_row(random);
  EXPECT_EQ(g.color_bag.size(), 9u);
  std::map<int, int> n;
  for (int k : g.color_bag) ++n[k];
  EXPECT_EQ(n, (std::map<int, int>{{1, 3}, {2, 3}, {3, 3}}));
  // Colour 3 is on no cell: a refreshing draw rebuilds the bag from 1 and 2.
  for (int k = 0; k < 30; ++k) {
    auto c = g.calculate_new_index(k == 0, random);
    ASSERT_TRUE(c);
    EXPECT_NE(*c, 3);
  }
  // Nothing left: the draw gives nothing.
  Grid empty = board({"B......."});
  empty.colors_in_play = {1, 2};
  EXPECT_FALSE(empty.calculate_new_index(true, random));
}

TEST(BubbleGrid, SnapTakesTheNearestFreeCellAndTheLaterOnATie) {
  Grid g = board({"11111111"});
  // Straight below the middle of (1, 4) and (1, 5): (2, 4) is nearest.
  auto at = g.get_closest_position(g.cell(2, 4)->x, g.cell(2, 4)->y + 3);
  ASSERT_TRUE(at);
  EXPECT_EQ(*at, std::make_pair(2, 4));
  // Midway between (2, 3) and (2, 4): the right one.
  at = g.get_closest_position((g.cell(2, 3)->x + g.cell(2, 4)->x) / 2, g.cell(2, 3)->y);
  EXPECT_EQ(*at, std::make_pair(2, 4));
  // Equally far from (4, 4) and (5, 5): the lower one.
  at = g.get_closest_position((g.cell(4, 4)->x + g.cell(5, 5)->x) / 2, (g.cell(4, 4)->y + g.cell(5, 5)->y) / 2);
  EXPECT_EQ(*at, std::make_pair(5, 5));
}

}  // namespace
}  // namespace game::minigame_bubbles
