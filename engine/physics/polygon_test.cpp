/*
 * Checks polygon preparation from end to end with a table of outlines, then the splitting, hull
 * and vertex-limit functions directly. Areas are compared before and after, so a lost or
 * overlapping piece would show up, and the resulting pieces are put through `is_convex`.
 */
#include "engine/physics/polygon.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace engine::physics;

// Takes the absolute value per piece, so pieces of opposite winding add up instead of cancelling.
double total_area(const std::vector<std::vector<Point>>& pieces) {
  double a = 0;
  for (const auto& p : pieces) a += std::abs(doubled_area(p)) / 2;
  return a;
}

TEST(PhysicsPolygon, PreparesOutlines) {
  struct Case {
    const char* name;
    std::vector<double> flat;
    std::size_t pieces;   // expected number of convex pieces
    double area;          // expected total area
    const char* problem;  // part of the log text, "" when none
  };
  // The L covers 20×10 + 10×20 = 400. The bow tie's hull is the whole 10×10 square, hence 100.
  // After cleaning, the repeated points leave a right triangle of area 50.
  const Case cases[] = {
      {"square, clockwise on screen", {0, 0, 10, 0, 10, 10, 0, 10}, 1, 100, ""},
      {"square, counter-clockwise on screen", {0, 0, 0, 10, 10, 10, 10, 0}, 1, 100, ""},
      {"L shape", {0, 0, 20, 0, 20, 10, 10, 10, 10, 30, 0, 30}, 2, 400, "concave outline split into 2"},
      {"bow tie", {0, 0, 10, 10, 10, 0, 0, 10}, 1, 100, "self-crossing outline: replaced by its convex hull"},
      {"nine points", {0, 0, 4, -2, 8, 0, 10, 4, 8, 8, 4, 10, 0, 8, -2, 4, -1, 1}, 1, 0, "more than 8 vertices"},
      {"two points", {0, 0, 10, 0}, 0, 0, "fewer than 3 vertices, degenerate: skipped"},
      {"a line", {0, 0, 5, 0, 10, 0}, 0, 0, "degenerate: skipped"},
      {"repeated points", {0, 0, 0, 0, 10, 0, 10, 10, 10, 10}, 1, 50, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PolygonPieces r = prepare_polygon(c.flat, 0.1);
    EXPECT_EQ(r.pieces.size(), c.pieces);
    // An area of 0 means it is not compared, as for the nine points, where only the count and
    // message matter.
    if (c.area > 0) {
      EXPECT_NEAR(total_area(r.pieces), c.area, 1e-9);
    }
    if (*c.problem) {
      EXPECT_NE(r.problem.find(c.problem), std::string::npos) << r.problem;
    } else {
      EXPECT_EQ(r.problem, "");
    }
    for (const auto& p : r.pieces) {
      EXPECT_GE(p.size(), 3u);
      EXPECT_LE(p.size(), 8u);
      EXPECT_TRUE(is_convex(p));
    }
  }
}

TEST(PhysicsPolygon, SplitsConcaveOutlinesIntoFewConvexPieces) {
  // A comb with two teeth: 8 vertices, concave at two corners.
  const std::vector<Point> comb{{0, 0}, {10, 0}, {10, 20}, {7, 20}, {7, 5}, {3, 5}, {3, 20}, {0, 20}};
  auto pieces = split_convex(comb, 8);
  ASSERT_FALSE(pieces.empty());
  // Eight vertices clip into 6 triangles, so at most 4 pieces proves that merging took place.
  EXPECT_LE(pieces.size(), 4u);
  // Base 10×5 plus two teeth of 3×15 make 140.
  EXPECT_NEAR(total_area(pieces), std::abs(doubled_area(comb)) / 2, 1e-9);
  for (const auto& p : pieces) EXPECT_TRUE(is_convex(p));
}

TEST(PhysicsPolygon, HullAndVertexLimit) {
  std::vector<Point> circle;
  // Twenty steps of 0.314159 stop just short of a full turn, so the points are distinct and all on
  // the hull.
  for (int i = 0; i < 20; ++i) circle.push_back({std::cos(i * 0.314159), std::sin(i * 0.314159)});
  circle.push_back({0, 0});  // inside: not on the hull
  auto hull = convex_hull(circle);
  EXPECT_EQ(hull.size(), 20u);
  EXPECT_GT(doubled_area(hull), 0);
  auto eight = limit_vertices(hull, 8);
  EXPECT_EQ(eight.size(), 8u);
  EXPECT_TRUE(is_convex(eight));
  // The corner at (5,2) is dented inwards and turns against the others.
  EXPECT_FALSE(is_convex({{0, 0}, {10, 0}, {5, 2}, {10, 10}, {0, 10}}));
  EXPECT_TRUE(is_self_crossing({{0, 0}, {10, 10}, {10, 0}, {0, 10}}));
  EXPECT_FALSE(is_self_crossing({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
}

}  // namespace
