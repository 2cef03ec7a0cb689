/*
 * Supplies the fixed name, version and identity strings as plain functions.
 */
#include "game/core/build_info.hpp"

namespace game {
const char* game_name() { return "Tolvy"; }
const char* game_version() { return "0.1.0"; }
engine::AppIdentity app_identity() { return {game_name(), "tolvy"}; }
}  // namespace game
