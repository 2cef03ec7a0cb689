#pragma once
// The island in the sea with its hammock and coconuts: the pet lies in the hammock, a tap
// swings it, a pull and release springs it back and a long pull throws the pet into the sea;
// a plucked coconut is given to the pet at its mouth or falls into the water.
#include <memory>
#include <string>

#include "game/land/land_world.hpp"

namespace game::land {

struct Island : Behaviour {
  std::weak_ptr<MapObject> self;
  std::weak_ptr<World> world;
  bool is_swinging = false, do_bounce = false, do_catapult = false, elastic_played = false;
  double swing_factor = 1;
  double orig_x = 0, orig_y = 0, orig_a = 1;
  // The pet met by the coconut touch under way, and whether it begs for it.
  std::weak_ptr<lib_character::Character> touch_pet;
  bool is_begging = false;

  void reset_hammock(bool keep);
  void bounce_hammock(bool released, bool catapult);
  void swing();
  void catapult_character();
  bool touch_hammock(const engine::TouchEvent& e);
  bool touch_coconut(const NodePtr& coconut, const engine::TouchEvent& e);
  void reset_coconut(const NodePtr& coconut, bool at_once);
  void grab_coconut(const NodePtr& coconut);
  void drop_coconut(const NodePtr& coconut);
};

void add_island_functions(World& world, MapObject& object);

}  // namespace game::land
