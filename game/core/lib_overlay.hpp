#pragma once
// The design area: a centred rectangle (360 by 570 units by default) outside which black
// bars cover the visible area, and below which the screen origin that the game reads never
// goes, so screens laid out from the origin stay inside the design area.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/screen.hpp"
#include "engine/fwd.hpp"

namespace game::lib_overlay {

struct DesignArea {
  double width = 0, height = 0;
  double x0 = 0, y0 = 0;  // left and top edges in content units
};

struct OverlayState {
  bool loaded = false;
  DesignArea area;
  // The group on the stage that stands in the screen's band (the ad banner's), made on first use.
  std::shared_ptr<engine::display::Group> band_layer;
};

DesignArea design_area(const nlohmann::json& settings, const engine::Screen& screen);
// Computes the area, limits the screen origin and puts the bars on the stage, once.
void load();
// The screen origin as the game reads it: the platform's, limited by the design area.
double screen_origin_x();
double screen_origin_y();

// What the player sees of the content, in content units: the window's area within the
// design area (the whole window's area before the design area is known).
struct VisibleArea {
  double left = 0, top = 0, right = 0, bottom = 0;
  double width() const { return right - left; }
  double height() const { return bottom - top; }
};
VisibleArea visible_area();

// The band of the window beside the view where an ad banner stands (see engine::Screen): none
// (height 0) or a height in content units at the top or the lower edge. The view is letterboxed
// in the rest of the window, so nothing of the game lies under the banner.
void set_band(engine::BandEdge edge, double height);
// The band's part of the window in content units; `shown` is false without a band.
struct Band {
  bool shown = false, top = true;
  double left = 0, right = 0, y_top = 0, y_bottom = 0;
  double centre_x() const { return (left + right) / 2; }
  double centre_y() const { return (y_top + y_bottom) / 2; }
};
Band band();
// The group that stands in the band, on the stage above the game (made on first use; null
// without a stage). Whatever it holds takes the taps in the band, and only those.
engine::display::Group* band_layer();
// Lays the design bars out again for the window as it is now (after a resize).
void follow_window();

}  // namespace game::lib_overlay
