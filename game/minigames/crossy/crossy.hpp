#pragma once
// Crossy: the pet, seen from above, hops across an endless stack of lanes (grass with stars,
// bushes with trees, rivers with stones, rafts and logs, roads with cars and trucks, railways
// with trains) in a portrait view. The world scrolls down from the first hop on, a little faster
// with every lane; traffic, water, a float carried off the side or falling behind the screen
// ends the run. Rows gained and stars score; the best and last distance are kept and marked.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/sprite.hpp"
#include "engine/input/input.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/lib_object.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"
#include "game/minigames/frame/record.hpp"

namespace game::minigame_crossy {

using Json = nlohmann::json;

// A picture of an obstacle: `count` > 0 draws one of image + 1..count.
struct Piece {
  std::string image;
  int count = 0;
  double width = 0, height = 0, x = 0, y = 0;
};
struct ObstacleType {
  std::string kind;
  double width = 0;  // drawn width (a float's with its wake at rest)
  double gap = 0;    // spawn gap behind the one before
  std::vector<double> snap_points;
  int traces = 0;
  std::vector<Piece> pieces;
};
struct Level {
  int max_lane = 0;
  std::array<int, 4> weight{}, max_size{};  // bush, water, road, rail
};
struct Range {
  double low = 0, high = 0;
};
struct DistanceSound {
  std::vector<std::string> names;
  double volume = 1, per_row = 0;
  int rows = 0;
};

// The game's table, data/minigames/minigame_crossy.json, typed once.
struct Tables {
  std::string images = "images/minigames/minigame_crossy/";
  int columns = 9;
  double row_height = 40, start_dy = 160, camera_dy = 50, fall_dy = 25, side_margin = 10, side_slide = 35;
  int current_line = 1, furthest_line = 0;
  double star_score = 5, star_step = 5;
  int star_every = 5;
  double scroll_speed = 0.5, scroll_speed_60 = 0.25, scroll_pull = 0.035, frame_rate = 30;
  engine::display::Color background{178 / 255.f, 209 / 255.f, 0, 1};
  std::string pattern = "grass_pattern.png";
  double pattern_alpha = 0.5, tiles_per_long_side = 8;
  double swipe_distance = 15;
  std::map<std::string, std::string> swipe_table;  // content direction -> hop
  std::vector<std::pair<double, double>> pressed, released;  // scale, ms
  double end_screen = 1100;
  Range tail_delay{3000, 10000};
  double continue_fade = 1000, rescue_margin = 80;
  Json train_smoke, star_pickup;
  int first_count = 4, bare_until = 10, wide_strips_after = 25, star_chance_above = 2;
  double horizon_dy = -100, scroll_per_lane = 0.01, ground_width = 360;
  std::vector<Level> levels;
  std::array<ObstacleType, 4> obstacles;
  Json wake, trains, water, bush, star, splash;
  Range road_speed{1.25, 3.25}, float_speed{0.65, 1.15}, train_speed{2.5, 5};
  double edge = 75;
  Range float_spawn{500, 3000}, road_spawn{400, 4000}, train_first{1, 5000}, train_spawn{3000, 6000};
  int truck_chance = 4;
  double road_gap_extra = 15;
  std::string bush_loop = "crossy_forest", water_loop = "crossy_river";
  double loop_volume = 0.2, loop_per_row = 0.05;
  int loop_rows = 5;
  double loop_fade = 500;
  DistanceSound car, train;
  std::string star_sound = "crossy_star", move_sound = "crossy_move", hit_sound = "crossy_hit",
              water_sound = "crossy_fall_water";
  std::string record_file = "crossy_stats";
  engine::display::Color best_colour{1, 0, 0, 1}, last_colour{1, 0.5, 0, 1}, message_colour{85 / 255.f, 31 / 255.f, 31 / 255.f, 1};
  double label_size = 12, label_inset = 3, message_size = 20;
  std::string error;  // empty when the table loaded
};
const Tables& tables();
Tables read_tables(const Json& doc);

class MinigameCrossy;

// One row's obstacle rule of a water, road or rail lane.
struct RowDef {
  std::string obstacle_type;  // "stone", "log", "raft"; "road"; "rail"
  int type_index = 0;         // 4 log, 3 raft
  double speed = 0, start_x = 0, out_border = 0, scale = 1, start_y = 0;
  std::string last_name = "0";
};

// A moving obstacle: a car, a truck, a raft, a log or a train.
class Obstacle : public lib_object::LibObject {
 public:
  int type = 1;  // 1 car, 2 truck, 3 raft, 4 log; 0 train
  int index = 1;  // its row in the lane
  double speed = 0, out_border = 0;
  double length = 0;  // a train's drawn width
  std::shared_ptr<engine::display::Group> wake;
  std::string emitter;  // a train's smoke
  // The drawn width: a float's grows with its wake.
  double drawn_width() const;
  void destroy() override;
};
using ObstaclePtr = std::shared_ptr<Obstacle>;

class Lane : public lib_object::LibObject {
 public:
  std::string lane_type = "empty";  // "empty", "bush", "water", "road", "rail"
  int lane_size = 1, lane_count_start = 0, lane_count_end = 0;
  bool do_update = false;
  int lane_sound = 0;
  std::vector<RowDef> lanes_def;  // row k at k - 1
  std::map<int, std::vector<int>> stone_positions, bush_positions;
  std::map<int, int> stars_positions;
  std::vector<std::array<int, 9>> possible_positions;  // row k - 1, column c - 1
  int curr_point = 0;
  bool has_double = false;
  int woods_count = 0, cars_count = 0, train_count = 0;
  std::weak_ptr<MinigameCrossy> game;
  // Each river wave's next pass, kept while the lane lives.
  std::vector<std::shared_ptr<std::function<void(bool)>>> wave_passes;

