/*
 * Turns a flat list of coordinates into convex polygons, or into none when the outline encloses
 * too little area. `prepare_polygon` drives the rest: it pairs the numbers, has `clean_outline`
 * drop redundant vertices, then tests count, crossings, area and convexity in that order. The
 * first test that applies decides whether the outline is kept, split by `split_convex` or replaced
 * by a hull cut down by `limit_vertices`. The functions share no state; what ties them together is
 * the sign of `cross`, where positive means a counter-clockwise turn with y up.
 */
#include "engine/physics/polygon.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace engine::physics {

namespace {

// Twice the signed area of triangle o, a, b. For o (0,0), a (1,0), b (0,1) it is 1·1 − 0·0 = 1, a
// positive turn; swapping a and b gives −1.
double cross(const Point& o, const Point& a, const Point& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double dist2(const Point& a, const Point& b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// Values from -eps to eps count as 0, so rounding noise on collinear points does not pass for a
// turn.
int sign_of(double v, double eps) { return v > eps ? 1 : (v < -eps ? -1 : 0); }

// Segments ab and cd touch or cross.
bool segments_meet(const Point& a, const Point& b, const Point& c, const Point& d) {
  const double eps = 1e-12;
  const int o1 = sign_of(cross(a, b, c), eps), o2 = sign_of(cross(a, b, d), eps);
  const int o3 = sign_of(cross(c, d, a), eps), o4 = sign_of(cross(c, d, b), eps);
  // Each segment has its ends on different sides of the other's line. An end exactly on the line
  // has sign 0, which also differs from 1 or -1.
  if (o1 != o2 && o3 != o4) return true;
  // A bounding-box test, which proves that r lies on pq only because the callers have already
  // found r collinear with p and q.
  auto on_seg = [](const Point& p, const Point& q, const Point& r) {
    return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
           r.y <= std::max(p.y, q.y);
  };
  // These four checks settle collinear segments. For (0,0)-(10,0) and (5,0)-(15,0) all signs are
  // 0, and c at x = 5 falls within ab, so they meet.
  if (o1 == 0 && on_seg(a, b, c)) return true;
  if (o2 == 0 && on_seg(a, b, d)) return true;
  if (o3 == 0 && on_seg(c, d, a)) return true;
  if (o4 == 0 && on_seg(c, d, b)) return true;
  return false;
}

bool point_in_triangle(const Point& p, const Point& a, const Point& b, const Point& c) {
  // Triangle abc turns positively; points on an edge count as inside.
  return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

// Accepts positive winding only, unlike `is_convex`; `split_convex` guarantees it by reversing its
// input when needed. Flat corners pass.
bool convex_indices(const std::vector<Point>& pts, const std::vector<int>& idx) {
  const std::size_t n = idx.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point& a = pts[std::size_t(idx[i])];
    const Point& b = pts[std::size_t(idx[(i + 1) % n])];
    const Point& c = pts[std::size_t(idx[(i + 2) % n])];
    if (cross(a, b, c) < -1e-9) return false;
  }
  return true;
}

}  // namespace

// Shoelace sum. The square (0,0), (10,0), (10,10), (0,10) adds 0 + 100 + 100 + 0 = 200 for an area
// of 100. An empty list gives 0, as the loop never reaches the modulo.
double doubled_area(const std::vector<Point>& poly) {
  double a = 0;
  for (std::size_t i = 0, n = poly.size(); i < n; ++i) {
    const Point& p = poly[i];
    const Point& q = poly[(i + 1) % n];
    a += p.x * q.y - q.x * p.y;
  }
  return a;
}

std::vector<Point> convex_hull(std::vector<Point> pts) {
  // Both chains below rely on this left-to-right order, and `unique` relies on it to find equal
  // points side by side.
  std::sort(pts.begin(), pts.end(), [](const Point& a, const Point& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  pts.erase(std::unique(pts.begin(), pts.end(), [](const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }),
            pts.end());
  if (pts.size() < 3) return pts;
  // Room for both chains before trimming; neither can hold more entries than there are points.
  std::vector<Point> h(pts.size() * 2);
  std::size_t k = 0;
  for (const Point& p : pts) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p) <= 0) --k;
    h[k++] = p;
  }
  // Walks back for the other chain, starting at the second-last point because the last is already
  // in `h`. The bound `t` keeps the first chain from being popped.
  for (std::size_t i = pts.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && cross(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
    h[k++] = pts[i];
  }
  // The second chain ends on the starting point again, so that duplicate goes. Collinear input
  // ends up as just its two extreme points.
  h.resize(k - 1);
  return h;
}

bool is_self_crossing(const std::vector<Point>& poly) {
  const std::size_t n = poly.size();
  // In a triangle every two edges share a vertex, so there is no pair to test.
  if (n < 4) return false;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;  // neighbours share a vertex
      if (segments_meet(poly[i], poly[(i + 1) % n], poly[j], poly[(j + 1) % n])) return true;
    }
  }
  return false;
}

