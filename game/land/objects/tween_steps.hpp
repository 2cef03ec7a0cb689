#pragma once
// Small helpers of the sea and town objects: a row of tweens run one after another in one
// named slot of their owner, and the pet reactions and challenge tasks they send.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/tween/tween.hpp"
#include "game/land/land_objects.hpp"

namespace game::land {

struct TweenStep {
  TweenStep(engine::tween::Props p, double time_ms, std::string easing = {}, double delay_ms = 0)
      : props(std::move(p)), ms(time_ms), ease(std::move(easing)), delay(delay_ms) {}
  engine::tween::Props props;
  double ms = 0;
  std::string ease;
  double delay = 0;
  std::function<void()> at_start;  // runs when the step begins
};

// Runs the steps on node one after another, the running one held in the owner's slot (so
// cancelling the slot stops the row); done runs after the last step.
void run_steps(LibObject& owner, const std::string& slot, const NodePtr& node, std::vector<TweenStep> steps,
               std::function<void()> done = nullptr);

// An object's item by name, or nothing.
NodePtr part_of(LibObject& o, const std::string& name);
// An object's group by name, else its layer of that name, or nothing.
engine::display::GroupPtr group_of(LibObject& o, const std::string& name);

// A pet reaction ("stats_update" with the action and extra fields).
void send_action(const std::string& action, Json extra = Json::object());
// A task of the daily challenges.
void send_challenge(const std::string& task);
// The pet has a disease now.
bool pet_is_sick();
// A game-data value that is the number 1.
bool game_flag(const char* key);

}  // namespace game::land
