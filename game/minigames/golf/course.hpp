#pragma once
// Golf's course: the tables, and the plan of one hole (column heights, the cup, the cacti, the
// tee, the star and the wind) drawn from the game's random source. The game object turns a plan
// into pictures and bodies.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace game::minigame_golf {

inline constexpr int kColumns = 20;

struct Layout {
  double course_width = 570, column_width = 28.5, column_shift = 0, lip_widening = 0, step_height = 14;
  double pet_offset_x = -220;
};

struct Tier {
  int hill = 3, wind = 0;
};

struct CactusKind {
  double width = 0, height = 0, shadow_width = 0, offset_x = 0, mirrored_offset_x = 0;
};

struct Size {
  double width = 0, height = 0;
};

struct Delays {
  double wind_delay = 2000, bonus_score_delay = 450, next_level_delay = 1500, game_respawn_delay = 850, slide = 2000;
  double retry_bubble_wait = 2000;
};

// data/minigames/minigame_golf.json
struct Tables {
  Layout normal, wide;
  std::vector<Tier> tiers;           // by tier 1 to 5
  std::vector<CactusKind> cacti;     // kinds 1 to 5
  std::vector<Size> hills, rocks;    // kinds 1 to 4 and 1 to 6
  int star_points = 10, hole_points = 5, hole_in_one_points = 15, multiplier_every = 3;
  Delays delays;
  std::string error;  // empty when the table is sound
  bool ok() const { return error.empty(); }
};
Tables read_tables(const nlohmann::json& doc);
const Tables& tables();

// The wide layout is for a visible width above the design area's 570.
const Layout& layout_for(const Tables& t, double visible_width);

// One column: its left and right heights in steps.
struct Column {
  int left = 8, right = 8;
  bool flat() const { return left == right; }
  bool up() const { return right > left; }
  bool down() const { return right < left; }
};

// The last built column, which the next hole's first column continues.
struct Walk {
  int left = 8, right = 8;
};

struct CactusPlan {
  int column = 0, kind = 0;
  bool mirrored = false;
};

struct HolePlan {
  std::array<Column, kColumns> columns{};  // columns 1 to 20 at index 0 to 19
  int cup = 0;                             // the cup's column, 13 to 17
  bool windy = false;
  int wind_strength = 0, wind_direction = 0;  // direction +1 blows toward the tee
  std::vector<CactusPlan> cacti;
  int star_column = 0;
  double star_rise = 0;  // above the higher end of the star column's top
  const Column& column(int i) const { return columns[static_cast<std::size_t>(i - 1)]; }
};

// A whole number from a to b inclusive.
using Draw = std::function<long long(long long a, long long b)>;

// Plans hole `hole` at multiplier `m`, continuing and updating the walk.
HolePlan plan_hole(const Tables& t, int hole, int m, Walk& walk, const Draw& draw);

// Column geometry, for the visible area's bottom edge B (y grows downward).
double column_x(const Layout& l, int i);
// The middle of the column's top edge.
double surface_y(const Layout& l, const Column& c, double bottom);
// The top edge's height at the column's left or right end.
double end_y(const Layout& l, int steps, double bottom);

}  // namespace game::minigame_golf
