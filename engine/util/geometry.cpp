/*
 * Stateless functions over points and vertex lists. The polygon loops pair vertex i with the one
 * before it, j, and start j at the last vertex so that the outline closes itself. For an empty
 * list n - 1 wraps round, but the loop body never runs.
 */
#include "engine/util/geometry.hpp"

#include <cmath>

namespace engine::util {

double distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

double angle_between(Point a, Point b) {
  double deg = std::atan2(b.y - a.y, b.x - a.x) * 180.0 / M_PI;
  // atan2 answers -180 when dy is -0.0 and dx is negative; folding it gives due left a single
  // value.
  return deg == -180.0 ? 180.0 : deg;
}

double direction(Point a, Point b) {
  const double deg = std::atan2(b.y - a.y, b.x - a.x) * 180.0 / M_PI;
  return deg < 0 ? deg + 360.0 : deg;
}

Point rotate_about(Point p, Point c, double deg) {
  const double r = deg * M_PI / 180.0, cs = std::cos(r), sn = std::sin(r);
  const double dx = p.x - c.x, dy = p.y - c.y;
  return {c.x + dx * cs - dy * sn, c.y + dx * sn + dy * cs};
}

std::optional<Point> segment_intersection(Point a1, Point a2, Point b1, Point b2) {
  const double rx = a2.x - a1.x, ry = a2.y - a1.y;
  const double sx = b2.x - b1.x, sy = b2.y - b1.y;
  // Solves a1 + t * r = b1 + u * s with cross products. (0,0)-(10,10) against (0,10)-(10,0) gives
  // denom = -200 and t = u = 0.5, so the point is (5,5).
  const double denom = rx * sy - ry * sx;
  // Relative test so that large and small coordinates behave alike.
  const double scale = std::hypot(rx, ry) * std::hypot(sx, sy);
  if (scale == 0 || std::abs(denom) <= 1e-12 * scale) return std::nullopt;
  const double qx = b1.x - a1.x, qy = b1.y - a1.y;
  const double t = (qx * sy - qy * sx) / denom;
  const double u = (qx * ry - qy * rx) / denom;
  constexpr double eps = 1e-12;
  if (t < -eps || t > 1 + eps || u < -eps || u > 1 + eps) return std::nullopt;
  return Point{a1.x + t * rx, a1.y + t * ry};
}

bool point_in_polygon(Point p, const std::vector<Point>& poly) {
  bool inside = false;
  const std::size_t n = poly.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const Point& a = poly[i];
    const Point& b = poly[j];
    // Holds only when the ends lie on different sides of p's height, so a level edge is skipped
    // and the division below never has a zero divisor.
    if ((a.y > p.y) != (b.y > p.y)) {
      const double x_cross = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (p.x < x_cross) inside = !inside;
    }
  }
  return inside;
}

double polygon_signed_area(const std::vector<Point>& poly) {
  double twice = 0;
  const std::size_t n = poly.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) twice += poly[j].x * poly[i].y - poly[i].x * poly[j].y;
  return twice / 2;
}

double polygon_area(const std::vector<Point>& poly) { return std::abs(polygon_signed_area(poly)); }

std::optional<Point> polygon_centroid(const std::vector<Point>& poly) {
  if (poly.empty()) return std::nullopt;
  const double area = polygon_signed_area(poly);
  if (std::abs(area) < 1e-12) {
    Point m;
    for (const auto& p : poly) {
      m.x += p.x;
      m.y += p.y;
    }
    return Point{m.x / poly.size(), m.y / poly.size()};
  }
  double cx = 0, cy = 0;
  const std::size_t n = poly.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const double cross = poly[j].x * poly[i].y - poly[i].x * poly[j].y;
    cx += (poly[j].x + poly[i].x) * cross;
    cy += (poly[j].y + poly[i].y) * cross;
  }
  // The sums and the area both change sign with the vertex order, so either order gives the same
  // centroid.
  return Point{cx / (6 * area), cy / (6 * area)};
}

}  // namespace engine::util
