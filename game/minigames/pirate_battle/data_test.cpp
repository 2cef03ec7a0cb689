// Pirate battle's tables and its arithmetic: the shipped file, its faults, the wave rows and
// their growth, the lanes by size, the aim, the power, the scores, the plane interval.
#include "game/minigames/pirate_battle/data.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace game::minigame_pirate_battle {
namespace {

// Exceptions are off in the parse, so an unreadable file gives a discarded value; read_tables then
// reports a fault and the ASSERT on ok() shows it.
Json shipped_doc() {
  std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/data/minigames/minigame_pirate_battle.json");
  return Json::parse(f, nullptr, false);
}

TEST(PirateTables, TheShippedTableAndItsFaults) {
  const Tables t = read_tables(shipped_doc());
  ASSERT_TRUE(t.ok()) << t.error;
  EXPECT_EQ(t.max_lives, 8);
  EXPECT_EQ(t.layers.size(), 38u);
  // The player's ship lies between the eighteenth and the seventeenth depth line.
  const auto at = [&](const std::string& n) { return std::find(t.layers.begin(), t.layers.end(), n) - t.layers.begin(); };
  // These positions matter because layers are added in list order, which decides what is drawn
  // over what.
  EXPECT_EQ(at("ship"), at("line18") + 1);
  EXPECT_EQ(at("line17"), at("ship") + 1);
  EXPECT_EQ(t.palette.size(), 11u);
  EXPECT_EQ(t.plane_poly.size(), 7u);
  EXPECT_EQ(t.kinds[2].sails_masks.size(), 2u);

  for (const char* pointer : {"/waves/rows/4/score", "/waves/rows/2/ships", "/enemy_kinds/1/offset", "/planes/polygons/rope",
                              "/constants/max_lives", "/layers", "/particles/types/Trail/alpha"}) {
    // A fresh copy for each pointer keeps one fault per document. Text stands in for numbers,
    // arrays and a particle setting, so the reader's number and list checks and the kit's own
    // refusal are all reached.
    Json doc = shipped_doc();
    doc[Json::json_pointer(pointer)] = "x";
    const Tables bad = read_tables(doc);
    EXPECT_FALSE(bad.ok()) << pointer;
    EXPECT_NE(bad.error.find("minigame_pirate_battle.json"), std::string::npos) << pointer;
  }
  // A null document is not an object, so the very first lookup fails.
  EXPECT_FALSE(read_tables(Json()).ok());
}

TEST(PirateWaves, RowsMultipliedAndGrownPastTheLast) {
  const Tables t = read_tables(shipped_doc());
  struct Case {
    int wave;
    std::array<int, 3> ships;
    int zeppelins;
    double speed;
    int score;
  };
  // Waves 1 to 11 come from stored rows. Wave 14 is three steps past the last: 30 + 3 * 2 = 36
  // small ships, 20 + 3 = 23 zeppelins, score 15 + 3 = 18, speed still 180.
  for (const Case& c : {Case{1, {8, 4, 0}, 0, 120, 5}, Case{3, {14, 10, 2}, 2, 138, 7}, Case{5, {18, 18, 6}, 4, 150, 6},
                        Case{11, {30, 44, 40}, 20, 180, 15}, Case{12, {32, 46, 42}, 21, 180, 16},
                        Case{14, {36, 50, 46}, 23, 180, 18}}) {
    const WaveRow w = wave_row(t, c.wave);
    EXPECT_EQ(w.ships, c.ships) << c.wave;
    EXPECT_EQ(w.zeppelins, c.zeppelins) << c.wave;
    EXPECT_DOUBLE_EQ(w.speed, c.speed) << c.wave;
    EXPECT_EQ(w.score, c.score) << c.wave;
  }
}

TEST(PirateWaves, LanesBySize) {
  using L = std::array<std::array<int, 2>, 3>;
  EXPECT_EQ(lanes_of({8, 4, 0}), (L{{{1, 8}, {9, 12}, {13, 12}}}));
  // Of 114 ships the running shares of 12 lanes are 3.16, 7.79 and 12, rounded to the ends 3, 8
  // and 12.
  EXPECT_EQ(lanes_of({30, 44, 40}), (L{{{1, 3}, {4, 8}, {9, 12}}}));
  // Two large ships among many small still get a lane of their own.
  const L few = lanes_of({12, 6, 2});
  // The ends here are 7, 11 and 12, so the large ships hold lane 12 alone.
  EXPECT_LE(few[2][0], few[2][1]);
  EXPECT_EQ(few[2][1], 12);
  EXPECT_EQ(few[0][0], 1);
}

TEST(PirateAim, AngleHoldAndPower) {
  // The values 45 and 89 turn to 405 and 449 before the clamp brings both to 380.
  for (auto [raw, want] : std::vector<std::pair<double, double>>{{300, 300}, {10, 370}, {45, 380}, {180, 250}, {89, 380}, {260, 260}})
    EXPECT_DOUBLE_EQ(aim_angle(raw), want) << raw;
  // Passing straight above the pivot leaves the cannon at its limit.
  EXPECT_DOUBLE_EQ(held_angle(250, 380, 20), 250);
  EXPECT_DOUBLE_EQ(held_angle(380, 250, 20), 380);
  // The hold releases for small moves, since 270 is under 255 + 20; and it applies only from a
  // limit, so 300 may go straight to 380.
  EXPECT_DOUBLE_EQ(held_angle(250, 270, 20), 270);
  EXPECT_DOUBLE_EQ(held_angle(300, 380, 20), 380);
  EXPECT_DOUBLE_EQ(shot_power(10), 12);
  EXPECT_DOUBLE_EQ(shot_power(100), 30);
  EXPECT_DOUBLE_EQ(shot_power(400), 30);
}

TEST(PirateScores, ForAWaveScoreOfFive) {
  EXPECT_EQ(ship_points(5, 1, true), 5);
  EXPECT_EQ(ship_points(5, 2, false), 6);
  // 5 * 1.25 * 1.5 = 9.375, rounded down.
  EXPECT_EQ(ship_points(5, 2, true), 9);
  EXPECT_EQ(ship_points(5, 3, false), 7);
  EXPECT_EQ(ship_points(5, 3, true), 11);
  EXPECT_EQ(ball_points(5, 0.3), 2);
  EXPECT_EQ(ball_points(10, 0.3), 3);  // no rounding up of 3.0000000000000004
}

TEST(PiratePlanes, IntervalByWaveAndShapeReadings) {
  struct Case {
    int wave;
    double lo, hi;  // seconds at 60 fps
  };
  // Waves 10 and 11 share their bounds because the divisor has reached its cap of 1.5.
  for (const Case& c : {Case{1, 35.8, 90.9}, Case{5, 30.1, 76.4}, Case{10, 25.1, 63.6}, Case{11, 25.1, 63.6}}) {
    EXPECT_NEAR(plane_interval(1000, c.wave) / 60, c.lo, 0.06) << c.wave;
    EXPECT_NEAR(plane_interval(2000, c.wave) / 60, c.hi, 0.06) << c.wave;
  }
  // The ends 0.7 and 1.2 would read 70 and 120 and are clamped; 0.975 sits on a half step and
  // rounds up to 100.
  for (auto [scale, n] : std::vector<std::pair<double, int>>{{1, 100}, {0.975, 100}, {0.7, 85}, {0.9, 90}, {0.8875, 90}, {1.2, 105}})
    EXPECT_EQ(shape_reading(scale), n) << scale;
}

}  // namespace
}  // namespace game::minigame_pirate_battle
