#pragma once
// Circle pong: a sheep flies inside a ring of twelve arc segments with gaps; holding the left
// or right half of the screen turns the ring so that a segment meets the sheep, and every
// bounce scores a point. The pet runs round the outside and knocks back a sheep that gets
// through a gap; a sheep that leaves the screen costs a life.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/physics/physics.hpp"
#include "engine/physics/shape_table.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/lib_object.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"

namespace game::minigame_circle_pong {

inline constexpr int kSegments = 12;
using Pattern = std::array<int, kSegments>;

struct LevelRow {
  double score = 0, rotate_speed = 0, speed = 0;
  bool reverse_logic = false;
  int logic = 1;     // row of the pattern table
  int sequence = 6;  // the shift of a shifted pattern
};

struct Constants {
  double ring_offset_y = 17, segment_step = 30, segment_size = 300;
  double sheep_radius = 17, sheep_density = 2000, sheep_bounce = 0.95;
  double launch_speed = 250, orbit_radius = 170, tweak_radius = 123;
  double lost_delay = 850, death_delay = 1000, last_level_speed_bonus = 10;
  int double_pet_speed_level = 15;
  double tweak_score = 100;
  int tweak_low[2] = {15, 35}, tweak_high[2] = {30, 60};
  int sensor_tag = 69, pet_tag = 99, move_channel = 21;
};

// The game's tables (data/minigames/minigame_circle_pong.json and the segment shape table).
struct Tables {
  Constants k;
  std::vector<LevelRow> levels;  // 48
  std::vector<Pattern> patterns;  // 13
  std::optional<engine::physics::ShapeTable> shapes;
  std::string error;  // empty when everything loaded
  bool ok() const { return error.empty(); }
};
const Tables& tables();
// Reads the two documents; a fault names the file (for the data check and the scene).
Tables read_tables(const nlohmann::json& doc, const nlohmann::json& shapes);

// The ring after a scoring bounce at `level`: the level's pattern, shifted while the flag (flipped
// first at a reversing level) is set.
Pattern ring_pattern(const Tables& t, int level, bool& shifted);

// The sheep's velocity when a contact ends: sped up towards the target speed, or brought down to
// it. A sheep standing still takes the target speed along its heading (degrees clockwise from
// straight up; straight down without one).
engine::physics::Vec2 regulated_velocity(engine::physics::Vec2 v, double target, std::optional<double> heading);

class MinigameCirclePong : public lib_object::LibObject {
 public:
  MinigameCirclePong();
  void create();
  void destroy() override;

  void pause_callback();
  void death_callback();
  void continue_callback();
  lib_object::ObjectPtr new_cloud(int index, bool pre_advanced);

  // One frame of the pet and the clouds.
  void frame();
  // The sheep's contact listener.
  void on_sheep_contact(const engine::physics::CollisionEvent& e);

  std::weak_ptr<minigame_lib_ui::MinigameUi> ui;

  // The game state.
  int lives = 3;
  int score = 0;
  int level = 1;
  double target_speed = 200;
  double turn_step = 5;
  bool launched = false;
  bool paused = false;
  bool sheep_animating = false;
  int pet_direction = 1;
  int pet_index = 1;  // 1-based place on the orbit path
  bool pattern_shifted = false;
  bool has_collided = false;
  double current_angle = 0;
  bool has_angle = false;  // a scoring bounce gave the sheep a heading since its reset
  bool death_called = false;
  std::vector<std::string> sounds_played;  // newest last

  double ring_x = 0, ring_y = 0;
  struct PathPoint {
    double x, y, heading;
  };
  std::vector<PathPoint> path;
  std::array<std::shared_ptr<engine::display::Image>, kSegments> segments{};
  std::shared_ptr<engine::display::Sprite> sheep, dog;
  engine::physics::BodyPtr sheep_body, dog_body;
  std::array<engine::physics::BodyPtr, kSegments> segment_bodies{};
  std::vector<lib_object::ObjectPtr> clouds;

 private:
  void build();
  void lay_out_halves();
  void add_touch_listeners();
  void remove_touch_listeners();
  bool on_touch(const std::string& side, const engine::TouchEvent& e);
  void stop_turning(int touch_id);
  void show_buttons(const std::string& on_side);
  void sheep_lost();
  void scoring_bounce();
  void direction_tweak();
  void apply_pattern();
  void level_step();
  void reset_sheep();
  void schedule_sheep_call(bool first);
  void listen_frames(bool on);
  void sound(const std::string& name, int channel = 0, int loops = 0);
  engine::physics::World& world() const;

  std::array<std::uint64_t, 2> touch_ids_{};  // left, right
  int focus_touch_ = -1;
  std::string focus_side_;
  std::uint64_t frame_listener_ = 0;
  engine::display::GroupPtr cloud_group_;
  engine::physics::Vec2 incoming_;  // the sheep's velocity before this frame's step
};

using MinigameCirclePongPtr = std::shared_ptr<MinigameCirclePong>;
MinigameCirclePongPtr new_minigame_circle_pong();

void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::minigame_circle_pong
