#pragma once
// A scene built on the room object, and the four home rooms on it. The scene makes a
// screen-sized frame centred on the screen, puts the room into it at (-cw/2, -ch/2), builds its
// layers and props, adds the pet, and forwards show, hide and destroy to the room.
#include <functional>
#include <memory>
#include <string>

#include "game/core/game_scene.hpp"
#include "game/rooms/room.hpp"
#include "game/interface/room_hooks.hpp"

namespace game::home_lib_interface {
class Interface;
}

namespace game::rooms {

using Json = nlohmann::json;
using home_lib_inventory::CharacterPtr;
using home_lib_inventory::RoomPtr;

// The content area's width and height, which every room lays itself out in.
double cw();
double ch();

class RoomScene : public GameScene, public RoomHooks {
 public:
  explicit RoomScene(home_lib_inventory::RoomParams params);
  RoomPtr room;
  bool loaded = false;
  Json return_scene_data = Json::object();

  void create(const engine::scene::SceneEvent& e) override;
  void show(const engine::scene::SceneEvent& e) override;
  void hide(const engine::scene::SceneEvent& e) override;
  void destroy(const engine::scene::SceneEvent& e) override;

  RoomPtr get_game_handle() const { return room; }
  // Removes the pet and, with show, makes a new one at the room's starting place.
  void add_scene_char(bool show, bool from_shop = false) override;
  // Furniture editing on or off: the room's editor with the scene's edit layout.
  void edit(bool on) override;
  // Where the edit sticks of the scene's editable items stand; none by default.
  virtual home_lib_inventory::EditLayout edit_layout() const { return {}; }
  void on_start_shop_mode() override {}
  void on_end_shop_mode() override {}
  const Json& back_scene_data() const override { return return_scene_data; }
  bool show_item_variant(const std::string& item, int variant) override;
  // The scene's name as the HUD knows it.
  virtual std::string scene_name() const { return "home_" + params_.room_name; }
  // Hides (on) or shows the HUD's arrows to the next and the previous room.
  static void set_interface(bool on);

 protected:
  // The phases every room runs: show's "did" makes the HUD for the scene, runs `interface_shown`,
  // hides the room arrows where `hides_room_arrows`, marks the scene loaded, shows the room and
  // logs the screen; hide's "will" tells the room, runs `leaving` and clears `loaded`; hide's
  // "did" gives the arrows back, runs `left` and removes the scene once the change is over.
  virtual void interface_shown(const std::shared_ptr<home_lib_interface::Interface>&) {}
  virtual void leaving() {}
  virtual void left() {}
  // A room off the house's ring of rooms: the HUD's room arrows stand hidden while it is shown.
  virtual bool hides_room_arrows() const { return false; }
  // The room's still layers ("back", "middle") shown from a picture of their own while nothing
  // in them changes; a scene that builds its room itself calls it once the room is built.
  void cache_still_layers();
  // Adds the layers and the props; the room's on_create runs right after, then built.
  virtual void build(home_lib_inventory::Room& room) = 0;
  // Runs right after the room's on_create: what the room restores once it is whole.
  virtual void built(home_lib_inventory::Room&) {}
  // The variant stored for the item in the room's choices, or 1.
  int variant(const std::string& key) const;
  // Replaces the scene's room frame: a clipping container the size of the design area (at
  // least the content area) plus `margin` each way, centred in the view. An earlier room is
  // destroyed first.
  std::shared_ptr<engine::display::Container> new_room_frame(double margin);
  // The developer's zoom: two buttons at the foot of the screen that scale the room frame by
  // 0.05 a press within 0.1..1.5, shown only in a debug build with the tuning flag
  // `debug_scaling` on.
  void add_debug_zoom(const std::shared_ptr<engine::display::Node>& frame);
  // The pet back on the room's floor: in the character layer, turning, following with its eyes,
  // touchable, with its shadow, standing.
  void stand_pet(const CharacterPtr& pet);
  // Whether the scene shows the pet when it is made.
  virtual bool shows_character() const;
  virtual CharacterPtr make_character();
  home_lib_inventory::RoomParams params_;
};

// A home room stand-in: floor, wall (and the kitchen's tiles), the furniture the furniture
// object draws by itself, a bin on the floor, the pet, trash by neglect and the ambience.
class HomeRoom : public RoomScene {
 public:
  explicit HomeRoom(const std::string& room_name);

 protected:
  void build(home_lib_inventory::Room& room) override;
};

// Builds a home room's layers and props into the room (the scene's build): `variant` gives the
// variant id of an item key.
void build_home_room(home_lib_inventory::Room& room, const std::function<int(const std::string&)>& variant);

// Moves the node into `into`, keeping its place on the screen.
void move_keeping_place(const engine::display::NodePtr& node, engine::display::Group& into);
// The pet's pickup callback of the bedroom and the school: carried it draws in the room's layer
// "table", else in "character".
Json carry_layer_switch(home_lib_inventory::Room& room);

// The room's answer to neglect: a random count of trash from the dirt level's range.
void add_neglect_trash(home_lib_inventory::Room& room, const Json& dirt);

// The four home room names ("bathroom", "kitchen", "livingroom", "bedroom").
const std::vector<std::string>& home_room_names();
// The rooms-section table and the stand-in layouts.
const Json& home_rooms_data();
void register_home_rooms(engine::scene::SceneManager& composer);

}  // namespace game::rooms
