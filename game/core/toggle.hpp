#pragma once
// A two-state toggle button of the UI toolkit: an on look and an off look (images or
// texts) that swap on a tap.
#include <array>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/display/node.hpp"

namespace game::toggle {

using Json = nlohmann::json;

class Toggle;

struct Options {
  Json state;  // off for false or "false"; on otherwise, absent included
  std::string on, off;
  std::optional<double> onWidth, onHeight, offWidth, offHeight;
  std::optional<std::string> onText, offText;
  std::string font = "native.systemFontBold";
  double textSize = 14;
  std::optional<std::array<double, 3>> textColorOn, textColorOff;
  std::string referencePoint = "center";
  std::function<void(Toggle&)> callback;
};

class Toggle : public engine::display::Group {
 public:
  bool state = true;
  engine::display::NodePtr on_look, off_look;
  // Holds the touch listener: the toggle itself, or the group of touch boxes of text looks.
  // Held weakly, as the toggle may be its own target.
  std::weak_ptr<engine::display::Node> touch_target;

  void setState(const Json& state, bool notify = false);
  void setEnabled(bool on);
  bool touch(const engine::TouchEvent& e);

 private:
  friend std::shared_ptr<Toggle> make(const Options* options);
  void show_state();
  std::function<void(Toggle&)> callback_;
  std::uint64_t listener_ = 0;
};

// `new`: the toggle, listening to touches; without options none (logged as the error
// "You must supply parameters to make a new Toggle").
std::shared_ptr<Toggle> make(const Options* options);
// Whether a state value means on.
bool is_on(const Json& state);
// The anchor of a reference point name ("topLeft", "center", "bottomRight", ...).
void reference_anchor(const std::string& name, double& ax, double& ay);

}  // namespace game::toggle
