/*
 * Maps each touch id to a weak pointer, so holding a touch keeps no object alive. `route` locks
 * the owner for one delivery and drops the entry once the object is gone.
 */
#include "engine/widgets/touch_focus.hpp"

#include "engine/core/runtime.hpp"

namespace engine::widgets {

void TouchFocus::set(const TouchEvent& e, const display::NodePtr& node) {
  display::NodePtr old = owner(e.id);
  if (node) owners_[e.id] = node;
  else owners_.erase(e.id);
  // The map already names the new owner here, so a cancel handler that asks for the owner does not
  // find itself.
  if (old && old != node) {
    TouchEvent c = e;
    c.phase = TouchPhase::cancelled;
    old->dispatch_touch(c);
  }
}

void TouchFocus::release(int touch_id, const display::Node* only) {
  auto it = owners_.find(touch_id);
  if (it == owners_.end()) return;
  if (only && it->second.lock().get() != only) return;
  owners_.erase(it);
}

void TouchFocus::release_all() { owners_.clear(); }

display::NodePtr TouchFocus::owner(int touch_id) const {
  auto it = owners_.find(touch_id);
  return it == owners_.end() ? nullptr : it->second.lock();
}

bool TouchFocus::route(const TouchEvent& e) {
  display::NodePtr node = owner(e.id);
  if (!node) {
    owners_.erase(e.id);
    return false;
  }
  node->dispatch_touch(e);
  // The handler may have given the touch to another object meanwhile; passing `node` frees it only
  // if this object still holds it.
  if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) release(e.id, node.get());
  return true;
}

void Context::run(const std::function<void()>& fn) const {
  try {
    fn();
  } catch (const std::exception& ex) {
    rt.report_error(std::string("error in control callback: ") + ex.what());
  }
}

bool contains(const display::Node& node, const TouchEvent& e) {
  auto b = node.content_bounds();
  return e.x >= b.x_min && e.x <= b.x_max && e.y >= b.y_min && e.y <= b.y_max;
}

}  // namespace engine::widgets
