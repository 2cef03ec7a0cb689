#include "game/app/desktop_window.hpp"

#include <SDL.h>

#include <algorithm>

#include "engine/core/runtime.hpp"
#include "engine/core/window.hpp"
#include "game/core/build_info.hpp"
#include "game/core/window_size.hpp"

namespace game::desktop_window {

bool open(engine::Window& window, engine::Runtime& rt, const std::filesystem::path& documents, AppOptions& options) {
  engine::WindowOptions wo;
  wo.title = game_name();
  int usable_w = 0, usable_h = 0;
  engine::Window::usable_display_area(usable_w, usable_h);
  const auto first = window_size::first(usable_w, usable_h, window_size::read(documents));
  wo.width = first.width;
  wo.height = first.height;
  wo.min_width = window_size::min_width;
  wo.min_height = window_size::min_height;
  if (!window.open(wo)) return false;
  rt.screen().window_width = window.drawable_width();
  rt.screen().window_height = window.drawable_height();
  options.grow_first_window = first == window_size::fitted(usable_w, usable_h);
  options.max_window_height = usable_h;
  return true;
}

void keep_on_display(engine::Window& window) {
  SDL_Window* win = window.sdl_window();
  if (!win || window.headless()) return;
  const int display = SDL_GetWindowDisplayIndex(win);
  SDL_Rect area;
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &area) != 0 || area.w <= 0 || area.h <= 0) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(win, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  int w = 0, h = 0;
  window.size(w, h);
  const int most_w = std::max(1, area.w - left - right), most_h = std::max(1, area.h - top - bottom);
  if (w > most_w || h > most_h) {
    w = std::min(w, most_w), h = std::min(h, most_h);
    window.set_size(w, h);
  }
  int x = 0, y = 0;
  SDL_GetWindowPosition(win, &x, &y);
  const int to_x = std::clamp(x, area.x + left, area.x + area.w - right - w);
  const int to_y = std::clamp(y, area.y + top, area.y + area.h - bottom - h);
  if (to_x != x || to_y != y) SDL_SetWindowPosition(win, to_x, to_y);
}

}  // namespace game::desktop_window
