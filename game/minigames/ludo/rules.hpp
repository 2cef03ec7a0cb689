#pragma once
// Ludo's rules without the screen: the board (a loop of 48 squares, four yards and four home
// columns), the figures' positions, which figures a roll lets move, the walk, captures, the
// home column filling from its innermost place, finishing, whose turn it is, the computer's
// choice of figure, the coins a ranking pays and the set-up record. The game object shows
// what these functions decide.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/random.hpp"

namespace game::minigame_ludo {

using Json = nlohmann::json;

constexpr int kLoopLength = 48;
constexpr int kColumnBase = 100;
constexpr int kColumnLength = 4;  // also the most figures a player has
constexpr int kSeats = 4;

// Seat types of the set-up.
constexpr int kPerson = 1, kComputer = 2, kNobody = 3;

struct Point {
  double x = 0, y = 0;
};

struct Seat {
  std::string color;
  std::array<int, 3> rgb{};
  int start_coord = 0;  // the square a figure leaves the yard onto
  int end_coord = 0;    // the last loop square before the home column
  std::array<Point, kColumnLength> start_path{};  // yard places 1 to 4
  std::array<Point, kColumnLength> end_path{};    // column places 101 to 104
  double start_rot = 0, first_rot = 0, end_rot = 0;
};

// The board in board units (four to a content unit).
struct Board {
  std::array<Point, kLoopLength> squares{};  // square n at squares[n - 1]
  std::array<Seat, kSeats> seats{};          // seat s at seats[s - 1]
  std::string error;                         // the first fault of the table; empty when it read whole
  const Seat& seat(int s) const { return seats[s - 1]; }
  const Point& square(int n) const { return squares[n - 1]; }
};
// Reads the board from the table's `board_squares` and `player_colors`.
Board read_board(const Json& table);
// The shipped board, read once a run.
const Board& board();

enum class FigureState { home_start, play_field, end_field, home_completed };
const char* to_string(FigureState s);

struct Figure {
  int seat = 1, number = 1;
  int position = 0;  // 0 in the yard, 1..48 on the loop, 101..104 in the seat's column
  FigureState state = FigureState::home_start;
};

struct Player {
  int position = 1;  // the seat
  int type = kPerson;
  bool operator==(const Player&) const = default;
};

// The set-up record of "ludo_minigame.json".
struct Settings {
  std::array<int, kSeats> players{kPerson, kNobody, kComputer, kNobody};
  int difficulty = 4;  // figures per player
  Json to_json() const;
};
// A record read from the file, each field that is not of its shape replaced by its default;
// `repaired` names the fields that were replaced.
struct ReadSettings {
  Settings settings;
  std::vector<std::string> repaired;
};
ReadSettings read_settings(const Json& record);
// The figures per player a slider value (0 to 100) stands for: below 16.5 one, up to 49.5
// two, below 83 three, else four.
int figures_for_slider(double v);

// One step forward along a seat's path: the next loop square (48 to 1), from the last loop
// square into column place 101, then up the column. Past 104 there is no place.
std::optional<int> next_place(const Seat& seat, int position);

// What a roll does once a figure has been chosen.
struct Walk {
  std::vector<int> steps;  // the places stepped on, in order; leaving the yard is one step
};

// The whole game state and its rule steps.
class Rules {
 public:
  explicit Rules(const Board& board = minigame_ludo::board()) : board_(&board) {}

  // Sets up play: the players in play in seat order, their figures in the yard, the first
  // player on turn.
  void start(const Settings& s);

  // After a roll (`last_roll` set): the figure numbers of the seat on turn that may move, in
  // figure order. A person's choosable roll drops the turn's retry; an empty answer has the
  // retry rule applied (the roll counted as a 6 while every figure is in the yard or home,
  // fewer than three rolls were made and the retry still stands).
  std::vector<int> dice_rolled();

  // Whether the figure may move `r` places, and where it would end.
  std::optional<int> destination(const Figure& f, int r) const;

  // The places the figure walks through for the last roll (the last is where it lands).
  Walk walk(const Figure& f) const;

  // A figure lands on its final place. On the loop (also its start square): every other
  // player's loop figure on that square goes back to its yard; in the column: the home step.
  struct Landing {
    std::vector<Figure*> captured;
    std::vector<Figure*> finished;  // the landing figure first, then the chain below it
    bool player_finished = false;
  };
  Landing land(Figure& f, int position);

  // Hands the turn on after a move (or a roll without one). Answers whether the turn passed
  // to another entry; when `game_over` is set nothing changes.
  bool next_move();

  // The computer's choice among the movable figures, drawn from `random`.
  int ai_choose(const std::vector<int>& movable, engine::Random& random) const;

  Figure* figure(int seat, int number);
  const Figure* figure(int seat, int number) const;
  const Player* player_on_turn() const;
  bool person_on_turn() const;
  const Board& board_of() const { return *board_; }

  Settings settings;
  std::vector<Player> players_data;
  std::vector<Player> winners;
  std::vector<Figure> figures;
  int current_player = 1;
  int current_index = 1;  // 1 for the first entry of players_data
  int difficulty_count = 4;
  int last_roll = 0;
  int roll_count = 0;
  bool roll_again = true;
  bool game_over = false;

 private:
  bool own_position(int seat, int position, const Figure* except = nullptr) const;
  bool seat_finished(int seat) const;
  const Board* board_;
  int last_mover_ = 0;          // the seat whose move just ended
  bool last_mover_done_ = false;  // and whether that player has finished
};

// Coins of a ranking: (n - i + 1) x F for each ranked person at place i, x 4 when a computer
// is ranked, x 2.
int ranking_coins(const std::vector<Player>& winners, int figures);

}  // namespace game::minigame_ludo
