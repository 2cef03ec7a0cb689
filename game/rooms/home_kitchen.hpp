#pragma once
// The kitchen, where the pet is fed: oven, sink, drawer unit, fridge, three upper drawers with
// the cooking boxes, clock, utensils, spice shelf, the food table, doors, switches, the bin and
// the darkness of the switched-off lamp. The props report through callbacks; the kitchen does
// the work in them: feeding at the table and from the oven, the dish from a cooking game on
// the counter, the cooking boxes, the lamp, the fridge's bags and the store buttons.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "game/rooms/kitchen_oven.hpp"
#include "game/rooms/kitchen_props.hpp"
#include "game/rooms/kitchen_table.hpp"
#include "game/rooms/room_scene.hpp"

namespace game::rooms {

using engine::display::NodePtr;

// One dish from a cooking game, by its `cooking_mng` name.
struct Dish {
  std::string name;
  int raw_id = 0, cooked_id = 0;
  bool baked = false;  // goes into the oven
};
// "pie", "pancake" or "pizza"; nullptr for any other name.
const Dish* dish_of(const std::string& name);

// The dish waiting on the counter.
class MinigameDish : public lib_object::LibObject {
 public:
  std::string kind;
  Dish data;
  int id = 0, item_id = 0;
  bool is_cooked = false;
  double orig_x = 0, orig_y = 0;
  std::string idx;
};
using MinigameDishPtr = std::shared_ptr<MinigameDish>;
// params: id (a food id), x, y, scale (0.75).
MinigameDishPtr new_minigame_dish(const Json& params, engine::display::Group* group);

class HomeKitchen : public RoomScene {
 public:
  HomeKitchen();

  bool is_first_run = false, allow_gift_box = true, disable_ui_rv = false;
  // The HUD's store buttons of the kitchen ("food", "food_1") as the kitchen last set them.
  std::map<std::string, bool> store_buttons;

  void create(const engine::scene::SceneEvent& e) override;
  void add_scene_char(bool show, bool from_shop = false) override;
  void edit(bool on) override;
  home_lib_inventory::EditLayout edit_layout() const override;
  void on_end_shop_mode() override;
  bool onBackButton();

  // The room's kitchen methods.
  void check_cooked_food();
  void update_food_bag();
  void fix_sink_top();
  void hide_table();
  void check_first_time_room_visit();
  void on_set_dirty(const Json& e);
  // The lamp: flips it without a state; `silent` sends no action or challenge step.
  void toggle_lamp(std::optional<bool> state = std::nullopt, bool silent = false);
  void switch_callback(const std::string& side, bool up, bool silent);

  // The props of this visit (null before the build).
  std::shared_ptr<home_lib_inventory::KitchenTable> table() const;
  std::shared_ptr<home_lib_inventory::KitchenOven> oven() const;
  std::shared_ptr<home_lib_inventory::KitchenFridge> fridge() const;

 protected:
  void build(home_lib_inventory::Room& room) override;
  void built(home_lib_inventory::Room& room) override;
  bool shows_character() const override;
  CharacterPtr make_character() override;

 private:
  struct FoodDrag {
    bool active = false, moved = false, was_opened = false, hint_pending = false;
    double dx = 0, dy = 0, start_x = 0, start_y = 0;
    double mouth_x = 0, mouth_y = 0;
  };
  FoodDrag oven_drag_, dish_drag_, box_drag_;
  double began_time_ = 0;
  bool oven_food_moving_ = false, dish_moving_ = false;

  void oven_callback(int food_id);
  void eat_callback(int food_id);
  void fridge_callback(const NodePtr& part);
  void put_in_oven(int food_id);
  bool move_food(const engine::TouchEvent& e);
  bool move_dish(const engine::TouchEvent& e);
  bool food_callback(const std::string& drawer_key, const engine::TouchEvent& e);
  void drawer_open_callback(const std::string& drawer_key, const NodePtr& part);
  void furniture_open_callback(const std::string& key, const NodePtr& part);
  void go_to_cooking(const std::string& food_id);
  void send(const std::string& action, bool through_gate, bool friend_suffix = false);
  bool fridge_bottom_open() const;
  void take_mouth_point(FoodDrag& d) const;
  void release_pet_if_idle(bool bottom_only);
  // The dragged item follows the finger (layer point lx, ly), out of the banner's strip.
  static void follow(engine::display::Node& item, double lx, double ly, const FoodDrag& d);
  // The seated pet opens its mouth (or refuses) when the item comes within 50 of it.
  void mouth_reaction(const engine::display::Node& item, const FoodDrag& d);
  void dish_back();
  // Wraps a callback so that it runs only while this visit's room lives.
  template <class F>
  auto guard_scene(F fn) {
    std::weak_ptr<engine::display::Node> w = room;
    return [this, w, fn = std::move(fn)](auto&&... a) {
      auto r = std::static_pointer_cast<home_lib_inventory::Room>(w.lock());
      if (r && !r->destroyed() && r == room) fn(std::forward<decltype(a)>(a)...);
    };
  }
};

void register_home_kitchen(engine::scene::SceneManager& composer);

}  // namespace game::rooms
