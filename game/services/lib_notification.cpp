#include "game/services/lib_notification.hpp"

#include "game/core/globals.hpp"
#include "game/core/settings.hpp"

namespace game::lib_notification {
namespace {
struct State {
  bool initialised = false;
};
}  // namespace

bool is_loaded() { return settings::flag(globals().zerilo_settings, "push_notifications"); }

bool init() {
  auto& s = globals().module<State>();
  s.initialised = true;
  globals().notifications_init_blocked = false;
  return s.initialised;
}

}  // namespace game::lib_notification
