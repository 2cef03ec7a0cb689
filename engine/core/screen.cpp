#include "engine/core/screen.hpp"

#include <algorithm>

namespace engine {
namespace {
// The margin a view beside a band shows above the content (0 when it has none to show).
double margin_of(const Screen& s) { return s.band_margin_top > 0 && s.band_margin_widest > 0 ? s.band_margin_top : 0; }
}  // namespace

double Screen::scale() const {
  // With a band the window holds the content's height and the band's, both at the view's scale.
  const double band = has_band() ? band_height : 0;
  double sx = window_width / content_width();
  double sy = window_height / (content_height() + band);
  double s = std::min(sx, sy);
  // A view narrower than the widest shows the margin above the content too, as far as the
  // width allows.
  if (band > 0 && margin_of(*this) > 0)
    s = std::min(s, std::max(window_width / band_margin_widest,
                             window_height / (content_height() + margin_of(*this) + band)));
  return s > 0 ? s : 1.0;
}
double Screen::band_pixels() const { return has_band() ? std::min(double(window_height), band_height * scale()) : 0; }
double Screen::offset_x() const { return (window_width - content_width() * scale()) / 2.0; }
double Screen::offset_y() const {
  const double extra = view_height() - content_height() * scale();
  // Beside a band the rows the view has beyond the content go above it first, up to the
  // margin; a taller view is centred (both agree at twice the margin).
  const double margin = has_band() ? margin_of(*this) * scale() : 0;
  const double above = margin > 0 && extra < 2 * margin ? std::min(extra, margin) : extra / 2.0;
  return view_top() + above;
}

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
