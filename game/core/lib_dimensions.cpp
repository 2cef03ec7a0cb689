#include "game/core/lib_dimensions.hpp"

#include <algorithm>

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_overlay.hpp"

namespace game {

namespace {

struct Reading {
  double ox, oy, cw, ch;
  double vw() const { return cw - 2 * ox; }
  double vh() const { return ch - 2 * oy; }
};

// The origin as the game reads it: never past the design area, whose bars cover a wider window.
Reading read_screen() {
  const auto& s = globals().rt->screen();
  return {lib_overlay::screen_origin_x(), lib_overlay::screen_origin_y(), s.content_width(), s.content_height()};
}

struct Dimensions {
  bool loaded = false;
  double min_x = 0, max_x = 0, min_y = 0, max_y = 0, center_x = 0, center_y = 0, W = 0, H = 0;
};

const Dimensions& dimensions() {
  auto& d = globals().module<Dimensions>();
  if (d.loaded) return d;
  Reading r = read_screen();
  if (r.vw() < r.vh()) {  // read in portrait: the answers are turned to landscape
    std::swap(r.ox, r.oy);
    std::swap(r.cw, r.ch);
  }
  d = {true, r.ox, r.cw - r.ox, r.oy, r.ch - r.oy, r.cw / 2, r.ch / 2, r.vw(), r.vh()};
  return d;
}

}  // namespace

namespace lib_dimensions {
double min_x() { return dimensions().min_x; }
double max_x() { return dimensions().max_x; }
double min_y() { return dimensions().min_y; }
double max_y() { return dimensions().max_y; }
double center_x() { return dimensions().center_x; }
double center_y() { return dimensions().center_y; }
double W() { return dimensions().W; }
double H() { return dimensions().H; }
bool is_off_screen(const engine::display::Node& n) {
  const auto b = n.content_bounds();
  return is_off_screen(b.x_min, b.y_min, b.x_max, b.y_max);
}

bool is_off_screen(double x_min, double y_min, double x_max, double y_max) {
  const Dimensions& d = dimensions();  // one look-up for the four edges: asked every frame
  return x_max < d.min_x || y_max < d.min_y || x_min > d.max_x || y_min > d.max_y;
}

void read_again() { globals().module<Dimensions>().loaded = false; }
}  // namespace lib_dimensions
}  // namespace game
