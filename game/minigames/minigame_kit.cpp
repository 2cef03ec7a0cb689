/*
 * Gives mini-games the helpers they call while building a scene: pictures and body definitions are
 * made fresh for the caller, while the physics world and particle kit are the shared ones reached
 * through rt().
 */
#include "game/minigames/minigame_kit.hpp"

#include "game/core/globals.hpp"
#include "game/minigames/minigame_scene.hpp"

namespace game::minigame_scene {

bool Kit::debug(const std::string& message) const { return debug_line(prefix, message); }

std::shared_ptr<engine::display::Image> picture(const std::string& file, double w, double h, const std::string& name,
                                                double x, double y) {
  // The image has no parent yet; the caller inserts it.
  auto i = std::make_shared<engine::display::Image>(file, w, h);
  i->name = name;
  i->x = x;
  i->y = y;
  return i;
}

engine::physics::BodyDef static_def() {
  engine::physics::BodyDef def;
  def.type = engine::physics::BodyType::static_body;
  return def;
}

engine::physics::World& world() { return rt().single<engine::physics::World>(); }

engine::particles::Kit& particles() { return engine::particles::Kit::global(rt()); }

}  // namespace game::minigame_scene
