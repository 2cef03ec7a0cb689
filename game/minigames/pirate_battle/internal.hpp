/*
 * Gives the game's source files one set of constants and small inline helpers, so that paths,
 * angles and sprites are made the same way everywhere. The helpers keep no state; doc() and
 * variant() read the cached table and the stored room data. Bad input mostly falls back quietly,
 * to variant 1, an unchanged pattern or a null sprite.
 */
#pragma once
// Shared by the pirate battle's source files: the game's names, its kit, its table, the land's
// ship variants, and small angle, filter and sheet helpers.
#include <cmath>
#include <string>

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/display/sprite.hpp"
#include "game/core/globals.hpp"
#include "game/minigames/pirate_battle/pirate_battle.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/tween.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_pirate_battle::detail {

constexpr const char* kScene = "minigame_pirate_battle";
constexpr const char* kPrefix = "MINIGAME PIRATE BATTLE";
constexpr const char* kImages = "images/minigames/minigame_pirate_battle/";
constexpr const char* kShip = "images/outside/ship/";
constexpr const char* kLand = "images/outside/";
constexpr double kPi = 3.14159265358979323846;

inline constexpr minigame_scene::Kit mini{kPrefix, kImages};
inline double rad(double deg) { return deg * kPi / 180; }
// atan2 gives -180 to 180 and negative angles are turned once to land in 0..360. With y growing
// downwards, dx 0 and dy -1 is straight up and gives 270.
inline double deg_of(double dx, double dy) {
  double a = std::atan2(dy, dx) * 180 / kPi;
  if (a < 0) a += 360;
  return a;
}

using engine::TouchPhase;
using minigame_scene::picture;
using minigame_scene::tween;

inline const Json& doc() { return tables().doc; }

// A ship variant of the outdoor land: a whole number 1..n, else 1.
inline int variant(const char* field, int n) {
  // The value may be absent or of another type, and a fraction such as 2.5 also falls back to 1.
  const Json* v = lib_stats::get_room_data("tolvyland", field);
  if (!v || !v->is_number()) return 1;
  const double d = v->get<double>();
  if (d != std::floor(d) || d < 1 || d > n) return 1;
  return static_cast<int>(d);
}

// Replaces only the first %d; a pattern without one comes back as it is.
inline std::string format(const std::string& pattern, int n) {
  const auto at = pattern.find("%d");
  if (at == std::string::npos) return pattern;
  return pattern.substr(0, at) + std::to_string(n) + pattern.substr(at + 2);
}

// The group is narrowed to 16 bits, so it has to fit that range.
inline ph::Filter group_filter(int group) {
  ph::Filter f;
  f.group_index = static_cast<std::int16_t>(group);
  return f;
}

// Returns null when the sheet data is not an object; callers have to test for it.
inline std::shared_ptr<d::Sprite> sheet_sprite(const std::string& file, const Json& data, const Json& sequences) {
  if (!data.is_object()) return nullptr;
  auto s = std::make_shared<d::Sprite>(d::ImageSheet::make(file, data), sequences);
  return s;
}

constexpr double kFrameMs = 1000.0 / 60;

}  // namespace game::minigame_pirate_battle::detail
