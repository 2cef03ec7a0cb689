#pragma once
// Pirate battle: the pet's ship on the left fires cannon balls at fleets that sail in from
// the right; zeppelins bomb it from above and supply planes bring power-up crates. Dragging
// back from the ship aims, letting go fires. The ship's eight lives are the frame's bar.
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/display/sprite.hpp"
#include "engine/physics/physics.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/lib_object.hpp"
#include "game/minigames/frame/figure.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/pirate_battle/data.hpp"
#include "game/minigames/frame/pool.hpp"
#include "game/minigames/frame/shape_tables.hpp"

namespace game::minigame_pirate_battle {

namespace d = engine::display;
namespace ph = engine::physics;

class MinigamePirateBattle;

// A touch as the touch area handles it; one sent by the game itself may lack a point.
struct Touch {
  engine::TouchPhase phase = engine::TouchPhase::began;
  std::optional<double> x, y;
  int id = 0;
};

// A cannon ball ("bomb") or a zeppelin bomb ("zepellin_bomb").
class Projectile : public d::Image {
 public:
  Projectile(std::string file, double w, double h) : d::Image(std::move(file), w, h) {}
  bool zeppelin_bomb = false;
  int side = -1;  // -1 the player's, -2 the enemies'
  bool mine = false;
  bool golden = false;
  int line = 0;
  bool in_play = false;
  std::set<const d::Node*> met;  // bodies already struck in this flight
};
using ProjectilePtr = std::shared_ptr<Projectile>;

class PlayerShip : public lib_object::LibObject {
 public:
  int life = 8, line = 18;
  bool sank = false, fast_shoot = false, shot_three = false, hiding_three = false;
  bool showing_dots = false, three_dots = false;
  d::GroupPtr all, hull, cannon;
  d::NodePtr cannon_image, golden_cannon, sails, flag_square, flag_triangle;
  std::array<d::NodePtr, 3> holes;
  std::array<std::vector<d::NodePtr>, 3> dots;  // path_, path_-, path_+
  minigame_figure::MinigameFigurePtr dog;
  ph::BodyPtr body;
};

class EnemyShip : public lib_object::LibObject {
 public:
  int size = 1, colour = 1, life = 1, line = 2;
  double scale = 1, next_rotation = 340, sidestep = 0;
  bool sank = false, can_shoot = true, passing_by = false;
  // Where it stood last frame: before the player's ship, or behind the ship that holds it up.
  bool at_line = false;
  const EnemyShip* held_by = nullptr;
  d::GroupPtr images, sails, cannon_group;
  d::NodePtr cannon, pattern;
  ph::BodyPtr body;
};

class Zeppelin : public lib_object::LibObject {
 public:
  bool sank = false;
  std::shared_ptr<d::Sprite> flash;
  std::string smoke[2];
  ph::BodyPtr body;
};

class Crate : public lib_object::LibObject {
 public:
  int kind = 1;
  bool droped = false, colided = false, has_body = false;
  std::string trail;
  ph::BodyPtr body;
};

class Plane : public lib_object::LibObject {
 public:
  int number = 0;
  bool droped = false, sank = false;
  std::shared_ptr<d::Sprite> sprite;
  d::GroupPtr rope_group;
  d::NodePtr rope;
  std::shared_ptr<Crate> crate;
  ph::BodyPtr body;
};

struct PendingSpawn {
  bool zeppelin = false;
  int size = 1;
  double x = 0;
  int lane = 1, colour = 1;
  double scale = 1;
};

class MinigamePirateBattle : public lib_object::LibObject {
 public:
  MinigamePirateBattle();
  void create();
  void destroy() override;

  // The frame's calls.
  void pause_callback();
  void death_callback();
  void continue_callback();

  // Aiming and firing.
  bool touch(const Touch& e);
  void shoot(double angle, double power);
  void place_dots(double angle, double power);
  void show_dots(bool side_only = false);
  void hide_dots(bool side_only = false);
  void show_golden_cannon(bool on);
  ProjectilePtr new_bomb(const d::Node& shooter, double power, double angle);
  ProjectilePtr new_zepellin_bomb(const d::Node* dropper, std::optional<double> scale = std::nullopt);
  void new_explosion(double x, double y, int line = 11);
  void new_splash(double x, double y, int depth);
  void new_sparkle(double x, double y);
  void projectile_collision(const ProjectilePtr& p, const d::NodePtr& other, double cx, double cy);
  void retire(const ProjectilePtr& p);  // leaves play, recycled once

  // The ship's damage.
  void hit();
  void heal();
  void sink();
  void unsink();
  void lose_life();
  void apply_powerup(int kind);

  // The waves.
  void spawn_new_wave();
  std::shared_ptr<EnemyShip> new_ship(int size, double x, std::optional<double> y_offset, int colour, double scale);
  std::shared_ptr<Zeppelin> new_zepellin(double x);
  void enemy_shoot(const std::shared_ptr<EnemyShip>& s);
  void enemy_hit(const std::shared_ptr<EnemyShip>& s, bool rescue_bomb);
  void enemy_sink(const std::shared_ptr<EnemyShip>& s);
  void zeppelin_shoot(const std::shared_ptr<Zeppelin>& z);
  void zeppelin_sink(const std::shared_ptr<Zeppelin>& z, std::optional<std::array<double, 2>> at = std::nullopt);
  void countdown();

