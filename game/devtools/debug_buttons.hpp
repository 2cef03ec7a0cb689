#pragma once
// The plain buttons of the developer panels: a grey 150 by 30 box with a label of size 12,
// acting on release. A column stacks them from the panel's top down.
#include <functional>
#include <memory>
#include <string>

#include "engine/display/node.hpp"
#include "engine/display/text.hpp"

namespace game::debug_buttons {

using Action = std::function<void(engine::display::Text& label)>;

// One button with its centre at (x, y), named `name`; its label is the child "label".
std::shared_ptr<engine::display::Group> button(const std::string& name, const std::string& label, double x, double y, Action act);

// Buttons one under the other inside `panel`, the first with its top at the panel's origin.
class Column {
 public:
  explicit Column(std::shared_ptr<engine::display::Group> panel, std::string prefix) : panel_(std::move(panel)), prefix_(std::move(prefix)) {}
  // Adds a button named prefix + n (n from 1); returns its label.
  std::shared_ptr<engine::display::Text> add(const std::string& label, Action act);

 private:
  std::shared_ptr<engine::display::Group> panel_;
  std::string prefix_;
  int count_ = 0;
};

}  // namespace game::debug_buttons
