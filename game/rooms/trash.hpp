#pragma once
// Trash pieces on a room's floor and the recycle bin they are dragged into.
#include "game/rooms/props.hpp"

namespace game::home_lib_inventory {

class Trash : public Prop {
 public:
  Trash(Json params, engine::display::Group* group, PropCallbacks callbacks);
  bool eatable = false;
  double move_x_min = -105, move_x_max = 585;  // exclusive drag limits (room x)
  double floor_y = 300;                        // lowest y while dragged
  Drag drag;
  void create() override;
  void set(std::optional<int> id) override;
  bool touch(const engine::TouchEvent& e) override;
};
using TrashPtr = std::shared_ptr<Trash>;

// params: x, y, r (degrees), xs (-1 mirrored), id (a random row when missing or without a row),
// floor_y. The piece starts disabled: the room enables it.
TrashPtr new_trash(Json params, engine::display::Group* group = nullptr, PropCallbacks callbacks = {});

class RecycleBin : public lib_object::LibObject {
 public:
  bool hideable = false;
  bool shown = true;
  double base_y = 0;     // where the bin stands when shown
  double collect_y = -20;  // how deep pieces fall into it
  std::string kind = "bin";
  // Slides the bin in (on) or out when it is hideable; a bin that is not hideable stays.
  void show(bool on);
};
using RecycleBinPtr = std::shared_ptr<RecycleBin>;

// x, y: the middle of its base. A hideable bin starts hidden, 80 lower.
RecycleBinPtr new_recycle_bin(double x, double y, bool hideable, engine::display::Group* group = nullptr);

}  // namespace game::home_lib_inventory
