#pragma once
// The recipe book of the cooking tree: a parchment over the dimmed land listing every potion
// recipe under its chapter, with what the player has at hand (the stock and what lies in the
// cauldron) marked. The list scrolls under the finger; a tap outside it closes the book.
#include <memory>
#include <optional>

#include "engine/widgets/scroll_view.hpp"
#include "game/land/land_world.hpp"

namespace game::land::brewing {

struct RecipeBookParams {
  double x = 0, y = 0, offset_y = 0;
  engine::display::GroupPtr group;
  std::weak_ptr<World> world;
};

class RecipeBook : public MapObject {
 public:
  RecipeBookParams params;
  bool shown = false, shown_before = false;
  std::shared_ptr<engine::widgets::ScrollView> list;

  // Lays out the list (made anew at each opening) with every recipe under its chapter.
  void load_recipes();
  void refresh_ingredients();
  void show(bool on);
  bool backdrop_touch(const engine::TouchEvent& e);

 private:
  void stop_opening_move();
  void make_list();
  std::optional<int> focus_;
  std::optional<double> list_y_;
};

std::shared_ptr<RecipeBook> new_recipe_book(RecipeBookParams params);

}  // namespace game::land::brewing
