#pragma once
// The bee bush: a hive in a bush and three bees that fly round it by day, buzz with a sound
// that fades with distance, and fly into the hive at nightfall.
#include <memory>
#include <string>
#include <vector>

#include "engine/display/sprite.hpp"
#include "game/land/land_world.hpp"
#include "game/land/objects/distance_loop.hpp"

namespace game::land {

class Bee : public LibObject {
 public:
  std::weak_ptr<MapObject> bush;
  std::weak_ptr<engine::display::Group> front, back;
  std::shared_ptr<engine::display::Sprite> sprite;
  void fly(bool on);
  void to_hive(bool enter, bool instant);
  void bee_on_show();
  void bee_on_hide();

 private:
  double speed() const;
  void into(bool front_group);
  bool bush_shown() const;
};
using BeePtr = std::shared_ptr<Bee>;

struct BeeBush : Behaviour {
  std::weak_ptr<MapObject> self;
  std::shared_ptr<engine::display::ImageSheet> sheet;
  std::vector<BeePtr> bees;
  std::weak_ptr<DistanceLoop> loop;
  void to_hive(bool enter, bool instant);
};

void add_bee_bush_functions(World& world, MapObject& object);

}  // namespace game::land
