/*
 * Maps between the landscape screen and a quarter-turned game view, reading the current screen
 * origin and height on each call, so a changed window size takes effect at once.
 */
#include "game/minigames/minigame_portrait.hpp"

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"

namespace game::minigame_portrait {

namespace {
const engine::Screen& screen() { return globals().rt->screen(); }
}  // namespace

void place_view(engine::display::Node& view) {
  const auto& s = screen();
  view.rotation = -90;
  view.x = -s.screen_origin_y();
  view.y = s.content_height() - s.screen_origin_y();
}

GamePoint touch_to_game(bool portrait, double x, double y) {
  if (!portrait) return {x, y};
  const auto& s = screen();
  const double sy = s.screen_origin_y();
  // On a 1024x768 window sy is -20 and the height 320, so touch (240, 160) becomes (320 + 20 -
  // 160, 240 - 20) = (180, 220).
  return {s.content_height() - sy - y, x + sy};
}

GamePoint object_to_game(const engine::display::Node& object, engine::display::Node* view, bool portrait) {
  GamePoint p;
  if (!portrait || !view) {
    object.local_to_content(0, 0, p.u, p.v);
    return p;
  }
  // Saved first, because the conversion runs with the view zeroed.
  const double r = view->rotation, x = view->x, y = view->y;
  view->rotation = 0;
  view->x = view->y = 0;
  object.local_to_content(0, 0, p.u, p.v);
  view->rotation = r;
  view->x = x;
  view->y = y;
  return p;
}

}  // namespace game::minigame_portrait
