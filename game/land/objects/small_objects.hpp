#pragma once
// The land's small touchable things: the field and the breaker mountain send the birds off
// when touched (the mountain only by night); the anthill, the river and the ladybird animate
// only while on screen.
#include <string>

#include "game/land/land_world.hpp"

namespace game::land {

// Plays (or pauses) the object's animated part of that name; nothing when it has none.
void play_sprite(MapObject& object, const std::string& name, bool on);

void add_field_functions(World& world, MapObject& object);
void add_breaker_mountain_functions(World& world, MapObject& object);
void add_anthill_functions(World& world, MapObject& object);
void add_river_functions(World& world, MapObject& object);
void add_ladybird_functions(World& world, MapObject& object);

}  // namespace game::land
