#include "engine/native/idle_timer.hpp"

#include <SDL.h>

namespace engine::native {

namespace {
// Only a running video subsystem has a screen saver to hold off.
void apply(bool on) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  if (on) SDL_EnableScreenSaver();
  else SDL_DisableScreenSaver();
}
}  // namespace

IdleTimer::~IdleTimer() {
  if (!enabled_) apply(true);
}

void IdleTimer::set_enabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  apply(on);
}

}  // namespace engine::native
