// The pet under the finger: lifting and dropping, cuddling, the double tap, and walking.
#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "game/character/lib_character.hpp"
#include "game/character/lib_character_internal.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_object_position.hpp"
#include "game/core/utils.hpp"
#include "game/state/lib_stats.hpp"

namespace game::lib_character {

using engine::TouchPhase;

namespace {
// A null value, as walk_to passes for pets other than the main character, and an empty object both
// count as healthy.
bool ill(const Json& sick) { return sick.is_object() && !sick.empty(); }
// Gives 0 when the pet is healthy or the id is absent or no number, so callers can compare the
// result without checking first.
int disease_of(const Json& sick) {
  return ill(sick) && sick.contains("disease_id") && sick["disease_id"].is_number() ? sick["disease_id"].get<int>() : 0;
}
}  // namespace

// Installs a hook for one double tap: with the flag cleared, count_tap takes the hook off before
// calling it. The standing handler is kept and comes back afterwards.
void Character::set_command_callback(std::function<Json(const Json&)> fn) {
  command_callback = std::move(fn);
  command_is_standing_ = false;
}

// Also replaces a one-shot hook that is still waiting.
void Character::set_standing_command_callback(std::function<Json(const Json&)> fn) {
  standing_command_ = std::move(fn);
  command_callback = standing_command_;
  command_is_standing_ = true;
}

// The hold timer is stopped in both directions, so a press begun before the switch does not go on
// counting.
void Character::set_char_touch(bool on) {
  char_touch = on;
  cancel_timer("touch_timer");
}

// Both walking and dragging clamp to these limits after adding position_offset_x. min_x must not
// exceed max_x, as std::clamp requires.
void Character::set_move_limits(double min_x, double max_x) {
  min_x_ = min_x;
  max_x_ = max_x;
}

void Character::cancel_any_timer(const std::string& slot) { cancel_timer(slot); }

// Takes the touch areas from the setup pose, so they stay put while a clip moves the bones. A body
// or head that is not found keeps an all-zero box, which touch_on_spine can never hit because its
// comparisons are strict.
void Character::init_character_polygon() {
  coords_body = coords_head = {0, 0, 0, 0};
  coords_mouth = {0, 0};
  if (!char_skeleton || !skeleton_data) return;
  auto bone_of_slot = [&](const char* slot, double& bx, double& by) {
    const int s = skeleton_data->find_slot(slot);
    if (s < 0) return false;
    const auto& bone = skeleton_data->bones[std::size_t(skeleton_data->slots[std::size_t(s)].bone)];
    return char_skeleton->setup_position(bone.name, bx, by);
  };
  // The order is left, right, top, bottom, as touch_on_spine reads it. With cx 10, dx 2 and half_w
  // 5 the box runs from 7 to 17.
  auto box = [](double cx, double cy, const TouchBox& b) {
    return std::array<double, 4>{cx + b.dx - b.half_w, cx + b.dx + b.half_w, cy + b.dy - b.half_h, cy + b.dy + b.half_h};
  };
  double bx = 0, by = 0;
  if (bone_of_slot("body", bx, by)) coords_body = box(bx, by, kBodyBox);
  if (bone_of_slot("head", bx, by)) coords_head = box(bx, by, kHeadBox);
  if (char_skeleton->setup_position("mouth", bx, by))
    coords_mouth = {bx + kMouthOffset.first, by + kMouthOffset.second};
}

// The boxes are in the pet's own coordinates, so a content point is converted first; is_local
// skips that for a point already converted.
bool Character::touch_on_spine(double px, double py, bool head_only, bool is_local) const {
  double lx = px, ly = py;
  if (!is_local) content_to_local(px, py, lx, ly);
  auto inside = [&](const std::array<double, 4>& b) { return lx > b[0] && lx < b[1] && ly > b[2] && ly < b[3]; };
  return inside(coords_head) || (!head_only && inside(coords_body));
}

bool Character::touch_on_mouth(double px, double py) const {
  double lx = 0, ly = 0;
  content_to_local(px, py, lx, ly);
  return std::hypot(lx - coords_mouth[0], ly - coords_mouth[1]) < 15;
}

// Running tweens on the shadow are cancelled whatever the mode, so none can go on changing it;
// visibility changes only for "show".
void Character::set_char_shadow(const std::string& mode, bool visible) {
  auto it = items.find("shadow");
  if (it == items.end() || !it->second) return;
  lib_object::tweens().cancel_target(it->second.get());
  if (mode == "show") it->second->is_visible = visible;
}

// Returns true when the pet keeps the touch. One touch passes through began, moved and ended, and
// hold_count_ carries the length of the press between them.
bool Character::on_character_touch(const engine::TouchEvent& e) {
  if (!char_touch) return !can_touch_through;
  // A busy pet swallows the touch and does nothing with it.
  if (deny_friend_action() || current_state == "busy") return true;
  if (current_state != "bed") mute();
  if (touch_override && touch_override(e)) return true;
  const bool standing =
      current_state == "floor" || current_state == "listening_to_command" || current_state == "following_command";
  if (e.phase == TouchPhase::began) {
    set_follow_eyes(true);
    set_focus(e.id);
    isFocus = true;
    if (standing && touch_on_spine(e.x, e.y)) {
      // Counts 1 after 250 ms and 2 after 500 ms. Up to 1 a release is a tap; 2 lets a downward
      // stroke start a cuddle.
      hold_count_ = 0;
      start_timer("touch_timer", 250, [this] { ++hold_count_; }, 2);
    }
    mute();
    if (remove_hint_command_on_touch) hint_command(false);
    return true;
  }
  // Ignores moves and releases of a touch that did not begin on this pet.
  if (!isFocus) return true;
  const double dist = std::hypot(e.x - e.x_start, e.y - e.y_start);
  if (e.phase == TouchPhase::moved) {
    // x and y are in the parent's coordinates, so the finger is converted to them before it drives
    // the pet.
    double fx = e.x, fy = e.y;
    if (parent()) parent()->content_to_local(e.x, e.y, fx, fy);
    if (current_state == "air") {
      // The offset taken in lift() keeps the grip: with the pet at 200 and the finger at 190 it is
      // 10, so a finger at 230 puts the pet at 240.
      x = std::clamp(fx + move_offset_x, min_x_ + position_offset_x, max_x_ + position_offset_x);
      y = std::clamp(fy + move_offset_y, drag_top_ + position_offset_y, drag_bottom_ + position_offset_y);
      lib_object_position::check_object_position(this);
    } else if (touch_on_spine(e.x, e.y)) {
      if (current_state == "pleased") {
        // Each stroke starts the second anew, so the cuddle lasts as long as the finger keeps
        // moving on the pet.
        start_timer("cuddle_timer", 1000, [this] { end_cuddle(); });
      } else if (!lib_stats::state().friend_mode && current_state == "floor" && e.y > e.y_start && dist > 10 &&
                 hold_count_ > 1) {
        start_cuddle();
      } else if ((current_state == "floor" || current_state == "following_command") && e.y < e.y_start && dist > 10) {
        // Lifting needs an upward move of more than 10 but no hold, unlike the cuddle, which needs
        // a downward one after 500 ms.
        lift(fx, fy);
      }
    }
    return true;
  }
  if (e.phase == TouchPhase::ended) {
    release_focus(e.id);
    isFocus = false;
    cancel_timer("touch_timer");
    if (current_state == "air") {
      drop();
    } else if (standing && dist < 10 && (hold_count_ == 0 || hold_count_ == 1)) {
      count_tap();
    }
    // Marks that no press is being counted. A next touch that begins off the body leaves this at
    // -1 and so counts neither as a tap nor as a hold.
    hold_count_ = -1;
    set_follow_eyes(false);
  }
  return true;
}

void Character::lift(double fx, double fy) {
  // A pet caught while still falling must stop its fall first, or the tween would pull y against
  // the finger.
  cancel_transition("posy_reset");
  fix_camera = false;
  center_camera = false;
  current_state = "air";
  reset_eyes();
  move_offset_x = x - fx;
  move_offset_y = y - fy;
  // Remembered before the drag moves the pet, as the last resort for drop().
  lift_y_ = y;
  set_char_shadow("show", false);
  set_follow_eyes(false);
  rt().bus().post("stats_update", Json{{"action", "hanging"}, {"event_id", event_id}});
  if (pickup_callback) pickup_callback();
}

void Character::drop() {
  // drop_state and drop_action serve one drop: each is used here and then cleared, so the next
  // drop falls back to "floor" and "idle".
  current_state = drop_state.empty() ? "floor" : drop_state;
  drop_state.clear();
  fix_camera = true;
  rt().bus().post("stats_update", Json{{"action", drop_action.empty() ? "idle" : drop_action},
                                       {"to_setup", true},
                                       {"speak", false},
                                       {"event_id", event_id}});
  drop_action.clear();
  // The same callback that ran at the lift runs again; this time its answer is used as the options
  // of the fall.
  Json opts = pickup_callback ? pickup_callback() : Json();
  if (!opts.is_object()) opts = Json::object();
  double target = 0;
  if (opts.contains("drop_y") && opts["drop_y"].is_number()) {
    target = opts["drop_y"].get<double>();
  } else if (original_y) {
    target = *original_y;
  } else {
    // Nowhere to fall to: back to where it was lifted.
    target = lift_y_;
    log_line("drop without drop_y or original_y; back to the lift height " + utils::number_text(lift_y_));
  }
  const double diff = target - y;
  double dist = std::abs(diff);
  // Short falls under 15 glide, a pet released below its place springs up, and a longer fall
  // bounces. An "easing" option overrides the choice.
  std::string easing = dist < 15 ? "outSine" : diff < 0 ? "outBack" : "outBounce";
  if (opts.contains("easing") && opts["easing"].is_string()) easing = opts["easing"].get<std::string>();
  // Changes only the duration, not the target.
  if (opts.contains("easing_diff") && opts["easing_diff"].is_number()) dist = std::abs(opts["easing_diff"].get<double>());
  // 5 ms for each unit: a fall of 100 takes 500 ms.
  engine::tween::Params p(5 * dist, easing);
  // The callback holds the pet weakly and does nothing if the pet is gone or destroyed by the time
  // the fall ends.
  std::weak_ptr<Node> w = weak_from_this();
  p.on_complete = [w, opts] {
    auto s = std::static_pointer_cast<Character>(w.lock());
    if (!s || s->destroyed()) return;
    s->transitions.erase("posy_reset");
    s->set_char_shadow("show", true);
    if (!(opts.contains("dont_deny") && opts["dont_deny"] == true)) {
      Json ev{{"action", "dummy_event"}, {"event_id", s->event_id}};
      for (const char* k : {"sleep_priority", "food_priority"})
        if (opts.contains(k)) ev[k] = opts[k];
      lib_stats::dispatchEvent(ev);
    }
    if (s->drop_callback) {
      // Moved out and cleared before the call, so a callback that sets a new drop_callback does
      // not have it wiped.
      auto cb = std::move(s->drop_callback);
      s->drop_callback = nullptr;
      cb();
    }
  };
  cancel_transition("posy_reset");
  transitions.set("posy_reset", lib_object::tweens().to(std::static_pointer_cast<Node>(shared_from_this()), {{"y", target}}, p));
}

void Character::start_cuddle() {
  current_state = "pleased";
  lib_stats::dispatchEvent(Json{{"action", "pleased"}, {"event_id", event_id}});
  rt().bus().post("daily_challenge", Json{{"task", "pet_cuddle"}, {"mode", "began"}});
  cancel_timer("cuddle_event");
  // No value counts as false. While the priority is set, the pet is still pleased but sends no
  // repeated "cuddle" events.
  if (!lib_stats::wc_priority().value_or(false)) {
    start_timer(
        "cuddle_event", 1000, [this] { lib_stats::dispatchEvent(Json{{"action", "cuddle"}, {"event_id", event_id}}); },
        0);
  }
  // The cuddle ends 1000 ms after its last stroke, the starting one included.
  start_timer("cuddle_timer", 1000, [this] { end_cuddle(); });
}

// Runs from cuddle_timer once the strokes stop, even with the finger still down. The repeating
// cuddle_event has no end of its own and must be cancelled here.
void Character::end_cuddle() {
  cancel_timer("cuddle_event");
  rt().bus().post("stats_update", Json{{"action", "idle"}, {"to_setup", true}, {"event_id", event_id}});
  rt().bus().post("daily_challenge", Json{{"task", "pet_cuddle"}, {"mode", "ended"}});
  current_state = "floor";
}

// The second tap must come within 500 ms of the first; otherwise the timer sets the count back to
// 0.
void Character::count_tap() {
  cancel_timer("hit_count");
  ++hit_count;
  if (hit_count >= 2) {
    hit_count = 0;
    if (command_callback && !command_is_standing_) {
      // A scene's one-shot hook: taken off and called; the standing handler returns.
      auto hook = std::move(command_callback);
      // The standing handler is put back before the hook runs, so a hook that installs another
      // callback is not overwritten.
      command_callback = standing_command_;
      command_is_standing_ = bool(standing_command_);
      hook(Json());
    } else {
      listen_to_command(true);
      utils::logEvent("swipe_command", Json{{"command_name", "listen to command"}});
    }
    return;
  }
  start_timer("hit_count", 500, [this] { hit_count = 0; });
}

// Without a target this stops the walk; with one it starts or redirects it. Returns true only when
// the friend rule refuses, and `force` skips that rule.
bool Character::walk_to(std::optional<double> tx, bool no_clamp, bool silent, bool force, const std::string& anim) {
  if (cant_walk) return false;
  if (!force && deny_friend_action()) return true;
  cancel_transition("walk");
  if (tx) {
    hint_command(false);
    cancel_timer("random_walk");
    can_random_walk = false;
  }
  if (!tx) {
    if (is_walking) {
      // `silent` leaves out the idle request, so the caller can choose what plays next; the flip
      // and the flag are reset either way.
      if (!silent)
        rt().bus().post("stats_update", Json{{"action", "idle"}, {"to_setup", true}, {"event_id", event_id}});
      set_char_flip(true);
      is_walking = false;
    }
    return false;
  }
  if (!check_condition("walk")) return false;
  current_state = "floor";
  mute();
  double target = *tx;
  if (!local_walk_coords && parent()) {
    double cx = 0, cy = 0, lx = 0, ly = 0;
    // The target is a content coordinate. Converting back takes a whole point, so the pet's own
    // content y is supplied and only the x is used.
    parent()->local_to_content(x, y, cx, cy);
    parent()->content_to_local(*tx, cy, lx, ly);
    target = lx;
  }
  if (!no_clamp) target = std::clamp(target, min_x_ + position_offset_x, max_x_ + position_offset_x);
  const double facing = std::abs(x_scale) * (target >= x ? 1 : -1);
  set_char_flip(false, facing);
  // 65 units a second: 130 units take 2000 ms, or 5000 ms with disease 6, which is slowed 2.5
  // times below.
  double duration = 1000 * std::abs(target - x) / 65;
  const Json sick = is_main_character && lib_stats::state().initialized ? lib_stats::health_priority() : Json();
  // A pet already walking only changes its target, so its walking clip is not started again.
  if (!is_walking) {
    std::string action = "walk";
    if (is_main_character && lib_stats::state().initialized) {
      // Illness and sleepiness come before boredom, and a given `anim` overrides them all. A
      // sleepy but healthy pet has disease 0 and gets "walk_sick".
      if (ill(sick) || lib_stats::sleep_priority().value_or(false)) action = disease_of(sick) == 6 ? "walk_broken" : "walk_sick";
      else if (lib_stats::fun_priority().value_or(false)) action = "walk_bored";
    }
    if (!anim.empty()) action = anim;
    rt().bus().post("stats_update", Json{{"action", action}, {"event_id", event_id}});
  }
  is_walking = true;
  if (disease_of(sick) == 6) duration *= 2.5;
  engine::tween::Params p(duration);
  std::weak_ptr<Node> w = weak_from_this();
  p.on_complete = [w] {
    auto s = std::static_pointer_cast<Character>(w.lock());
    if (!s || s->destroyed()) return;
    // The finished walk is cleared away before the callback runs, so a callback that starts
    // another walk does not lose its transition or its flag.
    s->transitions.erase("walk");
    s->is_walking = false;
    s->set_char_flip(true);
    // True from the callback means that it has taken charge of the pet, so no idle request
    // follows.
    const bool keep = s->new_position_callback && s->new_position_callback(*s);
    if (!keep)
      rt().bus().post("stats_update", Json{{"action", "idle"}, {"to_setup", true}, {"event_id", s->event_id}});
  };
  transitions.set("walk", lib_object::tweens().to(std::static_pointer_cast<Node>(shared_from_this()), {{"x", target}}, p));
  return false;
}

}  // namespace game::lib_character
