#pragma once
// The HUD module. Until the HUD itself is built, the HUD object holds only its lifecycle:
// made by the first room, it applies the offline catch-up once and refreshes on resume. The
// in-game interface derives the real HUD from `Interface`.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace game::home_lib_interface {

class Interface {
 public:
  virtual ~Interface() = default;
  int refreshes = 0;        // times the HUD refreshed its bars and counters
  int startup_dialogs = 0;  // times the start-up dialog was built
  // Destroys an open start-up dialog; with on true builds it again.
  virtual void show_startup_dialog(bool on) { startup_dialogs += on ? 1 : 0; }
  // Opens (on true) or closes the rate popup; the handler gets 1 (rate) or 2 (not now).
  // The stand-in HUD has no popups: it opens nothing and never calls the handler.
  virtual void show_rate_dialog(bool /*on*/, std::function<void(int answer)> /*handler*/) {}

  // Enables or disables every HUD item; hides the shop buttons; shows or hides the whole HUD.
  bool enabled = true;
  bool shop_buttons_hidden = false;
  bool isVisible = true;
  virtual void enable(bool on) { enabled = on; }
  virtual void hide_shop_buttons() { shop_buttons_hidden = true; }
  // Runs a HUD button press {name, which, mode, scene_name, ...}. The stand-in knows the
  // home ring's "button_prev" and "button_next".
  virtual void _button_handler(const nlohmann::json& target);
};
using HudObject = Interface;

// The HUD object while one exists; empty until the first room builds it.
std::shared_ptr<Interface>& main_interface();
// Whether a shop is open over the room; false until the HUD has shops.
bool& shop_mode();
// Makes the HUD when there is none (and applies the offline catch-up once).
std::shared_ptr<Interface> new_interface(const nlohmann::json& params = nlohmann::json::object());
// Stops the needs tick and removes the HUD; safe without one.
void destroy_interface();
// The rooms pass the device back key here.
void onBackButtonPressed();

// The HUD's fields the rooms read.
struct Fields {
  bool shop_mode = false;       // a shop or the furniture edit mode is open over the scene
  bool edit_mode = false;       // furniture edit mode is on
  bool keep_edit_mode = false;  // edit mode carried into the next room
  int scene_direction = 1;      // +1 or -1: the direction of the last room change
};
Fields& fields();
// Room scene name -> its place in the home ring (bathroom, kitchen, living room, bedroom, land).
const std::map<std::string, int>& scenes_num_def();
// Enables or disables every HUD item when the HUD exists.
void enable_interface(bool on);

}  // namespace game::home_lib_interface
