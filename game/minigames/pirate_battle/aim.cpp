// Pirate battle's aiming: the touch that turns the cannon and sets the power, the aiming dots,
// the golden cannon, and the shot it fires.
#include "game/minigames/pirate_battle/pirate_battle.hpp"

#include <algorithm>
#include <cmath>

#include "engine/display/shapes.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/minigames/pirate_battle/internal.hpp"
#include "game/services/lib_gamenetworks.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_pirate_battle {

using namespace detail;

// ---- aiming ----

std::array<double, 2> MinigamePirateBattle::pivot() const {
  // The cannon's own origin in content coordinates, the space in which touches arrive; (0, 0) when
  // there is no ship or cannon.
  double x = 0, y = 0;
  if (my_ship && my_ship->cannon) my_ship->cannon->local_to_content(0, 0, x, y);
  return {x, y};
}

double MinigamePirateBattle::point_power(double x, double y) const {
  // Power grows out of the distance from where the drag began. Without a start point, as when a
  // fast shot comes with no plain touch before it, the cannon's pivot takes its place.
  const auto from = start_point_ ? *start_point_ : pivot();
  return shot_power(std::hypot(x - from[0], y - from[1]));
}

bool MinigamePirateBattle::touch(const Touch& e) {
  if (!e.x || !e.y) return true;  // a touch without a point is ignored
  if (!touch_enabled || !my_ship) return true;
  if (my_ship->fast_shoot) touch_fast(e);
  else touch_plain(e);
  return true;
}

// One drag runs through several calls: began stores the start point, moves past the start distance
// turn the cannon and place the dots, and the release fires with the angle and power of that last
// point. last_phase_, drag_active_ and last_raw_ carry the state between calls.
void MinigamePirateBattle::touch_plain(const Touch& e) {
  const double x = *e.x, y = *e.y;
  last_point_ = {{x, y}};
  if (e.phase == TouchPhase::began) {
    if (recoiling_) {
      ignore_touch_ = true;  // the recoil swallows the whole touch
      return;
    }
    ignore_touch_ = false;
    focused = true;
    if (touch_area) touch_area->set_focus(e.id);
    touch_id_ = e.id;
    start_point_ = {{x, y}};
    last_phase_ = "began";
    // A new drag has no earlier angle, so its first move sets the cannon directly instead of being
    // held near the old direction.
    last_raw_.reset();
    drag_active_ = false;
    return;
  }
  if (ignore_touch_) {
    // Cleared when the finger lifts, not when the recoil ends, so a finger put down too early
    // cannot take over the aim halfway.
    if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) ignore_touch_ = false;
    return;
  }
  const auto from = start_point_ ? *start_point_ : pivot();
  // Keeps a small tremble of the finger from aiming. Once the drag is active the distance no
  // longer matters, and the finger may come back close to the start.
  const bool far = std::hypot(x - from[0], y - from[1]) > doc()["ship"]["aim"].value("start_distance", 10.0);
  if ((focused && far) || drag_active_) {
    hint_away();
    const auto pv = pivot();
    // Measured from the finger to the pivot, so the cannon points away from the finger: pulling
    // down and left aims up and right.
    const double raw = deg_of(pv[0] - x, pv[1] - y);
    double change = 0;
    const bool had_raw = last_raw_.has_value();
    // The change handed to held_angle is capped: a jump from 10 to 50 degrees counts as 20, not
    // 40.
    if (had_raw) change = std::min(std::abs(*last_raw_ - raw), 20.0);
    last_raw_ = raw;
    double angle = aim_angle(raw);
    if (had_raw) angle = held_angle(my_ship->cannon->rotation, angle, change);
    my_ship->cannon->rotation = angle;
    const double power = shot_power(std::hypot(x - from[0], y - from[1]));
    last_angle_ = angle;
    last_power_ = power;
    if (e.phase == TouchPhase::moved) {
      // The dots pop in on the first move that aims; later moves just place them again.
      if (last_phase_ == "began") show_dots();
      place_dots(angle, power);
      drag_active_ = true;
    } else if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
      release_focus();
      start_point_.reset();
      // A release with no aiming move before it does not fire.
      if (last_phase_ == "moved") {
        hide_dots();
        shoot(angle, power);
      }
      drag_active_ = false;
    }
    last_phase_ = e.phase == TouchPhase::moved ? "moved" : e.phase == TouchPhase::began ? "began" : "ended";
    return;
  }
  // Reached when the finger lifts without having left the start distance: the touch is closed and
  // no shot is made.
  if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
    release_focus();
    start_point_.reset();
    drag_active_ = false;
  }
}

