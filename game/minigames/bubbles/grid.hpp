#pragma once
// The bubbles game's grid: 11 rows of hexagonally packed cells (odd rows 8 cells, even rows 7,
// shifted half a bubble right), the deal of a level, the colour bag the cannon draws from,
// the group test of a settled shot, the falling test and the snap of a stopped shot into the
// nearest free cell. No display here: the game object draws what this holds.
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "engine/core/random.hpp"

namespace game::minigame_bubbles {

inline constexpr int kRows = 11;
inline constexpr double kBubble = 37, kRowPitch = 32;

// The number of cells of a row (1-based): 8 on odd rows, 7 on even ones.
inline int row_length(int r) { return r % 2 ? 8 : 7; }

// The colours and rows a level deals: level n uses row min(n, rows of the table) of the
// level table ({num_of_colors, num_of_rows} rows); a missing table deals 2 colours in 4 rows.
struct LevelRow {
  int colors = 2, rows = 4;
};
LevelRow level_row(const nlohmann::json& levels, int level);

// One entry of a shot's removal: a popped or a fallen cell.
struct Removal {
  int row = 0, column = 0, color = 0;
  bool is_unconnected = false;
};

struct Cell {
  double x = 0, y = 0;
  std::optional<int> color;  // empty, 1..11, or 0 for the bird's bubble
  bool isConnected = true;
};

class Grid {
 public:
  // Cell centres about the field's centre (cx, cy).
  void build(double cx, double cy);
  Cell* cell(int r, int c);
  const Cell* cell(int r, int c) const;
  double cx() const { return cx_; }
  double cy() const { return cy_; }

  // Deals rows 1..rows with colours drawn from 1..colors; `colors_in_play` becomes 1..colors.
  void init_start_level(int colors, int rows, engine::Random& random);
  // Three of each colour in play, then shuffled.
  void fill_bubble_row(engine::Random& random);
  // The next colour for the cannon; nothing when no colour is left on the board.
  std::optional<int> calculate_new_index(bool refresh, engine::Random& random);
  // The group test from a settled shot; appends to `removal_list`. True when it pops.
  bool check_bubble_destroy(int r, int c, int k);
  void check_bubbles_fall();
  void get_connected_bubbles(int r, int c);
  // The empty cell nearest to a point; at equal distances the later cell in reading order.
  std::optional<std::pair<int, int>> get_closest_position(double x, double y) const;
  // Puts back the colours a shot that did not pop took out.
  void restore_removals();

  int balls_num = 2;
  std::vector<int> colors_in_play;
  std::vector<int> color_bag;
  std::vector<Removal> removal_list;

 private:
  void destroy_step(int r, int c, int k);
  std::vector<std::vector<Cell>> rows_;
  double cx_ = 0, cy_ = 0;
};

}  // namespace game::minigame_bubbles
