#pragma once
// Answers that arrive "later", as the phone's services answer: never inside the call that
// asked, always on a frame after the one that asked.
#include <functional>
#include <memory>

#include "engine/fwd.hpp"

namespace engine::native {

// Runs fn on the main thread at the start of a frame after the current one (the next frame
// when called between frames). Main thread only; other threads use Runtime::post_to_main.
void post_next_frame(Runtime& rt, std::function<void()> fn);

// Runs fn after delay_ms of game time, or on the next frame when delay_ms <= 0.
void post_after(Runtime& rt, double delay_ms, std::function<void()> fn);

// A lifetime token: callbacks hold the weak side and do nothing once the owner is gone.
using LifeToken = std::shared_ptr<int>;
inline LifeToken make_life_token() { return std::make_shared<int>(0); }

}  // namespace engine::native
