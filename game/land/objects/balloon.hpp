#pragma once
// The hot-air balloon: it sways while on screen with its burner flickering; touched, it lets
// go of its sandbags and rises off the screen before its map action starts the game.
#include <functional>
#include <memory>

#include "game/land/land_world.hpp"
#include "game/land/objects/stay_reset.hpp"

namespace game::land {

struct Balloon : Behaviour {
  std::weak_ptr<MapObject> self;
  Poses rest;
  bool flown = false, shown = false;
  // Sways to one side and, when it gets there, back to the other; off: stops the sway.
  void swing(bool on);
  void fly(std::function<void()> done);
  void reset();
};

void add_balloon_functions(World& world, MapObject& object);

}  // namespace game::land
