#pragma once
// The gesture hint: a hand that shows the player which gesture a school command takes, and
// the rings it leaves where it presses.
#include <functional>
#include <memory>
#include <string>

#include "engine/display/sprite.hpp"
#include "game/core/lib_object.hpp"

namespace game::lib_character {

class Hint : public lib_object::LibObject {
 public:
  std::string direction;  // "cc" (double tap), "c" (tap) or a compass direction
  int facing = 1;
  std::shared_ptr<engine::display::Sprite> circles[2];
  engine::display::NodePtr hand;

  // The hand at rest: at the origin, its corners slightly pulled (a finger about to press).
  void reset_hand();
  // After delay ms, the ring that did not play last time plays once.
  void show_click(double delay = 300);
  // One press of the hand; on_complete runs when it is over.
  void press(std::function<void()> on_complete = nullptr);
  // The hand shows, moves to (x, y) and fades, then comes back to rest.
  void swipe(double x, double y);
  // Shows the hand and repeats the gesture.
  void animate();

 private:
  int last_circle_ = 0;
};
using HintPtr = std::shared_ptr<Hint>;

// A hint made and started; facing is 1 or -1.
HintPtr new_hint(const std::string& direction, int facing);

}  // namespace game::lib_character
