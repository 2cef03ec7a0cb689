#pragma once
// Pirate battle's tables (data/minigames/minigame_pirate_battle.json) read into records once,
// and the game's rules that are plain arithmetic: the wave rows and their growth, the lanes of
// each ship size, the aim and the shot's power, the scores, the supply planes' interval and the
// enemy ships' shape readings.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <map>
#include <nlohmann/json.hpp>

#include "engine/particles/settings.hpp"

namespace game::minigame_pirate_battle {

using Json = nlohmann::json;

struct WaveRow {
  std::array<int, 3> ships{};  // sizes 1, 2, 3, already multiplied
  int zeppelins = 0;
  double speed = 0;
  int score = 0;
};

struct EnemyKind {
  int size = 1;
  std::vector<std::string> hulls, sails, sails_masks;
  std::string back, cannon_mask;
  double width = 0, height = 0, back_height = 0, cannon_x = 0, cannon_y = 0, offset = 0, sea_mask_y = 0;
  int life = 1;
};

struct Rgb {
  double r = 0, g = 0, b = 0;
};

struct Tables {
  std::string error;  // the first fault; empty when the file is sound
  bool ok() const { return error.empty(); }
  Json doc;           // the whole table, for the look values read once at build
  int max_lives = 8, continue_lives = 4;
  double ball_kill_fraction = 0.3, spread = 8, first_plane_countdown = 2100;
  std::vector<std::string> layers;
  std::vector<WaveRow> base_rows;  // as stored, before the multipliers
  double ships_factor = 2, zeppelins_factor = 2, speed_factor = 1.2;
  int grow_ships = 2, grow_zeppelins = 1, grow_score = 1;
  std::vector<EnemyKind> kinds;  // by size, 1 to 3
  std::vector<Rgb> palette;
  std::vector<std::array<double, 2>> plane_poly, rope_poly, crate_poly;
  // The four particle types, ready for the kit.
  std::map<std::string, engine::particles::Settings> particle_types;
};

// Reads and checks a table document; a fault names the file and the field.
Tables read_tables(const Json& doc);
// The shipped table, read once a run.
const Tables& tables();

// The wave table's row for `wave` (1 to 11) with its multipliers; a wave past 11 is row 11
// grown once per wave beyond it.
WaveRow wave_row(const Tables& t, int wave);

// The lanes (from, to; 1 nearest, 12 farthest) each ship size sails on; a size without ships
// or without room has from > to.
std::array<std::array<int, 2>, 3> lanes_of(const std::array<int, 3>& counts, int lanes = 12);

// The aim angle of a raw direction (degrees clockwise from +x, 0..360): below 90 turns once
// more, then clamped to 250..380.
double aim_angle(double raw);
// The angle the cannon shows after a move: the limits hold against a jump from one to the other.
double held_angle(double current, double next, double change);
// The shot's power for a drag of `distance` units: 10 to 30.
double shot_power(double distance);
// Points for a hit on an enemy ship of size n (1 to 3), its sinking hit paying half as much again.
int ship_points(int score, int size, bool last_life);
int ball_points(int score, double fraction);
// Frames at 60 fps until the next supply plane may come, for the draw r (1000 to 2000).
double plane_interval(int r, int wave);
// The reading (85 to 105) of the enemy ships' shape table for a ship of that scale.
int shape_reading(double scale);

}  // namespace game::minigame_pirate_battle
