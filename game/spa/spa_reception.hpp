#pragma once
// The spa's reception hall, "spa_reception": a room 1300 units wide that the camera scrolls,
// with three doors (sauna, pool, nose care), the mandala corner, the gong and the shelf, the
// fruit tree and its watering can, the smoothie bar and the front desk with the receptionist.
// The pet walks its floor in a spa robe; the HUD shows its spa menu, whose home button leads
// back to the land.
#include <memory>
#include <optional>
#include <string>

#include "game/rooms/room_scene.hpp"
#include "game/spa/reception_props.hpp"

namespace game::spa {

// The hall's data (assets/data/spa/reception.json): doors, props, entry placement, positions.
const Json& reception_data();

struct DoorRow {
  std::string item, scene, inside, sign_closed, sign_open;
  double x = 0;
};
const std::vector<DoorRow>& door_table();

struct EntryPlace {
  double pet_x = 20;
  bool turned = true;
  double camera = -20;
};
// The entry placement for the scene the hall is entered from.
EntryPlace entry_place(const std::string& previous);

class SpaReception : public rooms::RoomScene, public std::enable_shared_from_this<SpaReception> {
 public:
  SpaReception();

  // True from show "did" until hide "will".
  bool& is_loaded = loaded;
  // The scene the hall was entered from, taken at create.
  std::string previous;
  // Set once a door or corner was chosen and the change accepted: every later choice is swallowed.
  bool leaving = false;

  void create(const engine::scene::SceneEvent& e) override;
  void show(const engine::scene::SceneEvent& e) override;
  void hide(const engine::scene::SceneEvent& e) override;
  void destroy(const engine::scene::SceneEvent& e) override;
  void add_scene_char(bool show, bool from_shop = false) override;
  void edit(bool) override {}
  std::string scene_name() const override { return kReception; }

  home_lib_inventory::CharacterPtr pet() const { return room ? room->character() : nullptr; }
  // The robe the pet wears: its own spa costume, else the drawn `spa_dress_id`.
  int robe(bool from_shop);

  // The way through a door or a corner.
  void go_to_minigame(const std::string& scene, const engine::display::NodePtr& object);
  void really_go_to_minigame(const std::string& scene);
  void back_pressed();
  // The hall's debug line: "SPA_RECEPTION (seconds): text".
  static void debug(const std::string& text);
  void send(const std::string& action);

 protected:
  void build(home_lib_inventory::Room& room) override;

 private:
  void build_hall(home_lib_inventory::Room& r);
  void lift_blocker();
};

void register_scenes(engine::scene::SceneManager& composer);

}  // namespace game::spa
