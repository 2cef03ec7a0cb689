#pragma once
namespace game {
// The game's name and version as the window title and the banner show them.
const char* game_name();
const char* game_version();
}  // namespace game
