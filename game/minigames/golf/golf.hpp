#pragma once
// Golf: a row of holes, one screen wide each, played one after another with one shot per
// attempt. The aim line swings at the tee; a press starts the power meter and letting go (or a
// second tap) fires the ball. Sinking the ball scores and slides the next hole in; a ball at
// rest, out of bounds or given up through the pet's bubble costs one of three lives.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/lib_object.hpp"
#include "game/minigames/frame/figure.hpp"
#include "game/minigames/golf/course.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"
#include "game/minigames/frame/scene.hpp"

namespace game::minigame_golf {

// One hole: the column polygons and the cup in `back`; grass strips, rim, flag and cacti in
// `front`. Its border strip (with the cup's sensor) stands in the game's front layer.
class Hole : public lib_object::LibObject {
 public:
  HolePlan plan;
  int number = 0;
  int cactus_count = 0;
  double cup_x = 0, cup_y = 0;  // the cup column's centre and surface line
  engine::display::NodePtr border;
  std::vector<engine::physics::BodyPtr> bodies;
  std::vector<std::shared_ptr<std::function<void()>>> sways;  // the cacti's sway loops
  void destroy() override;
};
using HolePtr = std::shared_ptr<Hole>;

class Ball : public lib_object::LibObject {
 public:
  std::string state = "busy";  // busy, ready, waiting_to_shoot, shoot
  int still_time = 0;
  bool hole_in_one = false;
  double spawn_x = 0, spawn_y = 0;
  int trail_count = 0;
  engine::physics::BodyPtr body;
};

class AimLine : public lib_object::LibObject {
 public:
  int curr_index = 1;  // the power, 1 to 11
  bool meter_up = true;
  std::optional<int> power_channel;
};

class Star : public lib_object::LibObject {
 public:
  double spawn_x = 0, spawn_y = 0, rest_y = 0;
  engine::physics::BodyPtr body;
};

class Wind : public lib_object::LibObject {
 public:
  bool on = false;
  int strength = 0, direction = 0;
  std::vector<std::shared_ptr<std::function<void()>>> loops;  // the streaks' loops
};

class MinigameGolf : public lib_object::LibObject {
 public:
  MinigameGolf();
  void create();
  void destroy() override;

  // The frame's calls.
  void pause_callback();
  void death_callback();
  void continue_callback();

  // The course.
  HolePtr create_new_level();
  void add_walls();
  void start_wind(bool on, int strength = 0, int direction = 0);
  void add_new_bg_hill(double start_x);
  void add_new_bg_rock(double start_x);
  // Moves what stands by the view's edges and about its middle from the view `was` to the view
  // as the window is now: the course and all on it with the lower edge, the moon with the right,
  // the side walls with theirs; the sky, the fog, the hills and rocks and the moon's height with
  // the middle; the sky and the fog span the view.
  void fit_view(const minigame_scene::ScreenBounds& was);

  // The shot.
  void shoot();
  void reset_ball(const std::string& mode);
  void spawn_trail(bool on);
  void aim_set_position();
  void aim_animate(const std::string& mode, std::optional<double> first_leg = std::nullopt);
  void play_power_sound(bool on);
  void meter_tick();  // one tick of the power meter
  void star_set_position();
  void animate_star(bool on);
  void pick_up();
  bool on_sky_touch(const engine::TouchEvent& e);
  void on_ball_contact(const engine::physics::CollisionEvent& e);
  void frame(const engine::FrameInfo& f);

  // The flow.
  void increase_score(const std::string& kind, double x, double y);
  void life_lost();
  void change_level();
  void show_retry_bubble(bool on);
  void play_pet(const std::string& clip);

  std::weak_ptr<minigame_lib_ui::MinigameUi> ui;

  bool paused = false;
  int lives = 3;
  int score = 0;
  int m = 1;
  int current_level_count = 1;
  Walk walk;
  int current_hill_count = 0, current_rock_count = 0, last_rock_kind = 0;
  bool game_over = false;
  std::vector<std::string> sounds_played;  // newest last
  std::vector<std::string> clips_played;   // the pet's, newest last

  const Layout* layout = nullptr;
  std::shared_ptr<Ball> ball;
  std::shared_ptr<AimLine> aiming_line;
  std::shared_ptr<Star> star;
  std::shared_ptr<Wind> wind;
  HolePtr hole;  // the hole being played
  minigame_figure::MinigameFigurePtr tolvy;
  engine::display::NodePtr retry_bubble;
  std::vector<engine::display::NodePtr> hills, rocks;
  engine::display::GroupPtr hills_layer, rocks_layer;
  std::vector<engine::display::NodePtr> walls;  // top, bottom, left, right

 private:
  void build();
  void listen(bool on);
  void sound(const std::string& name);
  void slide_ended(const HolePtr& old_hole);
  void pet_hop_in();
  engine::physics::World& world() const;

  std::optional<double> press_time_;
  bool focus_ = false;
  std::uint64_t frame_listener_ = 0, touch_listener_ = 0, bubble_listener_ = 0;
  std::optional<double> previous_frame_time_;
  bool bubble_on_ = false;
  bool attempt_lost_ = false;  // this attempt already cost a life
  std::weak_ptr<engine::display::Node> newest_trail_;
  std::shared_ptr<std::function<void(double, double)>> swing_;
  std::shared_ptr<std::function<void(bool)>> bob_;
};

using MinigameGolfPtr = std::shared_ptr<MinigameGolf>;
MinigameGolfPtr new_minigame_golf();

void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::minigame_golf
