/*
 * Turns the Ludo table and set-up record into checked data, then runs the turn order, moves,
 * captures and ranking on it. A turn goes through last_roll: the caller sets it, dice_rolled()
 * lists the movable figures, walk() gives the places passed, land() applies the result and
 * next_move() decides who rolls next. Those steps share last_roll, roll_count and the last-mover
 * fields, so calling them out of order gives the turn to the wrong seat. Seats, figure numbers,
 * squares and current_index count from 1, while the arrays behind them count from 0.
 */
#include "game/minigames/ludo/rules.hpp"

#include <algorithm>
#include <cmath>

#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"

namespace game::minigame_ludo {

namespace {

constexpr const char* kTable = "data/minigames/minigame_ludo.json";

// Both bounds are included, and a whole number written as a float passes: 6.0 is accepted, 6.5 and
// "6" are not.
bool whole(const Json& v, int lo, int hi) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  return std::floor(d) == d && d >= lo && d <= hi;
}

// Leaves `out` untouched on failure, so a faulty board point stays at 0, 0.
bool read_point(const Json& v, Point& out) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
  out = {v[0].get<double>(), v[1].get<double>()};
  return true;
}

}  // namespace

const char* to_string(FigureState s) {
  switch (s) {
    case FigureState::home_start: return "home_start";
    case FigureState::play_field: return "play_field";
    case FigureState::end_field: return "end_field";
    case FigureState::home_completed: return "home_completed";
  }
  return "";
}

Board read_board(const Json& table) {
  Board b;
  auto fail = [&](const std::string& why) {
    // Reading goes on after a fault, but the first message is kept because later ones may only
    // follow from it.
    if (b.error.empty()) b.error = why;
  };
  const Json squares = table.is_object() ? table.value("board_squares", Json()) : Json();
  if (!squares.is_array() || squares.size() != kLoopLength) fail("board_squares is not a list of 48 points");
  else
    for (int i = 0; i < kLoopLength; ++i)
      if (!read_point(squares[i], b.squares[i])) fail("board_squares " + std::to_string(i + 1) + " is not a point");
  const Json seats = table.is_object() ? table.value("player_colors", Json()) : Json();
  if (!seats.is_array() || seats.size() != kSeats) {
    fail("player_colors is not a list of four seats");
    // The seat loop indexes four entries, so a list of another size has to stop here; a fault in
    // the squares does not.
    return b;
  }
  for (int s = 0; s < kSeats; ++s) {
    const Json& j = seats[s];
    Seat& seat = b.seats[s];
    const std::string at = "player_colors " + std::to_string(s + 1);
    if (!j.is_object()) {
      fail(at + " is not a seat");
      continue;
    }
    seat.color = j.value("color", "");
    const Json rgb = j.value("rgb", Json());
    if (rgb.is_array() && rgb.size() == 3 && whole(rgb[0], 0, 255) && whole(rgb[1], 0, 255) && whole(rgb[2], 0, 255))
      for (int c = 0; c < 3; ++c) seat.rgb[c] = rgb[c].get<int>();
    else
      fail(at + ": rgb is not three values 0 to 255");
    for (const char* k : {"start_coord", "end_coord"})
      if (!whole(j.value(k, Json()), 1, kLoopLength)) fail(at + ": " + k + " is not a loop square");
    seat.start_coord = j.value("start_coord", 1);
    seat.end_coord = j.value("end_coord", 1);
    // The modulo covers the wrap: start 1 needs end 48 (48 % 48 + 1 = 1), start 48 needs end 47.
    // next_place() relies on this to turn a figure off the loop before it reaches its start square
    // again.
    if (seat.end_coord % kLoopLength + 1 != seat.start_coord) fail(at + ": end_coord is not the square before start_coord");
    for (const char* k : {"start_path", "end_path"}) {
      const Json p = j.value(k, Json());
      auto& out = std::string(k) == "start_path" ? seat.start_path : seat.end_path;
      if (!p.is_array() || p.size() != kColumnLength) {
        fail(at + ": " + k + " is not four points");
        continue;
      }
      for (int i = 0; i < kColumnLength; ++i)
        if (!read_point(p[i], out[i])) fail(at + ": " + k + " holds a value that is not a point");
    }
    for (const char* k : {"start_rot", "first_rot", "end_rot"})
      if (!j.value(k, Json()).is_number()) fail(at + ": " + k + " is not a number");
    seat.start_rot = j.value("start_rot", 0.0);
    seat.first_rot = j.value("first_rot", 0.0);
    seat.end_rot = j.value("end_rot", 0.0);
  }
  return b;
}

