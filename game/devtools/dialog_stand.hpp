#pragma once
// A developer's stand for the HUD's dialogs: the living room's picture with the HUD over it
// and a strip of small named buttons, one per dialog, so every dialog can be opened, looked at
// and scripted ("dialog_stand"; `tap @stand_rate`, `tap @stand_locked`, ...).
#include "engine/scene/scene_manager.hpp"

namespace game::dialog_stand {

void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::dialog_stand
