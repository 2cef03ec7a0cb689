#pragma once
// The size of the game's first window on the desktop: the largest 16 by 9 window that fits
// the display's usable area with a margin (the design area's full width at the content's
// height: 569 by 320 units seen, so every room and the HUD's wide layout fill it), or the size
// the player left it at last time ("window.json" in the documents folder) when that fits.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

namespace game::window_size {

struct Size {
  int width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

constexpr double first_width = 16, first_height = 9;  // the first window's shape
// The smallest window the player can make: half the design area.
constexpr int min_width = 285, min_height = 180;

// The largest window of the first window's shape inside 90% of the usable area.
Size fitted(int usable_width, int usable_height);
// The remembered size when it is whole numbers, at least the smallest window and inside the
// usable area; else the fitted one.
Size first(int usable_width, int usable_height, const std::optional<nlohmann::json>& remembered);

std::filesystem::path file(const std::filesystem::path& documents);
// Reads and writes "window.json" (written whole, as every saved file).
std::optional<nlohmann::json> read(const std::filesystem::path& documents);
bool remember(const std::filesystem::path& documents, Size size);

}  // namespace game::window_size
