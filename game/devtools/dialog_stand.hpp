#pragma once
// A developer's stand for the HUD's dialogs: the living room's picture with the HUD over it
// and a strip of small named buttons, one per dialog, so every dialog can be opened, looked at
// and scripted ("dialog_stand"; `tap @stand_rate`, `tap @stand_locked`, ...).
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/scene_manager.hpp"

namespace game::dialog_stand {

void register_scene(engine::scene::SceneManager& composer);
// The stand's dialogs: each button's name and what it opens (through the HUD on screen).
const std::vector<std::pair<std::string, std::function<void()>>>& stand_dialogs();

}  // namespace game::dialog_stand
