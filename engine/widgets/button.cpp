/*
 * Turns a touch into press, move, release and cancel callbacks, and swaps the two looks as the
 * finger crosses the button's edge. A "began" records the touch id and takes the focus; later
 * events count only while pressed_ is set and the id matches.
 */
#include "engine/widgets/button.hpp"

namespace engine::widgets {

std::shared_ptr<Button> Button::make(const Context& ctx, ButtonOptions opts) {
  auto b = std::make_shared<Button>(ctx, std::move(opts));
  // A raw pointer, because a shared one inside the button's own listener would be a cycle that
  // keeps the button alive.
  b->add_touch_listener([raw = b.get()](const TouchEvent& e) { return raw->on_touch(e); });
  return b;
}

Button::Button(const Context& ctx, ButtonOptions opts) : ctx_(ctx), opts_(std::move(opts)) {
  name = opts_.id;  // scripts and tests find a button by its id
  if (!opts_.default_look) {
    auto r = std::make_shared<display::Rect>(opts_.width, opts_.height, 4);
    r->fill = {0.85f, 0.85f, 0.85f, 1};
    opts_.default_look = r;
  }
  if (!opts_.over_look) {
    auto r = std::make_shared<display::Rect>(opts_.width, opts_.height, 4);
    r->fill = {0.6f, 0.6f, 0.6f, 1};
    opts_.over_look = r;
  }
  insert(opts_.default_look);
  insert(opts_.over_look);
  if (opts_.label) insert(opts_.label);
  show_over(false);
}

void Button::set_enabled(bool on) {
  enabled_ = on;
  // Disabling during a press drops it without a callback; on_touch then refuses the rest of that
  // touch.
  if (!on && pressed_) {
    pressed_ = false;
    show_over(false);
    release_focus(touch_id_);
  }
}

void Button::show_over(bool on) {
  opts_.default_look->is_visible = !on;
  opts_.over_look->is_visible = on;
}

void Button::emit(const std::function<void(const ButtonEvent&)>& fn, const char* phase, const TouchEvent& e) {
  if (!fn) return;
  auto keep = shared_from_this();  // a handler may remove the button
  auto copy = fn;
  ctx_.run([&] { copy(ButtonEvent{phase, e, this}); });
}

bool Button::on_touch(const TouchEvent& e) {
  if (!enabled_) return false;
  if (e.phase == TouchPhase::began) {
    pressed_ = true;
    touch_id_ = e.id;
    set_focus(e.id);
    show_over(true);
    emit(opts_.on_press, "began", e);
    emit(opts_.on_event, "began", e);
    return true;
  }
  if (!pressed_ || e.id != touch_id_) return false;
  const bool inside = contains(*this, e);
  if (e.phase == TouchPhase::moved) {
    // Only the look changes here; pressed_ stays set, so sliding back before lifting still counts
    // as a release.
    show_over(inside);
    emit(opts_.on_event, "moved", e);
    return true;
  }
  // The press is cleared before the callbacks, so a handler sees pressed() as false and may call
  // set_enabled(false) without releasing the focus twice.
  pressed_ = false;
  show_over(false);
  release_focus(e.id);
  if (e.phase == TouchPhase::ended && inside) {
    emit(opts_.on_release, "ended", e);
    emit(opts_.on_event, "ended", e);
  } else {
    emit(opts_.on_event, "cancelled", e);
  }
  return true;
}

}  // namespace engine::widgets
