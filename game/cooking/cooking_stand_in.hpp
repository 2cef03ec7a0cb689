#pragma once
// Plain stand-ins for the three cooking games until they are built: each shows its name, a
// "finish" button that hands the finished dish to the kitchen (`cooking_mng`) and a home
// button that goes back without it.
#include <string>

#include "engine/fwd.hpp"
#include "game/core/game_scene.hpp"

namespace game::cooking {

class CookingStandIn : public GameScene {
 public:
  explicit CookingStandIn(std::string dish) : dish_(std::move(dish)) {}
  void create(const engine::scene::SceneEvent& e) override;
  void hide(const engine::scene::SceneEvent& e) override;
  // Back to the kitchen; with the dish when finished.
  void leave(bool finished);

 private:
  std::string dish_;
};

// "cooking_pancakes", "cooking_pie" and "cooking_pizza" (those not registered yet).
void register_cooking_stand_ins(engine::scene::SceneManager& composer);

}  // namespace game::cooking
