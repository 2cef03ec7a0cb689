/*
 * Keeps a triangle mesh's vertex and texture coordinates in step and derives its box and anchor
 * offset from the vertices on each call, so a moved vertex shows at once in width(), height() and
 * vertex_offset().
 */
#include "engine/display/mesh.hpp"

#include <algorithm>
#include <limits>

namespace engine::display {

Mesh::Mesh(std::string f, std::vector<float> v, std::vector<float> t, std::vector<std::uint32_t> i)
    : file(std::move(f)), vertices(std::move(v)), uvs(std::move(t)), indices(std::move(i)) {
  set_kind(NodeKind::mesh);
  if (vertices.size() % 2) vertices.pop_back();
  // Missing coordinates become 0 and surplus ones are cut, so each vertex has its pair.
  uvs.resize(vertices.size(), 0.f);
}

void Mesh::set_vertex(std::size_t i, float x, float y) {
  if (2 * i + 1 >= vertices.size()) return;
  vertices[2 * i] = x;
  vertices[2 * i + 1] = y;
}

void Mesh::set_uv(std::size_t i, float u, float v) {
  if (2 * i + 1 >= uvs.size()) return;
  uvs[2 * i] = u;
  uvs[2 * i + 1] = v;
}

void Mesh::vertex_bounds(double& x0, double& y0, double& x1, double& y1) const {
  if (vertices.empty()) {
    x0 = y0 = x1 = y1 = 0;
    return;
  }
  x0 = y0 = std::numeric_limits<double>::max();
  // lowest() is needed here, as min() of a double is the smallest positive value.
  x1 = y1 = std::numeric_limits<double>::lowest();
  for (std::size_t i = 0; i + 1 < vertices.size(); i += 2) {
    x0 = std::min(x0, double(vertices[i]));
    x1 = std::max(x1, double(vertices[i]));
    y0 = std::min(y0, double(vertices[i + 1]));
    y1 = std::max(y1, double(vertices[i + 1]));
  }
}

// With x from 10 to 30 and anchor 0.5, dx is -10 - 10 = -20, which places the vertices at -10 to
// 10.
void Mesh::vertex_offset(double& dx, double& dy) const {
  double x0, y0, x1, y1;
  vertex_bounds(x0, y0, x1, y1);
  dx = -x0 - anchor_x * (x1 - x0);
  dy = -y0 - anchor_y * (y1 - y0);
}

double Mesh::width() const {
  double x0, y0, x1, y1;
  vertex_bounds(x0, y0, x1, y1);
  return x1 - x0;
}
double Mesh::height() const {
  double x0, y0, x1, y1;
  vertex_bounds(x0, y0, x1, y1);
  return y1 - y0;
}

}  // namespace engine::display
