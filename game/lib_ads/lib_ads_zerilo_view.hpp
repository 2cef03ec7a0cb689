#pragma once
// The full-screen picture of one house-ad creative, laid out by the creative's template.
// The area is W by H units around the view's origin (x from -W/2, y from -H/2 at the top).
// The template's layout splits it into block boxes and lists the items to draw: images of
// the creative's cached pictures, coloured rectangles, a rating strip, and controls that
// give touch roles to parts of the view ("close", "action", "block"). Items may set only a
// few plain properties of what they draw and only the blur filter, so a downloaded template
// cannot reach the rest of the display tree.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.hpp"
#include "game/core/lib_object.hpp"

namespace game::lib_ads_zerilo {

using Json = nlohmann::json;

struct BlockBox {
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
};
// The layout's block boxes for an area of w by h (portrait: top to bottom; landscape: left
// to right; another type: none).
std::vector<BlockBox> block_boxes(const Json& layout, double w, double h);
// A count with its digits grouped by three: 1000000 gives "1 000 000".
std::string grouped_digits(long long n);

// The row of five stars and the player count. Its left edge is at -item_width/2.
class RatingStrip : public lib_object::LibObject {
 public:
  explicit RatingStrip(const Json& style);
  std::vector<std::shared_ptr<engine::display::Sprite>> stars;
};

class CreativeView : public lib_object::LibObject {
 public:
  CreativeView(double w, double h);
  ~CreativeView() override;
  double W, H;
  std::string action_url;
  bool back_button_enabled = false;
  // Told whether the store page was opened; set by the provider.
  std::function<void(bool clicked)> on_close;

  void close(bool clicked);
  // On: listens to device keys and enables the back key 1000 ms later; off: stops both.
  void start(bool on);
  void animate_action_button(const lib_object::NodePtr& object);
  bool touch(Node& object, const engine::TouchEvent& e);
  bool key(const engine::KeyEvent& e);

 private:
  std::uint64_t key_listener_ = 0;
  std::vector<std::shared_ptr<std::function<void(bool out)>>> pulses_;
};
using CreativeViewPtr = std::shared_ptr<CreativeView>;

// Builds the view from {assets_data, template_data} for an area of w by h; none when the
// template has no layout or the creative no assets.
CreativeViewPtr new_creative_view(const Json& params, double w, double h);

}  // namespace game::lib_ads_zerilo
