// Bug connect as the player meets it: chains drawn by a finger on fixture boards, their pops,
// points and blasts; the refill, the colour rule and the reshuffle; levels, bad bugs, the
// bonus, the continue and the clover; the tiles' bursts, lines and sounds.
#include <gtest/gtest.h>

#include <set>

#include "game/minigames/bug_connect/bug_connect.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/test_support.hpp"

namespace game::minigame_bug_connect {
namespace {

using minigame_lib_ui::testing::FrameTest;

// ---- the level record and the points, on the seeded source ----

TEST(BugConnectRules, LevelRecordsKeepTheirRanges) {
  struct Range {
    int level, c0, c1, s0, s1, d0, d1, b0, b1, m0, m1;
  };
  const Range table[] = {
      {1, 2, 2, 1, 1, 10, 10, 16, 17, 8, 8},   {2, 3, 3, 1, 1, 4, 5, 12, 14, 10, 14},
      {3, 3, 3, 1, 1, 3, 5, 13, 16, 10, 16},   {4, 4, 4, 1, 1, 2, 5, 14, 18, 12, 20},
      {5, 4, 4, 1, 2, 2, 5, 14, 20, 12, 22},   {7, 5, 5, 2, 2, 3, 5, 19, 22, 16, 22},
      {8, 3, 5, 2, 2, 1, 5, 19, 24, 12, 22},   {13, 3, 5, 2, 4, 1, 5, 26, 32, 11, 26},
      {18, 3, 5, 2, 4, 1, 5, 31, 32, 11, 26},  {25, 3, 5, 2, 4, 1, 5, 31, 32, 10, 26},
  };
  for (const auto& r : table) {
    engine::Random random(static_cast<std::uint64_t>(r.level) * 7919);
    for (int n = 0; n < 2000; ++n) {
      const auto rec = draw_level_record(r.level, random);
      SCOPED_TRACE("level " + std::to_string(r.level));
      ASSERT_GE(rec.colors, r.c0);
      ASSERT_LE(rec.colors, r.c1);
      ASSERT_GE(rec.spread, r.s0);
      ASSERT_LE(rec.spread, r.s1);
      ASSERT_GE(rec.different, r.d0);
      ASSERT_LE(rec.different, r.d1);
      ASSERT_GE(rec.bugs, r.b0);
      ASSERT_LE(rec.bugs, r.b1);
      ASSERT_GE(rec.moves, r.m0);
      ASSERT_LE(rec.moves, r.m1);
    }
  }
  // Far on, the formula's lowest draw would reach 0 and below: every level keeps one move.
  engine::Random random(130);
  int lowest = 100;
  for (int n = 0; n < 5000; ++n) lowest = std::min(lowest, draw_level_record(130, random).moves);
  EXPECT_EQ(lowest, 1);
}

TEST(BugConnectRules, PicturesAreDealtWithTheirExclusions) {
  engine::Random random(5);
  std::set<std::array<int, 6>> seen;
  for (int n = 0; n < 3000; ++n) {
    const auto p = deal_pictures(random);
    std::set<int> all(p.begin() + 1, p.end());
    ASSERT_EQ(all, (std::set<int>{1, 2, 3, 4, 5}));
    std::set<int> first(p.begin() + 1, p.begin() + 4);
    ASSERT_FALSE(first.count(1) && first.count(3));
    ASSERT_FALSE(first.count(4) && first.count(5));
    seen.insert(p);
  }
  EXPECT_GT(seen.size(), 20u);  // many deals, not one fixed answer
}

TEST(BugConnectRules, PointsOfChainsAndBonus) {
  // P = floor(P0 + T / 10) for the worked examples.
  EXPECT_EQ(std::floor(chain_base_points(3, 1, 2) + 0.3), 1);
  EXPECT_EQ(std::floor(chain_base_points(25, 1, 2) + 2.5), 4);
  EXPECT_EQ(std::floor(chain_base_points(3, 3, 3) + 0.3), 4);
  EXPECT_EQ(std::floor(chain_base_points(6, 3, 3) + 0.6), 5);
  EXPECT_EQ(std::floor(chain_base_points(4, 5, 4) + 1.1), 7);
  const int bonus[] = {21, 22, 24, 25, 27, 29, 31, 33, 35};
  for (int L = 2; L <= 10; ++L) EXPECT_EQ(bonus_per_move(L), bonus[L - 2]) << L;
}

// ---- the game in its scene ----

class BugConnect : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    register_scene(*scenes);
    h->rt().random().seed(11);
    ui = enter("minigame_bug_connect");
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
    ASSERT_TRUE(s);
    game = std::dynamic_pointer_cast<MinigameBugConnect>(s->game().object);
    ASSERT_TRUE(game);
    h->advance(1500);  // the first level is laid out and dropped in
    ASSERT_EQ(game->level, 1);
  }
  void TearDown() override {
    game.reset();
    if (scenes && scenes->current_name() == "minigame_bug_connect") {
      scenes->goto_scene("home_kitchen");
      h->advance(300);
    }
    FrameTest::TearDown();
  }
  // Lays out a board, rows top to bottom: 1 to 5 a fruit, x a bad bug, a to e a power-up of
  // colour 1 to 5 that clears its row, A to E one that clears its column.
  void board(const std::vector<std::string>& rows) {
    ASSERT_EQ(rows.size(), 6u);
    game->bad_count = 0;
    for (int j = 1; j <= 6; ++j)
      for (int i = 1; i <= 8; ++i) {
        const char ch = rows[j - 1][i - 1];
        Tile* t = game->at(i, j);
        int colour = ch == 'x' ? kBad : ch >= 'a' && ch <= 'e' ? ch - 'a' + 1 : ch >= 'A' && ch <= 'E' ? ch - 'A' + 1 : ch - '0';
        const bool power = std::isalpha(static_cast<unsigned char>(ch)) && ch != 'x';
        t->new_bug(colour, power);
        if (power) t->direction = t->original_direction = std::islower(static_cast<unsigned char>(ch)) ? 1 : 2;
      }
    game->bad_mark = game->bad_count;
  }
  void point(int i, int j, double& x, double& y) { game->at(i, j)->local_to_content(0, 0, x, y); }
  // A finger through the cells, one frame a step; lifted unless `hold`.
  void draw(const std::vector<std::pair<int, int>>& cells, bool hold = false) {
    double x, y;
    point(cells[0].first, cells[0].second, x, y);
    h->touch(0, engine::TouchPhase::began, x, y);
    h->frame();
    for (std::size_t k = 1; k < cells.size(); ++k) {
      point(cells[k].first, cells[k].second, x, y);
      h->touch(0, engine::TouchPhase::moved, x, y);
      h->frame();
    }
    if (!hold) {
      h->touch(0, engine::TouchPhase::ended, x, y);
      h->frame();
    }
  }
  int popped() const {
    int n = 0;
    for (int i = 1; i <= 8; ++i)
      for (int j = 1; j <= 6; ++j) n += game->at(i, j)->poped;
    return n;
  }
  int heard(const std::string& name) const {
    return static_cast<int>(std::count(game->sounds_played.begin(), game->sounds_played.end(), name));
  }
  void colours(int c) {
    game->record->colors = c;
    game->record->different = 10;
  }
  MinigameBugConnectPtr game;
};

