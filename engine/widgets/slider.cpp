/*
 * Turns a touch point into a whole percentage of the track and places the handle to match. The
 * constructor, callers and on_touch all go through set_value, which clamps the value and moves the
 * handle; only on_touch tells the listener.
 */
#include "engine/widgets/slider.hpp"

#include <algorithm>
#include <cmath>

namespace engine::widgets {

std::shared_ptr<Slider> Slider::make(const Context& ctx, SliderOptions opts) {
  auto s = std::make_shared<Slider>(ctx, std::move(opts));
  s->add_touch_listener([raw = s.get()](const TouchEvent& e) { return raw->on_touch(e); });
  return s;
}

Slider::Slider(const Context& ctx, SliderOptions opts) : ctx_(ctx), opts_(std::move(opts)) {
  // on_touch divides by the length, so it must be above zero.
  if (opts_.length <= 0) opts_.length = 1;
  if (!opts_.track) {
    auto r = std::make_shared<display::Rect>(opts_.vertical ? 6 : opts_.length, opts_.vertical ? opts_.length : 6, 3);
    r->fill = {0.7f, 0.7f, 0.7f, 1};
    opts_.track = r;
  }
  if (!opts_.handle) {
    auto r = std::make_shared<display::Rect>(20, 20, 10);
    r->fill = {1, 1, 1, 1};
    r->stroke = {0.4f, 0.4f, 0.4f, 1};
    r->stroke_width = 1;
    opts_.handle = r;
  }
  // The track runs from the origin along the axis, centred across it.
  opts_.track->anchor_x = opts_.vertical ? 0.5 : 0;
  opts_.track->anchor_y = opts_.vertical ? 0 : 0.5;
  insert(opts_.track);
  insert(opts_.handle);
  set_value(opts_.value);
}

void Slider::set_value(int v) {
  value_ = std::clamp(v, 0, 100);
  place_handle();
}

void Slider::place_handle() {
  const double along = opts_.length * value_ / 100.0;
  if (opts_.vertical) {
    opts_.handle->x = 0;
    // y grows downwards while the value grows upwards: at length 200, value 25 lies 50 along, so
    // the handle sits at y 150.
    opts_.handle->y = opts_.length - along;
  } else {
    opts_.handle->x = along;
    opts_.handle->y = 0;
  }
}

bool Slider::on_touch(const TouchEvent& e) {
  if (e.phase == TouchPhase::began) {
    tracking_ = true;
    touch_id_ = e.id;
    set_focus(e.id);
  } else if (!tracking_ || e.id != touch_id_) {
    return false;
  }
  // A cancelled touch keeps the value last set, and the listener is not told.
  if (e.phase == TouchPhase::cancelled) {
    tracking_ = false;
    release_focus(e.id);
    return true;
  }
  double lx, ly;
  content_to_local(e.x, e.y, lx, ly);
  const double along = opts_.vertical ? opts_.length - ly : lx;
  // At length 300, a finger 100 along gives 33. One at 330 gives 110, which set_value cuts to 100,
  // so dragging past an end holds the handle there.
  set_value(static_cast<int>(std::lround(along / opts_.length * 100)));
  const char* phase = e.phase == TouchPhase::began ? "began" : e.phase == TouchPhase::moved ? "moved" : "ended";
  if (e.phase == TouchPhase::ended) {
    tracking_ = false;
    release_focus(e.id);
  }
  if (opts_.listener) {
    // Holds the slider in case the listener drops the last other reference to it.
    auto keep = shared_from_this();
    auto fn = opts_.listener;
    ctx_.run([&] { fn(SliderEvent{phase, value_}); });
  }
  return true;
}

}  // namespace engine::widgets
