#pragma once
// The golf hole: touched, its ball rolls into the hole before the map action starts the game.
#include "game/land/land_world.hpp"

namespace game::land {

void add_golf_hole_functions(World& world, MapObject& object);

}  // namespace game::land
