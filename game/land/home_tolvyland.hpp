#pragma once
// The outdoor land, the fifth home room: a room of layers back, world, darkness and
// interface holding the sky, the sun switch and the world, with the pet put into the world.
#include <memory>

#include "game/land/land_world.hpp"
#include "game/rooms/room_scene.hpp"

namespace game::land {

class HomeTolvyland : public rooms::RoomScene {
 public:
  HomeTolvyland();
  bool is_loaded = false;

  void create(const engine::scene::SceneEvent& e) override;
  void show(const engine::scene::SceneEvent& e) override;
  void hide(const engine::scene::SceneEvent& e) override;
  void destroy(const engine::scene::SceneEvent& e) override;
  void add_scene_char(bool show, bool from_shop = false) override;
  void edit(bool on) override;
  void on_start_shop_mode() override;
  void on_end_shop_mode() override;
  std::string scene_name() const override { return "home_tolvyland"; }

  WorldPtr world() const;
  std::shared_ptr<SunSwitch> sun() const;
  // The land room's day state for every item that has one.
  void set_darkness(bool night, bool instant);
  void enable(bool on);
  // The pet's touch before its own handling; true when handled here.
  bool character_touch(const engine::TouchEvent& e);
  void back_pressed();

 protected:
  void build(home_lib_inventory::Room&) override {}

 private:
  void init_scene();
  void build_room();
  Json pickup();
  bool drop(lib_character::Character& pet, World& w);
  void change_button(bool on);
  void switch_place();
  bool offer_ship_ = true;
  std::shared_ptr<engine::display::Container> frame_;
  bool lift_ = false;
};

void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::land
