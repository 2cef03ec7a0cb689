/*
 * Holds one constant set of platform defaults, built on first use, and copies its content size
 * into a screen.
 */
#include "game/core/config.hpp"

#include "engine/core/screen.hpp"

namespace game::config {

const PlatformConfig& platform() {
  static const PlatformConfig c;
  return c;
}

void apply(engine::Screen& screen) {
  screen.base_width = platform().content_width;
  screen.base_height = platform().content_height;
}

}  // namespace game::config
