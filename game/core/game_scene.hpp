#pragma once
// The scene contract of the game: a scene may offer `onBackButtonPressed` (the device back
// key's press, for the current scene) and `onApplicationEvent` ("suspend" or "resume").
// An empty slot means the scene does not offer it.
#include <functional>
#include <string>

#include "engine/scene/scene_manager.hpp"

namespace game {

class GameScene : public engine::scene::Scene {
 public:
  std::function<void()> onBackButtonPressed;
  std::function<void(const std::string& event)> onApplicationEvent;
};

}  // namespace game
