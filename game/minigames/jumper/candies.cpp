/*
 * Turns a JSON table of 19 figures into lists of placed candies, and picks the figures, colours
 * and sound channels that candy sections use. build reads one directive into raw positions around
 * an anchor at (0, 0); read_candy_figures then applies the figure's big, change and drop lists,
 * checks the slots, and shifts and sorts the result. Figure and entry numbers count from 1, so
 * lookups subtract 1. Random choices come in through the draw argument, while the colour bag and
 * the sound records belong to the caller and carry over from call to call.
 */
#include "game/minigames/jumper/candies.hpp"

#include <algorithm>
#include <cmath>
#include <set>

namespace game::minigame_jumper {

namespace {

using Json = nlohmann::json;
constexpr double kPi = 3.14159265358979323846;

// A missing key, a value that is not a number and a j that is not an object all give the fallback.
double num(const Json& j, const char* key, double fallback = 0) {
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<double>() : fallback;
}

// The slot of the k-th entry: one slot, or two alternating (odd k, even k).
bool slot_of(const Json& e, int k, int& out) {
  if (e.contains("slots")) {
    const Json& s = e["slots"];
    if (!s.is_array() || s.size() != 2 || !s[0].is_number_integer() || !s[1].is_number_integer()) return false;
    out = s[k % 2 == 1 ? 0 : 1].get<int>();
    return true;
  }
  if (!e.contains("slot") || !e["slot"].is_number_integer()) return false;
  out = e["slot"].get<int>();
  return true;
}

bool three_numbers(const Json& v) {
  return v.is_array() && v.size() == 3 && v[0].is_number_integer() && v[1].is_number() && v[2].is_number();
}

// One directive of a figure's entry list, appended to `out`; false when it is malformed.
bool build(const Json& e, double width, std::vector<CandyEntry>& out) {
  if (!e.is_object()) return false;
  if (e.contains("centre")) {
    int slot = 0;
    if (!slot_of(e, 1, slot) || !e["centre"].is_string()) return false;
    // Any string other than "cc" makes a small candy. With k = 1, a slots pair gives its first
    // slot.
    out.push_back({0, 0, e["centre"] == "cc", slot});
    return true;
  }
  for (const char* kind : {"ring", "oval"})
    if (e.contains(kind)) {
      const Json& v = e[kind];
      if (!three_numbers(v)) return false;
      const int n = v[0].get<int>();
      const bool ring = std::string(kind) == "ring";
      // A ring's third value is its start angle in degrees; an oval's is its y radius, and an oval
      // starts at angle 0.
      const double rx = v[1].get<double>(), ry = ring ? rx : v[2].get<double>(), a = ring ? v[2].get<double>() : 0;
      for (int k = 1; k <= n; ++k) {
        // y grows downwards, so angle 0 is the lowest point. A ring of [4, 50, 0] gives (0, 50),
        // (50, 0), (0, -50) and (-50, 0), apart from rounding.
        const double angle = ((k - 1) * 360.0 / n + a) * kPi / 180;
        int slot = 0;
        if (!slot_of(e, k, slot)) return false;
        out.push_back({rx * std::sin(angle), ry * std::cos(angle), false, slot});
      }
      return true;
    }
  if (e.contains("rows")) {
    const Json& r = e["rows"];
    if (!r.is_object() || !r.contains("counts") || !r["counts"].is_array() || !r.contains("x") || !r.contains("y")) return false;
    const Json &x = r["x"], &y = r["y"];
    int i = static_cast<int>(num(r, "first", 1));
    for (const auto& count : r["counts"]) {
      if (!count.is_number_integer()) return false;
      const int k = count.get<int>();
      // A missing slot becomes 0, which fails the 1 to 3 check in read_candy_figures unless a
      // change or a drop deals with the entry first.
      const int slot = static_cast<int>(num(r, i % 2 == 1 ? "odd_slot" : "even_slot", 0));
      // The k term lets rows of different lengths share a centre: with j 20, k -10 and c -10, a
      // row of 3 lands at -20, 0, 20 and a row of 2 at -10, 10.
      for (int j = 1; j <= k; ++j)
        out.push_back({num(x, "j") * j + num(x, "k") * k + num(x, "c"), num(y, "i") * i + num(y, "c"), false, slot});
      ++i;
    }
    return true;
  }
  if (e.contains("grid")) {
    const Json& g = e["grid"];
    if (!g.is_object() || !g.contains("x") || !g.contains("y")) return false;
    const int columns = static_cast<int>(num(g, "columns")), rows = static_cast<int>(num(g, "rows"));
    double unit = 1;
    if (g.contains("spacing")) {
      const double divisor = num(g["spacing"], "width_divisor");
      if (divisor <= 0) return false;
      // Ties the grid to the screen: a divisor of 9.5 gives 33.68 at width 320 and 37.89 at 360.
      unit = width / divisor;
    }
    const Json &x = g["x"], &y = g["y"];
    const Json* by_row = g.contains("slot_rows") ? &g["slot_rows"] : nullptr;
    // Columns are the outer loop, so cell (i, j) is the grid's entry (i - 1) * rows + j. The big,
    // change and drop lists count in this order; swapping the loops would make them hit other
    // candies.
    for (int i = 1; i <= columns; ++i)
      for (int j = 1; j <= rows; ++j) {
        int slot = 0;
        if (by_row) {
          // A table of the wrong shape becomes a null Json, kept alive by the reference, so the
          // one check below rejects it as well as a row of the wrong length.
          const Json& row = (*by_row).is_array() && static_cast<int>(by_row->size()) == rows ? (*by_row)[static_cast<std::size_t>(j - 1)] : Json();
          if (!row.is_array() || static_cast<int>(row.size()) != columns) return false;
          slot = row[static_cast<std::size_t>(i - 1)].get<int>();
        } else {
          // Neighbouring cells alternate: a slot_parity of 1 gives slot 1 at (1, 1) and slot 2 at
          // (1, 2) and (2, 1).
          slot = static_cast<int>(num(g, "slot_parity")) + (i + j) % 2;
        }
        out.push_back({unit * (num(x, "i") * i + num(x, "c")), unit * (num(y, "j") * j + num(y, "c")), false, slot});
      }
    return columns > 0 && rows > 0;
  }
  if (e.contains("bitmap")) {
    const Json& b = e["bitmap"];
    if (!b.is_object() || !b.contains("rows") || !b["rows"].is_array()) return false;
    const int slot = static_cast<int>(num(b, "slot"));
    int row = 0;
    for (const auto& r : b["rows"]) {
      ++row;
      if (!r.is_array()) return false;
      int column = 0;
      for (const auto& cell : r) {
        ++column;
        // Columns and rows count from 1: with dx 25 and x0 3, column 1 lands at -50 and column 3
        // at 0. A cell other than 1 is a gap.
        if (cell == 1) out.push_back({num(b, "dx") * (column - num(b, "x0")), num(b, "dy") * row, false, slot});
      }
    }
    return true;
  }
  return false;
}

}  // namespace

CandyFigures read_candy_figures(const Json& doc, double width) {
  CandyFigures out;
  const std::string file = "data/minigames/minigame_jumper_candies.json";
  const Json& list = doc.is_object() && doc.contains("figures") ? doc["figures"] : Json();
  if (!list.is_array() || list.size() != 19) {
    out.error = file + ": figures is not a list of 19";
    return out;
  }
  for (std::size_t n = 0; n < list.size(); ++n) {
    const Json& f = list[n];
    const std::string where = file + ": figure " + std::to_string(n + 1);
    CandyFigure fig;
    bool good = f.is_object() && f.contains("entries") && f["entries"].is_array() && !f["entries"].empty();
    if (good)
      for (const auto& e : f["entries"]) good = good && build(e, width, fig.entries);
    auto entry = [&](const Json& v) -> CandyEntry* {
      // The test against 1 comes before the unsigned conversion, which would turn a negative
      // number into a huge one.
      if (!v.is_number_integer() || v.get<int>() < 1 || v.get<std::size_t>() > fig.entries.size()) return nullptr;
      return &fig.entries[v.get<std::size_t>() - 1];
    };
    if (good && f.contains("big"))
      for (const auto& v : f["big"]) {
        if (auto* e = entry(v)) e->big = true;
        else good = false;
      }
    if (good && f.contains("change"))
      for (const auto& c : f["change"]) {
        auto* e = c.is_object() && c.contains("entry") ? entry(c["entry"]) : nullptr;
        if (!e) {
          good = false;
          break;
        }
        // Changes run after the big list, so t can undo a mark made there. The slot stays when
        // none is given, and dx and dy move the candy from where it was built.
        if (c.contains("t")) e->big = c["t"] == "cc";
        e->slot = static_cast<int>(num(c, "slot", e->slot));
        e->x += num(c, "dx");
        e->y += num(c, "dy");
      }
    if (good && f.contains("drop")) {
      // The numbers are gathered first and the list rebuilt once, because erasing one entry at a
      // time would shift the numbers of the rest. Repeated numbers fall together in the set.
      std::set<std::size_t> drop;
      for (const auto& v : f["drop"])
        if (entry(v)) drop.insert(v.get<std::size_t>() - 1);
        else good = false;
      std::vector<CandyEntry> kept;
      for (std::size_t i = 0; i < fig.entries.size(); ++i)
        if (!drop.count(i)) kept.push_back(fig.entries[i]);
      fig.entries = kept;
    }
    for (const auto& e : fig.entries) good = good && e.slot >= 1 && e.slot <= 3;
    if (!good) {
      if (out.error.empty()) out.error = where + " is malformed";
      // An empty figure holds the place, so later figures keep their numbers.
      out.figures.push_back({});
      continue;
    }
    // Finishing: the extent with the anchor, the lowest entries at y 0, topmost first.
    double max_y = 0, min_y = 0, max_x = 0, min_x = 0;
    // The extremes start at 0, so the anchor counts even when no candy sits on it. Candies from y
    // -60 to 50 and x -50 to 50 give a height of 110, a half width of 75 and final y values from
    // -110 to 0.
    for (const auto& e : fig.entries) {
      max_y = std::max(max_y, e.y);
      min_y = std::min(min_y, e.y);
      max_x = std::max(max_x, e.x);
      min_x = std::min(min_x, e.x);
      // This is the highest slot used, not the number of different ones: slots 1 and 3 give 3.
      fig.colors = std::max(fig.colors, e.slot);
    }
    for (auto& e : fig.entries) e.y -= max_y;
    fig.height = max_y - min_y;
    fig.half_width = std::min((std::abs(min_x) + std::abs(max_x)) / 2 + 25, width / 2);
    // Sorting comes last because it breaks the entry numbers used above; being stable, it keeps
    // candies of equal height in build order.
    std::stable_sort(fig.entries.begin(), fig.entries.end(), [](const CandyEntry& a, const CandyEntry& b) { return a.y < b.y; });
    out.figures.push_back(fig);
  }
  return out;
}

std::vector<int> plan_goodie_section(const CandyFigures& f, double climb, double height, const Draw& draw,
                                     std::optional<int> fixed) {
  std::vector<int> out;
  const int n = static_cast<int>(f.figures.size());
  if (n == 0) return out;
  const double k = std::ceil(climb / 1000);
  // The window and the limit shrink with the climb, then stop. At climb 0 the half width lies
  // between 100 and 200 and the limit is drawn from 180 to 250; at 50000, k is 50 and they become
  // 50 to 150 and 130 to 200.
  const double lo = 100 - std::min(k, 80.0), hi = 200 - std::min(k, 120.0);
  const auto limit = static_cast<double>(
      draw(static_cast<long long>(55 + std::max(125 - k, 0.0)), static_cast<long long>(250 - std::min(k, 125.0))));
  auto fits = [&](int t, int previous) {
    const CandyFigure& fig = f.figures[t - 1];
    return !fig.entries.empty() && fig.height < limit && fig.half_width > lo && fig.half_width < hi && t != previous;
  };
  double remaining = height;
  int previous = 0;
  // The last figure may overshoot: a height of 300 with figures of 170, 115.91 and 75 leaves 130,
  // 14.09 and then -60.91. A height of 0 still places one figure.
  while (remaining >= 0) {
    int t = 0;
    // A fixed number outside 1 to n is ignored; one inside skips fits, so it repeats and may break
    // the limits.
    if (fixed && *fixed >= 1 && *fixed <= n) {
      t = *fixed;
    } else {
      // The table always leaves two figures for any limit; a table that does not ends the section.
      for (int tries = 0; tries < 10000 && !t; ++tries) {
        const int c = static_cast<int>(draw(1, n));
        if (fits(c, previous)) t = c;
      }
      if (!t) break;
    }
    out.push_back(t);
    remaining -= f.figures[t - 1].height;
    // Without this, a fixed figure of height 0 would never use up the remaining height and the
    // loop would not end.
    if (f.figures[t - 1].height <= 0) break;
    previous = t;
  }
  return out;
}

bool colours_clash(int a, int b) {
  auto pair = [&](int x, int y) { return (a == x && b == y) || (a == y && b == x); };
  return pair(2, 3) || pair(2, 6) || pair(5, 6);
}

void shuffle_array(std::vector<int>& list, const Draw& draw) {
  for (std::size_t i = list.size(); i >= 2; --i) std::swap(list[i - 1], list[static_cast<std::size_t>(draw(1, static_cast<long long>(i))) - 1]);
}

std::vector<int> take_colours(ColourBag& bag, int count, const Draw& draw) {
  if (bag.colours.size() < 8) {
    // Colours with no copy left go in ahead of those still in the bag: a bag of 3, 5 refilled
    // without 8 gains 1, 2, 4, 6, 7 in shuffled order, then 3 and 5 shuffled.
    std::vector<int> fresh, again;
    for (int c = 1; c <= 8; ++c) {
      if (c == 8 && !bag.with_eight) continue;
      (std::find(bag.colours.begin(), bag.colours.end(), c) == bag.colours.end() ? fresh : again).push_back(c);
    }
    bag.with_eight = !bag.with_eight;
    shuffle_array(fresh, draw);
    shuffle_array(again, draw);
    bag.colours.insert(bag.colours.end(), fresh.begin(), fresh.end());
    bag.colours.insert(bag.colours.end(), again.begin(), again.end());
  }
  std::vector<int> taken;
  // A bag starting 2, 3, 6, 1 with a count of 2 gives 2 and 1; the skipped 3 and 6 keep their
  // places for the next figure. When the walk runs out, fewer than count come back.
  for (int c : bag.colours) {
    if (static_cast<int>(taken.size()) >= count) break;
    if (std::find(taken.begin(), taken.end(), c) != taken.end()) continue;
    if (std::any_of(taken.begin(), taken.end(), [c](int t) { return colours_clash(c, t); })) continue;
    taken.push_back(c);
  }
  // Erasing waits until the walk is over, since it would invalidate the iterators of the loop
  // above.
  for (int c : taken) bag.colours.erase(std::find(bag.colours.begin(), bag.colours.end(), c));
  return taken;
}

std::optional<int> candy_channel(std::vector<SoundRecord>& records, double now, bool small,
                                 const std::function<bool(int)>& active, const std::function<void(int)>& stop) {
  std::optional<int> free;
  // A channel must be silent and have no record: a stopped sound keeps its channel reserved until
  // its record is dropped.
  for (int ch = 4; ch <= 32 && !free; ++ch) {
    if (active(ch)) continue;
    if (std::any_of(records.begin(), records.end(), [ch](const SoundRecord& r) { return r.channel == ch; })) continue;
    free = ch;
  }
  if (!free) return std::nullopt;
  // Walking backwards, an erase does not shift the records still to visit. Each record takes at
  // most one step a call: one first seen at age 600 is stopped now and dropped by a later call.
  for (std::size_t i = records.size(); i-- > 0;) {
    SoundRecord& r = records[i];
    const double age = now - r.time;
    if (r.stopped && age > 500) {
      records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (!r.stopped && age >= 350) {
      stop(r.channel);
      r.stopped = true;
    }
  }
  if (small) records.push_back({*free, now, false});
  return free;
}

}  // namespace game::minigame_jumper
