#pragma once
// What bubbles and bug connect share inside: a tween with a delay and an easing in one call.
#include <functional>
#include <memory>
#include <string>

#include "engine/tween/tween.hpp"
#include "game/core/lib_object.hpp"

namespace game::minigame_puzzle {

inline engine::tween::TweenId tween(const engine::display::NodePtr& node, engine::tween::Props props, double time,
                                    const std::string& easing, double delay = 0, std::function<void()> done = nullptr) {
  engine::tween::Params p(time, easing);
  p.delay = delay;
  p.on_complete = std::move(done);
  return lib_object::tweens().to(node, std::move(props), p);
}

}  // namespace game::minigame_puzzle
