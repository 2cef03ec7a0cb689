// The first window on a desktop screen: a new game opens its window of the game's own size,
// the player gives an adult's year, the ads start and the window grows by the banner's band,
// and it still lies wholly inside the screen's usable area. It needs a display of its own (an X
// server: tools/virtual_screen runs it on a 1280 by 720 one); on the offscreen driver of the
// rest of the suite it is skipped.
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

namespace game {
namespace {

TEST(FirstWindowOnScreen, StaysInsideTheScreenWhenTheAdBandIsAdded) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const char* display = std::getenv("DISPLAY");
  if ((driver && std::string(driver) == "offscreen") || !display || !*display) GTEST_SKIP() << "no display";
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
    SDL_PumpEvents();
    SDL_Rect area;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window.sdl_window()), &area), 0);
    int x = 0, y = 0, w = 0, height = 0, top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowPosition(window.sdl_window(), &x, &y);
    SDL_GetWindowSize(window.sdl_window(), &w, &height);
    if (SDL_GetWindowBordersSize(window.sdl_window(), &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    SCOPED_TRACE("screen " + std::to_string(area.w) + "x" + std::to_string(area.h) + ", window " + std::to_string(w) +
                 "x" + std::to_string(height) + " at " + std::to_string(x) + "," + std::to_string(y));
    EXPECT_GT(height, first_h);  // grown by the band
    EXPECT_EQ(w, first_w);
    EXPECT_GE(x - left, area.x);
    EXPECT_GE(y - top, area.y);
    EXPECT_LE(x + w + right, area.x + area.w);
    EXPECT_LE(y + height + bottom, area.y + area.h);
    // The game sees the window as it is.
    EXPECT_EQ(h.rt().screen().window_height, window.drawable_height());
  }
  std::filesystem::remove_all(docs);
}

}  // namespace
}  // namespace game
