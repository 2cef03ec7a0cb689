#include "game/services/lib_icloud.hpp"

#include "game/core/globals.hpp"

namespace game::lib_icloud {

State& state() { return game::globals().module<State>(); }

}  // namespace game::lib_icloud
