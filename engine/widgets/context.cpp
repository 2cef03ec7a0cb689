/*
 * Gives controls a guarded way to run callbacks and a hit test for touches.
 */
#include "engine/widgets/context.hpp"

#include "engine/core/runtime.hpp"

namespace engine::widgets {

void Context::run(const std::function<void()>& fn) const {
  try {
    fn();
  } catch (const std::exception& ex) {
    rt.report_error(std::string("error in control callback: ") + ex.what());
  }
}

bool contains(const display::Node& node, const TouchEvent& e) {
  // Bounds and touch points share content coordinates, so they compare directly.
  auto b = node.content_bounds();
  return e.x >= b.x_min && e.x <= b.x_max && e.y >= b.y_min && e.y <= b.y_max;
}

}  // namespace engine::widgets
