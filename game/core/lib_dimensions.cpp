#include "game/core/lib_dimensions.hpp"

#include <algorithm>

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_overlay.hpp"

namespace game {

namespace {

struct Reading {
  lib_overlay::VisibleArea v;
  double cw = 0, ch = 0;  // the content's size
};

// The visible area, turned to landscape when it is read in portrait.
Reading read() {
  Reading r{lib_overlay::visible_area()};
  if (globals().rt) {
    r.cw = globals().rt->screen().content_width();
    r.ch = globals().rt->screen().content_height();
  }
  if (r.v.width() < r.v.height()) {
    r.v = {r.v.top, r.v.left, r.v.bottom, r.v.right};
    std::swap(r.cw, r.ch);
  }
  return r;
}

}  // namespace

namespace lib_dimensions {
double min_x() { return read().v.left; }
double max_x() { return read().v.right; }
double min_y() { return read().v.top; }
double max_y() { return read().v.bottom; }
// The content's middle: the point that stays where it is when the view grows beside a band, so
// what is centred on it needs no move after a change of shape.
double center_x() { return read().cw / 2; }
double center_y() { return read().ch / 2; }
double W() { return read().v.width(); }
double H() { return read().v.height(); }

bool is_off_screen(const engine::display::Node& n) {
  const auto b = n.content_bounds();
  return is_off_screen(b.x_min, b.y_min, b.x_max, b.y_max);
}

bool is_off_screen(double x_min, double y_min, double x_max, double y_max) {
  const auto v = read().v;  // one reading for the four edges: asked every frame
  return x_max < v.left || y_max < v.top || x_min > v.right || y_min > v.bottom;
}
}  // namespace lib_dimensions
}  // namespace game
