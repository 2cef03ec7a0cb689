#pragma once
// The game's first window on a desktop: the size the player left it at last time when that
// still fits the display, else the largest 16 by 9 window that does (see window_size). A window
// of the game's own choosing grows by the ad banner's band when ads run, as far as the display
// allows; one the player sized keeps its size.
#include <filesystem>

#include "engine/fwd.hpp"
#include "game/app/app.hpp"

namespace game::desktop_window {

// Opens the window, gives the runtime's screen its size and sets the options' growth by the
// band. False when no window could be opened.
bool open(engine::Window& window, engine::Runtime& rt, const std::filesystem::path& documents, AppOptions& options);
// Keeps the window, its frame included, inside the usable area of the display it is on: moves
// it back onto that area and, where it is larger, makes it as large as the area allows. A
// headless window has no display and stays as it is.
void keep_on_display(engine::Window& window);

}  // namespace game::desktop_window