void MinigamePirateBattle::touch_fast(const Touch& e) {
  drag_active_ = false;
  hint_away();
  const double x = *e.x, y = *e.y;
  // Kept for the timer, which fires between touch events and reads the newest point.
  fast_point_ = {{x, y}};
  const auto pv = pivot();
  my_ship->cannon->rotation = aim_angle(deg_of(pv[0] - x, pv[1] - y));
  if (e.phase == TouchPhase::began) {
    focused = true;
    touch_id_ = e.id;
    if (touch_area) touch_area->set_focus(e.id);
    cancel_timer("fast_shooting");
    const double now = rt().clock().now_ms();
    // If the last shot was 120 ms ago, the first one now waits 180 ms, so tapping quickly fires no
    // faster than holding.
    const double first = std::max(0.0, doc()["constants"].value("fast_shot_ms", 300.0) - (now - last_fast_shot_));
    // The first shot waits out the last one's 300 ms; the later ones come every 300 ms.
    timers.set("fast_shooting", lib_object::timers().after(first, guard([this](const engine::TimerEvent&) {
                                                             fast_shot();
                                                             // The fast mode may have ended while the first shot
                                                             // was waiting. If it goes on, the repeating timer
                                                             // takes the same name, so one cancel stops whichever
                                                             // of the two is running.
                                                             if (!my_ship || !my_ship->fast_shoot) return;
                                                             timers.set("fast_shooting",
                                                                        lib_object::timers().after(doc()["constants"].value("fast_shot_ms", 300.0),
                                                                                                   guard([this](const engine::TimerEvent&) { fast_shot(); }), 0));
                                                           })));
  } else if ((e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) && focused) {
    release_focus();
    cancel_timer("fast_shooting");
    start_point_.reset();
  }
}

void MinigamePirateBattle::fast_shot() {
  last_fast_shot_ = rt().clock().now_ms();
  // The mode can also end with the finger still down, so the shot itself stops the timer.
  if (!my_ship || !my_ship->fast_shoot) {
    cancel_timer("fast_shooting");
    return;
  }
  const auto p = fast_point_ ? *fast_point_ : pivot();
  shoot(my_ship->cannon->rotation, point_power(p[0], p[1]));
}

void MinigamePirateBattle::release_focus() {
  if (focused && touch_area) touch_area->release_focus(touch_id_);
  focused = false;
}

void MinigamePirateBattle::hint_away() {
  if (hint_gone_ || !hint_) return;
  hint_gone_ = true;
  auto h = hint_;
  // The loop is stopped before the fade, or it could start moving the hint again.
  hint_->cancel_timer("loop");
  lib_object::set_tween_slot(*h, "transition", tween(h, {{"alpha", 0}}, doc()["ship"]["aim"].value("hint_fade_ms", 250.0), {}, [h] { h->is_visible = false; }));
}

void MinigamePirateBattle::place_dots(double angle, double power) {
  auto& s = *my_ship;
  const Json& dd = doc()["ship"]["dots"];
  double ox = 0, oy = 0, cx = 0, cy = 0;
  const Json& o = doc()["ship"]["cannon_group"]["dots_origin"];
  // The origin is given in the cannon's space but the dots are placed in that of the ship's group,
  // so it goes through content coordinates. It moves as the cannon turns.
  s.cannon->local_to_content(o[0].get<double>(), o[1].get<double>(), cx, cy);
  s.all->content_to_local(cx, cy, ox, oy);
  const double step = dd.value("step_factor", 0.125) * power;
  const double spread = tables().spread;
  for (int p = 0; p < 3; ++p) {
    // The side paths lean by the same spread that fire() gives the side bombs, so the dots match
    // the shots.
    const double a = rad(angle + (p == 1 ? -spread : p == 2 ? spread : 0));
    double x = ox, y = oy;
    auto& path = s.dots[static_cast<std::size_t>(p)];
    for (std::size_t i = 0; i < path.size(); ++i) {
      if (i > 0) {
        x += 2 * step * std::cos(a);
        // The drop is added to the running position and grows with i: 0.08 at the second dot and
        // 0.12 more at the third, 0.20 in all, which bends the path into an arc.
        y += 2 * step * std::sin(a) + dd.value("drop", 0.04) * static_cast<double>(i + 1);
      }
      path[i]->x = x;
      path[i]->y = y;
    }
  }
}

