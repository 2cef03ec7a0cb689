#include "game/devtools/cf_debug_lib.hpp"

#include "engine/core/log.hpp"
#include "game/core/globals.hpp"

namespace game::cf_debug_lib {
namespace {
struct State {
  bool loaded = false;
};
}  // namespace
void load() {
  game::globals().module<State>().loaded = true;
  engine::log::always("CF_DEBUG", "debug panel loaded");
}
bool loaded() { return game::globals().module<State>().loaded; }
}  // namespace game::cf_debug_lib
