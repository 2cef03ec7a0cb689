/*
 * Starts and stops frame steps, pauses and resumes play, builds named images and lists a folder's
 * pictures, all for the running game. A frame step is known by an id that the game keeps: on_frame
 * hands it out and stop_frame uses it up. A pause and its resume need the same PauseSet, since
 * nothing here records what was held.
 */
#include "game/minigames/frame/kit.hpp"

#include <algorithm>
#include <filesystem>

#include "engine/display/assets.hpp"

#include "game/core/globals.hpp"
#include "game/minigames/frame/scene.hpp"

namespace game::minigame_scene {

bool Kit::debug(const std::string& message) const { return debug_line(prefix, message); }

void stop_frame(std::uint64_t& id) {
  if (id) rt().remove_stage(id);
  // A cleared id makes a second stop do nothing.
  id = 0;
}

std::uint64_t on_frame(engine::Stage stage, std::function<void(const engine::FrameInfo&)> step) {
  return rt().on_stage(stage, std::move(step));
}

bool toggle_pause(lib_object::LibObject& game, bool& paused, const PauseSet& set) {
  paused = !paused;
  if (paused) {
    if (set.listen) set.listen(false);
    if (set.world) world().pause();
    if (set.particles && set.freeze) particles().set_frozen(true);
    game.pause(true);
  } else {
    game.pause(false);
    if (set.world) world().resume();
    // Thaws whatever `freeze` says, so particles left playing at the pause are simply told so
    // again.
    if (set.particles) particles().set_frozen(false);
    if (set.listen) set.listen(true);
  }
  return paused;
}

bool Kit::toggle_pause(lib_object::LibObject& game, bool& paused, const PauseSet& set) const {
  minigame_scene::toggle_pause(game, paused, set);
  debug(paused ? "paused" : "resumed");
  return paused;
}

std::shared_ptr<engine::display::Image> picture(const std::string& file, double w, double h, const std::string& name,
                                                double x, double y) {
  auto i = std::make_shared<engine::display::Image>(file, w, h);
  i->name = name;
  i->x = x;
  i->y = y;
  return i;
}

std::vector<std::string> folder_images(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> out;
  std::error_code ec;
  const engine::display::AssetPaths paths;
  for (const std::string& root : paths.roots()) {
    const fs::path dir = fs::path(root.empty() ? "." : root) / folder;
    // A root without this folder is passed over; errors go to `ec` and are not thrown.
    if (!fs::is_directory(dir, ec)) continue;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path& p = it->path();
      const std::string stem = p.stem().string();
      if (p.extension() != ".png" || !it->is_regular_file(ec)) continue;
      if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "-hd") == 0) continue;
      // Joined without a separator, so `folder` must end in a slash: "images/a/" and "pop/x.png"
      // give "images/a/pop/x.png".
      out.push_back(folder + p.lexically_relative(dir).generic_string());
    }
  }
  // A picture found under two roots has one name twice; unique drops only neighbours, hence the
  // sort.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void cache_still_layers(lib_object::LibObject& game) {
  for (const char* l : {"back", "background"})
    if (auto it = game.layers.find(l); it != game.layers.end() && it->second) it->second->cached = true;
}

engine::physics::BodyDef static_def() {
  engine::physics::BodyDef def;
  def.type = engine::physics::BodyType::static_body;
  return def;
}

engine::physics::World& world() { return rt().single<engine::physics::World>(); }

engine::particles::Kit& particles() { return engine::particles::Kit::global(rt()); }

}  // namespace game::minigame_scene