void MinigamePirateBattle::show_dots(bool side_only) {
  auto& s = *my_ship;
  const Json& dd = doc()["ship"]["dots"];
  auto pop = [&](const std::vector<d::NodePtr>& path) {
    for (std::size_t i = 0; i < path.size(); ++i) {
      auto dot = path[i];
      // A fade left over from the last hide would otherwise work against the pop.
      lib_object::cancel_tween_slot(*dot, "transition");
      dot->alpha = 0;
      engine::tween::Params p(dd.value("pop_ms", 500.0), "outBack");
      p.delay = dd.value("pop_step_ms", 35.0) * static_cast<double>(i);
      // The dot stays unseen until its own delay is over: the fourth starts after 3 x 35 = 105 ms,
      // so the path grows outward from the cannon.
      p.on_start = [dot] {
        dot->alpha = 1;
        dot->x_scale = dot->y_scale = 0.0001;
      };
      lib_object::set_tween_slot(*dot, "transition", lib_object::tweens().to(dot, {{"xScale", 1}, {"yScale", 1}}, p));
    }
  };
  s.showing_dots = true;
  if (!side_only) pop(s.dots[0]);
  // three_dots records that the side paths are up, so a second call does not pop them again.
  if (s.shot_three && !s.three_dots) {
    s.three_dots = true;
    pop(s.dots[1]);
    pop(s.dots[2]);
  }
}

void MinigamePirateBattle::hide_dots(bool side_only) {
  if (!my_ship) return;
  auto& s = *my_ship;
  const Json& dd = doc()["ship"]["dots"];
  auto fade = [&](const std::vector<d::NodePtr>& path) {
    for (std::size_t i = 0; i < path.size(); ++i) {
      auto dot = path[i];
      lib_object::set_tween_slot(*dot, "transition", tween(dot, {{"alpha", 0}}, dd.value("fade_ms", 250.0), "outBack", nullptr,
                                                           dd.value("fade_step_ms", 25.0) * static_cast<double>(i)));
    }
  };
  s.showing_dots = false;
  if (!side_only) fade(s.dots[0]);
  if (s.three_dots) {
    s.three_dots = false;
    fade(s.dots[1]);
    fade(s.dots[2]);
    // The bomb leaves only after the recoil, 350 ms by default, while this flag holds for 500. If
    // the triple shot runs out in between, fire() still sends the three bombs that the dots
    // promised.
    s.hiding_three = true;
    timers.set("hiding_three", lib_object::timers().after(doc()["constants"].value("hiding_three_ms", 500.0), guard([this](const engine::TimerEvent&) {
                                                            if (my_ship) my_ship->hiding_three = false;
                                                          })));
  }
}

void MinigamePirateBattle::show_golden_cannon(bool on) {
  if (!my_ship) return;
  if (my_ship->golden_cannon) my_ship->golden_cannon->is_visible = on;
  if (my_ship->cannon_image) my_ship->cannon_image->is_visible = !on;
}

void MinigamePirateBattle::shoot(double angle, double power) {
  if (!my_ship) return;
  if (my_ship->fast_shoot) {
    fire(angle, power);
    return;
  }
  // While this is set touch_plain() turns new touches away. The bomb leaves at the end of the
  // recoil with the angle and power of the release.
  recoiling_ = true;
  auto c = my_ship->cannon;
  engine::tween::Params p(doc()["constants"].value("recoil_ms", 350.0), "continuousLoop");
  p.on_complete = guard([this, angle, power] {
    recoiling_ = false;
    fire(angle, power);
  });
  my_ship->transitions.set("recoil", lib_object::tweens().to(c, {{"xScale", 0.8}, {"yScale", 1.2}}, p));
}

void MinigamePirateBattle::fire(double angle, double power) {
  // Checked again because the ship may have gone during the recoil.
  if (!my_ship) return;
  new_bomb(*my_ship, power, angle);
  if (my_ship->shot_three || my_ship->hiding_three) {
    // With a spread of 5, a shot at 30 degrees also sends bombs at 25 and 35, with the same power.
    new_bomb(*my_ship, power, angle - tables().spread);
    new_bomb(*my_ship, power, angle + tables().spread);
  }
}

}  // namespace game::minigame_pirate_battle
