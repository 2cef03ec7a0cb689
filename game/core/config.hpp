#pragma once
// The platform configuration: the logical content area, its scaling, the frame rate, the
// high-resolution image variant and the build metadata. Read by the platform only.
#include <array>

#include "engine/fwd.hpp"

namespace game::config {

struct ImageSuffix {
  const char* suffix;
  double min_pixels_per_unit;  // the variant replaces the plain file from this scale up
};

struct PlatformConfig {
  double content_width = 320;
  double content_height = 480;
  const char* scaling = "letterbox";
  int fps = 60;
  ImageSuffix image_suffix{"-hd", 1.75};
  std::array<const char*, 3> ios_notification_types{"badge", "sound", "alert"};
  const char* version = "1.82";
  const char* build_mode = "release";
};

const PlatformConfig& platform();
// Gives the screen the content area (the screen swaps it when wider than tall).
void apply(engine::Screen& screen);

}  // namespace game::config
