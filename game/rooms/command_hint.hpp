#pragma once
// The blackboard's trick hint: a poster's sketch and number, a chalk hand double tapping the
// pet, then a swipe along an arrow or, for the bark, a single tap, in a cycle of 2500 ms for
// as long as the hint stays on the board.
#include <memory>
#include <string>

#include "game/core/lib_object.hpp"

namespace game::home_lib_inventory {

using Json = nlohmann::json;

// The folder of the chalk drawings.
inline constexpr const char* kHintImages = "images/interiors/school/hints/";

// A double-tap drawing (the pet sketch, five click marks and the hand), or an arrow drawing.
class HintDrawing : public lib_object::LibObject {
 public:
  double rotation_deg = 0;        // an arrow drawing's turn
  double start_x = 0, start_y = 0;  // the hand's resting place
  void show_tap();
  void tap();
  void double_tap();
  void swipe();

 private:
  void press(int presses, double hide_after_ms);
};
using HintDrawingPtr = std::shared_ptr<HintDrawing>;

class CommandHint : public lib_object::LibObject {
 public:
  HintDrawingPtr tap_hint();
  HintDrawingPtr new_swipe_hint(double rotation);
  void start_hint();
};
using CommandHintPtr = std::shared_ptr<CommandHint>;

// params: x, y, data (one row of `school_commands`).
CommandHintPtr new_command_hint(Json params, engine::display::Group* group = nullptr);

// The rows of `school_commands` (assets/data/school_commands.json); an empty list when missing.
const Json& school_commands();

}  // namespace game::home_lib_inventory
