#pragma once
// What the player sees, in content units, edge by edge: lib_overlay's visible area (the view cut
// by the design bars), so it follows the window's shape and the band as that does. Beside a band
// at the top a view narrower than 16:9 grows upwards only: its lower edge stays at the content's.
// Whatever stands by an edge reads these when it is laid out and again on "window_resized". The
// centre is the content's middle, which stays put as the view grows (the view's own middle is
// the visible area's).
namespace engine::display {
class Node;
}

namespace game::lib_dimensions {

double min_x();
double max_x();
double min_y();
double max_y();
double center_x();
double center_y();
double W();
double H();
// The node's content bounds lie wholly outside the visible screen.
bool is_off_screen(const engine::display::Node& node);
// The box (in content units) lies wholly outside the visible screen.
bool is_off_screen(double x_min, double y_min, double x_max, double y_max);

}  // namespace game::lib_dimensions
