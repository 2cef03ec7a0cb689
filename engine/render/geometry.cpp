#include "engine/render/geometry.hpp"

#include <algorithm>
#include <cmath>

namespace engine::render {

int segments_for(double r) { return std::clamp(int(r / 2), 4, 48); }

void rounded_rect_outline(double x0, double y0, double w, double h, double r, int seg, std::vector<Pt>& out) {
  r = std::clamp(r, 0.0, std::min(w, h) / 2);
  out.clear();
  if (r <= 0) {
    out.insert(out.end(), {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}});
    return;
  }
  const double cx[4] = {x0 + w - r, x0 + w - r, x0 + r, x0 + r};
  const double cy[4] = {y0 + r, y0 + h - r, y0 + h - r, y0 + r};
  for (int c = 0; c < 4; ++c) {
    double a0 = -M_PI / 2 + c * M_PI / 2;
    for (int i = 0; i <= seg; ++i) {
      double a = a0 + (M_PI / 2) * i / seg;
      out.push_back({cx[c] + r * std::cos(a), cy[c] + r * std::sin(a)});
    }
  }
}

void ellipse_outline(double cx, double cy, double rx, double ry, int seg, std::vector<Pt>& out) {
  out.clear();
  const int n = std::max(8, seg * 4);
  for (int i = 0; i < n; ++i) {
    double a = 2 * M_PI * i / n;
    out.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
}

namespace {
double cross(const Pt& a, const Pt& b, const Pt& c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }
bool in_triangle(const Pt& p, const Pt& a, const Pt& b, const Pt& c) {
  double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
  bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}
}  // namespace

namespace {
// Turns one way only at every corner and runs once round: a convex outline, whose fan from
// its first corner covers it exactly.
bool convex(const std::vector<Pt>& poly, double area) {
  const std::size_t n = poly.size();
  int turns_of_dx = 0, last_dx = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Pt &a = poly[i], &b = poly[(i + 1) % n], &c = poly[(i + 2) % n];
    const double k = cross(a, b, c);
    if ((area > 0 && k < 0) || (area < 0 && k > 0)) return false;
    const double dx = b.x - a.x;
    const int sign = dx > 0 ? 1 : dx < 0 ? -1 : 0;
    if (sign == 0) continue;
    if (last_dx != 0 && sign != last_dx) ++turns_of_dx;
    last_dx = sign;
  }
  return turns_of_dx <= 2;
}
}  // namespace

void triangulate(const std::vector<Pt>& poly, std::vector<std::uint32_t>& out) {
  out.clear();
  const std::size_t n = poly.size();
  if (n < 3) return;
  double area = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Pt &a = poly[i], &b = poly[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
  }
  // Circles and rounded boxes are drawn every frame and spare the ear search, which grows
  // with the square of the corner count. They are not cut into a fan either: the software
  // rasteriser sorts every triangle into the screen tiles its bounding box meets, and a
  // fan's long slivers each span half the shape. One triangle between three corners a
  // third of the way round, then each arc halved into ever smaller triangles at the rim,
  // keeps every bounding box close to its triangle.
  if (area != 0 && convex(poly, area)) {
    out.reserve((n - 2) * 3);
    auto tri = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
      c %= std::uint32_t(n);
      if (area > 0) out.insert(out.end(), {a, b, c});
      else out.insert(out.end(), {a, c, b});
    };
    const std::uint32_t third = std::uint32_t(n / 3), two_thirds = std::uint32_t(2 * n / 3);
    tri(0, third, two_thirds);
    std::uint32_t arcs[64][2];  // corner ranges still to halve: the depth is log2 n
    int top = 0;
    arcs[top][0] = 0, arcs[top++][1] = third;
    arcs[top][0] = third, arcs[top++][1] = two_thirds;
    arcs[top][0] = two_thirds, arcs[top++][1] = std::uint32_t(n);
    while (top > 0) {
      const std::uint32_t a = arcs[--top][0], b = arcs[top][1];
      if (b - a < 2) continue;
      const std::uint32_t m = a + (b - a) / 2;
      tri(a, m, b);
      arcs[top][0] = a, arcs[top++][1] = m;
      arcs[top][0] = m, arcs[top++][1] = b;
    }
    return;
  }
  std::vector<std::uint32_t> idx(n);
  for (std::size_t i = 0; i < n; ++i) idx[i] = std::uint32_t(area > 0 ? i : n - 1 - i);
  // With positive orientation, an ear has a positive cross product at its tip.
  std::size_t guard = 0;
  while (idx.size() > 3 && guard++ < n * n) {
    bool clipped = false;
    for (std::size_t i = 0; i < idx.size(); ++i) {
      std::uint32_t ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
      const Pt &a = poly[ia], &b = poly[ib], &c = poly[ic];
      if (cross(a, b, c) <= 0) continue;
      bool empty = true;
      for (auto j : idx)
        if (j != ia && j != ib && j != ic && in_triangle(poly[j], a, b, c)) {
          empty = false;
          break;
        }
      if (!empty) continue;
      out.insert(out.end(), {ia, ib, ic});
      idx.erase(idx.begin() + std::ptrdiff_t(i));
      clipped = true;
      break;
    }
    if (!clipped) break;  // degenerate outline: give up on the rest
  }
  if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
}

