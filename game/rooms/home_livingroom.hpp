#pragma once
// The living room: the fireplace with its selfie frame, the bookshelf with the camera, the bird
// stand, the tv that opens the mini-games, the radio with its two speakers, two doors and two
// light switches. The lamp and the fire decide how dark the room is.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/rooms/bird.hpp"
#include "game/rooms/room_scene.hpp"

namespace game::rooms {

class HomeLivingroom : public RoomScene {
 public:
  HomeLivingroom();
  // Lamp on, off, or (no state) the opposite of the stored lamp.
  void set_lamp(std::optional<bool> on, bool silent = false);
  void set_darkness();
  void take_selfie();
  void edit(bool on) override;
  home_lib_inventory::EditLayout edit_layout() const override;
  // Seats the pet in the rocking chair (on) or puts it back on the floor at pos.x; true when done.
  bool put_on_chair(bool on, bool quiet = false, const Json& pos = Json::object());
  // The pet's touch in this room; true when handled here.
  bool character_touch(const engine::TouchEvent& e);
  void add_scene_char(bool show, bool from_shop = false) override;
  // Rebuilds the bird's perches: the room's points (the first where the bird sits now), then the
  // mantel perches of the fireplace's variant.
  void get_fly_points();
  // The bird's moods and flights: "change_light" (the settle), "touch_bird", "change_radio"
  // ({radio_on}), "edit_mode" and "fly" ({destination}).
  void bird_action(const std::string& action, const Json& opts = Json::object());
  const std::vector<std::pair<double, double>>& fly_points() const { return fly_points_; }
  std::string scene_name() const override { return "home_livingroom"; }
  void create(const engine::scene::SceneEvent& e) override;
  // The device back key: handed to the HUD only while the scene is loaded; true when handed on.
  bool back_pressed();

 protected:
  void build(home_lib_inventory::Room& room) override;
  // A chair still falling stops where it is.
  void leaving() override;
  void built(home_lib_inventory::Room& room) override;
  bool shows_character() const override;
  CharacterPtr make_character() override;

 private:
  void on_fireplace(const engine::display::NodePtr& target);
  void on_decor(const engine::display::NodePtr& ornament);
  void on_radio();
  void on_radio_play();
  bool on_chair_touch(const engine::TouchEvent& e);
  void throw_from_chair();
  void reset_pet(const Json& pos = Json::object());
  void make_bird(home_lib_inventory::Room& r, double x, double y);
  void on_bird_touch();
  void bird_settle();
  void bird_fly(const Json& opts);
  void bird_send(const std::string& action, std::function<void()> on_end = nullptr, bool force = false);
  std::vector<std::pair<double, double>> fly_points_;
  bool can_drop_on_chair_ = false, can_drop_ = false;
  double original_x_ = 0, original_y_ = 0;
  void flash();
  bool pet_on_floor() const;
  bool pet_well() const;
  void challenge(const std::string& task, const std::string& subtask = "") const;
  template <class T>
  std::shared_ptr<T> item(const std::string& key) const {
    if (!room) return nullptr;
    auto it = room->items.find(key);
    return it == room->items.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
  }
};

// The living room's game-data value of `key` as on (1) or off (0); a value of another kind
// counts as missing and gives `fallback`.
bool stored_flag(const std::string& key, bool fallback, bool own = false);

}  // namespace game::rooms
