#pragma once
// An indexed triangle mesh textured from one image. Vertices and texture coordinates may
// be rewritten at any time; the bounds of the vertices are placed by the anchor like any
// object's box.
#include "engine/display/node.hpp"

namespace engine::display {

class Mesh : public Node {
 public:
  // vertices: x, y pairs; uvs: u, v pairs in [0, 1] of the image (one per vertex);
  // indices: three per triangle, 0-based. Bad indices are dropped at draw time.
  Mesh(std::string file, std::vector<float> vertices, std::vector<float> uvs, std::vector<std::uint32_t> indices);
  std::string file;
  std::vector<float> vertices;
  std::vector<float> uvs;
  std::vector<std::uint32_t> indices;
  Color fill;

  std::size_t vertex_count() const { return vertices.size() / 2; }
  void set_vertex(std::size_t i, float x, float y);
  void set_uv(std::size_t i, float u, float v);

  // The box of the vertices, recomputed on each call.
  void vertex_bounds(double& x0, double& y0, double& x1, double& y1) const;
  // Offset from vertex coordinates to the object's local coordinates (anchor applied).
  void vertex_offset(double& dx, double& dy) const;
  double width() const override;
  double height() const override;
  const char* type_name() const override { return "mesh"; }
};

}  // namespace engine::display
