#pragma once
#include "engine/core/app_identity.hpp"

namespace game {
// The game's name and version as the window title and the banner show them.
const char* game_name();
const char* game_version();
// The names the engine uses for the game: its folders, system information and user agent.
engine::AppIdentity app_identity();
}  // namespace game
