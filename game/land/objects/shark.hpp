#pragma once
// The shark of the land's sea: it rises near the swimming pet, swims to and fro round it in
// one of two lanes, turns at the sea's ends, and at its turns counts towards leaving (the pet
// is out of the water) or towards an attack (the pet floats still), then dives away.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/land/land_world.hpp"

namespace game::land {

struct Shark : Behaviour {
  std::weak_ptr<MapObject> self;
  std::weak_ptr<World> world;
  double base_speed = 4, hidden_y = 370;
  int attack_turns = 3, leaving_turns = 3;
  std::optional<double> sea_start, sea_end;
  int direction = 1;
  double circle_distance = 200, circle_factor = 1;
  bool do_circle = true, diving = false, kill = false, go_away = false, remove_object = false;
  bool layer_set = false, waves_on = false, enabled = true;
  int kill_turn_count = 0, go_away_turn_count = 0, starting_layer = 1, layer_id = 1;
  std::optional<int> target_layer;
  std::optional<double> target_y;
  // The running dive's per-frame step.
  std::function<void()> speed_callback;

  void on_show();
  void on_hide();
  void set_speed(double s);
  void frame(double d_t);
  void waves(bool force_given = false, bool force = false);
  bool touch(const engine::TouchEvent& e);
  // Removes the shark's map entry (a new arrival appends a fresh one) and hides it.
  void remove_entry();

 private:
  void choose_lane();
  void start_dive(double d_t, double ws);
  void end_dive();
  void move_to_layer(const std::string& layer, bool behind);
};

void add_shark_functions(World& world, MapObject& object);

}  // namespace game::land
