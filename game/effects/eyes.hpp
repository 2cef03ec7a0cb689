#pragma once
// Cartoon eyes whose pupils follow a point: the touch, or an object that moves. new_eye makes
// one eye, new_eyes a pair side by side that can blink.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/node.hpp"
#include "engine/fwd.hpp"
#include "engine/tween/tween.hpp"

namespace game::eyes {

struct EyeParams {
  double center_x = 0, center_y = 0;  // the pupil's rest position (and an image white's)
  // The white: an image, or else a white circle with a black outline.
  std::string white_image;
  double white_width = 50, white_height = 50;
  double white_size = 50, stroke = 2;
  // The pupil: an image, or else a black circle.
  std::string black_image;
  double black_width = 25, black_height = 25;
  double black_size = 25;
  double follow_distance = 20;
  engine::display::NodePtr target;        // followed every frame
  engine::display::NodePtr touch_target;  // whose touches are followed
  bool force_target_mode = false;
  engine::tween::Tweens* tweens = nullptr;  // none: the runtime's own tween set
};

class Eye : public engine::display::Group {
 public:
  Eye(engine::Runtime& rt, engine::tween::Tweens& tweens, const EyeParams& p);
  ~Eye() override;

  // Moves the pupil towards the last point followed, at most follow_distance from the origin.
  void updateEye();
  // Follows the touch; on its end the pupil goes back to rest in 100 ms. Never takes the touch.
  bool touch(const engine::TouchEvent& e);
  void enterFrame();
  void center_eye();
  void destroy();
  // "target": follow the object every frame (none: follow nothing); "touch": follow the
  // object's touches, or every touch on the screen.
  void swap_target(const std::string& mode, const engine::display::NodePtr& object);

  engine::display::NodePtr white, black;
  engine::display::NodePtr target, touch_target;
  bool force_target_mode = false;
  double touch_x = 0, touch_y = 0;  // content coordinates
  std::optional<engine::tween::TweenId> transition;
  double follow_distance = 20;
  double center_x = 0, center_y = 0;

 private:
  void stop_listening();
  void listen_touches(const engine::display::NodePtr& object);
  void listen_frames();
  void cancel_tween();
  void to_rest();

  engine::Runtime& rt_;
  engine::tween::Tweens& tweens_;
  std::uint64_t frame_listener_ = 0, screen_listener_ = 0, node_listener_ = 0;
  std::weak_ptr<engine::display::Node> listened_;
};

struct EyesParams {
  // Per side: "left_" / "right_" + name first, then the shared value, then the default.
  std::optional<double> white_size, left_white_size, right_white_size;
  std::optional<double> left_black_size, right_black_size;
  std::optional<double> follow_distance, left_follow_distance, right_follow_distance;
  std::optional<double> left_stroke, right_stroke;
  std::string white_image, left_white_image, right_white_image;
  std::optional<double> white_width, left_white_width, right_white_width;
  std::optional<double> white_height, left_white_height, right_white_height;
  std::string black_image, left_black_image, right_black_image;
  std::optional<double> black_width, left_black_width, right_black_width;
  std::optional<double> black_height, left_black_height, right_black_height;
  engine::display::NodePtr target, touch_target;
  engine::tween::Tweens* tweens = nullptr;
};

class Eyes : public engine::display::Group {
 public:
  Eyes(engine::tween::Tweens& tweens, const EyesParams& p);
  // Closes to a tenth of the height in 75 ms and opens again in 100 ms; the callback runs as
  // the eyes start to open. A blink during a blink starts again from open.
  void blink(std::function<void()> callback = nullptr);
  void destroy();

  std::shared_ptr<Eye> left_eye, right_eye;
  std::optional<engine::tween::TweenId> blink_transition;

 private:
  engine::tween::Tweens& tweens_;
};

std::shared_ptr<Eye> new_eye(const EyeParams& p);
std::shared_ptr<Eyes> new_eyes(const EyesParams& p);

}  // namespace game::eyes
