#pragma once
// The mini-games' kit: the small helpers every game opens with, written once.
//
// A new game names its debug prefix and image folder once at the top of its source,
//
//   constexpr minigame_scene::Kit mini{"MINIGAME HEN", "images/minigames/minigame_hen/"};
//
// and then writes `mini.debug("...")` for a debug line and `mini.img("egg")` for a picture of
// its folder. `rnd(a, b)`, a whole number from the one random source, lives beside `rt()` in
// game/core/globals.hpp. The helpers that need no prefix are brought in by name where the game
// uses them (`using minigame_scene::picture;`): `picture(file, w, h, name, x, y)`, a named
// image at a place; `static_def()`, the definition of a body that never moves (a default
// `BodyDef` is a dynamic one); `world()`, the physics world; `particles()`, the particle kit.
// The scene itself (frame, music, pause on suspend, leaving) is `MinigameScene` in
// minigame_scene.hpp, the games' tween is in minigame_tween.hpp.
#include <memory>
#include <string>

#include "engine/display/node.hpp"
#include "engine/particles/kit.hpp"
#include "engine/physics/physics.hpp"

namespace game::minigame_scene {

// A game's debug prefix and image folder.
struct Kit {
  const char* prefix;
  const char* images;
  // The game's debug line (see debug_line); answers whether it printed.
  bool debug(const std::string& message) const;
  // A picture of the game's folder: folder + name + ".png".
  std::string img(const std::string& name) const { return std::string(images) + name + ".png"; }
};

// An image of `file` at w by h, named `name`, at (x, y) in its parent.
std::shared_ptr<engine::display::Image> picture(const std::string& file, double w, double h, const std::string& name,
                                                double x = 0, double y = 0);

// The definition of a body that never moves.
engine::physics::BodyDef static_def();

// The physics world and the particle kit of the running game.
engine::physics::World& world();
engine::particles::Kit& particles();

}  // namespace game::minigame_scene
