#pragma once
// Plane geometry for turning a game's polygon outlines into shapes the physics engine takes:
// convex pieces of 3 to 8 vertices. Coordinates are content units; either winding is accepted.
#include <string>
#include <vector>

namespace engine::physics {

struct Point {
  double x = 0, y = 0;
};

// Twice the signed area; positive when the vertices turn counter-clockwise with y up
// (clockwise on the y-down screen).
double doubled_area(const std::vector<Point>& poly);
// Convex hull without collinear points, in the positive winding of `doubled_area`.
std::vector<Point> convex_hull(std::vector<Point> points);
// True when two edges that do not share a vertex touch or cross.
bool is_self_crossing(const std::vector<Point>& poly);
// True for a simple outline whose corners all turn the same way (straight corners allowed).
bool is_convex(const std::vector<Point>& poly);
// Drops consecutive vertices (the last and first included) closer than `tolerance`, and vertices
// lying on the straight line between their neighbours.
std::vector<Point> clean_outline(const std::vector<Point>& poly, double tolerance);
// Splits a simple outline into convex pieces of at most `max_vertices` (ear clipping, then
// merging neighbouring pieces while they stay convex). Empty when it cannot.
std::vector<std::vector<Point>> split_convex(const std::vector<Point>& poly, int max_vertices);
// Removes the vertices that lose the least area until at most `max_vertices` remain.
std::vector<Point> limit_vertices(std::vector<Point> convex, int max_vertices);

struct PolygonPieces {
  std::vector<std::vector<Point>> pieces;  // convex, 3..max_vertices each; empty when skipped
  std::string problem;                     // what was wrong with the outline; empty when fine
};

// The pieces for a flat list x1, y1, x2, y2, ...: a convex outline as it is; a concave one
// split; one with too many or too few vertices, or self-crossing, replaced by its convex hull;
// a degenerate one (no area at `tolerance`) skipped.
PolygonPieces prepare_polygon(const std::vector<double>& flat, double tolerance, int max_vertices = 8);

}  // namespace engine::physics
