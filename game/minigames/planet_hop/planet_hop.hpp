#pragma once
// Planet hop: a small rocket stands on a spinning planet and turns with it; a tap launches it
// straight out, and the next planets' pull draws it in and lands it. Landings and stars score.
// The field ahead grows harder: forks, exploding planets that blow up after one turn, and black
// holes passed on a curved path. Leaving the screen, a black hole or an exploded planet is a
// death, after which the frame offers a continue.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/sprite.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/util/bezier.hpp"
#include "game/core/lib_object.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"

namespace game::minigame_planet_hop {

using engine::util::Point;

struct Pool {
  std::string key;
  int count = 0;
  std::string image;  // a file of the game's folder, or the first part of numbered files
  bool numbered = false;
  double width = 0, height = 0, alpha = 1;
  std::string blend;  // "", "add" or "multiply"
  std::string sheet, sheet_data, sequences;
  nlohmann::json sequence;
};

struct Kind {
  int scale_min = 100, scale_max = 100;
  double width = 56, pull_distance = 125;
  bool pull_scaled = true;
  double velocity = 1, velocity_behind_hole = 1;
  bool spins = true;
};

struct LevelRow {
  int from = 0, to = 0;  // to 0: and every level after
  int single_up_to = 10, fork_up_to = 10;
};
struct ExplodingRow {
  int from = 0, to = 0;
  int from_draw = 11;  // 11: never
};

// The game's table, data/minigames/minigame_planet_hop.json, typed once.
struct Tables {
  double star_points = 5, landing_points = 5, landing_points_step = 5;
  int landings_per_step = 8;
  double launch_speed = 8, arc_speed = 2.75, arc_release = 0.85, stand_height = 15, screen_margin = 75;
  double death_delay = 150, k_60 = 1, k_other = 1.5;
  double base_spin_time = 4000, first_spin_time = 7500, spin_floor = 1500, spin_per_index = 30, spin_jitter = 250;
  double move_time = 650;
  int pool_looks = 37;
  std::vector<Pool> pools;
  std::vector<std::array<int, 3>> colours;
  std::map<std::string, Kind> kinds;
  std::vector<LevelRow> level_kinds;
  std::vector<ExplodingRow> exploding;
  nlohmann::json new_planets;
  std::string error;
};
const Tables& tables();
Tables read_tables(const nlohmann::json& doc);

// ---- rules apart from the display ----
// The kind of level L for the draw r (1..10): "single", "fork" or "dark_hole".
std::string level_kind(const Tables& t, int level, int r);
// Whether a single or fork level L has an exploding planet for the draw r2 (1..10).
bool level_explodes(const Tables& t, int level, int r2);
// One turn of planet `index`, with the jitter drawn from -250..250.
double spin_time(const Tables& t, int index, int jitter);
// The pool element a search takes: from `start` (1-based) it looks at the next one first,
// wrapping, and takes the first hidden one; at look `looks` it takes what it looks at.
int pool_pick(const std::vector<bool>& hidden, int start, int looks);
// What landing n (from 1) scores.
double landing_score(const Tables& t, int n);
// A point of the quadratic curve through three control points, for any t (past 1 too).
Point curve_point(const std::array<Point, 3>& c, double t);
// A black hole's bend point: where the line out of the rocket's planet C at `beta` meets the line
// out of the hole H towards the middle of C and the target N; none when they do not cross.
std::optional<Point> hole_bend(Point c, Point h, Point n, double beta);

class MinigamePlanetHop;

class Planet : public lib_object::LibObject {
 public:
  std::string planet_type = "normal_planet";
  int index = 0;
  double planet_scale = 1, planet_width = 56, pull_distance = 125, planet_velocity = 1;
  int spin_direction = 1;
  double spin_speed = 4000;
  int stars_count = 0;
  std::vector<engine::display::NodePtr> stars_imgs, sparcles_imgs;
  // Parts taken from the pools: key and element.
  std::vector<std::pair<std::string, engine::display::NodePtr>> parts;
  // Exploding planets.
  double continue_count_time = 0;
  bool was_reset = false;
  // Black holes.
  std::optional<int> buzz;