const Board& board() {
  struct Cached {
    bool loaded = false;
    Board b;
  };
  auto& c = globals().module<Cached>();
  if (!c.loaded) {
    c.b = read_board(data_table(kTable, "MINIGAME LUDO"));
    // Set even when the board carries an error, so a faulty table is not read again on each call.
    c.loaded = true;
  }
  return c.b;
}

Json Settings::to_json() const { return Json{{"players", players}, {"difficulty", difficulty}}; }

ReadSettings read_settings(const Json& record) {
  ReadSettings out;
  const Settings defaults;
  const Json players = record.is_object() ? record.value("players", Json()) : Json();
  // The list is taken whole or not at all: one bad entry or a wrong length brings back all four
  // default seats.
  bool players_ok = players.is_array() && players.size() == kSeats;
  if (players_ok)
    for (const auto& p : players) players_ok = players_ok && whole(p, kPerson, kNobody);
  if (players_ok)
    for (int s = 0; s < kSeats; ++s) out.settings.players[s] = players[s].get<int>();
  else
    out.repaired.push_back("players");
  const Json difficulty = record.is_object() ? record.value("difficulty", Json()) : Json();
  if (whole(difficulty, 1, kColumnLength))
    out.settings.difficulty = difficulty.get<int>();
  else {
    out.settings.difficulty = defaults.difficulty;
    out.repaired.push_back("difficulty");
  }
  return out;
}

// The limits fall on different sides: 16.5 already gives two and 83 gives four, but 49.5 still
// gives two.
int figures_for_slider(double v) { return v < 16.5 ? 1 : v <= 49.5 ? 2 : v < 83 ? 3 : 4; }

// The yard's position 0 would step to square 1 here, so callers must handle figures in the yard
// first.
std::optional<int> next_place(const Seat& seat, int position) {
  if (position > kColumnBase) {
    if (position >= kColumnBase + kColumnLength) return std::nullopt;
    return position + 1;
  }
  // Must come before the wrap below, or the figure would circle the loop for ever. With end square
  // 47, 47 leads to 101 and not to 48.
  if (position == seat.end_coord) return kColumnBase + 1;
  return position % kLoopLength + 1;
}

// ---- the rules ----

void Rules::start(const Settings& s) {
  settings = s;
  game_over = false;
  winners.clear();
  roll_count = 0;
  roll_again = true;
  last_roll = 0;
  players_data.clear();
  for (int seat = 1; seat <= kSeats; ++seat)
    if (s.players[seat - 1] != kNobody) players_data.push_back({seat, s.players[seat - 1]});
  difficulty_count = std::clamp(s.difficulty, 1, kColumnLength);
  current_index = 1;
  // A seat number, unlike current_index: with seats 2 and 4 in play the index is 1 and the seat is
  // 2.
  current_player = players_data.empty() ? 1 : players_data.front().position;
  figures.clear();
  // figure() and land() hand out pointers into this vector, so they hold only until the next
  // start().
  for (const auto& p : players_data)
    for (int n = 1; n <= difficulty_count; ++n) figures.push_back({p.position, n, 0, FigureState::home_start});
}

Figure* Rules::figure(int seat, int number) {
  for (auto& f : figures)
    if (f.seat == seat && f.number == number) return &f;
  return nullptr;
}
const Figure* Rules::figure(int seat, int number) const { return const_cast<Rules*>(this)->figure(seat, number); }

const Player* Rules::player_on_turn() const {
  if (current_index < 1 || current_index > static_cast<int>(players_data.size())) return nullptr;
  return &players_data[current_index - 1];
}

bool Rules::person_on_turn() const {
  const Player* p = player_on_turn();
  return p && p->type == kPerson;
}

// `except` is matched by address, so it must point at the element in `figures`, not at a copy.
// Figures already home still occupy their places.
bool Rules::own_position(int seat, int position, const Figure* except) const {
  for (const auto& f : figures)
    if (f.seat == seat && &f != except && f.position == position) return true;
  return false;
}

