#pragma once
// The fleas treatment room (`hospital_fleas_room`): the magnifier is dragged onto the pet to
// open the fleas game; once it closes cured, the pet is bathed. The player holds the shower
// over it until the bath is full, a glass table brings the shampoo, the bottle is dragged onto
// the pet and pours, and a few seconds later the pet jumps out of the bath cured.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/sprite.hpp"
#include "game/hospital/hospital_treatment.hpp"

namespace game::hospital {

class FleasRoom;

// The bath: the tub's back, the water and (during the bath) the pet in "back"; the tub's front
// and the shower head in "front".
class FleasBath : public lib_object::LibObject {
 public:
  std::weak_ptr<FleasRoom> room;
  bool active = false;      // the water runs
  bool is_parking = false;  // the shower head glides home (and, once the bottle has gone, for good)
  bool parked_for_good = false;
  GroupPtr shower_group;
  NodePtr water_surface;
  std::shared_ptr<engine::display::Sprite> water;  // the running water under the head
  double end_y = -32;
  bool full() const;
  // Water on or off; with no argument only the water drops are made sure of.
  void activate(std::optional<bool> on = std::nullopt);
  void park();
  bool shower_touch(const engine::TouchEvent& e);

 private:
  double grab_dx_ = 0, grab_dy_ = 0;
  int touch_id_ = -1;
};

class FleasRoom : public TreatmentRoom {
 public:
  FleasRoom();
  bool bath_started = false;  // the after-care has begun: the shower answers
  bool bottle_done = false;
  bool jumped = false;
  int loop_channel = 0;  // the room's one looping sound ("shower" or "fleas_shampoo")
  std::shared_ptr<FleasBath> bath;

  void build() override;
  void hand_over() override;
  void after_care() override;

  // The magnifier's touches; true when it snapped onto the pet.
  bool magnifier_touch(const engine::TouchEvent& e);
  bool magnifier_snapped = false;
  // The point the magnifier snaps to: 10 right of and 75 above the pet.
  void tool_target(double& x, double& y) const;

  void char_to_bath();
  void add_table(double x, double y);
  void hide_table();
  void add_shampoo(double x, double y);
  bool shampoo_touch(const engine::TouchEvent& e);
  // True when the bottle's pour point is close enough to the pet.
  bool bottle_at_pet() const;
  void pour();
  void jump_out();
  void play_loop(const std::string& name);
  void stop_loop();
  bool loop_playing() const { return loop_channel > 0; }
  void pet_clip(const std::string& action, int id = 1);
  void destroy() override;

 private:
  double grab_dx_ = 0, grab_dy_ = 0;
  int tool_touch_ = -1;
  double work_x_ = 0, work_y_ = 0;
  double shampoo_rest_x_ = 0, shampoo_rest_y_ = 0;
  int bottle_touch_ = -1;
  std::uint64_t event_listener_ = 0;
  std::shared_ptr<std::function<void(std::size_t)>> hint_step_;
};

void register_fleas_scenes(engine::scene::SceneManager& composer);

}  // namespace game::hospital
