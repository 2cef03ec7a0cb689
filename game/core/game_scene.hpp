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
  // A sign-in to the game services failed: the scene puts its sign-in controls back.
  std::function<void()> on_signin_cancelled;
  // Declared for the HUD: a watch-video dialog's result is routed here (the kitchen), and the
  // free-coins video button stays hidden (the kitchen's first visit).
  bool allow_gift_box = false;
  bool disable_ui_rv = false;
};

}  // namespace game
