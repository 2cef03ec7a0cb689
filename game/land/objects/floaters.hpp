#pragma once
// The things that drift on the sea: they bob, tilt and leave rings on the water (drawn by
// their twin in front of the sea's surface). The message bottle can be dragged about, until a
// tentacle rises after it and pulls it under; it comes up again a moment later.
#include <memory>
#include <optional>
#include <string>

#include "engine/tween/tween.hpp"
#include "game/land/land_world.hpp"

namespace game::land {

struct Floater : Behaviour {
  std::weak_ptr<MapObject> self;
  std::weak_ptr<World> world;
  // The bottle's drag.
  bool is_bottle = false, is_parking = false, grabbed = false, has_focus = false;
  double x_start = 0, y_start = 0, prev_ex = 0, prev_ey = 0, prev_y = 0;
  // The tentacle's chase: its top corners go from `chase_from` to `chase_to` as `chase` runs 0..1.
  double chase = 0, chase_from_x = 0, chase_from_y = 0, chase_to_x = 0, chase_to_y = 0;

  NodePtr float_layer() const;
  MapObjectPtr twin() const;
  void water_ring(bool one_burst, double delay_ms);
  void bob(bool on);
  // The bottle.
  bool touch(const engine::TouchEvent& e);
  void pull_back(bool on);
  void set_eyes_target(const NodePtr& target);
  // The reach of a drag from the rest point: r limited by the direction theta (degrees).
  static double reach(double r, double theta);

 private:
  void make_tentacles();
  void set_top_corners(double dx, double dy);
  // Moves the tentacle's top corners from where they are to (to_x, to_y) as the tween runs.
  void chase_corners(const std::string& slot, double to_x, double to_y, engine::tween::Params p);
  void start_countdown();
};

void add_floater_functions(World& world, MapObject& object);
void add_floater_particles_functions(World& world, MapObject& twin);
void add_bottle_functions(World& world, MapObject& object);

}  // namespace game::land