const std::vector<std::string> kStripes = {
    "12121212", "21212121", "12121212", "21212121", "12121212", "2121212x",
};

TEST_F(BugConnect, FirstLevelHasTwoColoursEightMovesAndOneClumpOfBadBugs) {
  EXPECT_EQ(game->record->colors, 2);
  EXPECT_EQ(game->moves_left, 8);
  EXPECT_GE(game->bad_count, 16);
  EXPECT_LE(game->bad_count, 17);
  // The clump: every bad bug reaches one of the start cells through bad neighbours.
  std::set<std::pair<int, int>> bad;
  for (int i = 1; i <= 8; ++i)
    for (int j = 1; j <= 6; ++j) {
      const int c = game->at(i, j)->color;
      if (c == kBad) bad.insert({i, j});
      else EXPECT_TRUE(c == 1 || c == 2);
    }
  ASSERT_EQ(static_cast<int>(bad.size()), game->bad_count);
  std::set<std::pair<int, int>> seen{*bad.begin()};
  std::vector<std::pair<int, int>> todo{*bad.begin()};
  while (!todo.empty()) {
    auto [i, j] = todo.back();
    todo.pop_back();
    for (int a = -1; a <= 1; ++a)
      for (int b = -1; b <= 1; ++b)
        if (bad.count({i + a, j + b}) && seen.insert({i + a, j + b}).second) todo.push_back({i + a, j + b});
  }
  EXPECT_EQ(seen.size(), bad.size());
  EXPECT_TRUE(game->is_move_possible());
}

