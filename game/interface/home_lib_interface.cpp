#include "game/interface/home_lib_interface.hpp"

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_interface {
namespace {
engine::log::Logger LOG{"HOME_LIB_INTERFACE"};
struct State {
  std::shared_ptr<Interface> hud;
  std::uint64_t app_listener = 0, update_listener = 0;
  bool shop_mode = false;
};
State& state() { return game::globals().module<State>(); }
}  // namespace

std::shared_ptr<Interface>& main_interface() { return state().hud; }

bool& shop_mode() { return state().shop_mode; }

std::shared_ptr<Interface> new_interface(const nlohmann::json&) {
  State& s = state();
  if (s.hud) return s.hud;
  s.hud = std::make_shared<Interface>();
  lib_stats::fix_offline_stats();
  game::globals().utils.show_rate_dialog = [](std::function<void(int)> handler) {
    if (state().hud) state().hud->show_rate_dialog(true, std::move(handler));
  };
  auto& rt = *game::globals().rt;
  // The store follows suspend and resume itself; the HUD refreshes after a resume.
  s.app_listener = rt.on_app_event([](engine::AppEvent e) {
    if (e == engine::AppEvent::resume && state().hud) state().hud->refreshes++;
  });
  s.update_listener = rt.bus().add("update_interface", [](nlohmann::json&) {
    if (state().hud) state().hud->refreshes++;
  });
  return s.hud;
}

void destroy_interface() {
  State& s = state();
  if (!s.hud) return;
  lib_stats::start_updating(false);
  auto& rt = *game::globals().rt;
  rt.remove_app_listener(s.app_listener);
  rt.bus().remove(s.update_listener);
  s.app_listener = s.update_listener = 0;
  game::globals().utils.show_rate_dialog = nullptr;
  s.hud.reset();
}

void onBackButtonPressed() { LOG("back key: no popup is open"); }

}  // namespace game::home_lib_interface
