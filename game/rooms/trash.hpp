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

// The small bin that pops up from the bottom edge while the player carries a piece of trash.
class RecycleBin : public lib_object::LibObject {
 public:
  bool hideable = false;
  bool is_shown = true;
  double shown_y = 0, hidden_y = 80;
  double collect_y = -20;  // how deep pieces fall into it
  std::string kind = "bin";
  // The room may answer a show with another x ({x}), to keep the bin clear of its props.
  std::function<Json(const Json& e)> on_show;
  std::function<void(bool shown)> show_callback;
  // Shows or hides a hideable bin; nothing for a bin that is not hideable or already so.
  void show(bool on, bool instant = false);
  // The pieces lying in the bin go to its parent group first, so that they outlive it.
  void destroy() override;
};
using RecycleBinPtr = std::shared_ptr<RecycleBin>;

// params: x, y (the middle of its base, in screen units), hideable. A hideable bin starts
// hidden, 80 lower and invisible.
RecycleBinPtr new_recycle_bin(const Json& params, engine::display::Group* group = nullptr,
                              std::function<void(bool shown)> show_callback = nullptr);
inline RecycleBinPtr new_recycle_bin(double x, double y, bool hideable, engine::display::Group* group = nullptr) {
  return new_recycle_bin(Json{{"x", x}, {"y", y}, {"hideable", hideable}}, group);
}

}  // namespace game::home_lib_inventory
