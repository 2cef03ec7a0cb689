// The treasure island's table read into its records, and the rules drawn from it: points, gaps
// between throws, bursts, bombs and the launch that lands a throw.
#include "game/minigames/treasure_island/treasure_island.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "engine/particles/kit.hpp"
#include "engine/particles/settings.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/utils.hpp"
#include "game/minigames/frame/pool.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/treasure_island/internal.hpp"
#include "game/minigames/frame/tween.hpp"
#include "game/sound/sounds.hpp"

namespace game::minigame_treasure_island {

using namespace detail;

// ---- the table ----

Tables read_tables(const Json& doc) {
  // The error string stays empty for a sound table. The checks written out in this function test
  // `e.empty()` before they write, so they never replace an earlier message; the reading goes on
  // after a fault and still fills the remaining fields.
  Tables t;
  std::string& e = t.error;
  // Stops before any section is read, since `doc.value()` further down throws on anything but an
  // object. The caller then gets the member initialisers of Tables as its rules, an empty palette
  // and a null `doc`.
  if (!doc.is_object()) {
    e = std::string(kTable) + ": missing or not an object";
    return t;
  }
  // Keeps the whole document as well, because `create()` and the pet's code read their layout
  // straight from it with `sec(t.doc, ...)` and not from typed fields.
  t.doc = doc;
  const Json& v = sec(doc, "values");
  // The number passed to each `num` call repeats the initialiser of the same member in Tables.
  // Change the two together, or a table refused at the top would carry other rules than one read
  // to the end.
  t.start_score = num(v, "score", 0, e, "values");
  t.start_combo = num(v, "combo", 0, e, "values");
  t.start_difficulty = num(v, "difficulty", 10, e, "values");
  t.start_health = num(v, "health", 100, e, "values");
  const Json& c = sec(doc, "constants");
  t.bomb_damage = num(c, "bomb_damage", 25, e, "constants");
  t.miss_damage = num(c, "miss_damage", 20, e, "constants");
  t.health_bonus = num(c, "health_bonus", 20, e, "constants");
  t.health_chance = num(c, "health_chance", 10, e, "constants");
  const Json& df = sec(doc, "difficulty");
  t.difficulty_cap = num(df, "cap", 25, e, "difficulty");
  t.difficulty_step = num(df, "step", 0.1, e, "difficulty");
  const Json& sp = sec(doc, "spawn");
  t.spawn_first = num(sp, "first", 600, e, "spawn");
  // Both halves of a pair go in by reference and no number is passed beside them, so the
  // initialisers in Tables (1000 and 15 here) are the only defaults written down for these two
  // fields.
  pair(sp, "gap_low", t.gap_low_base, t.gap_low_per, e, "spawn");
  pair(sp, "gap_high", t.gap_high_base, t.gap_high_per, e, "spawn");
  t.burst_per = num(sp, "burst_per", 12, e, "spawn");
  t.burst_apart = num(sp, "burst_apart", 40, e, "spawn");
  // The cast drops the fraction, so 5.9 in the table would count as 5. `side_lead` and the count
  // of gold kinds are cut the same way.
  t.burst_timers = int(num(sp, "burst_timers", 5, e, "spawn"));
  const Json& br = sec(doc, "bomb_rule");
  t.bomb_forced_above = num(br, "forced_above", 1.5, e, "bomb_rule");
  t.bomb_barred_below = num(br, "barred_below", 0.5, e, "bomb_rule");
  const Json& l = sec(doc, "launch");
  auto& L = t.launch;
  pair(l, "offset", L.offset_min, L.offset_max, e, "launch");
  pair(l, "start_y", L.start_y_min, L.start_y_max, e, "launch");
  L.start_y_shift_per = num(l, "start_y_shift_per", 3, e, "launch");
  L.angle_low = num(l, "angle_low", 60, e, "launch");
  L.angle_high = num(l, "angle_high", 80, e, "launch");
  L.angle_offset_per = num(l, "angle_offset_per", 10, e, "launch");
  L.target_near = num(l, "target_near", 10, e, "launch");
  L.target_far = num(l, "target_far", 30, e, "launch");
  L.speed = num(l, "speed", 9, e, "launch");
  L.fall_per_step = num(l, "fall_per_step", 0.25, e, "launch");
  L.end_y = num(l, "end_y", 500, e, "launch");
  L.correction = num(l, "correction", 50, e, "launch");
  L.tolerance = num(l, "tolerance", 2, e, "launch");
  L.tolerance_per_try = num(l, "tolerance_per_try", 5, e, "launch");
  L.steps_per_second = num(l, "steps_per_second", 45, e, "launch");
  L.side_lead = int(num(l, "side_lead", 3, e, "launch"));
  const Json& ca = sec(doc, "catch");
  t.lid_rim = num(ca, "lid_rim", 20, e, "catch");
  t.centre_margin = num(ca, "centre_margin", 5, e, "catch");
  const Json& p = sec(doc, "points");
  t.points_base = num(p, "base", 5, e, "points");
  t.points_power_per = num(p, "power_per", 750, e, "points");
  t.points_combo_per = num(p, "combo_per", 150, e, "points");
  const Json& bp = sec(doc, "bomb_push");
  t.push_start = num(bp, "start", 1.5, e, "bomb_push");
  t.push_per = num(bp, "per", 600, e, "bomb_push");
  t.push_most = num(bp, "most", 0.5, e, "bomb_push");
  t.push_across = num(bp, "across", 8, e, "bomb_push");
  t.push_up = num(bp, "up", 10, e, "bomb_push");
  t.push_recycle = num(bp, "recycle_after", 1000, e, "bomb_push");
  const Json& tm = sec(doc, "timers");
  t.lock_time = num(tm, "lock", 1000, e, "timers");
  t.end_after_bomb = num(tm, "end_after_bomb", 1000, e, "timers");
  t.end_after_gold = num(tm, "end_after_gold", 250, e, "timers");
  t.clear_after = num(tm, "clear_after", 250, e, "timers");
  t.recycle_caught = num(tm, "recycle_caught", 500, e, "timers");
  const Json& oy = sec(doc, "offset_y");
  t.offset_base = num(oy, "base", 704, e, "offset_y");
  t.offset_per = num(oy, "per", 4, e, "offset_y");
  const Json& it = sec(doc, "items");
  t.item_radius = num(it, "radius", 14, e, "items");
  t.bomb_gravity_scale = num(it, "bomb_gravity_scale", 0.9, e, "items");
  t.gold_kinds = int(num(sec(it, "gold"), "count", 6, e, "items.gold"));
  // A row that is not three whole numbers is skipped while its neighbours stay, so whatever
  // reaches the palette has three integers. The test is on the JSON type: 255.0 is a float and is
  // refused, 255 is taken.
  for (const auto& row : doc.value("palette", Json::array())) {
    if (!row.is_array() || row.size() != 3 || !row[0].is_number_integer() || !row[1].is_number_integer() ||
        !row[2].is_number_integer()) {
      if (e.empty()) e = std::string(kTable) + ": a palette colour is not three whole numbers";
      continue;
    }
    t.palette.push_back({row[0].get<int>(), row[1].get<int>(), row[2].get<int>()});
  }
  // Counts the rows that survived the loop above. Three rows with one bad leave two colours and
  // pass here, though the bad row has already been reported.
  if (t.palette.size() < 2 && e.empty()) e = std::string(kTable) + ": the palette needs two colours at least";
  // The looks the game places: each section it reads must be there.
  const Json& sc = sec(doc, "scenery");
  // Looks for the key alone, not for what stands under it: a section of the wrong shape passes
  // here and only shows when the scenery is built from it.
  for (const char* k : {"bg", "sea_back", "sea_front", "bg_2", "stars", "clouds", "islands", "ship", "island", "water", "chest"})
    if (!sc.contains(k) && e.empty()) e = std::string(kTable) + ": scenery has no " + k;
  const Json& parts = sec(doc, "particles");
  for (const char* k : {kExplosionType, kExplosionEmitter, kStarsType, kStarsEmitter})
    if (!parts.contains(k) && e.empty()) e = std::string(kTable) + ": particles have no " + k;
  for (const char* type : {kExplosionType, kStarsType}) {
    // A scratch object: every setting of the type is applied to it only to learn whether the name
    // and value are understood, and then it is dropped. A misspelt setting thus shows up when the
    // table is read, before an effect is built from it.
    engine::particles::Settings s;
    for (const auto& [key, value] : sec(parts, type).items())
      if (!engine::particles::set_setting(s, key, value) && e.empty())
        e = std::string(kTable) + ": particle setting " + type + "." + key + " is not understood";
  }
  const Json& sheet = sec(doc, "bomb_sheet");
  // The order of the three tests matters: indexing a const Json by a key it lacks is undefined, so
  // `contains` has to come first, and the size means something only once the value is known to be
  // an array.
  if ((!sheet.contains("frames") || !sheet["frames"].is_array() || sheet["frames"].size() != 2) && e.empty())
    e = std::string(kTable) + ": the bomb sheet needs two frames";
  // Read only to see that it parses; the result is thrown away.
  d::SpriteSequence seq;
  if (!d::SpriteSequence::from_json(sec(sheet, "sequence"), seq) && e.empty())
    e = std::string(kTable) + ": the bomb sheet's sequence does not read";
  for (const char* k : {"outside", "water", "pickup"})
    if (!sec(doc, "static_bodies").contains(k) && e.empty()) e = std::string(kTable) + ": static_bodies has no " + k;
  return t;
}

const Tables& tables() {
  // `read_tables` gets its document as an argument and looks nothing up itself, so it can be run
  // on any Json; the table's name enters only here. Callers hold the result by reference, as
  // `create()` does.
  return minigame_scene::cached_tables<Tables>(kTable, kPrefix, [](const Json& doc) { return read_tables(doc); });
}

// ---- the rules ----

int gold_points(const Tables& t, double d, int combo) {
  // The combo counts twice: it raises the exponent here and multiplies the sum below. At
  // difficulty 25 with combo 75 the exponent is 825 / 750 = 1.1, 12.5 to that power is about 16.1,
  // and (5 + 16.1) * 1.5 floors to 31. At difficulty 10 without a combo it is plainly 5 + 5 = 10.
  // Both divisors are doubles, so no division drops its fraction.
  const double power = (t.points_power_per + combo) / t.points_power_per;
  return int(std::floor((t.points_base + std::pow(d / 2, power)) * (1 + combo / t.points_combo_per)));
}

Range spawn_gap(const Tables& t, double d) {
  // Both ends shrink with difficulty, the high one faster: 850 to 1000 at difficulty 10, 625 to
  // 700 at 25. With the default numbers they meet at 40, beyond which low would exceed high, so a
  // higher cap needs new slopes too.
  return {static_cast<long long>(std::trunc(t.gap_low_base - t.gap_low_per * d)),
          static_cast<long long>(std::trunc(t.gap_high_base - t.gap_high_per * d))};
}

// With 12 per step a second throw becomes possible at difficulty 12 and a third at 24. The floor
// of one holds even for a negative difficulty.
int burst_max(const Tables& t, double d) { return std::max(1, int(std::floor(1 + d / t.burst_per))); }

bool is_bomb(const Tables& t, double d, int draw, int since_bomb) {
  // Strictly less, so with draws from 1 to 100 a difficulty of 10 makes 9 draws in 100 a bomb.
  bool bomb = draw < d;
  const double spread = (100 - d) / 10;
  // The count since the last bomb overrules the draw in both directions. At difficulty 10 the
  // spread is 9: a count of 14 or more (above 13.5) forces a bomb, and 4 or less (below 4.5)
  // forbids one. At 25 the spread is 7.5, and the limits become 12 and 3.
  if (since_bomb > spread * t.bomb_forced_above) bomb = true;
  else if (since_bomb < spread * t.bomb_barred_below) bomb = false;
  return bomb;
}

Launch solve_launch(const Tables& t, double x0, double y0, double target, double angle, double s) {
  const auto& L = t.launch;
  const double a = angle * kPi / 180;
  Launch out;
  // No fixed number of tries: each try flies the whole arc in steps, corrects the speed by the
  // miss and starts again from (x0, y0). What ends the search is the tolerance, which widens with
  // every try.
  for (int tries = 1;; ++tries) {
    const double vx = s * std::cos(a), vy0 = s * std::sin(a);
    double x = x0, y = y0;
    // Long enough for any throw the table allows; a try that never comes down ends there.
    for (int k = 1; y <= L.end_y && k < 100000; ++k) {
      // Plain stepping with y growing downwards: step k adds `vy0` plus k times the fall. The x
      // left at the end is that of the first step below `end_y`, with nothing interpolated, so it
      // can lie up to one `vx` past the true crossing.
      x += vx;
      y += vy0 + L.fall_per_step * k;
    }
    // The miss keeps its sign: landing 100 left of the target adds 2 to the speed, landing 100
    // right takes 2 off. While the cosine is positive, a negative speed throws to the left, and
    // the same correction serves both directions.
    s += (target - x) / L.correction;
    // `vx` and `vy0` belong to the try just flown, while `s` already holds the correction for the
    // next one. A throw must use the velocities; recomputing them from `speed` would land
    // elsewhere.
    out = {vx, vy0, x, s, tries};
    // The allowed miss is 2.2 on the first try and 4 on the tenth, so a target that the correction
    // keeps circling is accepted in the end.
    if (std::abs(x - target) < L.tolerance + tries / L.tolerance_per_try) return out;
  }
}

}  // namespace game::minigame_treasure_island
