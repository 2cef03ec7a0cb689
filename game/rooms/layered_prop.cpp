/*
 * Builds a prop's named layers once, then fills them with images taken from the fields of a
 * variant row. create() makes the layers before set(), because set() looks them up by name.
 */
#include "game/rooms/layered_prop.hpp"

#include "game/core/utils.hpp"

namespace game::home_lib_inventory {

LayeredProp::LayeredProp(Json params, engine::display::Group* group, const std::string& default_def,
                         std::vector<std::string> layer_names, Items items)
    : Prop(std::move(params), group, {}), layer_names_(std::move(layer_names)), items_(std::move(items)) {
  if (def_name.empty()) def_name = default_def;
}

void LayeredProp::create() {
  for (const auto& l : layer_names_) add_layer(l)->name = l;
  resolve_def();
  set(id);
  place_and_insert();
}

void LayeredProp::set(std::optional<int> wanted) {
  enabled = false;
  for (const auto& [field, layer] : items_) destroy_item(field);
  // Without record_id the id stays: after set(3) on a prop with id 1, set(nullopt) shows row 1
  // again.
  if (record_id && wanted) id = *wanted;
  const Json& row = row_for(wanted.value_or(id));
  for (const auto& [field, layer] : items_) {
    // A variant may lack a field, in which case its layer stays empty.
    if (!row.is_object() || !row.contains(field) || !row[field].is_object()) continue;
    if (auto made = lib_object::add_image(row[field], layers[layer].get()).object) {
      made->name = field;
      items[field] = made;
    }
  }
  if (after_set) after_set(row);
  enabled = true;
}

}  // namespace game::home_lib_inventory
