#pragma once
// At start-up on Google Play builds: was the game database brought back by the system's
// automatic backup (a reinstall, a new device)? Then the player chooses between the restored
// game and a new one in a popup. Runs before the session and the store are loaded.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/input/input.hpp"
#include "game/core/lib_object.hpp"

namespace game::lib_restore_backup {

// The restore popup: a dim that lets touches through, a framed box with the question and two
// summary panels side by side (the new game and the stored one), each with its level, coins
// and diamonds and a button. It takes presses once it has grown in.
class RestorePopup : public game::lib_object::LibObject {
 public:
  // `choose` gets true for a new game, false to keep the stored one.
  RestorePopup(const nlohmann::json& table, const nlohmann::json& new_game, const nlohmann::json& stored_game,
               std::function<void(bool new_game)> choose);
  void start();
  bool accepting = false;   // presses count (after the grow-in, before a choice)
  double label_scale = 1;   // both buttons' labels are drawn at this scale
  std::function<void(bool)> choose;

 // The text of a language key, trimmed; the fallback when the table lacks it.
  static std::string text_field(const nlohmann::json& table, const char* key, const std::string& fallback);

 private:
  void panel(const std::string& key, double x, const nlohmann::json& game, const std::string& label, bool new_game);
  void value_pill(engine::display::Group& parent, const std::string& key, const engine::display::NodePtr& icon,
                  const std::string& value, double y);
  engine::display::NodePtr button(const std::string& key, const std::string& label);
  bool button_touch(const engine::display::NodePtr& button, bool new_game, const engine::TouchEvent& e);
  std::string level_label_;
};

struct State {
  std::string font_name = "OpenSans-Bold.ttf";
  std::shared_ptr<RestorePopup> popup;  // while it is shown
  // The debug aid's button that writes the marker (see `test`).
  engine::display::NodePtr button_create_test_file;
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
// A debug aid nothing in the game calls: a "Create" button on the screen that writes the
// first-run marker when released.
void test();
// The pet figure of the fur colour (1 to 11) at the popup's scale; nothing for another colour.
engine::display::NodePtr new_pet_figure(const nlohmann::json& colour);
// The newest game-state document stored in "tolvy.db", or null.
nlohmann::json read_stored_document();

}  // namespace game::lib_restore_backup
