#pragma once
// The logical content area letterboxed into the window: a uniform scale and a centring offset
// map window pixels to content units. The base size is given upright (320 by 480); a wide
// screen swaps it (480 by 320). The orientation is fixed for the run, whatever the window's
// shape: a tall window shows the wide content with bars above and below.
//
// A band across the window's top or lower edge (an ad banner's, `band_height` content units
// high at the view's scale) can be kept out of the view: the content is then letterboxed in
// the rest of the window, the view, and everything the game reads of the visible area (the
// origin, the actual content size) is the view's.
namespace engine {

enum class BandEdge { none, top, bottom };

struct Screen {
  double base_width = 320, base_height = 480;
  bool wide = true;                             // the content is wider than tall
  int window_width = 480, window_height = 320;  // pixels of the drawable
  BandEdge band_edge = BandEdge::none;
  double band_height = 0;  // content units
  // Beside a band, a view narrower than `band_margin_widest` content units shows up to
  // `band_margin_top` units of the design area's margin above the content rather than crop it
  // away, shrinking until it is that wide at most. 0 leaves the letterbox plain.
  double band_margin_top = 0, band_margin_widest = 0;

  bool landscape() const { return wide; }
  double content_width() const { return landscape() ? base_height : base_width; }
  double content_height() const { return landscape() ? base_width : base_height; }
  bool has_band() const { return band_edge != BandEdge::none && band_height > 0; }
  // Window pixels per content unit.
  double scale() const;
  // The band's height in window pixels (0 without a band), and the view's top row and height.
  double band_pixels() const;
  double view_top() const { return band_edge == BandEdge::top ? band_pixels() : 0; }
  double view_height() const { return window_height - band_pixels(); }
  // Pixel offset of the content area's top-left corner inside the window.
  double offset_x() const;
  double offset_y() const;
  // The visible area in content units, letterbox bars included (the "actual content" size).
  double actual_content_width() const { return window_width / scale(); }
  double actual_content_height() const { return view_height() / scale(); }
  // Content coordinate of the view's left and top edges (negative inside a bar).
  double screen_origin_x() const { return -offset_x() / scale(); }
  double screen_origin_y() const { return (view_top() - offset_y()) / scale(); }
  // The band in content units: its top and lower edges (both 0 without a band); it spans the
  // window's width.
  double band_top() const;
  double band_bottom() const;
  // Whether a content point lies in the band.
  bool in_band(double cx, double cy) const;
  // Content scale as the platform reports it: content units per pixel.
  double image_scale_factor() const { return 1.0 / scale(); }

  void window_to_content(double wx, double wy, double& cx, double& cy) const;
  void content_to_window(double cx, double cy, double& wx, double& wy) const;
};

}  // namespace engine
