#pragma once
// The living room's bird: the animals' animation object in sequences mode, driven by actions
// on "bird_animation_event". Its skeleton and skins are the globe-trotters bird's; its clip-id
// and sequence tables live with the living room. The room keeps its moods and flights in the
// fields below (see HomeLivingroom::bird_action).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/input/input.hpp"
#include "game/character/lib_object_spine.hpp"

namespace game::home_lib_inventory {

using Json = nlohmann::json;

inline constexpr const char* kBirdImages = "images/minigames/minigame_globe_trotters/bird/";

class Bird : public lib_object_spine::SpineObject {
 public:
  int id = 1;
  std::string def_name = "livingroom_bird";  // the catalogue rows the editor steps through
  std::string curr_skin_name = "1";
  bool enabled = false;
  std::function<void(const engine::TouchEvent&)> callback;
  std::weak_ptr<engine::display::Group> particles_layer;

  // Kept by the living room.
  int destination = 1;  // place in the flight point list where the bird sits or is heading
  bool is_flying = false, is_sleeping = false, is_cold = false, is_sad = false, shop_mode = false;
  int is_cold_cnt = 0;
  std::optional<double> last_visit;  // seconds of the previous visit, used by the first settle
  std::function<void(bool on)> on_edit_mode;

  // Takes variant `id`: its catalogue skin becomes the image folder and the skeleton's skin.
  void set(int id);
  void enable(bool on) { enabled = on; }
  // Not handled while disabled, so the touch falls through; otherwise "began" calls back.
  bool touch(const engine::TouchEvent& e);
};
using BirdPtr = std::shared_ptr<Bird>;

// The image of attachment `name` for the skin folder `skin`: "legs" and "eyes_on" from "0/",
// a name with "/" as its second character as it is, anything else from the skin's folder.
std::string bird_image(const std::string& name, const std::string& skin);
// The skin a variant of the catalogue's `livingroom_bird` names ("1" without a row).
std::string bird_skin(int id);

// params: id (1), x, y. The bird goes into `group`; its feathers into `particles_layer` (or
// its parent). Without a callback it takes no touches.
BirdPtr new_bird(const Json& params, engine::display::Group* group, engine::display::GroupPtr particles_layer = nullptr,
                 std::function<void(const engine::TouchEvent&)> callback = nullptr);

}  // namespace game::home_lib_inventory
