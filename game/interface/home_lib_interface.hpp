#pragma once
// The HUD module as the application core sees it: the HUD object while one exists. The
// in-game interface fills in the HUD itself; the core only asks it for the rate dialog.
#include <functional>
#include <memory>

namespace game::home_lib_interface {

class HudObject {
 public:
  virtual ~HudObject() = default;
  // Opens (on true) or closes the rate popup; the handler gets 1 (rate) or 2 (not now).
  virtual void show_rate_dialog(bool on, std::function<void(int answer)> handler) = 0;
};

// The HUD object while one exists; empty until the first room builds it. Kept in the
// globals record.
std::shared_ptr<HudObject>& main_interface();

}  // namespace game::home_lib_interface
