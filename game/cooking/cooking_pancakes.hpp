#pragma once
// The pancake recipe (`cooking_pancakes`): flour, two eggs and milk go into the bowl, the whisk
// stirs the batter, the cooker is switched on and the batter poured into the pan. The pancake
// grows, browns on the side that lies on the pan (the colour bar's arrow shows how far), is
// flipped by a tap and carried to the plate, where a raw or burnt one is thrown away and a good
// one goes to the worktop for jam, chocolate spread, cream and loose chocolate and fruit pieces.
// The next button rolls it up and hands it to the kitchen.
//
// The tables are assets/data/cooking/cooking_pancakes.json.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/cooking/cooking_frame.hpp"

namespace game::cooking::cooking_pancakes {

using Shade = std::array<double, 3>;

const Json& def();
// The seven browning shades, as fractions.
const std::vector<Shade>& browning_palette();
// Record 1..5 of the topping tables ({name, images: [{image, width, height}]}).
const Json& topping_table(int index);

class PancakeScene;

// The dish. Its sides are the groups `pancake_top` and `pancake_bottom`; `top` faces up, and
// `bottom` lies on the pan, hidden, and is the only side that cooks.
class Pancake : public lib_object::LibObject {
 public:
  explicit Pancake(std::weak_ptr<PancakeScene> scene);

  int toppings = 0;
  double last_x = 0, last_y = 0;
  double pancake_width = 0;
  GroupPtr top, bottom;
  bool raw = false, burnt = false, plate = false;
  bool move = false;
  double start_x = 0, start_y = 0, move_offset_x = 0, move_offset_y = 0;
  bool turning = false;

  void create();
  void start_growing();
  void stop_growing();
  void start_cooking();
  void stop_cooking(bool stop_effects = false);
  // Adds the amount to a side (or a roll layer) and tints it by the browning rule.
  void cook(const GroupPtr& side, double amount);
  bool touch(const engine::TouchEvent& e);
  void flip();
  void to_plate();
  // A dab of the tool in use (def: its topping record) or a loose piece (def: its group) at the
  // content point; true only when a piece was placed.
  bool add_topping(double x, double y, const Json* record, const NodePtr& piece);
  void wrap();

  static double progress(const GroupPtr& side);
  static bool finished(const GroupPtr& side);
  GroupPtr pancake_layer() const { return layers.at("pancake"); }

 private:
  std::shared_ptr<PancakeScene> scene() const { return scene_.lock(); }
  void reject();
  void accept();
  void tint(const GroupPtr& side);
  void wobble_step(int i);
  std::weak_ptr<PancakeScene> scene_;
  int touch_id_ = -1;
};
using PancakePtr = std::shared_ptr<Pancake>;

PancakePtr new_pancake(const std::shared_ptr<PancakeScene>& scene);

class PancakeScene : public CookingSceneObject {
 public:
  PancakeScene() : CookingSceneObject("cooking_pancakes") {}

  PancakePtr pancake;                  // the current pancake
  std::optional<int> current_topping;  // 3 jam, 4 spread, 5 cream while a tool spreads
  int pancakes_made = 0;

  NodePtr hint_target(const std::string& step) const override;

  // The handlers, one per kind of object.
  bool touch_flour_bag(const GroupPtr& g, const engine::TouchEvent& e) { return touch_ingredient(g, e); }
  bool touch_milk_jar(const GroupPtr& g, const engine::TouchEvent& e) { return touch_ingredient(g, e); }
  bool touch_egg(const GroupPtr& g, const engine::TouchEvent& e) { return touch_ingredient(g, e); }
  bool touch_whisk(const engine::TouchEvent& e);
  bool touch_topping_piece(const GroupPtr& piece, const engine::TouchEvent& e);
  bool touch_cooker_switch(const engine::TouchEvent& e);
  bool touch_mixture_bowl(const engine::TouchEvent& e);
  bool touch_plate(const engine::TouchEvent& e);
  bool touch_topping_tool(const GroupPtr& tool, const engine::TouchEvent& e);

  // Moves a node into another group, keeping its place on the screen.
  static void reparent(const NodePtr& node, const GroupPtr& into, std::optional<std::size_t> index = std::nullopt);
  static void content_position(const engine::display::Node& n, double& x, double& y);
  // The whisk's stirring state.
  int mixing_progress = 0, flour_count = 0;
  std::vector<int> sectors_used;
  bool whisk_moving = false;

 protected:
  void build_ingredients() override;
  void build_cooker() override;
  void build_toppings() override;
  void before_finish() override;
  std::string folder_of(const std::string& key) const override;

 private:
  bool touch_ingredient(const GroupPtr& g, const engine::TouchEvent& e);
  void drop_ingredient(const GroupPtr& g);
  void pour_flour(const GroupPtr& g);
  void crack_egg(const GroupPtr& g);
  void pour_milk(const GroupPtr& g);
  void glide_home(const GroupPtr& g, double ms, bool to_rotation_zero, std::function<void()> done);
  void stir_tick();
  void flour_spot();
  void bowl_look(int m);
  void finish_batter();
  void whisk_down();
  void pour_batter();
  void scatter_pieces(const GroupPtr& bowl, int table, const std::string& prefix);
  void tool_tick(const GroupPtr& tool);
  void tool_home(const GroupPtr& tool);
  int touch_of_(const NodePtr& n) const;
  std::map<const engine::display::Node*, int> touches_;  // the finger holding each object
  std::map<const engine::display::Node*, std::pair<double, double>> offsets_;
  double whisk_finger_x_ = 0, whisk_finger_y_ = 0;
  double whisk_offset_start_x_ = 0, whisk_offset_start_y_ = 0;
};
using PancakeScenePtr = std::shared_ptr<PancakeScene>;

CookingSceneObjectPtr new_cooking_scene_object();

}  // namespace game::cooking::cooking_pancakes
