#pragma once
// The brewing tables, read once: the ingredients (an ingredient's 1-based place is its id in
// the stock, the recipes, the cauldron and the plants) and the recipes in the recipe book's
// order (a recipe's 1-based place is its index; its potion is a food id). And the matching of a
// cauldron's contents against the recipes.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace game::land::brewing {

using Json = nlohmann::json;

struct Ingredient {
  int id = 0;
  std::string kind, name;
  int particle_id = 1;
  double r_offset_x = 0, r_offset_y = 0, pick_offset = 20;
  Json image, variations, variations_base, variations_shadow;
  Json row;  // the whole row as read
};

struct Recipe {
  int index = 0;
  int potion_id = 0;
  std::vector<int> ingredients;
  double cook_time = 10;
  std::string separator;
};

const std::vector<Ingredient>& potion_ingredients();
const std::vector<Recipe>& potion_recipes();
// The row, or null for an id outside the table.
const Ingredient* ingredient(int id);
const Recipe* recipe(int index);

// "fail": no recipe can still come of the contents; "success": exactly one can and the
// contents are complete; "ingredient": otherwise. Candidates in table order.
struct Match {
  std::string result;
  std::vector<int> candidates;
};
Match check_recipe(const std::vector<int>& contents);

}  // namespace game::land::brewing
