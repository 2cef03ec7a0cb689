/*
 * Builds eyes whose black part follows a node frame by frame or a touch as it moves. Both inputs
 * end up in touch_x and touch_y, which updateEye() turns into a place for the black part; when a
 * touch ends, a short tween brings it back to the centre. swap_target() picks the input and drops
 * the earlier listeners first. The listeners hold a raw pointer to their Eye, so they have to be
 * removed before it goes, which both destroy() and the destructor do. Eyes makes a pair through
 * new_eye() and blinks by squeezing its own height.
 */
#include "game/effects/eyes.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "game/core/globals.hpp"

namespace game::eyes {

namespace display = engine::display;
namespace tween = engine::tween;

namespace {

// A given image wins and uses w and h; otherwise the part is a circle from radius and fill. The
// stroke applies to the circle alone, and 0 leaves it without an outline.
display::NodePtr make_part(const std::string& image, double w, double h, double radius, display::Color fill,
                           double stroke) {
  if (!image.empty()) return std::make_shared<display::Image>(image, w, h);
  auto c = std::make_shared<display::Circle>(radius);
  c->fill = fill;
  if (stroke > 0) {
    c->stroke = display::Color{0, 0, 0, 1};
    c->stroke_width = stroke;
  }
  return c;
}

// A null pointer selects the runtime's shared Tweens, so globals().rt must be set by then. Eye and
// Eyes keep the result as a reference, so it has to outlive them.
tween::Tweens& tweens_of(tween::Tweens* t) { return t ? *t : globals().rt->single<tween::Tweens>(); }

}  // namespace

Eye::Eye(engine::Runtime& rt, tween::Tweens& tweens, const EyeParams& p)
    : target(p.target), touch_target(p.touch_target), force_target_mode(p.force_target_mode),
      follow_distance(p.follow_distance), center_x(p.center_x), center_y(p.center_y), rt_(rt), tweens_(tweens) {
  anchor_children = true;
  white = make_part(p.white_image, p.white_width, p.white_height, p.white_size, display::Color{1, 1, 1, 1},
                    p.white_image.empty() ? p.stroke : 0);
  // Only an image is moved to the centre given; a white circle keeps its default place.
  if (!p.white_image.empty()) white->x = p.center_x, white->y = p.center_y;
  white->is_visible = false;
  black = make_part(p.black_image, p.black_width, p.black_height, p.black_size, display::Color{0, 0, 0, 1}, 0);
  black->x = p.center_x;
  black->y = p.center_y;
  insert(white);
  insert(black);
}

Eye::~Eye() { stop_listening(); }

// Forgetting the handle as well means a later call does not cancel the same tween twice.
void Eye::cancel_tween() {
  if (transition) tweens_.cancel(*transition);
  transition.reset();
}

// The earlier tween goes first, so two of them never pull the black part at once. The way back
// takes 100 ms.
void Eye::to_rest() {
  cancel_tween();
  transition = tweens_.to(black, {{"x", center_x}, {"y", center_y}}, tween::Params(100));
}

// Turns the stored point into the eye's own coordinates and puts the black part in that direction,
// at most follow_distance from the origin. With a distance of 20, a point at (30, 40) is 50 away,
// so the part goes to (12, 16); a point at (3, 4) is within reach and is met exactly.
void Eye::updateEye() {
  double px, py;
  content_to_local(touch_x, touch_y, px, py);
  double ox, oy;  // the children sit shifted by the anchor
  children_anchor_offset(ox, oy);
  px -= ox;
  py -= oy;
  const double d = std::hypot(px, py), th = std::atan2(py, px), r = std::min(d, follow_distance);
  black->x = r * std::cos(th);
  black->y = r * std::sin(th);
}

bool Eye::touch(const engine::TouchEvent& e) {
  touch_x = e.x;
  touch_y = e.y;
  cancel_tween();
  // Phases other than began and moved send the black part back to rest.
  if (e.phase == engine::TouchPhase::began || e.phase == engine::TouchPhase::moved) updateEye();
  else to_rest();
  return false;
}

void Eye::enterFrame() {
  if (!target) return;
  // A tween to rest that is still running would move the black part away from the target again.
  cancel_tween();
  touch_x = target->x;
  touch_y = target->y;
  updateEye();
}

void Eye::center_eye() { to_rest(); }

// Zero stands for no listener, so a repeated call, such as the destructor's after destroy(), finds
// nothing to remove. The node is held weakly and may have gone already; then there is nothing to
// take the listener off.
void Eye::stop_listening() {
  if (frame_listener_) rt_.remove_stage(frame_listener_);
  if (screen_listener_) rt_.input().remove_listener(screen_listener_);
  if (auto n = listened_.lock(); n && node_listener_) n->remove_touch_listener(node_listener_);
  frame_listener_ = screen_listener_ = node_listener_ = 0;
  listened_.reset();
}

void Eye::listen_frames() {
  frame_listener_ = rt_.on_enter_frame([this](const engine::FrameInfo&) { enterFrame(); });
}

// With an object, touches on that node count; without one, those of the whole screen do. The id is
// kept in a separate field for each case, because the removal goes through a different owner.
void Eye::listen_touches(const display::NodePtr& object) {
  auto fn = [this](const engine::TouchEvent& e) { return touch(e); };
  if (object) {
    node_listener_ = object->add_touch_listener(fn);
    listened_ = object;
  } else {
    screen_listener_ = rt_.input().add_touch_listener(fn);
  }
}

// Earlier listeners are dropped in any case, so an eye has one input at a time. A mode other than
// "target" or "touch" leaves it with none.
void Eye::swap_target(const std::string& mode, const display::NodePtr& object) {
  stop_listening();
  if (mode == "target") {
    target = object;
    listen_frames();  // without a target the frames find nothing to follow
  } else if (mode == "touch") {
    touch_target = object;
    listen_touches(object);
  }
}

void Eye::destroy() {
  // Listeners go before the tween is cancelled, so that no frame or touch can act on the eye while
  // it is taken apart.
  stop_listening();
  target.reset();
  touch_target.reset();
  cancel_tween();
  remove_all();
  remove_self();
}

std::shared_ptr<Eye> new_eye(const EyeParams& p) {
  auto eye = std::make_shared<Eye>(*globals().rt, tweens_of(p.tweens), p);
  // force_target_mode listens to frames even with no target yet, so one set later is followed
  // without another swap.
  if (p.target || p.force_target_mode) eye->swap_target("target", p.target);
  else eye->swap_target("touch", p.touch_target);
  return eye;
}

Eyes::Eyes(tween::Tweens& tweens, const EyesParams& p) : tweens_(tweens) {
  anchor_children = true;
  auto side = [&](bool left) {
    // The side's own value comes first, then the shared one, then the fallback: with white_size 40
    // and only left_white_size set to 60, the left eye gets 60 and the right 40. Black size and
    // stroke pass nullopt because they have no shared value here.
    auto pick = [left](const std::optional<double>& l, const std::optional<double>& r, const std::optional<double>& shared,
                       double fallback) { return (left ? l : r).value_or(shared.value_or(fallback)); };
    auto pick_text = [left](const std::string& l, const std::string& r, const std::string& shared) {
      const std::string& own = left ? l : r;
      return own.empty() ? shared : own;
    };
    EyeParams e;
    e.white_size = pick(p.left_white_size, p.right_white_size, p.white_size, 50);
    e.black_size = pick(p.left_black_size, p.right_black_size, std::nullopt, 25);
    e.follow_distance = pick(p.left_follow_distance, p.right_follow_distance, p.follow_distance, 20);
    e.stroke = pick(p.left_stroke, p.right_stroke, std::nullopt, 2);
    e.white_image = pick_text(p.left_white_image, p.right_white_image, p.white_image);
    e.white_width = pick(p.left_white_width, p.right_white_width, p.white_width, 50);
    e.white_height = pick(p.left_white_height, p.right_white_height, p.white_height, 50);
    e.black_image = pick_text(p.left_black_image, p.right_black_image, p.black_image);
    e.black_width = pick(p.left_black_width, p.right_black_width, p.black_width, 25);
    e.black_height = pick(p.left_black_height, p.right_black_height, p.black_height, 25);
    e.target = p.target;
    e.touch_target = p.touch_target;
    e.tweens = &tweens;
    auto eye = new_eye(e);
    // Neither eye is given an x, so the opposite anchors are what sets them side by side about the
    // middle of the pair.
    eye->anchor_x = left ? 1 : 0;
    insert(eye);
    return eye;
  };
  left_eye = side(true);
  right_eye = side(false);
}

// Closes to a tenth of the height in 75 ms and opens again in 100 ms. The callback runs as the
// opening starts, while the eyes are shut. shared_from_this() requires the pair to be owned by a
// shared_ptr, as new_eyes() makes it.
void Eyes::blink(std::function<void()> callback) {
  if (blink_transition) tweens_.cancel(*blink_transition);
  // A blink cut short may have left the eyes half shut; the new one starts from full height.
  y_scale = 1;
  auto self = std::weak_ptr<Node>(weak_from_this());
  tween::Params close(75);
  close.on_complete = [this, self, callback] {
    // The handler uses a raw this, so the weak pointer is checked before any member is touched.
    if (self.expired()) return;
    tween::Params open(100);
    open.on_start = callback;
    blink_transition = tweens_.to(shared_from_this(), {{"yScale", 1}}, open);
  };
  blink_transition = tweens_.to(shared_from_this(), {{"yScale", 0.1}}, close);
}

void Eyes::destroy() {
  // The blink is cancelled before the eyes are taken apart, so its closing half cannot go on to
  // start the opening one.
  if (blink_transition) tweens_.cancel(*blink_transition);
  blink_transition.reset();
  if (left_eye) left_eye->destroy();
  if (right_eye) right_eye->destroy();
  remove_self();
}

std::shared_ptr<Eyes> new_eyes(const EyesParams& p) {
  return std::make_shared<Eyes>(tweens_of(p.tweens), p);
}

}  // namespace game::eyes
