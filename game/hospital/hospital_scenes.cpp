/*
 * Hands one scene manager to the reception, fleas, leg, stomach and treatment-room registration
 * functions in turn, so callers need a single call before they open a hospital scene by name.
 */
#include "game/hospital/hospital_scenes.hpp"

#include "engine/scene/scene_manager.hpp"
#include "game/hospital/home_hospital_reception.hpp"
#include "game/hospital/hospital_fleas_room.hpp"
#include "game/hospital/hospital_leg.hpp"
#include "game/hospital/hospital_rooms.hpp"
#include "game/hospital/hospital_stomach.hpp"

namespace game::hospital {

void register_hospital_scenes(engine::scene::SceneManager& composer) {
  register_scenes(composer);
  register_fleas_scenes(composer);
  register_leg_scenes(composer);
  register_stomach_scenes(composer);
  register_treatment_rooms(composer);
}

}  // namespace game::hospital
