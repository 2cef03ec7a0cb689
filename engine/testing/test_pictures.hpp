#pragma once
// For tests only (it uses GoogleTest): small PNG pictures made from a colour function.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>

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

// How many channel values of two pictures of one size lie more than `tolerance` apart; every
// one when the sizes differ.
inline std::size_t channels_apart(const display::Pixels& a, const display::Pixels& b, int tolerance) {
  if (a.w != b.w || a.h != b.h || a.rgba.size() != b.rgba.size()) return std::numeric_limits<std::size_t>::max();
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.rgba.size(); ++i) n += std::abs(int(a.rgba[i]) - int(b.rgba[i])) > tolerance;
  return n;
}

// The largest difference of one channel between two pictures of one size; 256 when the sizes
// differ.
inline int largest_difference(const display::Pixels& a, const display::Pixels& b) {
  if (a.w != b.w || a.h != b.h || a.rgba.size() != b.rgba.size()) return 256;
  int worst = 0;
  for (std::size_t i = 0; i < a.rgba.size(); ++i) worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
  return worst;
}

}  // namespace engine::testing
