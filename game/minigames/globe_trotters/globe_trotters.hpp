#pragma once
// Globe trotters: the living room's bird flies in circles round a small globe, faster and
// faster, and seeds of two colours pop up ahead of it. Holding a finger shows the bird's second
// colour; a seed reached in its own colour is eaten for points, one of the other colour costs
// one of three lives.
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/sprite.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/skeleton/animation_state.hpp"
#include "engine/skeleton/skeleton.hpp"
#include "game/core/lib_object.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"

namespace game::minigame_globe_trotters {

// The run's start values.
struct State {
  bool paused = false;
  int lives = 3;
  double score = 0;
  double speed = 1;       // degrees a frame at 60 fps
  double seed_gap = 50;   // degrees between seed slots
  double combo_points = 5;
  bool flying = false;
  int eaten = 0;
  int seeds_made = 0;
  double last_spawn_angle = -360, last_check_angle = -360;
  int spawn_run = 0;
  int last_colour = 0;  // 0: none yet
  int colour_run = 0;
};

struct CloudImage {
  std::string image;
  double width = 0, height = 0;
};
struct CloudKind {
  std::string kind;  // "low" or "high"
  int count = 0;
  double anchor_y = 0.5;
  std::vector<CloudImage> images;
};

// The game's table, data/minigames/minigame_globe_trotters.json, typed once.
struct Tables {
  State state;
  double speed_step = 0.0001, speed_max = 3, gap_step = 0.005, gap_min = 35;
  double forced_spawn_gaps = 4;
  int spawn_run_always = 3, spawn_run_chance_end = 8;
  std::vector<CloudKind> clouds;
  double sky_height = 360, globe_size = 155, seed_size = 20;
  std::string error;  // empty when the table loaded
};
const Tables& tables();
Tables read_tables(const nlohmann::json& doc);

// ---- the rules, apart from the display ----
// The second colour: draws from 1..8 (`draw` answers one each call) until one differs from
// `own` and the pair is neither 2 and 3 nor 1 and 7.
int second_colour(int own, const std::function<int()>& draw);
bool colours_allowed(int a, int b);
// Whether a slot gets a seed; `draw` gives a number from 1..100 and is asked only when the
// earlier rules leave it open.
bool slot_gets_seed(const Tables& t, const State& s, double bird_rotation, const std::function<int()>& draw);
// The colour of the next seed, with the colour run and last colour moved on. `coin` picks one
// of the two colours (true: own), `draw` a number from 1..100.
int spawn_colour(State& s, int own, int second, const std::function<bool()>& coin, const std::function<int()>& draw);
// Combo points after eating a seed at `rotation` of `colour`, the last eaten seed lying at
// `last_rotation` with `last_colour`.
double combo_after(double combo, double seed_gap, double rotation, double last_rotation, int colour, int last_colour);
// The points of an eaten seed: combo points raised by the eaten count, halves rounded up.
int seed_points(double combo, int eaten);
// The collect sound: draws from 1..7 while one is among the recent three, at most 11 draws.
int collect_sound(const std::deque<int>& recent, const std::function<int()>& draw);
// The bird's colour from the living room's entry: a whole number 1..8, else 1.
int own_colour(const nlohmann::json& entry);

// The bird on its skeleton, in the living-room bird's skins "1" to "8".
class Bird : public lib_object::LibObject {
 public:
  int color = 1;
  int own = 1, second = 2;  // the two colours changeSkin switches between
  bool dead = false;
  std::shared_ptr<engine::skeleton::Skeleton> skeleton;
  std::shared_ptr<engine::skeleton::AnimationState> state;

  void setAnimation(const std::string& clip, bool loop);
  void addAnimation(const std::string& clip, bool loop);
  void update(double seconds);
  void changeSkin();
  // The clip playing on track 0; empty without one.
  std::string clip() const;
};
using BirdPtr = std::shared_ptr<Bird>;
// The image an attachment of the bird shows in colour `color`.
std::string bird_image(const std::string& name, int color);
BirdPtr new_bird(int color, int second);

class MinigameGlobeTrotter;

class Seed : public lib_object::LibObject {
 public:
  int color = 1;
  bool poped = false;
  int number = 0;  // seed_<number>
  engine::display::GroupPtr seed;  // the inner group: the image, resting at x 90
  std::shared_ptr<engine::display::Image> image;
  std::shared_ptr<engine::display::Sprite> burst;

  void create();
  void spawn(MinigameGlobeTrotter& game);
  void bounce();
  void pop(MinigameGlobeTrotter& game);
  std::shared_ptr<std::function<void(int)>> bounce_step_;  // the running bounce, held here
};
using SeedPtr = std::shared_ptr<Seed>;

class Cloud : public lib_object::LibObject {
 public:
  std::string kind;
  int idx = 0;
  double speed = 0, original_y = 0;
};

class MinigameGlobeTrotter : public lib_object::LibObject {
 public:
  MinigameGlobeTrotter();
  void create();
  void destroy() override;

  void pause_callback();
  void death_callback();
  void continue_callback();
  // One frame of the game loop, and of the bird's skeleton.
  void game_loop();
  void skeleton_step();
  void load_clouds();
  bool touch(const engine::TouchEvent& e);
  void lose_life();
  // Spawns a seed in the current slot: a hidden one reused, else a new one.
  SeedPtr spawn_seed();
  // The angle the bird has turned to.
  double bird_rotation() const;

  std::weak_ptr<minigame_lib_ui::MinigameUi> ui;
  State s;
  int own = 1, second = 2;
  bool paused = false;
  bool resume = false;
  double clouds_speed_factor = 1;
  std::vector<std::string> clouds;
  std::deque<int> recent_sounds;
  std::weak_ptr<Seed> last_eaten;
  double last_eaten_rotation = 0;
  int last_eaten_colour = 0;
  std::vector<SeedPtr> seeds;  // in creation order
  engine::display::GroupPtr bird_group;
  BirdPtr bird;
  int cloud_direction = 1;
  int touch_id = -1;  // the captured touch, -1 for none

 private:
  void listen_frames(bool on);
  void start_sky();
  void fly_in();
  double factor();
  bool saved_flying_ = false;
  std::shared_ptr<std::function<void(bool)>> sky_step_;
  std::uint64_t loop_listener_ = 0, skeleton_listener_ = 0;
  double skeleton_stamp_ = 0;
};
using MinigameGlobeTrotterPtr = std::shared_ptr<MinigameGlobeTrotter>;

MinigameGlobeTrotterPtr new_minigame_globe_trotter();
void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::minigame_globe_trotters
