#pragma once
// The kitchen's other props: the fridge with its food bags, the upper drawers with their
// cooking boxes, the wall clock, the utensils on their rail and the spice shelf.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "game/rooms/props.hpp"

namespace game::home_lib_inventory {

// A variant number read from room data: a whole number from 1, else 1 (with a log line).
int safe_variant(const Json& value, const std::string& what);

// ---- fridge ----
class KitchenFridge : public Furniture {
 public:
  KitchenFridge(Json params, engine::display::Group* group, PropCallbacks callbacks);
  void build();
  void set_freezer_box(bool on);
  // Bags for `count` food units; without it, for the player's own food stock.
  void set_food_bag(std::optional<double> count = std::nullopt);
  void destroy() override;

 private:
  void fridge_on_set();
  void fridge_on_open(bool opened, const NodePtr& part);
};
using KitchenFridgePtr = std::shared_ptr<KitchenFridge>;
KitchenFridgePtr new_kitchen_fridge(Json params, engine::display::Group* group = nullptr, PropCallbacks callbacks = {});

// ---- upper drawer ----
class KitchenUpperDrawer : public Furniture {
 public:
  KitchenUpperDrawer(Json params, engine::display::Group* group, PropCallbacks callbacks);
  std::string food_id, variation;
  double shadow_offset = 0;
  std::function<bool(const engine::TouchEvent& e)> food_callback;
  void build();
  // Shows the cooking box at (x, y) of `parent` (the front layer by default), or hides it.
  void set_food_box(bool on, std::optional<double> x = std::nullopt, std::optional<double> y = std::nullopt,
                    engine::display::Group* parent = nullptr);

 private:
  void drawer_on_set();
};
using KitchenUpperDrawerPtr = std::shared_ptr<KitchenUpperDrawer>;
KitchenUpperDrawerPtr new_kitchen_upper_drawer(Json params, engine::display::Group* group = nullptr,
                                               PropCallbacks callbacks = {},
                                               std::function<bool(const engine::TouchEvent&)> food_callback = nullptr);

// ---- clock ----
class KitchenClock : public lib_object::LibObject {
 public:
  std::string def_name = "kitchen_clock";
  Json def;
  int id = 1;
  void set(int id);
  void start(bool on);
  void set_time();
  // The hands' angles for a local time: hour, minute, second.
  static std::array<double, 3> hand_angles(int h, int m, int s);
};
using KitchenClockPtr = std::shared_ptr<KitchenClock>;
// params: id, def (a table of lists), def_name, x, y.
KitchenClockPtr new_kitchen_clock(const Json& params, engine::display::Group* group = nullptr);

// ---- utensils on their rail ----
class KitchenTools : public lib_object::LibObject {
 public:
  bool enabled = true, is_swinging = false;
  std::function<void()> callback;
  void swing(bool on = true, double time_factor = 1, double angle_factor = 1, int direction = 0);
  void enable(bool on) { enabled = on; }
  bool touch(const engine::TouchEvent& e);

 private:
  std::map<int, std::shared_ptr<std::function<void(std::size_t)>>> steps_;  // each tool's swing
};
using KitchenToolsPtr = std::shared_ptr<KitchenTools>;
KitchenToolsPtr new_kitchen_tools(const Json& params, engine::display::Group* group = nullptr, std::function<void()> callback = nullptr);

// ---- spice shelf ----
class KitchenSpices : public lib_object::LibObject {
 public:
  bool enabled = true;
  std::array<bool, 4> is_bouncing{};  // by jar, 1..3
  std::function<void(const engine::TouchEvent& e)> callback;
  void enable(bool on) { enabled = on; }
  bool touch_jar(int jar, const engine::TouchEvent& e);
};
using KitchenSpicesPtr = std::shared_ptr<KitchenSpices>;
KitchenSpicesPtr new_kitchen_spices(const Json& params, engine::display::Group* group = nullptr,
                                    std::function<void(const engine::TouchEvent&)> callback = nullptr);

}  // namespace game::home_lib_inventory
