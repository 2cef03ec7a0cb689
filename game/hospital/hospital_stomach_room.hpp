#pragma once
// The stomach room (`hospital_stomach_room`): the player switches the ultrasound machine on,
// holds the scanner that slides in on the pet's belly until the scan is complete, and the room
// zooms onto the pet into the stomach game. Back from it cured, a jar of cream comes on a glass
// table; cream rubbed onto the belly until the bar is full cures the pet. The values are the
// "stomach_room" section of assets/data/hospital/treatment_rooms.json.
#include <memory>
#include <optional>
#include <string>

#include "game/hospital/hospital_rooms.hpp"

namespace game::hospital {

class StomachRoom;

// The ultrasound machine: a screen with a turning spiral, and a handle that switches it on once.
class UltrasoundMachine : public lib_object::LibObject {
 public:
  bool is_active = false;  // the handle has been used
  void show_spiral(bool on);
  // Back to off: dark screen, spiral gone, off handle shown (it stays used).
  void switch_off();
};

// The scanner: held on the belly, it counts while its head is near the work point.
class UltrasoundScanner : public lib_object::LibObject {
 public:
  std::weak_ptr<StomachRoom> room;
  double home_x = 0, home_y = 0;
  double work_x = 0, work_y = 0;
  int touch_progress = 0, touch_goal = 500;
  bool is_done = false, scanning = false;
  int touch_id = -1;
  double grab_dx = 0, grab_dy = 0;
  int screen_channel = 0, listen_channel = 0;
  bool takes_touches = true;
  void first_show();
  void play_tool_sound(bool on);
  bool touch(const engine::TouchEvent& e);
  void destroy() override;
};

class StomachRoom : public HospitalRoom {
 public:
  StomachRoom();
  std::shared_ptr<ProgressBar> progress_bar;
  bool bar_state = false;
  std::shared_ptr<UltrasoundMachine> machine;
  std::shared_ptr<UltrasoundScanner> ultrasound;
  NodePtr cream_touch;
  std::shared_ptr<lib_object::LibObject> cream;
  bool cream_enabled = false;  // the jar is open: the touch area takes touches
  bool cream_active = false;   // "dr_belly_start_spread" was asked for this stay in the zone
  std::optional<int> touch_progress;  // the cream count
  bool is_done = false;
  int sound_index = 0;
  double last_emission = 0;
  bool stroke_started = false;
  int cream_touch_id = -1;

  void build_after_pet() override;
  void build_after_interface() override;
  void hand_over() override;
  void after_care() override;

  void add_progress_bar();
  void show_progress_bar(bool on);
  void add_machine(double x, double y);
  void add_ultrasound(double x, double y);
  void overlay_transition();
  void add_cream(double x, double y);
  void init_cream_particles();
  void add_cream_step();
  bool jar_touch(const engine::TouchEvent& e);
  bool touch_cream(const engine::TouchEvent& e);
  // The belly point (15 right of and 55 above the pet).
  void belly(double& x, double& y) const;
  // Fades the belly's sickness skin towards `alpha`.
  void fade_illness(double alpha);
};

}  // namespace game::hospital
