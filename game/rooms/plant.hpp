#pragma once
// The hospital reception's carnivorous plant and the watering can the player waters it with.
// Watered long enough in one go, the plant grows, opens and hunts; tapped while hunting it
// chews and later opens again. The plant is a skeleton played on two tracks: track 0 keeps it
// swaying, track 1 carries what it is doing.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/input/input.hpp"
#include "engine/skeleton/animation_state.hpp"
#include "engine/skeleton/skeleton.hpp"
#include "game/core/lib_object.hpp"

namespace game::home_lib_inventory {

struct WateringCanParams {
  double x = 0, y = 0;
  engine::display::Group* group = nullptr;
  std::function<void(const engine::TouchEvent&)> callback;
  std::function<void()> watering_callback;
  double watering_x = 0, watering_y = 0;  // in the coordinates of the can's parent
  double watering_distance = 40;
};

class WateringCan : public lib_object::LibObject {
 public:
  explicit WateringCan(WateringCanParams p);
  WateringCanParams p;
  bool enabled = false;
  bool is_watering = false;
  std::optional<double> watering_start;  // game clock, ms
  double watering_time = 0;              // ms of the current or last uninterrupted watering

  void create();
  void enable(bool on) { enabled = on; }
  // Starts or stops pouring; while pouring, refreshes watering_time and tells the owner.
  void water(bool on);
  void play_watering_sound(bool on);
  bool touch(const engine::TouchEvent& e);
  void destroy() override;

 private:
  bool focused_ = false;
  int sound_channel_ = 0;
};
using WateringCanPtr = std::shared_ptr<WateringCan>;

WateringCanPtr new_watering_can(WateringCanParams params);

struct PlantParams {
  double x = 0, y = 0;
  engine::display::Group* group = nullptr;
  bool no_direct_touch = false;  // only the owner calls touch()
  std::function<void(const std::string& mode)> callback;
};

class HospitalPlant : public lib_object::LibObject {
 public:
  explicit HospitalPlant(PlantParams p);
  PlantParams p;
  std::shared_ptr<engine::skeleton::Skeleton> skeleton;
  std::shared_ptr<engine::skeleton::AnimationState> state;
  // "idle", "growing", "idle_grown", "opening", "hunting" or "eating".
  std::string mode;
  bool is_busy = false;  // set by the owner: touches are refused meanwhile
  bool enabled = false;

  void create();
  void set(int) {}
  // "idle", "grow", "hunt" or "eat", with its sound unless silent.
  void play(const std::string& name, bool silent = false);
  void start(bool on);
  // Opens again after extra_ms plus 3000 to 5000 ms; a newer call replaces the pending one.
  void start_hunting(double extra_ms = 0);
  void check_watering();
  // Puts a new watering can under the finger (on) or takes it away; the touch goes to the can.
  void watering(bool on, const engine::TouchEvent* e = nullptr);
  bool touch(const engine::TouchEvent& e);
  void destroy() override;
  WateringCanPtr watering_can() const;

 private:
  std::uint64_t frame_listener_ = 0;
  std::optional<double> last_frame_s_;
  void enter_frame(double time_ms);
  void on_clip_end(const std::string& clip);
};
using HospitalPlantPtr = std::shared_ptr<HospitalPlant>;

// The plant; without its skeleton it is an empty object that takes no touch (one log line).
HospitalPlantPtr new_hospital_plant(PlantParams params);

}  // namespace game::home_lib_inventory
