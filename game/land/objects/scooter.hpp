#pragma once
// The scooter by the house: touched, it takes the pet aboard and rides off the screen, and its
// map action takes the game on. When the game stays on the land after the ride, the scooter
// comes back and sets the pet down at its next touch or when it leaves the screen.
#include <memory>

#include "game/land/land_world.hpp"

namespace game::land {

struct Scooter : Behaviour {
  std::weak_ptr<MapObject> self;
  std::weak_ptr<World> world;
  // The pet rode and the land is still shown: put things back at the next touch or hide.
  bool needs_reset = false;
  bool riding = false;
  double ride_dx = 0;
  void ride(std::function<void()> done);
  void reset();
};

void add_scooter_functions(World& world, MapObject& object);

}  // namespace game::land
