#pragma once
// Ludo's wheel die without the screen: a flick of the finger (or the computer's push) sets the
// wheel turning, it slows down frame by frame, pegs bend the current seat's pointer as they
// pass, and it stops only while that pointer hangs at rest; the face in the sector under the
// pointer's tip is the roll.
#include <array>
#include <optional>

#include "engine/core/random.hpp"
#include "game/minigames/ludo/rules.hpp"

namespace game::minigame_ludo {

// One pointer per seat: the pivot it hangs from (units from the wheel's centre), its rest
// rotation and the values that place its check point.
struct Pointer {
  Point pivot;
  double rest = 0;
  double check_offset = 0, check_multiply = 1;
};
const std::array<Pointer, kSeats>& pointers();

// The faces of sectors 1 to 6, clockwise from the top of the wheel picture.
constexpr std::array<int, 6> kFaces{3, 5, 1, 6, 2, 4};

// Degrees reduced into 0 .. 360.
double mod360(double degrees);

// The speed a release gives: the fling's degrees per ms banded, doubled.
double release_speed(double v, engine::Random& random);
// The computer's push: 2 x (0.6 + k / 100), k from 10 to 80.
double computer_push(engine::Random& random);

struct Wheel {
  double rotation = 0;           // grows while it spins
  std::optional<double> speed;   // unset until the first spin
  int seat = 1;                  // whose pointer is shown
  double pointer_rotation = 0;   // of the shown pointer

  // One frame at `fps`: what it did.
  struct Frame {
    bool click_1 = false, click_2 = false;
    std::optional<int> face;  // the wheel came to rest on this face
  };
  Frame spin(double fps);
  // The face under the shown pointer's tip.
  int face() const;
  // Whether the shown pointer is within 10 degrees of its rest rotation.
  bool pointer_at_rest() const;
  // Shows another seat's pointer, hanging at rest.
  void hand_to(int seat);
};

// The spin gesture: measures the finger's turning about the wheel's centre.
struct Gesture {
  double start_rotation = 0, previous_rotation = 0;
  double finger_angle = 0;  // screen degrees from the wheel's centre to the finger
  double reset_time = 0;
  int direction = 1;
  void reset(Wheel& w, double angle, double now);
  // The finger moved to `angle` at `now`: the wheel follows it clockwise only.
  void move(Wheel& w, double angle, double now);
  // The finger lifted at `now`: sets and answers the wheel's speed.
  double release(Wheel& w, double now, engine::Random& random);
};

}  // namespace game::minigame_ludo
