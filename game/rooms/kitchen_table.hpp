#pragma once
// The food table: the kitchen's table (food, with the oven beside it and a food for a video)
// and the bathroom's potion table. It shows the owned items three at a time in a carousel;
// the player drags one to the seated pet's mouth (or taps it), or in the kitchen into the oven.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input.hpp"
#include "game/core/lib_object.hpp"

namespace game::lib_character {
class Character;
}

namespace game::home_lib_inventory {

using Json = nlohmann::json;
using engine::display::NodePtr;

class KitchenOven;
class RvItem;

// One entry of the offered list: a food id (or -1 for the video entry) and the units owned.
struct TableEntry {
  int index = 0;
  int count = 0;
  bool is_video = false;
  bool operator==(const TableEntry&) const = default;
};

// What a slot holds now.
struct SlotItem {
  NodePtr node;  // the food picture, or the video food box
  int index = 0;  // the slot, 1..3
  int table = 0;  // its list position, from 1
  int item_id = 0;
  int count = 0;
  bool is_potion = false, is_video = false;
  double start_x = 0, start_y = 0, orig_y = 0;
  Json data;
};

struct KitchenTableCallbacks {
  std::function<void(int food_id)> eat_callback;
  std::function<void(int food_id)> oven_callback;
  std::function<void(const Json& change)> edit_callback;
  // Hides the HUD's food store button when the video entry comes in (kitchen).
  std::function<void()> hide_store_button;
};

class KitchenTable : public lib_object::LibObject {
 public:
  KitchenTable(Json params, KitchenTableCallbacks callbacks);

  std::string kind = "kitchen";
  std::string def_name;
  Json def;
  int id = 1;
  double table_top_y = 90, items_scale = 0.75;
  KitchenTableCallbacks cb;
  std::weak_ptr<KitchenOven> oven_ref;
  std::weak_ptr<lib_character::Character> char_obj;

  std::vector<TableEntry> food_table;
  int last_index = 1;
  std::array<int, 3> last_stats{-1, -1, -1};
  bool allow_rv_item = false;
  std::optional<int> rewarded_item_id;
  bool rv_suppressed = false, shown = false, enabled = false, no_food_bounce = false;
  double oven_x = 0, oven_y = 0;  // the oven's point in the table's coordinates
  std::array<SlotItem, 4> slots;  // 1..3
  std::shared_ptr<RvItem> tmp_rv_item;

  void build();
  void set(int id);
  void enable(bool on) { enabled = on; }
  void show(bool on, std::function<void()> callback = nullptr, bool instant = false);
  void init_food_items();
  void show_food_items();
  void hide_food_items();
  void set_food_item(int slot, int position, bool bounce = false);
  void food_jump();
  void start(bool on);
  void rewarded_video_event(const Json& event);
  void add_rv_item();
  void enable_rv_item();
  std::optional<int> select_reward();
  void give_reward(int slot, int position);
  void suppress_rv_event(bool on);
  bool arrow_touch(const std::string& side, const engine::TouchEvent& e);
  bool item_move(int slot, const engine::TouchEvent& e);
  void destroy() override;

  // The seated pet, when the room gave one.
  std::shared_ptr<lib_character::Character> pet() const { return char_obj.lock(); }
  std::shared_ptr<KitchenOven> oven() const { return oven_ref.lock(); }
  bool flying() const;

 private:
  struct Drag {
    bool active = false, moved = false, pet_reacted = false, was_opened = false;
    double dx = 0, dy = 0;
  } drag_;
  std::uint64_t rv_listener_ = 0;
  std::shared_ptr<RvItem> make_rv_item();
  void remove_slot(int slot);
  void show_badge(int slot, bool on, int count = 0);
  void fly_back(int slot);
  void eat(int slot);
  void take_one(int slot);
  void fly(int slot, double x, double y, double scale, double ms, const std::string& easing, std::function<void()> done);
  bool at_mouth(const Node& item) const;
  bool at_oven(const Node& item) const;
  void bounce_slot(int slot);
};
using KitchenTablePtr = std::shared_ptr<KitchenTable>;

// params: kind ("kitchen" | "bathroom"), id, x, y, table_top_y, items_scale,
// force_disable_rv_item; the table inserts itself into `group`.
KitchenTablePtr new_kitchen_table(Json params, engine::display::Group* group = nullptr,
                                  KitchenTableCallbacks callbacks = {},
                                  const std::shared_ptr<KitchenOven>& oven_ref = nullptr);

// Whether a rewarded video of the placement could be shown now, without asking for a load.
bool check_is_video_ready(const std::string& hook);

}  // namespace game::home_lib_inventory
