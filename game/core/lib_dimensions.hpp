#pragma once
// What the player sees, in content units, edge by edge: lib_overlay's visible area (the view cut
// by the design bars), so it follows the window's shape and the band as that does. Beside a band
// at the top a view narrower than 16:9 grows upwards only: its lower edge stays at the content's.
// The centre is the visible area's middle, which moves as the view grows on one side. Whatever
// stands by an edge or at the middle reads these when it is laid out and again on
// "window_resized" (or is kept there by window_edges).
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
// The content's middle, which stays where it is as the view grows: what a room or a counter
// laid out in the content's units stands about (a game's field stands about the view's middle).
double content_center_x();
double content_center_y();
// The node's content bounds lie wholly outside the visible screen.
bool is_off_screen(const engine::display::Node& node);
// The box (in content units) lies wholly outside the visible screen.
bool is_off_screen(double x_min, double y_min, double x_max, double y_max);

}  // namespace game::lib_dimensions
