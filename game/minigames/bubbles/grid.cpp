/*
 * Keeps each cell's centre and colour, deals levels, supplies the cannon's colours and works out
 * which bubbles leave the board. The group test and the falling test both clear cells and append
 * them to `removal_list`, so the falling test has to run second to see the gaps a popped group
 * leaves. `build` must come before the rest, because it creates the rows and stores the centre
 * that `init_start_level` lays them out about again.
 */
#include "game/minigames/bubbles/grid.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game::minigame_bubbles {

LevelRow level_row(const nlohmann::json& levels, int level) {
  LevelRow out;
  if (!levels.is_array() || levels.empty()) return out;
  // With 20 entries, level 25 reads index 19 and level 0 reads index 0.
  const auto& row = levels[static_cast<std::size_t>(std::clamp(level, 1, static_cast<int>(levels.size())) - 1)];
  if (!row.is_object()) return out;
  out.colors = std::clamp(row.value("num_of_colors", 2), 1, 11);
  out.rows = std::clamp(row.value("num_of_rows", 4), 1, kRows);
  return out;
}

void Grid::build(double cx, double cy) {
  cx_ = cx;
  cy_ = cy;
  rows_.assign(kRows, {});
  for (int r = 1; r <= kRows; ++r) {
    rows_[r - 1].resize(static_cast<std::size_t>(row_length(r)));
    for (int c = 1; c <= row_length(r); ++c) {
      Cell& cell = rows_[r - 1][c - 1];
      // Both row kinds are centred: odd rows span cx - 129.5 to cx + 129.5, even rows cx - 111 to
      // cx + 111.
      cell.x = (r % 2 ? cx - 129.5 : cx - 111) + kBubble * (c - 1);
      cell.y = cy - 160 + kRowPitch * (r - 1);
      cell.color.reset();
      cell.isConnected = true;
    }
  }
}

// Null outside the grid, which lets the recursive walks step past an edge without testing it
// first.
Cell* Grid::cell(int r, int c) {
  if (r < 1 || r > static_cast<int>(rows_.size()) || c < 1 || c > row_length(r)) return nullptr;
  return &rows_[r - 1][c - 1];
}

const Cell* Grid::cell(int r, int c) const { return const_cast<Grid*>(this)->cell(r, c); }

void Grid::init_start_level(int colors, int rows, engine::Random& random) {
  build(cx_, cy_);
  balls_num = colors;
  colors_in_play.clear();
  for (int k = 1; k <= colors; ++k) colors_in_play.push_back(k);
  for (int r = 1; r <= std::min(rows, kRows); ++r)
    for (int c = 1; c <= row_length(r); ++c) cell(r, c)->color = static_cast<int>(random(1, colors));
}

void Grid::fill_bubble_row(engine::Random& random) {
  const std::size_t k = colors_in_play.size();
  color_bag.clear();
  for (std::size_t i = 0; i < 3 * k; ++i) color_bag.push_back(colors_in_play[i % k]);
  // A Fisher-Yates shuffle; the draw is 1-based, hence the - 1. An empty bag skips the loop.
  for (std::size_t i = color_bag.size(); i >= 2; --i)
    std::swap(color_bag[i - 1], color_bag[static_cast<std::size_t>(random(1, static_cast<long long>(i))) - 1]);
}

std::optional<int> Grid::calculate_new_index(bool refresh, engine::Random& random) {
  if (refresh) {
    std::vector<int> present;
    // Counting from 1 leaves out the bird's 0, so a board holding only the bird has no colour
    // present.
    for (int k = 1; k <= balls_num; ++k) {
      bool held = false;
      for (const auto& row : rows_)
        for (const auto& cell : row) held = held || (cell.color && *cell.color == k);
      if (held) present.push_back(k);
    }
    const bool shorter = present.size() < colors_in_play.size();
    colors_in_play = present;
    // A colour has vanished, so the old bag may still hold it and is dealt afresh.
    if (shorter) {
      if (present.empty()) return std::nullopt;
      fill_bubble_row(random);
    }
  }
  if (color_bag.empty()) fill_bubble_row(random);
  if (color_bag.empty()) return std::nullopt;
  const int k = color_bag.front();
  color_bag.erase(color_bag.begin());
  if (color_bag.empty()) fill_bubble_row(random);
  return k;
}

