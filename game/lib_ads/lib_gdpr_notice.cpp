#include "game/lib_ads/lib_gdpr_notice.hpp"

#include "engine/core/log.hpp"
#include "game/core/globals.hpp"

namespace game::lib_gdpr_notice {
namespace {
struct State {
  bool started = false;
};
}  // namespace

void start() {
  auto& s = globals().module<State>();
  if (s.started) return;
  s.started = true;
  engine::log::debug("LIB_GDPR_NOTICE", "started; no notice to show");
}

bool started() { return globals().module<State>().started; }

}  // namespace game::lib_gdpr_notice
