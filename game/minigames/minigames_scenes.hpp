#pragma once
// The scenes of the mini-games: the two menus, the frame's own scenes and every game, registered with the scene manager in one call.
#include "engine/fwd.hpp"

namespace game::minigames {

void register_minigames_scenes(engine::scene::SceneManager& composer);

}  // namespace game::minigames