  // Whether the lane holds the world row.
  bool holds(int row) const { return lane_count_start < row && row <= lane_count_end; }
  double row_y(int k) const;
  void update_lane(double f);
  bool collision_check(const engine::display::Node& pet, double hit_hw, double hit_hh) const;
  std::optional<double> jump_check(const engine::display::Node& pet, double hw, double hh) const;
  void pickup_star(int k);
  // The obstacles of lane_front, in drawing order.
  std::vector<ObstaclePtr> obstacles() const;
  ObstaclePtr train(int k) const;
  void spawn_new_obstacle(int k, bool first = false);
  void destroy() override;
};
using LanePtr = std::shared_ptr<Lane>;

// The pet on the grid.
class Player : public lib_object::LibObject {
 public:
  int current_collum = 5;
  std::string current_line_name = "0";
  std::optional<double> move_speed;
  bool frame_collision_check = false;
  struct Previous {
    double x = 0, y = 0;
    int curr_line = 1, curr_collum = 5;
  } previous_position;
  double orig_x = 0, orig_y = 0;
  std::weak_ptr<engine::display::Group> orig_parent;
  std::string death_type;
  double half_width = 0, half_height = 0;
  std::shared_ptr<engine::display::Sprite> sprite;
  double hit_half_width() const { return half_width / 2; }
  double hit_half_height() const { return half_height / 2; }
};
using PlayerPtr = std::shared_ptr<Player>;

enum class Hop { forward, back, left, right };
enum class Death { traffic, water, out_of_screen };

// The hop a swipe in content coordinates makes: the vertical axis first; none under the distance.
std::optional<Hop> swipe_hop(const Tables& t, double dx, double dy);
// The loop volume of a lane d rows from the pet, before the player's sound volume.
double loop_volume(const Tables& t, int d);
// The base scroll per frame at a frame rate: the scroll is a per-frame amount, so it is twice as
// large at 30 frames per second as at 60.
double scroll_start(const Tables& t, int fps);
// The rows between the pet's row and a lane (0 inside it).
int lane_distance(int start, int end, int row);

class MinigameCrossy : public lib_object::LibObject {
 public:
  MinigameCrossy();
  void create();
  void destroy() override;

  void pause_callback();
  void death_callback();
  void continue_callback();
  // One frame event.
  void frame();

  // The pet and its rules.
  void new_player();
  void tail_animate();
  bool touch(const engine::TouchEvent& e);
  void jump(Hop hop);
  void set_current_lane();
  void check_current_lane(bool rescue = false);
  void reverse_move();
  void update_player(double t);
  void player_death(Death kind);
  void on_continue();
  void jump_to_safety();
  void listen_touches(bool on);
  // The star award, for a star at (x, y) of the game frame.
  void award_star(double x, double y);

  // The lanes.
  void add_new_lane(double y);
  void init_possible_levels();
  LanePtr new_empty_lane(const std::string& name, int rows);
  LanePtr new_bush_lane(const std::string& name, int bound);
  LanePtr new_water_lane(const std::string& name, int bound);
  LanePtr new_road_lane(const std::string& name, int bound);
  LanePtr new_rail_lane(const std::string& name, int bound);
  ObstaclePtr new_still_obstacle(int type);
  ObstaclePtr new_train(const std::string& name);
  lib_object::ObjectPtr new_star();
  void set_bush_path(Lane& lane);
  void add_stones(Lane& lane, int k);
  void add_river_waves(Lane& lane, int k);
  void add_wave_trail(Obstacle& o, double body_width, int traces);
  void animate_trail(const std::shared_ptr<engine::display::Group>& wake);
  // The lane that holds the pet's row, or null.
  LanePtr pet_lane() const;
  // The lanes of the lanes layer, oldest first.
  std::vector<LanePtr> lanes() const;
  // A random whole number between a and b; a value in hundredths between lo and hi.
  long long rnd(long long a, long long b) const;
  double hundredths(double lo, double hi) const;
  // x of column c (1..9) in the game frame and within a lane.
  double column_x(int c) const { return cx + (c - 5) * col_w; }
  double lane_column_x(int c) const { return (c - 5) * col_w; }

  std::weak_ptr<minigame_lib_ui::MinigameUi> ui;
  bool paused = false, is_scrolling = false, is_alive = true;
  int current_line = 1, furthest_line = 0;
  double score = 0, star_score = 5, scroll_speed = 0.5;
  int stars_picked = 0;
  // The generator.
  int lane_count = 4;
  int current_level = 0;  // 0: none yet
  std::vector<int> possible_lanes;
  std::string last_added_name;
  bool best = false, last = false;
  minigame_record::Record record;
  PlayerPtr player;
  // The bounds of the turned field.
  double left = 0, right = 0, top = 0, bottom = 0, cx = 0, cy = 0, W = 0, H = 0, col_w = 0;
  std::string star_emitter = "StarPickupEmmiter";

 private:
  void listen_frames(bool on);
  void game_over_with_delay();
  void start_loop(Lane& lane, const std::string& name);
  void spawn_float(const std::weak_ptr<Lane>& lane, int k);
  void spawn_vehicle(const std::weak_ptr<Lane>& lane, int k);
  void place_markers(Lane& lane);
  std::shared_ptr<engine::display::Image> image(const std::string& file, double w, double h, double x = 0, double y = 0);
  std::uint64_t frame_listener_ = 0, touch_listener_ = 0;
  double frame_clock_ = 0;
  int touch_focus_ = -1;
};
using MinigameCrossyPtr = std::shared_ptr<MinigameCrossy>;

MinigameCrossyPtr new_minigame_crossy();
void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::minigame_crossy
