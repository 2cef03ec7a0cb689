#pragma once
// The SDL window with its OpenGL 3.3 core context. Headless runs use SDL's "offscreen"
// video driver, which still gives a real GL context (Mesa), so drawing and screenshots work
// with no display.
#include <functional>
#include <memory>
#include <string>

#include "engine/fwd.hpp"

struct SDL_Window;

namespace engine {

struct WindowOptions {
  std::string title;
  int width = 855, height = 540;  // the design area's shape
  bool headless = false;
  bool resizable = true;
  int min_width = 0, min_height = 0;  // the smallest a resizable window may become
  // A headless window's surface: at least this big, so that the window can later be given
  // any size up to it (set_size); 0: the window's own size.
  int buffer_width = 0, buffer_height = 0;
};

class FrameWaiter;

class Window {
 public:
  Window();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window and makes its GL context current. False (with a log line) on failure.
  bool open(const WindowOptions& opts);
  void close();
  bool is_open() const { return window_ != nullptr; }
  bool headless() const { return headless_; }
  // False while the window is hidden or minimised: nothing of it can be seen.
  bool shown() const;
  // True once after the window was shown, uncovered or resized: what it showed may be gone.
  bool take_uncovered() {
    const bool was = uncovered_;
    uncovered_ = false;
    return was;
  }

  // True once after any input reached the window: a touch, a key, the wheel, a window event.
  bool take_input() {
    const bool was = input_;
    input_ = false;
    return was;
  }
  // True while a mouse button or a finger is held down: a drag may be in progress.
  bool pressed() const { return mouse_down_ || fingers_down_ > 0; }

  // Turns SDL events into the runtime's input and application events and keeps the
  // runtime's screen size up to date.
  void poll(Runtime& rt);
  // Shows the frame. An offscreen surface never makes the driver wait for the screen, so a
  // headless window instead waits for the previous frame to finish before going on: frames
  // are never queued faster than they are drawn.
  void swap();
  int drawable_width() const;
  int drawable_height() const;
  // Gives the window a new size in screen points, as a player's resize does. A headless
  // window takes any size up to its surface's (larger sizes are cut to it); it draws and
  // reads its pictures in that corner of the surface.
  void set_size(int width, int height);
  // The window's size in screen points, as the player resized it.
  void size(int& width, int& height) const;
  // The usable area of the first display (without panels and docks), starting video when
  // needed. False when there is no display.
  static bool usable_display_area(int& width, int& height);
  // Reads the current back buffer and writes it as a PNG. False on failure.
  bool save_png(const std::string& path) const;

  SDL_Window* sdl_window() const { return window_; }

 private:
  SDL_Window* window_ = nullptr;
  void* gl_ = nullptr;
  void* frame_fence_ = nullptr;  // the last headless frame's GL fence
  std::unique_ptr<FrameWaiter> waiter_;
  bool headless_ = false;
  int headless_w_ = 0, headless_h_ = 0;  // a headless window's size, in its surface
  int buffer_w_ = 0, buffer_h_ = 0;      // a headless window's surface
  bool mouse_down_ = false;
  bool uncovered_ = true;
  bool input_ = false;
  int fingers_down_ = 0;
};

// The desktop's frame loop: polls the window, runs a frame of the runtime and keeps the
// game's frame rate, until the game is asked to quit (the window's close, or SIGINT and
// SIGTERM, which SDL turns into a quit), whatever the game shows. `draw_next` hears before
// each frame whether that frame is drawn (see FramePacer). Returns after one more frame, in
// which the game has heard it is ending and saved.
void run_window_loop(Runtime& rt, Window& win, const std::function<void(bool drawn)>& draw_next);

// Reads a rectangle of the bound framebuffer (bottom-left origin as GL gives it) into
// top-down RGBA rows and writes a PNG.
bool write_framebuffer_png(const std::string& path, int x, int y, int w, int h);

}  // namespace engine
