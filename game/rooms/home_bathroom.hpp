#pragma once
// The bathroom: the toilet, the bath with its shower and shampoo shelf, the sink under the
// mirror cabinet with the toothbrush and the fur brush, the washer and the laundry, the
// medicine cabinet with its potion table, one lamp behind two switches, and the pet that is
// carried to the shower and the toilet.
#include <memory>
#include <optional>
#include <string>

#include "game/rooms/home_bathroom_props.hpp"
#include "game/rooms/room_scene.hpp"

namespace game::home_lib_inventory {
class LightSwitch;
class KitchenTable;
class RecycleBin;
}  // namespace game::home_lib_inventory

namespace game::rooms {

class HomeBathroom : public RoomScene {
 public:
  HomeBathroom();

  // Props of the current build (also the room's items by their keys).
  home_lib_inventory::ToiletPtr toilet;
  home_lib_inventory::BathPtr bath;
  home_lib_inventory::ShampooShelfPtr shelf;
  home_lib_inventory::SinkPtr sink;
  home_lib_inventory::FurniturePtr mirror, med_cabinet;
  home_lib_inventory::WasherPtr washer;
  home_lib_inventory::GroomingToolPtr toothbrush, brush;
  std::shared_ptr<home_lib_inventory::KitchenTable> table;
  std::shared_ptr<home_lib_inventory::LightSwitch> switch_left, switch_right;
  std::shared_ptr<home_lib_inventory::RecycleBin> bin;
  home_lib_inventory::LaundryBasketPtr laundry;
  engine::display::NodePtr darkness;
  // The one looping tool sound ("shower" or "tooth_brush"); 0 while free.
  int tool_channel = 0;
  // The store buttons the cabinet shows: "meds" beside it, "meds_1" where the potions would stand.
  bool meds_button = false, meds_1_button = false;

  void create(const engine::scene::SceneEvent& e) override;
  void add_scene_char(bool show, bool from_shop = false) override;
  void edit(bool on) override;
  home_lib_inventory::EditLayout edit_layout() const override;
  void on_end_shop_mode() override;
  // The back key: nothing unless loaded; loaded stays what the HUD answered.
  bool back_pressed();

  // ---- the room's operations ----
  void toggle_lamp(std::optional<bool> on = std::nullopt, bool quiet = false);
  void update_potions();
  void hide_table();
  void add_laundry(bool show);
  // The bin's x (content units) before it rises, kept clear of the basket.
  double bin_x() const;

  bool character_touch(const engine::TouchEvent& e);
  bool put_in_shower(bool dropped = false);
  bool put_on_toilet(bool has_to_go);
  void reset_character(std::optional<double> x = std::nullopt);
  void reset_eyes();

  bool friend_mode() const { return room && room->friend_mode; }
  CharacterPtr pet() const { return room ? room->character() : nullptr; }

 protected:
  void build(home_lib_inventory::Room& room) override;
  void built(home_lib_inventory::Room& room) override;
  bool shows_character() const override;

 private:
  bool washer_was_open_ = false;
  std::optional<bool> last_zone_;

  int variant_of(const std::string& key) const;
  void build_props(home_lib_inventory::Room& r);
  void build_tools(home_lib_inventory::Room& r);
  void build_lights(home_lib_inventory::Room& r);
  void restore_state();
  void start_laundry();

  // Handlers the props report to.
  bool floor_touch(const engine::TouchEvent& e);
  void toilet_flush_pressed();
  void toilet_flushed();
  bool toilet_touched(const engine::TouchEvent& e);
  void shower_began();
  void shower_moved(const engine::display::NodePtr& head);
  void shower_ended();
  bool bath_touched(const engine::TouchEvent& e);
  void shampoo_tapped(const engine::display::NodePtr& bottle);
  void cabinet_callback(const engine::display::NodePtr& door);
  void potion_eaten(int food_id);
  void mirror_opened(bool opened);
  void fur_began(const engine::display::NodePtr& b);
  void fur_moved(const engine::display::NodePtr& b);
  void fur_ended(const engine::display::NodePtr& b);
  void end_brushing();
  void teeth_began(const engine::display::NodePtr& g);
  void teeth_moved(const engine::display::NodePtr& g);
  void teeth_ended(const engine::display::NodePtr& g);
  void laundry_dragged(const engine::TouchEvent& e);
  void washer_callback();
  void stop_tool_sound();
  void clean_if_washed();
  // The bath's door shuts 150 ms from now (restarted by every call).
  void close_bath_door_soon();
  void move_to_front(const engine::display::NodePtr& node);
  void on_room_destroy();
  bool ill() const;
  bool urgent() const;
};

void register_home_bathroom(engine::scene::SceneManager& composer);

}  // namespace game::rooms
