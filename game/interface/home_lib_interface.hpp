#pragma once
// The HUD module. Until the HUD itself is built, the HUD object holds only its lifecycle:
// made by the first room, it applies the offline catch-up once and refreshes on resume. The
// in-game interface derives the real HUD from `Interface`.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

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

}  // namespace game::home_lib_interface