void Grid::destroy_step(int r, int c, int k) {
  Cell* here = cell(r, c);
  if (!here || !here->color || *here->color != k) return;
  removal_list.push_back({r, c, k, false});
  // Clearing before the recursion marks the cell as visited; otherwise two neighbours would call
  // each other forever.
  here->color.reset();
  if (c > 1) destroy_step(r, c - 1, k);
  destroy_step(r, c + 1, k);
  // The two cells of the next row up and down that touch this one.
  const int a = c, b = r % 2 == 0 ? c + 1 : c - 1;
  // From (2, 3) these are columns 3 and 4, from (3, 3) columns 3 and 2.
  if (r > 1) {
    destroy_step(r - 1, a, k);
    if (b >= 1) destroy_step(r - 1, b, k);
  }
  if (r < kRows) {
    destroy_step(r + 1, a, k);
    if (b >= 1) destroy_step(r + 1, b, k);
  }
}

// The cell must already hold `k`, or nothing is collected.
bool Grid::check_bubble_destroy(int r, int c, int k) {
  const std::size_t before = removal_list.size();
  destroy_step(r, c, k);
  if (removal_list.size() - before >= 3) return true;
  // A group of two is undone here: its colours return and only its own entries are dropped.
  for (std::size_t i = before; i < removal_list.size(); ++i) cell(removal_list[i].row, removal_list[i].column)->color = k;
  removal_list.resize(before);
  return false;
}

void Grid::restore_removals() {
  for (const auto& e : removal_list)
    if (Cell* c = cell(e.row, e.column)) c->color = e.color;
}

void Grid::get_connected_bubbles(int r, int c) {
  if (r >= kRows) return;
  const int n = r + 1;
  const int left = r % 2 == 0 ? c : c - 1, right = r % 2 == 0 ? c + 1 : c;
  // Walks along the next row, marking and spreading from each cell before going on.
  auto walk = [this, n](int from, int step) {
    // From (1, 1) the left walk starts at column 0 and does nothing, while the right one starts at
    // column 1.
    for (int k = from; k >= 1 && k <= row_length(n); k += step) {
      Cell* cl = cell(n, k);
      if (!cl || !cl->color || cl->isConnected) return;
      cl->isConnected = true;
      get_connected_bubbles(n, k);
    }
  };
  walk(left, -1);
  walk(right, 1);
}

void Grid::check_bubbles_fall() {
  // Row 1 is left out because it holds itself up; marks from the previous test must go before
  // spreading, which stops at marked cells.
  for (int r = 2; r <= kRows; ++r)
    for (auto& cl : rows_[r - 1]) cl.isConnected = false;
  for (int c = 1; c <= row_length(1); ++c)
    if (cell(1, c)->color) get_connected_bubbles(1, c);
  for (int r = 2; r <= kRows; ++r)
    for (int c = 1; c <= row_length(r); ++c) {
      Cell* cl = cell(r, c);
      // The bird's 0 counts as a colour here, so its bubble can fall too.
      if (cl->color && !cl->isConnected) {
        removal_list.push_back({r, c, *cl->color, true});
        cl->color.reset();
      }
    }
}

std::optional<std::pair<int, int>> Grid::get_closest_position(double x, double y) const {
  std::optional<std::pair<int, int>> best;
  double best_d = std::numeric_limits<double>::infinity();
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= row_length(r); ++c) {
      const Cell* cl = cell(r, c);
      if (cl->color) continue;
      const double d = std::hypot(cl->x - x, cl->y - y);
      // A point midway between (1, 4) and (1, 5) is 18.5 from both, and `<=` lets column 5 win.
      if (d <= best_d) {
        best_d = d;
        best = {r, c};
      }
    }
  // Empty when every cell is taken.
  return best;
}

}  // namespace game::minigame_bubbles
