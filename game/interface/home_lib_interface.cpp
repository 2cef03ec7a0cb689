#include "game/interface/home_lib_interface.hpp"

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/state/lib_stats.hpp"

namespace home_lib_interface {

State& state() { return game::globals().module<State>(); }

void new_interface(std::shared_ptr<Interface> hud) {
  State& s = state();
  if (s.main_interface || !hud) return;
  s.main_interface = std::move(hud);
  lib_stats::fix_offline_stats();
  s.app_listener = game::globals().rt->on_app_event([](engine::AppEvent e) {
    if (e == engine::AppEvent::suspend) lib_stats::fix_offline_stats_onSystemEvent("applicationSuspend");
    else if (e == engine::AppEvent::resume) lib_stats::fix_offline_stats_onSystemEvent("applicationResume");
  });
}

void destroy_interface() {
  State& s = state();
  lib_stats::start_updating(false);
  if (s.app_listener) game::globals().rt->remove_app_listener(s.app_listener);
  s.app_listener = 0;
  s.main_interface.reset();
}

}  // namespace home_lib_interface
