#pragma once
// What the modules below the HUD ask of it: whether a shop or the editor is open, and the few
// calls they make on it (a challenge's mark, the achievement and startup popups, the HUD taken
// down for a restart). The HUD registers them when it is made or its scenes are registered;
// while nothing is registered a call does nothing and a question answers no.
#include <functional>

namespace game::hud_hooks {

struct Hooks {
  // Whether a shop or the furniture editor is open over the room.
  std::function<bool()> shop_mode;
  // Whether the furniture editor is on, or is carried into the next room.
  std::function<bool()> edit_mode;
  // Whether a HUD stands.
  std::function<bool()> present;
  // The daily challenge's button shows its "!" mark.
  std::function<void()> challenge_exclamation;
  // The challenge popup opens when it falls due (forced: even over the usual guards).
  std::function<void(bool forced)> check_show_challenge;
  // The achievement popup opens when one falls due.
  std::function<void()> check_show_achievement;
  // The achievements overlay opens.
  std::function<void(bool from_settings)> show_achievements;
  // The HUD is taken down (the game restarts under it).
  std::function<void()> destroy;
  // The startup dialog opens; false when there is no HUD to open it yet.
  std::function<bool(bool reset)> show_startup_dialog;
};

// The running game's hooks (a member of its globals, so each test starts with none).
Hooks& hooks();

// The questions and calls, each safe while its hook is empty.
bool shop_mode();
bool edit_mode();
bool present();

}  // namespace game::hud_hooks
