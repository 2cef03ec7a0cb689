#pragma once
// A switch with two states: an on/off toggle, a checkbox, or a radio button. A press on it
// holds the touch; lifting the finger on the switch flips a toggle or checkbox, and turns a
// radio button on and the other buttons of its group off. Lifting it elsewhere changes
// nothing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/widgets/context.hpp"

namespace engine::widgets {

enum class SwitchStyle { on_off, checkbox, radio };

class Switch;

// Radio buttons that exclude one another.
class RadioGroup {
 public:
  Switch* selected() const;
  std::vector<std::shared_ptr<Switch>> members() const;

 private:
  friend class Switch;
  std::vector<std::weak_ptr<Switch>> members_;
};

struct SwitchEvent {
  std::string phase;  // "began", "ended" (a release on the switch), "cancelled"
  bool is_on = false;
  Switch* target = nullptr;
};

struct SwitchOptions {
  std::string id;
  SwitchStyle style = SwitchStyle::on_off;
  bool initial_on = false;
  double width = 43, height = 19;  // of the default looks
  display::NodePtr on_look, off_look;  // default: rectangles
  std::shared_ptr<RadioGroup> group;   // radio buttons
  std::function<void(const SwitchEvent&)> on_press, on_release;
};

class Switch : public display::Group {
 public:
  static std::shared_ptr<Switch> make(const Context& ctx, SwitchOptions opts);
  Switch(const Context& ctx, SwitchOptions opts);

  const std::string& id() const { return opts_.id; }
  SwitchStyle style() const { return opts_.style; }
  bool is_on() const { return on_; }
  // Sets the state without telling the listeners; a radio button turned on turns the others
  // of its group off.
  void set_state(bool on);
  const char* type_name() const override { return "switch"; }

 private:
  bool on_touch(const TouchEvent& e);
  void show_state();
  void emit(const std::function<void(const SwitchEvent&)>& fn, const char* phase);

  Context ctx_;
  SwitchOptions opts_;
  bool on_ = false;
  bool pressed_ = false;
  int touch_id_ = -1;
};

}  // namespace engine::widgets
