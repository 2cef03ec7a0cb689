/*
 * Builds unparented images, converts between degrees and radians, and forwards random draws and
 * debug lines to the runtime and the scene code. Being inline, the functions can be included by
 * several source files without clashing at link time.
 */
#pragma once
// Shared by the pirate battle's source files: the game's names, its random draws and small
// picture helpers.
#include <string>

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "game/core/globals.hpp"
#include "game/minigames/minigame_scene.hpp"
#include "game/minigames/minigame_tween.hpp"

namespace game::minigame_pirate_battle::detail {

constexpr const char* kScene = "minigame_pirate_battle";
constexpr const char* kPrefix = "MINIGAME PIRATE BATTLE";
constexpr const char* kImages = "images/minigames/minigame_pirate_battle/";
constexpr const char* kShip = "images/outside/ship/";
constexpr const char* kLand = "images/outside/";
constexpr double kPi = 3.14159265358979323846;

inline long long rnd(long long a, long long b) { return rt().random()(a, b); }
inline void debug(const std::string& message) { minigame_scene::debug_line(kPrefix, message); }
inline double rad(double deg) { return deg * kPi / 180; }
// Folds the -180 to 180 range of atan2 into 0 to 360 by adding a full turn to negative angles: (0,
// -1) gives -90, so 270 comes back.
inline double deg_of(double dx, double dy) {
  double a = std::atan2(dy, dx) * 180 / kPi;
  if (a < 0) a += 360;
  return a;
}

// The image comes back without a parent, so the caller has to insert it into a group.
inline std::shared_ptr<engine::display::Image> picture(const std::string& file, double w, double h, const std::string& name,
                                                       double x = 0, double y = 0) {
  auto i = std::make_shared<engine::display::Image>(file, w, h);
  i->name = name;
  i->x = x;
  i->y = y;
  return i;
}

using minigame_scene::tween;

}  // namespace game::minigame_pirate_battle::detail
