#pragma once
// A scroll view: a visible area of a given size whose content moves under the finger,
// horizontally, vertically or both. After a drag the content glides on and slows by the
// friction; past its ends it stretches and springs back when bounce is on, and stops at them
// when it is off. The view's origin is its top-left corner; the content starts at the top and
// left paddings.
//
// Hand-off: a child that takes its own touches (a button, a draggable item) can give a touch
// to the view once the finger has moved far enough (`take_focus`, or `hand_off` to do it
// automatically), and the view can hand a touch on to another object (`give_focus`), which
// then gets it as a new "began".
//
// Drawing clips the content to the view's bounds when `mask_to_bounds` is set.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/widgets/context.hpp"

namespace engine::widgets {

struct ScrollEvent {
  std::string phase;  // "began", "moved", "ended" for the finger; "stopped" when the content rests
  bool limit_reached = false;
  std::string direction;  // with limit_reached: "up", "down", "left" or "right"
};

struct ScrollViewOptions {
  std::string id;
  double width = 320, height = 480;
  // Size of the scrolled content; 0 takes the content's own extent.
  double scroll_width = 0, scroll_height = 0;
  bool horizontal_scroll_disabled = false, vertical_scroll_disabled = false;
  double friction = 0.972;  // part of the speed kept per frame of 1/60 s after a release
  bool is_bounce_enabled = true;
  double top_padding = 0, bottom_padding = 0, left_padding = 0, right_padding = 0;
  bool hide_background = false;
  display::Color background_color{1, 1, 1, 1};
  bool mask_to_bounds = true;
  std::function<void(const ScrollEvent&)> listener;
};

enum class Axis { horizontal, vertical, both };

class ScrollView : public display::Group {
 public:
  static std::shared_ptr<ScrollView> make(const Context& ctx, ScrollViewOptions opts);
  ScrollView(const Context& ctx, ScrollViewOptions opts);
  ~ScrollView() override;

  // Children go into the scrolled content.
  void insert(display::NodePtr child) { content_->insert(std::move(child)); }
  void insert(std::size_t index, display::NodePtr child) { content_->insert(index, std::move(child)); }
  const display::GroupPtr& content() const { return content_; }

  double content_x() const { return content_->x; }
  double content_y() const { return content_->y; }
  // Moves the content so that its origin is at (x, y) within the view (an axis left empty
  // stays), over `time` ms (0: at once); stops any glide and any earlier move first.
  void scroll_to_position(std::optional<double> x, std::optional<double> y, double time = 400,
                          std::function<void()> on_complete = {});
  void set_scroll_width(double w) { opts_.scroll_width = w; }
  void set_scroll_height(double h) { opts_.scroll_height = h; }
  void set_is_locked(bool locked, Axis axis = Axis::both);
  bool is_moving() const { return gliding_ || tracking_ || settling_; }

  // Takes over a touch that a child holds; the child gets "cancelled" and the content
  // follows the finger from where it is now.
  void take_focus(const TouchEvent& e);
  // Lets go of the touch and gives it to `node` as a new "began" at the event's point.
  void give_focus(const display::NodePtr& node, const TouchEvent& e);
  // Makes `child` give its touches to the view once they move more than `distance` from where
  // they began along `axis`.
  void hand_off(const display::NodePtr& child, double distance, Axis axis = Axis::both);

  // The scroll limits of the content origin.
  double min_x() const;
  double max_x() const { return opts_.left_padding; }
  double min_y() const;
  double max_y() const { return opts_.top_padding; }

  bool mask_to_bounds() const { return opts_.mask_to_bounds; }
  // Drawing clips to the view's own box (its top-left corner at the origin).
  bool clips() const override { return opts_.mask_to_bounds; }
  double width() const override { return opts_.width; }
  double height() const override { return opts_.height; }
  // A new size of the view's box (a window of another shape); the content stays where it is
  // but within the new scroll limits.
  void set_width(double w) override;
  void set_height(double h) override;
  Bounds content_bounds() const override;  // the visible area
  const char* type_name() const override { return "scroll_view"; }

 private:
  bool on_touch(const TouchEvent& e);
  void begin_drag(const TouchEvent& e);
  void frame(double dt);
  void settle();
  void emit(ScrollEvent ev);
  std::pair<double, double> extent() const;
  bool can_x() const { return !opts_.horizontal_scroll_disabled && !locked_x_; }
  bool can_y() const { return !opts_.vertical_scroll_disabled && !locked_y_; }

  Context ctx_;
  ScrollViewOptions opts_;
  display::GroupPtr content_;
  display::NodePtr background_;
  std::uint64_t frame_id_ = 0;
  bool locked_x_ = false, locked_y_ = false;
  bool tracking_ = false, gliding_ = false, settling_ = false;
  int touch_id_ = -1;
  double start_x_ = 0, start_y_ = 0, origin_x_ = 0, origin_y_ = 0;
  double vx_ = 0, vy_ = 0;  // units per ms
  struct Sample {
    double t, x, y;
  };
  std::vector<Sample> samples_;
  tween::TweenId move_ = 0;
};

}  // namespace engine::widgets
