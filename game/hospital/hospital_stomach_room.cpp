/*
 * Drives a two-stage treatment by touch: a scanner dragged over the pet's belly, then cream rubbed
 * onto the same area. The handle of the machine starts the scanner's slide-in; a finished scan
 * opens the overlay through `overlay_transition`, `hand_over` clears the scanner away, and
 * `after_care` sets out the jar that unlocks the cream. Both stages share one progress bar, whose
 * wanted state is `bar_state`, and each keeps its own count and its own finger id, so a second
 * finger cannot disturb the first. Delayed work sits in named timers and transitions, which are
 * cancelled or replaced by name whenever a touch changes the course of things.
 */
#include "game/hospital/hospital_stomach_room.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/particles/kit.hpp"
#include "engine/skeleton/skeleton.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/hospital/treatment_internal.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::hospital {

namespace {

const engine::log::Logger& log() {
  static const engine::log::Logger l{"HOSPITAL_STOMACH_ROOM"};
  return l;
}
const auto image = detail::row_image;
const auto steps = [](const Json& row) { return detail::bounce_steps(row); };

const Json& sd() { return sec(treatment_data(), "stomach_room"); }
const Json& part(const char* key) { return sec(sd(), key); }

// The bounce loops until it is told otherwise: `jar_touch` ends the jar's with a "stop" action and
// then puts the scale back itself.
void call_to_action(const NodePtr& node, const Json& row) {
  auto p = steps(row);
  p.loop = true;
  ui_effects::bounce(node, p);
}

// A channel of 0 or less means no sound is held, so callers may pass their field unchecked.
// Without an audio device, or with a fade time of 0, the channel is stopped outright.
void fade_channel(int channel, double ms) {
  if (channel <= 0) return;
  if (ms > 0 && sounds::audio()) sounds::audio()->fade_out(channel, ms);
  else rooms::stop_channel(channel);
}

double dist(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

// The view's lower edge, where the scanner waits and rests.
double bottom() { return lib_overlay::visible_area().bottom; }

}  // namespace

StomachRoom::StomachRoom() : HospitalRoom("stomach", "stomach_room") {}

// Worked out anew from the pet's present position at each call. With the default offsets, a pet at
// (400, 300) gives (415, 245); y grows downwards.
void StomachRoom::belly(double& x, double& y) const {
  const Json& c = part("cream");
  auto p = pet();
  x = (p ? p->x : 0) + list_at(c, "belly", 0, 15);
  y = (p ? p->y : 0) + list_at(c, "belly", 1, -55);
}

// ---------------------------------------------------------------- build

void StomachRoom::build_after_pet() {
  const auto v = lib_overlay::visible_area();
  auto area = std::make_shared<engine::display::Rect>(v.width(), v.height());
  area->name = "cream_touch";
  area->x = (v.left + v.right) / 2;
  area->y = (v.top + v.bottom) / 2;
  // Hidden, yet hit testable: the rectangle draws nothing and still receives touches over the
  // whole view.
  area->is_visible = false;
  area->is_hit_testable = true;
  // The listener holds a raw `this`, so the weak pointer must be tested first; `destroyed()` may
  // be asked only once the room is known to exist. A strong pointer here would make the room and
  // its own child keep each other alive.
  std::weak_ptr<Node> self = weak_from_this();
  area->add_touch_listener([this, self](const engine::TouchEvent& e) {
    if (self.expired() || destroyed() || !cream_enabled) return false;
    return touch_cream(e);
  });
  layers["front"]->insert(area);
  items["cream_touch"] = area;
  cream_touch = area;
}

void StomachRoom::build_after_interface() {
  add_progress_bar();
  // The room stands on its floor, in the content's units.
  const double cx = lib_dimensions::content_center_x(), cy = lib_dimensions::content_center_y();
  const Json& m = part("machine");
  add_machine(cx + num(m, "dx", 144), cy + num(m, "dy", 93));
  const Json& s = part("scanner");
  add_ultrasound(cx + num(s, "dx", 25), bottom() + num(s, "below", 115));
  // A window of another shape: the cream's touch area covers the view, the bar stays on the
  // top strip, and the scanner, at rest or waiting below, keeps its place over the lower edge.
  window_edges::keep(shared_from_this(), window_edges::Objects({progress_bar}));
  // `was` is the lower edge at the previous call. It lives behind a shared pointer because the
  // lambda is not mutable and still has to update it.
  window_edges::follow(shared_from_this(), [this, was = std::make_shared<double>(bottom())] {
    if (cream_touch) {
      const auto v = lib_overlay::visible_area();
      cream_touch->set_width(v.width());
      cream_touch->set_height(v.height());
      cream_touch->x = (v.left + v.right) / 2;
      cream_touch->y = (v.top + v.bottom) / 2;
    }
    // The scanner moves by the difference, not to a fixed place, so one still waiting below stays
    // below. If the edge goes from 320 to 350, `home_y` goes from 330 to 360. While a finger holds
    // the scanner its y is left alone, since the finger decides it, but its home still shifts.
    const double dy = bottom() - *was;
    *was = bottom();
    if (!ultrasound) return;
    ultrasound->home_y += dy;
    if (ultrasound->touch_id < 0) ultrasound->y += dy;
  });
}

void StomachRoom::add_progress_bar() {
  progress_bar = new_progress_bar();
  progress_bar->x = lib_dimensions::center_x();
  progress_bar->y = items["ui_bg"] ? items["ui_bg"]->y : lib_dimensions::min_y() + 22;
  // Hidden until the scanner is first picked up or the jar is opened.
  progress_bar->is_visible = false;
  // The room's bar draws its fill through a mask twice as tall as the overlays' bars do.
  if (auto* masked = progress_bar->fill ? progress_bar->fill->parent() : nullptr; masked && masked->mask)
    masked->mask->y_scale *= num(part("progress_bar"), "mask_scale_y", 2);
  bar_state = false;
  layers["interface"]->insert(progress_bar);
  items["progress_bar"] = progress_bar;
}

// `bar_state` changes at once, while the bounce takes its time, so callers can test it to avoid
// starting a second show. The bar grows from a scale of 0.0001 and shrinks back to it.
void StomachRoom::show_progress_bar(bool on) {
  if (!progress_bar) return;
  bar_state = on;
  const Json& b = part("progress_bar");
  if (on) {
    progress_bar->x_scale = progress_bar->y_scale = 0.0001;
    progress_bar->is_visible = true;
    auto p = steps(sec(b, "show"));
    p.start_scale_x = p.start_scale_y = 0.0001;
    ui_effects::bounce(progress_bar, p);
    return;
  }
  auto p = steps(sec(b, "hide"));
  p.end_scale_x = p.end_scale_y = 0.0001;
  p.callback = guard([this] {
    // A show may begin while the hide is still shrinking the bar. The test of `bar_state` keeps
    // the late end of the hide from making the newly shown bar invisible.
    if (!bar_state && progress_bar) progress_bar->is_visible = false;
  });
  ui_effects::bounce(progress_bar, p);
}

void StomachRoom::add_machine(double x, double y) {
  const Json& m = part("machine");
  const Json& sc = sec(m, "screen");
  machine = std::make_shared<UltrasoundMachine>();
  machine->name = "machine";
  machine->x = x;
  machine->y = y;
  auto screen = machine->add_group("screen");
  screen->name = "machine_screen";
  screen->x = num(sc, "x", 7);
  screen->y = num(sc, "y", -137.5);
  for (const char* k : {"bg", "dark", "blue"}) {
    auto img = image(sec(sc, k), std::string("screen_") + k);
    screen->insert(img);
    machine->items[img->name] = img;
  }
  auto masked = std::make_shared<Group>();
  masked->name = "screen_masked";
  masked->set_mask(utils::text_field(sc, "mask") + ".png");
  screen->insert(masked);
  auto spiral = image(sec(sc, "spiral"), "spiral");
  masked->insert(spiral);
  machine->items["spiral"] = spiral;
  engine::tween::Params turn(num(sc, "turn_ms", 2000));
  turn.iterations = 0;
  // The turn has its own name, apart from the "spiral" fade, so `show_spiral` and `switch_off` can
  // cancel the fade without stopping the rotation.
  machine->transitions.set("spiral_turn", lib_object::tweens().to(spiral, {{"rotation", 360}}, turn));
  for (const char* k : {"cable_bottom", "stand", "handle_off", "handle_on", "neck", "cable", "cable_middle"}) {
    auto img = image(sec(m, k), k);
    machine->insert(img);
    machine->items[k] = img;
  }
  auto off = machine->items["handle_off"];
  // Only the node's name changes; the map key stays "handle_off", and that is what the rest of the
  // code looks up.
  off->name = "handle";
  machine->items["handle_on"]->is_visible = false;
  call_to_action(off, sec(m, "call"));
  std::weak_ptr<Node> self = weak_from_this();
  // `m` is captured by value, so the handler and the callback inside it work on their own copy of
  // the settings.
  off->add_touch_listener([this, self, m](const engine::TouchEvent& e) {
    if (self.expired() || destroyed() || !machine) return true;
    if (e.phase != TouchPhase::began || machine->is_active) return true;
    // Set at the press, before the bounce ends, so further taps during the bounce cannot switch
    // the machine on twice.
    machine->is_active = true;
    auto handle = machine->items["handle_off"];
    auto p = steps(sec(m, "press"));
    p.callback = guard([this, m] {
      rooms::play("stomach_turn_on");
      machine->items["handle_off"]->is_visible = false;
      machine->items["handle_on"]->is_visible = true;
      const Json& on = sec(m, "screen_on");
      machine->cancel_transition("screen");
      machine->transitions.set("screen", move(machine->items["screen_blue"], {{"alpha", 1}}, num(on, "ms", 1000),
                                              utils::text_field(on, "easing", "outElastic"), nullptr, num(on, "delay", 300)));
      // Both start together and their delays put them in order. By the defaults the screen waits
      // 300 ms and is lit at 1300, while the scanner sets off at 1500 and arrives at 2000.
      if (ultrasound) ultrasound->first_show();
    });
    ui_effects::bounce(handle, p);
    return true;
  });
  layers["front"]->insert(machine);
  items["machine"] = machine;
}

// The earlier fade is cancelled first, so a quick grab and release does not leave two fades
// pulling at the same alpha. The defaults are a slow rise to 0.2 in 3000 ms and a fall to 0 in
// 1000.
void UltrasoundMachine::show_spiral(bool on) {
  const Json& m = part("machine");
  auto it = items.find("spiral");
  if (it == items.end()) return;
  cancel_transition("spiral");
  const Json& r = sec(m, on ? "spiral_on" : "spiral_off");
  transitions.set("spiral", move(it->second, {{"alpha", num(r, "alpha", on ? 0.2 : 0)}}, num(r, "ms", on ? 3000 : 1000)));
}

// The fades are cancelled before the alphas are set; one still running would light the screen or
// the spiral again afterwards.
void UltrasoundMachine::switch_off() {
  cancel_transition("screen");
  cancel_transition("spiral");
  items["screen_dark"]->is_visible = true;
  items["screen_blue"]->alpha = 0;
  items["spiral"]->alpha = 0;
  items["handle_off"]->is_visible = true;
  items["handle_on"]->is_visible = false;
}

void StomachRoom::add_ultrasound(double x, double y) {
  const Json& s = part("scanner");
  ultrasound = std::make_shared<UltrasoundScanner>();
  ultrasound->name = "ultrasound";
  ultrasound->room = std::static_pointer_cast<StomachRoom>(shared_from_this());
  ultrasound->x = x;
  ultrasound->y = y;
  ultrasound->insert(image(sec(s, "base"), "ultrasound_base"));
  for (const char* k : {"head_off", "head_on"}) {
    auto img = image(sec(s, k), std::string("ultrasound_") + k);
    img->is_visible = std::string(k) == "head_off";
    ultrasound->insert(img);
    ultrasound->items[k] = img;
  }
  // Home differs from the starting place in x as well as y, so the first slide also carries the
  // scanner to the centre.
  ultrasound->home_x = lib_dimensions::center_x();
  ultrasound->home_y = bottom() + num(s, "home_below", 10);
  auto p = pet();
  // The work point is fixed here from where the pet stands now; a pet that moved later would not
  // take it along.
  ultrasound->work_x = (p ? p->x : 0) + list_at(s, "work_point", 0, 10);
  ultrasound->work_y = (p ? p->y : 0) + list_at(s, "work_point", 1, -50);
  ultrasound->touch_goal = int(num(s, "goal", 500));
  // The scanner stores this listener, so a strong pointer inside it would keep the scanner alive
  // for good.
  std::weak_ptr<UltrasoundScanner> w = ultrasound;
  ultrasound->add_touch_listener([w](const engine::TouchEvent& e) {
    auto u = w.lock();
    if (!u || u->destroyed() || !u->takes_touches) return false;
    return u->touch(e);
  });
  layers["front"]->insert(ultrasound);
  items["ultrasound"] = ultrasound;
}

// ---------------------------------------------------------------- the scanner

void UltrasoundScanner::first_show() {
  const Json& f = sec(part("scanner"), "first_show");
  cancel_transition("tool_move");
  transitions.set("tool_move", move(shared_from_this(), {{"x", home_x}, {"y", home_y}}, num(f, "ms", 500), utils::text_field(f, "easing", "outBack"),
                                    guard([this] {
                                      transitions.erase("tool_move");
                                      // The screen's hum starts on arrival, and only if no channel
                                      // is held, so a second call cannot leave two loops running.
                                      if (screen_channel <= 0) screen_channel = rooms::play("stomach_screen_loop", -1);
                                    }),
                                    num(f, "delay", 1500)));
}

// The old loop is faded before a new one starts, and the channel is cleared, so calling this twice
// with the same value is harmless.
void UltrasoundScanner::play_tool_sound(bool on) {
  if (listen_channel > 0) fade_channel(listen_channel, num(part("scanner"), "listen_fade", 100));
  listen_channel = 0;
  if (on) listen_channel = rooms::play("stomach_uz_listen", -1);
}

bool UltrasoundScanner::touch(const engine::TouchEvent& e) {
  auto r = room.lock();
  if (!r || is_done) return true;
  const Json& s = part("scanner");
  if (e.phase == TouchPhase::began) {
    if (touch_id >= 0) return true;
    set_focus(e.id);
    touch_id = e.id;
    // The distance between finger and origin is kept through the drag, so the scanner does not
    // jump to the fingertip when it is picked up.
    grab_dx = e.x - x;
    grab_dy = e.y - y;
    // A glide home or the first slide may still be running and would pull against the finger.
    cancel_transition("tool_move");
    items["head_on"]->is_visible = true;
    items["head_off"]->is_visible = false;
    if (r->machine) r->machine->show_spiral(true);
    if (!r->bar_state) r->show_progress_bar(true);
    r->pet_clip("dr_belly_start", 1);
    rooms::play("stomach_uz_pickup");
    return true;
  }
  if (e.id != touch_id) return true;
  if (e.phase == TouchPhase::moved) {
    x = e.x - grab_dx;
    // y grows downwards, so the larger value is the lower place: with the edge at 320 the
    // scanner's origin cannot rise above 220, however high the finger goes.
    y = std::max(e.y - grab_dy, bottom() - num(s, "min_above_bottom", 100));
    // The distance is measured from the scanner's head, 12 left of and 93 above its origin. For a
    // work point of (410, 250) the origin has to be at (422, 343).
    const double hx = x + list_at(s, "head", 0, -12), hy = y + list_at(s, "head", 1, -93);
    const double d = dist(hx, hy, work_x, work_y);
    // There are two limits, so a trembling hand does not make the sound stutter. Below 35 the scan
    // counts; from 35 to 50 the count pauses while loop and clip go on; beyond 50 they stop too.
    // At exactly 35 nothing counts.
    if (d < num(s, "reach", 35)) {
      // A running timer is left alone. Restarting it on each move would push the next tick back
      // for as long as the finger keeps moving.
      if (timers.contains("progress")) return true;
      if (!scanning) {
        play_tool_sound(true);
        scanning = true;
        r->pet_clip("dr_belly_scan", 1);
      }
      // The count is driven by this repeating timer and not by move events, so holding still over
      // the belly is enough. At 3 a tick, 500 is passed on the 167th tick, with 501.
      timers.set("progress", lib_object::timers().after(num(s, "tick_ms", 5), guard([this, s](const engine::TimerEvent&) {
                                                          auto rr = room.lock();
                                                          if (!rr || is_done) return;
                                                          touch_progress += int(num(s, "step", 3));
                                                          if (rr->progress_bar) rr->progress_bar->set_progress(double(touch_progress) / touch_goal);
                                                          if (touch_progress < touch_goal) return;
                                                          cancel_timer("progress");
                                                          // From here the scanner must ignore the finger still
                                                          // on it: the focus is given back and `takes_touches`
                                                          // goes false, so the release never reaches the
                                                          // branch that glides home and plays the sick clip.
                                                          is_done = true;
                                                          if (touch_id >= 0) release_focus(touch_id);
                                                          touch_id = -1;
                                                          takes_touches = false;
                                                          ui_effects::bounce(shared_from_this(), steps(sec(s, "done_bounce")));
                                                          rr->show_progress_bar(false);
                                                          timers.set("show_overlay_delay",
                                                                     lib_object::timers().after(num(s, "transition_after", 1000), guard([this](const engine::TimerEvent&) {
                                                                                                  timers.erase("show_overlay_delay");
                                                                                                  if (auto r2 = room.lock()) r2->overlay_transition();
                                                                                                })));
                                                        }),
                                                        0));
    } else {
      cancel_timer("progress");
      if (scanning && d > num(s, "leave", 50)) {
        play_tool_sound(false);
        scanning = false;
        r->pet_clip("dr_belly_idle", 1);
      }
    }
    return true;
  }
  // Reached when the holding finger is lifted or its touch is cancelled. The look, sounds and clip
  // go back, but `touch_progress` stays, so the next grab carries on from the same count.
  release_focus(e.id);
  touch_id = -1;
  items["head_on"]->is_visible = false;
  items["head_off"]->is_visible = true;
  if (r->machine) r->machine->show_spiral(false);
  play_tool_sound(false);
  scanning = false;
  cancel_transition("tool_move");
  transitions.set("tool_move", move(shared_from_this(), {{"x", home_x}, {"y", home_y}}, num(s, "home_ms", 250)));
  cancel_timer("progress");
  r->pet_clip("sick_belly", 1);
  rooms::play("stomach_uz_drop");
  return true;
}

// The loops play on channels that do not depend on the node, so they are faded here before the
// base class tears the object down; otherwise they would play on.
void UltrasoundScanner::destroy() {
  const Json& s = part("scanner");
  if (screen_channel > 0) fade_channel(screen_channel, num(s, "screen_fade", 250));
  if (listen_channel > 0) fade_channel(listen_channel, num(s, "listen_fade", 100));
  screen_channel = listen_channel = 0;
  LibObject::destroy();
}

// ---------------------------------------------------------------- into the stomach game

void StomachRoom::overlay_transition() {
  auto p = pet();
  open_overlay(p ? p->x : lib_dimensions::center_x(), 0, -lib_dimensions::center_y());
}

// The pointer is cleared along with the item, because the window listener and the machine's handle
// both take a null `ultrasound` to mean there is nothing to move.
void StomachRoom::hand_over() {
  destroy_item("ultrasound");
  ultrasound.reset();
  if (machine) machine->switch_off();
}

// ---------------------------------------------------------------- the cream

void StomachRoom::after_care() {
  // The dirt is removed in two places, from the pet on show and from the stored game data, so the
  // two agree.
  if (auto p = pet()) p->clean_dirt(true);
  lib_stats::set_game_data("is_dirty", false);
  add_cream_step();
}

void StomachRoom::add_cream_step() {
  add_table();
  const Json& j = part("jar");
  add_cream(num(j, "x", 260), num(j, "y", 253));
  pet_clip("dr_belly_hint", 1);
}

// The kit is shared and keeps its types and emitters by name, so leftovers of an earlier visit are
// deleted before new ones are made. Type and emitter must both exist before `attach` joins them.
void StomachRoom::init_cream_particles() {
  const Json& c = part("cream_particles");
  auto& kit = lib_particles::particles();  // the kit with its per-frame update, for the cream
  const std::string type = utils::text_field(c, "type", "CreamParticles");
  const std::string emitter = utils::text_field(c, "emitter", "CreamEmitter");
  if (kit.has_type(type)) kit.delete_type(type);
  kit.create_type(type);
  for (const auto& [k, v] : sec(c, "settings").items()) kit.set(type, k, v);
  if (kit.has_emitter(emitter)) kit.delete_emitter(emitter);
  kit.create_emitter(emitter, lib_dimensions::center_x(), lib_dimensions::center_y());
  // The emitter belongs to the character layer, which is why `touch_cream` converts the finger's
  // place into that layer's coordinates.
  kit.set_group(emitter, layers["character"]);
  kit.attach(emitter, type, num(c, "rate", 10), num(c, "duration", 100), 0);
}

// Any earlier jar is destroyed first, so calling this again gives a fresh closed one.
void StomachRoom::add_cream(double x, double y) {
  const Json& j = part("jar");
  destroy_item("cream");
  cream = std::make_shared<lib_object::LibObject>();
  cream->name = "cream";
  cream->x = x;
  cream->y = y;
  for (const char* k : {"base", "top", "opened"}) {
    auto img = image(sec(j, k), std::string("cream_") + k);
    img->is_visible = std::string(k) != "opened";
    cream->insert(img);
    cream->items[k] = img;
  }
  call_to_action(cream, sec(j, "call"));
  std::weak_ptr<Node> self = weak_from_this();
  cream->add_touch_listener([this, self](const engine::TouchEvent& e) {
    if (self.expired() || destroyed()) return false;
    return jar_touch(e);
  });
  layers["front"]->insert(cream);
  items["cream"] = cream;
  init_cream_particles();
}

// The visible lid is the sign that the jar is still closed. Once it is off, the jar declines
// touches with false.
bool StomachRoom::jar_touch(const engine::TouchEvent& e) {
  if (e.phase != TouchPhase::began || !cream || !cream->items["top"]->is_visible) return false;
  cream->items["top"]->is_visible = false;
  cream->items["opened"]->is_visible = true;
  cream_enabled = true;
  rooms::play("stomach_balm_touch");
  if (!bar_state && progress_bar) {
    progress_bar->set_progress(0.0001);
    show_progress_bar(true);
  }
  ui_effects::BounceParams stop;
  stop.action = "stop";
  ui_effects::bounce(cream, stop);
  // The stop can catch the bounce halfway, so the scale is reset by hand.
  cream->x_scale = cream->y_scale = 1;
  // The opening touch is passed on as the start of a stroke: the touch area takes the focus, and
  // the player can drag from jar to belly without lifting. If the touch already lies in the zone,
  // it counts as the first step.
  touch_cream(e);
  return true;
}

bool StomachRoom::touch_cream(const engine::TouchEvent& e) {
  const Json& c = part("cream");
  double bx = 0, by = 0;
  belly(bx, by);
  const bool in_zone = dist(e.x, e.y, bx, by) < num(c, "zone", 35);
  // The clip is asked for once and not again at each move. The flag is cleared by lifting the
  // finger or by the hint timer, not by merely leaving the zone.
  if (in_zone && !cream_active) {
    pet_clip("dr_belly_start_spread", 1);
    cream_active = true;
  }
  if (e.phase == TouchPhase::began) {
    if (cream_touch_id >= 0) return true;
    if (cream_touch) cream_touch->set_focus(e.id);
    cream_touch_id = e.id;
    // The count becomes 0 on the first touch and is kept by later strokes. The burst time and the
    // sound index do start afresh, so each new stroke begins with a burst and the first sound.
    if (!touch_progress) touch_progress = 0;
    last_emission = 0;
    sound_index = 0;
    stroke_started = false;
  }
  if (e.id != cream_touch_id) return true;
  if ((e.phase == TouchPhase::began || e.phase == TouchPhase::moved)) {
    if (!in_zone || is_done) return true;
    double px = e.x, py = e.y;
    const double d = dist(px, py, bx, by);
    // Cream near the rim is drawn inwards onto a ring of radius 17 to 20, in the same direction
    // from the centre. A finger 30 to the right with a radius of 18 puts the emitter 18 to the
    // right. Closer than 20, the finger's own place is used.
    if (d >= num(c, "core", 20)) {
      const double r = rt().random()(int(list_at(c, "ring", 0, 17)), int(list_at(c, "ring", 1, 20)));
      px = bx + (px - bx) / d * r;
      py = by + (py - by) / d * r;
    }
    auto& kit = lib_particles::particles();
    const std::string emitter = utils::text_field(part("cream_particles"), "emitter", "CreamEmitter");
    double lx = px, ly = py;
    if (auto& l = layers["character"]) l->content_to_local(px, py, lx, ly);
    kit.set_position(emitter, lx, ly);
    const double t = rt().clock().now_ms();
    if (t - last_emission > num(c, "burst_every", 150)) {
      kit.start(emitter);
      last_emission = t;
      // Runs 1 to 6 and round again: 0 gives 1, 5 gives 6, and 6 gives 1.
      sound_index = sound_index % int(num(c, "sounds", 6)) + 1;
      rooms::play("stomach_balm_0" + std::to_string(sound_index));
    }
    // Once a stroke is enough; asking at each step would keep cancelling the fade and its delay,
    // and the skin would hardly fade.
    if (!stroke_started) {
      fade_illness(0);
      stroke_started = true;
    }
    // Steps are touch events inside the zone, not time, so a resting finger adds nothing. The
    // limit on bursts does not limit the count.
    touch_progress = *touch_progress + 1;
    const int goal = int(num(c, "goal", 200));
    if (progress_bar) progress_bar->set_progress(double(*touch_progress) / goal);
    if (*touch_progress >= goal) {
      // The area stops taking touches and the focus is released, so no lift is handled after the
      // cure and the skin is not faded back. The hint timer is cancelled as well, or its clip
      // would cut in before the end clip.
      cream_enabled = false;
      is_done = true;
      if (cream_touch) cream_touch->release_focus(e.id);
      cream_touch_id = -1;
      cancel_timer("hint_animation");
      show_progress_bar(false);
      timers.set("end_animation", lib_object::timers().after(num(c, "end_after", 2250), guard([this](const engine::TimerEvent&) {
                                                               timers.erase("end_animation");
                                                               play_end_clip(num(sec(treatment_data(), "rooms_finish"), "dialog_after_ms", 250));
                                                             })));
      cure();
      return true;
    }
    // Each counted step pushes the hint back by 500 ms. It fires when the finger rests or stays
    // outside the zone that long, and clearing `cream_active` lets the next step play the
    // spreading clip again.
    cancel_timer("hint_animation");
    timers.set("hint_animation", lib_object::timers().after(num(c, "hint_ms", 500), guard([this](const engine::TimerEvent&) {
                                                              timers.erase("hint_animation");
                                                              cream_active = false;
                                                              pet_clip("dr_belly_hint", int(rt().random()(1, 4)));
                                                            })));
    return true;
  }
  if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
    if (cream_touch) cream_touch->release_focus(e.id);
    cream_touch_id = -1;
    cream_active = false;
    stroke_started = false;
    cancel_timer("hint_animation");
    const int goal = int(num(c, "goal", 200));
    if (touch_progress && *touch_progress < goal) {
      // During a stroke the skin fades towards 0, so on lifting it is set to match the real
      // progress: 50 of 200 steps give 0.75, and 150 give 0.25.
      fade_illness(1 - double(*touch_progress) / goal);
      pet_clip("dr_belly_hint", int(rt().random()(1, 4)));
    }
  }
  return true;
}

