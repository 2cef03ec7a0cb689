/*
 * Hands the one scene manager to four leisure modules in turn; each registers its own scenes, so a
 * further leisure room needs its call here.
 */
#include "game/leisure/leisure_scenes.hpp"

#include "engine/scene/scene_manager.hpp"
#include "game/leisure/home_disco.hpp"
#include "game/leisure/home_gallery.hpp"
#include "game/leisure/home_gym.hpp"
#include "game/leisure/music_room.hpp"

namespace game::leisure {

void register_leisure_scenes(engine::scene::SceneManager& composer) {
  home_gallery::register_scenes(composer);
  home_gym::register_scenes(composer);
  home_disco::register_scenes(composer);
  music_room::register_scene(composer);
}

}  // namespace game::leisure
