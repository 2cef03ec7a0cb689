/*
 * Keeps the widest view seen in one shared Metrics: the first reading fills it, later calls to
 * recalc only widen it.
 */
#include "game/core/lib_display_metrics.hpp"

#include <algorithm>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"

namespace game::lib_display_metrics {

void recalc() {
  auto& m = globals().module<Metrics>();
  const auto& s = globals().rt->screen();
  const double ox = s.screen_origin_x(), oy = s.screen_origin_y();
  const double cw = s.content_width(), ch = s.content_height();
  // A negative origin means the view reaches past the content: with a width of 1000 and an origin
  // of -50, the view is 1100 wide.
  const double vw = cw - 2 * ox, vh = ch - 2 * oy;
  if (!m.seen) {
    m = {true, ox, cw - ox, oy, ch - oy, 0, 0, vw, vh};
  } else {
    m.min_x = std::min(m.min_x, ox);
    m.min_y = std::min(m.min_y, oy);
    m.max_x = std::max(m.max_x, cw - ox);
    m.max_y = std::max(m.max_y, ch - oy);
    m.W = std::max(m.W, vw);
    m.H = std::max(m.H, vh);
  }
  m.center_x = cw / 2;
  m.center_y = ch / 2;
}

const Metrics& fields() {
  auto& m = globals().module<Metrics>();
  if (!m.seen) recalc();
  return m;
}

}  // namespace game::lib_display_metrics