bool Rules::seat_finished(int seat) const {
  for (const auto& f : figures)
    if (f.seat == seat && f.state != FigureState::home_completed) return false;
  return true;
}

// Only the final place is checked against the player's own figures, so a figure may pass over
// them. The column needs a fitting roll: from 102 a 2 reaches 104, while a 3 runs out of places
// and gives no move.
std::optional<int> Rules::destination(const Figure& f, int r) const {
  const Seat& seat = board_->seat(f.seat);
  switch (f.state) {
    case FigureState::home_completed: return std::nullopt;
    case FigureState::home_start:
      if (r != 6 || own_position(f.seat, seat.start_coord)) return std::nullopt;
      return seat.start_coord;
    case FigureState::play_field:
    case FigureState::end_field: {
      int p = f.position;
      for (int i = 0; i < r; ++i) {
        const auto n = next_place(seat, p);
        if (!n) return std::nullopt;
        p = *n;
      }
      if (own_position(f.seat, p, &f)) return std::nullopt;
      return p;
    }
  }
  return std::nullopt;
}

std::vector<int> Rules::dice_rolled() {
  ++roll_count;
  std::vector<int> movable;
  for (int n = 1; n <= difficulty_count; ++n)
    if (const Figure* f = figure(current_player, n); f && destination(*f, last_roll)) movable.push_back(n);
  if (!movable.empty()) {
    if (person_on_turn()) roll_again = false;
    return movable;
  }
  bool all_out_of_play = true;
  for (const auto& f : figures)
    if (f.seat == current_player)
      all_out_of_play =
          all_out_of_play && (f.state == FigureState::home_start || f.state == FigureState::home_completed);
  // Turning the roll into a 6 makes next_move() keep the turn; the returned list is still empty,
  // so no figure leaves the yard on it. With all figures in the yard, a first roll of 4 becomes 6
  // and the player rolls again, but on the third roll the 4 stands and the turn passes.
  if (roll_again && all_out_of_play && roll_count < 3) last_roll = 6;
  last_mover_ = current_player;
  last_mover_done_ = false;
  return movable;
}

Walk Rules::walk(const Figure& f) const {
  Walk w;
  const Seat& seat = board_->seat(f.seat);
  if (f.state == FigureState::home_start) {
    w.steps.push_back(seat.start_coord);
    return w;
  }
  int p = f.position;
  for (int i = 0; i < last_roll; ++i) {
    const auto n = next_place(seat, p);
    if (!n) break;
    p = *n;
    w.steps.push_back(p);
  }
  return w;
}

// Trusts `position` as given: the caller passes the place found by destination() or the last step
// of walk().
Rules::Landing Rules::land(Figure& f, int position) {
  Landing out;
  f.position = position;
  last_mover_ = f.seat;
  last_mover_done_ = false;
  if (position <= kColumnBase) {
    f.state = FigureState::play_field;
    for (auto& other : figures) {
      if (other.seat == f.seat || other.state != FigureState::play_field || other.position != position) continue;
      const bool in_play = std::any_of(players_data.begin(), players_data.end(),
                                       [&](const Player& p) { return p.position == other.seat; });
      if (!in_play) continue;
      other.state = FigureState::home_start;
      other.position = 0;
      out.captured.push_back(&other);
    }
    return out;
  }
  f.state = FigureState::end_field;
  // One past the column's end, 105, while no figure is home, so the first to finish must stand on
  // 104, even when the player has a single figure.
  int lowest = kColumnBase + kColumnLength + 1;
  for (const auto& o : figures)
    if (o.seat == f.seat && o.state == FigureState::home_completed) lowest = std::min(lowest, o.position);
  if (position == lowest - 1) {
    f.state = FigureState::home_completed;
    out.finished.push_back(&f);
    // Figures waiting deeper down become home once the gap above them closes. With 104 home and a
    // figure on 102, landing on 103 finishes 103 and then 102; the first empty place ends the
    // chain.
    for (int place = lowest - 2; place > kColumnBase; --place) {
      Figure* below = nullptr;
      for (auto& o : figures)
        if (o.seat == f.seat && o.state == FigureState::end_field && o.position == place) below = &o;
      if (!below) break;
      below->state = FigureState::home_completed;
      out.finished.push_back(below);
    }
  }
  if (!seat_finished(f.seat)) return out;

  out.player_finished = true;
  last_mover_done_ = true;
  auto it = std::find_if(players_data.begin(), players_data.end(),
                         [&](const Player& p) { return p.position == f.seat; });
  if (it != players_data.end()) {
    winners.push_back(*it);
    players_data.erase(it);
  }
  // The erase moved the next player into this slot, so the index steps back for next_move() to
  // advance onto that player. With three players and index 2 finishing, it becomes 1 and then 1 %
  // 2 + 1 = 2. Index 1 wraps to the last entry for the same reason.
  --current_index;
  if (current_index < 1) current_index = static_cast<int>(players_data.size());
  int persons = 0;
  for (const auto& p : players_data) persons += p.type == kPerson;
  const int in_play = static_cast<int>(players_data.size());
  // Play ends when no person is left, or when one person is left alone; a person against a
  // computer plays on. The rest are ranked in seat order behind those who finished.
  if (persons == 0 || (persons == 1 && in_play < 2)) {
    game_over = true;
    for (const auto& p : players_data) winners.push_back(p);
  }
  return out;
}

