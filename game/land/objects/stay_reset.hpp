#pragma once
// Objects whose touch animation ends in their map action (the scooter's ride, the golf ball's
// putt, the balloon's flight) are left changed by it. When the action keeps the game on the
// land (a refused check, a scene that did not change), the object is put back at its next
// touch or when it leaves the screen.
#include <functional>
#include <memory>
#include <vector>

#include "game/land/land_objects.hpp"

namespace game::land {

// `pending` tells whether the object is still changed; `reset` puts it back.
void reset_after_action(MapObject& object, std::function<bool()> pending, std::function<void()> reset);

}  // namespace game::land

namespace game::land {

// Where a set of parts stood (parent, place, scale, turn, corners, visibility), to put them
// back after an animation moved them.
class Poses {
 public:
  void take(const std::vector<NodePtr>& nodes);
  void restore() const;

 private:
  struct Pose {
    std::weak_ptr<engine::display::Node> node, parent;
    double x = 0, y = 0, x_scale = 1, y_scale = 1, rotation = 0, alpha = 1;
    engine::display::QuadPath path;
    bool visible = true;
  };
  std::vector<Pose> poses_;
};

}  // namespace game::land
