#pragma once
// The picnic place: a basket that opens into a blanket with the player's food laid out on it.
// While the pet sits at it, the player feeds it by dragging food to its mouth.
#include <functional>
#include <memory>

#include "game/land/brewing/food_browser.hpp"
#include "game/land/land_world.hpp"

namespace game::land {

class PicnicPlace : public Behaviour {
 public:
  bool opened = false, shown = false;
  std::unique_ptr<brewing::FoodBrowser> browser;

  PicnicPlace(World& world, MapObject& object);
  // callback(on, "began") when the blanket starts to move, (on, "ended") when it arrived.
  void open(bool on, std::function<void(bool on, const std::string& phase)> callback = nullptr);
  void show_food(bool on, std::function<void()> callback = nullptr);
  void update_food_bag();
  bool item_move(int slot, const engine::TouchEvent& e);
  bool is_flying() const;
  // The pet's mouth in the picnic's coordinates; (0, 0) without a pet.
  std::pair<double, double> mouth() const;
  // "picnic_idle", or "picnic_idle_need" while the pet is sick, needs the toilet or is tired.
  void idle() const;

 private:
  void go_back(int slot);
  void eat(int slot);
  bool seated() const;
  std::weak_ptr<MapObject> self_;
  std::weak_ptr<World> world_;
};

std::shared_ptr<PicnicPlace> picnic_of(const MapObject* object);
void add_picnic_place_functions(World& world, MapObject& object);

}  // namespace game::land