TEST_F(BugConnect, ShortChainsStepBackAndTheTileUnderTheFinger) {
  board({"11111111", "22222222", "11111111", "21212121", "13131313", "x2222222"});
  // 19 units from a centre finds nothing; 18.9 finds the tile.
  double cx, cy;
  game->cell_centre(3, 3, cx, cy);
  EXPECT_EQ(game->tile_at(cx + 19, cy), nullptr);
  EXPECT_EQ(game->tile_at(cx + 18.9, cy), game->at(3, 3));
  // Two released: nothing pops and no move is used.
  draw({{1, 1}, {2, 1}});
  h->advance(600);
  EXPECT_EQ(popped(), 0);
  EXPECT_EQ(game->moves_left, 8);
  EXPECT_TRUE(game->chain.empty());
  // Out and back: the last tile and its line leave; a tile two cells off never joins.
  draw({{1, 1}, {2, 1}, {3, 1}, {2, 1}}, true);
  ASSERT_EQ(game->chain.size(), 2u);
  EXPECT_FALSE(game->at(3, 1)->line);
  EXPECT_TRUE(game->at(2, 1)->line);
  double x, y;
  point(4, 1, x, y);
  h->touch(0, engine::TouchPhase::moved, x, y);
  h->frame();
  EXPECT_EQ(game->chain.size(), 2u);
  h->touch(0, engine::TouchPhase::ended, x, y);
  h->frame();
  // A diagonal step joins; a bad bug neither starts nor joins a chain.
  draw({{1, 5}, {2, 4}, {3, 5}}, true);
  EXPECT_EQ(game->chain.size(), 3u);
  EXPECT_EQ(game->at(3, 5)->line->rotation, 45);
  EXPECT_EQ(game->at(2, 4)->line->rotation, 135);
  // Back to two and cancelled: nothing is played.
  double ex, ey;
  point(2, 4, ex, ey);
  h->touch(0, engine::TouchPhase::moved, ex, ey);
  h->frame();
  h->touch(0, engine::TouchPhase::cancelled, ex, ey);
  h->frame();
  EXPECT_TRUE(game->chain.empty());
  draw({{1, 6}, {2, 6}, {3, 6}});
  EXPECT_TRUE(game->chain.empty());
  EXPECT_EQ(game->moves_left, 8);
}

TEST_F(BugConnect, ChainOfThreeOnLevelOnePopsScoresAndUsesAMove) {
  board({"11122222", "22211111", "11122222", "22211111", "11x22222", "22211111"});
  draw({{1, 5}, {2, 5}, {1, 3}});  // (1,3) is out of reach: the chain holds two
  h->advance(100);
  EXPECT_EQ(game->moves_left, 8);
  draw({{1, 5}, {2, 5}, {2, 6}}, true);
  ASSERT_EQ(game->chain.size(), 2u);  // (2,6) is colour 2
  h->touch(0, engine::TouchPhase::ended, 0, 0);
  h->frame();
  draw({{1, 3}, {2, 3}, {3, 3}});
  EXPECT_EQ(game->moves_left, 7);
  EXPECT_TRUE(game->no_touch);
  h->advance(130);
  EXPECT_EQ(popped(), 3);
  EXPECT_EQ(game->per_tile_points, 1);
  EXPECT_EQ(game->score, 3);
  // The bad bug at (3, 5) lies diagonally to nothing popped here and survives.
  EXPECT_EQ(game->at(3, 5)->color, kBad);
  h->advance(1500);
  EXPECT_EQ(popped(), 0);  // refilled
  EXPECT_FALSE(game->no_touch);
}