bool Rules::next_move() {
  if (game_over || players_data.empty()) return false;
  // A six keeps the turn unless its player has just finished, as that player has no figure left to
  // move.
  const bool passes = last_roll < 6 || last_mover_done_;
  last_mover_done_ = false;
  // roll_count and roll_again are not reset here, so the retry limit runs across all rolls of one
  // turn.
  if (!passes) return false;
  current_index = current_index % static_cast<int>(players_data.size()) + 1;
  current_player = players_data[current_index - 1].position;
  roll_again = true;
  roll_count = 0;
  return true;
}

int Rules::ai_choose(const std::vector<int>& movable, engine::Random& random) const {
  if (movable.empty()) return 0;
  const int n = static_cast<int>(movable.size());
  // One time in ten the computer picks at random instead of by score.
  if (n == 1 || random(1, 10) <= 1) return movable[random(1, n) - 1];
  const Seat& seat = board_->seat(current_player);
  const int r = last_roll;
  int best = movable.front(), best_score = 0;
  for (int number : movable) {
    const Figure* f = figure(current_player, number);
    if (!f) continue;
    int score = 0;
    if (f->state == FigureState::end_field) {
      score = 10;
    } else if (f->state == FigureState::play_field) {
      const int p = f->position;
      // The square before the start is the seat's last on the loop, so reaching the start's number
      // means entering the column. With start 48, a figure on 45 rolling 3 goes 46, 47, 101.
      if (p < seat.start_coord && p + r >= seat.start_coord) {
        score = 30;
      } else {
        int t = p + r;
        // Wraps the target for the capture check: 46 + 5 = 51 becomes square 3.
        if (t > kLoopLength) t -= kLoopLength;
        for (const auto& o : figures) {
          if (o.seat == current_player || o.state != FigureState::play_field || o.position != t) continue;
          if (std::any_of(players_data.begin(), players_data.end(), [&](const Player& pl) { return pl.position == o.seat; }))
            score = 20;
        }
      }
    } else if (f->state == FigureState::home_start) {
      score = random(1, 4) > 1 ? 5 : 0;
    }
    // Strictly greater, so on a tie the lower figure number stays chosen.
    if (score > best_score) {
      best_score = score;
      best = number;
    }
  }
  // No move scored, as with plain steps along the loop: usually the first movable figure goes, one
  // time in four a random one.
  if (best_score == 0) return random(1, 4) > 3 ? movable[random(1, n) - 1] : movable.front();
  return best;
}

int ranking_coins(const std::vector<Player>& winners, int figures) {
  const int n = static_cast<int>(winners.size());
  int coins = 0;
  bool computer = false;
  for (int i = 1; i <= n; ++i) {
    if (winners[i - 1].type == kPerson) coins += (n - i + 1) * figures;
    computer = computer || winners[i - 1].type == kComputer;
  }
  // Applies once, however many computers are ranked. A person first and a computer second with
  // four figures give 2 x 4 = 8, then 32, then 64 coins.
  if (computer) coins *= 4;
  return coins * 2;
}

}  // namespace game::minigame_ludo
