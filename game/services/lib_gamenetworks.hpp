#pragma once
// The game-services facade as the game state store needs it: reloading the achievements
// after a restart, and on iOS the iCloud connection flag and the owned-items sync. The back
// ends (Play Games, iCloud) fill these in; without one every call does nothing.
#include <functional>

namespace lib_gamenetworks {

struct State {
  // The back end's achievements request; unset on builds without Play Games.
  std::function<void()> request_achievements;
};

State& state();
// On builds with Play Games (setting is_gpgs_platform) asks the back end for the player's
// achievements; otherwise does nothing.
void get_achievements();

}  // namespace lib_gamenetworks

namespace lib_icloud {

struct State {
  bool is_connected = false;
};

State& state();

}  // namespace lib_icloud
