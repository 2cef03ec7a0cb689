#pragma once
// The land's buildings by night: the city skyline and the block buildings change their lit
// windows, the houses switch their window lights one at a time, the disco house thumps and
// plays its music when near and dark, and the telephone line carries the living room's bird.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/land/land_world.hpp"
#include "game/land/objects/distance_loop.hpp"

namespace game::land {

// The lights of a skyline, a block building or a house.
struct Lights : Behaviour {
  enum class Kind { skyline, block, house };
  Kind kind = Kind::house;
  std::weak_ptr<MapObject> self;
  std::vector<NodePtr> lit_windows;  // the block building's
  void turn_lights_on(bool skip_now = false, std::optional<double> delay_ms = std::nullopt);
  void turn_lights_off(bool keep = false);
  void on_set_darkness(bool night, bool instant);
  // The house's windows that exist (left, right, round, top).
  std::vector<NodePtr> windows() const;
};

struct Disco : Behaviour {
  std::weak_ptr<MapObject> self;
  std::weak_ptr<DistanceLoop> loop;
  bool beating = false;
  void check_sounds(std::optional<double> fade_ms);
  void bounce_house(bool on);
};

// Makers of the furniture library's parts named by land templates ("inventory" parts): the
// houses' windows, entrances and upper storeys, each with the land's day-night switch, and the
// living room's bird.
std::map<std::string, PartConstructor> inventory_part_makers();

void add_city_skyline_functions(World& world, MapObject& object);
void add_block_building_functions(World& world, MapObject& object);
void add_house_functions(World& world, MapObject& object);
void add_disco_functions(World& world, MapObject& object);
void add_landline_functions(World& world, MapObject& object);

}  // namespace game::land
