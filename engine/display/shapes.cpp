/*
 * Builds shapes from a constructor name and a JSON argument list, and works out their boxes.
 * make_shape checks the arguments before it constructs anything, then sets the node's position;
 * input it cannot use is logged and gives nullptr. Polygon and line points are stored relative to
 * the object's own origin. The constructor of Snapshot is here too.
 */
#include "engine/display/shapes.hpp"

#include <algorithm>
#include <limits>

#include "engine/core/log.hpp"

namespace engine::display {

static log::Logger LOG{"DISPLAY"};

// The triangle 0,0, 100,0, 0,50 has its box centre at 50,25, so it is stored as -50,-25, 50,-25,
// -50,25, with width 100 and height 50.
Polygon::Polygon(std::vector<double> v) : vertices_(std::move(v)) {
  set_kind(NodeKind::polygon);
  // The loops below read i + 1, so a trailing x without its y has to go.
  if (vertices_.size() % 2) vertices_.pop_back();
  // Without a vertex the extreme starting bounds would never be replaced and would end up in the
  // size.
  if (vertices_.empty()) return;
  double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
  for (std::size_t i = 0; i < vertices_.size(); i += 2) {
    x0 = std::min(x0, vertices_[i]);
    x1 = std::max(x1, vertices_[i]);
    y0 = std::min(y0, vertices_[i + 1]);
    y1 = std::max(y1, vertices_[i + 1]);
  }
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  for (std::size_t i = 0; i < vertices_.size(); i += 2) {
    vertices_[i] -= cx;
    vertices_[i + 1] -= cy;
  }
  width_ = x1 - x0;
  height_ = y1 - y0;
}

// Transforms each point rather than a local box, so the result stays tight under rotation. Stroke
// width is not added. Without one full point the box is the spot where the origin lands.
Node::Bounds Line::bounds_under(const Affine& t) const {
  if (points.size() < 2) {
    double cx, cy;
    t.apply(0, 0, cx, cy);
    return {cx, cy, cx, cy};
  }
  Bounds b{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
           std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
  for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
    double cx, cy;
    t.apply(points[i], points[i + 1], cx, cy);
    b.x_min = std::min(b.x_min, cx);
    b.y_min = std::min(b.y_min, cy);
    b.x_max = std::max(b.x_max, cx);
    b.y_max = std::max(b.y_max, cy);
  }
  return b;
}

namespace {
// Extra arguments are ignored. On false, out may be partly filled.
bool numbers(const Json& args, std::size_t n, std::vector<double>& out) {
  if (!args.is_array() || args.size() < n) return false;
  out.clear();
  for (std::size_t i = 0; i < n; ++i) {
    if (!args[i].is_number()) return false;
    out.push_back(args[i].get<double>());
  }
  return true;
}
}  // namespace

// These names must stay in step with the branches of make_shape; true says nothing about the
// arguments.
bool has_shape_constructor(const std::string& c) {
  return c == "newRect" || c == "newRoundedRect" || c == "newCircle" || c == "newPolygon" || c == "newLine";
}

NodePtr make_shape(const std::string& c, const Json& args) {
  std::vector<double> a;
  NodePtr made;
  if (c == "newRect" && numbers(args, 4, a) && a[2] >= 0 && a[3] >= 0) {
    made = std::make_shared<Rect>(a[2], a[3]);
  } else if (c == "newRoundedRect" && numbers(args, 5, a) && a[2] >= 0 && a[3] >= 0) {
    made = std::make_shared<Rect>(a[2], a[3], std::max(0.0, a[4]));
  } else if (c == "newCircle" && numbers(args, 3, a) && a[2] >= 0) {
    made = std::make_shared<Circle>(a[2]);
  } else if (c == "newPolygon" && numbers(args, 2, a) && args.size() >= 3 && args[2].is_array()) {
    std::vector<double> v;
    for (auto& e : args[2])
      if (e.is_number()) v.push_back(e.get<double>());
    if (v.size() >= 6) made = std::make_shared<Polygon>(std::move(v));
  } else if (c == "newLine" && args.is_array() && args.size() >= 4) {
    std::vector<double> p;
    for (auto& e : args)
      if (e.is_number()) p.push_back(e.get<double>());
    if (p.size() >= 4 && p.size() % 2 == 0) {
      const double ox = p[0], oy = p[1];
      for (std::size_t i = 0; i < p.size(); i += 2) {
        p[i] -= ox;
        p[i + 1] -= oy;
      }
      auto line = std::make_shared<Line>(std::move(p));
      line->x = ox;
      line->y = oy;
      return line;
    }
  }
  if (!made) {
    // The replace handler keeps dump from throwing on strings that are not valid UTF-8.
    LOG("cannot make shape " + c + " from " + args.dump(-1, ' ', false, Json::error_handler_t::replace));
    return nullptr;
  }
  // A shape that gets here was made after numbers filled at least x and y; a line has returned
  // above with its own position.
  made->x = a[0];
  made->y = a[1];
  return made;
}

}  // namespace engine::display

#include "engine/display/containers.hpp"

namespace engine::display {
Snapshot::Snapshot(double w, double h) {
  set_kind(NodeKind::snapshot);
  mark_advancing();  // its own group is stepped through it
  width_ = checked_size(w);
  height_ = checked_size(h);
}
}  // namespace engine::display
