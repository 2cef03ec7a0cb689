#include "engine/core/screen.hpp"

#include <algorithm>

namespace engine {

double Screen::scale() const {
  double sx = window_width / content_width();
  double sy = window_height / content_height();
  double s = std::min(sx, sy);
  return s > 0 ? s : 1.0;
}
double Screen::offset_x() const { return (window_width - content_width() * scale()) / 2.0; }
double Screen::offset_y() const { return (window_height - content_height() * scale()) / 2.0; }

void Screen::window_to_content(double wx, double wy, double& cx, double& cy) const {
  cx = (wx - offset_x()) / scale();
  cy = (wy - offset_y()) / scale();
}
void Screen::content_to_window(double cx, double cy, double& wx, double& wy) const {
  wx = cx * scale() + offset_x();
  wy = cy * scale() + offset_y();
}

}  // namespace engine
