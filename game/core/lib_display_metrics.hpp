#pragma once
// The widest visible bounds of the screen seen since the module was loaded, in content units.

namespace game::lib_display_metrics {

struct Metrics {
  bool seen = false;
  double min_x = 0, max_x = 0, min_y = 0, max_y = 0, center_x = 0, center_y = 0, W = 0, H = 0;
};

// The fields; the first use runs `recalc` once.
const Metrics& fields();
// Widens the stored bounds by the screen as it is now.
void recalc();

}  // namespace game::lib_display_metrics
