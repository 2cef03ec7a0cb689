/*
 * Paints a wall, a floor and a square at the last touch, using nothing but scissored clears. The
 * touch listener stores the position and counts taps; draw reads the position.
 */
#include "game/core/first_scene.hpp"

#include <epoxy/gl.h>

namespace game {

FirstScene::FirstScene(engine::Runtime& rt) : rt_(rt) {
  touch_id_ = rt_.input().add_touch_listener([this](const engine::TouchEvent& e) {
    marker_x_ = e.x;
    marker_y_ = e.y;
    if (e.phase == engine::TouchPhase::ended) ++taps_;
    return true;
  });
}

// The listener captures this, so it must not outlast the object.
FirstScene::~FirstScene() { rt_.input().remove_listener(touch_id_); }

static void fill(const engine::Screen& s, int height, double x, double y, double w, double h, float r, float g,
                 float b) {
  double wx, wy;
  s.content_to_window(x, y, wx, wy);
  const double sc = s.scale();
  // GL counts y from the bottom: in a window 600 high, a box at 100 that is 50 high starts at 450.
  glScissor(int(wx), int(height - (wy + h * sc)), int(w * sc + 0.5), int(h * sc + 0.5));
  glClearColor(r, g, b, 1);
  glClear(GL_COLOR_BUFFER_BIT);
}

void FirstScene::draw(int width, int height) const {
  // A copy, so the given size does not change the runtime's screen.
  engine::Screen s = rt_.screen();
  s.window_width = width;
  s.window_height = height;
  glViewport(0, 0, width, height);
  // The scissor limits clears too; off, black also covers the area outside the content.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  const double cw = s.content_width(), ch = s.content_height();
  fill(s, height, 0, 0, cw, ch, 0.55f, 0.78f, 0.95f);             // wall
  fill(s, height, 0, ch * 0.7, cw, ch * 0.3, 0.76f, 0.6f, 0.42f);  // floor
  fill(s, height, marker_x_ - 12, marker_y_ - 12, 24, 24, 0.95f, 0.55f, 0.2f);
  glDisable(GL_SCISSOR_TEST);
}

}  // namespace game
