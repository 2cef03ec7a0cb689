#pragma once
// The moto racer's road: hills of 18 straight segments laid over one period of a cosine, one
// after another to the right. Normal hills carry stars, gas cans, rocks and hay; bridges hang
// a chain of boards over a river; jumps leave a gap; special stretches hold a see-saw or a hay
// rack. The hill number picks a difficulty tier.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/physics.hpp"
#include "game/core/lib_object.hpp"
#include "game/minigames/moto_racer/tables.hpp"

namespace game::minigame_moto_racer {

using Draw = std::function<long long(long long a, long long b)>;

// The road's own counters: hills since the last special (S), bridge (B), jump (J) and gas can (G),
// and the x where the next hill starts.
struct Road {
  int S = 0, B = 0, J = 0, G = 0;
  double cursor = 0;
};

// What a hill is before it is built: its kind, its gas can's segment step (0: none) and its
// stars (start step and count; 0: none).
struct HillPlan {
  int index = 0;
  std::string kind = "normal";
  int gas_step = 0;
  int star_start = 0, star_count = 0;
};
HillPlan plan_hill(const Tables& t, int index, Road& road, const Draw& draw);

// The surface point at angle d (degrees) of a hill starting at x0 on base line y0.
struct Point {
  double x = 0, y = 0;
};
Point surface(double x0, double y0, double amplitude, double stretch, double d);
// The boards a bridge of this stretch hangs over its river.
int bridge_boards(double stretch);
// The segment steps a kind leaves out (the river, the gap).
bool keeps_segment(const std::string& kind, int step);

// Runs `fn` after `ms` (`iterations` times, 0 for ever) in the object's timer slot `name`,
// replacing what the slot held; a single run clears the slot as it fires.
void after(lib_object::LibObject& owner, const std::string& name, double ms, std::function<void()> fn, int iterations = 1);
// Whether the object's timer slot holds a timer that has not fired out yet.
bool running(const lib_object::LibObject& owner, const std::string& name);
void cancel(lib_object::LibObject& owner, const std::string& name);

// A hill in the game's `hills` layer. What it puts into `hills_front` is its item too.
class Hill : public lib_object::LibObject {
 public:
  std::string type = "hill";
  int index = 0;
  std::string hill_type = "normal";
  HillPlan plan;
  double amplitude = 0, stretch = 1, x0 = 0;
  int stars_placed = 0, rocks_placed = 0;
  bool has_gas = false;
  // The left bound of the first segment body and the right bound of the last, in road units.
  double span_left = 0, span_right = 0;
  std::vector<engine::physics::JointPtr> joints;
  engine::display::NodePtr end;  // its last slab, "rect_360": the scroll's measure
  // Its scenery that stays where it was put (ground, road strips, bushes, trees, rocks), with
  // each piece's left and right edge in its parent's coordinates: a piece wholly off the
  // screen is hidden, so the frame does not draw it.
  struct Piece {
    engine::display::NodePtr node;
    double left = 0, right = 0;
    bool front = false;  // in the front layer, else in the hill itself
  };
  std::vector<Piece> scenery;
  // The reach of its scenery in each layer (left above right while it has none there), and
  // whether the last frame found all of it shown (1), all hidden (0) or some of each (-1).
  double hill_left = 1e300, hill_right = -1e300, front_left = 1e300, front_right = -1e300;
  int scenery_shown = -1;
  void keep_scenery(const engine::display::NodePtr& n, bool front);
  // Its pick-ups in the front layer, each with its left and right edge there: one wholly off
  // the screen is hidden until it comes on, one taken stays hidden.
  struct Held {
    std::shared_ptr<class Pickup> pickup;
    double left = 0, right = 0;
  };
  std::vector<Held> pickups;
  void keep_pickup(const std::shared_ptr<class Pickup>& p);
  void destroy() override;
};
using HillPtr = std::shared_ptr<Hill>;

// A star, gas can or hay pile on the road: hidden once taken, its sensor kept until its hill goes.
// Only `taken` tells whether it was picked up: an untaken one off the screen is hidden too.
class Pickup : public lib_object::LibObject {
 public:
  std::string kind;  // "coin", "gas", "hay_pile"
  int order = 0;
  double rest_y = 0;
  bool taken = false;
  engine::physics::BodyPtr body;
};
using PickupPtr = std::shared_ptr<Pickup>;

}  // namespace game::minigame_moto_racer