bool is_convex(const std::vector<Point>& poly) {
  const std::size_t n = poly.size();
  // The crossing test is needed because a five-pointed star drawn in one stroke turns the same way
  // at every corner.
  if (n < 3 || is_self_crossing(poly)) return false;
  const double eps = 1e-9;
  int dir = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const int s = sign_of(cross(poly[i], poly[(i + 1) % n], poly[(i + 2) % n]), eps);
    if (s == 0) continue;
    if (dir == 0) dir = s;
    else if (s != dir) return false;
  }
  // Still 0 when every corner was flat: points on one line are not convex.
  return dir != 0;
}

std::vector<Point> clean_outline(const std::vector<Point>& poly, double tolerance) {
  const double tol2 = tolerance * tolerance;
  // Each point is compared with the last one kept, not the last one seen, so many small steps
  // still add up. With tolerance 1, x = 0, 0.6, 1.2 keeps 0 and 1.2.
  std::vector<Point> out;
  for (const Point& p : poly)
    if (out.empty() || dist2(out.back(), p) > tol2) out.push_back(p);
  while (out.size() > 1 && dist2(out.front(), out.back()) <= tol2) out.pop_back();
  // Straight corners: a vertex within `tolerance` of the line through its neighbours.
  bool changed = true;
  while (changed && out.size() > 3) {
    changed = false;
    for (std::size_t i = 0, n = out.size(); i < n; ++i) {
      const Point& a = out[(i + n - 1) % n];
      const Point& b = out[i];
      const Point& c = out[(i + 1) % n];
      const double base = std::sqrt(dist2(a, c));
      // Twice the triangle's area divided by its base is the distance of b from line ac. The limit
      // is a tenth of `tolerance`: 0.01 for 0.1. `base > 0` avoids dividing by zero when a and c
      // coincide.
      if (base > 0 && std::abs(cross(a, b, c)) / base <= tolerance * 0.1) {
        out.erase(out.begin() + std::ptrdiff_t(i));
        changed = true;
        // The erase shifted the vertices under a, b, c and `n`, so the scan starts afresh.
        break;
      }
    }
  }
  return out;
}

std::vector<std::vector<Point>> split_convex(const std::vector<Point>& input, int max_vertices) {
  std::vector<Point> pts = input;
  if (pts.size() < 3) return {};
  // The ear test, `point_in_triangle` and `convex_indices` all expect positive winding.
  if (doubled_area(pts) < 0) std::reverse(pts.begin(), pts.end());
  // Ear clipping into triangles of vertex indices.
  std::vector<int> ring(pts.size());
  // Pieces hold indices rather than points, so the merge can recognise a shared edge by comparing
  // integers.
  std::iota(ring.begin(), ring.end(), 0);
  std::vector<std::vector<int>> pieces;
  std::size_t guard = 0;
  while (ring.size() > 3) {
    bool clipped = false;
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
      const int ia = ring[(i + n - 1) % n], ib = ring[i], ic = ring[(i + 1) % n];
      const Point &a = pts[std::size_t(ia)], &b = pts[std::size_t(ib)], &c = pts[std::size_t(ic)];
      if (cross(a, b, c) <= 1e-12) continue;  // reflex or flat corner
      bool empty = true;
      for (int j : ring) {
        if (j == ia || j == ib || j == ic) continue;
        // A vertex on the triangle's border also blocks the ear, since the test includes edges.
        if (point_in_triangle(pts[std::size_t(j)], a, b, c)) {
          empty = false;
          break;
        }
      }
      if (!empty) continue;
      pieces.push_back({ia, ib, ic});
      ring.erase(ring.begin() + std::ptrdiff_t(i));
      clipped = true;
      break;
    }
    // Gives up when a full pass finds no ear, or at the 1001st clip. Otherwise each round removes
    // one vertex, so an outline of 6 yields 3 ears and the final triangle.
    if (!clipped || ++guard > 1000) return {};
  }
  pieces.push_back(ring);
  // Merge neighbours across shared edges while the union stays convex and small enough.
  bool merged = true;
  while (merged) {
    merged = false;
    for (std::size_t i = 0; i < pieces.size() && !merged; ++i) {
      for (std::size_t j = i + 1; j < pieces.size() && !merged; ++j) {
        const auto& p = pieces[i];
        const auto& q = pieces[j];
        // The two ends of the shared edge are counted in both pieces, hence the minus 2: two
        // triangles make a quadrilateral.
        if (int(p.size() + q.size()) - 2 > max_vertices) continue;
        for (std::size_t s = 0; s < p.size() && !merged; ++s) {
          const int u = p[s], v = p[(s + 1) % p.size()];
          for (std::size_t t = 0; t < q.size(); ++t) {
            // Both pieces wind the same way, so a shared edge runs u to v in one and v to u in the
            // other.
            if (q[t] != v || q[(t + 1) % q.size()] != u) continue;
            std::vector<int> m;
            for (std::size_t k = 0; k < p.size(); ++k) m.push_back(p[(s + 1 + k) % p.size()]);  // v .. u
            // Starts at 2 to skip v and u, which p supplied. With p = {0,1,2}, q = {2,1,3} and
            // shared edge 1-2, m becomes {2,0,1} and then 3.
            for (std::size_t k = 2; k < q.size(); ++k) m.push_back(q[(t + k) % q.size()]);
            if (convex_indices(pts, m)) {
              pieces[i] = m;
              // j is above i, so the merged piece keeps its place. `merged` then ends all the
              // loops and the search restarts on the new list.
              pieces.erase(pieces.begin() + std::ptrdiff_t(j));
              merged = true;
            }
            break;
          }
        }
      }
    }
  }
  std::vector<std::vector<Point>> out;
  for (const auto& piece : pieces) {
    std::vector<Point> poly;
    for (int k : piece) poly.push_back(pts[std::size_t(k)]);
    out.push_back(std::move(poly));
  }
  return out;
}

