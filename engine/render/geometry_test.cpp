#include "engine/render/geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace engine::render {
namespace {

double twice_area(const Pt& a, const Pt& b, const Pt& c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// The triangles cover the outline once: all turn the same way and their areas add up to its area.
void expect_cover(const std::vector<Pt>& poly, const char* what) {
  SCOPED_TRACE(what);
  double area = 0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const Pt &a = poly[i], &b = poly[(i + 1) % poly.size()];
    area += a.x * b.y - b.x * a.y;
  }
  const auto tris = triangulate(poly);
  ASSERT_EQ(tris.size(), (poly.size() - 2) * 3);
  double sum = 0;
  for (std::size_t t = 0; t < tris.size(); t += 3) {
    const double k = twice_area(poly[tris[t]], poly[tris[t + 1]], poly[tris[t + 2]]);
    EXPECT_GE(k, -1e-9) << "triangle " << t / 3 << " turns the other way";
    sum += k;
  }
  EXPECT_NEAR(sum, std::abs(area), 1e-6 * std::abs(area));
}

TEST(Triangulate, CoversConvexAndConcaveOutlinesEitherWayRound) {
  auto circle = ellipse_outline(10, -4, 160, 90, 48);
  expect_cover(circle, "ellipse");
  expect_cover({circle.rbegin(), circle.rend()}, "ellipse clockwise");
  expect_cover(rounded_rect_outline(0, 0, 300, 120, 20, 8), "rounded box");
  const std::vector<Pt> ell{{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 40}, {0, 40}};
  expect_cover(ell, "L shape");
  expect_cover({ell.rbegin(), ell.rend()}, "L shape clockwise");
  // Every corner turns the same way, yet the outline runs round twice: not convex.
  std::vector<Pt> star;
  for (int i = 0; i < 5; ++i) {
    const double a = 2 * M_PI * ((2 * i) % 5) / 5;
    star.push_back({std::cos(a) * 50, std::sin(a) * 50});
  }
  const std::vector<std::uint32_t> fan{0, 1, 2, 0, 2, 3, 0, 3, 4};
  EXPECT_NE(triangulate(star), fan);
}

// The software rasteriser visits every screen tile a triangle's bounding box meets, so a big
// circle must not be cut into slivers that each span half of it.
TEST(Triangulate, KeepsACircleTrianglesBoundingBoxesSmall) {
  for (int corners : {3, 4, 5, 7, 192}) {
    SCOPED_TRACE(corners);
    const auto circle = ellipse_outline(0, 0, 100, 100, corners);
    expect_cover(circle, "circle");
    if (corners < 100) continue;
    const auto tris = triangulate(circle);
    double boxes = 0;
    for (std::size_t t = 0; t < tris.size(); t += 3) {
      double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
      for (int k = 0; k < 3; ++k) {
        const Pt& p = circle[tris[t + k]];
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
      }
      boxes += (x1 - x0) * (y1 - y0);
    }
    EXPECT_LT(boxes, 4 * M_PI * 100 * 100);  // a fan from one corner: about forty times the circle
  }
}

}  // namespace
}  // namespace engine::render
