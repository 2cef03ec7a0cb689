#pragma once
// The HUD module as the game state store needs it: the HUD object while one exists, and its
// teardown. The HUD itself (its bars, shops and dialogs) is built on this.
#include <cstdint>
#include <memory>

namespace home_lib_interface {

class Interface {
 public:
  virtual ~Interface() = default;
  // Destroys an open start-up dialog; with on true builds it again.
  virtual void show_startup_dialog(bool on) = 0;
};

struct State {
  std::shared_ptr<Interface> main_interface;  // absent until a room builds the HUD
  std::uint64_t app_listener = 0;
};

State& state();
// Makes `hud` the HUD object when none exists: catches the needs up once and forwards every
// application event to the store's catch-up.
void new_interface(std::shared_ptr<Interface> hud);
// Stops the needs tick, drops the HUD's listeners and the HUD object. Safe without a HUD.
void destroy_interface();

}  // namespace home_lib_interface
