#pragma once
// Floating notices: a text, an image or a caller's display object pops up at a point,
// rises and fades away. The module keeps the notices that are shown or waiting and the
// timers that will start further copies, so a screen can remove all of them when it goes.
#include <array>
#include <memory>
#include <string>

#include "engine/display/node.hpp"

namespace game::osd {

inline constexpr const char* k_bold_font = "native.systemFontBold";

// The notice's options. `show` keeps the record: each copy is made from what it holds
// when that copy starts, so a caller may still change it after the call.
struct Params {
  std::string text = "x";
  std::string font = k_bold_font;
  double size = 16;
  std::array<double, 4> color{1, 1, 1, 1};
  std::string image;  // shown instead of the text
  double width = 100, height = 100;
  engine::display::NodePtr obj;  // animated instead of a new text or image
  double x = 0, y = 0;
  std::shared_ptr<engine::display::Group> group;
  double delay = 0;
  double scalein_time = 250;
  double fadeout_delay = 100;
  double fadeout_time = 250;
  double distance = 50;
  bool fixed = false;  // does not rise
  int cnt = 1;
  double cnt_delay = 0;
};

void show(const std::shared_ptr<Params>& params);
// Removes every notice, shown or pending.
void destroy();
// Creates the lists when they are missing.
void init();

// The notices shown or waiting for their delay, and the copies still to start.
std::size_t live_count();
std::size_t pending_count();

}  // namespace game::osd
