#include "game/core/hud_hooks.hpp"

#include "game/core/globals.hpp"

namespace game::hud_hooks {

Hooks& hooks() { return globals().module<Hooks>(); }

bool shop_mode() { return hooks().shop_mode && hooks().shop_mode(); }
bool edit_mode() { return hooks().edit_mode && hooks().edit_mode(); }
bool present() { return hooks().present && hooks().present(); }

}  // namespace game::hud_hooks
