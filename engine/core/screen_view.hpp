#pragma once
// How a view beside an ad band uses a window narrower than the widest view: rather than crop
// the design area's margin above the content away (the band would take it), the view shows up
// to `top_units` of it, shrinking until it is `widest_units` wide at most. Windows as wide as
// that, or wider, and tall windows with bars are letterboxed as before. It holds for every
// Screen of the run; 0 (the start) leaves the letterbox plain.
namespace engine {

void set_band_view_margin(double top_units, double widest_units);

}  // namespace engine
