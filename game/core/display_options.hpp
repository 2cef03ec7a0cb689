#pragma once
// The one place where a JSON options record becomes display properties. Stored looks and
// the hand-built screens spell some keys differently; both spellings are read:
//   anchor_x / anchorX, anchor_y / anchorY   anchor point (0.5, 0.5)
//   x, y, rotation, alpha                     (0, 0, 0, 1)
//   visible                                   set only when given
//   scale_x, scale_y, scale                   see Scale
//   blend / blendMode                         a blend mode name, set only when known
//   tint (0..255) / fillColor (0..1)          {r, g, b[, a]}: a shape's fill, else the tint
//   path                                      the quad's corner offsets x1..y4 (each 0)
//   params / properties                       copied last; "name" names the object, a number
//                                             sets the property of that name, the rest goes
//                                             to `props`
//   filter, filter_params                     a named fill effect and its parameters
#include <nlohmann/json.hpp>

#include "engine/display/node.hpp"

namespace game::display_options {

// How `scale` meets the per-axis scales: a look's scale_x and scale_y each fall back to
// `scale`; a hand-built screen's `scale` multiplies both after they are set.
enum class Scale { falls_back, multiplies };

// Applies every key the record holds; a record that is not an object changes nothing.
void apply(engine::display::Node& node, const nlohmann::json& options, Scale scale = Scale::falls_back);

}  // namespace game::display_options
