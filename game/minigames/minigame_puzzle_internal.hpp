#pragma once
// What bubbles and bug connect share inside: a tween with a delay and an easing in one call,
// and the game parts a scene hands its shell for a game object with the frame's three
// callbacks and a pause flag.
#include <functional>
#include <memory>
#include <string>

#include "engine/tween/tween.hpp"
#include "game/core/lib_object.hpp"
#include "game/minigames/minigame_scene.hpp"

namespace game::minigame_puzzle {

inline engine::tween::TweenId tween(const engine::display::NodePtr& node, engine::tween::Props props, double time,
                                    const std::string& easing, double delay = 0, std::function<void()> done = nullptr) {
  engine::tween::Params p(time, easing);
  p.delay = delay;
  p.on_complete = std::move(done);
  return lib_object::tweens().to(node, std::move(props), p);
}

// The callbacks hold the game weakly: a frame that outlives it calls nothing.
template <class Game>
minigame_scene::GameParts game_parts(const std::shared_ptr<Game>& game) {
  minigame_scene::GameParts parts;
  parts.object = game;
  std::weak_ptr<Game> w = game;
  parts.pause_callback = [w] {
    if (auto g = w.lock()) g->pause_callback();
  };
  parts.death_callback = [w] {
    if (auto g = w.lock()) g->death_callback();
  };
  parts.continue_callback = [w] {
    if (auto g = w.lock()) g->continue_callback();
  };
  parts.is_paused = [w] {
    auto g = w.lock();
    return g && g->paused;
  };
  return parts;
}

}  // namespace game::minigame_puzzle
