#pragma once
// For tests only (it uses GoogleTest): small PNG pictures made from a colour function.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>

#include "engine/display/assets.hpp"

namespace engine::testing {

struct Rgba {
  int r, g, b, a;
};

// Writes a w x h PNG whose pixels come from fn(x, y).
inline void write_png(const std::filesystem::path& path, int w, int h, const std::function<Rgba(int, int)>& fn) {
  display::Pixels p;
  p.w = w;
  p.h = h;
  p.rgba.resize(std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Rgba c = fn(x, y);
      std::uint8_t* d = &p.rgba[(std::size_t(y) * w + x) * 4];
      d[0] = std::uint8_t(c.r), d[1] = std::uint8_t(c.g), d[2] = std::uint8_t(c.b), d[3] = std::uint8_t(c.a);
    }
  ASSERT_TRUE(display::save_pixels_png(p, path.string()));
}

}  // namespace engine::testing
