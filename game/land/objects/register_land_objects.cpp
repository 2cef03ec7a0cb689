#include "game/land/objects/register_land_objects.hpp"

#include "game/land/brewing/cauldron.hpp"
#include "game/land/brewing/potion_table.hpp"
#include "game/land/land_world.hpp"
#include "game/land/objects/water_side.hpp"

namespace game::land {

void register_land_objects() {
  auto& m = object_mixins();
  m["add_cauldron_functions"] = brewing::add_cauldron_functions;
  m["add_potion_table_functions"] = brewing::add_potion_table_functions;
  m["add_waterfall_functions"] = add_waterfall_functions;
  m["add_potion_tree_functions"] = add_potion_tree_functions;
  m["add_wc_bush_functions"] = add_wc_bush_functions;
  m["add_sea_functions"] = add_sea_functions;
  item_functions()["collect_potion"] = [](World&, MapObject& o, const engine::TouchEvent&) {
    if (auto c = brewing::cauldron_of(&o)) c->collect_potion(o.touched_part);
  };
}

}  // namespace game::land
