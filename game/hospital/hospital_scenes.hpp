#pragma once
// The scenes of the hospital: the reception, the treatments and their rooms, registered with the scene manager in one call.
#include "engine/fwd.hpp"

namespace game::hospital {

void register_hospital_scenes(engine::scene::SceneManager& composer);

}  // namespace game::hospital
