// A batch's bounds: its children's and each particle quad's, as Images of their own would give.
#include "engine/particles/batch.hpp"

#include <algorithm>

namespace engine::particles {

display::Node::Bounds Batch::bounds_under(const display::Affine& t) const {
  // Starts as an inverted box, so the first corner replaces all four limits.
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  bool any = false;
  if (fields) {
    const Fields& f = *fields;
    for (std::uint32_t k : order) {
      if (k == kGone || f.image[k]) continue;  // gone, or counted among the children
      const Look& look = f.looks[f.look[k]];
      const double s = f.scale[k] * f.emitter_scale[k];
      const display::Affine m = t * display::Affine::make(f.x[k], f.y[k], f.rotation[k], s, s);
      const double w = look.width, h = look.height;
      // Corners about the particle's centre: a look of 30 by 24 gives x of -15 and 15, y of -12
      // and 12. All four go through the transform because a turn can make any of them the
      // outermost.
      const double xs[4] = {-0.5 * w, 0.5 * w, 0.5 * w, -0.5 * w}, ys[4] = {-0.5 * h, -0.5 * h, 0.5 * h, 0.5 * h};
      for (int i = 0; i < 4; ++i) {
        double cx, cy;
        m.apply(xs[i], ys[i], cx, cy);
        x0 = std::min(x0, cx), x1 = std::max(x1, cx), y0 = std::min(y0, cy), y1 = std::max(y1, cy);
      }
      any = true;
    }
  }
  // With no quad counted the box is still inverted and must not be returned.
  if (!any) return Group::bounds_under(t);
  if (num_children() > 0) {
    const Bounds b = Group::bounds_under(t);
    x0 = std::min(x0, b.x_min), y0 = std::min(y0, b.y_min), x1 = std::max(x1, b.x_max), y1 = std::max(y1, b.y_max);
  }
  return {x0, y0, x1, y1};
}

}  // namespace engine::particles
