#pragma once
// At start-up on Google Play builds: was the game database brought back by the system's
// automatic backup (a reinstall, a new device)? Then the player chooses between the restored
// game and a new one in a popup. Runs before the session and the store are loaded.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/native/alert.hpp"

namespace game::lib_restore_backup {

struct State {
  std::string font_name = "OpenSans-Bold.ttf";
  // The alerts the popup is shown on, once it was shown.
  engine::native::Alerts* alerts = nullptr;
  engine::native::AlertId popup = 0;
};

State& state();

// Calls `callback` exactly once: at once, or after the player's choice in the popup.
void check(std::function<void()> callback);
// True when the first-run marker "app_state.json" is not present.
bool is_first_run();
// Writes the first-run marker with the current time.
void create_first_run_file();
// Prints the event's type as a debug line.
void system(const nlohmann::json& event);
// The newest game-state document stored in "tolvy.db", or null.
nlohmann::json read_stored_document();

}  // namespace game::lib_restore_backup
