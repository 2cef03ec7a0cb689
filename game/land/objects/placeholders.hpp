#pragma once
// Invisible map objects that mark where living things appear: a bird placeholder seats a bird
// on the ground when it comes into view (on a bench, in a field); a character placeholder
// lends the land's one other dog a spot, a look and a stretch of ground while it is in view,
// and has it greet the pet once when the pet comes near.
#include "game/land/land_world.hpp"

namespace game::land {

class LandCharacter;

// Game data `night` is 1.
bool night_now();

void add_bird_placeholder_functions(World& world, MapObject& object);
void add_char_placeholder_functions(World& world, MapObject& object);

// The shared character of the world (its item `extra_character`), or null.
std::shared_ptr<LandCharacter> extra_character_of(World& world);

}  // namespace game::land
