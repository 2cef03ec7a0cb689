#pragma once
// Two developer scenes that show render-to-texture canvases: "sample", a half-clear blue
// square in the middle, and "sample2", a blue canvas with a gradient circle and a green star
// stretched over the content area, painted again after every resume. Reached by name only.
#include <memory>

#include "engine/display/containers.hpp"
#include "engine/fwd.hpp"
#include "game/core/game_scene.hpp"

namespace game::canvas_samples {

void register_scenes(engine::scene::SceneManager& composer);

#if TOLVY_DEVTOOLS

class Sample : public GameScene {
 public:
  void create(const engine::scene::SceneEvent& e) override;
  engine::display::SnapshotPtr canvas;
};

class Sample2 : public GameScene {
 public:
  void create(const engine::scene::SceneEvent& e) override;
  void destroy(const engine::scene::SceneEvent& e) override;
  engine::display::SnapshotPtr canvas;

 private:
  std::uint64_t resume_listener_ = 0;
};

#endif

}  // namespace game::canvas_samples
