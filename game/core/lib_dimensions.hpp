#pragma once
// Where the visible part of the screen lies, in content units: the screen is read once and
// answered as for a landscape game. A window the player gives another shape is read again.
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
// Forgets the reading: the next answer reads the screen again (the window took another shape).
void read_again();

}  // namespace game::lib_dimensions
