#pragma once
// The kitchen's oven and sink. The oven holds one food picture, cooks it while a row of lamps
// fills up (red lamp lit), shows the green lamp when the food is done and steams the first time
// its door opens on a dish. The sink is plain furniture.
#include <functional>
#include <memory>
#include <optional>

#include "game/rooms/props.hpp"

namespace game::home_lib_inventory {

class KitchenOven : public Furniture {
 public:
  KitchenOven(Json params, engine::display::Group* group, PropCallbacks callbacks);

  double food_scale = 0.5;
  bool is_cooking = false, is_full = false, is_smoking = false;
  bool was_opened = false;  // written by whoever drags food over the oven
  bool door_free = true;    // the door answers taps
  // The touch handler the kitchen gives the food picture (its drag of the dish).
  std::function<bool(const engine::TouchEvent& e)> move_food;

  void build();
  void set_lights(bool red, bool green);
  void smoke(bool on);
  // Puts the food in (nullopt empties the oven); cooked shows it as done.
  void add_food(std::optional<int> food_id, bool cooked = false);
  void cook(bool on, std::function<void()> callback = nullptr);
  bool touch_part(const engine::TouchEvent& e, const NodePtr& part) override;
  void destroy() override;

  // The lamp row: how many lamps it has and how many are lit.
  int timer_steps() const;
  int timer_progress() const;

 private:
  void oven_on_set();
  void oven_on_open(bool opened);
};
using KitchenOvenPtr = std::shared_ptr<KitchenOven>;

// params: the furniture's (id, x, y, sound_open, sound_close, ...) and food_scale.
KitchenOvenPtr new_kitchen_oven(Json params, engine::display::Group* group = nullptr, PropCallbacks callbacks = {});
FurniturePtr new_kitchen_sink(Json params, engine::display::Group* group = nullptr, PropCallbacks callbacks = {});

}  // namespace game::home_lib_inventory
