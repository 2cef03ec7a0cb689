#include "game/land/objects/register_land_objects.hpp"

#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/land/brewing/brewing_data.hpp"
#include "game/land/brewing/cauldron.hpp"
#include "game/land/brewing/plant.hpp"
#include "game/land/brewing/potion_table.hpp"
#include "game/land/brewing/recipe_book.hpp"
#include "game/land/land_world.hpp"
#include "game/land/objects/bee_bush.hpp"
#include "game/land/objects/buildings.hpp"
#include "game/land/objects/floaters.hpp"
#include "game/land/objects/balloon.hpp"
#include "game/land/objects/golf_hole.hpp"
#include "game/land/objects/hen_house.hpp"
#include "game/land/objects/island.hpp"
#include "game/land/objects/land_character.hpp"
#include "game/land/objects/mailbox.hpp"
#include "game/land/objects/picnic_place.hpp"
#include "game/land/objects/pigeon.hpp"
#include "game/land/objects/placeholders.hpp"
#include "game/land/objects/scooter.hpp"
#include "game/land/objects/sheep.hpp"
#include "game/land/objects/ship.hpp"
#include "game/land/objects/shark.hpp"
#include "game/land/objects/small_objects.hpp"
#include "game/land/objects/water_side.hpp"

namespace game::land {

namespace {

// The spawner's view of the brewing tables: each ingredient's name, picture and number of
// looks, and each recipe's three ingredients.
void fill_ingredient_tables() {
  IngredientTables t;
  for (const auto& row : brewing::potion_ingredients()) {
    Json image = row.image;
    if (image.is_object()) image.erase("shadow");
    t.ingredients.push_back(Json{{"name", row.name},
                                 {"image", image},
                                 {"variations", row.variations.is_array() ? int(row.variations.size()) : 1}});
  }
  for (const auto& r : brewing::potion_recipes()) t.recipes.push_back(r.ingredients);
  ingredient_tables() = std::move(t);
}

MapObjectPtr make_plant(World& world, const Record& e) {
  const Json& p = e.properties;
  if (!p.is_object() || !p.contains("ingredient_id") || !p["ingredient_id"].is_number_integer()) return nullptr;
  brewing::PlantParams params;
  params.id = p["ingredient_id"].get<int>();
  if (p.contains("variation") && p["variation"].is_number_integer()) params.variation_id = p["variation"].get<int>();
  const std::string uuid = p.value("uuid", std::string());
  std::weak_ptr<engine::display::Node> ww = world.weak_from_this();
  const int id = params.id;
  params.collect_callback = [ww, uuid, id](const engine::TouchEvent& ev) {
    auto w = std::static_pointer_cast<World>(ww.lock());
    if (!w || w->destroyed()) return;
    double lx = ev.x, ly = ev.y;
    if (auto it = w->layers.find("interface"); it != w->layers.end()) it->second->content_to_local(ev.x, ev.y, lx, ly);
    w->collect_ingredient(uuid, id, lx, ly);
  };
  auto plant = brewing::new_growing_ingredient(params);
  if (plant) plant->uuid = uuid;
  return plant;
}

}  // namespace

void register_land_objects() {
  auto& m = object_mixins();
  m["add_cauldron_functions"] = brewing::add_cauldron_functions;
  m["add_potion_table_functions"] = brewing::add_potion_table_functions;
  m["add_waterfall_functions"] = add_waterfall_functions;
  m["add_potion_tree_functions"] = add_potion_tree_functions;
  m["add_wc_bush_functions"] = add_wc_bush_functions;
  m["add_sea_functions"] = add_sea_functions;
  m["add_shower_rock_functions"] = add_shower_rock_functions;
  m["add_shark_functions"] = add_shark_functions;
  m["add_scooter_functions"] = add_scooter_functions;
  m["add_mailbox_functions"] = add_mailbox_functions;
  m["add_hen_house_functions"] = add_hen_house_functions;
  m["add_spa_functions"] = add_spa_functions;
  // The sea's island, ship and floaters; the town's buildings; the bee bush.
  m["add_island_functions"] = add_island_functions;
  m["add_floater_functions"] = add_floater_functions;
  m["add_floater_particles_functions"] = add_floater_particles_functions;
  m["add_bottle_functions"] = add_bottle_functions;
  m["add_ship_functions"] = add_ship_functions;
  m["add_city_skyline_functions"] = add_city_skyline_functions;
  m["add_block_building_functions"] = add_block_building_functions;
  m["add_house_functions"] = add_house_functions;
  m["add_tolvy_home_functions"] = add_house_functions;
  m["add_disco_functions"] = add_disco_functions;
  m["add_landline_functions"] = add_landline_functions;
  m["add_bee_bush_functions"] = add_bee_bush_functions;
  // The small touchable things, the recipe book, the picnic and the creatures.
  m["add_golf_hole_functions"] = add_golf_hole_functions;
  m["add_balloon_functions"] = add_balloon_functions;
  m["add_field_functions"] = add_field_functions;
  m["add_breaker_mountain_functions"] = add_breaker_mountain_functions;
  m["add_anthill_functions"] = add_anthill_functions;
  m["add_river_functions"] = add_river_functions;
  m["add_ladybird_functions"] = add_ladybird_functions;
  m["add_picnic_place_functions"] = add_picnic_place_functions;
  m["add_bird_placeholder_functions"] = add_bird_placeholder_functions;
  // The sheep, the land's other dog and the spots that lend it a place.
  m["add_sheep_functions"] = add_sheep_functions;
  m["add_char_placeholder_functions"] = add_char_placeholder_functions;
  creature_factories()["new_sheep"] = [](const Json& p, engine::display::Group&) -> NodePtr { return new_sheep(p); };
  creature_factories()["new_character"] = [](const Json& p, engine::display::Group&) -> NodePtr { return new_character(p); };
  bird_factory() = [](World&, const std::string&) -> std::shared_ptr<PoolBird> { return new_pigeon(Json{{"bird_id", 1}, {"no_autostart", true}}); };
  recipe_book_factory() = [](World& world) -> MapObjectPtr {
    brewing::RecipeBookParams p;
    p.world = std::static_pointer_cast<World>(world.shared_from_this());
    // The parchment moves out of the way of an advertising banner over the screen, the dim
    // backdrop stays: down from one at the top; up from one at the lower edge, into which the
    // 225 units of the centred parchment reach by 2.5 on a 16:9 screen. A banner in the
    // window's band covers none of the screen and moves nothing.
    const auto& ads = globals().lib_ads;
    if (utils::is_true(globals().zerilo_settings, "showAds") && ads && ads->is_banner_shown()) {
      if (const auto strip = ads->banner_strip()) p.offset_y = strip->at_bottom ? -5 : 25;
    }
    return brewing::new_recipe_book(p);
  };
  item_functions()["check_mailbox"] = [](World&, MapObject& o, const engine::TouchEvent&) { check_mailbox(o); };
  item_functions()["collect_potion"] = [](World&, MapObject& o, const engine::TouchEvent&) {
    if (auto c = brewing::cauldron_of(&o)) c->collect_potion(o.touched_part);
  };
  // The houses' windows, entrances and upper storeys and the line's bird come from the furniture library.
  for (auto& [name, make] : inventory_part_makers()) inventory_constructors()[name] = make;
  fill_ingredient_tables();
  plant_factory() = make_plant;
}

}  // namespace game::land
