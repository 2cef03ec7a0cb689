#pragma once
// The pie recipe (`cooking_pie`): flour and milk go into the bowl, the spoon stirs them into a
// dough ball, the ball is carried into the pie dish and pressed into a crust in two presses,
// one of three fillings (jam, chocolate spread, cheese cream) is poured in, and six dough
// strips are laid across it by swiping along their dashed guides. The sixth strip shows the
// next button, which hands the raw pie to the kitchen.
//
// The tables are assets/data/cooking/cooking_pie.json.
#include <map>
#include <string>
#include <vector>

#include "engine/util/geometry.hpp"
#include "game/cooking/cooking_dough.hpp"

namespace game::cooking::cooking_pie {

const Json& def();

class PieScene : public DoughRecipe {
 public:
  PieScene() : DoughRecipe("cooking_pie") {}

  int strips_placed = 0;

  bool touch_dough(const engine::TouchEvent& e);
  bool touch_model(const GroupPtr& dish, const engine::TouchEvent& e);
  bool touch_strip(const NodePtr& area, const engine::TouchEvent& e);
  bool touch_bowl(const GroupPtr& g, const engine::TouchEvent& e) { return touch_carried(g, e); }
  // Starts the lattice step: the guides fade in and the strip areas take touches.
  void show_doughlines();
  // A strip area's corners in dish units.
  std::vector<engine::util::Point> strip_points(int slot) const;

 protected:
  void build_ingredients() override;
  std::string folder_of(const std::string& key) const override;
  bool drop_test(const GroupPtr& g) override;
  void drop(const GroupPtr& g) override;
  void take_home(const GroupPtr& g) override;
  void bowl_look(int p) override;
  void stir_done() override;
  void spoon_let_go() override;
  std::string dough_ball() const override { return "pie_dough_1"; }
  void add_splash() override { flour_splash(layer("back"), 60, 90, 60, 90); }

 private:
  void build_fillings();
  void build_lattice();
  void bring_in_bowls();
  void pour_filling(const GroupPtr& bowl);
  void filling_poured(const GroupPtr& bowl);
  void place_strip(const NodePtr& area);
  std::map<const engine::display::Node*, std::pair<double, double>> swipe_start_;
  std::vector<std::vector<engine::util::Point>> strip_points_;
};
using PieScenePtr = std::shared_ptr<PieScene>;

CookingSceneObjectPtr new_cooking_scene_object();

}  // namespace game::cooking::cooking_pie
