#pragma once
// The brick breaker, played upright: a paddle follows the finger along the bottom of a walled
// field and keeps balls bouncing up into a layout of bricks. The game moves every ball itself, a
// fixed distance a frame, and decides every bounce; the physics world only reports overlaps
// (bricks and the paddle are sensors, balls, power-ups and shots share a group that never meets
// itself). Destroyed bricks score, some release power-ups, and an empty layout pays a bonus while
// the pet pops up, then the next, harder layout comes.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/sprite.hpp"
#include "engine/physics/physics.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/lib_object.hpp"
#include "game/minigames/brick_breaker/levels.hpp"
#include "game/minigames/frame/figure.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"

namespace game::minigame_brick_breaker {

// The game's tables (data/minigames/minigame_brick_breaker.json).
struct Tables {
  double ball_radius = 9, ball_size = 18, brick_width = 40, brick_height = 24, side = 150, top = 180;
  double lost_below_bottom = 15, paddle_line = 180, rest_above_paddle = 15, extra_ball_above_paddle = 18;
  double catch_below = 0.33, brick_turn_x = 16, brick_turn_y = 6, ripple_radius = 75, ripple_gain = 0.001;
  double ball_speed = 8, paddle_step = 25, paddle_follow = 0.05, level_gain = 0.1, ball_cap = 20;
  double middle_w = 47.25, middle_h = 15.75, end_w = 13.5, short_factor = 0.5, long_factor = 1.5, resize_ms = 150;
  std::vector<double> powerup_duration;  // by kind - 1; 0: no end
  std::vector<int> level_kinds;          // the kind released on levels 1, 2, ...
  double fall_below_bottom = 50, fall_ms_per_unit = 11, fall_spread_ms = 250, powerup_image = 21, bubble = 35, powerup_radius = 17.5;
  double gun_interval = 550, gun_offset = 0.35, gun_above_paddle = 10, shot_flight = 2000, shot_above_top = 50, shot_size = 10,
         shot_radius = 10;
  double life_lost_ms = 850, death_ms = 1000, music_back_ms = 2010, next_level_ms = 2300, balls_hold_ms = 250;
  nlohmann::json hit_particles;
  std::string error;
  bool ok() const { return error.empty(); }
};
const Tables& tables();
Tables read_tables(const nlohmann::json& doc);

// The ball's move a frame on the level after `levels_built` levels: the base speed (halved at 60
// frames a second) plus the level gain, never above the cap, so a ball cannot pass through the
// paddle's catching depth in one frame.
double ball_speed_after(int levels_built, int fps);
// The kind a power-up brick releases on a level: the fixed kinds of the first levels, then any.
int powerup_kind(int level, engine::Random& random);

class MinigameBrickBreaker;
class Level;

class Ball : public lib_object::LibObject {
 public:
  int index = 0;
  double velocity_x = 0, velocity_y = 0;  // a direction of length 1; 0, 0 while resting
  bool is_go_through = false;
  std::string role = "ball";
  engine::physics::BodyPtr body;
  void set_go_through(bool on);
};
using BallPtr = std::shared_ptr<Ball>;

class Brick : public engine::display::Image {
 public:
  using Image::Image;
  std::string brick_name, brick_type;
  int stone_count = 0, image_index = 1;
  std::string role = "brick";  // "used" once destroyed
  std::weak_ptr<engine::display::Group> group;  // its parent, held weakly
  engine::physics::BodyPtr body;
  std::shared_ptr<engine::display::Sprite> shine;
  engine::display::NodePtr sparkle;
};
using BrickPtr = std::shared_ptr<Brick>;

class Powerup : public lib_object::LibObject {
 public:
  int powerup_index = 1;
  std::string powerup_name;
  std::string role = "powerup";
  engine::physics::BodyPtr body;
};
using PowerupPtr = std::shared_ptr<Powerup>;

class Shot : public engine::display::Image {
 public:
  using Image::Image;
  std::string role = "gunshot";
  engine::physics::BodyPtr body;
};
using ShotPtr = std::shared_ptr<Shot>;

class Paddle : public lib_object::LibObject {
 public:
  explicit Paddle(MinigameBrickBreaker& game);
  void build();
  std::string size = "normal";
  int guns_count = 0;
  engine::physics::BodyPtr body;
  // The width the paddle has now (its middle part may be growing or shrinking).
  double current_width() const;
  void add_guns(bool on);
  void set_size(bool on, const std::string& kind = "normal");
  void make_body();

