/*
 * Wraps an object's touch and hide handlers with a check that can undo a finished animation, and
 * records node poses so they can be put back.
 */
#include "game/land/objects/stay_reset.hpp"

#include "engine/display/node.hpp"

namespace game::land {

// `pending` is asked at each event, so it can answer false while the animation still runs and
// leave it alone.
void reset_after_action(MapObject& object, std::function<bool()> pending, std::function<void()> reset) {
  auto check = [pending, reset] {
    if (pending && pending() && reset) reset();
  };
  auto prev_touch = object.on_touch;
  object.on_touch = [check, prev_touch](MapObject& self, const engine::TouchEvent& e, const std::string& part) {
    // Only the start of a touch resets; its later phases go straight to the earlier handler.
    if (e.phase == engine::TouchPhase::began) check();
    return prev_touch ? prev_touch(self, e, part) : true;
  };
  auto prev_hide = object.on_hide;
  object.on_hide = [check, prev_hide] {
    check();
    if (prev_hide) prev_hide();
  };
}

}  // namespace game::land

namespace game::land {

// Replaces the previous snapshot, so call it before anything moves.
void Poses::take(const std::vector<NodePtr>& nodes) {
  poses_.clear();
  for (const auto& n : nodes) {
    if (!n) continue;
    Pose p;
    p.node = n;
    if (n->parent()) p.parent = n->parent()->shared_from_this();
    p.x = n->x, p.y = n->y, p.x_scale = n->x_scale, p.y_scale = n->y_scale;
    p.rotation = n->rotation, p.alpha = n->alpha, p.path = n->path, p.visible = n->is_visible;
    poses_.push_back(p);
  }
}

void Poses::restore() const {
  for (const auto& p : poses_) {
    auto n = p.node.lock();
    if (!n) continue;
    auto parent = std::dynamic_pointer_cast<engine::display::Group>(p.parent.lock());
    // The parent comes first because the position is relative to it.
    if (parent && n->parent() != parent.get()) parent->insert(n);
    n->x = p.x, n->y = p.y, n->x_scale = p.x_scale, n->y_scale = p.y_scale;
    n->rotation = p.rotation, n->alpha = p.alpha, n->path = p.path, n->is_visible = p.visible;
  }
}

}  // namespace game::land
