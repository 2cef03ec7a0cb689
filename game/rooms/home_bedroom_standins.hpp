#pragma once
// Stand-ins for the small room props the bedroom places (the lamp, the light switches, the
// shelf with its books, the clock and the shopping bag) until their own module exists: each
// draws its picture, answers a touch in the least way the bedroom relies on, and hands the
// bedroom what it reads of it.
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/display/node.hpp"
#include "engine/input/input.hpp"

namespace game::rooms {

// What the bedroom needs of a prop that switches on and off (the lamp and the switches).
struct Switchable {
  engine::display::NodePtr node;
  std::function<bool()> is_on;
  std::function<void(bool on, bool silent)> switch_on;
};

struct ShelfMade {
  engine::display::NodePtr node;
  engine::display::GroupPtr books;  // the books group that hops
};

namespace bedroom_standins {
using Json = nlohmann::json;
Switchable new_light_switch(const Json& params, engine::display::Group* group, std::function<void(bool silent)> callback);
Switchable new_bedroom_lamp(const Json& params, engine::display::Group* group, std::function<void(bool silent)> callback);
ShelfMade new_bedroom_shelf(const Json& params, engine::display::Group* group,
                            std::function<void(const engine::TouchEvent&)> books_callback);
engine::display::NodePtr new_bedroom_clock(const Json& params, engine::display::Group* group);
engine::display::NodePtr new_bedroom_bag(const Json& params, engine::display::Group* group);
}  // namespace bedroom_standins

}  // namespace game::rooms
