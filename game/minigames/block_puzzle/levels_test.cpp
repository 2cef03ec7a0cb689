// Block puzzle's rules: the board a level gets, the score table, the level choice with its
// memory, the files and what bad ones give, the scatter and the occupancy it leaves.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "game/core/utils.hpp"
#include "game/minigames/block_puzzle/block_puzzle.hpp"
#include "game/minigames/block_puzzle/levels.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::minigame_block_puzzle {
namespace {

using Rules = rooms::testing::RoomsTest;

TEST(BlockPuzzleBoard, TheCellSideRowsAndColumnsOnTheSmallestScreen) {
  struct Case {
    int n, w;
    double s;
    int R, C;
  };
  for (const Case& c : {Case{5, 5, 27, 10, 17}, Case{5, 4, 27, 10, 16}, Case{9, 6, 275.0 / 12, 12, 20},
                        Case{9, 7, 275.0 / 12, 12, 19}}) {
    const Geometry g = geometry(c.n, 3, c.w, 0, 0, 480, 320);
    EXPECT_DOUBLE_EQ(g.s, c.s) << c.n << " pieces, width " << c.w;
    EXPECT_EQ(g.R, c.R) << c.n;
    EXPECT_EQ(g.C, c.C) << c.n << " width " << c.w;
    EXPECT_EQ((g.C - c.w) % 2, 0) << "the outline stands in the middle";
  }
  // The outline's first row: 1 unless the level takes nearly the whole height.
  EXPECT_EQ(geometry(5, 3, 5, 0, 0, 480, 320).r0, 1);
  EXPECT_EQ(geometry(5, 9, 5, 0, 0, 480, 320).r0, 0);
}

TEST(BlockPuzzleBoard, OccupancyCountsEachPieceAndSolvesAnywhere) {
  Occupancy o;
  o.reset(6, 8);
  // Two pieces overlapping on one cell: picking one up leaves the other's cell taken.
  auto a = o.mark({{1, 1}, {1, 2}});
  auto b = o.mark({{1, 2}, {2, 2}, {0, 9}});
  EXPECT_EQ(b.size(), 2u) << "a cell off the board is not marked";
  EXPECT_EQ(o.count({1, 2}), 2);
  o.unmark(a);
  EXPECT_FALSE(o.free({1, 2}));
  EXPECT_TRUE(o.free({1, 1}));
  o.unmark(b);
  EXPECT_EQ(o.free_cells().size(), 48u);
  // A 2 by 3 rectangle at the bottom right solves; one cell short does not.
  std::vector<Cell> rect;
  for (int r = 5; r <= 6; ++r)
    for (int c = 6; c <= 8; ++c) rect.push_back({r, c});
  auto all = o.mark(rect);
  EXPECT_TRUE(o.solved(2, 3));
  EXPECT_FALSE(o.solved(3, 2)) << "a rectangle of the other shape does not fit";
  o.unmark({{6, 8}});
  EXPECT_FALSE(o.solved(2, 3));
}

TEST_F(Rules, PointsAndBonusesByLevel) {
  struct Case {
    int n, k;
    long long points, bonus;
  };
  for (const Case& c : {Case{5, 1, 100, 30}, Case{5, 2, 105, 32}, Case{5, 3, 110, 33}, Case{10, 1, 750, 525},
                        Case{10, 2, 900, 630}, Case{10, 3, 1050, 735}}) {
    EXPECT_EQ(points(c.n, c.k), c.points) << c.n << " " << c.k;
    EXPECT_EQ(bonus(c.n, c.k), c.bonus) << c.n << " " << c.k;
  }
  struct Step {
    int n;
    double step;
  };
  for (const Step& s : {Step{5, 5}, Step{6, 9}, Step{7, 20}, Step{8, 41}, Step{9, 82}, Step{10, 150}})
    EXPECT_EQ(score_row(s.n)->step(), s.step) << s.n;
  EXPECT_EQ(score_row(4), nullptr);
}

TEST_F(Rules, TheColourListKeepsItsSixAndOneOfEachPairNeverSix) {
  for (int i = 0; i < 50; ++i) {
    const auto list = colour_list(h->rt().random());
    ASSERT_EQ(list.size(), 10u);
    const std::set<int> set(list.begin(), list.end());
    EXPECT_EQ(set.size(), 10u);
    for (int c : {3, 7, 8, 9, 12, 15}) EXPECT_TRUE(set.count(c)) << c;
    EXPECT_FALSE(set.count(6));
    for (auto [a, b] : std::vector<std::pair<int, int>>{{1, 2}, {4, 5}, {10, 11}, {13, 14}})
      EXPECT_EQ(set.count(a) + set.count(b), 1u) << a << "/" << b;
  }
}

TEST_F(Rules, TheLevelChoiceGoesByStagesAndAvoidsTheRecentOnes) {
  auto& rnd = h->rt().random();
  Memory m;
  // The first six levels come from stages 1 to 6 in order.
  for (int k = 1; k <= 6; ++k) {
    const int L = choose_level(5, k, 70, m, rnd);
    EXPECT_GE(L, (k - 1) * 10 + 1) << k;
    EXPECT_LE(L, k * 10) << k;
  }
  // From the seventh on, a stage from 3 to 7.
  std::set<int> stages;
  for (int i = 0; i < 200; ++i) {
    Memory fresh;
    const int L = choose_level(5, 7, 70, fresh, rnd);
    stages.insert((L - 1) / 10 + 1);
  }
  EXPECT_EQ(stages, (std::set<int>{3, 4, 5, 6, 7}));
  // A stage whose every level is in the memory: the 11th draw is played anyway and kept.
  Memory full;
  full[5][1] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const int L = choose_level(5, 1, 70, full, rnd);
  EXPECT_GE(L, 1);
  EXPECT_LE(L, 10);
  EXPECT_EQ(full[5][1].size(), 8u) << "cut to the seven newest, then the new one";
  EXPECT_EQ(full[5][1].back(), L);
  EXPECT_EQ(full[5][1].front(), 4);
  // Few levels never draw stage 0; none at all gives nothing.
  for (int i = 0; i < 50; ++i) {
    Memory few;
    const int l = choose_level(6, 3, 12, few, rnd);
    EXPECT_GE(l, 1);
    EXPECT_LE(l, 12);
  }
  Memory none;
  EXPECT_EQ(choose_level(6, 1, 0, none, rnd), 0);
}

TEST_F(Rules, TheMemoryFileKeepsItsFormAndBadEntriesStartEmpty) {
  Memory m;
  m[5][1] = {3, 4};
  m[7][3] = {25};
  const Json file = memory_to_file(m);
  ASSERT_TRUE(file.is_array());
  ASSERT_EQ(file.size(), 10u);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(file[i].is_null());
  EXPECT_EQ(file[4], Json::parse("[[3,4]]"));
  EXPECT_EQ(file[6], Json::parse("[null,null,[25]]"));
  EXPECT_EQ(memory_from_file(file), memory_from_file(memory_to_file(memory_from_file(file))));
  EXPECT_EQ(memory_from_file(file)[7][3], std::vector<int>{25});
  // Bad shapes: only the bad entries are lost.
  const Json bad = Json::parse(R"([null,null,null,null,[[1,"x"],[12,13]],"no",[[2.5]],null,null,[[91]]])");
  Memory read = memory_from_file(bad);
  EXPECT_FALSE(read[5].count(1));
  EXPECT_EQ(read[5][2], (std::vector<int>{12, 13}));
  EXPECT_TRUE(read[6].empty());
  EXPECT_TRUE(read[7].empty());
  EXPECT_EQ(read[10][1], std::vector<int>{91});
  EXPECT_TRUE(memory_from_file(Json{{"a", 1}}).at(5).empty());
  // Written and read back through the documents folder.
  save_memory(m);
  EXPECT_EQ(load_memory()[5][1], (std::vector<int>{3, 4}));
}

TEST_F(Rules, TheDifficultyIsAWholeNumberOneToSix) {
  struct Case {
    const char* what;
    std::optional<Json> file;
    int difficulty;
  };
  for (const Case& c : {Case{"missing", std::nullopt, 1}, Case{"3", Json{{"difficulty", 3}}, 3},
                        Case{"0", Json{{"difficulty", 0}}, 1}, Case{"7", Json{{"difficulty", 7}}, 1},
                        Case{"2.5", Json{{"difficulty", 2.5}}, 1}, Case{"text", Json{{"difficulty", "3"}}, 1},
                        Case{"a list", Json::array({1, 2}), 1}, Case{"6.0", Json{{"difficulty", 6.0}}, 6}}) {
    std::filesystem::remove(utils::path_for("block_puzzle.json"));
    if (c.file) utils::saveTable(*c.file, "block_puzzle.json");
    EXPECT_EQ(read_difficulty(), c.difficulty) << c.what;
  }
  // A missing file is written with difficulty 1.
  std::filesystem::remove(utils::path_for("block_puzzle.json"));
  read_difficulty();
  EXPECT_EQ((*utils::loadTable("block_puzzle.json"))["difficulty"], 1);
  write_difficulty(4);
  EXPECT_EQ(read_difficulty(), 4);
}

TEST(BlockPuzzleDialog, SliderValuesGiveTheDifficulty) {
  struct Case {
    double v;
    int d;
  };
  for (const Case& c : {Case{0, 1}, Case{10, 1}, Case{10.5, 2}, Case{30, 2}, Case{60, 4}, Case{90, 5}, Case{90.5, 6}, Case{100, 6}})
    EXPECT_EQ(difficulty_of(c.v), c.d) << c.v;
}

TEST_F(Rules, EveryLevelScattersOnTheSmallestScreen) {
  auto& rnd = h->rt().random();
  rnd.seed(43);
  for (int n = 5; n <= 10; ++n) {
    const auto& all = levels(n);
    ASSERT_GE(all.size(), 70u) << n;
    for (std::size_t i = 0; i < all.size(); ++i) {
      const Level& l = all[i];
      const Geometry g = geometry(n, static_cast<int>(l.size()), static_cast<int>(l[0].size()), 0, 0, 480, 320);
      const auto shapes = pieces_of(l, g);
      const Scatter s = scatter(shapes, g, rnd);
      EXPECT_TRUE(s.all_placed) << n << " pieces, level " << i + 1;
      // Nothing lies on the outline after a good scatter.
      for (std::size_t k = 0; k < shapes.size(); ++k)
        for (const auto& c : moved(shapes[k], s.places[k].dr, s.places[k].dc))
          for (const auto& o : shapes) EXPECT_EQ(std::count(o.cells.begin(), o.cells.end(), c), 0) << n << " " << i + 1;
    }
  }
}

TEST_F(Rules, ALevelTooCrowdedToScatterStillLeavesEveryPieceOnTheBoard) {
  // Five strips of 10 by 3 side by side: the outline leaves one column on each side.
  Level l;
  for (int r = 0; r < 10; ++r) {
    std::vector<int> row;
    for (int c = 0; c < 15; ++c) row.push_back(c / 3 + 1);
    l.push_back(row);
  }
  const Geometry g = geometry(5, 10, 15, 0, 0, 480, 320);
  ASSERT_EQ(g.C, 17);
  const auto shapes = pieces_of(l, g);
  const Scatter s = scatter(shapes, g, h->rt().random());
  EXPECT_FALSE(s.all_placed);
  EXPECT_EQ(s.tries, 101);
}

TEST(BlockPuzzleTexts, EveryLanguageHasTheGamesTexts) {
  const std::filesystem::path dir = std::filesystem::path(TOLVY_SOURCE_DIR) / "assets/languages";
  for (const char* lang : {"eng", "deu", "fra", "ita", "por", "ptb", "spa"}) {
    std::ifstream f(dir / (std::string("language_") + lang + ".json"));
    const Json t = Json::parse(f, nullptr, false);
    ASSERT_TRUE(t.is_object()) << lang;
    for (const char* key : {"mng_setup", "mng_difficulty", "mng_easy", "mng_hard", "mng_cnt_question", "mng_game_done",
                            "mng_great", "mng_best_go", "mng_last_go", "mng_new_record", "mng_last_score"})
      EXPECT_TRUE(t.contains(key) && t[key].is_object() && t[key].value("text", "") != "") << lang << " " << key;
  }
}

}  // namespace
}  // namespace game::minigame_block_puzzle
