#pragma once
// The moto racer's tables, read once from data/minigames/minigame_moto_racer.json (the ride,
// the scooter, the handlebar, particles and sounds) and minigame_moto_racer_road.json (the
// road, its pick-ups and obstacles, and the scenery behind it).
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace game::minigame_moto_racer {

using Json = nlohmann::json;

struct Picture {
  std::string image;
  double width = 0, height = 0;
};
struct Obstacle : Picture {
  std::vector<double> polygon;  // about the image centre
};
struct LandStrip : Picture {
  std::vector<std::pair<double, double>> trees;  // where a small tree may stand: (x, y above the strip's foot)
};
struct BushSet {
  double y_from = 0, y_to = 0;
  int count_from = 0, count_to = 0;
  Picture shadow;
  std::vector<Picture> images;
};
// One row of the hill tiers: from this hill number on. A chance p means "a draw 1 to 10 above p".
struct Tier {
  int from = 1;
  int special_poss = 10, bridge_poss = 10, jump_poss = 10, rock1_poss = 10, rock2_poss = 10;
  int hill_height = 0, gass_delay = 0;
};
struct PedalPart : Picture {
  std::string name, from;
  double x = 0, y = 0, spread = 0, anchor_x = 0.5, rotation = 0;
  bool mirrored = false;
};
struct Light : Picture {
  std::string name;
  double x = 0, y = 0;
};
struct ParticleRow {
  std::string type, emitter, draw_in;
  double x = 0, y = 0, direction = 0, rate = 0, duration = 0;
  bool repeating = false;
  Json settings;  // particle-kit settings by name, applied when the type is made
};
struct Popup {
  double x = 0, y = 0, text_y = 0, size = 14, text_size = 16, fade = 250, distance = 25, landing_y = 0;
};

struct Tables {
  std::string error;  // the first fault; empty when both files read whole
  bool ok() const { return error.empty(); }

  // The ride's constants by name; looked up by a name's characters, with no string made.
  std::map<std::string, double, std::less<>> c;
  double k(std::string_view name) const {
    auto it = c.find(name);
    return it == c.end() ? 0 : it->second;
  }
  // The constants every frame reads, taken from `c` once the tables are read.
  struct FrameConstants {
    double fuel_drain_30 = 0, top_motor_speed = 0, airborne_motor_limit = 0, gas_step = 0, air_impulse = 0,
           air_gas_loss = 0, brake_ground = 0, brake_air = 0, coast_ground = 0, coast_air = 0, fuel_empty = 0,
           low_fuel = 0, dead_slow_down = 0, dead_drift = 0, camera_x_fraction = 0, frame_factor_60 = 0,
           frame_factor_other = 0, front_wheel_share = 0;
  } f;
  Popup flip_popup, star_popup;

  // The scooter.
  std::vector<double> chassis;
  double chassis_density = 1, chassis_bounce = 0, chassis_friction = 0, angular_damping = 0;
  int group_index = -1;
  double ground_sensor[4] = {}, head_sensor[4] = {};
  double front_width = 0, front_height = 0, front_x = 0;
  double base_width = 0, base_height = 0, base_density = 0, base_bounce = 0, base_friction = 0;
  double base_offsets[2][2] = {}, base_reset[2][2] = {};
  double piston_anchor_y = 0, piston_lower = 0, piston_upper = 0;
  std::string wheel_image;
  double wheel_size = 0, wheel_radius = 0, wheel_density = 0, wheel_bounce = 0, wheel_friction = 0, wheel_below = 0,
         wheel_torque = 0;
  double seat_x = 0, seat_y = 0;
  std::vector<Light> lights;

  // The handlebar.
  double pedal_above_bottom = 0, spread_base = 0, spread_from = 0, spread_per_unit = 0, zone_gap = 0;
  std::vector<PedalPart> pedal_parts;
  double lever_rest_left = 0, lever_rest_right = 0, lever_pressed_left = 0, lever_pressed_right = 0;
  double monitor_rest = 0, monitor_sweep = 0;
  std::vector<double> jump_scales, jump_times;

  // The pet's clips: prefix and how many there are.
  std::map<std::string, std::pair<std::string, int>> clips;
  // The crash.
  double crash_scale = 0, crash_flight = 0, crash_x_from = 0, crash_x_to = 0, crash_y_from = 0, crash_y_to = 0,
         crash_turn = 0, crash_end_scale = 0;
  Picture blink;
  double blink_step = 0, blink_turn_1 = 0, blink_turn_2 = 0, blink_end_scale = 0;

  std::map<std::string, ParticleRow> particles;  // exhaust, crash_smoke, hay, hay_dust
  std::map<std::string, std::string> sounds;     // by use

  // The road.
  double angle_step = 20, slab_depth = 100, fill_overlap = 3, blend_height = 130, road_height = 6;
  std::map<std::string, double> road_stretch, landing_thresholds;
  double new_hill_margin = 0, old_hill_margin = 0;
  double ground_top[3] = {}, ground_bottom[3] = {};  // 0 to 1
  std::vector<Tier> tiers;
  std::vector<double> flat_stretches;
  std::vector<Obstacle> obstacles;
  Picture swing_rock, swing_log;
  double swing_rock_lift = 0, swing_radius = 0, swing_rock_density = 0, swing_rock_bounce = 0, swing_rock_friction = 0;
  double swing_log_lift = 0, swing_log_rotation = 0, swing_log_density = 0, swing_log_bounce = 0, swing_log_friction = 0;
  std::vector<double> swing_polygon;
  Picture rack_back, rack_chicken;
  std::string rack_front;
  double rack_lift = 0, rack_front_lift = 0, chicken_x = 0, chicken_y = 0, rack_density = 0, rack_bounce = 0,
         rack_friction = 0, rack_sound_gap = 0;
  std::vector<double> rack_roof;
  // Pick-ups.
  std::string star_sheet;
  double star_frames = 0, star_time = 0, star_scale = 0, star_lift = 0, star_delay = 0;
  Picture gas;
  double gas_lift = 0, gas_delay = 0, bob_up = 0, bob_down = 0, bob_time = 0;
  Picture hay_pile;
  double hay_radius = 0, hay_lift_normal = 0, hay_lift_special = 0;
  // The river and the bridge.
  Picture river_left, river_right, river_water, river_rocks_left, river_rocks_right, board;
  double left_bank_x = 0, bank_y = 0, right_bank_x = 0, water_narrower = 0, water_x = 0, rocks_left_x = 0,
         rocks_left_y = 0, rocks_right_x = 0, rocks_right_y = 0, reed_x = 0, reed_y = 0;
  double board_y = 0, board_density = 0, board_friction = 0, board_bounce = 0, board_angular_damping = 0,
         board_linear_damping = 0;
  double rock_density = 0, rock_friction = 0, rock_bounce = 0;
  int rock_scale_from = 7, rock_scale_to = 12;
  // The background.
  Picture sky, mist, band, sun;
  double band_y = 0, land_y = 0, sun_x = 0, sun_y = 0, far_scale = 0;
  std::map<std::string, double> bg_speeds;
  std::vector<LandStrip> lands;
  std::vector<Picture> bg_hills, mountains, trees, land_trees, reeds;
  BushSet big_bushes, small_bushes, mushrooms;
};

// Both documents turned into the tables; a fault names the file and the place.
Tables read_tables(const Json& ride, const Json& road);
// The shipped tables, read once a run.
const Tables& tables();

// The tier of hill `index`: the last row whose `from` is at most the index.
const Tier& tier_for(const Tables& t, int index);

}  // namespace game::minigame_moto_racer
