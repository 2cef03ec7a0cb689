#pragma once
// The pizza recipe (`cooking_pizza`): flour and water go into the bowl, the spoon stirs them
// into a dough ball, the flour bag dusts the worktop, the ball is put on the floured worktop
// and the roller rolls it flat. Tomato sauce is poured over it; cheese, mushrooms, olives, ham
// and herb leaves are put on one at a time. Five pieces of cheese show the next button, which
// hands the pizza to the kitchen.
//
// The tables are assets/data/cooking/cooking_pizza.json.
#include <string>

#include "engine/display/sprite.hpp"
#include "game/cooking/cooking_dough.hpp"

namespace game::cooking::cooking_pizza {

const Json& def();

class PizzaScene : public DoughRecipe {
 public:
  PizzaScene() : DoughRecipe("cooking_pizza") {}

  // Counters of one visit.
  int flour_count = 0;    // piles on the worktop
  int cheese_count = 0;   // cheese pieces taken from the bowl
  int spice_count = 0;    // herb leaves taken from the pots
  int cheese_placed = 0;  // cheese pieces on the pizza before the next button shows
  // The roller.
  int roll_progress = 0, roll_phase = 0, roll_frame = 1;
  bool roll_moving = false;

  bool touch_flour(const GroupPtr& bag, const engine::TouchEvent& e);
  bool touch_roller(const GroupPtr& roller, const engine::TouchEvent& e);
  bool touch_dough(const engine::TouchEvent& e);
  bool touch_cheese_bowl(const GroupPtr& bowl, const engine::TouchEvent& e);
  bool touch_spice_pot(const GroupPtr& pot, const engine::TouchEvent& e);
  bool touch_topping(const NodePtr& piece, const engine::TouchEvent& e);

  // The worktop circle the flour falls in: centred on the dough spot, 0.6 of its width.
  double sprinkle_reach() const;
  // The sprinkle point below the bag's spout.
  void sprinkle_point(double& x, double& y) const;
  // The worktop flour once the dusting is over: the piles and specks become one picture.
  void settle_flour();
  // The roller's circle round the dough: (90 + progress) / 2.
  double roll_reach() const { return (90 + roll_progress) / 2.0; }
  std::shared_ptr<engine::display::Sprite> roller_sprite() const;

 protected:
  void build_ingredients() override;
  std::string folder_of(const std::string& key) const override;
  bool drop_test(const GroupPtr& g) override;
  void drop(const GroupPtr& g) override;
  void bowl_look(int p) override;
  void stir_done() override;
  void spoon_let_go() override;
  void add_splash() override;
  std::string dough_ball() const override { return "pizza_dough_1"; }

 private:
  GroupPtr build_group(const std::string& key);
  void build_roller(const GroupPtr& g);
  void build_plate(const GroupPtr& plate);
  void build_shelf();
  void start_sprinkle();
  void stop_sprinkle();
  void sprinkle_tick();
  void let_go_of_bag(const GroupPtr& bag, int touch);
  void roll_tick();
  void grow_dough(int p);
  void let_go_of_roller(const GroupPtr& roller, int touch);
  void pour_sauce(const GroupPtr& jar);
  void wiggle(const NodePtr& n, double rest, std::vector<double> turns);
  NodePtr new_piece(const std::string& name, const Json& row, double x, double y);
  void hand_touch(const NodePtr& piece, const engine::TouchEvent& e);
  void place_topping(const NodePtr& piece);
  void return_topping(const NodePtr& piece);
  std::map<const engine::display::Node*, double> last_y_;
};
using PizzaScenePtr = std::shared_ptr<PizzaScene>;

CookingSceneObjectPtr new_cooking_scene_object();

}  // namespace game::cooking::cooking_pizza
