#pragma once
// The reception hall's props: doors and wall lights, the mandala corner, the gong, the shelf
// with the mortar and the incense, the fruit tree and the watering can, the smoothie bar and
// the front desk with the receptionist. Every prop acts on the beginning of a touch and takes
// every touch on it; a prop whose animation must not restart keeps `is_busy` meanwhile.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/widgets/button.hpp"
#include "game/character/lib_character.hpp"
#include "game/core/lib_object.hpp"
#include "game/spa/spa_frame.hpp"

namespace game::home_lib_inventory {
class Room;
}

namespace game::spa {

using engine::display::NodePtr;
using lib_object::LibObject;

// What the props need of the hall.
struct Hall {
  std::function<void(const std::string& scene, const NodePtr& object)> go_to_minigame;
  std::function<std::shared_ptr<lib_character::Character>()> pet;
  std::function<void(const std::string& action)> send;
  std::function<home_lib_inventory::Room*()> room;
};

// The reception's picture folder.
inline constexpr const char* kImages = "images/spa/reception/";

// A picture of the reception folder, w by h, at (x, y) in `layer`, named and kept as `key`.
NodePtr picture(LibObject& owner, const engine::display::GroupPtr& layer, const std::string& key, const std::string& file,
                double w, double h, double x = 0, double y = 0);
// A floor shadow ("shadow.png", multiply, opacity 0.4).
NodePtr floor_shadow(LibObject& owner, const engine::display::GroupPtr& layer, const std::string& key, double w, double h,
                     double x = 0, double y = 0);
// One tween step of a chain.
struct Step {
  engine::tween::Props props;
  double time = 0;
  std::string easing;
  double delay = 0;
};
// Runs the steps one after another on `node` in the owner's tween slot `slot`; `done` after the last.
void chain(LibObject& owner, const std::string& slot, const NodePtr& node, std::vector<Step> steps,
           std::function<void()> done = nullptr);
// The hop: up 30 in 150 ms and back with the one-rebound curve; the shadow shrinks and returns.
void hop(LibObject& owner, const std::string& slot, const NodePtr& part, const NodePtr& shadow, double fall_ms,
         std::function<void()> done = nullptr, double rise = 30, double rise_ms = 150);

class Door : public LibObject {
 public:
  std::string scene;
  bool is_opened = false;
  void open(bool on, bool silent);
};
std::shared_ptr<Door> new_door(const Json& row, std::function<void(Door&)> touched);

class Light : public LibObject {
 public:
  bool is_on = true;
  void turn_on(bool on);
};
std::shared_ptr<Light> new_light(const Hall& hall);

class Mandala : public LibObject {
 public:
  Json colors = Json::object(), glitter = Json::object();
  void set_color(int region, const Json& id);
  void set_glitter(int region, const std::string& name);
  std::shared_ptr<engine::widgets::Button> button;
};
std::shared_ptr<Mandala> new_mandala(const Hall& hall);
std::shared_ptr<LibObject> new_mandala_desk(const Hall& hall);

class Gong : public LibObject {
 public:
  bool is_busy = false;
  void shake();
};
std::shared_ptr<Gong> new_gong(const Hall& hall);
std::shared_ptr<LibObject> new_shelf(const Hall& hall);

class Tree : public LibObject {
 public:
  int fruit_id = 1;
  bool shaking = false, is_busy = false, swaying = false;
  std::function<void()> on_sway;  // the start of each sway
  void change_fruit(int kind, int slot);
  void shake(bool on);
  void tap();
};
std::shared_ptr<Tree> new_tree(const Hall& hall);

class WateringCan : public LibObject {
 public:
  bool is_watering = false, held = false;
  std::optional<std::pair<double, double>> rest;
  double offset_x = 0, offset_y = 0;
  int flow_channel = 0;
  bool touch(const engine::TouchEvent& e);
  Hall hall;
};
std::shared_ptr<WateringCan> new_watering_can(const Hall& hall);

class SmoothieDesk : public LibObject {
 public:
  std::shared_ptr<engine::widgets::Button> button;
  Hall hall;
  // The served smoothie (the desk's item "smoothie" at rest, the room's while held).
  NodePtr smoothie;
  std::optional<std::pair<double, double>> rest;
  double offset_x = 0, offset_y = 0;
  bool held = false;
  void new_smoothie(const std::string& file, double width, double height, double x_offset);
  bool smoothie_touch(const engine::TouchEvent& e);
  void drink();
  void give_back();
};
std::shared_ptr<SmoothieDesk> new_smoothie_desk(const Hall& hall);
// The one smoothie picture drinking may delete: a bare "spa_smoothie_" + digits (at most one
// point among them) + ".png".
bool smoothie_file_name_ok(const std::string& name);
// Empties the smoothie hand-off: deletes the picture the session names (only a smoothie
// picture; any other value is cleared with a log line), removes the key and sets the four
// scene variables to false.
void reset_smoothie_hand_off();

class FrontDesk : public LibObject {
 public:
  std::shared_ptr<lib_character::Character> receptionist;
  void add_reception_character();
  void receptionist_loop();
};
std::shared_ptr<FrontDesk> new_front_desk(const Hall& hall);

}  // namespace game::spa
