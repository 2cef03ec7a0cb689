#pragma once
// The hospital's props: the treatment door with a doorway the doctor stands in, the sliding
// glass entrance with its outside view and drifting clouds, the water cooler that drains while
// it is held, and the wall of cabinets of the treatment rooms.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/rooms/props.hpp"

namespace game::home_lib_inventory {

// A treatment door. params: def (a room def set), def_name (default "ordination_doors"), id,
// sign_id (a row of the set's "ordination_signs"), x, y.
class HospitalDoor : public Prop {
 public:
  using Callback = std::function<void(HospitalDoor& door, const engine::TouchEvent& e)>;
  HospitalDoor(Json params, engine::display::Group* group, Callback callback);
  Callback callback;

  void create() override;
  void set(std::optional<int> id) override;
  // Cancels a pending shut; with ms (0 too) the door shuts after that time.
  void close(std::optional<double> ms = std::nullopt);
  // Opens or shuts; only an opening with a time schedules a shut.
  void open(bool on, std::optional<double> auto_close_ms = std::nullopt, bool silent = false);
  bool touch(const engine::TouchEvent& e) override;
};
using HospitalDoorPtr = std::shared_ptr<HospitalDoor>;

// The glass entrance. params: def, def_name (default "entrance"), id, x, y.
class HospitalEntrance : public Prop {
 public:
  using Callback = std::function<void(HospitalEntrance& entrance)>;
  HospitalEntrance(Json params, engine::display::Group* group, Callback callback);
  Callback callback;
  bool is_night = false;
  int clouds_direction = 0;  // +1 or -1 once the first cloud chose it
  int clouds_cnt = 0;

  void create() override;
  void set(std::optional<int> id) override;
  void close(std::optional<double> ms = std::nullopt);
  // With instant the doors jump and no sound plays.
  void open(bool on, std::optional<double> auto_close_ms = std::nullopt, bool instant = false);
  // Day unless the game data says "night" is 1.
  void set_daytime(std::optional<bool> day = std::nullopt);
  // Sends one more cloud across the view, from start_x or from the far side.
  void clouds(std::optional<double> start_x = std::nullopt);
  bool touch(const engine::TouchEvent& e) override;

 private:
  double door_offset_ = 60;
};
using HospitalEntrancePtr = std::shared_ptr<HospitalEntrance>;

// The water cooler. params: def, def_name (default "water_tank"), id, x, y.
class WaterTank : public Prop {
 public:
  WaterTank(Json params, engine::display::Group* group);
  void create() override;
  void set(std::optional<int> id) override;
  void enable(bool on) override;
  // Drains while on; stopping keeps the level where it is.
  void pour(bool on);
  bool touch(const engine::TouchEvent& e) override;
  void destroy() override;
  // The water level: the fill image's vertical scale (0 without a fill).
  double level() const;
  bool bubble_check_running() const { return frame_listener_ != 0; }

 private:
  bool focused_ = false;
  std::uint64_t frame_listener_ = 0;
  std::uint64_t touch_listener_ = 0;
  void stop_bubbles();
  void remove_bubble_check();
  void check_bubbles();
};
using WaterTankPtr = std::shared_ptr<WaterTank>;

HospitalDoorPtr new_hospital_door(Json params, engine::display::Group* group = nullptr,
                                  HospitalDoor::Callback callback = nullptr);
HospitalEntrancePtr new_hospital_entrance(Json params, engine::display::Group* group = nullptr,
                                          HospitalEntrance::Callback callback = nullptr);
WaterTankPtr new_water_tank(Json params, engine::display::Group* group = nullptr);

// The cabinets: `types` lists the slots (0 none, 1 a cabinet, 2 open shelves) in pairs on the
// upper row; the lower row runs under all of them. `color` picks the covers.
lib_object::ObjectPtr new_hospital_closets(int color, const std::vector<int>& types, double x = 0, double y = 0,
                                           engine::display::Group* parent = nullptr);

}  // namespace game::home_lib_inventory
