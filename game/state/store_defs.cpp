#include "game/state/store_defs.hpp"

#include "engine/core/log.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"

namespace store_defs {

nlohmann::json load_data(const std::string& name, const nlohmann::json& fallback) {
  auto v = game::utils::loadTable("data/" + name + ".json", game::utils::Base::resource);
  if (!v) {
    engine::log::always("LIB_STATS", "cannot read data/" + name + ".json");
    return fallback;
  }
  return *v;
}

}  // namespace store_defs

namespace {

using Json = nlohmann::json;
using store_defs::load_data;

struct Tables {
  bool loaded_food = false, loaded_levels = false, loaded_rates = false;
  std::vector<items_def_food::FoodDef> food;
  std::vector<levels_def::LevelDef> levels;
  Json rates;
  std::optional<Json> defaults, owned_default;
};

Tables& tables() { return game::globals().module<Tables>(); }

}  // namespace

namespace items_def_food {

const std::vector<FoodDef>& all() {
  Tables& t = tables();
  if (!t.loaded_food) {
    t.loaded_food = true;
    Json list = load_data("items_def_food", Json::array());
    int id = 0;
    for (const Json& r : list) {
      FoodDef d;
      d.id = ++id;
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

}  // namespace items_def_food

namespace levels_def {

const std::vector<LevelDef>& all() {
  Tables& t = tables();
  if (!t.loaded_levels) {
    t.loaded_levels = true;
    for (const Json& r : load_data("levels_def", Json::array()))
      t.levels.push_back({r.value("xp", 0.0), r.value("coins", 0.0), r.value("diamonds", 0.0)});
  }
  return t.levels;
}

const LevelDef& for_level(int level) {
  static const LevelDef none{};
  const auto& a = all();
  if (a.empty()) return none;
  if (level < 1) level = 1;
  return a[std::min(std::size_t(level), a.size()) - 1];
}

}  // namespace levels_def

namespace lib_stats_defaults {
Json copy() {
  Tables& t = tables();
  if (!t.defaults) t.defaults = load_data("lib_stats_defaults", Json::object());
  return *t.defaults;
}
}  // namespace lib_stats_defaults

namespace lib_stats_owned_default {
Json copy() {
  Tables& t = tables();
  if (!t.owned_default) t.owned_default = load_data("lib_stats_owned_default", Json::object());
  return *t.owned_default;
}
}  // namespace lib_stats_owned_default

namespace need_rates {
const Json& row(const std::string& mode) {
  static const Json absent;
  Tables& t = tables();
  if (!t.loaded_rates) {
    t.loaded_rates = true;
    // Each need's rate is written as the base rate and the divisor that gives it, or a
    // plain rate.
    Json file = load_data("need_rates", Json::object());
    t.rates = Json::object();
    const Json modes = file.value("modes", Json::object());
    for (auto& [m, needs] : modes.items()) {
      Json r = Json::object();
      for (auto& [need, v] : needs.items()) {
        if (v.contains("rate")) r[need] = v["rate"].get<double>();
        else r[need] = v.value("base", 0.0) / v.value("divisor", 1.0);
      }
      t.rates[m] = r;
    }
  }
  auto it = t.rates.find(mode);
  return it == t.rates.end() ? absent : *it;
}
}  // namespace need_rates
