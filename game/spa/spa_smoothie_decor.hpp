#pragma once
// The smoothie bar's decorating tools: piping bags, shakers and the cup of straws, each made
// for the bar, and the hop of a tool's contents as it lands.
#include <memory>

#include "game/spa/spa_smoothie_bar.hpp"

namespace game::spa {

namespace bar_parts {
// The decorating tools: piping bags, shakers, the cup of straws.
lib_object::ObjectPtr new_bag(const Json& row, const std::shared_ptr<SmoothieBar>& bar);
lib_object::ObjectPtr new_sprinkler(const Json& row, const std::shared_ptr<SmoothieBar>& bar);
lib_object::ObjectPtr new_decoration_cup(const std::shared_ptr<SmoothieBar>& bar);
// The tool's contents hop when it lands: i is the first impact, t the fall's time.
void hop_contents(lib_object::LibObject& tool, double i, double t);
}  // namespace bar_parts

}  // namespace game::spa
