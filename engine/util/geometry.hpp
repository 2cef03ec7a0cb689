#pragma once
// Plane geometry in content units (y grows downward on screen).
#include <optional>
#include <vector>

namespace engine::util {

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

double distance(Point a, Point b);
// Angle of the direction from a to b in degrees, in (-180, 180]: 0 points along +x and
// 90 along +y (downward on screen, which matches clockwise display rotation).
double angle_between(Point a, Point b);
// The same direction in [0, 360): clockwise on screen from +x.
double direction(Point a, Point b);
// p turned about c by deg degrees, clockwise on screen for a positive angle.
Point rotate_about(Point p, Point c, double deg);

// Where segments a1-a2 and b1-b2 cross, ends included. Parallel segments (collinear ones
// too) and segments of zero length answer none.
std::optional<Point> segment_intersection(Point a1, Point a2, Point b1, Point b2);

// Even-odd rule: a point is inside when a ray from it crosses the outline an odd number of
// times. Points exactly on an edge may fall either way.
bool point_in_polygon(Point p, const std::vector<Point>& polygon);

// Signed area by the shoelace formula: positive for vertices listed counter-clockwise in
// y-up axes (clockwise on screen). polygon_area is its absolute value.
double polygon_signed_area(const std::vector<Point>& polygon);
double polygon_area(const std::vector<Point>& polygon);
// Centroid of the enclosed area; a polygon of zero area gives the mean of its vertices,
// an empty one none.
std::optional<Point> polygon_centroid(const std::vector<Point>& polygon);

}  // namespace engine::util
