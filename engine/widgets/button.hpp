#pragma once
// A push button: a default look and a pressed look (images or shapes), an optional label on
// top. A press is a touch that begins on the button; it holds the touch until it ends. The
// pressed look shows while the finger is on the button; sliding away shows the default look,
// and lifting the finger away from the button cancels the press (no release).
#include <functional>
#include <memory>
#include <string>

#include "engine/widgets/context.hpp"

namespace engine::widgets {

class Button;

struct ButtonEvent {
  std::string phase;  // "began", "moved", "ended" (a release on the button), "cancelled"
  TouchEvent touch;
  Button* target = nullptr;
};

struct ButtonOptions {
  std::string id;
  double width = 100, height = 40;  // size of the default rectangles
  // Looks centred on the button's origin; a missing one is a rectangle of the size above.
  display::NodePtr default_look, over_look;
  display::NodePtr label;  // drawn over the looks (a text object, an icon, ...)
  std::function<void(const ButtonEvent&)> on_press, on_release, on_event;
};

class Button : public display::Group {
 public:
  static std::shared_ptr<Button> make(const Context& ctx, ButtonOptions opts);
  Button(const Context& ctx, ButtonOptions opts);

  const std::string& id() const { return opts_.id; }
  bool pressed() const { return pressed_; }
  void set_enabled(bool on);
  bool enabled() const { return enabled_; }
  const display::NodePtr& default_look() const { return opts_.default_look; }
  const display::NodePtr& over_look() const { return opts_.over_look; }
  const display::NodePtr& label() const { return opts_.label; }
  const char* type_name() const override { return "button"; }

 private:
  bool on_touch(const TouchEvent& e);
  void show_over(bool on);
  void emit(const std::function<void(const ButtonEvent&)>& fn, const char* phase, const TouchEvent& e);

  Context ctx_;
  ButtonOptions opts_;
  bool pressed_ = false, enabled_ = true;
  int touch_id_ = -1;
};

}  // namespace engine::widgets
