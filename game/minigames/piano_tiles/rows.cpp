/*
 * Builds the river one row at a time, and next() must be called in order, because a row depends on
 * those before it. It picks the stone's lane from the lanes so far, then draws the other three
 * lanes against thresholds that change every ten rows, and draws them again until the number of
 * filled tiles suits the row. Only then are the lilies remembered, the frames chosen and the
 * stopwatch counted. The draws share one random source, so the order of the calls decides what a
 * seed produces.
 */
#include "game/minigames/piano_tiles/rows.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"

namespace game::minigame_piano_tiles {

namespace {

struct Table {
  bool loaded = false;
  std::map<int, Decoys> rows;
};

// Reads the file on first use and keeps the result in the globals' module. Entries without a whole
// number k are skipped.
const Table& table() {
  auto& t = globals().module<Table>();
  if (t.loaded) return t;
  t.loaded = true;
  const auto& doc = data_table("data/minigames/minigame_piano_tiles.json", "MINIGAME_PIANO_TILES", "the river has no decoys");
  for (const auto& r : doc.value("decoys", nlohmann::json::array()))
    if (r.is_object() && r.contains("k") && r["k"].is_number_integer())
      t.rows[r["k"].get<int>()] = {r.value("t1", 0.0), r.value("t2", 0.0), r.value("t3", 0.0)};
  return t;
}

int frame_of(Kind k, engine::Random& rnd) {
  switch (k) {
    case Kind::stone: return static_cast<int>(rnd(1, 3));
    case Kind::lily_a: return static_cast<int>(rnd(7, 8));
    case Kind::lily_b: return static_cast<int>(rnd(9, 10));
    case Kind::cracked: return static_cast<int>(rnd(4, 6));
    default: return 11;
  }
}

}  // namespace

Decoys decoys(int k) {
  const auto& rows = table().rows;
  auto it = rows.find(std::clamp(k, 2, 24));
  return it == rows.end() ? Decoys{} : it->second;
}

// Rows 1 to 10 give 2 and row 11 gives ceil(2.1) = 3; from row 221 on it stays at 24.
int decoy_index(int row) { return std::min(static_cast<int>(std::ceil(row / 10.0 + 1)), 24); }

int Row::non_water() const {
  return static_cast<int>(std::count_if(kinds.begin(), kinds.end(), [](Kind k) { return k != Kind::water; }));
}

// A draw of 10 puts the first stopwatch on row 11 and a draw of 20 on row 21, since it shows once
// the count falls below 0.
RowGenerator::RowGenerator(engine::Random& rnd) : rnd_(rnd), until_stopwatch_(static_cast<int>(rnd(10, 20))) {}

int RowGenerator::stone_lane() {
  if (history_.empty()) return static_cast<int>(rnd_(1, 4));
  auto h = [&](std::size_t i) { return i < history_.size() ? history_[i] : 0; };
  const int h1 = h(0), h2 = h(1), h3 = h(2), h4 = h(3);
  std::vector<int> candidates{1, 2, 3, 4};
  int chosen = 0;
  std::array<int, 5> count{};
  bool no_triple = false;
  if (history_.size() >= 2) {
    // Looks back to the start of the current ten rows, not over the last ten: after 13 rows it
    // counts the newest 3, and after 10 it counts none.
    const std::size_t counted = history_.size() % 10;
    for (std::size_t i = 0; i < counted; ++i) ++count[history_[i]];
    no_triple = h1 == h2;
  }
  // Two rows running on a bank close that lane for this draw, so the path moves off it.
  if ((h1 == h2 || h2 == h3) && (h2 == 1 || h2 == 4))
    candidates.erase(std::remove(candidates.begin(), candidates.end(), h2), candidates.end());
  if (h1 == h2 && h3 == h4 && (h1 == 2 || h1 == 3)) chosen = 5 - h1;
  if (count[1] == 0 && count[4] == 0) {
    if (h1 == 2) chosen = 1;
    else if (h1 == 3) chosen = 4;
  } else if (count[1] == 0) {
    // One bank has been visited and this one has not, so the path heads there a lane at a time:
    // from 3 to 2, then to 1. The newest lane is among those counted, so it cannot be 1 already.
    chosen = h1 - 1;
  } else if (count[4] == 0) {
    chosen = h1 + 1;
  }
  if (chosen) return chosen;
  int drawn = h1;
  for (int attempt = 1; attempt <= 4 && !candidates.empty(); ++attempt) {
    const std::size_t i = static_cast<std::size_t>(rnd_(1, static_cast<long long>(candidates.size()))) - 1;
    drawn = candidates[i];
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
    // Takes the first lane that is at most one away and would not make three rows in the same
    // lane; other lanes are dropped and the draw repeats.
    if (std::abs(drawn - h1) <= 1 && !(no_triple && drawn == h1)) break;
  }
  return drawn;
}

Row RowGenerator::next(double best, double last) {
  Row row;
  row.number = ++row_;
  --until_stopwatch_;
  row.best_marker = best > 0 && row_ == best;
  row.last_marker = last > 0 && row_ == last;
  const int stone = stone_lane();
  history_.push_front(stone);
  row.stone_lane = stone;
  const int k = decoy_index(row_);
  const Decoys d = decoys(k);
  int lily_lane = 0, lily_a = 0, lily_b = 0;
  for (;;) {
    row.kinds.fill(Kind::water);
    row.kinds[stone - 1] = Kind::stone;
    int count = 1;
    // Lilies pause after a lily: for one row while k is under 8, and for four rows at k = 24. Both
    // marks start at 0, so row 1 never has one.
    bool block = row_ <= last_lily_a_ + 1 + k / 8 || row_ <= last_lily_b_ + 1 + k / 8;
    lily_lane = lily_a = lily_b = 0;
    for (int lane = 1; lane <= 4; ++lane) {
      if (lane == stone) continue;
      const double r = static_cast<double>(rnd_(1, 100));
      Kind kind = Kind::water;
      // The thresholds add up along a draw from 1 to 100: with 2.5, 2 and 2, draws 1 and 2 fall to
      // the first kind, 3 and 4 to the second, 5 and 6 to the third.
      if (r < d.t1) {
        if (lane != last_lily_lane_ && !block) kind = Kind::lily_a;
      } else if (r < d.t1 + d.t2) {
        if (row_ > last_lily_b_ + 10 && lane != last_lily_lane_ && !block) kind = Kind::lily_b;
      } else if (r < d.t1 + d.t2 + d.t3) {
        kind = Kind::cracked;
      }
      if (kind == Kind::lily_a || kind == Kind::lily_b) {
        block = true;
        lily_lane = lane;
        (kind == Kind::lily_a ? lily_a : lily_b) = row_;
      }
      if (kind != Kind::water) ++count;
      row.kinds[lane - 1] = kind;
    }
    const double a = static_cast<double>(rnd_(1, 15)), b = static_cast<double>(rnd_(1, 15));
    // The limits are drawn anew on each try. The upper one never passes 3, so one lane stays
    // water; from k = 16 the lower one is above 1, so the stone is never alone.
    if (1 + std::min((k - a) / 10, 1.0) <= count && count <= 2 + std::min((k - b) / 15, 1.0)) break;
  }
  // Written after the loop, so a lily from a rejected try blocks nothing.
  if (lily_lane) last_lily_lane_ = lily_lane;
  if (lily_a) last_lily_a_ = lily_a;
  if (lily_b) last_lily_b_ = lily_b;
  for (int lane = 0; lane < 4; ++lane) row.frames[lane] = frame_of(row.kinds[lane], rnd_);
  if (until_stopwatch_ < 0) {
    row.stopwatch = true;
    // The gap grows with the rows: drawn on row 50 it is 12 to 22, and the next stopwatch comes 13
    // to 23 rows later.
    until_stopwatch_ = static_cast<int>(rnd_(10 + row_ / 25, 20 + row_ / 25));
  }
  return row;
}

}  // namespace game::minigame_piano_tiles
