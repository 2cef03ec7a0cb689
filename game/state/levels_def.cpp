/*
 * Loads the level rows on the first request and looks levels up by number, holding out-of-range
 * levels to the ends of the table.
 */
#include "game/state/levels_def.hpp"

#include <algorithm>

#include "game/core/globals.hpp"
#include "game/state/store_defs.hpp"

namespace game::levels_def {
namespace {
using Json = nlohmann::json;
struct Table {
  bool loaded = false;
  std::vector<LevelDef> levels;
};
}  // namespace

const std::vector<LevelDef>& all() {
  Table& t = globals().module<Table>();
  if (!t.loaded) {
    t.loaded = true;
    for (const Json& r : store_defs::load_data("levels_def", Json::array()))
      t.levels.push_back({r.value("xp", 0.0), r.value("coins", 0.0), r.value("diamonds", 0.0)});
  }
  return t.levels;
}

const LevelDef& for_level(int level) {
  static const LevelDef none{};
  const auto& a = all();
  if (a.empty()) return none;
  if (level < 1) level = 1;
  // Level 1 is index 0. With 50 rows, level 60 gives min(60, 50) - 1 = 49, the last row.
  return a[std::min(std::size_t(level), a.size()) - 1];
}

}  // namespace game::levels_def
