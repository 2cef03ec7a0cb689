#include "game/services/lib_daily_challenge_def.hpp"

#include "game/core/globals.hpp"

namespace game::lib_daily_challenge_def {
namespace {
struct State {
  int fixes = 0;
};
}  // namespace
void fix_minigame_levels() { ++game::globals().module<State>().fixes; }
int fixes() { return game::globals().module<State>().fixes; }
}  // namespace game::lib_daily_challenge_def