  engine::display::Group* layer(const std::string& name) const;
};
using PlanetPtr = std::shared_ptr<Planet>;

class Player : public lib_object::LibObject {
 public:
  std::shared_ptr<engine::display::Sprite> astronaut;
  int current_planet = 1;
  bool can_jump = false;
  double vel_x = 0, vel_y = 0;
  std::optional<std::array<Point, 3>> jump_curve;
  double jump_speed = 0, animation_progress = 0;
  std::optional<std::array<Point, 3>> curve_points;
  double needed_angle = 0, fix_angle = 180;
  double width_check = 0;
};
using PlayerPtr = std::shared_ptr<Player>;

class MinigamePlanetHop : public lib_object::LibObject {
 public:
  MinigamePlanetHop();
  void create();
  void destroy() override;

  void pause_callback();
  void death_callback();
  void continue_callback();
  void set_enter_frame_listener(bool on, bool keep = false);

  // The rocket.
  void new_player();
  void jump();
  void update_flight();
  void check_star_pickup();
  void land(Planet& p);
  void into_hole(Planet& p);
  void explode_death();
  void continue_play();

  // The field.
  void preload_planet_parts(bool on);
  int get_item_index(const std::string& key);
  engine::display::NodePtr take(const std::string& key, engine::display::Group& into);
  void give_back(Planet& p);
  void spin_animation(Planet& p);
  PlanetPtr new_planet(int index, double x, double y, int star_kind, bool weaker);
  PlanetPtr new_exploding_planet(int index, double x, double y);
  PlanetPtr new_dark_hole(int index, double x, double y, double target_x, double target_y, double shift_x, double shift_y);
  void add_stars(Planet& p, int kind);
  void play_continue_clock(Planet& p, const std::string& mode);
  void continue_reset(Planet& p);
  void add_level();
  void create_background();
  void set_bg_glow(int n);
  void move_bg_layer(double dx, double dy);
  void reposition_background();
  // The view's edges as the window is now, and the background spread over it from the last
  // (its turning group about the view's middle).
  void take_view();
  void fit_background(double left, double top, double w, double h);

  PlanetPtr planet(int index) const;
  // Gives a planet's parts back and removes it.
  void destroy_planet(int index);
  double k() const;

  std::weak_ptr<minigame_lib_ui::MinigameUi> ui;
  PlayerPtr player;
  bool paused = false, flight = false;
  double score = 0, landing_points = 5;
  int current_level = 0, planets_count = 0, landings = 0;
  int bg_stars_count = 25, bg_glows_count = 4;
  std::map<std::string, std::vector<engine::display::NodePtr>> planet_parts;
  std::map<int, PlanetPtr> planets;

 private:
  void listen_stars(bool on);
  void jump_anim(const std::vector<std::array<double, 4>>& steps, const std::vector<double>& times,
                 const std::vector<std::string>& easings);
  void move_planet(const PlanetPtr& p, double x, double y, bool sets_jump, bool destroy_after);
  std::uint64_t flight_listener_ = 0, stars_listener_ = 0;
  std::shared_ptr<std::function<void(std::size_t)>> jump_steps_;
  // The field's middle, in the units of the layers the planets and the rocket stand in: the
  // view's at the start, which those layers follow after. The view's edges and size, in the
  // content's units, as the window is now.
  double cx_ = 240, cy_ = 160;
  double left_ = 0, right_ = 480, top_ = 0, bottom_ = 320, W_ = 480, H_ = 320;
};
using MinigamePlanetHopPtr = std::shared_ptr<MinigamePlanetHop>;

MinigamePlanetHopPtr new_minigame_planet_hop();
void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::minigame_planet_hop
