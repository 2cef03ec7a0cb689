#pragma once
// A prop of fixed layers whose images come from named fields of its variant row: the gym's
// machines and mirror, and the land's house parts.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/rooms/props.hpp"

namespace game::home_lib_inventory {

// A prop of fixed layers whose images come from named fields of its variant row.
class LayeredProp : public Prop {
 public:
  using Items = std::vector<std::pair<std::string, std::string>>;  // row field -> layer
  LayeredProp(Json params, engine::display::Group* group, const std::string& default_def,
              std::vector<std::string> layer_names, Items items);
  void create() override;
  // Rebuilds the images of variant `id`; with record_id the id is kept as the one shown.
  void set(std::optional<int> id) override;
  bool record_id = false;
  std::function<void(const Json& row)> after_set;

 private:
  std::vector<std::string> layer_names_;
  Items items_;
};

}  // namespace game::home_lib_inventory
