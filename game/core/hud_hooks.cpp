/*
 * Guards the calls that lower modules make on the HUD. The hooks live in the current globals
 * record, so a record must be set first. Calling an empty std::function throws, so each wrapper
 * tests its slot before using it, and the actions also need present() to answer true.
 */
#include "game/core/hud_hooks.hpp"

#include "game/core/globals.hpp"

namespace game::hud_hooks {

Hooks& hooks() { return globals().module<Hooks>(); }

bool shop_mode() { return hooks().shop_mode && hooks().shop_mode(); }
bool edit_mode() { return hooks().edit_mode && hooks().edit_mode(); }
bool present() { return hooks().present && hooks().present(); }

bool press(const nlohmann::json& target) {
  if (!present() || !hooks().press) return false;
  hooks().press(target);
  return true;
}

bool hide() {
  if (!present() || !hooks().hide) return false;
  hooks().hide();
  return true;
}

// On false, paid is dropped without being run, so the caller has to carry on by itself.
bool show_grow_timer_dialog(const nlohmann::json& params, std::function<void()> paid) {
  if (!present() || !hooks().show_grow_timer_dialog) return false;
  hooks().show_grow_timer_dialog(params, std::move(paid));
  return true;
}

bool check_can_play_minigame(std::function<void()> go, std::shared_ptr<lib_object::LibObject> owner) {
  if (!present() || !hooks().check_can_play_minigame) return false;
  hooks().check_can_play_minigame(std::move(go), std::move(owner));
  return true;
}

// None stands both for no HUD and for a HUD that shows no counters.
std::optional<double> counters_bottom() {
  if (!present() || !hooks().counters_bottom) return std::nullopt;
  return hooks().counters_bottom();
}

}  // namespace game::hud_hooks
