#pragma once
#include "engine/core/app_identity.hpp"

namespace game {
// Whether this is a debug build: the developer tools do their work only there.
#ifdef NDEBUG
inline constexpr bool k_debug_build = false;
#else
inline constexpr bool k_debug_build = true;
#endif

// The game's name and version as the window title and the banner show them.
const char* game_name();
const char* game_version();
// The names the engine uses for the game: its folders, system information and user agent.
engine::AppIdentity app_identity();
}  // namespace game
