#pragma once
// Invisible map objects that mark where living things appear: a bird placeholder seats a bird
// on the ground when it comes into view (on a bench, in a field).
#include "game/land/land_world.hpp"

namespace game::land {

void add_bird_placeholder_functions(World& world, MapObject& object);

}  // namespace game::land
