/*
 * Evaluates quadratic and cubic curves and walks them by arc length. The constructor stores the
 * control points first and then sums chord lengths into a table, which length, at_distance and
 * by_length read. A distance is turned into a parameter through the table and then goes through
 * at, so the point lies on the curve itself and not on a chord.
 */
#include "engine/util/bezier.hpp"

#include <algorithm>

namespace engine::util {

Point quadratic_point(Point p0, Point p1, Point p2, double t) {
  const double u = 1 - t;
  return {u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x, u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y};
}

Point cubic_point(Point p0, Point p1, Point p2, Point p3, double t) {
  const double u = 1 - t;
  const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

Bezier::Bezier(std::vector<Point> control) : control_(std::move(control)) { build_table(); }

Point Bezier::at(double t) const {
  t = std::clamp(t, 0.0, 1.0);
  if (control_.size() == 3) return quadratic_point(control_[0], control_[1], control_[2], t);
  if (control_.size() == 4) return cubic_point(control_[0], control_[1], control_[2], control_[3], t);
  return control_.empty() ? Point{} : control_[0];
}

void Bezier::build_table() {
  // Sized before the validity check, so that length can read the last entry of an invalid curve
  // too and gets 0.
  lengths_.assign(table_steps + 1, 0.0);
  if (!valid()) return;
  Point prev = at(0);
  for (int i = 1; i <= table_steps; ++i) {
    Point p = at(static_cast<double>(i) / table_steps);
    lengths_[i] = lengths_[i - 1] + distance(prev, p);
    prev = p;
  }
}

double Bezier::length() const { return lengths_.back(); }

std::vector<Point> Bezier::by_parameter(int count) const {
  std::vector<Point> out;
  if (count <= 0) return out;
  if (count == 1) return {at(0)};
  out.reserve(count);
  for (int i = 0; i < count; ++i) out.push_back(at(static_cast<double>(i) / (count - 1)));
  return out;
}

Point Bezier::at_distance(double d) const {
  const double total = length();
  if (total <= 0) return at(0);
  d = std::clamp(d, 0.0, total);
  // The table's segment holding d, then a linear step inside it.
  auto it = std::lower_bound(lengths_.begin(), lengths_.end(), d);
  std::size_t i = static_cast<std::size_t>(it - lengths_.begin());
  if (i == 0) return at(0);
  // d is at most the last entry, so i is in range, and here l0 < d <= l1. With l0 = 10, l1 = 14
  // and d = 11, f is 0.25.
  const double l0 = lengths_[i - 1], l1 = lengths_[i];
  const double f = l1 > l0 ? (d - l0) / (l1 - l0) : 0.0;
  return at((static_cast<double>(i - 1) + f) / table_steps);
}

std::vector<Point> Bezier::by_length(int count) const {
  std::vector<Point> out;
  if (count <= 0) return out;
  if (count == 1) return {at(0)};
  out.reserve(count);
  const double total = length();
  for (int i = 0; i < count; ++i) out.push_back(at_distance(total * i / (count - 1)));
  // Rounding in the table step could leave the last point slightly off the end.
  out.back() = at(1);
  return out;
}

}  // namespace engine::util
