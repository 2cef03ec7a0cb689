#pragma once
// A slider: a track with a handle whose place gives a whole value from 0 to 100. A touch on
// the slider moves the handle to the finger and holds the touch until it ends; the listener
// hears the value when the touch begins, while it moves and on release.
#include <functional>
#include <memory>
#include <string>

#include "engine/widgets/context.hpp"

namespace engine::widgets {

struct SliderEvent {
  std::string phase;  // "began", "moved", "ended"
  int value = 0;
};

struct SliderOptions {
  std::string id;
  double length = 200;  // of the track; the slider's origin is the track's start (left or top)
  bool vertical = false;  // vertical sliders have 0 at the bottom
  int value = 50;
  display::NodePtr track, handle;  // default: rectangles
  std::function<void(const SliderEvent&)> listener;
};

class Slider : public display::Group {
 public:
  static std::shared_ptr<Slider> make(const Context& ctx, SliderOptions opts);
  Slider(const Context& ctx, SliderOptions opts);

  int value() const { return value_; }
  void set_value(int v);  // moves the handle; the listener is not told
  const display::NodePtr& handle() const { return opts_.handle; }
  const char* type_name() const override { return "slider"; }

 private:
  bool on_touch(const TouchEvent& e);
  void place_handle();

  Context ctx_;
  SliderOptions opts_;
  int value_ = 0;
  int touch_id_ = -1;
  bool tracking_ = false;
};

}  // namespace engine::widgets
