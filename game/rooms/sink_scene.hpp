#pragma once
// The paw-washing close-up of the bathroom sink (`sink_scene`): the pet's two front paws reach
// up into the basin under a tap. The player opens the tap and holds each paw under the stream
// until its dirt is gone; the soap dispenser, the brush, a bath toy floating in the filled basin
// and the plug are there to play with. Leaving with both paws washed rewards the pet once every
// 180 s of the device clock. The layout, looks, sheets and particle tables are
// assets/data/sink_scene.json.
//
// The scene owns the physics world's use while it lives (no gravity; the basin's walls, the toy
// and the paws' sensors) and makes its own particle types, which the kit's clean-up removes when
// it is left.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "game/core/game_scene.hpp"
#include "game/core/lib_object.hpp"

namespace game::rooms::sink_scene {

using Json = nlohmann::json;
using engine::display::GroupPtr;
using engine::display::NodePtr;

// The scene's table (assets/data/sink_scene.json), read once.
const Json& def();

// A saved variant or colour as a whole number from 1: anything else (unset, text, 0, 2.5, a
// negative number) counts as 1, so a damaged save never names another file.
int whole_from_one(const Json* value);

// The basin, the metal of the fittings and the dispenser base of a sink variant.
struct SinkLooks {
  std::string basin, metal;
  int base = 1;
};
SinkLooks sink_looks(int sink_variant);

// The paws' looks row of a fur colour; a colour without a row takes row 1.
const Json& fur_looks(int colour);

// The dirty rule: more than 180 s since the last rewarded wash (a missing or non-number
// `sink_last_wash` reads as 0). A clock set back keeps the paws clean until 180 s after it.
bool paws_dirty(double now_s, const Json* last_wash);

class Sink;

// The two paws: groups `left_hand_group` and `right_hand_group`, drawn at 0.7 upside down (the
// right one mirrored), each dragged within its own range and swaying by itself.
class SinkHands : public lib_object::LibObject {
 public:
  struct Paw {
    std::string side;  // "left" or "right"
    GroupPtr group;
    double boundary_left = 0, boundary_right = 0;
    int touch_id = -1;  // the finger that holds it, -1 when none
    double offset_x = 0, offset_y = 0;
    engine::physics::BodyPtr body;
    // How far the view's lower edge has moved since the paw was placed from it: the sway
    // glides in the first view's units, shifted by this, so a change of the window's shape
    // moves a swaying paw without breaking its glide.
    double edge_moved = 0;
  };
  Paw paws[2];  // left, then right
  bool dirty = false;
  double y_min = 0, y_max = 0;
  // The sink that answers a sensor's contact with the toy.
  std::weak_ptr<Sink> sink;

  Paw& paw(const std::string& side) { return side == "left" ? paws[0] : paws[1]; }
  // A paw's items by their names (`paw_fingers_left`, `left_hand_dirt`, ...); null when absent.
  NodePtr dirt(const Paw& p) const;
  NodePtr soap(const Paw& p) const;
  NodePtr fingers(const Paw& p) const;
  // The point of the fingers image in content coordinates: the washing point or the brushing point.
  void washing_point(const Paw& p, double& x, double& y) const;
  void brushing_point(const Paw& p, double& x, double& y) const;
  // The lean for an x: away from the middle of the paw's range, at most 6.25 degrees.
  static double lean(const Paw& p, double x);

  void arm_animator(Paw& p);
  bool touch(Paw& p, const engine::TouchEvent& e);
  // The static sensor boxes about the fingers, with their contact listeners.
  void add_sensors(engine::physics::World& world);
};
using SinkHandsPtr = std::shared_ptr<SinkHands>;

// The push a floating toy gets: toward (x, y) from (x_start, y_start).
struct Push {
  double x = 0, y = 0, x_start = 0, y_start = 0;
};

// The sink object: its five layers (`back`, `middle`, `hands`, `front`, `interface`), the items
// of the table by their keys, the paws, and the washing state.
class Sink : public lib_object::LibObject {
 public:
  bool is_left_cleaned = false, is_right_cleaned = false;
  // True while the paw carries no soap.
  bool is_left_soaped = true, is_right_soaped = true;
  int dirt_count = 0;
  int loop_channel = 0, plug_audio = 0;  // 0: none
  bool next_right = true;                // the paw the next press soaps
  bool exit_pressed = false;
  bool toy_floats() const { return has_physics; }
  SinkHandsPtr hands;

  void play_water_loop(bool on);
  void scale_dirt(const NodePtr& splat);
  void init_toy_physics();
  void add_toy_physics(bool on, const Push& push = {});
  void brush_event(const NodePtr& brush);
  void soap_animation();
  void pipe_animation();
  // No mode: stop a playing drain at once; false: fade it over 250 ms; true: stop, then play it.
  void sink_plug_sound(std::optional<bool> mode = std::nullopt);
  void sink_plug_touch();
  bool touch(const NodePtr& item, const engine::TouchEvent& e);
  // One washing tick (every 75 ms while the tap runs).
  void wash_tick();
  // A paw's sensor began touching the toy: push it away from the paw's wrist side.
  void paw_touches_toy(const SinkHands::Paw& paw);
  // The toy's dry and wet looks.
  void toy_look(bool wet);
  // The toy's glide home after a drain.
  void drain_toy();
  NodePtr item(const std::string& key) const;
  bool is_opened() const;

  // The build, in its order; called once by new_sink.
  void build();

 private:
  bool has_physics = false;
  struct Carry {
    int touch_id = -1;
    double offset_x = 0, offset_y = 0;
  };
  Carry carry_toy_, carry_brush_;
  Carry& carry_of(const NodePtr& item);
  void pick_up(const NodePtr& item, const engine::TouchEvent& e);
  void release(const NodePtr& item, const engine::TouchEvent& e);
  void glide_home(const NodePtr& item, double ms, bool sound_on_arrival);
  // Puts the toy at its resting place in the view, unless it is in play.
  void rest_toy();
  void wash_dirt(SinkHands::Paw& p);
  void wash_soap(SinkHands::Paw& p);
  void make_particles();
  void move_foam(const std::string& emitter, const GroupPtr& group, double x, double y);
  void pulse_dirt(const NodePtr& splat, bool shrink);
  engine::physics::World& world() const;
};
using SinkPtr = std::shared_ptr<Sink>;

SinkPtr new_sink();
SinkHandsPtr new_sink_hands();

class SinkScene : public GameScene {
 public:
  bool is_loaded = false;
  void create(const engine::scene::SceneEvent& e) override;
  void show(const engine::scene::SceneEvent& e) override;
  void hide(const engine::scene::SceneEvent& e) override;
  void destroy(const engine::scene::SceneEvent& e) override;

 private:
  std::uint64_t leave_hook_ = 0;
  std::shared_ptr<bool> cleaned_;  // the kit was cleaned up for this leaving
};

// The sink object of the current visit, or null.
SinkPtr current_sink();
// The dirty flag decided at the current visit's build.
bool current_paws_dirty();
// Pays the reward when the paws were dirty at the build and both are clean (the scene's destroy
// runs it before the sink object goes).
void reward_check();

}  // namespace game::rooms::sink_scene

namespace game::rooms {
void register_sink_scene(engine::scene::SceneManager& composer);
}  // namespace game::rooms
