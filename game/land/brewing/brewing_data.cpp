/*
 * Reads potions.json on the first call into one static set of tables and hands out references and
 * pointers into it, which stay valid because nothing changes the tables after that. Rows are
 * numbered by place and none is skipped, so a lookup is a range check and an index one lower. The
 * matching walks the same recipes and keeps nothing between calls.
 */
#include "game/land/brewing/brewing_data.hpp"

#include <optional>

#include "game/core/data_tables.hpp"

namespace game::land::brewing {

namespace {

struct Tables {
  std::vector<Ingredient> ingredients;
  std::vector<Recipe> recipes;
};

// A value of the wrong type gives the fallback too, where row.value would throw.
double num(const Json& row, const char* key, double fallback) {
  auto it = row.find(key);
  return it != row.end() && it->is_number() ? it->get<double>() : fallback;
}

const Tables& tables() {
  static std::optional<Tables> t;
  if (t) return *t;
  t.emplace();
  const Json doc = read_data_table("data/land/potions.json", "LAND");
  int n = 0;
  for (const Json& row : doc.value("potion_ingredients", Json::array())) {
    Ingredient i;
    i.id = ++n;
    i.kind = row.value("kind", "single");
    i.name = row.value("name", "");
    i.particle_id = int(num(row, "particle_id", 1));
    i.r_offset_x = num(row, "r_offset_x", 0);
    i.r_offset_y = num(row, "r_offset_y", 0);
    i.pick_offset = num(row, "pick_offset", 20);
    i.image = row.value("image", Json::object());
    i.variations = row.value("variations", Json::array());
    i.variations_base = row.value("variations_base", Json::array());
    i.variations_shadow = row.value("variations_shadow", Json::array());
    i.row = row;
    t->ingredients.push_back(std::move(i));
  }
  // Recipes count from 1 again; otherwise r.index would not match the place recipe() looks up.
  n = 0;
  for (const Json& row : doc.value("potion_recipes", Json::array())) {
    Recipe r;
    r.index = ++n;
    r.potion_id = int(num(row, "potion_id", 0));
    for (const Json& id : row.value("ingredients", Json::array()))
      if (id.is_number()) r.ingredients.push_back(id.get<int>());
    r.cook_time = num(row, "cook_time", 10);
    r.separator = row.value("separator", "");
    t->recipes.push_back(std::move(r));
  }
  return *t;
}

}  // namespace

const std::vector<Ingredient>& potion_ingredients() { return tables().ingredients; }
const std::vector<Recipe>& potion_recipes() { return tables().recipes; }

const Ingredient* ingredient(int id) {
  const auto& v = potion_ingredients();
  return id >= 1 && id <= int(v.size()) ? &v[std::size_t(id - 1)] : nullptr;
}

const Recipe* recipe(int index) {
  const auto& v = potion_recipes();
  return index >= 1 && index <= int(v.size()) ? &v[std::size_t(index - 1)] : nullptr;
}

Match check_recipe(const std::vector<int>& contents) {
  Match m;
  for (const Recipe& r : potion_recipes()) {
    // Each recipe ingredient strikes out at most one equal entry, so 11, 2 against 11, 14, 15
    // leaves the 2 and rules the recipe out. Empty contents leave every recipe a candidate.
    std::vector<int> copy = contents;
    for (int id : r.ingredients)
      for (auto it = copy.rbegin(); it != copy.rend(); ++it)
        if (*it == id) {
          // A reverse iterator's base lies one element further on, so the next one's base is the
          // match itself.
          copy.erase(std::next(it).base());
          break;
        }
    if (copy.empty()) m.candidates.push_back(r.index);
  }
  // Equal sizes prove completeness, as a candidate already covers all the contents. A full set
  // that also fits a longer recipe has two candidates and stays "ingredient".
  if (m.candidates.empty())
    m.result = "fail";
  else if (m.candidates.size() == 1 && contents.size() == recipe(m.candidates[0])->ingredients.size())
    m.result = "success";
  else
    m.result = "ingredient";
  return m;
}

}  // namespace game::land::brewing
