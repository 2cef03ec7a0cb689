/*
 * Moves a content group inside a fixed box: it follows the finger, glides on after the release and
 * springs back from past an end. on_touch places the content and works out the release speed,
 * frame() spends that speed, and settle() starts the spring or reports "stopped". The flags
 * tracking_, gliding_ and settling_ tell these stages apart, and begin_drag ends the other two
 * before a new drag. A drag starts from a touch on the background or from a child through
 * take_focus.
 */
#include "engine/widgets/scroll_view.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/runtime.hpp"

namespace engine::widgets {

namespace {
constexpr double frame_ms = 1000.0 / 60;
constexpr double rest_speed = 0.005;    // units per ms below which a glide stops
constexpr double sample_window = 100;  // ms of finger movement that give the release speed
constexpr double spring_ms = 300;       // spring back from past an end
}  // namespace

std::shared_ptr<ScrollView> ScrollView::make(const Context& ctx, ScrollViewOptions opts) {
  auto sv = std::make_shared<ScrollView>(ctx, std::move(opts));
  std::weak_ptr<ScrollView> w = sv;
  // The view owns the background and so this listener; a weak pointer avoids a cycle that would
  // keep the view alive.
  sv->background_->add_touch_listener([w](const TouchEvent& e) {
    auto s = w.lock();
    return s && s->on_touch(e);
  });
  return sv;
}

ScrollView::ScrollView(const Context& ctx, ScrollViewOptions opts)
    : ctx_(ctx), opts_(std::move(opts)), content_(std::make_shared<display::Group>()) {
  name = opts_.id;
  anchor_x = anchor_y = 0;  // the box starts at the origin
  auto bg = std::make_shared<display::Rect>(opts_.width, opts_.height);
  bg->anchor_x = bg->anchor_y = 0;
  bg->fill = opts_.background_color;
  // A hidden background must still be hit-testable, since the view's own touches arrive through
  // it.
  if (opts_.hide_background) {
    bg->is_visible = false;
    bg->is_hit_testable = true;
  }
  background_ = bg;
  // The base insert is named because the view's own insert puts children into content_. The
  // background goes in first, beneath the content.
  display::Group::insert(background_);
  display::Group::insert(content_);
  content_->x = opts_.left_padding;
  content_->y = opts_.top_padding;
  frame_id_ = ctx_.rt.on_enter_frame([this](const FrameInfo& fi) { frame(fi.delta_ms); });
}

ScrollView::~ScrollView() {
  // The frame callback holds a bare this, so it must be removed before the view is gone.
  ctx_.rt.remove_stage(frame_id_);
  ctx_.tweens.cancel(move_);
}

display::Node::Bounds ScrollView::content_bounds() const {
  const display::Affine t = content_transform();
  Bounds b{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
           std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
  // All four corners are transformed, because under rotation any of them can be the extreme one.
  // Children that reach outside the box do not count.
  for (double lx : {0.0, opts_.width})
    for (double ly : {0.0, opts_.height}) {
      double cx, cy;
      t.apply(lx, ly, cx, cy);
      b.x_min = std::min(b.x_min, cx);
      b.y_min = std::min(b.y_min, cy);
      b.x_max = std::max(b.x_max, cx);
      b.y_max = std::max(b.y_max, cy);
    }
  return b;
}

void ScrollView::set_width(double w) {
  if (w < 0) return display::Group::set_width(w);  // logged there
  opts_.width = w;
  background_->set_width(w);
  // During a drag or glide the position belongs to on_touch or frame, so only resting content is
  // clamped here.
  if (!is_moving()) content_->x = std::clamp(content_->x, min_x(), max_x());
}

void ScrollView::set_height(double h) {
  if (h < 0) return display::Group::set_height(h);
  opts_.height = h;
  background_->set_height(h);
  if (!is_moving()) content_->y = std::clamp(content_->y, min_y(), max_y());
}

// Extent of the content from its origin, in the content's own units; a scroll size set in
// the options wins.
std::pair<double, double> ScrollView::extent() const {
  double w = 0, h = 0;
  if (content_->num_children() > 0) {
    // The bounds are in content coordinates, so the far corner is converted back to the group's
    // own units. Only the reach right of and below the origin counts; an empty group has none.
    auto b = content_->content_bounds();
    content_->content_to_local(b.x_max, b.y_max, w, h);
  }
  return {opts_.scroll_width > 0 ? opts_.scroll_width : std::max(0.0, w),
          opts_.scroll_height > 0 ? opts_.scroll_height : std::max(0.0, h)};
}

double ScrollView::min_x() const {
  // With a width of 320, content 1000 wide and a right padding of 20, the limit is -700. Content
  // only 100 wide would give 200, so max_x() caps it: short content stays at the left padding, and
  // std::clamp gets a low bound no greater than its high one.
  return std::min(max_x(), opts_.width - extent().first - opts_.right_padding);
}

double ScrollView::min_y() const {
  return std::min(max_y(), opts_.height - extent().second - opts_.bottom_padding);
}

void ScrollView::emit(ScrollEvent ev) {
  if (!opts_.listener) return;
  // Keeps the view alive through the call even if the listener drops the last other reference.
  auto keep = shared_from_this();
  auto fn = opts_.listener;
  ctx_.run([&] { fn(ev); });
}

void ScrollView::set_is_locked(bool locked, Axis axis) {
  if (axis != Axis::vertical) locked_x_ = locked;
  if (axis != Axis::horizontal) locked_y_ = locked;
}

void ScrollView::begin_drag(const TouchEvent& e) {
  ctx_.tweens.cancel(move_);
  move_ = 0;
  gliding_ = settling_ = false;
  tracking_ = true;
  touch_id_ = e.id;
  // Finger and content positions are stored once, and on_touch works from the total distance since
  // then, so halved or clamped steps do not add up.
  start_x_ = e.x;
  start_y_ = e.y;
  origin_x_ = content_->x;
  origin_y_ = content_->y;
  // Starting the samples afresh keeps an earlier drag out of the release speed.
  samples_.assign(1, {e.time, e.x, e.y});
  background_->set_focus(e.id);
}

void ScrollView::take_focus(const TouchEvent& e) {
  begin_drag(e);
  emit({"began", false, {}});
}

void ScrollView::give_focus(const display::NodePtr& node, const TouchEvent& e) {
  tracking_ = false;
  gliding_ = false;
  // The focus is let go before the dispatch so that the node can take it in its own "began"
  // handler.
  background_->release_focus(e.id);
  if (node) {
    TouchEvent b = e;
    b.phase = TouchPhase::began;
    // The start point is reset so that the node measures its drag from here, not from where the
    // finger first landed.
    b.x_start = e.x;
    b.y_start = e.y;
    node->dispatch_touch(b);
  }
  // The view has stopped tracking and will not handle this touch's release, so content left past
  // an end is brought back now.
  settle();
}

void ScrollView::hand_off(const display::NodePtr& child, double distance, Axis axis) {
  if (!child) return;
  std::weak_ptr<ScrollView> w = std::static_pointer_cast<ScrollView>(shared_from_this());
  child->add_touch_listener([w, distance, axis](const TouchEvent& e) {
    if (e.phase != TouchPhase::moved) return false;
    auto s = w.lock();
    if (!s) return false;
    const double dx = std::abs(e.x - e.x_start), dy = std::abs(e.y - e.y_start);
    // With a distance of 10 along the horizontal axis, a move of 4 across and 30 down stays with
    // the child, while 12 across goes to the view.
    const double d = axis == Axis::horizontal ? dx : axis == Axis::vertical ? dy : std::hypot(dx, dy);
    if (d <= distance) return false;
    s->take_focus(e);
    return true;
  });
}

// Past an end the content follows the finger at half speed when bounce is on.
static double stretch(double v, double lo, double hi, bool bounce) {
  // With a high limit of 0, a finger that would put the content at 40 puts it at 20 with bounce
  // and at 0 without.
  if (v > hi) return bounce ? hi + (v - hi) / 2 : hi;
  if (v < lo) return bounce ? lo + (v - lo) / 2 : lo;
  return v;
}

bool ScrollView::on_touch(const TouchEvent& e) {
  if (e.phase == TouchPhase::began) {
    take_focus(e);
    return true;
  }
  if (!tracking_ || e.id != touch_id_) return false;
  const bool bounce = opts_.is_bounce_enabled;
  if (can_x()) content_->x = stretch(origin_x_ + e.x - start_x_, min_x(), max_x(), bounce);
  if (can_y()) content_->y = stretch(origin_y_ + e.y - start_y_, min_y(), max_y(), bounce);
  samples_.push_back({e.time, e.x, e.y});
  // A finger that rests before lifting must not fling the content: if the last move was 200 ms
  // before the release, only the release sample remains and the speed stays 0.
  std::erase_if(samples_, [&](const Sample& s) { return e.time - s.t > sample_window; });
  if (e.phase == TouchPhase::moved) {
    emit({"moved", false, {}});
    return true;
  }
  tracking_ = false;
  background_->release_focus(e.id);
  vx_ = vy_ = 0;
  if (e.phase == TouchPhase::ended && samples_.size() >= 2) {
    const Sample& a = samples_.front();
    const Sample& b = samples_.back();
    // Samples with equal times would divide by zero.
    if (b.t > a.t) {
      // 50 units in 100 ms give 0.5 units per ms.
      if (can_x()) vx_ = (b.x - a.x) / (b.t - a.t);
      if (can_y()) vy_ = (b.y - a.y) / (b.t - a.t);
    }
  }
  emit({"ended", false, {}});
  gliding_ = std::abs(vx_) > rest_speed || std::abs(vy_) > rest_speed;
  if (!gliding_) settle();
  return true;
}

void ScrollView::frame(double dt) {
  if (tracking_ || !gliding_) return;
  content_->x += vx_ * dt;
  content_->y += vy_ * dt;
  // Scaling the exponent by the frame time makes the slowdown independent of the frame rate: at
  // 0.972, a frame of 33.3 ms keeps about 0.945, the same as two of 16.7 ms.
  const double keep = std::pow(std::clamp(opts_.friction, 0.0, 1.0), dt / frame_ms);
  vx_ *= keep;
  vy_ *= keep;
  auto limit = [&](double& pos, double& v, double lo, double hi, const char* low_dir, const char* high_dir) {
    if (pos >= lo && pos <= hi) return;
    const char* dir = pos < lo ? low_dir : high_dir;
    // With bounce on, the content is left past the end for settle() to spring back; with it off,
    // it is put exactly on the limit.
    if (!opts_.is_bounce_enabled) pos = std::clamp(pos, lo, hi);
    v = 0;
    emit({"moved", true, dir});
  };
  limit(content_->x, vx_, min_x(), max_x(), "left", "right");
  limit(content_->y, vy_, min_y(), max_y(), "up", "down");
  // Both axes must be slow, as one may have hit its end while the other still glides.
  if (std::abs(vx_) <= rest_speed && std::abs(vy_) <= rest_speed) {
    gliding_ = false;
    settle();
  }
}

// Brings the content back within its limits, then reports that it rests.
void ScrollView::settle() {
  // A locked or disabled axis keeps its present place as the target, so the spring does not move
  // it.
  const double tx = can_x() ? std::clamp(content_->x, min_x(), max_x()) : content_->x;
  const double ty = can_y() ? std::clamp(content_->y, min_y(), max_y()) : content_->y;
  // Exact comparison works because clamp returns a value within the limits unchanged.
  if (tx == content_->x && ty == content_->y) {
    emit({"stopped", false, {}});
    return;
  }
  settling_ = true;
  tween::Params p(spring_ms, "outQuad");
  std::weak_ptr<ScrollView> w = std::static_pointer_cast<ScrollView>(shared_from_this());
  p.on_complete = [w] {
    if (auto s = w.lock()) {
      s->settling_ = false;
      s->emit({"stopped", false, {}});
    }
  };
  ctx_.tweens.cancel(move_);
  move_ = ctx_.tweens.to(content_, {{"x", tx}, {"y", ty}}, p);
}

void ScrollView::scroll_to_position(std::optional<double> x, std::optional<double> y, double time,
                                    std::function<void()> on_complete) {
  ctx_.tweens.cancel(move_);
  move_ = 0;
  gliding_ = settling_ = false;
  // Positions are taken as given, without the scroll limits. At a time of 0 or less, on_complete
  // runs before this call returns.
  if (time <= 0) {
    if (x) content_->x = *x;
    if (y) content_->y = *y;
    if (on_complete) ctx_.run(on_complete);
    return;
  }
  tween::Props props;
  if (x) props.emplace_back("x", *x);
  if (y) props.emplace_back("y", *y);
  tween::Params p(time, "outQuad");
  p.on_complete = std::move(on_complete);
  move_ = ctx_.tweens.to(content_, props, p);
}

}  // namespace engine::widgets
