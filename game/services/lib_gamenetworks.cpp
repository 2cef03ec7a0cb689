#include "game/services/lib_gamenetworks.hpp"

#include "engine/core/log.hpp"
#include "game/core/globals.hpp"

namespace lib_gamenetworks {

State& state() { return game::globals().module<State>(); }

void get_achievements() {
  if (game::globals().zerilo_settings.value("is_gpgs_platform", false) != true) return;
  if (state().request_achievements) state().request_achievements();
  else engine::log::debug("GAMENETWORKS", "no game-services back end; achievements not requested");
}

}  // namespace lib_gamenetworks

namespace lib_icloud {

State& state() { return game::globals().module<State>(); }

}  // namespace lib_icloud
