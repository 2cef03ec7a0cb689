#pragma once
// Where the visible part of the screen lies, in content units. `lib_dimensions` reads the
// screen once and answers as for a landscape game; `lib_display_metrics` keeps the widest
// bounds seen since it was loaded.
namespace game::lib_dimensions {

double min_x();
double max_x();
double min_y();
double max_y();
double center_x();
double center_y();
double W();
double H();

}  // namespace game::lib_dimensions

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
