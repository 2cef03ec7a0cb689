#include "game/lib_ads/lib_cmp.hpp"

#include "engine/core/log.hpp"
#include "game/core/globals.hpp"

namespace game::lib_cmp {
namespace {
struct State {
  int inits = 0;
};
}  // namespace

void init(const InitOptions& options) {
  ++globals().module<State>().inits;
  engine::log::debug("LIB_CMP", "consent manager started; nobody is subject to the consent rules here");
  if (options.callback) options.callback({{"subject", false}, {"shown", false}});
}

int init_count() { return globals().module<State>().inits; }

}  // namespace game::lib_cmp
