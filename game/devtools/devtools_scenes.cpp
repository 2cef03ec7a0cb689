/*
 * Hands the given scene manager to four modules in turn, each registering its own scenes, so a
 * caller needs no knowledge of the modules behind the developer scenes.
 */
#include "game/devtools/devtools_scenes.hpp"

#include "engine/scene/scene_manager.hpp"
#include "game/devtools/canvas_samples.hpp"
#include "game/devtools/dialog_stand.hpp"
#include "game/devtools/language_test_scene.hpp"
#include "game/devtools/minigame_frame_stand.hpp"

namespace game::devtools {

void register_devtools_scenes(engine::scene::SceneManager& composer) {
  language_test::register_scene(composer);
  canvas_samples::register_scenes(composer);
  minigame_frame_stand::register_scene(composer);
  dialog_stand::register_scene(composer);
}

}  // namespace game::devtools
