/*
 * Runs feedback animations as chains of tweens, with a slot on the animated object holding the id
 * of the current one. The three bounce functions check their lists and give run_step a function
 * that yields the target of step i; each completed tween then starts the next. shake() moves on by
 * a timer as long as its tween, while ShakeEffect chains on tween completion and reads state its
 * owner can edit. All of them hold the object weakly, and a step that finds it gone ends the
 * chain.
 */
#include "game/core/ui_effects.hpp"

#include "engine/core/random.hpp"
#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_object.hpp"
#include "game/core/utils.hpp"

namespace game::ui_effects {

using engine::display::Node;
using engine::tween::Props;
using lib_object::cancel_timer_slot;
using lib_object::cancel_tween_slot;
using lib_object::set_timer_slot;
using lib_object::set_tween_slot;
using lib_object::slot;

namespace {

void debug(const std::string& message) { utils::debug_print("UI EFFECTS", message); }

// Runs the callback from a one-shot timer of 0 ms: after the current handler returns.
void later(const Callback& cb) {
  if (cb) lib_object::timers().after(0, [cb](const engine::TimerEvent&) { cb(); });
}

// The easing of a step when it names a known curve; empty (linear) otherwise.
std::string easing_at(const std::vector<std::string>& easings, std::size_t i) {
  // The list may be shorter than the list of times; the steps past its end run linear.
  if (i >= easings.size() || easings[i].empty()) return {};
  return lib_object::tweens().easings().has(easings[i]) ? easings[i] : std::string{};
}

// One running keyframe effect: the state of the call that started it.
struct Run {
  std::weak_ptr<Node> object;
  Steps steps;
  // Called as each step begins, with the live object, so a target can depend on where the previous
  // step left it.
  std::function<Props(Node&, std::size_t)> keyframe;
};

void run_step(const std::shared_ptr<Run>& run, std::size_t i) {
  auto o = run->object.lock();
  if (!o) return;
  const std::string& name = run->steps.name;
  cancel_tween_slot(*o, name);
  engine::tween::Params p(run->steps.times[i], easing_at(run->steps.easings, i));
  // The completion callback is written before the tween has an id, so both share this cell, filled
  // in once the tween is made.
  auto id = std::make_shared<engine::tween::TweenId>(0);
  p.on_complete = [run, i, id] {
    auto o = run->object.lock();
    if (!o) return;
    const Steps& s = run->steps;
    // The callback of the last step is not called: with three times, only callbacks 0 and 1 run. A
    // looping effect goes back to step 0 and does not reach the end callback.
    if (i + 1 < s.times.size()) {
      if (i < s.step_callbacks.size() && s.step_callbacks[i]) s.step_callbacks[i]();
      // A step callback may have stopped the effect or started another in the slot.
      if (lib_object::tween_slot(*o, s.name) != *id) return;
      run_step(run, i + 1);
    } else if (s.loop) {
      run_step(run, 0);
    } else {
      // The slot is emptied before the end callback is scheduled, so that callback can start a new
      // effect under the same name.
      lib_object::clear_tween_slot(*o, s.name);
      later(s.callback);
    }
  };
  *id = lib_object::tweens().to(o, run->keyframe(*o, i), p);
  set_tween_slot(*o, name, *id);
}

// Checks shared by the three effects; false (logged) when nothing may happen.
bool check_common(const NodePtr& object, const Steps& s) {
  if (!object) {
    debug("No object!");
    return false;
  }
  if (s.action != "start" && s.action != "stop") {
    debug("Undefined action specified");
    return false;
  }
  // Only a start needs times; a stop passes with an empty list.
  if (s.action == "start" && s.times.empty()) {
    debug("Times table not provided!");
    return false;
  }
  return true;
}

void start_run(const NodePtr& object, const Steps& s, std::function<Props(Node&, std::size_t)> keyframe) {
  auto run = std::make_shared<Run>();
  run->object = object;
  // Copies just the shared Steps part of the parameters. Scales, offsets and opacities have to be
  // captured by the keyframe function, and their lists must be as long as times, since it indexes
  // them unchecked.
  run->steps = s;
  run->keyframe = std::move(keyframe);
  run_step(run, 0);
}

bool stop_run(const NodePtr& object, const Steps& s) {
  if (s.action != "stop") return false;
  cancel_tween_slot(*object, s.name);
  return true;
}

}  // namespace

void bounce(const NodePtr& object, const BounceParams& p) {
  if (!check_common(object, p)) return;
  if (stop_run(object, p)) {
    // A stop takes the end scales as given, without applying flipped.
    object->x_scale = p.end_scale_x;
    object->y_scale = p.end_scale_y;
    later(p.callback);
    return;
  }
  // All list checks come before the object is touched, so a refused start leaves its scale and
  // visibility as they were.
  const auto& xs = p.scales_x.empty() ? p.scales : p.scales_x;
  const auto& ys = p.scales_y.empty() ? p.scales : p.scales_y;
  if (xs.empty()) return debug("Scales table (x) not provided!");
  if (ys.empty()) return debug("Scales table (y) not provided!");
  if (xs.size() != p.times.size() || ys.size() != p.times.size())
    return debug("Lenghts of times and scales tables must match!");
  object->x_scale = p.start_scale_x.value_or(object->x_scale);
  object->y_scale = p.start_scale_y.value_or(object->y_scale);
  object->is_visible = true;
  start_run(object, p, [xs, ys, flipped = p.flipped, xf = p.x_fixed, yf = p.y_fixed](Node&, std::size_t i) {
    Props props;
    // A fixed axis is left out of the tween altogether. With scales 1.2, 0.9 and flipped -1, x
    // goes to -1.2 and -0.9 while y goes to 1.2 and 0.9.
    if (!xf) props.emplace_back("xScale", xs[i] * flipped);
    if (!yf) props.emplace_back("yScale", ys[i]);
    return props;
  });
}

void bouncexy(const NodePtr& object, const BounceXYParams& p) {
  if (!check_common(object, p)) return;
  if (stop_run(object, p)) return later(p.callback);
  if (p.offsets_x.empty()) return debug("Offsets x table not provided!");
  if (p.offsets_y.empty()) return debug("Offsets y table not provided!");
  if (p.offsets_x.size() != p.times.size()) return debug("Lenghts of times and x offsets tables must match!");
  if (p.offsets_y.size() != p.times.size()) return debug("Lenghts of times and y offsets tables must match!");
  start_run(object, p, [ox = p.offsets_x, oy = p.offsets_y, fixed = p.fixed](Node& n, std::size_t i) {
    // Relative offsets add up: from x 100, offsets 10 and -10 lead to 110 and back to 100. With
    // fixed set, x would go to 10 and then -10.
    return Props{{"x", fixed ? ox[i] : n.x + ox[i]}, {"y", fixed ? oy[i] : n.y + oy[i]}};
  });
}

void bounce_alpha(const NodePtr& object, const BounceAlphaParams& p) {
  if (!check_common(object, p)) return;
  if (stop_run(object, p)) return later(p.callback);
  if (p.values.empty()) return debug("Scales table not provided!");
  if (p.values.size() != p.times.size()) return debug("Lenghts of times and scales tables must match!");
  start_run(object, p, [v = p.values](Node&, std::size_t i) { return Props{{"alpha", v[i]}}; });
}

// ---- shake ----

namespace {

// State of one shake, kept alive by its pending timer. An empty swings means the pivot has not
// been shifted yet, and step 0 means no step has run.
struct ShakeRun {
  std::weak_ptr<Node> object;
  ShakeParams p;
  std::string timer_slot;
  int step = 0;
  std::optional<int> swings;
  double amplitude = 0;
  double period = 0;
  double orig_rotation = 0, orig_anchor_x = 0.5, orig_anchor_y = 0.5;
};

double draw_period(double time_min, double time_max) {
  // Equal bounds draw no random number and keep a fractional period; otherwise both bounds are cut
  // to whole milliseconds.
  if (time_max == time_min) return time_min;
  return double(globals().rt->random()(static_cast<long long>(time_min), static_cast<long long>(time_max)));
}

// Moves the anchor by the offsets (as fractions of the size) and the position by the
// offsets, so the object turns about the shifted pivot without moving on screen.
void shift_pivot(Node& n, double dx, double dy) {
  // With width 40 and dx 10 the anchor goes from 0.5 to 0.75. The test avoids a division by zero.
  if (n.width() != 0) n.anchor_x += dx / n.width();
  if (n.height() != 0) n.anchor_y += dy / n.height();
  n.x += dx;
  n.y += dy;
}

// Steps 1, 2 and 3 turn to plus the amplitude, to minus the amplitude and back to the original
// rotation, taking a quarter, a half and a quarter of the period. A half shake skips the middle
// step and spends half the period on each of the others.
void shake_step(const std::shared_ptr<ShakeRun>& r) {
  auto o = r->object.lock();
  if (!o) return;
  const ShakeParams& p = r->p;
  if (!r->swings) {
    r->swings = 0;
    shift_pivot(*o, p.xReference_offset, p.yReference_offset);
  }
  const int previous = r->step;
  r->step = previous % 3 + 1;
  if (previous == 3) ++*r->swings;  // 3 back to 1 ends a swing; the first step (from 0) does not
  if (r->step == 2 || r->step == 3) {
    if (p.turn_callback) p.turn_callback();
  }
  // Tested before any tween is made, so loops of 0 ends at once and still calls the callback.
  if (p.loops && *r->swings >= *p.loops) {
    cancel_timer_slot(*o, r->timer_slot);
    cancel_tween_slot(*o, p.name);
    if (o->parent()) {
      o->rotation = r->orig_rotation;
      o->anchor_x = r->orig_anchor_x;
      o->anchor_y = r->orig_anchor_y;
      o->x -= p.xReference_offset;
      o->y -= p.yReference_offset;
    }
    r->swings.reset();
    if (p.callback) p.callback();
    return;
  }
  cancel_timer_slot(*o, r->timer_slot);
  cancel_tween_slot(*o, p.name);
  double target = 0, duration = 0;
  // With angle 10 and a decrease factor of 0.1 the targets are 10, -9, then 8.1 in the next swing.
  const double keep = 1 - p.angle_decrease_factor;
  if (r->step == 1) {
    r->period = draw_period(p.time_min, p.time_max.value_or(p.time_min));
    target = r->amplitude;
    r->amplitude *= keep;
    duration = r->period * (p.half_shake ? 0.5 : 0.25);
  } else if (r->step == 2 && !p.half_shake) {
    target = -r->amplitude;
    r->amplitude *= keep;
    duration = r->period * 0.5;
  } else {
    target = r->orig_rotation;
    duration = r->period * (p.half_shake ? 0.5 : 0.25);
    // A half shake arrives here with step 2; setting 3 makes the next call close the swing and
    // selects the third easing.
    r->step = 3;
  }
  engine::tween::Params tp(duration, easing_at(p.easings, std::size_t(r->step)));
  set_tween_slot(*o, p.name, lib_object::tweens().to(o, {{"rotation", target}}, tp));
  // The timer has its own slot, so stopping must cancel both it and the tween.
  set_timer_slot(*o, r->timer_slot, lib_object::timers().after(duration, [r](const engine::TimerEvent&) { shake_step(r); }));
}

}  // namespace

void shake(const NodePtr& object, const ShakeParams& p) {
  if (!object) return debug("No object!");
  const std::string timer_slot = p.loop_timer_name.empty() ? p.name + "_timer" : p.loop_timer_name;
  // A stop does not look up the running state, so it must be given the same names and reference
  // offsets as the start.
  if (p.action == "stop") {
    cancel_timer_slot(*object, timer_slot);
    cancel_tween_slot(*object, p.name);
    object->x -= p.xReference_offset;
    object->y -= p.yReference_offset;
    later(p.callback);
    return;
  }
  if (p.action != "start") return debug("Undefined action specified");
  auto r = std::make_shared<ShakeRun>();
  r->object = object;
  r->p = p;
  r->timer_slot = timer_slot;
  r->amplitude = p.angle;
  // Read before shake_step, whose first call shifts the pivot.
  r->orig_rotation = object->rotation;
  r->orig_anchor_x = object->anchor_x;
  r->orig_anchor_y = object->anchor_y;
  shake_step(r);
}

// ---- add_shake_effect ----

std::shared_ptr<ShakeEffect> add_shake_effect(const NodePtr& object, const AddShakeParams& p) {
  if (!object) return nullptr;
  auto e = std::make_shared<ShakeEffect>();
  e->object_ = object;
  auto& s = e->shake_params;
  s.angle = p.angle;
  s.time_min = p.time_min;
  // Resolved once: an owner who later changes time_min has to set time_max as well.
  s.time_max = p.time_max.value_or(p.time_min);
  s.loops = p.loops;
  s.xReference_offset = p.xReference_offset;
  s.yReference_offset = p.yReference_offset;
  s.callback = p.callback;
  s.orig_angle = object->rotation;
  s.orig_xReference = object->anchor_x;
  s.orig_yReference = object->anchor_y;
  e->shake_effect_name = p.name;
  return e;
}

void ShakeEffect::start_shake() {
  auto o = object_.lock();
  if (!o) return;
  auto& s = shake_params;
  // An empty count marks a fresh start, so the pivot is shifted once and not again at each step.
  if (!s.loop_cnt) {
    s.loop_cnt = 0;
    shift_pivot(*o, s.xReference_offset, s.yReference_offset);
  }
  // Cancels the running tween but keeps the step and count.
  stop_shake(true);
  double target = 0, duration = 0;
  if (s.step == 1) {
    s.time = draw_period(s.time_min, s.time_max);
    target = s.angle;
    duration = s.time * 0.25;
  } else if (s.step == 2) {
    target = -s.angle;
    duration = s.time * 0.5;
  } else {
    target = s.orig_angle;
    duration = s.time * 0.25;
  }
  engine::tween::Params tp(duration);
  // The tween does not keep the effect alive; once the owner drops it, no further step follows.
  std::weak_ptr<ShakeEffect> w = weak_from_this();
  tp.on_complete = [w] {
    auto e = w.lock();
    if (!e) return;
    auto& s = e->shake_params;
    if (++s.step > 3) {
      s.step = 1;
      s.loop_cnt = s.loop_cnt.value_or(0) + 1;
    }
    // Checked after each tween, not before the first, so loops of 0 still plays one quarter swing.
    if (s.loops && s.loop_cnt && *s.loop_cnt >= *s.loops) {
      auto cb = s.callback;
      e->stop_shake();
      // stop_shake() resets the count only for an object still on the tree; this covers a removed
      // one.
      s.loop_cnt.reset();
      if (cb) cb();
    } else {
      e->start_shake();
    }
  };
  set_tween_slot(*o, shake_effect_name, lib_object::tweens().to(o, {{"rotation", target}}, tp));
}

void ShakeEffect::stop_shake(bool keep) {
  auto o = object_.lock();
  if (!o) return;
  cancel_tween_slot(*o, shake_effect_name);
  // A removed object keeps its current rotation, anchor and position.
  if (keep || !o->parent()) return;
  auto& s = shake_params;
  o->rotation = s.orig_angle;
  s.step = 1;
  s.loop_cnt.reset();
  o->anchor_x = s.orig_xReference;
  o->anchor_y = s.orig_yReference;
  o->x -= s.xReference_offset;
  o->y -= s.yReference_offset;
}

}  // namespace game::ui_effects