  // The planes.
  std::shared_ptr<Plane> new_plane(std::optional<int> kind = std::nullopt);
  std::shared_ptr<Crate> new_box(int kind);
  void plane_drop(const std::shared_ptr<Plane>& p, const ProjectilePtr& ball);
  void plane_sink(const std::shared_ptr<Plane>& p);
  void crate_drop(const std::shared_ptr<Crate>& c);
  void crate_collision(const std::shared_ptr<Crate>& c, const d::NodePtr& other, bool from_plane = false);
  void crate_recycle(const std::shared_ptr<Crate>& c);
  void airplane();

  void on_frame(double frame_ms);
  // The wave step: the row's speed / 200, per frame at 60 fps, times the frame-time factor.
  double wave_step() const { return step_; }

  std::weak_ptr<minigame_lib_ui::MinigameUi> ui;

  // The game's state.
  int lives = 8, score = 0, wave = 0, alive_count = 0, sunk_count = 0;
  bool paused = false, play_running = true, planes_running = true;
  double impulse_factor = 2, scroll = 0, plane_countdown = 2100;
  WaveRow row;  // the current wave's row, grown past the table's end
  std::shared_ptr<PlayerShip> my_ship;
  std::vector<std::shared_ptr<EnemyShip>> enemy_ships;
  std::vector<std::shared_ptr<Zeppelin>> zeppelins;
  std::vector<std::shared_ptr<Plane>> planes;
  std::vector<ProjectilePtr> projectiles;
  std::vector<std::shared_ptr<Crate>> falling_boxes;
  std::deque<PendingSpawn> pending_spawns;
  int last_sail_colour = 0;
  std::shared_ptr<d::Sprite> rescue_plane;
  d::NodePtr touch_area;
  std::vector<std::string> sounds_played;  // newest last
  std::unique_ptr<minigame_pool::Pools> pools;
  bool touch_enabled = true;
  bool focused = false;

 private:
  void build();
  void build_backdrop();
  void build_clouds();
  // Moves the backdrop, the ship and the sea's traffic from the view `was` to the view as the
  // window is now.
  void fit_view(const minigame_scene::ScreenBounds& was);
  void build_ship();
  void build_rescue_plane();
  void build_particles();
  void add_hint();
  void hint_loop();
  void drift_clouds();
  // Lays the clouds across the view as they would stand had they drifted across it from the start.
  void lay_out_clouds();
  void sweep_projectiles();
  void splash_check();
  void crates_check();
  void move_ships();
  void move_zeppelins();
  void move_planes();
  void wave_check();
  void plane_check();
  void spawn_check();
  void rock(const d::GroupPtr& g, double delay);
  void sound(const std::string& name);
  void fire(double angle, double power);
  void pause_enemies(bool on);
  void touch_plain(const Touch& e);
  void touch_fast(const Touch& e);
  void fast_shot();
  void release_focus();
  void hint_away();
  minigame_lib_ui::MinigameUi::Notice notice(double points, double x, double y);
  double point_power(double x, double y) const;
  std::array<double, 2> pivot() const;
  d::GroupPtr layer(const std::string& name) { return layers[name]; }
  // The depth line's layer, 1 to 24 (null outside), looked up once at the build.
  const d::GroupPtr& line_group(int line) const { return line_layers_[static_cast<std::size_t>(line >= 1 && line <= 24 ? line : 0)]; }
  void line_layer(const d::NodePtr& n, int line);
  void frame_factor_reset();
  ph::World& world() const;
  const shape_tables::ShapeObject* ship_shapes(int reading);

  struct Cloud {
    d::NodePtr image;
    bool high = false;
    double speed = 0, first_y = 0;
    double share = 0;  // where it started along its band beyond the side edges, as a share of the band
  };
  std::vector<Cloud> clouds_;
  long long cloud_steps_ = 0;  // the frames the clouds drifted
  std::array<d::GroupPtr, 25> line_layers_;
  int cloud_direction_ = 1;
  double step_ = 0.6;
  double speed_divisor_ = 200, cloud_margin_ = 150;  // table numbers the frames use
  bool started_physics_ = false;
  std::uint64_t frame_listener_ = 0, touch_listener_ = 0;
  std::optional<double> last_frame_ms_;
  // The drag.
  std::optional<std::array<double, 2>> start_point_, last_point_, fast_point_;
  std::optional<double> last_raw_;
  std::string last_phase_;
  bool ignore_touch_ = false;
  int touch_id_ = 0;
  bool drag_active_ = false, recoiling_ = false, hint_gone_ = false;
  double last_angle_ = 335, last_power_ = 10, last_fast_shot_ = -1e9;
  std::optional<shape_tables::ShapeObject> player_shape_, zeppelin_shape_;
  std::map<int, shape_tables::ShapeObject> ship_shapes_;
  lib_object::ObjectPtr hint_;
  d::GroupPtr countdown_;
  std::shared_ptr<double> clock_;  // the game's clock for its frames, ms
  double frame_stamp_ = 0;
};

using MinigamePirateBattlePtr = std::shared_ptr<MinigamePirateBattle>;
MinigamePirateBattlePtr new_minigame_pirate_battle();

void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::minigame_pirate_battle
