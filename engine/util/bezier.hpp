#pragma once
// Quadratic and cubic Bézier curves: points by parameter, and points spaced evenly along
// the curve's length (for paths that things move along at a steady speed).
#include <vector>

#include "engine/util/geometry.hpp"

namespace engine::util {

Point quadratic_point(Point p0, Point p1, Point p2, double t);
Point cubic_point(Point p0, Point p1, Point p2, Point p3, double t);

class Bezier {
 public:
  // Three control points make a quadratic curve, four a cubic one; any other count gives
  // an empty curve whose every point is the first control point (or the origin).
  explicit Bezier(std::vector<Point> control);
  static Bezier quadratic(Point p0, Point p1, Point p2) { return Bezier({p0, p1, p2}); }
  static Bezier cubic(Point p0, Point p1, Point p2, Point p3) { return Bezier({p0, p1, p2, p3}); }

  bool valid() const { return control_.size() == 3 || control_.size() == 4; }
  const std::vector<Point>& control() const { return control_; }
  // t is clamped to 0..1.
  Point at(double t) const;
  // Arc length, measured over a fine polyline.
  double length() const;
  // count points at t = 0, 1/(count-1), ..., 1 (count 1 gives the start).
  std::vector<Point> by_parameter(int count) const;
  // count points spaced evenly by arc length, from the start to the end.
  std::vector<Point> by_length(int count) const;
  // The point at a distance along the curve (clamped to 0..length).
  Point at_distance(double d) const;

 private:
  static constexpr int table_steps = 256;
  void build_table();
  std::vector<Point> control_;
  std::vector<double> lengths_;  // cumulative arc length at t = i / table_steps
};

}  // namespace engine::util
