#pragma once
// Two simple controls from plain display groups: an image button with an optional outlined
// label, and a text label aligned inside a box.
#include <array>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/text.hpp"

namespace game::ui {

using Json = nlohmann::json;

struct ButtonEvent {
  std::string phase;  // "press" or "release"
  std::optional<std::string> id;
};

struct ButtonOptions {
  std::string defaultSrc;
  std::optional<double> defaultX, defaultY;
  std::string overSrc;
  std::optional<double> overX, overY;
  std::optional<std::string> text;
  Json size;  // 20 when not a number
  std::string font = "native.systemFontBold";
  std::array<double, 4> textColor{1, 1, 1, 1};
  Json offset;  // 0 when not a number
  std::optional<bool> outline;  // present: no outline, whatever its value
  std::function<bool(const engine::TouchEvent&)> onPress, onRelease;
  std::function<bool(const ButtonEvent&)> onEvent;
  bool multiClick = false;
  std::optional<double> x, y;
  std::optional<std::string> id;
};

class Button : public engine::display::Group {
 public:
  engine::display::NodePtr face, over;
  std::vector<engine::display::NodePtr> label_parts;
  // Replaces the label parts with new ones of this text.
  void text(const std::string& t);
  bool touch(const engine::TouchEvent& e);

 private:
  friend std::shared_ptr<Button> newButton(ButtonOptions o);
  ButtonOptions o_;
  std::uint64_t listener_ = 0;
  std::optional<int> focus_;
};

std::shared_ptr<Button> newButton(ButtonOptions o);

struct LabelOptions {
  std::optional<std::array<double, 4>> bounds;  // left, top, width, height
  std::string text;
  Json size;
  std::string font = "native.systemFontBold";
  std::array<double, 4> textColor{1, 1, 1, 1};
  std::string align = "center";
};

class Label : public engine::display::Group {
 public:
  std::shared_ptr<engine::display::Text> text_object;
  void text(const std::optional<std::string>& t);
  // 0..255 each; an absent or non-numeric component is 255.
  void setFillColor(const Json& r, const Json& g = nullptr, const Json& b = nullptr, const Json& a = nullptr);

 private:
  friend std::shared_ptr<Label> newLabel(LabelOptions o);
  void place();
  LabelOptions o_;
};

std::shared_ptr<Label> newLabel(LabelOptions o);

}  // namespace game::ui
