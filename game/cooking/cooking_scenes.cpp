// The three recipe scenes, registered with the scene manager.
#include "engine/scene/scene_manager.hpp"
#include "game/cooking/cooking_frame.hpp"
#include "game/cooking/cooking_pancakes.hpp"
#include "game/cooking/cooking_pie.hpp"
#include "game/cooking/cooking_pizza.hpp"

namespace game::cooking {

// Each factory hands CookingScene the recipe's new_cooking_scene_object function uncalled, so the
// scene decides when the recipe object is made. The names match those in
// register_cooking_stand_ins, which skips names already registered; this has to run first for that
// skip to apply.
void register_cooking_scenes(engine::scene::SceneManager& composer) {
  composer.register_scene("cooking_pancakes",
                          [] { return std::make_shared<CookingScene>(cooking_pancakes::new_cooking_scene_object); });
  composer.register_scene("cooking_pie", [] { return std::make_shared<CookingScene>(cooking_pie::new_cooking_scene_object); });
  composer.register_scene("cooking_pizza",
                          [] { return std::make_shared<CookingScene>(cooking_pizza::new_cooking_scene_object); });
}

}  // namespace game::cooking
