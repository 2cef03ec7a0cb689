#pragma once
// Furniture edit mode: the layout a room hands to its editor (where each editable item's edit
// stick stands), and the uniform handle the editor uses to step through an item's variants.
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/node.hpp"

namespace game::home_lib_inventory {

using Json = nlohmann::json;

// One edit stick: the item it belongs to, its place, and how it looks.
struct EditRow {
  std::string item;
  double x = 0, y = 0;    // an offset from the item's position, or the place itself when fixed
  bool fixed = false;
  bool r = false;         // the hanging stick
  bool h_flip = false;    // mirrored
  double offset_x = 0, offset_y = 0;  // where the stick's panel (and its price button) goes
  std::string force_locked;           // "up" or "down": the side of the level note; empty: the stick's own
};
using EditLayout = std::vector<EditRow>;

// Reads a layout from data: a list of rows each naming its "item", or a table item -> row.
// A row's "r" counts when it is given at all (true or a turn such as 180). Rows without an
// item name are skipped with a log line.
EditLayout edit_layout_from_json(const Json& data);

// What the editor needs of an editable item, whatever kind of piece it is.
struct EditItem {
  std::string def_name;
  Json def;  // the variant rows
  // Shows variant id and makes it the item's id (and selected_id where the piece has one).
  std::function<void(int id)> set;
  std::function<void(bool on)> enable;
  // The item's own answer to a variant change: {old_id, new_id}.
  std::function<void(const Json& change)> changed;
};
// The handle of a room item, or nothing for an item that has no variants to step.
std::optional<EditItem> edit_item(const engine::display::NodePtr& node);

// The variant the edit stepping lands on from `from` (1-based) in `step` (-1 or +1) over the
// rows, skipping the rows `skip` refuses and wrapping at both ends; `from` after as many
// tries as there are rows.
int step_variant(const Json& rows, int from, int step, const std::function<bool(const Json& row, int id)>& skip);

}  // namespace game::home_lib_inventory
