#pragma once
// The more-games screen ("minigame_crosspromo_menu"): the maker's other games as a scrolling
// grid of icons (the grid of crosspromo_menu) under a title pill and a home button. A tap
// on an icon opens the game's store page through the parental gate. The home button and the
// back key lead back to the mini-game menu when the screen was opened from it, else to the
// saved room. The scene is removed whenever it is left.
#include <memory>

#include "engine/fwd.hpp"
#include "game/core/game_scene.hpp"
#include "game/core/lib_object.hpp"

namespace game::minigame_crosspromo_menu {

class Scene : public GameScene {
 public:
  Scene();
  void create(const engine::scene::SceneEvent& e) override;
  void show(const engine::scene::SceneEvent& e) override;
  void hide(const engine::scene::SceneEvent& e) override;
  void destroy(const engine::scene::SceneEvent& e) override;
  void back_key();

  bool is_loaded = false;
  bool tap_in_progress = false;
  std::shared_ptr<lib_object::LibObject> screen;
};

// "minigame_choose_menu" while the screen was opened from it, else the saved room.
std::string return_scene();
void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::minigame_crosspromo_menu
