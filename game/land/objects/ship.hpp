#pragma once
// The sailing ship on the sea: the pet goes aboard and sails it along by touching the land
// beside it, fires its cannon and sets or furls the fast sails; it rolls and bobs at rest,
// leans and leaves bow waves while sailing, and is saved where it stopped.
#include <array>
#include <memory>
#include <string>

#include "game/land/land_world.hpp"

namespace game::land {

struct Ship : Behaviour {
  std::weak_ptr<EditableObject> self;
  std::weak_ptr<World> world;
  double orig_sailing_speed = 0, speed = 0;
  bool fast_mode = false, is_shooting = false, flags_read = false;
  int sailing_channel = 0;
  struct Flag {
    double amount = 0, intensity = 0, speed = 0, offset = 0;
  };
  std::array<Flag, 2> flag_effect_data{};

  void post_create();
  void set_sails(bool fast, bool at_once);
  void fix_layout();
  bool touch(const engine::TouchEvent& e, const std::string& kind);
  void shoot();
  void water_ring(bool one_burst);
  void float_on(bool on, bool soft, bool keep);
  void on_insert_char(bool boarding);
  void play_sailing_sound(bool on);
  void start(double new_speed, bool no_tween);
  void save_data();
  void on_edit(bool on);

 private:
  void read_flags();
  void flags(bool sailing);
  void wave_particles(const char* preset, bool play, bool stop, bool one_shot, bool clear);
};

void add_ship_functions(World& world, MapObject& object);

}  // namespace game::land
