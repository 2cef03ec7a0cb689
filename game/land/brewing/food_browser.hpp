#pragma once
// The three-slot browser of owned items on a table: each slot shows an item standing on the
// table top with its shadow and a quantity tag; arrows page through the rest, round the
// list's end. The owner says what the list holds and handles the drags of the items.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.hpp"
#include "game/core/lib_object.hpp"

namespace game::land::brewing {

using Json = nlohmann::json;

struct FoodEntry {
  int index = 0;     // into the definitions
  double count = 0;  // owned
};

struct FoodBrowserOptions {
  engine::display::GroupPtr group;  // holds the browser
  double arrow_x_offset = 0, table_top_y = 0, items_offset = 0, items_scale = 1;
  std::function<Json(int index)> food_items_def;  // a definition, null when none
  // A food's or a potion's definition, with "is_potion"; null when none: the definitions of
  // a browser of owned foods or potions.
  static Json food_definition(int id);
  std::function<std::vector<FoodEntry>()> load_food_items;
  std::string image_def_field;  // empty: the whole definition is the image spec
  bool is_ingredient = false;
};

// One slot's item, while drawn.
struct ShownItem {
  engine::display::NodePtr item, shadow;
  int index = 0;  // slot 1..3
  int table = 0;  // place in food_table, from 1
  double start_x = 0, start_y = 0;
  int item_id = 0;
  double count = 0;
  Json data;
  bool is_potion = false, is_ingredient = false;
  bool focus = false, is_moved = false;
  double move_offset_x = 0, move_offset_y = 0;
};

class FoodBrowser {
 public:
  FoodBrowser(lib_object::LibObject& owner, FoodBrowserOptions options);

  std::vector<FoodEntry> food_table;
  int last_index = 1;
  std::array<int, 3> last_stats{-1, -1, -1};
  std::array<ShownItem, 3> shown;
  // The owner's drag handler of a slot's item (slot 1..3).
  std::function<bool(int slot, const engine::TouchEvent& e)> item_move;

  void create_interface();
  void arrow_touch(bool left);
  void food_jump();
  void init_food_items();
  void show_food_items();
  void set_food_item(int slot, int list_index, bool bounce);
  // Algorithm of using one up: the slot's entry loses one; an emptied entry leaves the list.
  void use_up(int slot, const std::function<void(int id)>& take_from_stock);
  // A drag of a shown item, for the owner's drag handler: `pick_up` on the touch's start takes
  // the touch and lifts the item into the browser's group, above the others, keeping the
  // finger's offset (the item riding `lift` units above it); `follow` moves it after the
  // finger, where an object may stand; `let_go` gives the touch back.
  void pick_up(ShownItem& it, const engine::TouchEvent& e, double lift = 0);
  void follow(ShownItem& it, const engine::TouchEvent& e) const;
  void let_go(ShownItem& it, const engine::TouchEvent& e) const;
  // Whether the finger has gone more than 5 units from where the drag began.
  bool moved_far(const engine::TouchEvent& e) const;
  // An item back in its slot: its shadow shows and the slot's tag comes back above it.
  void set_down(int slot);
  const FoodBrowserOptions& options() const { return opt_; }
  std::vector<int> shown_ids() const;

 private:
  std::weak_ptr<engine::display::Node> owner_;
  lib_object::LibObject* owner_raw_;
  FoodBrowserOptions opt_;
  double touch_start_x_ = 0, touch_start_y_ = 0;
  double slot_x(int slot) const { return (slot - 2) * opt_.items_offset; }
};

}  // namespace game::land::brewing
