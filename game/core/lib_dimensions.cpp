#include "game/core/lib_dimensions.hpp"

#include <utility>

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_overlay.hpp"

namespace game {

namespace {

// The visible area, turned to landscape when it is read in portrait.
lib_overlay::VisibleArea read() {
  auto v = lib_overlay::visible_area();
  if (v.width() < v.height()) v = {v.top, v.left, v.bottom, v.right};
  return v;
}

// The content's size, turned to landscape as the visible area is.
std::pair<double, double> content_size() {
  if (!globals().rt) return {0, 0};
  const auto& screen = globals().rt->screen();
  const auto v = lib_overlay::visible_area();
  if (v.width() < v.height()) return {screen.content_height(), screen.content_width()};
  return {screen.content_width(), screen.content_height()};
}

}  // namespace

namespace lib_dimensions {
double min_x() { return read().left; }
double max_x() { return read().right; }
double min_y() { return read().top; }
double max_y() { return read().bottom; }
double center_x() {
  const auto v = read();
  return (v.left + v.right) / 2;
}
double center_y() {
  const auto v = read();
  return (v.top + v.bottom) / 2;
}
double W() { return read().width(); }
double H() { return read().height(); }
double content_center_x() { return content_size().first / 2; }
double content_center_y() { return content_size().second / 2; }

bool is_off_screen(const engine::display::Node& n) {
  const auto b = n.content_bounds();
  return is_off_screen(b.x_min, b.y_min, b.x_max, b.y_max);
}

bool is_off_screen(double x_min, double y_min, double x_max, double y_max) {
  const auto v = read();  // one reading for the four edges: asked every frame
  return x_max < v.left || y_max < v.top || x_min > v.right || y_min > v.bottom;
}
}  // namespace lib_dimensions
}  // namespace game
