#pragma once
// Tessellation of the vector shapes into triangles, in local coordinates.
#include <cstdint>
#include <vector>

namespace engine::render {

struct Pt {
  double x, y;
};

// Each function fills `out` (cleared first), so a caller drawing every frame can keep one
// vector and allocate nothing; the forms that return a new vector are for the rest.
// Outline of a rounded rectangle (clockwise on screen), `segments` points per corner.
void rounded_rect_outline(double x0, double y0, double w, double h, double r, int segments, std::vector<Pt>& out);
void ellipse_outline(double cx, double cy, double rx, double ry, int segments, std::vector<Pt>& out);
// Triangle indices of a simple polygon (convex or concave), by ear clipping.
void triangulate(const std::vector<Pt>& polygon, std::vector<std::uint32_t>& out);
// Triangles (as a flat list of points, three per triangle) of a band of `width` along a
// polyline, closed back to its start when `closed`.
void stroke_band(const std::vector<Pt>& points, double width, bool closed, std::vector<Pt>& out);

inline std::vector<Pt> rounded_rect_outline(double x0, double y0, double w, double h, double r, int segments) {
  std::vector<Pt> out;
  rounded_rect_outline(x0, y0, w, h, r, segments, out);
  return out;
}
inline std::vector<Pt> ellipse_outline(double cx, double cy, double rx, double ry, int segments) {
  std::vector<Pt> out;
  ellipse_outline(cx, cy, rx, ry, segments, out);
  return out;
}
inline std::vector<std::uint32_t> triangulate(const std::vector<Pt>& polygon) {
  std::vector<std::uint32_t> out;
  triangulate(polygon, out);
  return out;
}
inline std::vector<Pt> stroke_band(const std::vector<Pt>& points, double width, bool closed) {
  std::vector<Pt> out;
  stroke_band(points, width, closed, out);
  return out;
}
// Projective weights of a quad's four corners (q per corner) so that a texture mapped with
// (u*q, v*q, q) has no seam along the diagonal. Order: the quad's corners in turn.
void quad_weights(const Pt p[4], double q[4]);
// Segments for a curve of the given radius in pixels.
int segments_for(double radius_px);

}  // namespace engine::render
