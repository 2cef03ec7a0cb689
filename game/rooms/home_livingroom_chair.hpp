#pragma once
// The living room's rocking chair: dragged sideways it rocks, let go it swings to rest in ten
// to twelve seconds with a creak; the pet can sit in it, and an over-push throws it out.
#include <functional>
#include <memory>
#include <optional>

#include "engine/fwd.hpp"
#include "game/rooms/props.hpp"

namespace game::home_lib_inventory {

// The free swing from angle R: R × 2^(−10t/T) × cos(2πt/P) for t < T, then 0, with
// T = 200000 / |R| clamped to 10000..12000 ms (0 at R = 0) and P = 0.075 T.
double chair_swing_time(double angle);
double chair_swing_angle(double start_angle, double t_ms);

class RockingChair : public Prop {
 public:
  RockingChair(Json params, engine::display::Group* group);
  ~RockingChair() override;
  int direction = 0;  // sign of the angle's change since the previous frame
  double prev_x = 0;
  int push_over = 0;
  bool do_catapult = false, is_rocking = false;
  bool will_catapult = false;  // the room sent "chair_pull" and has not undone it
  std::optional<int> rocking_channel;
  // Answers true when the touch seated the pet.
  std::function<bool(const engine::TouchEvent& e)> callback;
  std::function<void()> turn_callback;

  void create() override;
  void set(std::optional<int> id) override;
  bool touch(const engine::TouchEvent& e) override;
  // on: rock (first to `angle` when given); off: stop, keeping the angle when one is given.
  void rock(bool on, std::optional<double> angle = std::nullopt);
  void play_rocking_sound(bool on);
  double angle() const;
  void set_angle(double a);
  engine::display::GroupPtr seat() const { return groups.count("seat") ? groups.at("seat") : nullptr; }
  void frame();

 private:
  double rest_y_ = 0, shadow_x_ = 0, last_angle_ = 0;
  bool focused_ = false;
  std::optional<double> swing_start_ms_;
  double swing_from_ = 0, swing_time_ = 0;
  std::uint64_t frame_listener_ = 0;
  engine::Runtime* runtime_ = nullptr;  // the loop the per-frame handler is on
  void start_swing();
};
using RockingChairPtr = std::shared_ptr<RockingChair>;

// params: id, x, y. Without a callback the chair takes no touches.
RockingChairPtr new_livingroom_rocking_chair(Json params, engine::display::Group* group = nullptr,
                                             std::function<bool(const engine::TouchEvent&)> callback = nullptr,
                                             std::function<void()> turn_callback = nullptr);

}  // namespace game::home_lib_inventory