// Each entry of the skin gets its own delay and its own fade, named after its key. Both are
// cancelled before new ones are set, so a stroke and a lift in quick succession leave just the
// later target in force.
void StomachRoom::fade_illness(double alpha) {
  const Json& c = part("cream");
  auto p = pet();
  auto from = p && p->skeleton_data ? p->skeleton_data->find_skin(utils::text_field(c, "skin", "doctor_belly")) : nullptr;
  if (!from) {
    log().always("the pet has no skin " + utils::text_field(c, "skin", "doctor_belly") + ": the belly keeps its look");
    return;
  }
  const double per_alpha = num(c, "fade_ms_per_alpha", 3000);
  for (const auto& e : from->entries()) {
    const std::string k = e.key();
    p->cancel_timer("illness_fade_delay_" + k);
    p->cancel_transition("illness_fade_" + k);
    // The timers belong to the pet and not to the room, so the callback holds the pet weakly and
    // checks that it still exists.
    std::weak_ptr<Node> w = p;
    p->timers.set("illness_fade_delay_" + k, lib_object::timers().after(num(c, "fade_delay", 40), [w, from, k, alpha, per_alpha](const engine::TimerEvent&) {
      auto s = std::static_pointer_cast<lib_character::Character>(w.lock());
      if (!s || s->destroyed()) return;
      s->timers.erase("illness_fade_delay_" + k);
      auto img = s->get_spine_image_handle(*from, k);
      if (!img || img->alpha <= 0) return;
      // The time depends on the alpha the image has now: 3000 ms from 1, 1500 from 0.5. An image
      // already at 0 is skipped above.
      s->transitions.set("illness_fade_" + k, move(img, {{"alpha", alpha}}, img->alpha * per_alpha));
    }));
  }
}

}  // namespace game::hospital
