#pragma once
// Every food and potion of the game, loaded once from assets/data/ when first asked.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace game::items_def_food {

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

}  // namespace game::items_def_food
