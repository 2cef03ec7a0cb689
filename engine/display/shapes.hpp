#pragma once
// Vector shapes beside the rectangle of node.hpp: circles, polygons and lines, and the
// lookup of a shape constructor by name.
#include "engine/display/node.hpp"

namespace engine::display {

class Circle : public Shape {
 public:
  explicit Circle(double radius) {
    set_kind(NodeKind::circle);
    set_radius(radius);
  }
  double radius() const { return width_ / 2; }
  void set_radius(double r) { width_ = height_ = 2 * checked_size(r); }
  const char* type_name() const override { return "circle"; }
};

// A closed polygon; the vertices (x, y pairs) are re-centred on their bounds, so the
// object's origin is the middle of its box. Concave outlines are allowed.
class Polygon : public Shape {
 public:
  explicit Polygon(std::vector<double> vertices);
  const std::vector<double>& vertices() const { return vertices_; }
  const char* type_name() const override { return "polygon"; }

 private:
  std::vector<double> vertices_;
};

// An open polyline of `stroke_width` in the stroke colour. Points are in local coordinates
// (the first point is where the line was made, at the origin); the anchor does not apply.
class Line : public Shape {
 public:
  explicit Line(std::vector<double> points) : points(std::move(points)) {
    set_kind(NodeKind::line);
    stroke = Color{1, 1, 1, 1};
    stroke_width = 1;
  }
  std::vector<double> points;
  void append(double x, double y) {
    points.push_back(x);
    points.push_back(y);
  }
  Bounds bounds_under(const Affine& t) const override;
  const char* type_name() const override { return "line"; }
};

// Makes a shape from a constructor name and its argument list, as the platform names them:
// "newRect" (x, y, w, h), "newRoundedRect" (x, y, w, h, radius), "newCircle" (x, y, r),
// "newPolygon" (x, y, [vertices]), "newLine" (x1, y1, x2, y2, ...). Unknown names, missing
// arguments and negative sizes give nullptr (logged).
NodePtr make_shape(const std::string& constructor, const Json& args);
bool has_shape_constructor(const std::string& constructor);

}  // namespace engine::display
