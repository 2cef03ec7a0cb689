/*
 * Hands out the developer hooks record kept in the running game's globals.
 */
#include "game/core/dev_hooks.hpp"

#include "game/core/globals.hpp"

namespace game::dev_hooks {

Hooks& hooks() { return globals().module<Hooks>(); }

}  // namespace game::dev_hooks
