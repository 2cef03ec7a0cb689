#include "engine/core/screen.hpp"

#include <algorithm>

namespace engine {

double Screen::scale() const {
  // With a band the window holds the content's height and the band's, both at the view's scale.
  const double band = has_band() ? band_height : 0;
  double sx = window_width / content_width();
  double sy = window_height / (content_height() + band);
  double s = std::min(sx, sy);
  return s > 0 ? s : 1.0;
}
double Screen::band_pixels() const { return has_band() ? std::min(double(window_height), band_height * scale()) : 0; }
double Screen::offset_x() const { return (window_width - content_width() * scale()) / 2.0; }
double Screen::offset_y() const { return view_top() + (view_height() - content_height() * scale()) / 2.0; }

double Screen::band_top() const {
  if (!has_band()) return 0;
  return band_edge == BandEdge::top ? -offset_y() / scale() : screen_origin_y() + actual_content_height();
}
double Screen::band_bottom() const { return has_band() ? band_top() + band_pixels() / scale() : 0; }

bool Screen::in_band(double, double cy) const {
  if (!has_band()) return false;
  return band_edge == BandEdge::top ? cy < band_bottom() : cy > band_top();
}

void Screen::window_to_content(double wx, double wy, double& cx, double& cy) const {
  cx = (wx - offset_x()) / scale();
  cy = (wy - offset_y()) / scale();
}
void Screen::content_to_window(double cx, double cy, double& wx, double& wy) const {
  wx = cx * scale() + offset_x();
  wy = cy * scale() + offset_y();
}

}  // namespace engine
