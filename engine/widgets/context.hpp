#pragma once
// What every control needs from the engine. A control holds its touch through the stage's
// focus (Node::set_focus), so it must sit in a tree whose root is a display::Stage.
#include <functional>

#include "engine/display/node.hpp"
#include "engine/input/input.hpp"
#include "engine/tween/tween.hpp"

namespace engine::widgets {

class Context {
 public:
  Context(Runtime& rt, tween::Tweens& tweens) : rt(rt), tweens(tweens) {}
  // Runs a control's callback; one that throws is reported and the control goes on.
  void run(const std::function<void()>& fn) const;
  Runtime& rt;
  tween::Tweens& tweens;
};

// True when the event's point lies within the object's content bounds, edges included.
bool contains(const display::Node& node, const TouchEvent& e);

}  // namespace engine::widgets
