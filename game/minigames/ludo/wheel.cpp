/*
 * Computes the dice wheel's motion and result without drawing anything. A Gesture turns finger
 * angles into rotation and, on release, into a starting speed; Wheel::spin() then advances
 * rotation, damping and the pointer frame by frame and reports the face when the wheel stops. The
 * pointer belongs to the seat on turn, so hand_to() must set the seat before a spin. Angles are in
 * degrees and seats count from 1.
 */
#include "game/minigames/ludo/wheel.hpp"

#include <cmath>

namespace game::minigame_ludo {

namespace {

constexpr double kPi = 3.14159265358979323846;
double rad(double d) { return d * kPi / 180; }
double deg(double r) { return r * 180 / kPi; }

constexpr double kRestWindow = 10;
constexpr double kPegFrom = 10, kPegTo = 35, kPegPoint = 145, kPegDirection = 240;
constexpr double kTip = 42;
constexpr double kFlingWindow = 100;

}  // namespace

const std::array<Pointer, kSeats>& pointers() {
  static const std::array<Pointer, kSeats> p{{
      {{-62.02, -22.57}, -70, -15, 1},
      {{46.67, -46.67}, 45, -10, -1},
      {{62.02, 22.57}, 110, 10, -1},
      {{-46.67, 46.67}, -135, 20, 1},
  }};
  return p;
}

// std::fmod keeps the sign of its argument, hence the correction: -30 becomes 330.
double mod360(double d) {
  d = std::fmod(d, 360);
  return d < 0 ? d + 360 : d;
}

// Brings any fling into a playable range: above 1 it becomes 1 to 1.5, below 0.5 it becomes 0.7 to
// 1.4, and the rest is kept. Doubled, the result lies between 1 and 3, so even a motionless
// release spins the wheel.
double release_speed(double v, engine::Random& random) {
  if (v > 1) v = 1 + random(0, 50) / 100.0;
  else if (v < 0.5) v = 0.6 + random(10, 80) / 100.0;
  return 2 * v;
}

double computer_push(engine::Random& random) { return 2 * (0.6 + random(10, 80) / 100.0); }

bool Wheel::pointer_at_rest() const {
  // Takes the shorter way round the circle, so 350 and 10 are 20 apart, not 340.
  double d = std::fabs(mod360(pointer_rotation) - mod360(pointers()[seat - 1].rest));
  d = std::min(d, 360 - d);
  return d <= kRestWindow;
}

void Wheel::hand_to(int s) {
  seat = s;
  pointer_rotation = pointers()[s - 1].rest;
}

// Advances one frame. An empty speed does nothing, while a speed of 0 still lets the pegs move the
// pointer, as during a drag. The face is reported once, in the frame the speed drops to 0.
Wheel::Frame Wheel::spin(double fps) {
  Frame out;
  if (!speed) return out;
  const double f = fps / 30;
  const Pointer& p = pointers()[seat - 1];
  if (*speed > 0) {
    rotation += (10 / f) * *speed;
    double factor = fps <= 30 ? 0.97 : 0.99;
    if (*speed < 1) {
      if (pointer_at_rest()) {
        factor = fps <= 30 ? 0.9 : 0.95;
        if (*speed < 0.01) {
          speed = 0;
          out.face = face();
        }
      } else {
        *speed += 0.0025 / f;
      }
    }
    *speed *= factor;
  }
  // The pegs: one passes under the pointer while the rotation within its sector lies in the
  // window; it pushes the pointer from its check point towards the peg.
  const double r = std::fmod(rotation, 60);
  if (r > kPegFrom && r < kPegTo) {
    // The exact comparison works because the rest angle is assigned, not computed. It makes each
    // click sound once, on leaving rest and on returning.
    if (pointer_rotation == p.rest) out.click_1 = true;
    const double qx = kPegPoint * std::cos(rad(kPegDirection + r)), qy = kPegPoint * std::sin(rad(kPegDirection + r));
    const double cx = (p.pivot.x - p.check_offset) * p.check_multiply, cy = p.pivot.y;
    const double a = deg(std::atan2(qy - cy, qx - cx));
    pointer_rotation = p.rest - a - 90;
  } else if (pointer_rotation != p.rest) {
    out.click_2 = true;
    pointer_rotation = p.rest;
  }
  return out;
}

int Wheel::face() const {
  const Pointer& p = pointers()[seat - 1];
  const double tx = p.pivot.x + kTip * std::cos(rad(pointer_rotation + 90));
  const double ty = p.pivot.y + kTip * std::sin(rad(pointer_rotation + 90));
  // Clockwise from the top, in the wheel's own frame.
  const double angle = mod360(deg(std::atan2(tx, -ty)) - rotation);
  // Adding 30 centres the sectors on multiples of 60. Seat 1 at rest points to 290; with rotation
  // 0 that gives 320 / 60, sector 5.
  const int sector = static_cast<int>(mod360(angle + 30) / 60) % 6;
  return kFaces[sector];
}

// Starts a new measurement for release(). The speed becomes 0, which stops a turning wheel.
void Gesture::reset(Wheel& w, double angle, double now) {
  w.rotation = mod360(w.rotation);
  finger_angle = angle;
  reset_time = now;
  start_rotation = previous_rotation = w.rotation;
  w.speed = 0;
}

void Gesture::move(Wheel& w, double angle, double now) {
  // Restarting after this window makes the release speed reflect the latest movement, not the
  // whole drag.
  if (now - reset_time > kFlingWindow) reset(w, angle, now);
  const double next = mod360(w.rotation + (angle - finger_angle));
  finger_angle = angle;
  bool crossed = false;
  // A step from 350 to 5 is forward motion across zero, though the number falls.
  if (previous_rotation > 270 && next < 90) {
    direction = 1;
    crossed = true;
  } else if (previous_rotation < 90 && next > 270) {
    direction = -1;
    crossed = true;
  } else if (next > previous_rotation) {
    direction = 1;
  } else if (next < previous_rotation) {
    direction = -1;
  }
  // The wheel turns forwards only. A backward finger still updates `finger_angle`, so the next
  // forward move continues from there.
  if (direction == 1) w.rotation = previous_rotation = next;
  // Without a new start, release() would read a step from 350 to 5 as 345 degrees.
  if (crossed) reset(w, angle, now);
}

double Gesture::release(Wheel& w, double now, engine::Random& random) {
  const double dt = now - reset_time;
  // For example, 60 degrees in 80 time units give 0.75, which release_speed() doubles to 1.5.
  const double v = dt > 0 ? std::fabs((mod360(w.rotation) - start_rotation) / dt) : 0;
  w.speed = release_speed(v, random);
  return *w.speed;
}

}  // namespace game::minigame_ludo
