#pragma once
// The gym's four training controls. Each lies over the room at the screen centre: a band near
// the top of the screen (layer `display`) and its buttons near the bottom (layer `controls`),
// sliding in from the edges. The squat and weights controls judge a press; the bicycle turns
// finger circles into a speed; the half-ball tips over by itself unless pushed back.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/shapes.hpp"
#include "game/character/lib_character.hpp"
#include "game/core/lib_object.hpp"

namespace game::gym_controls {

using Json = nlohmann::json;

// What a control reports to the room: a button's touch (`id` the button's id) or, with `name`
// "enterFrame", the frame's numbers.
struct ControlEvent {
  std::string name;
  engine::TouchEvent touch;
  std::string id;
  double speed = 0, angle = 0;
  bool failed = false;
  int count = 0;
};
using Callback = std::function<void(const ControlEvent&)>;

struct ControlParams {
  double x = 0, y = 0;
  engine::display::Group* group = nullptr;
  std::string kind;
  Json init_params = Json::object();
  Callback callback;
  std::weak_ptr<lib_character::Character> pet;  // the weights control sets its state
};

// An image button with a default and a pressed look; it reports every phase of its touches.
class GymButton : public lib_object::LibObject {
 public:
  GymButton(std::string id, const std::string& off, const std::string& on, double w, double h);
  std::string id;
  bool pressed = false;
  bool held = false;  // marked by the weights control
  int touch_id = 0;   // the touch that pressed it
  std::function<void(GymButton&, const engine::TouchEvent&)> on_touch;
  void show_pressed(bool on);
};
using GymButtonPtr = std::shared_ptr<GymButton>;

// The frame every control stands on.
class GymControl : public lib_object::LibObject {
 public:
  explicit GymControl(ControlParams p);
  std::string kind;
  bool enabled = false;
  double W = 0, H = 0, band_y = 0;
  Json init_params;
  Callback callback;
  std::weak_ptr<lib_character::Character> pet;

  // Slides in (on) or out over 800 ms, then runs the control's own end step, enable(on) and done.
  void show(bool on, std::function<void(bool)> done = nullptr);
  bool sliding() const { return sliding_; }
  virtual void enable(bool on) { enabled = on; }
  // The band turns red at half opacity and the red fades out over 500 ms.
  void flash();
  void destroy() override;
  // W, H, the band and every item from the view, the control's origin at its middle.
  void lay_out();

 protected:
  virtual void shown(bool) {}
  // Each control's own items at their places for W, H and the band.
  virtual void place() {}
  // Sets an item's place (its x only when given).
  void put(const std::string& item, std::optional<double> x, double y);
  std::shared_ptr<engine::display::Image> image(const std::string& file, double w, double h, const std::string& layer,
                                                double x, double y, const std::string& name);
  GymButtonPtr button(const std::string& name, const std::string& id, const std::string& off, const std::string& on,
                      double w, double h, double x, double y);
  void report(const ControlEvent& e);
  void tween_width(const std::string& item, double to, double ms);

 private:
  bool sliding_ = false;
};

class SquatControl : public GymControl {
 public:
  explicit SquatControl(ControlParams p);
  int counter = 0;
  void start(bool pressed);
  bool check();
  void reset(bool instant = false);
  void enable(bool on) override;

 protected:
  void place() override;
};

class WeightIcon : public lib_object::LibObject {
 public:
  WeightIcon(const std::string& which, int id);
  std::string which;
  int id;
  bool disabled = false;
  void turn_on();
};
using WeightIconPtr = std::shared_ptr<WeightIcon>;

class HandWeightsControl : public GymControl {
 public:
  explicit HandWeightsControl(ControlParams p);
  std::vector<std::string> moves;
  double move_delay = 2500, move_time = 7000;
  int counter = 0;
  // Kept here by the room's training.
  std::string which;
  bool is_lifting = false;

  void start(bool on, std::optional<double> delay = std::nullopt);
  bool check(const std::string& which);
  void fail();
  void reset();
  void destroy() override;
  void touch(GymButton& b, const engine::TouchEvent& e);

 protected:
  void shown(bool on) override;
  void place() override;

 private:
  void make_icon();
  void set_multitouch(bool on);
  int next_id_ = 0;
  bool multitouch_set_ = false, multitouch_before_ = false;
};

class BicycleControl : public GymControl {
 public:
  explicit BicycleControl(ControlParams p);
  double direction = 1;
  std::deque<double> speeds;   // times of completed turns
  std::deque<double> history;  // per-frame turn counts, the last 10
  double center_x = 0, center_y = 0;
  double starting_angle = 0, prev_angle = 0, curr_angle = 0;
  bool passed_180 = false, has_reference = false;
  bool started = false;

  void start(bool on);
  double calc_speed();
  void frame();
  void check();
  void fail();
  void control(bool move, bool shrink = false);
  bool pedal_touch(const engine::TouchEvent& e);
  bool rotate_touch(const engine::TouchEvent& e);
  // The clockwise angle of a content point around the pedals' centre, from straight up, 0..360.
  double angle_of(double x, double y) const;
  void destroy() override;

 protected:
  void shown(bool on) override;
  void place() override;

 private:
  std::uint64_t frame_listener_ = 0;
  bool pedals_focus_ = false;
  double rot_start_angle_ = 0, rot_start_rotation_ = 0, rot_last_ = 0;
};

class HalfballControl : public GymControl {
 public:
  explicit HalfballControl(ControlParams p);
  double curr_angle = 0, speed = 0, dir = 1;
  int count = 0;
  void start(bool on);
  void reset();
  void frame();
  void destroy() override;

 protected:
  void shown(bool on) override;
  void place() override;

 private:
  std::uint64_t frame_listener_ = 0;
};

std::shared_ptr<SquatControl> new_squat_control(ControlParams p);
std::shared_ptr<HandWeightsControl> new_hand_weights_control(ControlParams p);
std::shared_ptr<BicycleControl> new_bicycle_control(ControlParams p);
std::shared_ptr<HalfballControl> new_halfball_control(ControlParams p);

// The frame rate the per-frame numbers are scaled by (they are tuned for 30).
double frame_rate();

// One frame of the half-ball's tipping: the push follows the tilt and the way it is pushed.
struct HalfballStep {
  double tilt = 0, speed = 0;
  bool failed = false;
};
HalfballStep halfball_step(double tilt, double speed, double dir, double fps);

}  // namespace game::gym_controls
