#pragma once
// The toys of the nose-care room: the candle, the incense and the computer switch on and off,
// the two flowers and the pen cup hop, the neti pot is carried about and the tissue box gives
// sheets that fall as paper balls when let go.
#include <memory>

#include "game/spa/spa_nose.hpp"

namespace game::spa {

class NoseCandle : public lib_object::LibObject {
 public:
  bool is_on = false;
  // Switches one flame (1..3); its tween waits by the flame's place in the row.
  void glow(int index, bool on, bool instant);
  void turn(bool on, bool instant);
};

// The big (1) and the small (2) flower.
class NoseRose : public lib_object::LibObject {
 public:
  int index = 1;
  bool is_bouncing = false;
  void bounce();
};

class PaperBox : public lib_object::LibObject {
 public:
  std::weak_ptr<NoseRoom> room;
  bool can_touch = true;
  bool held = false;
  double towel_end_y = 0;
  bool has_end_y = false;
  bool touch(const engine::TouchEvent& e);
  void new_paper(const engine::TouchEvent& e);
  void check_paper();
};

// Makes the props and puts them into the room's middle layer, in their order.
void add_nose_props(const std::shared_ptr<NoseRoom>& room);

}  // namespace game::spa
