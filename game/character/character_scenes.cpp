/*
 * Passes the scene manager on to test_animations::register_scene, so further character scenes can
 * join behind one call.
 */
#include "game/character/character_scenes.hpp"

#include "engine/scene/scene_manager.hpp"
#include "game/character/test_animations.hpp"

namespace game::lib_character {

void register_character_scenes(engine::scene::SceneManager& composer) {
  test_animations::register_scene(composer);
}

}  // namespace game::lib_character
