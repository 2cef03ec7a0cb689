#pragma once
// Tessellation of the vector shapes into triangles, in local coordinates.
#include <cstdint>
#include <vector>

namespace engine::render {

struct Pt {
  double x, y;
};

// Outline of a rounded rectangle (clockwise on screen), `segments` points per corner.
std::vector<Pt> rounded_rect_outline(double x0, double y0, double w, double h, double r, int segments);
std::vector<Pt> ellipse_outline(double cx, double cy, double rx, double ry, int segments);
// Triangle indices of a simple polygon (convex or concave), by ear clipping.
std::vector<std::uint32_t> triangulate(const std::vector<Pt>& polygon);
// Triangles (as a flat list of points, three per triangle) of a band of `width` along a
// polyline, closed back to its start when `closed`.
std::vector<Pt> stroke_band(const std::vector<Pt>& points, double width, bool closed);
// Projective weights of a quad's four corners (q per corner) so that a texture mapped with
// (u*q, v*q, q) has no seam along the diagonal. Order: the quad's corners in turn.
void quad_weights(const Pt p[4], double q[4]);
// Segments for a curve of the given radius in pixels.
int segments_for(double radius_px);

}  // namespace engine::render
