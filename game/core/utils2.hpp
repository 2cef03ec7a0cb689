#pragma once
// Helpers for code that builds its screens by hand: builders that file what they make in
// the owner object's tables, timer and tween starters that file their handles in the
// owner's `timers` and `transitions` (so the owner's destroy and pause reach them), and
// coordinate, distance and list conversions.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "game/core/lib_object.hpp"

namespace game::utils2 {

using Json = nlohmann::json;
using engine::display::Group;
using engine::display::Node;

// Options (all optional): x, y, alpha, rotation, scale_x, scale_y, anchorX, anchorY, scale,
// blendMode, visible, fillColor (four numbers 0..1), properties (copied last), debug.
// Groups take anchorChildren instead of blendMode and fillColor.
std::shared_ptr<engine::display::Image> create_image(lib_object::LibObject& owner, const std::string& key,
                                                     Group* parent, const std::string& file, double width,
                                                     double height, const Json& options = nullptr,
                                                     Node::TouchListener touch = nullptr);
std::shared_ptr<Group> create_group(lib_object::LibObject& owner, const std::string& key, Group* parent,
                                    const Json& options = nullptr, Node::TouchListener touch = nullptr);

struct Point {
  double x = 0, y = 0;
};
// The point given in `from`'s coordinates, in `to`'s coordinates.
Point get_converted_pos(const Node& from, const Node& to, double x = 0, double y = 0);
// Moves the object into the new parent without moving it on screen; options {x, y,
// convert_scale}.
void convert_to_layer_with_position(const std::shared_ptr<Node>& object, Group& new_parent,
                                    const Json& options = nullptr);

engine::tween::TweenId create_transition(lib_object::LibObject& owner, const std::string& name,
                                         const engine::display::NodePtr& target, engine::tween::Props props,
                                         engine::tween::Params params);
engine::TimerId create_timer(lib_object::LibObject& owner, const std::string& name, double delay_ms,
                             std::function<void()> fn, int iterations = 1);

double calculate_magnitude_between_to_points(double x1, double y1, double x2, double y2);
// Removes the first element equal to the value; a value the list lacks leaves it as it is.
void remove_from_table(Json& list, const Json& value);

}  // namespace game::utils2
