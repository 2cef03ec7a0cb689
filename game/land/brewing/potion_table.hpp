#pragma once
// The two tables that rise out of the potion trees: the ingredient table beside the cauldron
// and the potion table by the other tree. Each shows the owned items in a food browser; the
// player drags an item to the pet's mouth to feed it or, at the ingredient table, into the
// cauldron.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/land/brewing/food_browser.hpp"
#include "game/land/land_world.hpp"

namespace game::land::brewing {

class PotionTable : public Behaviour {
 public:
  std::string food_kind;  // "ingredients" or "potions"
  bool shown = false;
  std::unique_ptr<FoodBrowser> browser;

  PotionTable(World& world, MapObject& object, std::string kind);
  void show(bool on, std::function<void()> callback = {}, bool instant = false);
  void update_food_bag();
  bool item_move(int slot, const engine::TouchEvent& e);
  bool is_flying() const { return flying_; }
  std::pair<double, double> mouth() const { return mouth_point(); }
  std::shared_ptr<MapObject> object() const { return self_.lock(); }

 private:
  void run_steps(const engine::display::NodePtr& layer, std::vector<std::pair<double, double>> steps, std::size_t i, bool hop,
                 std::function<void()> callback);
  void go_back(int slot, bool idle);
  void eat(int slot);
  void throw_in(int slot);
  std::pair<double, double> mouth_point() const;
  bool pet_at_table() const;
  std::weak_ptr<MapObject> self_;
  std::weak_ptr<World> world_;
  bool flying_ = false;
  bool mouth_opened_ = false, dont_want_it_ = false;
};

std::shared_ptr<PotionTable> potion_table_of(const MapObject* object);
void add_potion_table_functions(World& world, MapObject& object);

}  // namespace game::land::brewing
