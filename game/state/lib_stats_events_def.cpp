/*
 * Turns action records into a map from name to ActionDef, kept in the globals module and filled by
 * load() on the first get() or all(). A later load() clears the map, so pointers from get() must
 * not be held across it.
 */
#include "game/state/lib_stats_events_def.hpp"

#include "game/core/globals.hpp"
#include "game/state/store_defs.hpp"

namespace game::lib_stats_events_def {
namespace {

using Json = nlohmann::json;

struct Table {
  bool loaded = false;
  std::map<std::string, ActionDef> defs;
};

Table& table() {
  Table& t = game::globals().module<Table>();
  if (!t.loaded) load(store_defs::load_data("lib_stats_events_def", Json::object()));
  return t;
}

// A missing key or a non-boolean such as 1 counts as false.
bool flag(const Json& r, const char* key) {
  auto it = r.find(key);
  return it != r.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

void load(const Json& t) {
  Table& tb = game::globals().module<Table>();
  // Set before the checks, so a table that is not an object still counts as loaded and leaves the
  // map empty.
  tb.loaded = true;
  tb.defs.clear();
  if (!t.is_object()) return;
  for (auto& [name, r] : t.items()) {
    if (!r.is_object()) continue;
    ActionDef d;
    if (auto it = r.find("probability"); it != r.end() && it->is_number()) d.probability = it->get<double>();
    if (auto it = r.find("effects"); it != r.end() && it->is_array()) d.effects = *it;
    if (auto it = r.find("animation"); it != r.end() && it->is_object()) d.animation = *it;
    d.osd_show = flag(r, "osd_show");
    d.food_priority = flag(r, "food_priority");
    d.sleep_priority = flag(r, "sleep_priority");
    tb.defs.emplace(name, std::move(d));
  }
}

const ActionDef* get(const std::string& action) {
  auto& d = table().defs;
  auto it = d.find(action);
  return it == d.end() ? nullptr : &it->second;
}

const std::map<std::string, ActionDef>& all() { return table().defs; }

}  // namespace game::lib_stats_events_def
