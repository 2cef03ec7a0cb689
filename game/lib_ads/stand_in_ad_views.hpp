#pragma once
// The ads a stand-in ad network draws, as a desktop has no network to draw them: a banner card
// "ad_banner" in the window's band beside the view (at an edge of the visible screen where
// there is no band), which takes its own presses, and a full-screen view "ad_fullscreen" that
// takes every touch, with a close control "ad_close". Each promotes one of the maker's other
// games of the list inside the app, in turn: its icon, its name, a title and a button. Each
// late frame they are kept above the game, the full-screen view above the banner, as a
// network's own views are; they leave the stage with their holder.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/display/node.hpp"

namespace engine {
class Runtime;
}
namespace engine::display {
class Text;
}

namespace game::stand_in_ad_views {

class Views {
 public:
  Views();
  ~Views();
  Views(const Views&) = delete;
  Views& operator=(const Views&) = delete;

  // Shows the banner at the top or the bottom edge, made on first use.
  void draw_banner(bool bottom);
  // Puts up a new full-screen view in place of the old one; a press on its close control
  // calls `on_close`.
  void draw_fullscreen(std::function<void()> on_close);
  void remove_banner();
  void remove_fullscreen();

  std::shared_ptr<engine::display::Group> banner, fullscreen;

 private:
  void keep_on_top();
  void place_banner();
  void follow_language();
  std::shared_ptr<engine::display::Text> banner_title_, banner_play_;
  bool bottom_ = false;  // the banner's hook asked for the lower edge
  int turn_ = 0;  // the next promoted game's place in the list
  engine::Runtime& rt_;  // the views may outlive the game's globals, never their runtime
  std::uint64_t frame_hook_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Whether stand-in networks fill their loads: unless the setting `ads_fake_fill` is off.
bool fills();

}  // namespace game::stand_in_ad_views
