#pragma once
// The moto racer: the pet rides a scooter of physics bodies and joints to the right over an
// endless generated road. The right of the screen is the gas, the left the brake, and the
// handlebar's button jumps. Fuel drains all the time and faster while the motor speeds up; gas
// cans fill it. Stars give 5 points and a flip in the air 50. The ride ends when the pet's head
// hits the ground, the scooter falls below the screen or the fuel runs out.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/physics/physics.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/lib_object.hpp"
#include "game/minigames/frame/figure.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"
#include "game/minigames/moto_racer/road.hpp"
#include "game/minigames/moto_racer/tables.hpp"

namespace game::minigame_moto_racer {

class MinigameMotoRacer;

// The scooter: the chassis group with the body, the pet, the front cover and the lights, the two
// shock bases on pistons and the two wheels on motor pivots.
class Car : public lib_object::LibObject {
 public:
  std::string type = "car";
  engine::display::GroupPtr body_group;
  engine::display::NodePtr bases[2], wheels[2];
  engine::physics::BodyPtr chassis, base_bodies[2], wheel_bodies[2];
  engine::physics::JointPtr pistons[2], pivots[2];
  int pet_depth = 0;  // the pet's place among the chassis group's children
  std::weak_ptr<MinigameMotoRacer> game;

  void rotate_to_zero();
  void lights_blink();
  void jump();
  void destroy() override;
};
using CarPtr = std::shared_ptr<Car>;

// The handlebar panel with the two levers, the tachometer and the jump button.
class PedalUi : public lib_object::LibObject {
 public:
  void set_state(const std::string& state, const std::string& pedal = "");
  void set_monitor(double speed);
  std::weak_ptr<MinigameMotoRacer> game;
  engine::display::NodePtr needle;  // "speed_indicator", turned every frame
};
using PedalUiPtr = std::shared_ptr<PedalUi>;

// A land strip, background hill or mountain sliding behind the road at its own speed.
class BgItem : public lib_object::LibObject {
 public:
  std::string kind;
  double speed = 0, item_width = 0;
  // Its left and right edge about its own x, in its parent's units: wholly off the screen it
  // is hidden, so the frame does not draw it.
  double left = 0, right = 0;
};

class MinigameMotoRacer : public lib_object::LibObject {
 public:
  MinigameMotoRacer();
  void create();
  void destroy() override;

  // The frame's calls.
  void pause_callback();
  void death_callback();
  void continue_callback();

  void increase_score(double x, double y);
  void flip_score(double x, double y, const std::string& text);
  void increase_gas();
  void bounce_gas_bar(bool on);
  void pet_crash();
  void pet_uncrash();
  void cancel_all_loops();
  void init_car_smoke_particles();
  void init_crash_smoke_particles();
  void init_hay_particles();
  void init_hay_smoke_particles();
  CarPtr create_car();
  PedalUiPtr new_pedal_ui();
  void lay_out_pedals(PedalUi& p) const;  // by the view's lower edge, spread for its width
  void lay_out_view();                     // what stands by the view's edges, as the window is now

  // The road and the background (moto_racer/road.cpp).
  HillPtr create_hill(int index, std::optional<int> hill_height = std::nullopt);
  engine::display::NodePtr create_bg_item(const std::string& name, const std::string& kind);
  void build_background();
  void lay_first_hills();
  void scroll(double dx);
  // Hides the hills' scenery, the untaken pick-ups and the background items wholly off the
  // screen and shows the rest.
  void show_scenery_on_screen();
  PickupPtr add_coin(Hill& hill, int order, double x, double y);
  PickupPtr add_gas_tank(Hill& hill, int order, double x, double y);
  PickupPtr add_hay_pile(Hill& hill, double x, double y, double lift);
  void add_hay_rack(Hill& hill, double x, double y);
  void add_rock(Hill& hill, const std::string& key, double x, double y);
  void add_front_elements(Hill& hill, double x_from, double x_to);
  void add_back_tree(Hill& hill, double x, double y);

  // One frame of the ride; the pedals; the chassis's contacts.
  void frame(const engine::FrameInfo& f);
  bool pedal_touch(int zone, const engine::TouchEvent& e);
  bool jump_touch(const engine::TouchEvent& e);
  void on_chassis_contact(const engine::physics::CollisionEvent& e);
  // The sound by its use in the sound table; the channel or 0.
  int sound(const std::string& use, std::optional<double> volume = std::nullopt, int loops = 0);

  // Starts a random clip of a kind ("idle", "gas", "stop", "jump") on the pet.
  void play_pet_clip(const std::string& kind);
  double motor_speed() const;
  void set_motor_speed(double s);
  double fuel_level() const { return fuel; }
  void set_fuel(double f);
  double frame_factor() const;
  double chassis_rotation() const;
  // The chassis origin on the screen.
  void chassis_screen(double& x, double& y) const;

  std::weak_ptr<minigame_lib_ui::MinigameUi> ui;

  bool paused = false, dead = false;
  int score = 0;
  int gas_cans = 0;  // picked up while the scene lived, continues included
  std::string pedal = "non";
  bool on_ground = true;
  double takeoff_rotation = 0;
  double fuel = 1;
  bool is_gas_low = false;
  int hills_count = 0, bg_lands_count = 0, bg_hills_count = 0;
  double land_position_y = 0;  // in the background layer's units, which move with the view's middle
  int idle_loop = 0, acc_loop = 0, gas_loop = 0;
  bool acc_2_playing = false;  // the acceleration loop was started and not stopped since
  int deaths_reported = 0;  // calls of the frame's death controller
  std::vector<std::string> sounds_played, clips_played;  // newest last

  const Tables* t = nullptr;
  CarPtr car;
  PedalUiPtr pedals_ui;
  minigame_figure::MinigameFigurePtr tolvy;
  engine::display::NodePtr blink_star;
  Road road;
  std::map<int, HillPtr> hill_list;  // the hills that exist, by number

 private:
  void build();
  void listen(bool on);
  double tb_speed(const std::string& key) const;
  void release_pedal(int zone);
  void add_hill(const HillPtr& hill);
  void on_take(const PickupPtr& p, std::function<void(MinigameMotoRacer&, Pickup&)> taken);
  engine::physics::World& world() const;
  std::uint64_t frame_listener_ = 0;
  // The layers the frame slides, kept from the build so a frame looks none up by name.
  engine::display::GroupPtr hills_layer_, front_layer_, paralax_layer_;
  int zone_touch_[2] = {-1, -1};
  // The background items that slide, oldest first, and the newest land strip and far hill.
  std::vector<std::shared_ptr<BgItem>> bg_items_;
  std::shared_ptr<BgItem> newest_land_, newest_hill_;  // the finger holding the gas (0) and the brake (1) zone
};
using MinigameMotoRacerPtr = std::shared_ptr<MinigameMotoRacer>;

MinigameMotoRacerPtr new_minigame_moto_racer();

void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::minigame_moto_racer
