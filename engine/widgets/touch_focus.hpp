#pragma once
// Touch focus: while an object holds a touch, every later phase of that touch goes to it
// alone, wherever the finger is. Each touch id has at most one owner. Giving a held touch to
// another object sends the old owner a "cancelled" phase, so a pressed look resets and a press
// does not fire. The touch is free again after its ended or cancelled phase.
//
// The tree's touch dispatcher asks `route` first and hit-tests only when it answers false.
#include <functional>
#include <map>
#include <memory>

#include "engine/display/node.hpp"
#include "engine/input/input.hpp"
#include "engine/tween/tween.hpp"

namespace engine::widgets {

class TouchFocus {
 public:
  // The touch of `e` goes to `node` from now on; a different earlier owner gets `e` as
  // a "cancelled" phase.
  void set(const TouchEvent& e, const display::NodePtr& node);
  // Frees the touch; with `only` set, only when that object holds it.
  void release(int touch_id, const display::Node* only = nullptr);
  void release_all();
  display::NodePtr owner(int touch_id) const;

  // Delivers a touch to its owner. True when the touch has a live owner: the event then goes
  // nowhere else.
  bool route(const TouchEvent& e);

 private:
  std::map<int, std::weak_ptr<display::Node>> owners_;
};

// Everything a control needs from the engine.
class Context {
 public:
  Context(Runtime& rt, tween::Tweens& tweens, TouchFocus& focus) : rt(rt), tweens(tweens), focus(focus) {}
  // Runs a control's callback; one that throws is reported and the control goes on.
  void run(const std::function<void()>& fn) const;
  Runtime& rt;
  tween::Tweens& tweens;
  TouchFocus& focus;
};

// True when the event's point lies within the object's content bounds, edges included.
bool contains(const display::Node& node, const TouchEvent& e);

}  // namespace engine::widgets
