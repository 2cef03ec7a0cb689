/*
 * Reads the puzzle's level, score and colour tables once and answers every rule question from
 * them. A level's size goes through geometry() to give a board, pieces_of() turns its numbers into
 * shapes on that board, and scatter() tries shifts of those shapes against an Occupancy grid. Rows
 * and columns of cells count from 1 throughout, while shape and placement lists count from 0. The
 * played-level memory and the difficulty are loaded and saved by separate calls, so choose_level()
 * changes only the memory it is handed and the caller must save it.
 */
#include "game/minigames/block_puzzle/levels.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/minigames/frame/scene.hpp"

namespace game::minigame_block_puzzle {

namespace {

constexpr const char* kPrefix = "MINIGAME BLOCK PUZZLE";
constexpr const char* kSettingsFile = "block_puzzle.json";
constexpr const char* kMemoryFile = "block_puzzle_played_levels";

constexpr minigame_scene::Kit mini{kPrefix, ""};

// Accepts only a non-empty rectangle of whole numbers. Later code takes the width from row 0
// alone, so a ragged row rejects the whole level.
std::optional<Level> read_level(const Json& v) {
  if (!v.is_array() || v.empty()) return std::nullopt;
  Level level;
  for (const auto& row : v) {
    if (!row.is_array() || row.empty()) return std::nullopt;
    std::vector<int> cells;
    for (const auto& c : row) {
      if (!c.is_number_integer()) return std::nullopt;
      cells.push_back(c.get<int>());
    }
    if (!level.empty() && cells.size() != level[0].size()) return std::nullopt;
    level.push_back(std::move(cells));
  }
  return level;
}

struct Tables {
  bool loaded = false;
  std::map<int, std::vector<Level>> levels;
  std::map<int, ScoreRow> score;
  std::vector<int> always, never;
  std::vector<std::pair<int, int>> one_of;
};

Tables& tables() {
  auto& t = globals().module<Tables>();
  if (t.loaded) return t;
  // Set before the files are read, so a missing file is reported once and not looked for again on
  // each call.
  t.loaded = true;
  if (auto doc = utils::loadTable("data/minigames/minigame_block_puzzle_levels.json", utils::Base::resource))
    t.levels = read_levels(*doc);
  else
    engine::log::always(kPrefix, "data/minigames/minigame_block_puzzle_levels.json is missing: no levels");
  auto doc = utils::loadTable("data/minigames/minigame_block_puzzle.json", utils::Base::resource);
  const Json d = doc && doc->is_object() ? *doc : Json::object();
  const Json score = d.value("score", Json::object());
  for (const auto& [key, row] : score.items()) {
    if (!row.is_object()) continue;
    ScoreRow r;
    r.base = row.value("base", 0.0);
    r.factor = row.value("factor", 0.0);
    r.share = row.value("share", 0.0);
    // std::stoi throws on a key that does not start with a number; that row is dropped and the
    // others still load.
    try {
      t.score[std::stoi(key)] = r;
    } catch (...) {
    }
  }
  const Json colours = d.value("colours", Json::object());
  for (const auto& v : colours.value("always", Json::array()))
    if (v.is_number_integer()) t.always.push_back(v.get<int>());
  for (const auto& p : colours.value("one_of", Json::array()))
    if (p.is_array() && p.size() == 2 && p[0].is_number_integer() && p[1].is_number_integer())
      t.one_of.emplace_back(p[0].get<int>(), p[1].get<int>());
  return t;
}

}  // namespace

std::map<int, std::vector<Level>> read_levels(const Json& doc) {
  std::map<int, std::vector<Level>> out;
  if (!doc.is_object()) return out;
  for (int n = 5; n <= 10; ++n) {
    auto it = doc.find(std::to_string(n));
    if (it == doc.end() || !it->is_array()) continue;
    // A rejected entry leaves no gap: the levels after it move down one index. A piece count with
    // no good level gets no key at all.
    for (const auto& v : *it)
      if (auto l = read_level(v)) out[n].push_back(std::move(*l));
  }
  return out;
}

const std::vector<Level>& levels(int n) {
  static const std::vector<Level> none;
  auto& t = tables().levels;
  auto it = t.find(n);
  return it == t.end() ? none : it->second;
}

// ---- the board ----

Geometry geometry(int n, int h, int w, double left, double top, double W, double H) {
  auto frac = [](double v) { return v - std::floor(v); };
  Geometry g;
  g.h = h;
  g.w = w;
  double s = 32 - n;
  // When one more column almost fits, the cell shrinks to let it in; the next line does the same
  // for rows, starting from the side already adjusted. With 9 pieces and H = 320, 275 / 23 is
  // 11.96, so s becomes 275 / 12 and 12 rows fit.
  if (frac((W - 4) / s) > 0.9) s = (W - 4) / std::ceil((W - 4) / s);
  if (frac((H - 45) / s) > 0.8) s = (H - 45) / std::ceil((H - 45) / s);
  g.s = s;
  // A hair of tolerance so that a side that divides the band exactly counts every cell.
  g.R = static_cast<int>(std::floor((H - 45) / s + 1e-9));
  g.C = static_cast<int>(std::floor((W - 4) / s + 1e-9));
  // The spare columns must split evenly around the outline. 17 columns with a level 4 wide leave
  // 13, so one column is given up and L is 6.
  if ((g.C - w) % 2 != 0) g.C -= 1;
  g.x0 = left + (W - 4 - g.C * s) / 2 - s / 2 + 2;
  g.y0 = top + (H - 45 - g.R * s) / 2 - s / 2 + 43;
  g.L = (g.C - w) / 2;
  // One free row stays above the outline if the board has at least two rows more than the level.
  // With R = 10, a height of 3 gives 1 and a height of 9 gives 0.
  g.r0 = h < g.R - 1 ? 1 : 0;
  return g;
}

void Occupancy::reset(int R, int C) {
  R_ = std::max(0, R);
  C_ = std::max(0, C);
  grid_.assign(static_cast<std::size_t>(R_ * C_), 0);
}

// Pass the returned list, not the input, to unmark() later: it holds just the cells that were
// really counted.
std::vector<Cell> Occupancy::mark(const std::vector<Cell>& cells) {
  std::vector<Cell> marked;
  for (const auto& c : cells)
    if (on_board(c)) {
      ++grid_[(c.r - 1) * C_ + (c.c - 1)];
      marked.push_back(c);
    }
  return marked;
}

void Occupancy::unmark(const std::vector<Cell>& cells) {
  for (const auto& c : cells)
    if (on_board(c) && at(c) > 0) --grid_[(c.r - 1) * C_ + (c.c - 1)];
}

// The first occupied cell has to be the rectangle's top left corner, so only one position is
// tested. On a 6 by 8 board with that cell at (5, 6), 2 by 3 ends at (6, 8) and fits, while 3 by 2
// would need row 7 and fails. Cells outside the rectangle are not looked at.
bool Occupancy::solved(int h, int w) const {
  for (int r = 1; r <= R_; ++r)
    for (int c = 1; c <= C_; ++c) {
      if (at({r, c}) == 0) continue;
      if (r + h - 1 > R_ || c + w - 1 > C_) return false;
      for (int i = r; i < r + h; ++i)
        for (int j = c; j < c + w; ++j)
          if (at({i, j}) == 0) return false;
      return true;
    }
  return false;
}

std::vector<Cell> Occupancy::free_cells() const {
  std::vector<Cell> out;
  for (int r = 1; r <= R_; ++r)
    for (int c = 1; c <= C_; ++c)
      if (at({r, c}) == 0) out.push_back({r, c});
  return out;
}

std::vector<PieceShape> pieces_of(const Level& level, const Geometry& g) {
  int n = 0;
  for (const auto& row : level)
    for (int k : row) n = std::max(n, k);
  // Sized by the highest number, so piece k is at index k - 1 even if a number is absent from the
  // level; such a piece has no cells.
  std::vector<PieceShape> out(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out[i].k = i + 1;
  for (std::size_t i = 0; i < level.size(); ++i)
    for (std::size_t j = 0; j < level[i].size(); ++j) {
      const int k = level[i][j];
      if (k > 0) out[k - 1].cells.push_back({g.r0 + static_cast<int>(i) + 1, g.L + static_cast<int>(j) + 1});
    }
  for (auto& p : out) {
    if (p.cells.empty()) continue;
    int rmin = p.cells[0].r, rmax = rmin, cmin = p.cells[0].c, cmax = cmin;
    for (const auto& c : p.cells) {
      rmin = std::min(rmin, c.r);
      rmax = std::max(rmax, c.r);
      cmin = std::min(cmin, c.c);
      cmax = std::max(cmax, c.c);
    }
    // The centre of the bounding box, not the mean of the cells; it may fall on a cell edge when
    // the span is even.
    p.cx = g.x0 + (cmin + cmax) * g.s / 2;
    p.cy = g.y0 + (rmin + rmax) * g.s / 2;
    p.h_size = rmax - rmin + 1;
    p.w_size = cmax - cmin + 1;
  }
  return out;
}

std::vector<Cell> moved(const PieceShape& p, long long dr, long long dc) {
  std::vector<Cell> out;
  out.reserve(p.cells.size());
  for (const auto& c : p.cells) out.push_back({c.r + static_cast<int>(dr), c.c + static_cast<int>(dc)});
  return out;
}

Scatter scatter(const std::vector<PieceShape>& pieces, const Geometry& g, engine::Random& rnd) {
  Scatter out;
  out.places.assign(pieces.size(), Placement{});
  Occupancy occ;
  std::vector<int> cols;
  // Builds the edge-inward order: for 5 columns it is 0, 4, 1, 3, 2. The inner check keeps the
  // middle column from being added twice.
  for (int i = 0; static_cast<int>(cols.size()) < g.C; ++i) {
    cols.push_back(i);
    if (static_cast<int>(cols.size()) < g.C) cols.push_back(g.C - 1 - i);
  }
  for (int t = 1; t <= 101; ++t) {
    out.tries = t;
    occ.reset(g.R, g.C);
    std::vector<std::size_t> order(pieces.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    shuffle(order, rnd);
    // The stable sort keeps the shuffled order among pieces of equal height, so tries still differ
    // from each other.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return pieces[a].h_size > pieces[b].h_size; });
    // m is 2 for tries 1 to 9, 1 for 10 to 19, 0 for 20 to 29, then negative, down to -8. Only the
    // zone's lower edge moves. With r0 = 1 the outline ends at row h + 1, so m = 2 also keeps two
    // rows below it clear, and from try 30 its lowest rows open up.
    const int m = 2 - t / 10;
    auto in_zone = [&](const Cell& c) { return c.r <= g.h + 1 + m && c.c >= g.L - 1 && c.c <= g.L + g.w + 1; };
    bool all = true;
    for (std::size_t i : order) {
      const auto& p = pieces[i];
      bool found = false;
      long long dr = 0, dc = 0;
      for (int row = g.R - 1; row >= 0 && !found; --row)
        for (int q : cols) {
          // The target is a distance from the content origin, rounded to a whole-cell shift so
          // pieces stay on the grid. It may push cells off the board, which occ.free() below
          // refuses.
          dc = nearest((q * g.s - p.cx) / g.s);
          dr = nearest((row * g.s - p.cy) / g.s);
          const auto cells = moved(p, dr, dc);
          if (std::all_of(cells.begin(), cells.end(), [&](const Cell& c) { return occ.free(c) && !in_zone(c); })) {
            occ.mark(cells);
            found = true;
            break;
          }
        }
      out.places[i] = {dr, dc, found};
      if (!found) {
        all = false;
        // One piece without room ends the try, since the next one starts again from an empty grid
        // and a new order.
        break;
      }
    }
    if (all) {
      out.all_placed = true;
      return out;
    }
  }
  return out;
}

// ---- score ----

const ScoreRow* score_row(int n) {
  auto& t = tables().score;
  auto it = t.find(n);
  return it == t.end() ? nullptr : &it->second;
}

long long points(int n, int k) {
  const ScoreRow* r = score_row(n);
  return r ? nearest(r->base + (k - 1) * r->step()) : 0;
}

// Taken from the already rounded points, with halves going up: a share of 0.3 on 105 points is
// 31.5 and gives 32. A count without a score row gives 0.
long long bonus(int n, int k) {
  const ScoreRow* r = score_row(n);
  return r ? nearest(static_cast<double>(points(n, k)) * r->share) : 0;
}

std::vector<int> colour_list(engine::Random& rnd) {
  const auto& t = tables();
  std::vector<int> out = t.always;
  for (const auto& [a, b] : t.one_of) out.push_back(rnd(1, 2) == 1 ? a : b);
  shuffle(out, rnd);
  return out;
}

// ---- memory ----

Memory memory_from_file(const Json& doc) {
  Memory m;
  // Creates all six piece counts first, so they exist even when the document is not an array or is
  // too short.
  for (int n = 5; n <= 10; ++n) m[n];
  if (!doc.is_array()) return m;
  for (int n = 5; n <= 10; ++n) {
    if (static_cast<int>(doc.size()) < n) break;
    const Json& stages = doc[static_cast<std::size_t>(n - 1)];
    if (!stages.is_array()) continue;
    for (std::size_t s = 0; s < stages.size(); ++s) {
      const Json& list = stages[s];
      if (!list.is_array()) continue;
      std::vector<int> played;
      bool ok = true;
      for (const auto& v : list) {
        if (!v.is_number_integer()) {
          ok = false;
          break;
        }
        played.push_back(v.get<int>());
      }
      // One bad value drops its whole stage, but the other stages keep their numbers because the
      // key comes from the position.
      if (ok) m[n][static_cast<int>(s) + 1] = std::move(played);
    }
  }
  return m;
}

Json memory_to_file(const Memory& m) {
  Json doc = Json::array();
  // Four leading nulls put piece count n at index n - 1, where memory_from_file() looks for it.
  for (int i = 1; i <= 4; ++i) doc.push_back(nullptr);
  for (int n = 5; n <= 10; ++n) {
    Json stages = Json::array();
    auto it = m.find(n);
    if (it != m.end() && !it->second.empty()) {
      const int last = it->second.rbegin()->first;
      for (int s = 1; s <= last; ++s) {
        // Unplayed stages below the highest one become null to hold their position: a memory with
        // only stage 3 = {25} is written as [null, null, [25]].
        auto st = it->second.find(s);
        stages.push_back(st == it->second.end() ? Json() : Json(st->second));
      }
    }
    doc.push_back(stages);
  }
  return doc;
}

Memory load_memory() {
  auto doc = utils::loadTable(kMemoryFile);
  return memory_from_file(doc ? *doc : Json());
}

void save_memory(const Memory& m) { utils::saveTable(memory_to_file(m), kMemoryFile); }

// Stage S covers levels 10 * S - 9 to 10 * S. Early levels of a visit walk the stages in order;
// once 10 * k + 1 exceeds N the stage is random. With N = 70, k = 6 still gives stage 6, and k = 7
// draws from 3 to 7.
int choose_level(int n, int k, int N, Memory& memory, engine::Random& rnd) {
  if (N <= 0) return 0;
  int S = k;
  if (10 * k + 1 > N) S = static_cast<int>(rnd(N / 20, (N + 9) / 10));
  // Fewer than twenty levels would let the draw reach stage 0.
  S = std::max(1, S);
  // A reference into the caller's memory, created empty if absent. It is trimmed to the seven
  // newest before the draw, so at least three of the stage's ten levels are open, and the push
  // below brings it to eight at most.
  auto& M = memory[n][S];
  while (M.size() > 7) M.erase(M.begin());
  int L = 0;
  // Ten repeats are redrawn; the eleventh draw is taken even if it was played recently, so the
  // loop is bounded.
  for (int draw = 1; draw <= 11; ++draw) {
    L = static_cast<int>(rnd((S - 1) * 10 + 1, S * 10));
    if (std::find(M.begin(), M.end(), L) == M.end()) break;
  }
  M.push_back(L);
  // The last stage can reach past the table: with N = 12, stage 2 draws from 11 to 20, and a 15 is
  // replaced by a draw over all 12 levels.
  if (L > N) {
    mini.debug("Errro getting level");
    L = static_cast<int>(rnd(1, N));
  }
  return L;
}

// ---- difficulty ----

int read_difficulty() {
  auto doc = utils::loadTable(kSettingsFile);
  if (!doc || !doc->is_object()) {
    write_difficulty(1);
    return 1;
  }
  const Json& d = (*doc)["difficulty"];
  // The range is tested as long long before narrowing to int. A whole value stored as a float,
  // such as 6.0, is accepted by the next check. A bad value is only logged; the file stays as it
  // is.
  if (d.is_number_integer() && d.get<long long>() >= 1 && d.get<long long>() <= 6) return d.get<int>();
  if (d.is_number_float() && d.get<double>() == std::floor(d.get<double>()) && d.get<double>() >= 1 && d.get<double>() <= 6)
    return static_cast<int>(d.get<double>());
  engine::log::always(kPrefix, "block_puzzle.json: difficulty " + d.dump() + " is not a whole number 1 to 6; 1 is used");
  return 1;
}

void write_difficulty(int d) { utils::saveTable(Json{{"difficulty", std::clamp(d, 1, 6)}}, kSettingsFile); }

}  // namespace game::minigame_block_puzzle
