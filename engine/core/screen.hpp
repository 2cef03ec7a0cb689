#pragma once
// The logical content area letterboxed into the window: a uniform scale and a centring offset
// map window pixels to content units. The base size is given upright (320 by 480); a wide
// screen swaps it (480 by 320). The orientation is fixed for the run, whatever the window's
// shape: a tall window shows the wide content with bars above and below.
namespace engine {

struct Screen {
  double base_width = 320, base_height = 480;
  bool wide = true;                             // the content is wider than tall
  int window_width = 480, window_height = 320;  // pixels of the drawable

  bool landscape() const { return wide; }
  double content_width() const { return landscape() ? base_height : base_width; }
  double content_height() const { return landscape() ? base_width : base_height; }
  // Window pixels per content unit.
  double scale() const;
  // Pixel offset of the content area's top-left corner inside the window.
  double offset_x() const;
  double offset_y() const;
  // The visible area in content units, letterbox bars included (the "actual content" size).
  double actual_content_width() const { return window_width / scale(); }
  double actual_content_height() const { return window_height / scale(); }
  // Content coordinate of the window's left and top edges (negative inside a bar).
  double screen_origin_x() const { return -offset_x() / scale(); }
  double screen_origin_y() const { return -offset_y() / scale(); }
  // Content scale as the platform reports it: content units per pixel.
  double image_scale_factor() const { return 1.0 / scale(); }

  void window_to_content(double wx, double wy, double& cx, double& cy) const;
  void content_to_window(double cx, double cy, double& wx, double& wy) const;
};

}  // namespace engine
