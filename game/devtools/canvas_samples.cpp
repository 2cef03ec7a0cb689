/*
 * Registers two named scenes that each draw shapes into a 128 by 128 texture and place it in the
 * middle of the content area. Each create() fills the canvas, marks it for painting and adds it to
 * the view. Sample2 also holds an app listener from create() to destroy(). Without the developer
 * tools, registering does nothing.
 */
#include "game/devtools/canvas_samples.hpp"

#include "engine/scene/scene_manager.hpp"

#if TOLVY_DEVTOOLS
#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "game/core/globals.hpp"
#endif

namespace game::canvas_samples {

#if !TOLVY_DEVTOOLS

void register_scenes(engine::scene::SceneManager&) {}

#else

void register_scenes(engine::scene::SceneManager& composer) {
  composer.register_scene("sample", [] { return std::make_shared<Sample>(); });
  composer.register_scene("sample2", [] { return std::make_shared<Sample2>(); });
}

void Sample::create(const engine::scene::SceneEvent&) {
  const auto& s = globals().rt->screen();
  canvas = std::make_shared<engine::display::Snapshot>(128, 128);
  canvas->name = "canvas";
  auto square = std::make_shared<engine::display::Rect>(128, 128);
  square->fill = {0, 0, 1, 0.75f};
  canvas->canvas->insert(square);
  canvas->invalidate_canvas();
  canvas->x = s.content_width() / 2;
  canvas->y = s.content_height() / 2;
  view()->insert(canvas);
}

void Sample2::create(const engine::scene::SceneEvent&) {
  const auto& s = globals().rt->screen();
  canvas = std::make_shared<engine::display::Snapshot>(128, 128);
  canvas->name = "canvas";
  canvas->clear_color = {0, 0, 1, 1};
  auto circle = std::make_shared<engine::display::Circle>(64);
  circle->gradient = engine::display::Gradient{{0, 0.2f, 1, 1}, {0.8f, 0.8f, 0.8f, 1}, 90};
  canvas->group->insert(circle);
  auto star = std::make_shared<engine::display::Polygon>(
      std::vector<double>{0, -55, 14, -18, 52, -18, 22, 8, 32, 45, 0, 22, -32, 45, -22, 8, -52, -18, -14, -18});
  star->name = "star";
  star->fill = {0.2f, 1, 0.2f, 1};
  // The polygon is centred on its box; the star's points are given around the canvas centre.
  star->y = (-55 + 45) / 2.0;
  canvas->group->insert(star);
  canvas->invalidate();
  // Stretched over the whole content area.
  canvas->x_scale = s.content_width() / 128;
  // Each axis has its own scale: a 480 by 320 area gives 3.75 across and 2.5 down, so the circle
  // comes out as an oval.
  canvas->y_scale = s.content_height() / 128;
  canvas->x = s.content_width() / 2;
  canvas->y = s.content_height() / 2;
  view()->insert(canvas);
  // A texture's pixels are lost while the app is away: paint it again on resume.
  std::weak_ptr<engine::display::Snapshot> weak = canvas;
  // The listener holds the canvas weakly, so it does not keep it alive, and it does nothing once
  // the canvas is gone.
  resume_listener_ = globals().rt->on_app_event([weak](engine::AppEvent e) {
    if (e != engine::AppEvent::resume) return;
    if (auto c = weak.lock()) c->invalidate();
  });
}

void Sample2::destroy(const engine::scene::SceneEvent&) {
  // Zero stands for no listener, so a second destroy skips the removal.
  if (resume_listener_) globals().rt->remove_app_listener(resume_listener_);
  resume_listener_ = 0;
}

#endif

}  // namespace game::canvas_samples
