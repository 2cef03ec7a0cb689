#pragma once
// The store's definition tables, loaded once from assets/data/ when a reader first asks:
// every food and potion (`items_def_food`), what each level takes and gives (`levels_def`),
// the document of a new game (`lib_stats_defaults`), what a new player owns
// (`lib_stats_owned_default`) and the needs' rates per timer mode (`need_rates`).
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace store_defs {
// A data file of assets/data/ by its name without ".json"; the fallback (with a log line)
// when it is missing or does not decode.
nlohmann::json load_data(const std::string& name, const nlohmann::json& fallback);
}  // namespace store_defs

namespace items_def_food {

using Json = nlohmann::json;

struct Effect {
  std::string name;
  Json value;
};

struct FoodDef {
  int id = 0;  // position in the table, from 1
  std::string name;
  std::optional<std::string> type;  // no type: never offered
  bool is_potion = false;
  bool is_disease = false;
  bool disabled = false;
  bool is_outside = false;
  double price = 0;
  std::string currency = "coins";
  int locked = 1;
  double sort_index = 0;
  std::vector<Effect> effects;
  Json raw;  // every field as written (pictures, shadow, sizes, ...)
};

const std::vector<FoodDef>& all();
// The food with that id (1-based), or nullptr.
const FoodDef* get(int id);
std::size_t size();

}  // namespace items_def_food

namespace levels_def {

struct LevelDef {
  double xp = 0;
  double coins = 0;
  double diamonds = 0;
};

const std::vector<LevelDef>& all();
// The row of a level; levels above the table use its last row.
const LevelDef& for_level(int level);

}  // namespace levels_def

namespace lib_stats_defaults {
// A fresh deep copy of the new game's document.
nlohmann::json copy();
}  // namespace lib_stats_defaults

namespace lib_stats_owned_default {
// A fresh deep copy of what a new player owns.
nlohmann::json copy();
}  // namespace lib_stats_owned_default

namespace need_rates {
// The per-second rate record of a timer mode ("default", "sleep", ...), or null when unknown.
const nlohmann::json& row(const std::string& mode);
}  // namespace need_rates
