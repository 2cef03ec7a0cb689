#pragma once
// The jumper: an endless climb in a portrait view. The bird bounces by itself off platforms
// and candies; the player steers it sideways with a finger (or a tilt, where the device has
// one). The world wraps at the sides, is built upward section by section ahead of the camera,
// and holds cats on platforms, crows flying across, gifts with power-ups and candy figures.
// The climb ends when the bird falls out of the world or rises into an enemy unprotected.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/display/sprite.hpp"
#include "engine/physics/physics.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/skeleton/animation_state.hpp"
#include "engine/skeleton/skeleton.hpp"
#include "game/core/lib_object.hpp"
#include "game/minigames/jumper/candies.hpp"
#include "game/minigames/jumper/sections.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"
#include "game/minigames/frame/record.hpp"
#include "game/minigames/frame/shape_tables.hpp"

namespace game::minigame_jumper {

// ---- tables (data/minigames/minigame_jumper.json) ----

struct Picture {
  std::string key, image;
  double width = 0, height = 0;
};
struct PlatformKind {
  std::string type;
  std::vector<Picture> pictures;
  double half_width = 0, half_height = 0;
};
struct CandyKind {
  double glow = 0, size = 0, radius = 0, force_factor = 1, score = 0;
  std::string sound;
};
struct CloudKind {
  std::string image;
  double width = 0, height = 0;
};
struct Tables {
  std::vector<PlatformKind> platforms;
  Picture gift;
  double gift_half_width = 0, gift_half_height = 0, gift_offset_y = 0;
  std::vector<std::array<double, 3>> colours;  // 0..255
  std::vector<CloudKind> clouds;
  CandyKind small, big;
  CandyFigures figures;  // for the narrow portrait width; refinished for the game's width
  std::string error;
  const PlatformKind* platform(const std::string& type) const;
};
Tables read_tables(const nlohmann::json& doc);
const Tables& tables();

// Whether a crow at `crow_x` touches the bird at `bird_x` across the wrap: the bird's 40 units
// wrapped round the edges, the crow's 110 cut at them.
bool crow_overlaps(double bird_x, double crow_x, double width);

class MinigameJumper;

// What the bird touches: platforms, candies, gifts, cats and crows.
class Thing : public lib_object::LibObject {
 public:
  std::string type;
  bool pickable = false, enemy = false;
  std::optional<double> force_factor;
  double half_width = 0;  // the picture's half width
  bool sounded = false, up = false;  // cats: called, looking up
  double max_x = 0;
  engine::physics::BodyPtr body;
  std::weak_ptr<MinigameJumper> game;
  bool is_sensor() const { return body && !body->removed() && body->is_sensor(); }
  void set_sensor(bool on);
  virtual void pickup() {}
  virtual void crack() {}
};
using ThingPtr = std::shared_ptr<Thing>;

class Platform : public Thing {
 public:
  engine::display::NodePtr whole, brick_l, brick_r;
  engine::physics::BodyPtr body_l, body_r;
  std::string ice_emitter;
  std::shared_ptr<std::function<void(bool)>> legs;  // the moving platform's trips
  // Back to its first look, and for a moving platform onto the trips its plan drew.
  void reset(const std::optional<Travel>& travel);
  void crack() override;
};

class Candy : public Thing {
 public:
  double score = 0;
  std::string sound;
  bool big = false;
  std::shared_ptr<engine::display::Sprite> shine;
  std::shared_ptr<std::function<void()>> glow_loop;  // the shine's timer, drawn anew each time
  void pickup() override;
};

class Gift : public Thing {
 public:
  std::string emitter;
  void pickup() override;
};

class Enemy : public Thing {
 public:
  std::shared_ptr<engine::display::Sprite> sprite;
  std::optional<shape_tables::ShapeObject> shapes;
  std::shared_ptr<std::function<void(bool)>> bob;  // the crow's bob
  void rebuild_body();
};

class Bird : public lib_object::LibObject {
 public:
  // The main bird has a body and two copies at -width and +width.
  std::shared_ptr<Bird> left, right;
  bool copy = false;
  bool helmet = false, ice_cube = false, balloons = false, rainbow = false, draw_rainbow = false, dead = false;
  int pixels_down = 0;
  double last_x = 0;
  std::string type;
  std::string variant = "1";
  engine::physics::BodyPtr body;
  std::weak_ptr<MinigameJumper> game;

