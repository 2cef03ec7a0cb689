#include "game/app/desktop_window.hpp"

#include <SDL.h>

#include <algorithm>

#include "engine/core/runtime.hpp"
#include "engine/core/window.hpp"
#include "game/core/build_info.hpp"
#include "game/core/window_size.hpp"

namespace game::desktop_window {

namespace {

// The frame the window manager draws about the window; none before it is known, or headless.
window_size::Frame frame_of(engine::Window& window) {
  window_size::Frame f;
  SDL_Window* win = window.sdl_window();
  if (!win || window.headless()) return f;
  if (SDL_GetWindowBordersSize(win, &f.top, &f.left, &f.bottom, &f.right) != 0) f = {};
  return f;
}

}  // namespace

bool open(engine::Window& window, engine::Runtime& rt, const std::filesystem::path& documents, AppOptions& options) {
  engine::WindowOptions wo;
  wo.title = game_name();
  int usable_w = 0, usable_h = 0;
  engine::Window::usable_display_area(usable_w, usable_h);
  const auto remembered = window_size::read(documents);
  // The frame is known only once the window is on the display: it opens at the size for no
  // frame and is sized again less the frame the window manager gave it.
  const auto unframed = window_size::first(window_size::room(usable_w, usable_h, {}), remembered);
  wo.width = unframed.width;
  wo.height = unframed.height;
  wo.min_width = window_size::min_width;
  wo.min_height = window_size::min_height;
  if (!window.open(wo)) return false;
  SDL_PumpEvents();  // the window manager's word on the frame
  const auto room = window_size::room(usable_w, usable_h, frame_of(window));
  const auto first = window_size::first(room, remembered);
  if (first != unframed) window.set_size(first.width, first.height);
  keep_on_display(window);
  rt.screen().window_width = window.drawable_width();
  rt.screen().window_height = window.drawable_height();
  options.grow_first_window = first == window_size::fitted(room);
  options.max_window_height = room.height;
  return true;
}

void keep_on_display(engine::Window& window) {
  SDL_Window* win = window.sdl_window();
  if (!win || window.headless()) return;
  const int display = SDL_GetWindowDisplayIndex(win);
  SDL_Rect area;
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &area) != 0 || area.w <= 0 || area.h <= 0) return;
  const auto frame = frame_of(window);
  const auto room = window_size::room(area.w, area.h, frame);
  int w = 0, h = 0;
  window.size(w, h);
  const int most_w = std::max(1, room.width), most_h = std::max(1, room.height);
  if (w > most_w || h > most_h) {
    w = std::min(w, most_w), h = std::min(h, most_h);
    window.set_size(w, h);
  }
  int x = 0, y = 0;
  SDL_GetWindowPosition(win, &x, &y);
  const int to_x = std::clamp(x, area.x + frame.left, area.x + area.w - frame.right - w);
  const int to_y = std::clamp(y, area.y + frame.top, area.y + area.h - frame.bottom - h);
  if (to_x != x || to_y != y) SDL_SetWindowPosition(win, to_x, to_y);
}

}  // namespace game::desktop_window
