// The first window on a desktop screen: a new game opens its window of the game's own size,
// the player gives an adult's year, the ads start and the window grows by the banner's band,
// and it still lies wholly inside the screen's usable area, its frame included; so does the
// window of the next start at the size remembered, and one remembered from a larger screen. It
// needs a display of its own (an X server: tools/virtual_screen runs it on a 1280 by 720 one,
// without a window manager and with one that draws a title bar); on the offscreen driver of
// the rest of the suite it is skipped.
#include <SDL.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/window.hpp"
#include "engine/render/renderer.hpp"
#include "engine/testing/harness.hpp"
#include "game/app/app.hpp"
#include "game/app/desktop_window.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/window_size.hpp"

namespace game {
namespace {

// The window, its frame included, inside the usable area of its display.
void expect_whole_on_screen(engine::Window& window, const char* what) {
  SDL_PumpEvents();
  SDL_Rect area;
  ASSERT_EQ(SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window.sdl_window()), &area), 0);
  int x = 0, y = 0, w = 0, h = 0, top = 0, left = 0, bottom = 0, right = 0;
  SDL_GetWindowPosition(window.sdl_window(), &x, &y);
  SDL_GetWindowSize(window.sdl_window(), &w, &h);
  if (SDL_GetWindowBordersSize(window.sdl_window(), &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  SCOPED_TRACE(std::string(what) + ": screen " + std::to_string(area.w) + "x" + std::to_string(area.h) + ", window " +
               std::to_string(w) + "x" + std::to_string(h) + " at " + std::to_string(x) + "," + std::to_string(y) +
               ", frame " + std::to_string(top) + " " + std::to_string(left) + " " + std::to_string(bottom) + " " +
               std::to_string(right));
  EXPECT_GE(x - left, area.x);
  EXPECT_GE(y - top, area.y);
  EXPECT_LE(x + w + right, area.x + area.w);
  EXPECT_LE(y + h + bottom, area.y + area.h);
}

bool no_display() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const char* display = std::getenv("DISPLAY");
  return (driver && std::string(driver) == "offscreen") || !display || !*display;
}

TEST(FirstWindowOnScreen, StaysInsideTheScreenWhenTheAdBandIsAddedAndAtTheNextStart) {
  if (no_display()) GTEST_SKIP() << "no display";
  const auto docs = std::filesystem::temp_directory_path() / ("tolvy-first-window-" + std::to_string(::getpid()));
  std::filesystem::remove_all(docs);
  std::filesystem::create_directories(docs);
  {
    engine::testing::Harness h;  // the game's clock; the window is the desktop's
    engine::Window window;
    AppOptions o;
    o.documents = docs;
    o.seed = 3;
    ASSERT_TRUE(desktop_window::open(window, h.rt(), docs, o));
    ASSERT_TRUE(o.grow_first_window);
    expect_whole_on_screen(window, "first window");
    int first_w = 0, first_h = 0;
    SDL_GetWindowSize(window.sdl_window(), &first_w, &first_h);
    App app(h.rt(), &window, o);
    if (auto* r = app.renderer()) r->set_every_frame(false);
    app.launch();
    // A new game: the age gate, an adult's year, the tutorial's first card closed.
    h.advance(4000);
    ASSERT_TRUE(h.drag("age_list", 240, 60, 500));
    h.advance(1500);
    ASSERT_TRUE(h.tap("accept"));
    h.advance(1500);
    h.tap("tutorial_close");
    h.advance(1500);
    ASSERT_TRUE(lib_overlay::band().shown);
    int w = 0, height = 0;
    SDL_PumpEvents();
    SDL_GetWindowSize(window.sdl_window(), &w, &height);
    EXPECT_GT(height, first_h);  // grown by the band
    EXPECT_EQ(w, first_w);
    expect_whole_on_screen(window, "grown by the band");
    // The game sees the window as it is.
    EXPECT_EQ(h.rt().screen().window_height, window.drawable_height());
    // Remembered as the game does at its end.
    ASSERT_TRUE(window_size::remember(docs, {w, height}));
  }
  for (const char* what : {"the next start", "a size remembered from a larger screen"}) {
    if (std::string(what) != "the next start") {
      ASSERT_TRUE(window_size::remember(docs, {1280, 720}));
    }
    engine::testing::Harness h;
    engine::Window window;
    AppOptions o;
    o.documents = docs;
    ASSERT_TRUE(desktop_window::open(window, h.rt(), docs, o));
    expect_whole_on_screen(window, what);
  }
  std::filesystem::remove_all(docs);
}

}  // namespace
}  // namespace game
