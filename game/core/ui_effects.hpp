#pragma once
// Small keyframe animations for feedback: scale bounces, position steps, opacity steps and
// rotation shakes. An effect keeps its running tween in a slot of the animated object
// (`name`, "bounce" or "shake" by default; "transition" lets the owner's pause and destroy
// reach it). Starting or stopping an effect first cancels what that slot holds.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/node.hpp"

namespace game::ui_effects {

using engine::display::NodePtr;
using Callback = std::function<void()>;

// Shared by the three keyframe effects: per-step easing names (empty: linear) and step
// callbacks (empty: none); the effect's end callback.
struct Steps {
  std::string action = "start";
  std::string name = "bounce";
  std::vector<double> times;
  bool loop = false;
  std::vector<std::string> easings;
  std::vector<Callback> step_callbacks;
  Callback callback;
};

struct BounceParams : Steps {
  std::vector<double> scales, scales_x, scales_y;  // x and y fall back to `scales`
  double flipped = 1;
  bool x_fixed = false, y_fixed = false;
  std::optional<double> start_scale_x, start_scale_y;
  double end_scale_x = 1, end_scale_y = 1;
};

struct BounceXYParams : Steps {
  std::vector<double> offsets_x, offsets_y;
  bool fixed = false;  // offsets are absolute positions
};

struct BounceAlphaParams : Steps {
  std::vector<double> values;
};

struct ShakeParams {
  std::string action = "start";
  std::string name = "shake";
  std::string loop_timer_name;  // empty: name + "_timer"
  double angle = 10;
  double time_min = 500;
  std::optional<double> time_max;  // none: time_min
  std::optional<int> loops;        // none: endless
  bool half_shake = false;
  double angle_decrease_factor = 0;
  double xReference_offset = 0, yReference_offset = 0;
  std::vector<std::string> easings;  // by step within a swing, 1 to 3 (index 0 unused)
  Callback turn_callback;
  Callback callback;
};

void bounce(const NodePtr& object, const BounceParams& p);
void bouncexy(const NodePtr& object, const BounceXYParams& p);
void bounce_alpha(const NodePtr& object, const BounceAlphaParams& p);
void shake(const NodePtr& object, const ShakeParams& p);

// A shake the object starts and stops itself; every step reads `params`, so the owner may
// change the angle, times and loops while it runs.
struct AddShakeParams {
  double angle = 10;
  double time_min = 500;
  std::optional<double> time_max;
  std::optional<int> loops;
  std::string name = "shake";
  double xReference_offset = 0, yReference_offset = 0;
  Callback callback;
};

class ShakeEffect : public std::enable_shared_from_this<ShakeEffect> {
 public:
  struct State {
    double angle = 10, time_min = 500, time_max = 500;
    std::optional<int> loops;
    double xReference_offset = 0, yReference_offset = 0;
    Callback callback;
    double orig_angle = 0, orig_xReference = 0.5, orig_yReference = 0.5;
    int step = 1;
    double time = 0;
    std::optional<int> loop_cnt;
  };
  State shake_params;
  std::string shake_effect_name;

  void start_shake();
  void stop_shake(bool keep = false);

 private:
  friend std::shared_ptr<ShakeEffect> add_shake_effect(const NodePtr&, const AddShakeParams&);
  std::weak_ptr<engine::display::Node> object_;
};

// Equips the object with a shake; the caller keeps the effect while it wants it. None for an
// absent object.
std::shared_ptr<ShakeEffect> add_shake_effect(const NodePtr& object, const AddShakeParams& p);

}  // namespace game::ui_effects
