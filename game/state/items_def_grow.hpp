#pragma once
// What can be planted where: the bush, the tree and the garden bed each list the foods (ids of
// the food table) offered for planting there; the planting choice shows the first three.
// Read once from assets/data/items_def_grow.json.
#include <string>
#include <vector>

namespace game::items_def_grow {

// The planting places, in their order.
const std::vector<std::string>& places();
// The food ids of a place, as listed; empty for a place the table does not know (logged once
// when the file is read) or an id that is not a whole number (left out, logged).
const std::vector<int>& foods(const std::string& place);

}  // namespace game::items_def_grow
