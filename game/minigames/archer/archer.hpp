#pragma once
// The archer: the pet stands on rocks at the left, a target spins on the right with darts stuck
// in its rim, and each tap throws the next dart of the pile straight at it. A dart that reaches
// the rim sticks and turns with the target; one that runs into a stuck dart costs a life. An
// empty pile completes the level, which pays a bonus and sets a new target.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/physics.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/lib_object.hpp"
#include "game/minigames/frame/figure.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"
#include "game/minigames/frame/scene.hpp"

namespace game::minigame_archer {

struct Constants {
  double centerRadius = 75, wheelRadius = 136, ballRadius = 10, snapRadius = 124;
  double shootBallSpeed = 800, speedGain = 25;
};

struct LevelRow {
  int row = 0;
  int numLowerBalls = 0, numInitialBalls = 0;
  double rotationSpeedHigh = 0, rotationSpeedLow = 0;
  bool changeSpeed = false;
  double changeRotationInterval = 2;
  bool directionChange = false;
};

struct Tables {
  Constants constants;
  std::vector<LevelRow> levels;  // in the table's order
  std::vector<std::pair<double, double>> cloud_sizes;
  double cloud_alpha = 0.75;
  engine::display::Color cloud_tint;
  bool ok = false;
};
// The game's tables from data/minigames/minigame_archer.json; `ok` false (logged) when they do
// not load.
const Tables& tables();
// Every fault of the table document, one message each.
std::vector<std::string> validate(const nlohmann::json& doc);

// The row a level plays and its darts and speeds: levels 1 to 3 are the warm-up rows 31 to 33,
// then rows 1 to 25 cycle, each pass p adding 4 + p darts of both kinds and p x speedGain to both
// speeds.
LevelRow level_row(int level);
// The bonus for completing a level.
inline int level_bonus(int level) { return 25 + 5 * level; }

class Dart;
using DartPtr = std::shared_ptr<Dart>;

class MinigameArcher : public lib_object::LibObject {
 public:
  MinigameArcher();
  void create();
  void destroy() override;

  void pause_callback();
  void death_callback();
  void continue_callback();

  // A touch that began on the background.
  void throw_dart();
  // One frame of play.
  void frame(double time_ms);

  void set_new_level(bool first);

  std::weak_ptr<minigame_lib_ui::MinigameUi> ui;
  int score = 0, lives = 3;
  bool paused = false, hits_accepted = false, can_throw = false, dead = false;
  int levels_begun = 0, cycle_levels = 0;
  bool reverse = false;
  int direction = 1;
  double speed = 0;  // the target's current spin speed, degrees a second (unsigned)
  LevelRow level;
  std::deque<DartPtr> queue;  // darts still on the ground, the next one first
  int darts_stuck = 0;
  // The achievement counts games, not darts: 1 once a dart of this game has stuck.
  int games_with_darts = 0;
  std::vector<std::string> sounds_played;  // newest last

  minigame_figure::MinigameFigurePtr pet;
  engine::display::NodePtr target, target_image;
  engine::physics::BodyPtr target_body, snap_body;
  double target_x = 0, target_y = 0;
  struct Cloud {
    engine::display::NodePtr node;
    double speed = 0;  // units a frame at 30 fps
  };
  std::vector<Cloud> clouds;

 private:
  void build_scene();
  // The meadow, the pet and the target keep to the view's lower edge, and span it, when the
  // window takes another shape, and the sky to its middle; play goes on where it was.
  void follow_window();
  void new_cloud(std::size_t k, bool starting);
  void add_normal_ball(int n, int count);
  void create_lower_balls(int count);
  void arrow_to_player();
  void add_top_ball(const DartPtr& dart);
  void snap_ball_on_center(const DartPtr& dart);
  void life_lost(const DartPtr& dart);
  void after_dart();
  void level_complete();
  void set_spin();
  void on_collision(const engine::physics::CollisionEvent& e);
  void sound(const std::string& name);
  DartPtr new_arrow(const std::string& kind, int n);
  engine::physics::World& world() const;

  int next_dart_ = 0;
  std::uint64_t frame_listener_ = 0, collision_listener_ = 0;
  double frame_step_ = 1;  // 30 fps motion per frame: 1, or 0.5 at 60
  DartPtr flying_;
  minigame_scene::ScreenBounds laid_out_;  // the view the scene is laid out for
};
using MinigameArcherPtr = std::shared_ptr<MinigameArcher>;
MinigameArcherPtr new_minigame_archer();

// A dart: its shadow, stick and flights, with its body and weld.
class Dart : public lib_object::LibObject {
 public:
  std::string kind;  // "floor" or "target"
  engine::physics::BodyPtr body;
  engine::physics::JointPtr weld;
  bool decided = false;  // the first contact of a thrown dart decided its outcome
  bool stuck = false;
  void destroy() override;
};

void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::minigame_archer