TEST_F(BugConnect, BadBugsNextToTheChainPopButNotDiagonalOnes) {
  board({"11111111", "2x222222", "1x1x1111", "22222222", "1111x111", "22222222"});
  game->moves_left = 8;
  draw({{1, 3}, {1, 1}});  // not neighbours
  draw({{1, 1}, {2, 1}, {3, 1}});
  h->advance(200);
  // (2,2) lies below (2,1): it pops with its sound; (4,3) is diagonal to nothing of the chain.
  EXPECT_TRUE(game->at(2, 2)->poped);
  EXPECT_EQ(heard("connect_x_bug"), 1);
  EXPECT_EQ(game->at(4, 3)->color, kBad);
  EXPECT_FALSE(game->at(4, 3)->poped);
  EXPECT_EQ(game->score, 4);
}

// Blasts by the power-ups in the chain; each case counts the cells popped.
TEST_F(BugConnect, PowerUpsBlastRowsAndColumnsOfTheLastTile) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    std::vector<std::pair<int, int>> chain;
    int pops;
    std::vector<std::pair<int, int>> must_pop, must_stay;
  };
  const std::vector<Case> cases = {
      {"a row power-up clears the last tile's row",
       {"a1222222", "11222222", "22222222", "22121222", "22222222", "2222x222"},
       {{1, 1}, {1, 2}, {2, 2}},
       3 + 6,
       {{8, 2}},
       {{8, 1}}},
      {"two power-ups clear row and column",
       {"a1222222", "A1222222", "22222222", "22222222", "22222222", "2222x222"},
       {{1, 1}, {1, 2}, {2, 2}},
       3 + 6 + 5,
       {{8, 2}, {2, 6}},
       {{8, 1}}},
      {"a swept row power-up clears its column",
       {"a1222222", "1122222b", "22222222", "22222222", "22222222", "2222x222"},
       {{1, 1}, {1, 2}, {2, 2}},
       3 + 6 + 5,
       {{8, 6}, {8, 1}},
       {{7, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    board(c.rows);
    game->moves_left = 8;
    draw(c.chain);
    h->advance(400);  // every pop, before the refill
    EXPECT_EQ(game->pop_total, c.pops);
    EXPECT_EQ(popped(), c.pops);
    for (auto [i, j] : c.must_pop) EXPECT_TRUE(game->at(i, j)->poped) << i << "," << j;
    for (auto [i, j] : c.must_stay) EXPECT_FALSE(game->at(i, j)->poped) << i << "," << j;
    h->advance(2500);
  }
}

TEST_F(BugConnect, StepBackOffAPowerUpEndsPowerUpMode) {
  board({"11122222", "1a122222", "22222222", "22222222", "22222222", "22222222"});
  draw({{1, 1}, {2, 2}}, true);
  EXPECT_TRUE(game->power_up_mode);
  // The preview lights the row of the last tile.
  EXPECT_TRUE(game->items["glow_82"]->is_visible);
  double x, y;
  point(1, 1, x, y);
  h->touch(0, engine::TouchPhase::moved, x, y);
  h->frame();
  EXPECT_FALSE(game->power_up_mode);
  EXPECT_FALSE(game->items["glow_82"]->is_visible);
  EXPECT_FALSE(game->at(1, 1)->shine_running());
  EXPECT_NEAR(game->at(1, 1)->glow_image()->alpha, 0.5, 1e-9);
  h->touch(0, engine::TouchPhase::ended, x, y);
  h->frame();
  EXPECT_TRUE(game->at(2, 2)->shine_running());  // a power-up keeps its look
}

// Level 5 with four colours: a chain of four down column 3 to (3, 4) with a row power-up in
// it. Pops at 30 to 270 ms, the refill at 520 ms.
TEST_F(BugConnect, LevelFiveTimingsAndPoints) {
  game->level = 5;
  colours(4);
  board({"12341234", "23c12341", "34312342", "41323413", "12341234", "2341234x"});
  game->moves_left = 8;
  const double before = game->score;
  draw({{3, 1}, {3, 2}, {3, 3}, {3, 4}});
  EXPECT_NEAR(game->base_points, 2 + 4 / 6.0 + 2.5 + 0.8, 1e-9);
  h->frame();
  EXPECT_EQ(popped(), 0);
  h->advance(110);  // about 135 ms: the four chain tiles
  EXPECT_EQ(popped(), 4);
  EXPECT_EQ(game->per_tile_points, 7);
  h->advance(140);  // about 275 ms: all eleven
  EXPECT_EQ(popped(), 11);
  EXPECT_EQ(game->score - before, 77);
  EXPECT_TRUE(game->at(8, 4)->poped);
  h->advance(230);  // about 505 ms: not refilled yet
  EXPECT_EQ(popped(), 11);
  h->advance(40);
  EXPECT_EQ(popped(), 0);
}

TEST_F(BugConnect, LongChainsAddAMoveAboveOrderTwenty) {
  for (int length : {20, 21}) {
    SCOPED_TRACE(length);
    board({"11111111", "11111111", "11111111", "22222222", "22222222", "2222222x"});
    game->moves_left = 8;
    std::vector<std::pair<int, int>> cells;
    for (int k = 0; k < length; ++k) {
      const int row = k / 8 + 1, col = row % 2 ? k % 8 + 1 : 8 - k % 8;
      cells.push_back({col, row});
    }
    draw(cells);
    EXPECT_EQ(game->moves_left, 7);
    h->advance(length * 30 + 260);
    EXPECT_EQ(game->moves_left, length > 20 ? 8 : 7);
    EXPECT_EQ(game->moves_max.value_or(0), 8);
    h->advance(3000);
  }
}

TEST_F(BugConnect, RefillFallsAndLandingSounds) {
  board({"12121212", "21212121", "12121212", "11121212", "12121212", "2121212x"});
  game->moves_left = 8;
  // (1,4), (1,5), (2,4): column 1 loses rows 4 and 5, column 2 row 4; the other columns stay.
  draw({{1, 4}, {1, 5}, {2, 4}});
  h->advance(300);
  Tile* above = game->at(1, 3);
  double y0 = above->y;
  ASSERT_EQ(above->name, "tile_1_3");
  h->advance(60);  // the refill begins
  Tile* fallen = game->at(1, 5);
  EXPECT_EQ(fallen, above);
  EXPECT_EQ(fallen->name, "tile_1_5");
  h->advance(2000);
  EXPECT_NEAR(fallen->y - y0, 2 * kPitch, 1e-6);
  EXPECT_EQ(heard("connect_new_bug"), 2);  // two moving columns
  // A lone top pop: the new tile falls one pitch and nothing lands with a sound.
  board({"11121212", "21212121", "12121212", "21212121", "12121212", "2121212x"});
  game->moves_left = 8;
  const int sounds = heard("connect_new_bug");
  draw({{1, 1}, {2, 1}, {3, 1}});
  h->advance(400);
  Tile* fresh = game->at(1, 1);
  double y_new = fresh->y, cx, cy;
  game->cell_centre(1, 1, cx, cy);
  EXPECT_NEAR(cy - y_new, kPitch, 1e-6);
  h->advance(2000);
  EXPECT_EQ(heard("connect_new_bug"), sounds);
}

TEST_F(BugConnect, ColourRuleByCap) {
  colours(3);
  board({"11111111", "11111111", "11111111", "22222222", "33333333", "33333333"});
  // Around (4, 4): 3 of colour 1, 3 of 2, 3 of 3; cap 1 takes any. Around (4, 2): only 1s.
  std::map<int, int> near_ones;
  for (int n = 0; n < 300; ++n) ++near_ones[game->pick_color(4, 2, 1)];
  EXPECT_EQ(near_ones[1], 0);
  EXPECT_GT(near_ones[2], 100);
  EXPECT_GT(near_ones[3], 100);
  std::map<int, int> open;
  for (int n = 0; n < 3000; ++n) ++open[game->pick_color(4, 2, 10)];
  for (int c = 1; c <= 3; ++c) EXPECT_NEAR(open[c], 1000, 120) << c;
}

TEST_F(BugConnect, ReshuffleRearrangesOrRecolours) {
  colours(5);
  // No chain: each colour thrice or more, kept apart → rearranged, the colours' counts kept.
  board({"12345123", "45123451", "23451234", "51234512", "34512345", "xxxxxxxx"});
  ASSERT_FALSE(game->is_move_possible());
  ASSERT_TRUE(game->has_three_of_a_color());
  auto count = [this] {
    std::map<int, int> n;
    for (int i = 1; i <= 8; ++i)
      for (int j = 1; j <= 6; ++j) ++n[game->at(i, j)->color];
    return n;
  };
  const auto before = count();
  game->shuffle_bugs();
  h->advance(850);
  EXPECT_TRUE(game->is_move_possible());
  EXPECT_EQ(count(), before);
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(game->at(i, 6)->color, kBad);
  h->advance(1000);
  // Fewer than three of every colour → re-coloured.
  board({"12345xxx", "xxxxxxxx", "12345xxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx"});
  ASSERT_FALSE(game->has_three_of_a_color());
  game->shuffle_bugs();
  h->advance(850);
  EXPECT_GT(game->shuffle_tries, 0);
  h->advance(1000);
}

TEST_F(BugConnect, AFailingRegenerationEasesTheLevel) {
  colours(5);
  game->record->different = 1;
  // Eight lone fruits among bad bugs never make a chain: every try fails and eases the level.
  board({"1xxxxxx2", "xxxxxxxx", "3xxxxxx4", "xxxxxxxx", "5xxxx1xx", "xx2xxx3x"});
  game->shuffle_bugs(true);
  h->advance(850);
  EXPECT_EQ(game->shuffle_tries, 101);
  EXPECT_EQ(game->record->different, 1 + 10);
  EXPECT_EQ(game->record->colors, 5 - 3);
  h->advance(1600);
  EXPECT_EQ(ui->current_state, "continue");  // and the game ends
}

TEST_F(BugConnect, TooManyBadBugsEndTheGameWithoutAReshuffle) {
  board({"12xxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx"});
  ASSERT_EQ(game->bad_count, 46);
  const int shuffles = heard("connect_shuffle");
  game->shuffle_bugs();
  h->advance(300);
  EXPECT_EQ(heard("connect_shuffle"), shuffles);
  EXPECT_TRUE(game->no_touch);
  h->advance(1000);
  EXPECT_EQ(ui->current_state, "continue");
}

TEST_F(BugConnect, WinningWithMovesLeftPaysTheBonusThenTheNextLevel) {
  board({"11122222", "22211111", "11122222", "22211111", "11122222", "x2211111"});
  game->moves_left = 10;
  game->moves_max = 10;
  const double before = game->score;
  draw({{1, 5}, {2, 5}, {3, 5}});  // (1,6) is the last bad bug: it pops below (1,5)
  ASSERT_EQ(game->moves_left, 9);
  for (int n = 0; n < 300 && game->level == 1; ++n) h->frame();
  ASSERT_EQ(game->level, 2);
  const double at_win = game->score;
  EXPECT_EQ(at_win - before, 4);
  h->advance(9 * 267 + 20);  // nine ticks, each on the frame due
  EXPECT_EQ(heard("connect_left_moves"), 9);
  EXPECT_EQ(game->score - at_win, 9 * 21);
  EXPECT_EQ(game->moves_left, 0);
  int power = 0;
  for (int i = 1; i <= 8; ++i)
    for (int j = 1; j <= 6; ++j) power += game->at(i, j)->shines;
  EXPECT_EQ(power, 2);
  EXPECT_EQ(game->record->colors, 2);  // still the old record
  h->advance(9 * 275 + 100 - (9 * 267 + 20) + 30);
  EXPECT_EQ(game->record->colors, 3);
  EXPECT_EQ(ui->level, 2);
}

TEST_F(BugConnect, OutOfMovesEndsAndAContinueGivesEightMoves) {
  board({"11122222", "22211111", "11122222", "22211111", "11122222", "xx211111"});
  game->moves_left = 1;
  draw({{1, 1}, {2, 1}, {3, 1}});
  h->advance(3000);
  EXPECT_EQ(game->moves_left, 0);
  EXPECT_EQ(ui->current_state, "continue");
  game->continue_callback();
  EXPECT_EQ(game->moves_left, 8);
  EXPECT_EQ(game->bad_count, 0);  // both bad bugs lay next to a column's lowest fruit
}

TEST_F(BugConnect, CloverGivesOneMoveOnce) {
  auto clover = game->items["4clover"];
  const auto b = clover->content_bounds();
  const int before = game->moves_left;
  h->tap((b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2);
  h->advance(300);
  EXPECT_EQ(game->moves_left, before + 1);
  EXPECT_EQ(game->moves_max.value_or(0), before + 1);  // taken with the bar full
  EXPECT_EQ(heard("block_hint"), 1);
  h->tap((b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2);
  h->advance(300);
  EXPECT_EQ(game->moves_left, before + 1);
}

TEST_F(BugConnect, LeavingReportsTheClover) {
  record_analytics();
  game->score = 5;
  scenes->goto_scene("home_kitchen");
  h->advance(300);
  auto sent = analytics("minigame_easter_egg");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["claimed"], 0);
}

TEST_F(BugConnect, BurstSheetsAndPowerUpSounds) {
  // Colour 3 bursts from the second sheet; the others from the first.
  colours(3);
  board({"33322222", "22211111", "11122222", "22211111", "11122222", "x2211111"});
  game->moves_left = 8;
  draw({{1, 1}, {2, 1}, {3, 1}});
  h->advance(120);
  int from_b = 0;
  for (const auto& [key, node] : game->items)
    if (auto s = std::dynamic_pointer_cast<engine::display::Sprite>(node); s && s->name == "burst" && s->is_visible)
      from_b += s->sheet->file.find("seed_particles_2") != std::string::npos;
  EXPECT_EQ(from_b, 3);
  h->advance(2500);
  // A chain along row 1 and back along row 2 with a column power-up in it: the last tile's
  // column sweeps a row power-up in row 4, which clears its row. T = chain + 4 + 7.
  for (int length : {13, 14}) {
    SCOPED_TRACE(length);
    colours(2);
    const int last = 8 - (length - 8) + 1;
    std::string row4 = "22222222";
    row4[last - 1] = 'b';
    board({"A1111111", "11111111", "22222222", row4, "22222222", "2222222x"});
    game->moves_left = 8;
    std::vector<std::pair<int, int>> chain;
    for (int i = 1; i <= 8; ++i) chain.push_back({i, 1});
    for (int i = 8; i >= last; --i) chain.push_back({i, 2});
    const int ex = heard("connect_ex_power"), boom = heard("connect_explosion"), bonus = heard("connect_bonus");
    draw(chain);
    h->advance(40 * 30);
    EXPECT_EQ(game->pop_total, length + 11);
    EXPECT_EQ(heard("connect_ex_power") - ex, length + 11 < 25 ? 1 : 0);
    EXPECT_EQ(heard("connect_bonus"), bonus);          // the last tile is no power-up
    EXPECT_EQ(heard("connect_explosion") - boom, length - 1);  // the last one, in power-up mode, is silent
    h->advance(2500);
  }
}

TEST_F(BugConnect, PitchOfTheChainSoundFollowsTheSetting) {
  for (bool allowed : {true, false}) {
    SCOPED_TRACE(allowed);
    board({"11111111", "22222222", "11111111", "22222222", "11111111", "2222222x"});
    game->moves_left = 8;
    g->zerilo_settings["allow_pitch"] = allowed;
    game->pitches_asked.clear();
    draw({{1, 1}, {2, 1}, {3, 1}});
    std::vector<double> pitches;
    for (const auto& [name, p] : game->pitches_asked)
      if (name == "connect_bug_glow") pitches.push_back(p);
    ASSERT_EQ(pitches.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(pitches[k], allowed ? 0.8 + (k + 1) / 5.0 : 1.0, 1e-9);
    h->advance(3000);
  }
}

TEST_F(BugConnect, PauseFreezesAMoveWhereItStood) {
  board({"11122222", "22211111", "11122222", "22211111", "11122222", "x2211111"});
  game->moves_left = 8;
  draw({{1, 1}, {2, 1}, {3, 1}});
  h->advance(40);
  EXPECT_EQ(popped(), 1);
  game->pause_callback();
  h->advance(2000);
  EXPECT_EQ(popped(), 1);
  game->pause_callback();
  h->advance(80);
  EXPECT_EQ(popped(), 3);
}

}  // namespace
}  // namespace game::minigame_bug_connect
