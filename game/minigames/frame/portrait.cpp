/*
 * Fits the upright game area into the visible window and converts between the two. Everything
 * rests on the area computed afresh from the current window, while a view moves only when it is
 * placed. After a change of window the view must be placed again, or touches and drawing disagree.
 */
#include "game/minigames/frame/portrait.hpp"

#include <algorithm>

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_overlay.hpp"

namespace game::minigame_portrait {

Area area() {
  // What the player sees: the window within the design area, so a tall window's black bars
  // never cut the game.
  const auto v = lib_overlay::visible_area();
  Area a;
  // The tighter direction decides: a visible 480 by 320 gives min(1.5, 0.667), so the game is
  // 213.3 wide and starts 133.3 from the left edge.
  a.scale = std::min(v.width() / kWidth, v.height() / kHeight);
  a.x = v.left + (v.width() - kWidth * a.scale) / 2;
  a.y = v.top + (v.height() - kHeight * a.scale) / 2;
  return a;
}

minigame_scene::ScreenBounds bounds() { return {0, kWidth, 0, kHeight, kWidth / 2, kHeight / 2, kWidth, kHeight}; }

void place_view(engine::display::Node& view) {
  const Area a = area();
  view.rotation = 0;
  view.x_scale = view.y_scale = a.scale;
  view.x = a.x;
  view.y = a.y;
}

GamePoint touch_to_game(bool portrait, double x, double y) {
  if (!portrait) return {x, y};
  const Area a = area();
  return {(x - a.x) / a.scale, (y - a.y) / a.scale};
}

GamePoint object_to_game(const engine::display::Node& object, engine::display::Node* view, bool portrait) {
  GamePoint p;
  if (!portrait || !view) {
    object.local_to_content(0, 0, p.u, p.v);
    return p;
  }
  const double x = view->x, y = view->y, sx = view->x_scale, sy = view->y_scale;
  // With the view at the origin and unscaled, content coordinates equal game coordinates, provided
  // nothing above the view is moved or scaled.
  view->x = view->y = 0;
  view->x_scale = view->y_scale = 1;
  object.local_to_content(0, 0, p.u, p.v);
  view->x = x;
  view->y = y;
  view->x_scale = sx;
  view->y_scale = sy;
  return p;
}

engine::display::GroupPtr new_bars(const engine::display::Color& colour) {
  // Far enough out to reach any window's edge at the smallest scale the area is drawn at.
  constexpr double reach = 4000;
  auto bars = std::make_shared<engine::display::Group>();
  bars->name = "portrait_bars";
  auto bar = [&](const char* n, double l, double t, double r, double b) {
    auto rect = std::make_shared<engine::display::Rect>(r - l, b - t);
    rect->name = n;
    rect->x = (l + r) / 2;
    rect->y = (t + b) / 2;
    rect->fill = colour;
    bars->insert(rect);
  };
  // The side bars run past the top and bottom to cover the corners, so the other two need only the
  // area's width.
  bar("portrait_bar_left", -reach, -reach, 0, kHeight + reach);
  bar("portrait_bar_right", kWidth, -reach, kWidth + reach, kHeight + reach);
  bar("portrait_bar_top", 0, -reach, kWidth, 0);
  bar("portrait_bar_bottom", 0, kHeight, kWidth, kHeight + reach);
  return bars;
}

}  // namespace game::minigame_portrait
