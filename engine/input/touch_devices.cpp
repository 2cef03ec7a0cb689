/*
 * Fetches the runtime's touch-device record and fills its count from SDL, without asking SDL when
 * headless.
 */
#include "engine/input/touch_devices.hpp"

#include <SDL.h>

#include "engine/core/runtime.hpp"

namespace engine {

TouchDevices& touch_devices(Runtime& rt) { return rt.single<TouchDevices>(); }

void detect_touch_devices(Runtime& rt, bool headless) {
  touch_devices(rt).set_count(headless ? 0 : SDL_GetNumTouchDevices());
}

}  // namespace engine
