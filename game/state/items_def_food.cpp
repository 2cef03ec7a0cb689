/*
 * Turns the raw food rows into typed records on the first request and serves later lookups from
 * that one list. all() does the loading, and get() and size() go through it, so callers need no
 * separate load step.
 */
#include "game/state/items_def_food.hpp"

#include "game/core/globals.hpp"
#include "game/state/store_defs.hpp"

namespace game::items_def_food {
namespace {
struct Table {
  bool loaded = false;
  std::vector<FoodDef> food;
};
}  // namespace

const std::vector<FoodDef>& all() {
  Table& t = globals().module<Table>();
  if (!t.loaded) {
    // Set before the read, so a load that gives nothing is not tried again.
    t.loaded = true;
    Json list = store_defs::load_data("items_def_food", Json::array());
    int id = 0;
    for (const Json& r : list) {
      FoodDef d;
      d.id = ++id;
      // A row that is no object still takes its number: with a bad row 2 the third row keeps id 3,
      // which get() relies on when it indexes with id - 1.
      if (!r.is_object()) {
        t.food.push_back(d);
        continue;
      }
      d.name = r.value("name", "");
      if (r.contains("type") && r["type"].is_string()) d.type = r["type"].get<std::string>();
      d.is_potion = r.value("is_potion", false);
      d.is_disease = r.value("is_disease", false);
      d.disabled = r.value("disabled", false);
      d.is_outside = r.value("is_outside", false);
      d.price = r.value("price", 0.0);
      d.currency = r.value("currency", "coins");
      d.locked = r.value("locked", 1);
      d.sort_index = r.value("sort_index", double(id));
      for (const Json& e : r.value("effects", Json::array()))
        if (e.is_object() && e.contains("name")) d.effects.push_back({e["name"].get<std::string>(), e.value("value", Json())});
      d.raw = r;
      t.food.push_back(std::move(d));
    }
  }
  return t.food;
}

const FoodDef* get(int id) {
  const auto& a = all();
  if (id < 1 || id > int(a.size())) return nullptr;
  return &a[std::size_t(id - 1)];
}

std::size_t size() { return all().size(); }

}  // namespace game::items_def_food
