#pragma once
// The mini-games' tween in one call: a move with an easing, a completion and a delay, run by
// the game's one tween engine.
#include <functional>
#include <string>

#include "engine/tween/tween.hpp"
#include "game/core/lib_object.hpp"

namespace game::minigame_scene {

inline engine::tween::TweenId tween(const engine::display::NodePtr& n, engine::tween::Props props, double ms,
                                    const std::string& easing = {}, std::function<void()> done = {}, double delay = 0) {
  engine::tween::Params p(ms, easing);
  p.delay = delay;
  p.on_complete = std::move(done);
  return lib_object::tweens().to(n, std::move(props), p);
}

}  // namespace game::minigame_scene
