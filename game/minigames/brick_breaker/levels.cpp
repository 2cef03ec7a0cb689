/*
 * Turns the levels document into tables and the tables into levels. validate_levels gathers the
 * faults and level_tables pairs it with an unchecked fill, so once ok is set the draw can index
 * the tables freely. LevelPicker::next keeps level, tier and bags between calls, draws a pattern
 * and hands its power-up entries over sorted by row; lay_out depends on that order, as it walks
 * the entries with a single cursor. Set, pattern, row and column numbers count from 1 and are
 * shifted by one wherever they index a vector.
 */
#include "game/minigames/brick_breaker/levels.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/minigames/frame/scene.hpp"

namespace game::minigame_brick_breaker {

namespace {
using Json = nlohmann::json;
constexpr const char* kTable = "data/minigames/minigame_brick_breaker_levels.json";
constexpr int kColumns = 7;
// Row 12 stands at cy + 110, well above the paddle at cy + 180.
constexpr std::size_t kMaxRows = 12;

// random includes both ends, so subtracting 1 gives an index from 0 to n - 1. n must be at least
// 1: an empty list has no index to return.
int pick(engine::Random& random, std::size_t n) { return int(random(1, (long long)n)) - 1; }
}  // namespace

std::vector<std::string> validate_levels(const Json& doc) {
  std::vector<std::string> faults;
  // value() throws on anything but an object, so this case returns before the lookups below.
  if (!doc.is_object()) return {"not an object"};
  const Json tiers = doc.value("tiers", Json());
  const Json sets = doc.value("pattern_sets", Json());
  // A pattern_sets that is not an array counts as no sets, so possible_levels entries then fail
  // their range check too and the pattern loop does not run.
  const std::size_t set_count = sets.is_array() ? sets.size() : 0;
  if (!tiers.is_array() || tiers.size() != 5) faults.push_back("tiers: not five rows");
  else
    for (std::size_t i = 0; i < tiers.size(); ++i) {
      const Json& t = tiers[i];
      const std::string at = "tier " + std::to_string(i + 1) + ": ";
      bool ok = t.is_object() && t.contains("possible_levels") && t["possible_levels"].is_array() && !t["possible_levels"].empty();
      if (ok)
        for (const auto& s : t["possible_levels"]) ok = ok && s.is_number_integer() && s.get<int>() >= 1 && s.get<std::size_t>() <= set_count;
      if (!ok) faults.push_back(at + "possible_levels are not pattern sets");
      if (!t.is_object() || !t.contains("powerup_max") || !t["powerup_max"].is_number_integer()) faults.push_back(at + "no powerup_max");
      bool colours = t.is_object() && t.contains("powerup_colors") && t["powerup_colors"].is_array() && !t["powerup_colors"].empty();
      if (colours)
        for (const auto& c : t["powerup_colors"]) colours = colours && c.is_number_integer() && c.get<int>() >= 4 && c.get<int>() <= 9;
      if (!colours) faults.push_back(at + "powerup_colors are not colours 4 to 9");
      // A missing or null next_difficulty passes; it marks a tier that LevelPicker::next does not
      // leave.
      if (t.is_object() && t.contains("next_difficulty") && !t["next_difficulty"].is_null() && !t["next_difficulty"].is_number_integer())
        faults.push_back(at + "next_difficulty is not a level");
    }
  if (set_count != 3) faults.push_back("pattern_sets: not three sets");
  for (std::size_t s = 0; s < set_count; ++s) {
    const Json& set = sets[s];
    const std::string at = "set " + std::to_string(s + 1);
    if (!set.is_array() || set.empty()) {
      faults.push_back(at + ": no patterns");
      continue;
    }
    // The minimum of ten patterns starts with the second set; the first may be shorter.
    if (s > 0 && set.size() < 10) faults.push_back(at + ": fewer than ten patterns");
    for (std::size_t p = 0; p < set.size(); ++p) {
      const Json& pat = set[p];
      const std::string where = at + " pattern " + std::to_string(p + 1) + ": ";
      if (!pat.is_array() || pat.empty() || pat.size() > kMaxRows) {
        faults.push_back(where + "not 1 to 12 rows");
        continue;
      }
      int bricks = 0;
      bool cells = true, stones = false;
      for (const auto& row : pat) {
        cells = cells && row.is_array() && row.size() == kColumns;
        if (!row.is_array()) continue;
        for (const auto& c : row) {
          cells = cells && c.is_number_integer() && c.get<int>() >= 0 && c.get<int>() <= 2;
          // A wrong number such as 3 still counts as a brick, so it is reported once as a bad cell
          // and not also as a layout without bricks.
          if (c.is_number_integer()) {
            bricks += c.get<int>() != 0;
            stones = stones || c.get<int>() == 2;
          }
        }
      }
      if (!cells) faults.push_back(where + "a row is not seven cells of 0, 1 or 2");
      if (bricks == 0) faults.push_back(where + "no brick");
      if (stones && s == 0) faults.push_back(where + "a stone in the first set");
    }
  }
  return faults;
}

const LevelTables& level_tables() {
  // Indexes the document without tests, so it needs one in which validate_levels found no fault.
  // ok is set last, once tiers and sets are complete.
  const auto fill = [](LevelTables& levels, const Json& doc) {
    for (const auto& t : doc["tiers"]) {
      Tier tier;
      tier.possible_levels = t["possible_levels"].get<std::vector<int>>();
      if (t.contains("next_difficulty") && t["next_difficulty"].is_number_integer()) tier.next_difficulty = t["next_difficulty"].get<int>();
      tier.powerup_max = t["powerup_max"].get<int>();
      tier.powerup_colors = t["powerup_colors"].get<std::vector<int>>();
      levels.tiers.push_back(tier);
    }
    for (const auto& set : doc["pattern_sets"]) levels.sets.push_back(set.get<std::vector<Pattern>>());
    levels.ok = true;
  };
  return minigame_scene::checked_tables<LevelTables>(kTable, "MINIGAME BRICK BREAKER", validate_levels, fill);
}

// Gives at most one entry a row, in row order; rows of stones and gaps add none. For {2, 0, 1, 1,
// 0, 0, 0} as row 3 the find stops at index 2 and gives {3, 3, 0}. next() fills in the colour.
std::vector<PowerupEntry> powerup_candidates(const Pattern& pattern) {
  std::vector<PowerupEntry> out;
  for (std::size_t r = 0; r < pattern.size(); ++r) {
    const auto& row = pattern[r];
    auto it = std::find(row.begin(), row.end(), 1);
    if (it != row.end()) out.push_back({int(r) + 1, int(it - row.begin()) + 1, 0});
  }
  return out;
}

// Clearing before refilling keeps a half-used bag from holding a pattern twice. With a set given,
// the other bags keep what they have left.
void LevelPicker::set_available_levels(std::optional<int> set) {
  const auto& sets = level_tables().sets;
  bags.resize(sets.size());
  for (std::size_t s = 0; s < sets.size(); ++s) {
    if (set && *set != int(s) + 1) continue;
    bags[s].clear();
    for (std::size_t p = 0; p < sets[s].size(); ++p) bags[s].push_back(int(p) + 1);
  }
}

LevelChoice LevelPicker::next(engine::Random& random) {
  const LevelTables& t = level_tables();
  LevelChoice choice;
  // Without tables the default choice goes back, set 1 and pattern 1 with no power-ups, and the
  // level is not counted.
  if (!t.ok) return choice;
  if (bags.size() != t.sets.size()) set_available_levels();
  ++level;
  const Tier& now = t.tiers[std::size_t(tier - 1)];
  // The comparison is strict: with next_difficulty 2, level 2 stays in the tier and level 3 moves
  // up. The row is read again below, so the new tier already applies to this level.
  if (now.next_difficulty && *now.next_difficulty < level && tier < int(t.tiers.size())) ++tier;
  const Tier& row = t.tiers[std::size_t(tier - 1)];
  choice.set = row.possible_levels[std::size_t(pick(random, row.possible_levels.size()))];
  auto& bag = bags[std::size_t(choice.set - 1)];
  const int at = pick(random, bag.size());
  choice.pattern = bag[std::size_t(at)];
  bag.erase(bag.begin() + at);
  if (bag.empty()) set_available_levels(choice.set);  // the one just played may come again at once

  // A powerup_max of 3 gives 2 or 3; a powerup_max of 1 gives 0 or 1, raised to 1. The loop below
  // draws without putting back, so a layout with fewer candidate rows gets fewer.
  const int count = std::max(1, int(random(row.powerup_max - 1, row.powerup_max)));
  auto candidates = powerup_candidates(t.sets[std::size_t(choice.set - 1)][std::size_t(choice.pattern - 1)]);
  for (auto& c : candidates) c.colour = row.powerup_colors[std::size_t(pick(random, row.powerup_colors.size()))];
  for (int i = 0; i < count && !candidates.empty(); ++i) {
    const int k = pick(random, candidates.size());
    choice.powerups.push_back(candidates[std::size_t(k)]);
    candidates.erase(candidates.begin() + k);
  }
  // The draw above leaves the entries in random order. With at most one entry a row, the row alone
  // settles the order.
  std::sort(choice.powerups.begin(), choice.powerups.end(), [](const auto& a, const auto& b) { return a.row < b.row; });
  return choice;
}

std::vector<BrickCell> lay_out(const Pattern& pattern, const std::vector<PowerupEntry>& powerups, double cx, double cy,
                               engine::Random& random) {
  std::vector<BrickCell> out;
  const double n = pattern.empty() ? kColumns : double(pattern.front().size());
  const double y0 = cy - 190;
  // Cursor into powerups. It moves on only when an entry's brick is reached, so the entries must
  // name plain bricks; one for a gap or a stone would hold back those after it.
  std::size_t next = 0;
  for (std::size_t r = 0; r < pattern.size(); ++r)
    for (std::size_t c = 0; c < pattern[r].size(); ++c) {
      const int cell = pattern[r][c];
      if (cell == 0) continue;
      BrickCell b;
      b.row = int(r) + 1;
      b.column = int(c) + 1;
      b.brick_name = "brick_" + std::to_string(b.row) + "_" + std::to_string(b.column);
      // Centres the row on cx: with seven columns, column 1 is at 41 * (1 - 0.5 - 3.5) = -123,
      // column 4 at 0 and column 7 at +123.
      b.x = cx + 41 * (b.column - 0.5 - n / 2);
      b.y = y0 + 25 * b.row;
      if (cell == 2) {
        b.brick_type = "stone";
        b.image_index = 10;
        b.stone_count = random(1, 4) == 4 ? 2 : 1;
        b.image = "brick_10_" + std::to_string(b.stone_count);
      } else if (next < powerups.size() && powerups[next].row == b.row && powerups[next].column == b.column) {
        b.brick_type = "powerup";
        b.image_index = powerups[next].colour;
        b.image = "brick_" + std::to_string(b.image_index);
        ++next;
      } else {
        b.brick_type = "normal";
        b.image_index = int(random(1, 3));
        b.image = "brick_" + std::to_string(b.image_index);
      }
      out.push_back(b);
    }
  return out;
}

}  // namespace game::minigame_brick_breaker
