#include "game/lib_ads/lib_singular.hpp"

#include "engine/core/log.hpp"
#include "game/core/globals.hpp"

namespace game::lib_singular {
namespace {
struct State {
  bool started = false;
};
}  // namespace
void init() {
  game::globals().module<State>().started = true;
  engine::log::debug("LIB_SINGULAR", "attribution started (no service on this platform)");
}
bool started() { return game::globals().module<State>().started; }
}  // namespace game::lib_singular
