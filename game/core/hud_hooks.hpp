#pragma once
// What the modules below the HUD ask of it: whether a shop or the editor is open, and the few
// calls they make on it (a challenge's mark, the achievement and startup popups, the HUD taken
// down for a restart, the pet's wishes pressing its buttons and opening its gates). The HUD
// registers them once, when its scenes are registered or it is first reached; while nothing is
// registered a call does nothing and a question answers no.
#include <functional>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>

namespace game::lib_object {
class LibObject;
}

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
  // A HUD button's action runs as if the button were pressed ({"name", "which", ...}).
  std::function<void(const nlohmann::json& target)> press;
  // The HUD is hidden (a wish leaves for a scene that shows none).
  std::function<void()> hide;
  // The grow-timer dialog opens with its parameters; `paid` runs once the wait is bought off.
  std::function<void(const nlohmann::json& params, std::function<void()> paid)> show_grow_timer_dialog;
  // The tiredness gate before a mini-game: `go` runs at once or once a potion is taken; an
  // `owner` destroyed first cancels the potion's video reward.
  std::function<void(std::function<void()> go, std::shared_ptr<lib_object::LibObject> owner)> check_can_play_minigame;
  // The lowest content y of the coins and diamonds counters on show; none while none shows.
  std::function<std::optional<double>()> counters_bottom;
};

// The running game's hooks (a member of its globals, so each test starts with none).
Hooks& hooks();

// The questions and calls, each safe while its hook is empty.
bool shop_mode();
bool edit_mode();
bool present();
// The calls of the pet's wishes; each answers false, having done nothing, while no HUD stands.
bool press(const nlohmann::json& target);
bool hide();
bool show_grow_timer_dialog(const nlohmann::json& params, std::function<void()> paid);
bool check_can_play_minigame(std::function<void()> go, std::shared_ptr<lib_object::LibObject> owner);
std::optional<double> counters_bottom();

}  // namespace game::hud_hooks
