#pragma once
// The hospital reception: a wide clinic hall with five treatment doors and the glass entrance
// out to the land. A tapped door brings the doctor, who admits a pet with that door's disease
// into the treatment room behind it, offers a healthy pet the door's sick potion and turns
// anyone else away. The potion shelf cures a sick pet on the spot. A nurse or a visitor, a
// carnivorous plant that swallows the pet, the desk with its computer and jumping items, a
// sunflower, a toy and the bin fill the hall.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/rooms/room_scene.hpp"

namespace game::home_lib_inventory {
class HospitalDoor;
class HospitalEntrance;
class HospitalPlant;
class Preloader;
}  // namespace game::home_lib_inventory

namespace game::hospital {

using Json = nlohmann::json;
using home_lib_inventory::CharacterPtr;

// The hall's data: doors, geometry, layers, props, the extra dogs and the staff looks.
const Json& reception_data();

// One row of the doors table, by its place 1..5 in it.
struct DoorRow {
  int index = 0;
  std::string name, disease_name, scene_name;
  int sign_id = 0, disease_id = 0, potion_id = 0;
  double x = 0;
};
const std::vector<DoorRow>& doors_table();
// The door whose treatment room has that scene name, or none.
const DoorRow* door_of_scene(const std::string& scene_name);

class HospitalReception : public rooms::RoomScene, public std::enable_shared_from_this<HospitalReception> {
 public:
  HospitalReception();

  // ---- the room's fields ----
  std::optional<double> starting_x;
  bool trying_to_enter = false;
  bool changing_scene = false;
  bool exiting = false;

  void create(const engine::scene::SceneEvent& e) override;
  void destroy(const engine::scene::SceneEvent& e) override;
  void add_scene_char(bool show, bool from_shop = false) override;
  void edit(bool on) override;
  std::string scene_name() const override { return "home_hospital_reception"; }

  // ---- room methods ----
  void select_room_position();
  // Every dog other than the pet: options as the extra-dog table gives them.
  CharacterPtr add_extra_character(const Json& options);
  void reset_eyes();
  void reset_character(const Json& options = Json::object());
  // The way into a door's treatment room and the way out to the land.
  void go_to_room(const DoorRow& door);
  void entrance_tapped();
  void floor_touch(const engine::TouchEvent& e);
  // Everything that can be switched off in the hall, and the HUD, on or off together.
  void enable_hall(bool on);

  // ---- admission ----
  void door_tapped(home_lib_inventory::HospitalDoor& door, const engine::TouchEvent& e);
  void doctor_visit(const DoorRow& door);
  void doctor_leave(const DoorRow& door);
  void offer_sick_potion(const DoorRow& door);
  void offer_heal_potion();
  bool shelf_touch(const engine::TouchEvent& e);
  // The price button's answer of either potion dialog; door is none for the heal potion.
  void pay(const Json& target, const DoorRow* door);
  void drink_sick_potion(const DoorRow& door);
  void drink_heal_potion();
  // The visit's state: "away", "walking_in", "admitted", "turned_away", "offering", "waiting"
  // or "walking_out".
  std::string visit_state = "away";
  int visit_door = 0;  // the door index the doctor serves, 0 when away

  // ---- the plant, the desk and the props ----
  std::optional<bool> character_touch(const engine::TouchEvent& e);
  bool eat_character(bool swallow);
  bool still_inside();
  void computer_on(bool on, bool once);
  bool is_computer_on = false;
  void desk_item_touch(const std::string& item);
  void make_flower(bool silent);
  void pluck_flower();

  CharacterPtr pet() const;
  CharacterPtr doctor() const;
  std::shared_ptr<home_lib_inventory::HospitalPlant> plant() const;
  std::shared_ptr<home_lib_inventory::Preloader> desk() const;

 protected:
  void build(home_lib_inventory::Room& room) override;
  // The HUD's menu is the hospital's while the reception is shown, the house's again after.
  void interface_shown(const std::shared_ptr<home_lib_interface::Interface>& hud) override;
  void leaving() override;
  bool hides_room_arrows() const override { return true; }

 private:
  void build_props(home_lib_inventory::Room& r);
  void build_desk(home_lib_inventory::Room& r);
  void add_toy(home_lib_inventory::Room& r);
  void add_staff(home_lib_inventory::Room& r);
  void on_room_destroy();
  void deny_done(const DoorRow& door, int verdict);
  void check_drop_zone();
  void spit_out();
  std::shared_ptr<home_lib_inventory::HospitalDoor> door_object(const DoorRow& d) const;
  std::shared_ptr<home_lib_inventory::HospitalEntrance> entrance() const;
  double visit_size_ = 1;
  std::uint64_t visit_id_ = 0;
};

void register_scenes(engine::scene::SceneManager& composer);

}  // namespace game::hospital