 private:
  void volley();
  std::weak_ptr<MinigameBrickBreaker> game_;
  std::shared_ptr<engine::display::Image> middle_, left_, right_;
};
using PaddlePtr = std::shared_ptr<Paddle>;

// One layout: its bricks, the falling power-ups and the balls in play.
class Level : public lib_object::LibObject {
 public:
  Level(MinigameBrickBreaker& game, int level_number);
  engine::display::GroupPtr blocks_layer, powerups_layer, balls_layer;
  int balls_count = 0, block_count = 0, level_number = 1;
  std::vector<BrickPtr> bricks;  // in layout order

  void build(const Pattern& pattern, const std::vector<PowerupEntry>& powerups);
  void spawn_first_ball();
  void spawn_powerup_balls();
  void ball_out_of_bounds(int index);
  void spawn_powerup(const BrickPtr& brick);
  void set_powerup(bool on, int kind);
  void block_hit(const BrickPtr& brick, bool damage_only);
  void hide_all_powerups();
  void sparkle_controller(const BrickPtr& brick);
  void shine_sprite_controller(const BrickPtr& brick);
  BallPtr ball(int index) const;
  std::vector<BallPtr> balls_in_play() const;
  BrickPtr brick(const std::string& name) const;

 private:
  BallPtr new_ball(int index);
  void make_ball_body(const BallPtr& ball);
  std::shared_ptr<MinigameBrickBreaker> game() const { return game_.lock(); }
  std::weak_ptr<MinigameBrickBreaker> game_;
  int next_id_ = 0;
};
using LevelPtr = std::shared_ptr<Level>;

class MinigameBrickBreaker : public lib_object::LibObject {
 public:
  MinigameBrickBreaker();
  void create();
  void destroy() override;

  void pause_callback();
  void death_callback();
  void continue_callback();

  // A touch on the field, in landscape content units.
  bool on_touch(const engine::TouchEvent& e);
  // One frame of play.
  void frame(double time_ms);
  // The beginning of an overlap between two pieces.
  void contact(const engine::display::NodePtr& a, const engine::display::NodePtr& b);
  // Builds the next level in place of the current one.
  void add_new_level();
  // A level of the given layout (the current one goes).
  void new_level(int set, int pattern, const std::vector<PowerupEntry>& powerups);
  void build_level(const Pattern& pattern, const std::vector<PowerupEntry>& powerups);
  void next_level_show();
  void show_pet(bool on);
  void add_score(int points, bool popup);
  void sound(const std::string& name);
  engine::physics::World& world() const;

  std::weak_ptr<minigame_lib_ui::MinigameUi> ui;
  bool paused = false, waiting = true, dead = false;
  int lives = 3, score = 0;
  std::optional<int> resting_ball;
  double paddle_target = 0;
  double ball_speed = 0, paddle_step = 0;
  LevelPicker picker;
  LevelPtr level;
  PaddlePtr paddle;
  minigame_figure::MinigameFigurePtr pet;
  double pet_x = 0, pet_y = 0;
  double cx = 0, cy = 0, top = 0, bottom = 0;
  std::vector<std::string> sounds_played;  // newest last
  engine::display::GroupPtr back, middle, front;

 private:
  void build_scene();
  void launch(const BallPtr& ball);
  void ball_meets_paddle(Ball& ball);
  void ball_meets_brick(Ball& ball, const BrickPtr& brick);
  void hit_brick(const BrickPtr& brick);
  std::uint64_t frame_listener_ = 0, collision_listener_ = 0;
  int focus_touch_ = -1;
  int fps_ = 60;
  double play_ms_ = 0;  // the pet's clock: play time only, so a clip stands still through a pause
};
using MinigameBrickBreakerPtr = std::shared_ptr<MinigameBrickBreaker>;
MinigameBrickBreakerPtr new_minigame_brick_breaker();

void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::minigame_brick_breaker
