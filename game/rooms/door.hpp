#pragma once
// The room door: a leaf in a side wall that opens when touched. Its shut image stays in the
// wall; the open leaf can draw in another group (a room's front layer) so the pet walks behind it.
#include <functional>
#include <memory>
#include <optional>

#include "game/rooms/props.hpp"

namespace game::home_lib_inventory {

class Door : public Prop {
 public:
  // params: id, def, def_name (default "doors"), kind ("left" or "right"), x, y.
  Door(Json params, engine::display::Group* group, engine::display::Group* group_opened,
       std::function<void(bool opened)> callback);
  int side = 1;  // +1 left, -1 right
  std::function<void(bool opened)> callback;

  void create() override;
  void set(std::optional<int> id) override;
  // Opens or shuts; an opening with a delay shuts itself after that many ms.
  void open(bool on, std::optional<double> delay = std::nullopt, bool silent = false);
  // Cancels a pending self-shutting; with a delay schedules a new one.
  void close(std::optional<double> delay = std::nullopt);
  bool touch(const engine::TouchEvent& e) override;
  void destroy() override;

 private:
  engine::display::Group* group_opened_;
};
using DoorPtr = std::shared_ptr<Door>;

DoorPtr new_door(Json params, engine::display::Group* group, engine::display::Group* group_opened = nullptr,
                 std::function<void(bool opened)> callback = nullptr);

}  // namespace game::home_lib_inventory
