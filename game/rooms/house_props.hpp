#pragma once
// The land's house parts (entrance, windows, door, decoration, upper storey), each with its day
// and night images in their own layers, and the draggable item: a group of images the finger
// drags inside a margin box and that glides home when its owner parks it.
#include <functional>
#include <memory>
#include <optional>

#include "game/rooms/layered_prop.hpp"

namespace game::home_lib_inventory {

class HousePart : public LayeredProp {
 public:
  using LayeredProp::LayeredProp;
  std::optional<bool> is_night;  // stored by the land's darkness switch; none counts as day
  bool is_light_on = false;
  // The land's darkness switch, added after construction; set() reapplies it at once.
  std::function<void(std::optional<bool> night, bool instant)> set_darkness;
  // Entrance and upper storey: the day shine dims at night (0) and shows by day (0.5).
  void on_set_darkness(bool night, bool instant);
  // Windows: the night glass lit (255, 179, 0) or unlit (74, 20, 140).
  void light_on(bool on);
};
using HousePartPtr = std::shared_ptr<HousePart>;

// params: id, def, def_name, x, y.
HousePartPtr new_house_entrance(Json params, engine::display::Group* group = nullptr);
HousePartPtr new_house_window(Json params, engine::display::Group* group = nullptr);
HousePartPtr new_house_door(Json params, engine::display::Group* group = nullptr);
HousePartPtr new_house_decor(Json params, engine::display::Group* group = nullptr);
HousePartPtr new_house_top(Json params, engine::display::Group* group = nullptr);

struct DragLimits {
  double left = 0, right = 0, top = 0, bottom = 0;
};

class DraggableItem : public lib_object::LibObject {
 public:
  bool enabled = false, is_parking = false, can_move = true;
  double offset = 0;
  std::optional<DragLimits> limits;
  std::function<void(const engine::TouchEvent&)> callback;
  double home_x = 0, home_y = 0;
  // The limit box on screen.
  double min_x = 0, max_x = 0, min_y = 0, max_y = 0;

  void enable(bool on) { enabled = on; }
  // Glides home over 250 ms (touches ignored meanwhile), or jumps there with instant.
  void park(std::function<void()> done = nullptr, bool instant = false);
  bool touch(const engine::TouchEvent& e);
  void destroy() override;

 private:
  bool focused_ = false;
  double grab_x_ = 0, grab_y_ = 0;  // where the grabbing touch began, in the parent's units
  double dx_ = 0, dy_ = 0;          // the grab offset
  void fix_grab();
};
using DraggableItemPtr = std::shared_ptr<DraggableItem>;

// def: item name -> image spec. x, y, offset, limits as above.
DraggableItemPtr new_draggable_item(const Json& def, double x, double y, engine::display::Group* group,
                                    std::function<void(const engine::TouchEvent&)> callback = nullptr, double offset = 0,
                                    std::optional<DragLimits> limits = std::nullopt);

}  // namespace game::home_lib_inventory
