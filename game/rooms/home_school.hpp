#pragma once
// The school: nine trick posters beside a blackboard. A poster touched prepares the pet to
// listen for that trick and draws on the blackboard how to give it; the player double taps
// the pet and makes the gesture. Around it: books and instruments that hop, a sponge that
// wipes the blackboard, a flower that can be plucked, a clock, a door to the outdoors.
#include <memory>
#include <optional>
#include <string>

#include "game/rooms/room_scene.hpp"

namespace game::rooms {

class HomeSchool : public RoomScene, public std::enable_shared_from_this<HomeSchool> {
 public:
  HomeSchool();

  void create(const engine::scene::SceneEvent& e) override;
  void add_scene_char(bool show, bool from_shop = false) override;
  void edit(bool on) override;
  void on_start_shop_mode() override;
  void on_end_shop_mode() override {}
  std::string scene_name() const override { return "home_school"; }

  // ---- the room's operations ----
  void hint_posters(bool on);
  void show_command_hint(int poster);
  // Makes a decoration hop; nothing while it hops or when its row has no action.
  void animate(const engine::display::NodePtr& item);
  void school_item_touch(const std::string& action, const std::string& sound = "");
  void reset_eyes();
  void reset_character(const Json& pos = Json::object());
  // The touch on a poster or a decoration (the room's table listener).
  bool touch(const engine::display::NodePtr& item, const engine::TouchEvent& e);
  // The first poster whose on-screen bounds hold the touch, or none.
  engine::display::NodePtr find_poster(const engine::TouchEvent& e) const;
  // The sponge moved to (x, y) on the screen: wipes the hint when inside it.
  void sponge_moved(double x, double y);
  void make_flower(bool silent);
  void pluck_flower();

  // The command each poster teaches (poster n at n - 1).
  static const std::vector<int>& poster_commands();

 protected:
  void build(home_lib_inventory::Room& room) override;
  bool hides_room_arrows() const override { return true; }

 private:
  void build_items(home_lib_inventory::Room& room);
  void prepare_lesson(const engine::display::NodePtr& poster);
  CharacterPtr pet() const;
  // Where the camera and the pet start in the view the window gives.
  struct Start {
    double camera, pet;
    double posters = 0;  // how far the posters' grid stands right of its place
  };
  Start start_view() const;
  void move_posters(double dx);
  double pet_x_ = 0;
  double posters_dx_ = 0;
};

void register_home_school(engine::scene::SceneManager& composer);

}  // namespace game::rooms
