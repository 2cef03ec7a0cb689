// The piano river's row generator over a few thousand seeded rows: the stone's path, the decoys
// by row, the lilies' lanes, the count of tiles that are not water, the stopwatches, the markers.
#include <gtest/gtest.h>

#include "game/minigames/piano_tiles/rows.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::minigame_piano_tiles {
namespace {

using PianoRows = rooms::testing::RoomsTest;

TEST_F(PianoRows, TheDecoyTableKeepsItsListedRowsAndItsFormulas) {
  struct Case {
    int k;
    double t1, t2, t3;
  };
  // The values are whole or half numbers, which a double holds exactly, so they can be compared
  // without a tolerance.
  for (const Case& c : {Case{2, 5, 0, 0}, Case{3, 6, 1, 0}, Case{4, 2, 1, 0}, Case{5, 2.5, 2, 2}, Case{7, 3.5, 0.5, 6},
                        Case{9, 4.5, 1.5, 10}, Case{10, 5, 2, 0.5}, Case{24, 12, 9, 7.5}}) {
    const Decoys d = decoys(c.k);
    EXPECT_EQ(d.t1, c.t1) << c.k;
    EXPECT_EQ(d.t2, c.t2) << c.k;
    EXPECT_EQ(d.t3, c.t3) << c.k;
  }
  // Pairs on both sides of a change: row 10 still gives 2 and row 11 gives 3. Row 5000 shows the
  // cap.
  for (const auto& [row, k] : std::vector<std::pair<int, int>>{{1, 2}, {10, 2}, {11, 3}, {20, 3}, {221, 24}, {5000, 24}})
    EXPECT_EQ(decoy_index(row), k) << row;
}

TEST_F(PianoRows, ThePathAndTheDecoysKeepTheirRulesOverManyGames) {
  for (int game = 1; game <= 8; ++game) {
    // Seeded before the generator is made, because its constructor already draws the first
    // stopwatch.
    h->rt().random().seed(static_cast<std::uint64_t>(game));
    RowGenerator gen(h->rt().random());
    int last_lily_lane = 0, prev = 0, same = 0, since_stopwatch = 0, first_stopwatch = 0;
    for (int i = 1; i <= 500; ++i) {
      const Row r = gen.next(0, 0);
      ASSERT_EQ(r.number, i);
      ASSERT_GE(r.stone_lane, 1);
      ASSERT_LE(r.stone_lane, 4);
      EXPECT_EQ(r.kinds[r.stone_lane - 1], Kind::stone);
      if (prev) {
        EXPECT_LE(std::abs(r.stone_lane - prev), 1) << "game " << game << " row " << i;
        // Counts repeats, not rows: two rows in one lane make 1, and a third would make 2 and
        // fail.
        same = r.stone_lane == prev ? same + 1 : 0;
        EXPECT_LT(same, 2) << "three rows in one lane: game " << game << " row " << i;
      }
      prev = r.stone_lane;
      const int n = r.non_water();
      EXPECT_LE(n, 3) << "never four";
      // Row 141 is the first with k = 16, where the lower limit on filled tiles is above 1 for
      // every draw.
      if (i >= 141) { EXPECT_GE(n, 2) << "never the stone alone from row 141: row " << i; }
      for (int lane = 1; lane <= 4; ++lane) {
        const Kind k = r.kinds[lane - 1];
        // The first ten rows use k = 2, whose second and third thresholds are 0, so the first kind
        // of lily is the one decoy possible.
        if (i <= 10) { EXPECT_TRUE(k != Kind::lily_b && k != Kind::cracked) << "row " << i; }
        if (i == 1) { EXPECT_TRUE(k != Kind::lily_a && k != Kind::lily_b); }
        if (k == Kind::lily_a || k == Kind::lily_b) {
          // Compared with the last lily of either kind, however many rows ago it came.
          EXPECT_NE(lane, last_lily_lane) << "row " << i;
          last_lily_lane = lane;
        }
        const int f = r.frames[lane - 1];
        switch (k) {
          case Kind::stone: EXPECT_TRUE(f >= 1 && f <= 3); break;
          case Kind::cracked: EXPECT_TRUE(f >= 4 && f <= 6); break;
          case Kind::lily_a: EXPECT_TRUE(f == 7 || f == 8); break;
          case Kind::lily_b: EXPECT_TRUE(f == 9 || f == 10); break;
          case Kind::water: EXPECT_EQ(f, 11); break;
        }
      }
      ++since_stopwatch;
      if (r.stopwatch) {
        if (!first_stopwatch) {
          first_stopwatch = i;
          EXPECT_GE(i, 11);
          EXPECT_LE(i, 21);
        } else {
          // i - since_stopwatch is the row of the stopwatch before, which set the range of this
          // gap. After one on row 50 the least gap is 11 + 2 = 13.
          EXPECT_GE(since_stopwatch, 11 + (i - since_stopwatch) / 25) << "row " << i;
          EXPECT_LE(since_stopwatch, 21 + (i - since_stopwatch) / 25 + 1) << "row " << i;
        }
        since_stopwatch = 0;
      }
    }
    EXPECT_TRUE(first_stopwatch) << game;
  }
}

TEST_F(PianoRows, TheMarkersGoOnTheRowsOfTheStoredBestAndLast) {
  RowGenerator gen(h->rt().random());
  for (int i = 1; i <= 30; ++i) {
    // With best and last equal, both markers have to land on the same row.
    const Row r = gen.next(20, 20);
    EXPECT_EQ(r.best_marker, i == 20) << i;
    EXPECT_EQ(r.last_marker, i == 20) << i;
  }
  // A new generator starts again from row 1.
  RowGenerator fresh(h->rt().random());
  for (int i = 1; i <= 5; ++i) {
    const Row r = fresh.next(0, 0);
    EXPECT_FALSE(r.best_marker || r.last_marker) << "0 and 0: no markers";
  }
}

}  // namespace
}  // namespace game::minigame_piano_tiles
