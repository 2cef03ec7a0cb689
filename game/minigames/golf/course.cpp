/*
 * Checks golf's JSON table and plans holes as plain data, without touching pictures or physics.
 * read_tables keeps the first fault it meets in the returned error, with the table's path in
 * front, and leaves it to the caller to test that. plan_hole draws one hole step by step through
 * the supplied draw function, so the same draws from the same walk give the same hole. The walk
 * carries the ground's height from one hole to the next, and the geometry functions at the end
 * turn columns and steps into view coordinates.
 */
#include "game/minigames/golf/course.hpp"

#include <algorithm>
#include <cmath>

#include "game/minigames/frame/scene.hpp"

namespace game::minigame_golf {

namespace {

using Json = nlohmann::json;

constexpr const char* kTable = "data/minigames/minigame_golf.json";
constexpr const char* kPrefix = "MINIGAME GOLF";

// On a missing key or a value that is not a number, out keeps what it held, so the struct's
// default stays in place.
bool number(const Json& row, const char* key, double& out) {
  auto it = row.find(key);
  if (it == row.end() || !it->is_number()) return false;
  out = it->get<double>();
  return true;
}

// Accepts only JSON integers: 3 passes, while 3.0 is stored as a float and is refused.
bool whole(const Json& row, const char* key, int& out) {
  auto it = row.find(key);
  if (it == row.end() || !it->is_number_integer()) return false;
  out = it->get<int>();
  return true;
}

// Rows numbered 1 to n by `key`, in order.
template <class Row, class Read>
void read_rows(const Json& doc, const char* list, const char* key, std::size_t n, std::vector<Row>& out, std::string& error,
               Read read) {
  // The conditional yields a temporary whose life the reference extends. A missing list becomes a
  // null value, which then fails the array test below.
  const Json& rows = doc.contains(list) ? doc[list] : Json();
  if (!rows.is_array() || rows.size() != n) {
    if (error.empty()) error = std::string(list) + " is not a list of " + std::to_string(n) + " rows";
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    Row r;
    int k = 0;
    // The key must equal the row's place, because the rest of the game finds kind k at index k - 1
    // without searching.
    if (!rows[i].is_object() || !whole(rows[i], key, k) || k != static_cast<int>(i + 1) || !read(rows[i], r)) {
      if (error.empty()) error = std::string(list) + " row " + std::to_string(i + 1) + " is incomplete or out of order";
      return;
    }
    out.push_back(r);
  }
}

}  // namespace

Tables read_tables(const Json& doc) {
  Tables t;
  if (!doc.is_object() || doc.empty()) {
    t.error = std::string(kTable) + ": missing or not an object";
    return t;
  }
  std::string e;
  const Json& layouts = doc.contains("layouts") ? doc["layouts"] : Json();
  for (auto [name, out] : {std::pair<const char*, Layout*>{"normal", &t.normal}, {"wide", &t.wide}}) {
    const Json& l = layouts.is_object() && layouts.contains(name) ? layouts[name] : Json();
    int columns = 0;
    // The course must be exactly as wide as its 20 columns, for example 20 * 28.5 = 570. A new
    // hole is built one course width to the right, so its column 1 then meets the old column 20
    // without a gap.
    if (!l.is_object() || !whole(l, "columns", columns) || columns != kColumns || !number(l, "course_width", out->course_width) ||
        !number(l, "column_width", out->column_width) || !number(l, "column_shift", out->column_shift) ||
        !number(l, "lip_widening", out->lip_widening) || !number(l, "step_height", out->step_height) ||
        !number(l, "pet_offset_x", out->pet_offset_x) ||
        std::abs(out->course_width - kColumns * out->column_width) > 1e-9)
      if (e.empty()) e = std::string("layout ") + name + " is incomplete";
  }
  // Both chances are compared with a draw from 1 to 10: 0 never happens, 3 happens three times in
  // ten and 10 happens every time.
  read_rows(doc, "tiers", "tier", 5, t.tiers, e, [](const Json& r, Tier& o) {
    return whole(r, "hill", o.hill) && whole(r, "wind", o.wind) && o.hill >= 0 && o.hill <= 10 && o.wind >= 0 && o.wind <= 10;
  });
  read_rows(doc, "cactus_kinds", "kind", 5, t.cacti, e, [](const Json& r, CactusKind& o) {
    return number(r, "width", o.width) && number(r, "height", o.height) && number(r, "shadow_width", o.shadow_width) &&
           number(r, "offset_x", o.offset_x) && number(r, "mirrored_offset_x", o.mirrored_offset_x);
  });
  // Sizes must be above zero because the game lays hills and rocks along the view by stepping on
  // by their widths.
  auto size = [](const Json& r, Size& o) {
    return number(r, "width", o.width) && number(r, "height", o.height) && o.width > 0 && o.height > 0;
  };
  read_rows(doc, "hills", "kind", 4, t.hills, e, size);
  read_rows(doc, "rocks", "kind", 6, t.rocks, e, size);
  const Json& s = doc.contains("scoring") ? doc["scoring"] : Json();
  auto points = [&](const char* kind, int& out) {
    if (!s.is_object() || !s.contains(kind) || !s[kind].is_object() || !whole(s[kind], "points", out))
      if (e.empty()) e = std::string("scoring has no points for ") + kind;
  };
  points("star", t.star_points);
  points("hole", t.hole_points);
  points("hole_in_one", t.hole_in_one_points);
  // increase_score takes the hole number modulo this value, so zero must not get through.
  if (s.is_object() && s.contains("hole") && s["hole"].is_object() &&
      (!whole(s["hole"], "multiplier_every", t.multiplier_every) || t.multiplier_every < 1))
    if (e.empty()) e = "scoring: multiplier_every is not a whole number above 0";
  const Json& d = doc.contains("delays") ? doc["delays"] : Json();
  Delays& dl = t.delays;
  for (auto [key, out] : {std::pair<const char*, double*>{"wind_delay", &dl.wind_delay}, {"bonus_score_delay", &dl.bonus_score_delay},
                          {"next_level_delay", &dl.next_level_delay}, {"game_respawn_delay", &dl.game_respawn_delay},
                          {"slide", &dl.slide}, {"retry_bubble_wait", &dl.retry_bubble_wait}})
    if (!d.is_object() || !number(d, key, *out) || *out < 0)
      if (e.empty()) e = std::string("delays: ") + key + " is missing";
  if (!e.empty()) t.error = std::string(kTable) + ": " + e;
  return t;
}

const Tables& tables() {
  return minigame_scene::cached_tables<Tables>(kTable, kPrefix, [](const Json& doc) { return read_tables(doc); });
}

// A visible width of exactly 570 still gets the normal layout.
const Layout& layout_for(const Tables& t, double visible_width) { return visible_width > 570 ? t.wide : t.normal; }

// The order of the draws is part of the result: adding, dropping or moving one changes everything
// drawn after it for a given seed.
HolePlan plan_hole(const Tables& t, int hole, int m, Walk& walk, const Draw& draw) {
  HolePlan p;
  // Multipliers above 5 stay on the last tier. The wind's strength further down uses m itself, not
  // the clamped tier.
  const Tier& tier = t.tiers[static_cast<std::size_t>(std::clamp(m, 1, 5) - 1)];
  // 1. Windy or calm.
  p.windy = draw(1, 10) <= tier.wind;
  // 2. The height walk, column by column.
  bool flat_near_cup = false;
  std::vector<int> candidates;
  for (int i = 1; i <= kColumns; ++i) {
    // Hole 1 gets chance 0 and stays flat, hole 2 gets 1 in 10, and from hole 3 on the tier
    // decides.
    const int hill = hole <= 2 ? hole - 1 : tier.hill;
    const bool may_change = draw(1, 10) <= hill;
    // The previous column's slope rules out the opposite slope right after it, so a rise and a
    // fall have at least one flat column between them.
    const bool went_up = walk.right > walk.left, went_down = walk.right < walk.left;
    Column c{walk.right, walk.right};
    // Column 3 is the tee and must be level. Column 17 is forced flat when 13 to 16 gave no flat
    // one, so the list of cup candidates is never empty.
    const bool forced_flat = i == 3 || (i == 17 && !flat_near_cup) || !may_change;
    if (!forced_flat) {
      // Steps stay between 6 and 15. With both ways open, a permitted change goes down half the
      // time, up a quarter and stays flat a quarter, because the second draw is made only when the
      // first does not lead down.
      if (draw(1, 2) == 1 && c.left > 6 && !went_up) c.right = c.left - 1;
      else if (draw(1, 2) == 1 && c.left < 15 && !went_down) c.right = c.left + 1;
    }
    p.columns[static_cast<std::size_t>(i - 1)] = c;
    walk = {c.left, c.right};
    if (c.flat() && i >= 13 && i <= 17) {
      candidates.push_back(i);
      if (i <= 16) flat_near_cup = true;
    }
  }
  // 3. The cup among the flat columns 13 to 17.
  p.cup = candidates[static_cast<std::size_t>(draw(1, static_cast<long long>(candidates.size())) - 1)];
  // 4. Hole 1's cup sits in a dip one step deep; the walk goes on from the undipped ground.
  if (hole == 1) {
    auto& cup = p.columns[static_cast<std::size_t>(p.cup - 1)];
    // With the cup at 8/8 it becomes 7/7, the column before it 8/7 and the one after it 7/8. Those
    // neighbours are now slopes, so the cactus step passes them over.
    cup = {cup.left - 1, cup.right - 1};
    p.columns[static_cast<std::size_t>(p.cup - 2)].right = cup.left;
    if (p.cup < kColumns) p.columns[static_cast<std::size_t>(p.cup)].left = cup.right;
  }
  // 5. The cacti: runs of flat ground, at most one in any four columns.
  std::array<int, kColumns + 1> run{};
  for (int i = 1; i <= kColumns; ++i) {
    if (!p.column(i).flat() || i == kColumns) continue;
    int j = i + 1;
    while (j <= kColumns && p.column(j).flat()) ++j;
    // Counts the flat columns from i on but leaves out column 20: with 18 to 20 flat, run[18] is 2
    // and run[19] is 1.
    run[static_cast<std::size_t>(i)] = j <= kColumns ? j - i : kColumns - i;
  }
  int last = -2;  // so that the first cactus may stand on column 2
  for (int i = 1; i <= kColumns; ++i) {
    // Cacti stand at least four columns apart: after one on column 2, the next can come on column
    // 6 at the earliest.
    if (i == p.cup || i == 3 || i - last < 4) continue;
    const int r = static_cast<int>(draw(1, 10));
    const int n = run[static_cast<std::size_t>(i)];
    int kind = 0;
    // More flat ground gives a better chance and other kinds: three columns give 5 in 10 and kinds
    // 1 to 4, two give 4 in 10 and kinds 3 to 5, one gives 3 in 10 and kinds 4 or 5.
    if (n >= 3 && r >= 6) kind = static_cast<int>(draw(1, 4));
    else if (n >= 2 && r >= 7) kind = static_cast<int>(draw(3, 5));
    else if (n >= 1 && r >= 8) kind = static_cast<int>(draw(4, 5));
    if (kind == 0) continue;
    p.cacti.push_back({i, kind, draw(1, 2) == 1});
    last = i;
  }
  // 6. The star, over a column between the tee and the cup.
  const double d = static_cast<double>(draw(-2, 2));
  // Halves round up: a cup on 14 with d = 0 gives floor(8.5 + 0.5) = 9. Over all cups and offsets
  // the star lands on columns 6 to 12.
  p.star_column = static_cast<int>(std::floor((p.cup + 3) / 2.0 + d + 0.5));
  p.star_rise = static_cast<double>(draw(50, 110));
  // 7. The wind.
  if (p.windy) {
    p.wind_strength = static_cast<int>(m > 3 ? draw(2, 3) : draw(1, 2));
    p.wind_direction = draw(1, 2) == 1 ? 1 : -1;
  }
  return p;
}

// The column's middle, counted from column 2: with the default layout column 2 is at -2 and column
// 3, the tee, at 26.5.
double column_x(const Layout& l, int i) { return l.column_width * (i - 2) - 2 - l.column_shift; }

// Averages the two ends: at a step of 14, a column 8/8 has its top 110 above the bottom edge and a
// column 8/7 has it 103 above.
double surface_y(const Layout& l, const Column& c, double bottom) {
  return bottom + 2 - l.step_height / 2 * (c.left + c.right);
}

double end_y(const Layout& l, int steps, double bottom) { return bottom + 2 - l.step_height * steps; }

}  // namespace game::minigame_golf
