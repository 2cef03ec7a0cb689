#pragma once
// The gym's props: the wall mirror with a live reflection of the pet, and the four machines
// (squat machine, weights rack, exercise bike, half-ball) that draw themselves and hide the
// parts the pet's exercise clip draws while the pet is on them.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/character/lib_character.hpp"
#include "game/rooms/layered_prop.hpp"

namespace game::home_lib_inventory {

class GymMirror : public LayeredProp {
 public:
  GymMirror(Json params, engine::display::Group* group, std::function<bool(const engine::TouchEvent&)> callback);
  std::weak_ptr<lib_character::Character> character_handle;
  engine::display::Group* character_parent = nullptr;
  std::function<bool(const engine::TouchEvent&)> callback;

  // Builds (on, with a pet) or removes the reflection: a second pet that copies the first.
  void add_reflection(bool on, const lib_character::CharacterPtr& character);
  // Copies the pet's place, facing, tilt and gaze onto the reflection (late in each frame).
  void lateUpdate();
  void start(bool on);
  void destroy() override;

 private:
  std::uint64_t late_listener_ = 0, touch_listener_ = 0;
};
using GymMirrorPtr = std::shared_ptr<GymMirror>;

class GymMachine : public LayeredProp {
 public:
  using LayeredProp::LayeredProp;
  std::string machine;  // "squat_machine", "hand_weights", "room_bicycle", "halfball"
  // The pet got on (true) or off the machine: the parts its clip draws hide or show.
  void on_add_character(bool on, const lib_character::CharacterPtr& pet = nullptr);
  // The half-ball: upright and its shadow centred, at once or over 1000 ms.
  void reset(bool instant);
};
using GymMachinePtr = std::shared_ptr<GymMachine>;

// params: x, y, id, def (a room def set), def_name (default "gym_mirror"), mask on the row.
GymMirrorPtr new_gym_mirror(Json params, engine::display::Group* group = nullptr,
                            std::function<bool(const engine::TouchEvent&)> callback = nullptr);
GymMachinePtr new_squat_machine(Json params, engine::display::Group* group = nullptr);
GymMachinePtr new_hand_weights(Json params, engine::display::Group* group = nullptr);
GymMachinePtr new_room_bicycle(Json params, engine::display::Group* group = nullptr);
GymMachinePtr new_halfball(Json params, engine::display::Group* group = nullptr);

}  // namespace game::home_lib_inventory
