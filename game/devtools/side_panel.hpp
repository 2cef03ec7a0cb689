#pragma once
// The developer tools' side panel: a rounded frame that waits behind the right edge of the
// screen with only its pull handle showing, and slides out when the handle is tapped or
// swiped left. The cheat panel and the icon panel are both one of these, each with its own
// size, colours and speed.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/input/input.hpp"
#include "engine/widgets/button.hpp"
#include "engine/widgets/scroll_view.hpp"
#include "game/core/lib_object.hpp"

namespace game::side_panel {

#if TOLVY_DEVTOOLS

// What a touch on the handle does once it ends, by how far it moved (negative: to the left).
enum class HandleMove { toggle, open, close, back };
HandleMove handle_move(double dx);

struct Look {
  double frame_width = 200;
  std::array<double, 4> frame_fill{}, stroke{}, glyph{}, handle{};
  double ms_per_unit = 4;       // slide time per unit of distance
  double handle_drop = 0;       // the handle's place below the panel's centre while closed
  bool handle_to_top = false;   // the handle rises to the frame's top while open
  double open_overhang = 10;    // how far the open frame runs past the view's right edge
};

class SidePanel : public lib_object::LibObject {
 public:
  bool shown = false;
  // Builds the layers "bg" and "menu", the frame, the handle and its glyph; closed.
  void build(const Look& look);
  void show(bool open, bool instant = false);
  // The frame's width for the screen as it is now; the panel is laid out again with it (its
  // height, its place at the right edge and the view's middle) when the window takes another
  // shape. The given look's width by default.
  std::function<double()> frame_width_now;
  double open_x() const;
  double closed_x() const;
  double frame_height() const;
  const Look& look() const { return look_; }
  // The menu: a vertical scroll view 10 units inside the frame's top left, 40 units narrower
  // and lower than the frame, over a content area of 600 by 800; in the layer "menu".
  std::shared_ptr<engine::widgets::ScrollView> add_menu(const std::string& id);
  // A menu button `w` by 14, fully rounded, in the panel's colours (swapped while pressed),
  // put into the menu at its left edge and top and handed to the menu after 5 units upright.
  std::shared_ptr<engine::widgets::Button> add_button(const std::string& name, const std::string& label, double w,
                                                      double left, double top, std::function<void()> on_release);

 private:
  bool touch_handle(const engine::TouchEvent& e);
  void lay_out_again();
  double handle_y(bool open) const;
  Look look_;
  double drag_from_ = 0;
};

// What the player sees of the game in content units: the view beside the ad band, inside the
// design bars.
struct Visible {
  double left, top, width, height;
};
Visible visible();

#endif

}  // namespace game::side_panel
