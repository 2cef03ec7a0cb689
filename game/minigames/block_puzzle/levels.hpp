#pragma once
// Block puzzle's rules away from the screen: the level table, the board a level gets, the
// occupancy grid, the scatter of the pieces, the score table, the choice of the next level with
// the memory of recently played ones, and the two files the game keeps (the chosen difficulty
// and that memory).
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/random.hpp"

namespace game::minigame_block_puzzle {

using Json = nlohmann::json;
// A level: rows top to bottom, each cell the number of the piece that covers it.
using Level = std::vector<std::vector<int>>;

// The levels of a piece count (5 to 10); empty for another count.
const std::vector<Level>& levels(int n);
// A table read from JSON ({"5": [...], ...}); entries that are not levels are skipped.
std::map<int, std::vector<Level>> read_levels(const Json& doc);

// ---- the board ----
struct Geometry {
  double s = 0;   // cell side
  int R = 0, C = 0;
  double x0 = 0, y0 = 0;
  int L = 0, r0 = 0;  // the outline's place: columns L+1..L+w, rows r0+1..r0+h
  int h = 0, w = 0;
};
// The board of a level of h by w cells with n pieces in the screen rectangle (left, top, W, H).
Geometry geometry(int n, int h, int w, double left, double top, double W, double H);
// The nearest whole number, halves up.
inline long long nearest(double v) { return static_cast<long long>(std::floor(v + 0.5)); }

struct Cell {
  int r = 0, c = 0;
  bool operator==(const Cell&) const = default;
  bool operator<(const Cell& o) const { return r != o.r ? r < o.r : c < o.c; }
};

// How many resting pieces cover each cell. A piece frees exactly the cells it marked, so the
// grid always matches the pieces on the board, even when two pieces were left overlapping.
class Occupancy {
 public:
  void reset(int R, int C);
  bool on_board(const Cell& c) const { return c.r >= 1 && c.r <= R_ && c.c >= 1 && c.c <= C_; }
  bool free(const Cell& c) const { return on_board(c) && at(c) == 0; }
  int count(const Cell& c) const { return on_board(c) ? at(c) : 0; }
  // Marks the cells on the board; answers the cells it marked.
  std::vector<Cell> mark(const std::vector<Cell>& cells);
  void unmark(const std::vector<Cell>& cells);
  // The first h by w rectangle of occupied cells, from the first occupied cell in reading order.
  bool solved(int h, int w) const;
  std::vector<Cell> free_cells() const;
  int rows() const { return R_; }
  int cols() const { return C_; }

 private:
  int at(const Cell& c) const { return grid_[(c.r - 1) * C_ + (c.c - 1)]; }
  int R_ = 0, C_ = 0;
  std::vector<int> grid_;
};

// A piece as the board sees it: its cells in the solved place and their centre.
struct PieceShape {
  int k = 0;
  std::vector<Cell> cells;  // board cells when solved
  double cx = 0, cy = 0;    // solved centre, content units
  int h_size = 0, w_size = 0;
};
// The pieces of a level on a board, by number 1..n.
std::vector<PieceShape> pieces_of(const Level& level, const Geometry& g);
// The cells a piece covers when its centre is moved by whole cells (dr rows, dc columns).
std::vector<Cell> moved(const PieceShape& p, long long dr, long long dc);

// Where the scatter put each piece: the shift in whole cells, and whether it found room.
struct Placement {
  long long dr = 0, dc = 0;
  bool placed = false;
};
struct Scatter {
  std::vector<Placement> places;  // by piece index (0-based, as in the shapes list)
  int tries = 0;
  bool all_placed = false;
};
// Scatters the pieces off the outline: rows from the bottom, columns from both edges inward,
// tallest pieces first, up to 101 tries with a keep-out zone that shrinks with the tries.
Scatter scatter(const std::vector<PieceShape>& pieces, const Geometry& g, engine::Random& rnd);

// ---- score ----
struct ScoreRow {
  double base = 0, factor = 0, share = 0;
  double step() const { return std::floor(base * factor / 100); }
};
const ScoreRow* score_row(int n);
long long points(int n, int k);
long long bonus(int n, int k);

// The ten colours of a level: 3, 7, 8, 9, 12, 15 and one of each pair, shuffled.
std::vector<int> colour_list(engine::Random& rnd);
// Fisher-Yates from the last element down, each swapped with one at or below it.
template <class T>
void shuffle(std::vector<T>& v, engine::Random& rnd) {
  for (std::size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[static_cast<std::size_t>(rnd(1, static_cast<long long>(i))) - 1]);
}

// ---- the memory of played levels ----
// Piece count -> stage -> level numbers played from that stage, oldest first.
using Memory = std::map<int, std::map<int, std::vector<int>>>;
// The file's form: an array whose elements 5..10 (from 1) hold arrays indexed by stage (null for
// a stage not yet played). Entries of the wrong shape start empty.
Memory memory_from_file(const Json& doc);
Json memory_to_file(const Memory& m);
Memory load_memory();
void save_memory(const Memory& m);

// The level number (1-based) for piece count n and the k-th level of the visit, out of N levels;
// the memory is updated. 0 when there are no levels.
int choose_level(int n, int k, int N, Memory& memory, engine::Random& rnd);

// ---- the chosen difficulty ----
// block_puzzle.json: a missing or unreadable file is written with difficulty 1; a difficulty that
// is not a whole number 1 to 6 counts as 1.
int read_difficulty();
void write_difficulty(int d);

}  // namespace game::minigame_block_puzzle
