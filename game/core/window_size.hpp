#pragma once
// The size of the game's first window on the desktop: the largest 16 by 9 window that fits
// the display's usable area, less the window's frame, with a margin (the design area's full width at the content's
// height: 569 by 320 units seen, so every room and the HUD's wide layout fill it), or the size
// the player left it at last time ("window.json" in the documents folder), cut to fit.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

namespace game::window_size {

struct Size {
  int width = 0, height = 0;
  bool operator==(const Size&) const = default;
};
// What a window manager draws about a window (its title bar, its borders), in pixels.
struct Frame {
  int top = 0, left = 0, bottom = 0, right = 0;
};

constexpr double first_width = 16, first_height = 9;  // the first window's shape
// The smallest window the player can make: half the design area.
constexpr int min_width = 285, min_height = 180;

// The most a window's inside may take: the display's usable area less the window's frame. The
// first window, its growth by the ad band and a remembered size all keep within it.
Size room(int usable_width, int usable_height, const Frame& frame);
// The largest window of the first window's shape inside 90% of the room.
Size fitted(Size room);
// The remembered size when it is whole numbers and at least the smallest window, made no larger
// than the room; else the fitted one.
Size first(Size room, const std::optional<nlohmann::json>& remembered);

std::filesystem::path file(const std::filesystem::path& documents);
// Reads and writes "window.json" (written whole, as every saved file).
std::optional<nlohmann::json> read(const std::filesystem::path& documents);
bool remember(const std::filesystem::path& documents, Size size);

}  // namespace game::window_size
