#include "engine/util/geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>

using engine::util::Point;
namespace g = engine::util;

TEST(Geometry, DistanceAndAngle) {
  EXPECT_DOUBLE_EQ(g::distance({0, 0}, {3, 4}), 5);
  EXPECT_DOUBLE_EQ(g::distance({-1, -1}, {-1, -1}), 0);
  struct Case {
    Point to;
    double deg;
  } cases[] = {{{1, 0}, 0}, {{0, 1}, 90}, {{-1, 0}, 180}, {{0, -1}, -90}, {{1, 1}, 45}, {{-1, -1}, -135}};
  for (const auto& c : cases) EXPECT_NEAR(g::angle_between({0, 0}, c.to), c.deg, 1e-9) << c.to.x << "," << c.to.y;
}

// Directions run 0..360 clockwise on screen; a positive turn about a centre is clockwise too.
TEST(Geometry, DirectionAndTurnAboutACentre) {
  struct Case {
    Point to;
    double deg;
  } cases[] = {{{1, 0}, 0}, {{0, 1}, 90}, {{-1, 0}, 180}, {{0, -1}, 270}, {{-1, -1}, 225}, {{1, -1e-9}, 360 - 5.7e-8}};
  for (const auto& c : cases) EXPECT_NEAR(g::direction({0, 0}, c.to), c.deg, 1e-6) << c.to.x << "," << c.to.y;
  EXPECT_GE(g::direction({5, 5}, {5, 5}), 0);
  struct Turn {
    Point p, c;
    double deg;
    Point want;
  } turns[] = {{{11, 5}, {10, 5}, 90, {10, 6}},     // right of the centre turns to below it
               {{10, 4}, {10, 5}, 90, {11, 5}},     // above turns to the right
               {{11, 5}, {10, 5}, -90, {10, 4}},
               {{12, 7}, {10, 5}, 360, {12, 7}},
               {{3, 4}, {3, 4}, 45, {3, 4}}};
  for (const auto& t : turns) {
    const Point got = g::rotate_about(t.p, t.c, t.deg);
    EXPECT_NEAR(got.x, t.want.x, 1e-9) << t.deg;
    EXPECT_NEAR(got.y, t.want.y, 1e-9) << t.deg;
  }
}

TEST(Geometry, SegmentIntersection) {
  struct Case {
    Point a1, a2, b1, b2;
    bool hits;
    Point at;
  } cases[] = {
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true, {5, 5}},     // a cross
      {{0, 0}, {10, 0}, {10, 0}, {10, 5}, true, {10, 0}},     // touching at an end
      {{0, 0}, {10, 0}, {0, 5}, {10, 5}, false, {}},          // parallel
      {{0, 0}, {10, 0}, {5, 0}, {15, 0}, false, {}},          // collinear and overlapping: parallel too
      {{0, 0}, {10, 0}, {11, -5}, {11, 5}, false, {}},        // the lines meet beyond the first segment
      {{0, 0}, {0, 0}, {-1, -1}, {1, 1}, false, {}},          // a segment of zero length
      {{0, 0}, {1e6, 1e6}, {0, 1e6}, {1e6, 0}, true, {5e5, 5e5}},
  };
  for (const auto& c : cases) {
    auto r = g::segment_intersection(c.a1, c.a2, c.b1, c.b2);
    ASSERT_EQ(r.has_value(), c.hits) << c.a1.x << "," << c.a1.y << " " << c.b1.x << "," << c.b1.y;
    if (r) {
      EXPECT_NEAR(r->x, c.at.x, 1e-6);
      EXPECT_NEAR(r->y, c.at.y, 1e-6);
    }
  }
}

TEST(Geometry, PointInPolygonByEvenOddRule) {
  const std::vector<Point> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // A five-pointed star drawn in one stroke: its centre pentagon is outside by the even-odd rule.
  std::vector<Point> star;
  for (int i = 0; i < 5; ++i) {
    double a = (-90 + i * 144) * M_PI / 180;
    star.push_back({100 * std::cos(a), 100 * std::sin(a)});
  }
  EXPECT_TRUE(g::point_in_polygon({5, 5}, square));
  EXPECT_FALSE(g::point_in_polygon({15, 5}, square));
  EXPECT_FALSE(g::point_in_polygon({-0.001, 5}, square));
  EXPECT_FALSE(g::point_in_polygon({0, 0}, star));
  EXPECT_TRUE(g::point_in_polygon({0, -70}, star));  // inside the top point
  EXPECT_FALSE(g::point_in_polygon({1, 1}, {}));
  EXPECT_FALSE(g::point_in_polygon({1, 1}, {{0, 0}, {2, 2}}));
}

TEST(Geometry, AreaAndCentroid) {
  const std::vector<Point> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  std::vector<Point> reversed(square.rbegin(), square.rend());
  EXPECT_DOUBLE_EQ(g::polygon_area(square), 100);
  EXPECT_DOUBLE_EQ(g::polygon_area(reversed), 100);
  EXPECT_DOUBLE_EQ(g::polygon_signed_area(square), -g::polygon_signed_area(reversed));

  // An L shape: the centroid of its area, not of its six vertices.
  const std::vector<Point> ell{{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};
  EXPECT_DOUBLE_EQ(g::polygon_area(ell), 400);
  auto c = g::polygon_centroid(ell);
  ASSERT_TRUE(c);
  EXPECT_NEAR(c->x, (200 * 10 + 200 * 5) / 400.0, 1e-9);
  EXPECT_NEAR(c->y, (200 * 5 + 200 * 20) / 400.0, 1e-9);

  auto line = g::polygon_centroid({{0, 0}, {4, 0}, {8, 0}});  // no area: mean of the vertices
  ASSERT_TRUE(line);
  EXPECT_DOUBLE_EQ(line->x, 4);
  EXPECT_FALSE(g::polygon_centroid({}));
  EXPECT_DOUBLE_EQ(g::polygon_area({}), 0);
}
