#pragma once
// The brick breaker's levels: which layout comes next (difficulty tiers, pattern sets drawn
// from bags without repeats), which bricks carry power-ups, and where each brick of a layout
// stands and what it is. Read from data/minigames/minigame_brick_breaker_levels.json.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/random.hpp"

namespace game::minigame_brick_breaker {

struct Tier {
  std::vector<int> possible_levels;  // pattern sets; repeats weight the draw
  std::optional<int> next_difficulty;
  int powerup_max = 0;
  std::vector<int> powerup_colors;
};
// A layout: rows from the top, seven cells each (0 empty, 1 brick, 2 stone).
using Pattern = std::vector<std::vector<int>>;

struct LevelTables {
  std::vector<Tier> tiers;
  std::vector<std::vector<Pattern>> sets;
  bool ok = false;
};
const LevelTables& level_tables();
// Every fault of the levels document, one message each (empty: fine).
std::vector<std::string> validate_levels(const nlohmann::json& doc);

struct PowerupEntry {
  int row = 0, column = 0, colour = 0;
  bool operator==(const PowerupEntry&) const = default;
};
// The leftmost plain brick of each row, top first (colour 0).
std::vector<PowerupEntry> powerup_candidates(const Pattern& pattern);

struct LevelChoice {
  int set = 1, pattern = 1;  // from 1
  std::vector<PowerupEntry> powerups;  // sorted by row
};

// The game's level count, tier and bags, and the draw of the next level.
class LevelPicker {
 public:
  int level = 0, tier = 1;
  std::vector<std::vector<int>> bags;  // per set, the pattern numbers not yet played
  // Refills one set's bag (from 1), or every bag.
  void set_available_levels(std::optional<int> set = std::nullopt);
  // Counts the level, moves up at most one tier and draws the set, the pattern and the
  // power-up bricks.
  LevelChoice next(engine::Random& random);
};

struct BrickCell {
  int row = 0, column = 0;
  std::string brick_name, brick_type;  // "normal", "stone" or "powerup"
  int image_index = 1, stone_count = 0;
  std::string image;  // file name within the game's folder, without ".png"
  double x = 0, y = 0;
};
// The bricks of a layout about the game's centre, row by row, left to right.
std::vector<BrickCell> lay_out(const Pattern& pattern, const std::vector<PowerupEntry>& powerups, double cx, double cy,
                               engine::Random& random);

}  // namespace game::minigame_brick_breaker
