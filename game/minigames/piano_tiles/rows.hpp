#pragma once
// The piano river's rows: which of the four lanes holds the real stone (a path that wanders one
// lane at a time between the banks), which hold decoys (cracked stones, two kinds of lily, more
// of them every ten rows) or water, which rows carry a stopwatch and which the record's markers.
#include <array>
#include <deque>
#include <vector>

#include "engine/core/random.hpp"

namespace game::minigame_piano_tiles {

enum class Kind { stone, lily_a, lily_b, cracked, water };

struct Decoys {
  double t1 = 0, t2 = 0, t3 = 0;
};
// The thresholds for k (2..24) from data/minigames/minigame_piano_tiles.json.
Decoys decoys(int k);
// k = min(ceil(row / 10 + 1), 24).
int decoy_index(int row);

struct Row {
  int number = 0;
  int stone_lane = 0;              // 1..4
  std::array<Kind, 4> kinds{};     // by lane 1..4
  std::array<int, 4> frames{};     // atlas frame by lane
  bool stopwatch = false;
  bool best_marker = false, last_marker = false;
  int non_water() const;
};

class RowGenerator {
 public:
  explicit RowGenerator(engine::Random& rnd);
  // The next row of the game, with the stored record's best and last (in steps).
  Row next(double best, double last);

  int row_number() const { return row_; }
  const std::deque<int>& lanes() const { return history_; }

 private:
  int stone_lane();
  engine::Random& rnd_;
  int row_ = 0;
  std::deque<int> history_;  // newest first
  int until_stopwatch_ = 0;
  int last_lily_lane_ = 0, last_lily_a_ = 0, last_lily_b_ = 0;
};

}  // namespace game::minigame_piano_tiles
