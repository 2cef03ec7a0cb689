#pragma once
// The bedroom: the room where the pet sleeps. It holds the bed, the desk with its computer,
// the wardrobe, the toy, the shelf, the lamp and two light switches, and darkens by the
// ceiling light, the lamp, the computer and the blind. The sleep cycle (falling asleep, deep
// sleep and dreams, the sleep potion, waking up) runs on the pet lying in the bed.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/rooms/home_bedroom_props.hpp"
#include "game/rooms/small_props.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/rooms/window.hpp"

namespace game::rooms {

// What the bedroom needs of a prop that switches on and off (the lamp and the switches).
struct Switchable {
  engine::display::NodePtr node;
  std::function<bool()> is_on;
  std::function<void(bool on, bool silent)> switch_on;
};

class HomeBedroom : public RoomScene, public std::enable_shared_from_this<HomeBedroom> {
 public:
  HomeBedroom();

  void create(const engine::scene::SceneEvent& e) override;
  void add_scene_char(bool show, bool from_shop = false) override;
  void edit(bool on) override;
  home_lib_inventory::EditLayout edit_layout() const override;

  // ---- light ----
  void set_room_light(std::optional<bool> state, bool silent);
  void set_lights();
  void set_darkness();
  // The window's darkness: the blind's offset over its travel, floored at 0.
  double window_darkness() const;
  double computer_lightness() const;
  bool lamp_on() const;
  bool light_on() const;

  // ---- pet ----
  void put_at_comp(bool on, const Json& pos = Json::object());
  void reset_character(const Json& pos = Json::object());

  // ---- sleep cycle ----
  bool ready_to_sleep(bool assume_in_bed = false) const;
  void select_bed_action(std::optional<bool> deep = std::nullopt, bool skip_needs = false);
  bool check_sleep();
  void put_in_bed(bool in, std::optional<bool> deep = std::nullopt, const Json& pos = Json::object());
  void wake_up(bool keep = false);
  void hint(bool on);
  void set_dreaming(bool on, std::optional<double> delay = std::nullopt, bool silent = false);
  void offer_sleep_potion();
  // The dialog's choice: pays the potion in that currency, or opens buy-more without enough.
  void choose_potion(const std::string& currency, const std::string& video_name = "");
  void apply_potion();
  std::string buy_more_shown;  // the currency buy-more was last opened for
  // The pet's touch_override: true when the bedroom handled the touch.
  bool character_touch(const engine::TouchEvent& e);

  bool is_waking_up = false;
  bool can_dream = false;
  int hold_count = -1;
  // The drop zone ("bed" or "desk") the carried pet was just lifted out of; empty once it has
  // been carried off it.
  std::string lifted_from;
  double daytime = 1;

  home_lib_inventory::BedroomBedPtr bed;
  home_lib_inventory::BedroomDeskPtr desk;
  home_lib_inventory::BedroomWardrobePtr wardrobe;
  home_lib_inventory::BedroomToyPtr toy;
  home_lib_inventory::WindowPtr window;
  Switchable lamp, switch_left, switch_bed;
  engine::display::GroupPtr shelf_books;
  engine::display::NodePtr shelf;

 protected:
  void build(home_lib_inventory::Room& room) override;
  // The pet not asleep in bed leaves it as it leaves the room.
  void leaving() override;

 private:
  void build_props(home_lib_inventory::Room& room);
  void build_darkness(home_lib_inventory::Room& room);
  void restore_states();
  void on_destroy_room();
  bool furniture_touch(const engine::TouchEvent& e, bool bed);
  void floor_touch(const engine::TouchEvent& e);
  void books_touch(const engine::TouchEvent& e);
  void wardrobe_changed(home_lib_inventory::BedroomWardrobe& w);
  void toy_began(home_lib_inventory::BedroomToy& t);
  void toy_ended(home_lib_inventory::BedroomToy& t);
  void dream_switch(bool first, bool silent);
  void dream_touched();
  void start_cuddle_timer();
  void end_cuddle(bool back_to_bed);
  bool over_bed_zone(const home_lib_inventory::RoomCharacter& pet) const;
  bool over_desk_zone(const home_lib_inventory::RoomCharacter& pet) const;
  CharacterPtr pet() const;
  bool friend_mode() const;
  // The pet's place in the room's units, wherever it lies or sits.
  std::pair<double, double> pet_in_room() const;
};

void register_home_bedroom(engine::scene::SceneManager& composer);

// ---- the game-data values the bedroom reads, with the meaning of a missing or wrong value ----
namespace bedroom_data {
// 1 or 0 for a stored whole number; `missing` otherwise.
bool flag(const std::string& key, bool missing);
// The stored blind offset clamped to its travel; 0 when missing or not a number.
double window_cover();
}  // namespace bedroom_data

}  // namespace game::rooms
