#pragma once
// What the game and its field share inside the module.
#include <string>

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/util/geometry.hpp"
#include "game/core/globals.hpp"

namespace game::minigame_planet_hop::detail {

inline constexpr const char* kScene = "minigame_planet_hop";
inline constexpr const char* kPrefix = "MINIGAME PLANET HOP";
inline constexpr const char* kTable = "data/minigames/minigame_planet_hop.json";
inline constexpr const char* kImages = "images/minigames/minigame_planet_hop/";

int rnd(int a, int b);
void debug(const std::string& message);
double rad(double deg);
// A node's origin in content coordinates, and a content point in a node's space.
engine::util::Point content_of(const engine::display::Node& n);
engine::util::Point local_in(const engine::display::Node& n, engine::util::Point content);

}  // namespace game::minigame_planet_hop::detail
