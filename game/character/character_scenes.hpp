#pragma once
// The scenes of the pet's folder: its clip viewer, registered with the scene manager in one call.
#include "engine/fwd.hpp"

namespace game::lib_character {

void register_character_scenes(engine::scene::SceneManager& composer);

}  // namespace game::lib_character
