#pragma once
// The room object every indoor place is built on: its registries and layers, the camera that
// scrolls the room sideways after the pet, the side doors, seating the pet to eat, and the
// trash on its floor.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/scene/scene_manager.hpp"
#include "game/character/lib_character.hpp"
#include "game/core/lib_object.hpp"
#include "game/rooms/edit_mode.hpp"
#include "game/rooms/trash.hpp"

namespace game::home_lib_inventory {

// The room's pet is the pet object; the fields the room reads and writes on it live there.
using RoomCharacter = lib_character::Character;
using CharacterPtr = std::shared_ptr<RoomCharacter>;

struct RoomParams {
  std::string room_name;
  double width = 970;
  std::optional<double> char_min_x, char_max_x;
};

class Room : public lib_object::LibObject {
 public:
  explicit Room(RoomParams p);
  RoomParams room_params;
  std::string room_name;
  bool friend_mode = false;
  Json room_data = Json::object();
  bool enabled = false;
  std::optional<int> ambient_channel;
  int trash_cnt = 0;
  double trash_min_y = 298, trash_max_y = 305, trash_move_x_min = -105, trash_move_x_max = 585;
  int found_prizes_cnt = 0;
  double char_min_x = -85, char_max_x = 565;

  // Scene hooks.
  std::function<void()> create;
  std::function<void(const Json& e)> on_set_dirty;
  std::function<void(const Json& e)> reset_character;
  std::function<void()> select_bed_action;
  // The side-door press goes through this (the HUD's button handler by default).
  std::function<void(const Json& target)> press_button;

  CharacterPtr character() const;
  std::shared_ptr<RecycleBin> bin() const;

  void enable(bool on);
  void set_char_for_eating(bool on, bool keep_x = false, bool keep_facing = false);
  void on_open_door(const std::string& side, bool opened);
  void on_create();
  void on_add_scene_char(bool shown);
  void on_scene_show();
  void on_scene_hide(engine::scene::Phase phase);
  void super_on_destroy();
  // Kept for the places that call them; dirt has no effect.
  void set_dirty_floor(const Json&) {}
  void set_dirty_wall(const Json&) {}
  void load_dirt(const Json&) {}
  void set_camera_limits(const Json&, const Json&) {}

  // ---- camera ----
  double camera_min() const;
  double camera_max() const;
  void start_camera(bool on, bool drag = false);
  void position_camera(std::optional<double> x);
  bool touch(const engine::TouchEvent& e);
  void enterFrame();
  bool camera_on() const { return frame_listener_ != 0; }

  // ---- trash and dirt ----
  void set_dirty(std::optional<int> level);
  void show_dirt(bool visible);
  void remove_dust();
  std::optional<std::string> add_trash(int count = 1, const Json& area = Json::object());
  void load_trash();
  // The floor's band for trash taken again from the view as it is now; a piece reaching below
  // the view (laid in a taller window) is lifted as far as it takes to lie whole in it, and the
  // pieces' drag floor follows.
  void keep_trash_in_view();
  // The entries {key, x, y, pos, ...} sorted by y, then pos; with apply the pieces are
  // brought to the front of the trash layer in that order.
  Json order_trash(const Json& data, bool apply);
  // The level of neglect from the last visit: 2, 1 or none.
  std::optional<int> dirt_level() const;

  // ---- hidden prizes ----
  // Hides new spots at home when none is pending and the timeout has passed; `count` is
  // honoured only with the debug setting on.
  void hide_item(std::optional<int> count = std::nullopt);
  // Answers `nosing`: clears a hidden spot the touched part matches and gives its prize.
  void on_nosing(const Json& e);
  // Brings a prize (or, with is_trash, a piece of trash) out of the touched part.
  void friend_give_prize(const Json& e);
  // Renumbers the stored found prizes and lays this room's ones on the floor again.
  void friend_load_found_prizes();
  void collect_prize(const std::string& key);

  // ---- friend visits ----
  // In a friend's home the friend's pet stands in its room, or walks in through the side the
  // player came from after 3 to 5 s.
  void friend_walk_in();

  // ---- furniture edit mode (edit_mode.cpp) ----
  // On: hides dirt, trash, prizes, the darkness and the gift box, disables the items, puts an
  // edit stick by every layout item the room has and lets the camera be dragged. Off: shows
  // and enables everything again and, after a confirmed change, has the pet react.
  void edit(bool on, const EditLayout& layout);
  // The stick's answer: opening (step 0) or an arrow (-1, +1) on the item's stick.
  void edit_step(const std::string& item, int step, const Json& new_ids = Json::object());
  // The price button's answer for the item: true keeps the variant on show, false takes the
  // trial back.
  void edit_room_callback(const std::string& item, bool used);
  // The variant the editor shows for the item (its saved one when editing began).
  int edit_selected(const std::string& item) const;
  // The one trial: the item being tried and the variant it had when the trial began.
  struct EditTrial {
    std::string item;
    int id = 1;
  };
  std::optional<EditTrial> edit_trial;

  void destroy() override;

 private:
  std::uint64_t frame_listener_ = 0, touch_listener_ = 0;
  std::uint64_t nosing_listener_ = 0, stop_listener_ = 0, spit_listener_ = 0;
  bool dragging_ = false;
  std::map<std::string, int> edit_selected_;
  void revert_edit_trial();
  bool edit_skips(const Json& row, const std::string& def_name, int id) const;
  double drag_dx_ = 0;

  std::string trash_key() const { return room_name + "_trash"; }
  Json stored_trash() const;
  void save_trash(const Json& t);
  TrashPtr make_trash(const std::string& key, const Json& entry);
  void trash_began(const std::string& key);
  void trash_moved(const std::string& key);
  void trash_ended(const std::string& key);
  void settle_trash(const std::string& key);
  void spit_trash();
  bool near_mouth(const Node& piece) const;
  void listen_spit(bool on);
  std::shared_ptr<engine::display::Node> make_found_prize(const std::string& key, const Json& def, double x, double y);
  void jump(const NodePtr& piece, const std::string& key, double sx, double sy, double lx, double ly, bool prize);
};
using RoomPtr = std::shared_ptr<Room>;

// The room object, unbuilt: the scene sets `create` and calls it.
RoomPtr new_room(RoomParams params);

}  // namespace game::home_lib_inventory