  std::shared_ptr<engine::skeleton::Skeleton> skeleton;
  std::shared_ptr<engine::skeleton::AnimationState> state;
  std::shared_ptr<engine::display::Image> cube;
  std::shared_ptr<engine::display::Sprite> fly_balloons, pop_balloons;
  engine::display::GroupPtr rainbow_particle;
  std::array<std::shared_ptr<engine::display::Image>, 20> lines{};
  std::array<int, 20> lower_alpha{};
  bool cube_fading = false;
  std::vector<std::string> clips;  // played, newest last

  void load();
  void setAnimation(const std::string& name, bool loop);
  void addAnimation(const std::string& name, bool loop);
  void addAttachment(const std::string& slot, const std::string& attachment);
  void update(double seconds);
  void jump(const ThingPtr& other);
  void collision(const engine::physics::CollisionEvent& e);
  void die();
  void revive();
  void add_powerup(int kind);
  void remove_helmet();
  void remove_ice_cube();
  void pop_balloons_now();
  void trail(double d);
  // Both copies, for forwarding.
  std::vector<std::shared_ptr<Bird>> copies() const;
};
using BirdPtr = std::shared_ptr<Bird>;

class MinigameJumper : public lib_object::LibObject {
 public:
  MinigameJumper();
  void create();
  void destroy() override;

  void pause_callback();
  void death_callback();
  void continue_callback();
  void accelerometer(double sideways_g);
  bool steer_touch(const engine::TouchEvent& e);
  void start_touch();

  // Sections.
  void check_section();
  void new_platform_section(const SectionOptions& o);
  void new_goodie_section(double height = 570, std::optional<int> t = std::nullopt);
  void place_figure(int t);
  std::shared_ptr<Platform> place_platform(Kind kind, double x, double y, const std::optional<Travel>& travel);
  void place_cat(double x, double y);
  void spawn_bird();
  void place_gift(double x, double y);
  std::shared_ptr<Candy> place_candy(double x, double y, const std::string& kind);
  void sparkle(double x, double y);

  // Frame loop and scenery.
  void frame(const engine::FrameInfo& f);
  void place_cloud(std::optional<int> kind = std::nullopt);
  void place_balloon();
  void check_distances();
  void show_message(minigame_record::Notice kind);
  // Into the hidden layer and, unless `picked` (a gift taken), back to the pool of its type.
  void recycle(const ThingPtr& t, bool picked = false);
  void beat(const std::shared_ptr<Enemy>& e);
  void add_score(double points, bool floating = false);
  double climb() const { return climb_height; }

  void sound(const std::string& name);
  int sound_on(const std::string& name, int loops = 0, int channel = 0);

  std::weak_ptr<minigame_lib_ui::MinigameUi> ui;
  bool paused = false, input = true, started = false;
  bool camera_off = true, physics_running = false;
  double score_total = 0, climb_height = 0, points_counted = 0;
  double width = 320, height = 480, cx = 160, cy = 240, bottom = 480;
  double cursor = 0;
  Runs runs;
  ColourBag bag;
  CandyFigures figures;
  std::vector<SoundRecord> candy_sounds;
  int rainbow_channel = 0;
  minigame_record::Record record;
  BirdPtr bird;
  int colour_index = 2;
  bool bg1_gradient = false, bg2_gradient = true;
  double balloon_mark = 0;
  double last_cloud_y = 0, last_cloud_h = 0;
  std::map<std::string, std::vector<ThingPtr>> pools;
  std::vector<std::string> sounds_played;  // newest last
  int crows_sent = 0;

  engine::physics::World& world() const;

 private:
  void build();
  void listen(bool on);
  void pause_things(bool on);
  void recolour(const std::shared_ptr<engine::display::Rect>& r, bool& gradient);
  void schedule_crow(double delay);
  void schedule_encouragement();
  std::uint64_t frame_listener_ = 0, clock_listener_ = 0, accel_listener_ = 0;
  std::optional<double> clock_last_;
  std::vector<ThingPtr> doomed_;  // enemies to destroy on the next frame
};
using MinigameJumperPtr = std::shared_ptr<MinigameJumper>;
MinigameJumperPtr new_minigame_jumper();

void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::minigame_jumper
