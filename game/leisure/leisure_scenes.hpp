#pragma once
// The scenes of the leisure rooms: the gallery, the gym, the disco and the music room, registered with the scene manager in one call.
#include "engine/fwd.hpp"

namespace game::leisure {

void register_leisure_scenes(engine::scene::SceneManager& composer);

}  // namespace game::leisure
