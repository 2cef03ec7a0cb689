#pragma once
// Behaviours of the objects by the water: the sea's waves, the toilet bush's bounce, the
// waterfall's loop and the potion trees' doors.
#include <functional>
#include <memory>
#include <optional>

#include "game/land/land_world.hpp"
#include "game/land/objects/distance_loop.hpp"

namespace game::land {

// The sea's two wave pictures cross-fade with the world's shared phase (0..1).
struct Sea : Behaviour {
  std::function<void(double phase)> update;
};
void add_sea_functions(World& world, MapObject& object);

struct WcBush : Behaviour {
  std::function<void(std::function<void()> callback)> bounce;
};
void add_wc_bush_functions(World& world, MapObject& object);

// The sponge on the rock by the waterfall: dragged over the pet it scrubs it (its head in the
// lake, head or body on the floor); let go, it flies home into the rock.
struct ShowerRock : Behaviour {
  double orig_x = 0, orig_y = 0, offset_x = 0, offset_y = 0;
  bool is_focus = false;
  std::optional<int> shampoo_channel;
  bool touch(const engine::TouchEvent& e);
  std::weak_ptr<MapObject> rock;
  std::weak_ptr<World> world;
};
void add_shower_rock_functions(World& world, MapObject& object);

// The waterfall's loop, fading with distance (radius 600) while the waterfall is shown.
struct Waterfall : Behaviour {
  std::unique_ptr<DistanceLoop> loop;
};
void add_waterfall_functions(World& world, MapObject& object);

// A potion tree's door: `open` shows it open or shut, sounds it and calls back.
struct PotionTree : Behaviour {
  bool opened = false;
  std::function<void(bool state, std::function<void()> callback)> open;
};
void add_potion_tree_functions(World& world, MapObject& object);

}  // namespace game::land
