#pragma once
// The parchment over the cauldron while the ingredient table is open: the recipes the contents
// can still become (the ingredients already in the pot lit), the firewood when the fire must
// be lit, a warning when a misfit waits for the fire, a clock while the potion cooks and the
// kettle with the finished potion.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/core/lib_object.hpp"
#include "game/land/brewing/brewing_data.hpp"

namespace game::land::brewing {

class Cauldron;

// One row: the potion, "=", and the recipe's three ingredients joined by "+".
class RecipeRow : public lib_object::LibObject {
 public:
  int potion_id = 0;  // the recipe index
  std::weak_ptr<Cauldron> cauldron;
  // Lights the ingredients the cauldron holds at least once.
  void update(bool instant);
};

class RecipeHint : public lib_object::LibObject {
 public:
  std::optional<std::string> mode;
  bool is_shown = false;
  std::optional<int> potions_cnt;
  bool clock_inited = false;
  double clock_progress = 0;
  std::weak_ptr<Cauldron> cauldron;

  void build();
  void set_mode(const std::optional<std::string>& mode, bool instant = false);
  void update(const std::string& result, const std::vector<int>& candidates);
  void show(bool on, bool instant = false, std::function<void()> callback = {});
  void set_clock_progress(double progress, bool set_pointer);
  void play_continue_clock(bool on);
  std::shared_ptr<RecipeRow> new_recipe(int index);
  std::shared_ptr<RecipeRow> row(int n) const;
};

std::shared_ptr<RecipeHint> new_recipe_hint(const std::shared_ptr<Cauldron>& cauldron);

}  // namespace game::land::brewing
