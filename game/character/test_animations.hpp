#pragma once
// A developer scene: one pet in the middle of an empty screen and a "next" arrow that asks the
// store for the action "test_animation", to watch the animation its table gives. Reached only
// by name (`--scene test_animations`).
#include <memory>

#include "game/character/lib_character.hpp"
#include "game/core/game_scene.hpp"
#include "engine/fwd.hpp"
#include "game/core/lib_object.hpp"

namespace game::test_animations {

class TestAnimations : public GameScene {
 public:
  void create(const engine::scene::SceneEvent& e) override;
  void hide(const engine::scene::SceneEvent& e) override;
  void destroy(const engine::scene::SceneEvent& e) override;
  // Destroys the pet there is and, with show, makes a fresh one.
  void add_scene_char(bool show);
  const lib_object::ObjectPtr& content() const { return content_; }

 private:
  lib_object::ObjectPtr content_;
};

void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::test_animations
