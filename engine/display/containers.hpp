#pragma once
// Groups with a size: a container clips its children to its box; a snapshot draws its
// group into a texture of its own and is shown like an image of that texture.
#include "engine/display/node.hpp"

namespace engine::display {

// A group of a fixed width and height that clips its children to its box. The box spans
// [-anchor_x*width, (1-anchor_x)*width] around the origin, so children at (0, 0) sit at
// its centre by default. Clipping is a scissor when the container is not rotated, a
// stencil otherwise.
class Container : public Group {
 public:
  Container(double w, double h) {
    set_kind(NodeKind::container);
    width_ = checked_size(w);
    height_ = checked_size(h);
  }
  double width() const override { return width_; }
  double height() const override { return height_; }
  Bounds bounds_under(const Affine& t) const override { return Node::bounds_under(t); }
  bool clips() const override { return true; }
  const char* type_name() const override { return "container"; }
};

// A render target shown as an image. `group` is drawn into its texture (children at
// (0, 0) land at its centre) when invalidated; `canvas` holds objects to paint over the
// current pixels, which afterwards move into `group` (append) or are dropped (discard).
// When both are pending in one frame the redraw comes first and the paint second.
class Snapshot : public Node {
 public:
  Snapshot(double w, double h);
  enum class CanvasMode { append, discard };

  GroupPtr group = std::make_shared<Group>();
  GroupPtr canvas = std::make_shared<Group>();
  CanvasMode canvas_mode = CanvasMode::append;
  Color clear_color{0, 0, 0, 0};

  // Clear the pixels and draw `group` again at the next draw.
  void invalidate() { redraw_pending = true; }
  // Paint `canvas` over the pixels at the next draw.
  void invalidate_canvas() { paint_pending = true; }

  bool redraw_pending = true;
  bool paint_pending = false;
  // The renderer's texture for this snapshot (opaque here).
  std::shared_ptr<void> target;

  const char* type_name() const override { return "snapshot"; }
};

using SnapshotPtr = std::shared_ptr<Snapshot>;

}  // namespace engine::display
