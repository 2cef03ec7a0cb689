#pragma once
// The design area: a centred rectangle (360 by 570 units by default) outside which black
// bars cover the visible area, and below which the screen origin that the game reads never
// goes, so screens laid out from the origin stay inside the design area.
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/fwd.hpp"

namespace game::lib_overlay {

struct DesignArea {
  double width = 0, height = 0;
  double x0 = 0, y0 = 0;  // left and top edges in content units
};

struct OverlayState {
  bool loaded = false;
  DesignArea area;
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

}  // namespace game::lib_overlay
