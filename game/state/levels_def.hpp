#pragma once
// What each level takes and gives, loaded once from assets/data/ when first asked.
#include <vector>

namespace game::levels_def {

struct LevelDef {
  double xp = 0;
  double coins = 0;
  double diamonds = 0;
};

const std::vector<LevelDef>& all();
// The row of a level; levels above the table use its last row.
const LevelDef& for_level(int level);

}  // namespace game::levels_def
