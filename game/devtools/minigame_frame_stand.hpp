#pragma once
// A developer's stand for the mini-game frame: a scene with the golf game's frame over a
// still play field, so the top bar, the pause popup, the continue offer and the game-over panel
// can be looked at and scripted ("minigame_frame_stand"; `tap @stand_score`, `tap @stand_lose`).
#include "engine/scene/scene_manager.hpp"

namespace game::minigame_frame_stand {

void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::minigame_frame_stand
