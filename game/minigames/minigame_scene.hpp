#pragma once
// The scene every mini-game is: it builds the game's own object, then the frame above it,
// starts the game's music, hands the back key to the frame, pauses on suspend, and on hide
// destroys the game, then the frame, and removes itself. Also the empty restart scene
// "minigame_level_restart" that leads straight back into the game just left.
#include <functional>
#include <memory>
#include <string>

#include "game/core/game_scene.hpp"
#include "game/core/lib_object.hpp"
#include "game/minigames/minigame_lib_ui.hpp"

namespace game::minigame_scene {

// What a game gives its scene: its object and the frame's three callbacks, and whether its
// own play stands paused.
struct GameParts {
  lib_object::ObjectPtr object;
  std::function<void()> pause_callback, death_callback, continue_callback;
  std::function<bool()> is_paused;
};

class MinigameScene : public GameScene {
 public:
  // The scene's music (its sound-table name) and whether the game is a portrait one.
  // `frame_of` names the settings row when the scene's own name has none (a developer's stand).
  explicit MinigameScene(std::string music = "mng_bg_music", bool rotated = false, std::string frame_of = "");

  void create(const engine::scene::SceneEvent& e) override;
  void hide(const engine::scene::SceneEvent& e) override;
  void destroy(const engine::scene::SceneEvent& e) override;

  const minigame_lib_ui::MinigameUiPtr& ui() const { return ui_; }
  const GameParts& game() const { return game_; }

 protected:
  // Builds the game's object into the view (below the frame).
  virtual GameParts make_game(engine::display::Group& view) = 0;

 private:
  void tear_down();
  std::string music_;
  bool rotated_ = false;
  std::string frame_of_;
  GameParts game_;
  minigame_lib_ui::MinigameUiPtr ui_;
};

// The restart scene: empty; 100 ms after it is shown it goes back to the previous scene.
class LevelRestartScene : public GameScene {
 public:
  LevelRestartScene();
  void show(const engine::scene::SceneEvent& e) override;
  void hide(const engine::scene::SceneEvent& e) override;
};

void register_scenes(engine::scene::SceneManager& composer);

}  // namespace game::minigame_scene
