#pragma once
// The curtain: a rail and one to three cloths hung before a window. A touched cloth waves for
// two seconds and may pull a connected cloth along; the touch itself goes on beneath.
#include <memory>
#include <optional>
#include <string>

#include "game/rooms/props.hpp"

namespace game::home_lib_inventory {

class Curtain : public Prop {
 public:
  // params: id, x, y; the variant list is always the catalogue's "curtain".
  Curtain(Json params, engine::display::Group* group);
  void create() override;
  void set(std::optional<int> id) override;
  // Waves the part: in over 500 ms, held 1000 ms, out over 500 ms, then plain again.
  void animate(const NodePtr& part);
  bool touch_part(const NodePtr& part, const engine::TouchEvent& e);
};
using CurtainPtr = std::shared_ptr<Curtain>;

CurtainPtr new_curtain(Json params, engine::display::Group* group = nullptr);

}  // namespace game::home_lib_inventory
