#pragma once
// The jumper's platform sections, planned from the game's random source: which rows hold one or
// two platforms, of which kind, where, with a cat or a gift, and how the moving platforms
// travel. The game object turns a plan into platforms from its pools.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace game::minigame_jumper {

// A whole number from a to b inclusive.
using Draw = std::function<long long(long long a, long long b)>;

struct SectionOptions {
  double height = 500, spacing = 50, start_y = 0;
  int start_at_i = 1;
  int max_enemies = 1, max_powerups = 1, max_breakable = 1, max_moveable = 1, max_chocolate = 1;
  bool enemies = true, powerups = true, breakable = true, moveable = true, chocolate = true;
};
// The first section of a game: plain platforms only, from row 2, under the bird.
SectionOptions opening_section();

enum class Kind { brick, moving_brick, cracked_brick, ice_brick };
std::string type_of(Kind k);

// Where a moving platform starts and turns, and how long a trip there and back takes.
struct Travel {
  double x = 0, turn_x = 0, max_x = 0, trip_ms = 0, first_delay_ms = 0;
};
// `reset` of a moving platform at x, after the previous platform's x when there is one.
Travel plan_travel(std::optional<double> previous_x, double x, double width, const Draw& draw);

struct PlatformPlan {
  Kind kind = Kind::brick;
  int row = 0;
  double x = 0, y = 0, max_x = 0;
  std::optional<double> previous_x;
  std::optional<Travel> travel;  // moving platforms
  bool cat = false;              // the row drew a cat
  bool cat_shown = false;        // and the climb is high enough to show it
  bool gift = false;
};

struct SectionPlan {
  std::vector<PlatformPlan> platforms;
  double cursor = 0;  // after the section
  bool all_cracked = false, all_moving = false;
  int rows = 0;
};

// One platform section from `cursor` upward (smaller y), at climb height `climb`.
SectionPlan plan_platform_section(const SectionOptions& o, double cursor, double climb, double width, double enemy_chance,
                                  const Draw& draw);

// The choice between platform and candy sections in runs.
struct Runs {
  std::optional<int> section_repeats;
  std::string last_kind;  // "", "platform" or "candy"
  int limit = 2;
  double enemy_chance = 50;
};
// Chooses the next section's kind at climb height `climb`, drawing the next run limit.
std::string choose_section(Runs& r, double climb, const Draw& draw);
// A section of that kind was built.
void section_built(Runs& r, const std::string& kind);

}  // namespace game::minigame_jumper
