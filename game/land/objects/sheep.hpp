#pragma once
// The land's sheep: a skeleton in sequences mode that idles, lies down at night, gets up at
// daybreak and hops (or, asleep, lifts its head) when its map object is touched. Every started
// sheep hears every "sheep_animation_event"; a sheep is started only while its object is on
// screen.
#include <nlohmann/json.hpp>

#include "game/character/lib_object_spine.hpp"
#include "game/land/land_world.hpp"

namespace game::land {

// The sheep at {x, y} of the params, in group when given; the other fields are ignored.
lib_object_spine::SpineObjectPtr new_sheep(const nlohmann::json& params, engine::display::GroupPtr group = nullptr);

// The sheep's map object: starts and stops its item `sheep` with the object's show and hide,
// sends the night's sleep and the morning's wake-up, and plays the touch before the action.
void add_sheep_functions(World& world, MapObject& object);

}  // namespace game::land