// Removes one vertex per round and measures again, because each removal changes the corners beside
// it. It stops at 3 vertices even if `max_vertices` is lower.
std::vector<Point> limit_vertices(std::vector<Point> poly, int max_vertices) {
  while (int(poly.size()) > max_vertices && poly.size() > 3) {
    std::size_t best = 0;
    double best_loss = -1;
    for (std::size_t i = 0, n = poly.size(); i < n; ++i) {
      const double loss = std::abs(cross(poly[(i + n - 1) % n], poly[i], poly[(i + 1) % n]));
      if (best_loss < 0 || loss < best_loss) {
        best_loss = loss;
        best = i;
      }
    }
    poly.erase(poly.begin() + std::ptrdiff_t(best));
  }
  return poly;
}

PolygonPieces prepare_polygon(const std::vector<double>& flat, double tolerance, int max_vertices) {
  PolygonPieces out;
  std::vector<Point> raw;
  for (std::size_t i = 0; i + 1 < flat.size(); i += 2) raw.push_back({flat[i], flat[i + 1]});
  if (flat.size() % 2 != 0) out.problem = "odd number of coordinates, last one ignored; ";
  std::vector<Point> pts = clean_outline(raw, tolerance);
  // Compared with doubled areas, so the real limit is tolerance squared: at 0.1 this is 0.02, an
  // area of 0.01.
  const double min_area2 = 2 * tolerance * tolerance;

  // Appends to `out.problem`, so an earlier note about an odd coordinate survives. The hull is
  // built from the cleaned points.
  auto use_hull = [&](const std::string& why) {
    std::vector<Point> hull = limit_vertices(convex_hull(pts), max_vertices);
    if (hull.size() < 3 || std::abs(doubled_area(hull)) < min_area2) {
      out.problem += why + ", degenerate: skipped";
      return;
    }
    out.problem += why + ": replaced by its convex hull";
    out.pieces.push_back(std::move(hull));
  };

  // Both count checks use the outline as given, before cleaning, so repeated vertices count
  // towards the maximum.
  if (raw.size() < 3) {
    use_hull("fewer than 3 vertices");
  } else if (int(raw.size()) > max_vertices) {
    use_hull("more than " + std::to_string(max_vertices) + " vertices");
  } else if (is_self_crossing(pts)) {
    // Tested before the area because the lobes of a bow tie cancel: (0,0), (10,10), (10,0), (0,10)
    // sums to 0 and would otherwise be skipped.
    use_hull("self-crossing outline");
  } else if (pts.size() < 3 || std::abs(doubled_area(pts)) < min_area2) {
    out.problem += "no area, degenerate: skipped";
  } else if (is_convex(pts)) {
    out.pieces.push_back(std::move(pts));
  } else {
    auto pieces = split_convex(pts, max_vertices);
    // Ear clipping can leave slivers below the area limit. If nothing else is left, the hull takes
    // over.
    std::erase_if(pieces, [&](const std::vector<Point>& p) { return std::abs(doubled_area(p)) < min_area2; });
    if (pieces.empty()) {
      use_hull("concave outline that could not be split");
    } else {
      out.problem += "concave outline split into " + std::to_string(pieces.size()) + " convex pieces";
      out.pieces = std::move(pieces);
    }
  }
  return out;
}

}  // namespace engine::physics
