#pragma once
// The scenes of the rooms folder: the home rooms, the bedroom, the school, the friend-visit transit and the stand-in rooms (last: only names nothing else registered), registered with the scene manager in one call.
#include "engine/fwd.hpp"

namespace game::rooms {

void register_rooms_scenes(engine::scene::SceneManager& composer);

}  // namespace game::rooms
