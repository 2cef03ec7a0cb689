// The brick breaker's levels: tiers by level number, bags without repeats within a pass,
// power-up bricks and their candidates, the brick layout, and the authored pattern sets.
#include "game/minigames/brick_breaker/levels.hpp"

#include <gtest/gtest.h>

#include <set>

#include "game/core/core_test_support.hpp"
#include "game/core/utils.hpp"

namespace game::minigame_brick_breaker {
namespace {

using Json = nlohmann::json;
class Levels : public testing::CoreTest {};

// Every case spoils a fresh copy of the good document in one way and expects exactly one message,
// so a check that sets off a second one fails here too.
TEST_F(Levels, TheTableLoadsAndFaultsAreNamed) {
  auto doc = utils::loadTable("data/minigames/minigame_brick_breaker_levels.json", utils::Base::resource);
  ASSERT_TRUE(doc) << "data/minigames/minigame_brick_breaker_levels.json";
  EXPECT_EQ(validate_levels(*doc), std::vector<std::string>{});
  ASSERT_TRUE(level_tables().ok);
  EXPECT_EQ(level_tables().sets[0].size(), 15u);
  struct Bad {
    const char* what;
    std::function<void(Json&)> spoil;
  } cases[] = {
      {"a row of six", [](Json& d) { d["pattern_sets"][1][0][0] = {1, 1, 1, 1, 1, 1}; }},
      {"a cell of 3", [](Json& d) { d["pattern_sets"][2][0][0][0] = 3; }},
      {"thirteen rows", [](Json& d) { d["pattern_sets"][1][1] = Json::array(); for (int i = 0; i < 13; ++i) d["pattern_sets"][1][1].push_back({1, 0, 0, 0, 0, 0, 0}); }},
      {"no brick", [](Json& d) { d["pattern_sets"][2][1] = {{0, 0, 0, 0, 0, 0, 0}}; }},
      {"a stone in set 1", [](Json& d) { d["pattern_sets"][0][0][1][3] = 2; }},
      {"nine patterns", [](Json& d) { d["pattern_sets"][1] = Json(std::vector<Json>(d["pattern_sets"][1].begin(), d["pattern_sets"][1].begin() + 9)); }},
  };
  for (const auto& c : cases) {
    Json d = *doc;
    c.spoil(d);
    EXPECT_EQ(validate_levels(d).size(), 1u) << c.what;
  }
}

TEST_F(Levels, TiersFollowTheLevelNumberOneStepALevel) {
  LevelPicker p;
  p.set_available_levels();
  // Tier expected at levels 1 to 20, indexed by level - 1. The first 2 stands at level 3 and shows
  // that a step up already counts for the level being drawn.
  const int want[] = {1, 1, 2, 2, 2, 3, 3, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
  std::set<int> sets_seen;
  for (int level = 1; level <= 20; ++level) {
    const LevelChoice c = p.next(rt_->random());
    EXPECT_EQ(p.level, level);
    EXPECT_EQ(p.tier, want[level - 1]) << level;
    if (level <= 2) { EXPECT_EQ(c.set, 1); }
    if (level >= 11) { EXPECT_EQ(c.set, 3); }
    // The max mirrors the clamp in next(), which asks for at least one power-up even when
    // powerup_max is 0.
    EXPECT_LE(int(c.powerups.size()), std::max(1, level_tables().tiers[std::size_t(p.tier - 1)].powerup_max));
    EXPECT_TRUE(std::is_sorted(c.powerups.begin(), c.powerups.end(), [](auto& a, auto& b) { return a.row < b.row; }));
    if (level == 1) { EXPECT_EQ(c.powerups.size(), 1u) << "level 1 always has one power-up brick"; }
  }
}

TEST_F(Levels, ABagPlaysEachPatternOnceAPassAndMayRepeatAfterARefill) {
  // Kept in tier 1, every draw comes from set 1.
  LevelPicker q;
  q.set_available_levels();
  std::multiset<int> once;
  // next() raises the level by one, so both fields are set back before each draw; otherwise the
  // third draw would move to tier 2 and could take from another set's bag.
  for (int i = 0; i < 15; ++i) {
    q.level = 0;
    q.tier = 1;
    once.insert(q.next(rt_->random()).pattern);
  }
  EXPECT_EQ(once.size(), 15u);
  // A std::set drops duplicates, so 15 distinct values from 15 draws mean that each pattern came
  // once.
  EXPECT_EQ(std::set<int>(once.begin(), once.end()).size(), 15u) << "no repeat within one pass";
  EXPECT_EQ(q.bags[0].size(), 15u) << "refilled at once when empty";
  // Refilled, the pattern just played may be drawn at once: it is in the bag again.
  q.bags[0] = {4};
  q.level = 0;
  q.tier = 1;
  EXPECT_EQ(q.next(rt_->random()).pattern, 4);
  EXPECT_EQ(q.bags[0].size(), 15u);
  EXPECT_TRUE(std::find(q.bags[0].begin(), q.bags[0].end(), 4) != q.bags[0].end());
}

TEST_F(Levels, CandidatesAreTheLeftmostPlainBrickOfEachRow) {
  const Pattern p = {{0, 0, 0, 0, 0, 0, 0}, {2, 2, 0, 2, 0, 0, 0}, {2, 0, 1, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 1}};
  // Row 1 is empty and row 2 holds only stones, so neither gives an entry; row 3 passes over its
  // stone in column 1.
  EXPECT_EQ(powerup_candidates(p), (std::vector<PowerupEntry>{{3, 3, 0}, {4, 7, 0}}));
  EXPECT_TRUE(powerup_candidates({{2, 2, 2, 0, 0, 0, 0}}).empty());
}

TEST_F(Levels, BricksStandOnTheGridAndStonesCount) {
  const Pattern p = {{1, 0, 0, 0, 0, 0, 2}, {0, 0, 0, 1, 0, 0, 0}};
  // The entry names row 2, column 4 and colour 7, which turns the third brick into the power-up.
  const auto bricks = lay_out(p, {{2, 4, 7}}, 160, 240, rt_->random());
  ASSERT_EQ(bricks.size(), 3u) << "stones count among the level's bricks";
  EXPECT_EQ(bricks[0].brick_name, "brick_1_1");
  // Column 1 of seven gives 41 * (1 - 0.5 - 3.5) = -123. Row 1 gives -190 + 25 = -165, and row 2
  // further down gives -140.
  EXPECT_DOUBLE_EQ(bricks[0].x, 160 - 123);
  EXPECT_DOUBLE_EQ(bricks[0].y, 240 - 165);
  EXPECT_EQ(bricks[0].brick_type, "normal");
  EXPECT_GE(bricks[0].image_index, 1);
  EXPECT_LE(bricks[0].image_index, 3);
  EXPECT_EQ(bricks[1].brick_type, "stone");
  EXPECT_DOUBLE_EQ(bricks[1].x, 160 + 123);
  EXPECT_EQ(bricks[1].image, "brick_10_" + std::to_string(bricks[1].stone_count));
  EXPECT_EQ(bricks[2].brick_type, "powerup");
  EXPECT_EQ(bricks[2].image, "brick_7");
  EXPECT_DOUBLE_EQ(bricks[2].y, 240 - 140);
  // One stone in four starts cracked.
  int cracked = 0;
  // One in four gives about 100 of 400, with a standard deviation near 8.7. The limits of 60 and
  // 140 lie more than four deviations away, so failing by chance is very rare.
  for (int i = 0; i < 400; ++i) cracked += lay_out({{2, 0, 0, 0, 0, 0, 0}}, {}, 0, 0, rt_->random())[0].stone_count == 2;
  EXPECT_GT(cracked, 60);
  EXPECT_LT(cracked, 140);
}

}  // namespace
}  // namespace game::minigame_brick_breaker
