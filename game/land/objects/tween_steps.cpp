/*
 * Plays a list of tween steps on one node: a shared row holds them, and each step's completion
 * starts the next, with the running tween kept in a named slot of the owner. The row refers to
 * owner and node weakly, so a sequence ends quietly once either is gone. The remaining functions
 * find an object's parts by name, post bus messages and turn pet and game data into yes or no.
 */
#include "game/land/objects/tween_steps.hpp"

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/state/lib_stats.hpp"

namespace game::land {

namespace {

struct Row {
  std::weak_ptr<engine::display::Node> owner, node;
  std::string slot;
  std::vector<TweenStep> steps;
  std::function<void()> done;
};

void run_from(const std::shared_ptr<Row>& row, std::size_t i) {
  auto owner = std::static_pointer_cast<LibObject>(row->owner.lock());
  auto node = row->node.lock();
  // A row cut short here does not call done.
  if (!owner || !node || owner->destroyed()) return;
  if (i >= row->steps.size()) {
    if (auto done = row->done) done();
    return;
  }
  TweenStep& s = row->steps[i];
  engine::tween::Params p(s.ms, s.ease);
  p.delay = s.delay;
  if (s.at_start) p.on_start = s.at_start;
  p.on_complete = [row, i] { run_from(row, i + 1); };
  owner->transitions.set(row->slot, lib_object::tweens().to(node, s.props, p));
}

}  // namespace

void run_steps(LibObject& owner, const std::string& slot, const NodePtr& node, std::vector<TweenStep> steps,
               std::function<void()> done) {
  // Comes before the null check, so a call without a node still stops what ran in the slot; done
  // is not called then.
  owner.cancel_transition(slot);
  if (!node) return;
  auto row = std::make_shared<Row>();
  row->owner = owner.weak_from_this();
  row->node = node;
  row->slot = slot;
  row->steps = std::move(steps);
  row->done = std::move(done);
  run_from(row, 0);
}

NodePtr part_of(LibObject& o, const std::string& name) {
  auto it = o.items.find(name);
  return it == o.items.end() ? nullptr : it->second;
}

engine::display::GroupPtr group_of(LibObject& o, const std::string& name) {
  if (auto it = o.groups.find(name); it != o.groups.end()) return it->second;
  if (auto it = o.layers.find(name); it != o.layers.end()) return it->second;
  return nullptr;
}

void send_action(const std::string& action, Json extra) {
  // Replaces any action or event_id the caller put into extra.
  extra["action"] = action;
  extra["event_id"] = lib_stats::kMainCharacter;
  rt().bus().post("stats_update", extra);
}

void send_challenge(const std::string& task) { rt().bus().post("daily_challenge", Json{{"task", task}}); }

bool pet_is_sick() {
  // Null and false both mean no disease; any other value counts as one.
  const Json d = lib_stats::health_priority();
  return !d.is_null() && d != false;
}

bool game_flag(const char* key) {
  const Json* v = lib_stats::get_game_data(key);
  return v && v->is_number() && v->get<double>() == 1;
}

}  // namespace game::land
