#pragma once
// What the rooms off the outdoor land share: the room-scene contract of the HUD (its arrows
// hidden while inside, the scene shown and logged, the back key), the door that leads back to
// the land, and the floor that sends the pet walking.
#include <functional>
#include <string>

#include "game/rooms/room_scene.hpp"

namespace game::leisure_room {

class LeisureRoom : public rooms::RoomScene {
 public:
  using rooms::RoomScene::RoomScene;
  void show(const engine::scene::SceneEvent& e) override;
  void hide(const engine::scene::SceneEvent& e) override;
  // Closes the door before the editor opens.
  void edit(bool on) override;
  // Hides (on) or shows the HUD's room arrows.
  void set_interface(bool on);
  // The back key, honoured only while the room is on show.
  void back_key();
  // The scene's create: a new room in a new frame (the scene's build, the framework's
  // on_create, then `built`); `ending` runs when the room is destroyed, before the framework's
  // clean-up; `placed` once the room lies in its frame. Then the pet (unless a shop is open),
  // the developer's zoom, the back key and the way home.
  void open_room(std::function<void()> built, std::function<void()> ending, std::function<void()> placed = nullptr);

 protected:
  // The door item's key ("door_left", "door_right").
  virtual std::string door_key() const = 0;
  // Runs once the HUD is up, before the room is shown.
  virtual void on_show() {}
  virtual void on_hidden() {}
};

// The door's callback: 100 ms after a tap, the HUD's route to the land. A second tap within the
// 100 ms replaces the first, so the room is left once.
std::function<void(bool)> door_to_land(home_lib_inventory::Room& room);
// A floor touch: the pet walks to it when it may and the touch lies at or below `min_y`.
void walk_on_floor(home_lib_inventory::Room& room, const engine::TouchEvent& e, double min_y);

}  // namespace game::leisure_room
