#pragma once
// The plain push buttons of the developer panels: a grey box 30 high (150 wide unless told)
// with a darker outline and a label of size 12, acting on release. A column stacks them from
// the panel's top down.
#include <functional>
#include <memory>
#include <string>

#include "engine/display/node.hpp"
#include "engine/display/text.hpp"
#include "game/core/lib_object.hpp"

namespace game::debug_buttons {

using Action = std::function<void(engine::display::Text& label)>;

// One button `width` wide with its centre at (x, y), named `name`; its label is the child
// "label", its last; `act` may change the label.
std::shared_ptr<engine::display::Group> button(const std::string& name, const std::string& label, double x, double y, Action act,
                                               double width = 150);

// A panel named `name` at (x, y) holding buttons one under the other, the first with its top
// at the panel's origin. The buttons act only while `alive` (the owner's life token) lasts.
class Column {
 public:
  Column(const std::string& name, double x, double y, std::weak_ptr<int> alive);
  // Adds a button named name + "_" + n (n from 1); returns its label.
  std::shared_ptr<engine::display::Text> add(const std::string& label, Action act);
  // The panel; its destroy hook is the owner's to set.
  std::shared_ptr<lib_object::LibObject> panel;

 private:
  std::weak_ptr<int> alive_;
  int count_ = 0;
};

}  // namespace game::debug_buttons