void stroke_band(const std::vector<Pt>& p, double width, bool closed, std::vector<Pt>& out) {
  out.clear();
  const std::size_t n = p.size();
  if (n < 2 || width <= 0) return;
  const double h = width / 2;
  const std::size_t segs = closed ? n : n - 1;
  for (std::size_t i = 0; i < segs; ++i) {
    const Pt &a = p[i], &b = p[(i + 1) % n];
    double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
    if (l <= 0) continue;
    double nx = -dy / l * h, ny = dx / l * h;
    // Outlines extend each side by half the width, which squares their corners; open
    // lines get round joins instead (below), which never spike at sharp angles.
    double ex = closed ? dx / l * h : 0, ey = closed ? dy / l * h : 0;
    Pt a0{a.x - ex + nx, a.y - ey + ny}, a1{a.x - ex - nx, a.y - ey - ny};
    Pt b0{b.x + ex + nx, b.y + ey + ny}, b1{b.x + ex - nx, b.y + ey - ny};
    out.insert(out.end(), {a0, a1, b1, a0, b1, b0});
  }
  if (!closed && h > 1) {
    const int seg = segments_for(h) * 2;
    for (std::size_t i = 1; i + 1 < n; ++i)
      for (int k = 0; k < seg; ++k) {
        double a0 = 2 * M_PI * k / seg, a1 = 2 * M_PI * (k + 1) / seg;
        out.insert(out.end(), {p[i], {p[i].x + h * std::cos(a0), p[i].y + h * std::sin(a0)},
                               {p[i].x + h * std::cos(a1), p[i].y + h * std::sin(a1)}});
      }
  }
}

void quad_weights(const Pt p[4], double q[4]) {
  for (int i = 0; i < 4; ++i) q[i] = 1;
  // Intersection of the diagonals p0-p2 and p1-p3.
  double x1 = p[0].x, y1 = p[0].y, x2 = p[2].x, y2 = p[2].y;
  double x3 = p[1].x, y3 = p[1].y, x4 = p[3].x, y4 = p[3].y;
  double den = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
  if (std::abs(den) < 1e-12) return;
  double t = ((x1 - x3) * (y3 - y4) - (y1 - y3) * (x3 - x4)) / den;
  double u = -((x1 - x2) * (y1 - y3) - (y1 - y2) * (x1 - x3)) / den;
  if (t <= 0 || t >= 1 || u <= 0 || u >= 1) return;  // not convex: plain mapping
  Pt c{x1 + t * (x2 - x1), y1 + t * (y2 - y1)};
  double d[4];
  for (int i = 0; i < 4; ++i) d[i] = std::hypot(p[i].x - c.x, p[i].y - c.y);
  for (int i = 0; i < 4; ++i) {
    double opp = d[(i + 2) % 4];
    if (opp > 0) q[i] = (d[i] + opp) / opp;
  }
}

}  // namespace engine::render
