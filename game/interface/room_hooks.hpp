#pragma once
// What the HUD asks of the room on screen, so that the interface reaches a room through this
// small interface and never through the room framework itself: the pet put back, the furniture
// editor on and off, the shop mode's start and end, where the back button leads from the room,
// and a stored variant put on one of its items. The room scene (room_scene.hpp) implements it.
#include <string>

#include <nlohmann/json.hpp>

namespace game::rooms {

class RoomHooks {
 public:
  virtual ~RoomHooks() = default;
  // Removes the pet and, with show, makes a new one at the room's starting place.
  virtual void add_scene_char(bool show, bool from_shop = false) = 0;
  // Furniture editing on or off.
  virtual void edit(bool on) = 0;
  virtual void on_start_shop_mode() = 0;
  virtual void on_end_shop_mode() = 0;
  // Where the HUD's back button leads from the room: a scene name, or a record with a name.
  virtual const nlohmann::json& back_scene_data() const = 0;
  // Puts the variant on the room's item of that name; false when the room has no such item.
  virtual bool show_item_variant(const std::string& item, int variant) = 0;
};

}  // namespace game::rooms
