#pragma once
// The plain first scene shown until the rooms exist: the content area over black bars,
// with a floor band and a marker that follows the last touch.
#include "engine/core/runtime.hpp"

namespace game {

class FirstScene {
 public:
  explicit FirstScene(engine::Runtime& rt);
  ~FirstScene();
  // Draws into the current GL framebuffer of the given pixel size.
  void draw(int width, int height) const;
  double marker_x() const { return marker_x_; }
  double marker_y() const { return marker_y_; }
  int taps() const { return taps_; }

 private:
  engine::Runtime& rt_;
  std::uint64_t touch_id_ = 0;
  double marker_x_ = 160, marker_y_ = 300;
  int taps_ = 0;
};

}  // namespace game
