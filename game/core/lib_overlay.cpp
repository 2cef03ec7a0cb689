/*
 * Fits a fixed design area to the screen, blacks out what lies beyond it and keeps the band beside
 * the view. load works the area out once and stores it in g.overlay; follow_window, the origins
 * and visible_area later compare that stored area with the screen as it is at the call. Before
 * load they fall back to the bare screen or do nothing.
 */
#include "game/core/lib_overlay.hpp"

#include <algorithm>
#include <memory>

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/display/stage.hpp"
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

// The settings give the upright size, and a wide screen swaps them. Settings of 400 by 600 on 480
// by 320 content give an area of 600 by 400 with its corner at (-60, -40), so it is centred on the
// content and may reach past it.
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

namespace {
// follow_window finds the old bars by these names, so they must match the ones place_bars passes.
const char* const k_bars[] = {"design_bar_left", "design_bar_right", "design_bar_bottom", "design_bar_top"};

// The black bars beyond the design area for the window as it is: left and right when the
// visible area is wider, above and below when it is taller.
void place_bars(engine::display::Group& stage, const engine::Screen& screen, const DesignArea& a) {
  double visible_w = screen.actual_content_width();
  double visible_h = screen.actual_content_height();
  // Half the surplus goes to each side. With 700 visible, an area 600 wide and x0 at -60, s is 50
  // and the left bar is centred at -85, covering -110 to -60. Zero or less means no bar.
  double s = (visible_w - a.width) / 2;
  if (s > 0) {
    double cy = screen.screen_origin_y() + visible_h / 2;
    add_bar(stage, "design_bar_left", s, visible_h, a.x0 - s / 2, cy);
    add_bar(stage, "design_bar_right", s, visible_h, a.x0 + a.width + s / 2, cy);
  }
  double t = (visible_h - a.height) / 2;
  if (t > 0) {
    double cx = screen.screen_origin_x() + visible_w / 2;
    add_bar(stage, "design_bar_bottom", visible_w, t, cx, a.y0 + a.height + t / 2);
    add_bar(stage, "design_bar_top", visible_w, t, cx, a.y0 - t / 2);
  }
}
}  // namespace

void load() {
  Globals& g = globals();
  // Without a runtime nothing is marked loaded, so a later call can still do the work.
  if (g.overlay.loaded || !g.rt) return;
  const engine::Screen& screen = g.rt->screen();
  DesignArea a = design_area(g.zerilo_settings, screen);
  g.overlay.area = a;
  g.overlay.loaded = true;
  if (!g.stage) return;
  place_bars(*g.stage, screen, a);
}

void follow_window() {
  Globals& g = globals();
  if (!g.overlay.loaded || !g.rt || !g.stage) return;
  // The bars stand where the scene manager's layer left them, above it.
  std::size_t at = g.stage->num_children();
  for (const char* name : k_bars)
    if (auto bar = g.stage->find(name); bar && bar->parent() == g.stage.get()) {
      // The lowest index among the old bars is where the new ones go. If no bar is found, at stays
      // at the child count and they go on top.
      at = std::min(at, std::size_t(g.stage->index_of(bar.get())));
      bar->remove_self();
    }
  // place_bars appends to the end of its group, so the bars are built in a temporary one and then
  // moved to the remembered place one by one, keeping their order.
  engine::display::Group bars;
  place_bars(bars, g.rt->screen(), g.overlay.area);
  while (bars.num_children() > 0) {
    auto bar = bars.children().front();
    bar->remove_self();
    g.stage->insert(std::min(at++, g.stage->num_children()), bar);
  }
}

void set_band(engine::BandEdge edge, double height) {
  Globals& g = globals();
  if (!g.rt) return;
  engine::Screen& screen = g.rt->screen();
  // These two lines keep edge and height in step: a height of 0 or less means no edge, and no edge
  // means height 0.
  if (height <= 0) edge = engine::BandEdge::none;
  if (edge == engine::BandEdge::none) height = 0;
  screen.band_edge = edge;
  screen.band_height = height;
}

Band band() {
  Band b;
  const Globals& g = globals();
  if (!g.rt || !g.rt->screen().has_band()) return b;
  const engine::Screen& screen = g.rt->screen();
  b.shown = true;
  b.top = screen.band_edge == engine::BandEdge::top;
  b.left = screen.screen_origin_x();
  b.right = b.left + screen.actual_content_width();
  b.y_top = screen.band_top();
  b.y_bottom = screen.band_bottom();
  return b;
}

engine::display::Group* band_layer() {
  Globals& g = globals();
  if (!g.stage) return nullptr;
  auto& layer = g.overlay.band_layer;
  // The layer is made once and kept. If it is not a child of the current stage, it is inserted
  // there again, on top of what the stage holds.
  if (!layer || layer->parent() != g.stage.get()) {
    if (!layer) {
      layer = std::make_shared<engine::display::Group>();
      layer->name = "ad_band";
    }
    layer->remove_self();
    g.stage->insert(layer);
    if (auto* stage = dynamic_cast<engine::display::Stage*>(g.stage.get())) stage->set_band_layer(layer);
  }
  return layer.get();
}

double screen_origin_x() {
  const Globals& g = globals();
  double x = g.rt ? g.rt->screen().screen_origin_x() : 0;
  // The inner of the two edges wins: a screen edge at -110 and an area at -60 give -60, while a
  // screen edge at -20 gives -20.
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
  // The result is the overlap of screen and design area: the larger of the left and top edges, the
  // smaller of the right and bottom ones.
  v.left = std::max(v.left, a.x0);
  v.top = std::max(v.top, a.y0);
  v.right = std::min(v.right, a.x0 + a.width);
  v.bottom = std::min(v.bottom, a.y0 + a.height);
  return v;
}

}  // namespace game::lib_overlay
