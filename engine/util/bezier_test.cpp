#include "engine/util/bezier.hpp"

#include <gtest/gtest.h>

using engine::util::Bezier;
using engine::util::Point;

TEST(Bezier, PointsByParameter) {
  const auto q = Bezier::quadratic({0, 0}, {50, 100}, {100, 0});
  const auto c = Bezier::cubic({0, 0}, {0, 100}, {100, 100}, {100, 0});
  struct Case {
    const Bezier* curve;
    double t;
    Point want;
  } cases[] = {
      {&q, 0, {0, 0}},       {&q, 0.5, {50, 50}},   {&q, 1, {100, 0}}, {&q, 0.25, {25, 37.5}},
      {&c, 0.5, {50, 75}},   {&c, 1, {100, 0}},     {&c, -1, {0, 0}},  {&c, 2, {100, 0}},
  };
  for (const auto& k : cases) {
    Point p = k.curve->at(k.t);
    EXPECT_NEAR(p.x, k.want.x, 1e-9) << k.t;
    EXPECT_NEAR(p.y, k.want.y, 1e-9) << k.t;
  }
  auto pts = q.by_parameter(5);
  ASSERT_EQ(pts.size(), 5u);
  EXPECT_NEAR(pts[1].x, 25, 1e-9);
  EXPECT_EQ(q.by_parameter(1).size(), 1u);
  EXPECT_TRUE(q.by_parameter(0).empty());
}

TEST(Bezier, EvenlyByLength) {
  // Control points bunched at the start make parameter steps uneven; length steps are not.
  const auto c = Bezier::cubic({0, 0}, {1, 0}, {2, 0}, {300, 0});
  EXPECT_NEAR(c.length(), 300, 1e-6);
  auto pts = c.by_length(7);
  ASSERT_EQ(pts.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    EXPECT_NEAR(pts[i].x, 50.0 * i, 0.5) << i;
    EXPECT_NEAR(pts[i].y, 0, 1e-9);
  }
  auto by_t = c.by_parameter(7);
  EXPECT_GT(std::abs(by_t[1].x - 50), 10);  // the case above is not trivially even

  // A curved arc whose speed by parameter halves towards its apex: neighbouring points by
  // length are about equally far apart (chords fall a little short of the arc at the apex).
  const auto arc = Bezier::quadratic({0, 0}, {100, 200}, {200, 0});
  auto even = arc.by_length(11);
  const double step = arc.length() / 10;
  for (int i = 1; i < 11; ++i) EXPECT_NEAR(engine::util::distance(even[i - 1], even[i]), step, step * 0.02) << i;
  EXPECT_EQ(even.back(), (Point{200, 0}));
}

TEST(Bezier, WrongNumberOfControlPointsGivesAnEmptyCurve) {
  Bezier two({{3, 4}, {5, 6}});
  EXPECT_FALSE(two.valid());
  EXPECT_EQ(two.at(0.5), (Point{3, 4}));
  EXPECT_DOUBLE_EQ(two.length(), 0);
  auto pts = two.by_length(3);
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(pts[2], (Point{3, 4}));
  EXPECT_EQ(Bezier({}).at(1), (Point{0, 0}));
}
