#include "game/core/lib_overlay.hpp"

#include <algorithm>
#include <memory>

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"

namespace game::lib_overlay {
namespace {

void add_bar(engine::display::Group& stage, const char* name, double w, double h, double cx, double cy) {
  auto bar = std::make_shared<engine::display::Rect>(w, h);
  bar->name = name;
  bar->fill = {0, 0, 0, 1};
  bar->x = cx;
  bar->y = cy;
  stage.insert(bar);
}

}  // namespace

DesignArea design_area(const nlohmann::json& s, const engine::Screen& screen) {
  DesignArea a;
  double width_setting = settings::number(s, "design_game_width");
  double height_setting = settings::number(s, "design_game_height");
  bool wide = screen.content_width() > screen.content_height();
  a.width = wide ? height_setting : width_setting;
  a.height = wide ? width_setting : height_setting;
  a.x0 = -(a.width - screen.content_width()) / 2;
  a.y0 = -(a.height - screen.content_height()) / 2;
  return a;
}

void load() {
  Globals& g = globals();
  if (g.overlay.loaded || !g.rt) return;
  const engine::Screen& screen = g.rt->screen();
  DesignArea a = design_area(g.zerilo_settings, screen);
  g.overlay.area = a;
  g.overlay.loaded = true;
  if (!g.stage) return;

  double visible_w = screen.actual_content_width();
  double visible_h = screen.actual_content_height();
  double s = (visible_w - a.width) / 2;
  if (s > 0) {
    double cy = screen.content_height() / 2;
    add_bar(*g.stage, "design_bar_left", s, visible_h, a.x0 - s / 2, cy);
    add_bar(*g.stage, "design_bar_right", s, visible_h, a.x0 + a.width + s / 2, cy);
  }
  double t = (visible_h - a.height) / 2;
  if (t > 0) {
    double cx = screen.content_width() / 2;
    add_bar(*g.stage, "design_bar_bottom", visible_w, t, cx, a.y0 + a.height + t / 2);
    add_bar(*g.stage, "design_bar_top", visible_w, t, cx, a.y0 - t / 2);
  }
}

double screen_origin_x() {
  const Globals& g = globals();
  double x = g.rt ? g.rt->screen().screen_origin_x() : 0;
  return g.overlay.loaded ? std::max(x, g.overlay.area.x0) : x;
}

double screen_origin_y() {
  const Globals& g = globals();
  double y = g.rt ? g.rt->screen().screen_origin_y() : 0;
  return g.overlay.loaded ? std::max(y, g.overlay.area.y0) : y;
}

VisibleArea visible_area() {
  const Globals& g = globals();
  VisibleArea v;
  if (!g.rt) return v;
  const engine::Screen& screen = g.rt->screen();
  v.left = screen.screen_origin_x();
  v.top = screen.screen_origin_y();
  v.right = v.left + screen.actual_content_width();
  v.bottom = v.top + screen.actual_content_height();
  if (!g.overlay.loaded) return v;
  const DesignArea& a = g.overlay.area;
  v.left = std::max(v.left, a.x0);
  v.top = std::max(v.top, a.y0);
  v.right = std::min(v.right, a.x0 + a.width);
  v.bottom = std::min(v.bottom, a.y0 + a.height);
  return v;
}

}  // namespace game::lib_overlay
