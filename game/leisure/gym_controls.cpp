/*
 * Builds and runs four on-screen gym exercises: squat, hand weights, bicycle and half-ball. A
 * maker constructs the control, puts it in its group, lays it out and slides it in; input is
 * enabled when the slide ends. Touches, and frame steps for the bicycle and half-ball, then reach
 * the owner as ControlEvents through report(). GymControl holds the shared frame, slide, layout
 * and flash, and the derived controls add their own parts in place(), shown() and destroy(). Parts
 * are found by their key in items, and running tweens and timers by their key in transitions and
 * timers.
 */
#include "game/leisure/gym_controls.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/input/touch_devices.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/lib_stats.hpp"

namespace game::gym_controls {

using engine::TouchPhase;
using engine::display::Color;
using engine::display::Image;
using engine::display::Rect;

namespace {
const std::string kUi = "images/interiors/gym/ui/";
constexpr double kPi = 3.14159265358979323846;

// Successful exercise steps end here: each posts its action on the bus for the main character.
void post_action(const std::string& action) {
  rt().bus().post("stats_update", Json{{"action", action}, {"event_id", lib_stats::kMainCharacter}});
}
}  // namespace

// Falls back to 30 when no rate is known, because the frame steps divide by this value.
double frame_rate() { return rt().fps() > 0 ? rt().fps() : 30; }

// ---- the button ----

GymButton::GymButton(std::string button_id, const std::string& off, const std::string& on, double w, double h)
    : id(std::move(button_id)) {
  auto a = std::make_shared<Image>(kUi + off, w, h);
  auto b = std::make_shared<Image>(kUi + on, w, h);
  b->is_visible = false;
  insert(a);
  insert(b);
  items["off"] = a;
  items["on"] = b;
  // The id of the touch that began is kept so that a press ended by the code, with no touch event
  // at hand, can still release the focus.
  add_touch_listener([this](const engine::TouchEvent& e) {
    if (e.phase == TouchPhase::began) touch_id = e.id;
    if (on_touch) on_touch(*this, e);
    return true;
  });
}

// Changes the state and the picture and sends no event; a caller that ends a press itself has to
// report it.
void GymButton::show_pressed(bool on) {
  pressed = on;
  items["off"]->is_visible = !on;
  items["on"]->is_visible = on;
}

// ---- the frame ----

GymControl::GymControl(ControlParams p)
    : kind(std::move(p.kind)), init_params(std::move(p.init_params)), callback(std::move(p.callback)), pet(p.pet) {
  const auto v = lib_overlay::visible_area();
  W = v.width();
  H = v.height();
  // Coordinates run from the middle of the view with y growing downwards, so the band lies 70
  // below the top edge. With H = 320 that is -90.
  band_y = -H / 2 + 70;
  name = "controls";
  x = p.x;
  y = p.y;
  add_layer("display");
  add_layer("controls");
  auto bg = std::make_shared<Rect>(W, 30);
  bg->name = "bg";
  bg->fill = Color{0, 0, 0, 1};
  bg->alpha = 0.25;
  bg->y = band_y;
  layers["display"]->insert(bg);
  items["bg"] = bg;
}

std::shared_ptr<Image> GymControl::image(const std::string& file, double w, double h, const std::string& layer, double ix,
                                         double iy, const std::string& item) {
  auto im = std::make_shared<Image>(kUi + file, w, h);
  im->x = ix;
  im->y = iy;
  im->name = item;
  layers[layer]->insert(im);
  items[item] = im;
  return im;
}

GymButtonPtr GymControl::button(const std::string& item, const std::string& id, const std::string& off,
                                const std::string& on, double w, double h, double bx, double by) {
  auto b = std::make_shared<GymButton>(id, off, on, w, h);
  b->name = item;
  b->x = bx;
  b->y = by;
  layers["controls"]->insert(b);
  items[item] = b;
  return b;
}

void GymControl::report(const ControlEvent& e) {
  if (callback) {
    // destroy() clears the callback member, so the call runs on a copy that outlives the clearing.
    auto cb = callback;  // the room may destroy this control from its callback
    cb(e);
  }
}

// Each item has one width tween, under the key item + "_width"; a new call replaces the running
// one and starts from the width reached so far. With ms at 0 or less the width is set at once and
// no tween is made.
void GymControl::tween_width(const std::string& item, double to, double ms) {
  cancel_transition(item + "_width");
  auto node = items[item];
  if (!node) return;
  if (ms <= 0) {
    node->set_width(to);
    return;
  }
  // The width lives on the node: tween a scratch value and copy it over.
  auto value = std::make_shared<double>(node->width());
  std::weak_ptr<Node> wn = node;
  engine::tween::Field f{[value] { return *value; },
                         [value, wn](double v) {
                           *value = v;
                           // The node is held weakly, so a tween that outlives it does nothing.
                           // The floor keeps the width above zero.
                           if (auto n = wn.lock()) n->set_width(std::max(v, 0.01));
                         },
                         to};
  engine::tween::FieldTarget t{{f}, value.get(), std::weak_ptr<const void>(weak_from_this())};
  transitions.set(item + "_width", lib_object::tweens().to(t, engine::tween::Params(ms, "outSine")));
}

// Slides the display in from above and the controls from below, or both back out, and keeps input
// off meanwhile. shown(false) runs before the slide out, so timers and frame steps stop at once,
// while shown(true) waits until the slide in is done. With H = 320 both start 210 away from their
// places.
void GymControl::show(bool on, std::function<void(bool)> done) {
  cancel_transition("slide_display");
  cancel_transition("slide_controls");
  auto d = layers["display"], c = layers["controls"];
  const double off = H / 2 + 50;
  enable(false);
  sliding_ = true;
  if (on) {
    d->y = -off;
    c->y = off;
  } else {
    d->y = 0;
    c->y = 0;
    shown(false);
  }
  auto& tw = lib_object::tweens();
  engine::tween::Params pd(800, "outSine");
  transitions.set("slide_display", tw.to(d, {{"y", on ? 0 : -off}}, pd));
  engine::tween::Params pc(800, "outSine");
  // Both slides take 800 ms; the end is handled on the controls' slide alone, so shown(), enable()
  // and done run once per slide.
  pc.on_complete = guard([this, on, done] {
    sliding_ = false;
    if (on) shown(true);
    enable(on);
    if (done) done(on);
  });
  transitions.set("slide_controls", tw.to(c, {{"y", on ? 0 : off}}, pc));
}

// Takes the view's size anew and moves the existing parts, without restarting the exercise.
// place() comes last because it reads W, H and band_y. Without a parent the position given at
// construction stays.
void GymControl::lay_out() {
  const auto v = lib_overlay::visible_area();
  W = v.width();
  H = v.height();
  band_y = -H / 2 + 70;
  // The control's origin is the middle of what the player sees.
  if (auto* p = parent()) p->content_to_local((v.left + v.right) / 2, (v.top + v.bottom) / 2, x, y);
  for (const char* band : {"bg", "flash"})
    if (auto it = items.find(band); it != items.end() && it->second) {
      it->second->set_width(W);
      it->second->y = band_y;
    }
  place();
}

// An empty ix leaves x alone, which is needed for parts whose x is driven by a tween or a frame
// step. A missing item is skipped, such as the "both" button on a multitouch device.
void GymControl::put(const std::string& item, std::optional<double> ix, double iy) {
  auto it = items.find(item);
  if (it == items.end() || !it->second) return;
  if (ix) it->second->x = *ix;
  it->second->y = iy;
}

void GymControl::flash() {
  // An earlier flash that is still fading is removed first, so two red bands do not lie over each
  // other.
  destroy_item("flash");
  auto bg = items["bg"];
  bg->alpha = 0.5;
  auto red = std::make_shared<Rect>(W, 30);
  red->fill = Color{1, 0, 0, 1};
  red->alpha = 0.5;
  red->y = band_y;
  red->name = "flash";
  layers["display"]->insert(1, red);
  items["flash"] = red;
  transitions.set("flash", lib_object::tweens().to(red, {{"alpha", 0}}, engine::tween::Params(500, "outSine")));
}

void GymControl::destroy() {
  if (destroyed()) return;
  // Cleared before the teardown, so nothing that happens during it can report to the owner.
  callback = nullptr;
  LibObject::destroy();
}


// ---- the squat ----

SquatControl::SquatControl(ControlParams p) : GymControl(std::move(p)) {
  image("progress_bar_yellow.png", 150, 30, "display", 0, band_y, "control");
  image("progress_bar_red.png", 50, 32, "display", 0, band_y, "control_inner");
  image("triangel_progres_bar.png", 24, 22, "display", -200, band_y + 15, "marker_l");
  auto r = image("triangel_progres_bar.png", 24, 22, "display", 200, band_y + 15, "marker_r");
  auto b = button("button", "button", "gim_weight_button_off.png", "gim_weight_buttom_on.png", 95, 47, 0, H / 2 - 50);
  b->on_touch = [this](GymButton& btn, const engine::TouchEvent& e) {
    if (!enabled) return;
    if (e.phase == TouchPhase::began) {
      btn.set_focus(e.id);
      btn.show_pressed(true);
    } else if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
      // A press that ended by itself has already reported its end; the later lift of the finger
      // finds pressed false and is not reported again.
      if (!btn.pressed) return;
      btn.release_focus(e.id);
      btn.show_pressed(false);
    } else if (!btn.pressed) {
      return;
    }
    report(ControlEvent{"", e, btn.id});
  };
  // The instant form is needed here: it sets the widths directly, while a tween would call
  // weak_from_this(), which is still empty during construction.
  reset(true);
}

void SquatControl::place() {
  put("control", 0, band_y);
  put("control_inner", 0, band_y);
  put("marker_l", std::nullopt, band_y + 15);
  put("marker_r", std::nullopt, band_y + 15);
  put("button", 0, H / 2 - 50);
}

void SquatControl::enable(bool on) {
  enabled = on;
  // The button is let go without a report, so the owner gets no ended event when the control is
  // switched off during a press.
  if (!on)
    if (auto b = std::static_pointer_cast<GymButton>(items["button"]); b && b->pressed) b->show_pressed(false);
}

void SquatControl::reset(bool instant) {
  cancel_transition("control_width");
  cancel_transition("control_inner_width");
  counter = 0;
  tween_width("control", 150, instant ? 0 : 250);
  tween_width("control_inner", 50, instant ? 0 : 250);
}

// A press counts one squat and draws the markers from 200 either side towards the middle in 800
// ms; a release sends them back and narrows both bars. From 150 and 50 they shrink by 6 and 2 a
// time, so 20 completed shrinks reach the floors of 30 and 10.
void SquatControl::start(bool pressed) {
  auto& tw = lib_object::tweens();
  cancel_transition("marker_l");
  cancel_transition("marker_r");
  engine::tween::Params pl(800, "outSine");
  engine::tween::Params pr(800, "outSine");
  if (pressed) {
    ++counter;
    // Held until the markers meet, the press ends by itself.
    pr.on_complete = guard([this] {
      auto b = std::static_pointer_cast<GymButton>(items["button"]);
      if (!b || !b->pressed) return;
      b->show_pressed(false);
      engine::TouchEvent e;
      // The event made here carries just the phase; the owner tells the button by its id.
      e.phase = TouchPhase::ended;
      b->release_focus(b->touch_id);
      report(ControlEvent{"", e, b->id});
    });
  } else {
    tween_width("control", std::clamp(items["control"]->width() - 6, 30.0, 150.0), 250);
    tween_width("control_inner", std::clamp(items["control_inner"]->width() - 2, 10.0, 50.0), 250);
  }
  transitions.set("marker_l", tw.to(items["marker_l"], {{"x", pressed ? 0 : -200}}, pl));
  transitions.set("marker_r", tw.to(items["marker_r"], {{"x", pressed ? 0 : 200}}, pr));
}

// Returns true for a miss. The distance between the markers has to lie between the inner and outer
// widths: with 50 and 150, markers at -40 and 40 are 80 apart and pass, while -20 and 20 give 40
// and fail.
bool SquatControl::check() {
  const double d = items["marker_r"]->x - items["marker_l"]->x;
  const bool bad = d > items["control"]->width() || d < items["control_inner"]->width();
  if (bad) {
    flash();
  } else {
    post_action("gym_effects_squat_machine");
  }
  return bad;
}

// ---- the hand weights ----

WeightIcon::WeightIcon(const std::string& kind, int number) : which(kind), id(number) {
  const bool both = kind == "both";
  const double w = both ? 71 : 37, h = both ? 32 : 30;
  const std::string stem = both ? "both_weight_" : "left_weight_";
  auto off = std::make_shared<Image>(kUi + stem + "off.png", w, h);
  auto on = std::make_shared<Image>(kUi + stem + "on.png", w, h);
  on->is_visible = false;
  // There is no separate picture for the right hand; the left one is mirrored.
  if (kind == "right") off->x_scale = on->x_scale = -1;
  insert(off);
  insert(on);
  items["off"] = off;
  items["on"] = on;
}

void WeightIcon::turn_on() {
  items["off"]->is_visible = false;
  items["on"]->is_visible = true;
}

HandWeightsControl::HandWeightsControl(ControlParams p) : GymControl(std::move(p)) {
  image("progress_bar_yellow.png", 100, 30, "display", -180, band_y, "control");
  const double s = utils::get_safe_offset();
  auto handler = [this](GymButton& b, const engine::TouchEvent& e) { touch(b, e); };
  auto l = button("button_l", "left", "button_weight_off.png", "button_weight.png", 45, 45, -(W / 2 - 50 - s), H / 2 - 50);
  auto r = button("button_r", "right", "button_weight_off.png", "button_weight.png", 45, 45, W / 2 - 50 - s, H / 2 - 50);
  r->x_scale = -1;
  l->on_touch = r->on_touch = handler;
  // Without multitouch two buttons cannot be held at once, so a third button stands in for lifting
  // both weights.
  if (!engine::touch_devices(rt()).has_multitouch_device()) {
    auto b = button("button_b", "both", "button_weight_both_off.png", "button_weight_both_on.png", 90, 45, 0, H / 2 - 50);
    b->on_touch = handler;
  }
  reset();
  set_multitouch(true);
}

void HandWeightsControl::place() {
  const double s = utils::get_safe_offset();
  put("control", -180, band_y);
  put("button_l", -(W / 2 - 50 - s), H / 2 - 50);
  put("button_r", W / 2 - 50 - s, H / 2 - 50);
  put("button_b", 0, H / 2 - 50);
  for (const auto& m : moves) put(m, std::nullopt, band_y);
}

// Multitouch is a setting of the whole input, so the value found is remembered on the first
// switch-on and put back on switch-off. The flag makes repeated calls harmless: a second "on" does
// not overwrite the remembered value, and a second "off" does nothing.
void HandWeightsControl::set_multitouch(bool on) {
  auto& input = rt().input();
  if (on && !multitouch_set_) {
    multitouch_before_ = input.multitouch();
    multitouch_set_ = true;
    input.set_multitouch(true);
  } else if (!on && multitouch_set_) {
    multitouch_set_ = false;
    input.set_multitouch(multitouch_before_);
  }
}

// Removes the icons on their way and restores the opening pace: 2500 ms between icons and 7000 ms
// for a crossing. It starts nothing; start() has to follow.
void HandWeightsControl::reset() {
  cancel_timer("icons");
  which.clear();
  counter = 0;
  move_delay = 2500;
  for (const auto& m : moves) destroy_item(m);
  moves.clear();
  move_time = 7000;
}

// Each timer makes one icon and then sets the next timer, so a changed move_delay takes effect
// from the following icon. A delay of 0 brings the first icon without the usual wait.
void HandWeightsControl::start(bool on, std::optional<double> delay) {
  cancel_timer("icons");
  if (!on) return;
  timers.set("icons", lib_object::timers().after(delay.value_or(move_delay), guard([this](const engine::TimerEvent&) {
    timers.erase("icons");
    make_icon();
    start(true);
  })));
}

void HandWeightsControl::make_icon() {
  static const char* const kinds[] = {"left", "right", "both"};
  const int id = ++next_id_;
  auto icon = std::make_shared<WeightIcon>(kinds[rt().random()(1, 3) - 1], id);
  // The number runs on through reset(), so a new icon does not get the key of an earlier one.
  const std::string key = "move_" + std::to_string(id);
  icon->name = key;
  icon->x = W / 2 + 100;
  icon->y = band_y;
  layers["display"]->insert(icon);
  items[key] = icon;
  moves.push_back(key);
  const double half = icon->which == "both" ? 35.5 : 18.5;
  engine::tween::Params p(move_time);
  p.on_complete = guard([this, key] {
    // An icon that has left the view is dropped from moves as well as from items, so check() does
    // not go over it. Letting an icon pass costs nothing by itself.
    moves.erase(std::remove(moves.begin(), moves.end(), key), moves.end());
    destroy_item(key);
  });
  // The target lies half an icon beyond the left edge, so the icon is fully out of view before it
  // is removed. With W = 480 a single weight ends at -258.5.
  icon->transitions.set("move", lib_object::tweens().to(icon, {{"x", -W / 2 - half}}, p));
}

// Returns true for a miss. The oldest unused icon whose centre is inside the window decides, and
// it is marked as used whether or not the lift fits, so it cannot score twice. With the window at
// -180 and 100 wide, centres between -230 and -130 count. No icon there is a miss too.
bool HandWeightsControl::check(const std::string& lift) {
  const auto window = items["control"];
  bool good = false;
  for (const auto& key : moves) {
    auto icon = std::static_pointer_cast<WeightIcon>(items[key]);
    if (!icon || icon->disabled || std::abs(icon->x - window->x) >= window->width() / 2) continue;
    icon->disabled = true;
    good = icon->which == lift;
    if (good) icon->turn_on();
    break;
  }
  if (!good) {
    // Called after the loop, since it leads to reset(), which empties the moves the loop goes
    // over.
    fail();
    return true;
  }
  ++counter;
  // Each good lift brings the icons 100 ms closer together; 13 in a row take the delay from 2500
  // to its floor of 1250.
  move_delay = std::clamp(move_delay - 100, 1250.0, 2500.0);
  post_action("gym_effects_hand_weights");
  return false;
}

void HandWeightsControl::fail() {
  flash();
  reset();
  start(true, 0);
}

void HandWeightsControl::shown(bool on) {
  if (on) {
    start(true, 0);
  } else {
    start(false);
    set_multitouch(false);
  }
}

void HandWeightsControl::touch(GymButton& b, const engine::TouchEvent& e) {
  if (!enabled) return;
  auto& hud = home_lib_interface::main_interface();
  if (e.phase == TouchPhase::began) {
    b.set_focus(e.id);
    b.show_pressed(true);
    // The "both" button is left out of held, as the check on release looks at the left and right
    // buttons.
    if (b.id != "both") b.held = true;
    if (auto p = pet.lock()) p->current_state = "lifting";
    if (hud) hud->enable(false, true);
  } else if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
    b.release_focus(e.id);
    b.show_pressed(false);
    b.held = false;
    auto held = [this](const char* k) {
      auto it = items.find(k);
      return it != items.end() && std::static_pointer_cast<GymButton>(it->second)->held;
    };
    // While one hand is still down the pet keeps lifting and the interface stays off; the last
    // release restores both. The pet's state is changed back just when it is still "lifting", so a
    // state set in between survives.
    if (!held("button_l") && !held("button_r")) {
      if (auto p = pet.lock(); p && p->current_state == "lifting") p->current_state = "equipment";
      if (hud) hud->enable(true);
    }
  }
  report(ControlEvent{"", e, b.id});
}

void HandWeightsControl::destroy() {
  if (destroyed()) return;
  // Repeated here because a control can be destroyed without being slid out first, and the input
  // setting would then stay changed.
  set_multitouch(false);
  GymControl::destroy();
}

// ---- the bicycle ----

BicycleControl::BicycleControl(ControlParams p) : GymControl(std::move(p)) {
  // The opening zone is 440 wide, from -220 to 220, and the marker moves between -200 and 200, so
  // it cannot fall outside until the zone shrinks.
  image("progress_bar_yellow.png", 440, 30, "display", 0, band_y, "control");
  image("outline_cycling-15.png", 60, 36, "display", 0, band_y, "start");
  image("triangel_progres_bar.png", 24, 22, "display", -200, band_y + 15, "marker");
  auto g = add_group("pedals", "controls");
  g->name = "pedals";
  g->x = 120;
  g->y = H / 2 - 90;
  items["pedals_group"] = g;
  auto add = [&](const std::string& file, double w, double h, double ix, double iy, const std::string& key) {
    auto im = std::make_shared<Image>(kUi + file, w, h);
    im->x = ix;
    im->y = iy;
    im->name = key;
    g->insert(im);
    items[key] = im;
    return im;
  };
  add("circle_01_20_opacity.png", 176, 176, 0, 0, "pedals")->alpha = 0.2;
  add("circle_02_30_opacity.png", 135, 133, 0, 0, "pedals_inner")->alpha = 0.3;
  auto gear = add("cycling.png", 82, 82, 0, 0, "gear");
  // The gear turns about a point 40 down its height of 82, a little above the picture's middle.
  gear->anchor_y = 40.0 / 82;
  add("buttom_cycling.png", 26, 26, -53.75, 0, "pedal_l");
  add("buttom_cycling.png", 26, 26, 53.75, 0, "pedal_r");
  auto dl = add("arrow_cycling.png", 40, 32, -35, -35, "direction_l");
  dl->x_scale = -1;
  dl->rotation = 93;
  auto dr = add("arrow_cycling.png", 40, 32, 35, 35, "direction_r");
  dr->y_scale = -1;
  dr->rotation = 93;
  g->add_touch_listener([this](const engine::TouchEvent& e) {
    if (!enabled) return true;
    if (auto pt = pet.lock()) pt->on_eyes_touch(e);
    rotate_touch(e);
    pedal_touch(e);
    return true;
  });
}

void BicycleControl::place() {
  put("control", 0, band_y);
  put("start", std::nullopt, band_y);
  put("marker", std::nullopt, band_y + 15);
  // Converted from the control's own space and not the layer's, so the layer's slide offset does
  // not enter. The angles of both touch methods rest on this centre, so it has to be renewed with
  // each layout.
  put("pedals_group", 120, H / 2 - 90);
  // The pedals' centre on the screen, where they stand once slid in.
  if (auto g = items["pedals_group"]) local_to_content(g->x, g->y, center_x, center_y);
}

// Clockwise angle from straight up, from 0 to 360: a point right of the centre gives 90, one to
// the left gives -90 and so 270.
double BicycleControl::angle_of(double px, double py) const {
  double a = std::atan2(px - center_x, -(py - center_y)) * 180 / kPi;
  if (a < 0) a += 360;
  return a;
}

// Turns per second, smoothed. speeds holds the times of completed turns, and those older than a
// second are dropped; the count goes into a history of ten calls. Call it once a frame, since each
// call moves the history on. The sum is divided by 10 even while the history is short, so the
// speed builds up gently: one turn seen in two of ten calls gives 0.2.
double BicycleControl::calc_speed() {
  const double now = rt().time_ms();
  while (!speeds.empty() && now - speeds.front() > 1000) speeds.pop_front();
  history.push_back(double(speeds.size()));
  while (history.size() > 10) history.pop_front();
  double sum = 0;
  for (double v : history) sum += v;
  const double m = std::round(sum / 10 * 1000) / 1000;
  const double result = m * direction;
  items["direction_l"]->is_visible = items["direction_r"]->is_visible = result == 0;
  return result;
}

void BicycleControl::start(bool on) {
  if (frame_listener_) rt().remove_stage(frame_listener_);
  // The old listener is removed first and 0 means none, so repeated starts do not stack up frame
  // steps.
  frame_listener_ = 0;
  if (on) frame_listener_ = rt().on_stage(engine::Stage::enter_frame, guard([this](const engine::FrameInfo&) { frame(); }));
}

void BicycleControl::frame() {
  const double s = calc_speed() * 0.3 * 30 / frame_rate();
  auto g = items["pedals_group"];
  // The pedals coast at the smoothed speed while no finger holds them; during a touch
  // rotate_touch() alone turns them.
  if (!pedals_focus_ && s != 0) g->rotation = std::fmod(g->rotation + 10 * s + 360, 360);
  auto marker = items["marker"];
  const double target = -200 + 400 * s;
  // The marker covers a fiftieth of the gap per frame going up and a twenty-fifth going down, so
  // it falls back faster than it climbs. At 30 frames a second, one turn per second gives s = 0.3
  // and a target of -80.
  const double step = marker->x < target ? (target - marker->x) / 50 : (target - marker->x) / 25;
  marker->x = std::clamp(marker->x + step, -200.0, 200.0);
  // The exercise starts when the marker climbs to within 30 of the middle; from then on the zone
  // shrinks and leaving it is a failure.
  if (!started && step > 0 && std::abs(marker->x) < 30) {
    started = true;
    control(false, true);
    items["start"]->is_visible = false;
  }
  ControlEvent ev;
  ev.speed = s;
  report(ev);
  // The owner may destroy the control during the report, and the zone must not be examined after
  // that.
  if (!destroyed()) check();
}

void BicycleControl::check() {
  if (!started) return;
  const auto zone = items["control"];
  const double mx = items["marker"]->x;
  if (mx < zone->x - zone->width() / 2 || mx > zone->x + zone->width() / 2) fail();
}

// Goes back to the waiting state with the full zone. The timer and tweens are cancelled first, or
// they would go on moving and shrinking the zone that is being restored.
void BicycleControl::fail() {
  cancel_timer("wander");
  cancel_transition("zone_move");
  cancel_transition("control_width");
  auto zone = items["control"];
  zone->x = 0;
  zone->set_width(440);
  started = false;
  items["start"]->is_visible = true;
  flash();
}

void BicycleControl::control(bool move, bool shrink) {
  auto zone = items["control"];
  if (shrink) {
    cancel_transition("control_width");
    auto value = std::make_shared<double>(zone->width());
    std::weak_ptr<Node> wz = zone;
    engine::tween::Field f{[value] { return *value; },
                           [value, wz](double v) {
                             *value = v;
                             if (auto z = wz.lock()) z->set_width(v);
                           },
                           176};
    engine::tween::Params p(1500, "inOutSine");
    // The zone begins to wander once it has its final width. The period, 3.5 to 5 seconds, is
    // drawn once per start.
    p.on_complete = guard([this] {
      const double period = double(rt().random()(3500, 5000));
      timers.set("wander", lib_object::timers().after(period, guard([this](const engine::TimerEvent&) { control(true); }), 0));
    });
    transitions.set("control_width", lib_object::tweens().to(
                                         engine::tween::FieldTarget{{f}, value.get(), std::weak_ptr<const void>(weak_from_this())}, p));
  }
  // Picks a new centre at most 50 away, with the zone's edges kept between -120 and 220. For a
  // width of 176 the centre may lie from -32 to 132, so from 0 the draw is between -32 and 50. The
  // zone may be at most 340 wide here: beyond that lo exceeds hi, which std::clamp does not allow.
  if (move) {
    const double h = zone->width() / 2;
    const double lo = -120 + h, hi = 220 - h;
    const int a = int(std::ceil(std::clamp(zone->x - 50, lo, hi)));
    const int b = int(std::floor(std::clamp(zone->x + 50, lo, hi)));
    const double to = b >= a ? double(rt().random()(a, b)) : std::clamp(zone->x, lo, hi);
    cancel_transition("zone_move");
    transitions.set("zone_move", lib_object::tweens().to(zone, {{"x", to}}, engine::tween::Params(1500, "inOutSine")));
  }
}

// Counts full clockwise turns from the angle swept since the touch began. A turn is complete when
// the angle wraps from above 270 to below 90 after passing near 180, as from 350 to 5. Any other
// decrease, such as 100 to 95, restarts the count from the finger's present place.
bool BicycleControl::pedal_touch(const engine::TouchEvent& e) {
  auto g = items["pedals_group"];
  const double a0 = angle_of(e.x, e.y);
  auto restart = [&] {
    starting_angle = a0;
    prev_angle = 0;
    passed_180 = false;
    has_reference = true;
  };
  if (e.phase == TouchPhase::began) {
    g->set_focus(e.id);
    pedals_focus_ = true;
    restart();
    return true;
  }
  if (e.phase == TouchPhase::moved && pedals_focus_ && has_reference) {
    const double a = std::fmod(a0 - starting_angle + 720, 360);
    curr_angle = a;
    const double delta = a - prev_angle;
    if (delta < 0) {
      if (passed_180 && a < 90 && prev_angle > 270) {
        speeds.push_back(rt().time_ms());
        prev_angle = a;
        passed_180 = false;
        if (started) post_action("gym_effects_room_bicycle");
      } else {
        restart();
      }
    } else {
      // Near means 135 to 225. Without this mark, wobbling back and forth over the starting point,
      // from 359 to 1, would count as a turn.
      if (!passed_180 && std::abs(a - 180) < 45) passed_180 = true;
      prev_angle = a;
    }
    return true;
  }
  if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
    has_reference = false;
    pedals_focus_ = false;
    g->release_focus(e.id);
  }
  return true;
}

// Turns the pedals with the finger, forwards only. The angle moved since the touch began is added
// to the rotation held then. Going from 350 to 10 is accepted as a step over the top and takes a
// new reference there; from 10 to 350 is a step back and is ignored.
bool BicycleControl::rotate_touch(const engine::TouchEvent& e) {
  auto g = items["pedals_group"];
  const double a = angle_of(e.x, e.y);
  if (e.phase == TouchPhase::began) {
    rot_start_angle_ = a;
    rot_start_rotation_ = rot_last_ = g->rotation;
    return true;
  }
  if (e.phase != TouchPhase::moved || !pedals_focus_) return true;
  const double cand = std::fmod(rot_start_rotation_ + (a - rot_start_angle_) + 720, 360);
  const double cur = rot_last_;
  if (cur > 270 && cand < 90) {
    g->rotation = rot_last_ = cand;
    rot_start_angle_ = a;
    rot_start_rotation_ = cand;
  } else if (cand > cur && !(cur < 90 && cand > 270)) {
    g->rotation = rot_last_ = cand;
  }
  return true;
}

void BicycleControl::shown(bool on) {
  start(on);
  if (!on) {
    // Stopping the frame step is not enough: the wander timer and the zone's tween run on their
    // own.
    cancel_timer("wander");
    cancel_transition("zone_move");
  }
}

void BicycleControl::destroy() {
  if (destroyed()) return;
  start(false);
  GymControl::destroy();
}

// ---- the half-ball ----

HalfballControl::HalfballControl(ControlParams p) : GymControl(std::move(p)) {
  image("progress_bar_yellow.png", 100, 30, "display", 0, band_y, "control");
  image("triangel_progres_bar.png", 24, 22, "display", 0, band_y + 15, "marker");
  auto handler = [this](GymButton& b, const engine::TouchEvent& e) {
    if (!enabled) return;
    if (e.phase == TouchPhase::began) {
      b.set_focus(e.id);
      b.show_pressed(true);
      // The release does not clear dir, so the ball keeps being pushed the same way until the
      // other button is pressed.
      dir = b.id == "left" ? -1 : 1;
    } else if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
      b.release_focus(e.id);
      b.show_pressed(false);
    }
    report(ControlEvent{"", e, b.id});
  };
  auto l = button("button_l", "left", "button_arrow_off.png", "button_arrow_on.png", 45, 45, -(W / 2 - 100), H / 2 - 50);
  auto r = button("button_r", "right", "button_arrow_off.png", "button_arrow_on.png", 45, 45, W / 2 - 100, H / 2 - 50);
  r->x_scale = -1;
  l->on_touch = r->on_touch = handler;
}

void HalfballControl::place() {
  put("control", 0, band_y);
  put("marker", std::nullopt, band_y + 15);
  put("button_l", -(W / 2 - 100), H / 2 - 50);
  put("button_r", W / 2 - 100, H / 2 - 50);
}

void HalfballControl::reset() {
  curr_angle = 0;
  speed = 0;
  count = 0;
  if (init_params.is_object() && init_params.contains("char_direction") && init_params["char_direction"].is_number()) {
    // The first push goes against char_direction: a positive value gives -1, and zero or a
    // negative value gives 1.
    dir = -init_params["char_direction"].get<double>() < 0 ? -1 : 1;
  } else {
    dir = rt().random()(0, 100) <= 50 ? 1 : -1;
  }
  items["marker"]->x = 0;
  enable(true);
  start(true);
}

void HalfballControl::start(bool on) {
  if (frame_listener_) rt().remove_stage(frame_listener_);
  frame_listener_ = 0;
  if (on) frame_listener_ = rt().on_stage(engine::Stage::enter_frame, guard([this](const engine::FrameInfo&) { frame(); }));
}

HalfballStep halfball_step(double tilt, double speed, double dir, double fps) {
  const double a = std::abs(tilt);
  double push = 0.35;
  if (speed != 0 && (speed > 0) == (dir > 0)) push = a > 5 ? 0.01 * a : 0.2;
  const double k = 30 / fps;
  // Speed is added once per frame, so the push scales with the square of the frame time: at 60
  // frames a second it is a quarter, and the tilt over a given time stays about the same.
  push *= k * k;
  HalfballStep r;
  r.speed = speed + dir * push;
  r.tilt = std::clamp(tilt + r.speed, -35.0, 35.0);
  if (std::abs(r.tilt) >= 35) {
    r.speed = 0;
    r.failed = true;
  }
  return r;
}

void HalfballControl::frame() {
  const auto step = halfball_step(curr_angle, speed, dir, frame_rate());
  speed = step.speed;
  const double tilt = step.tilt;
  const bool failed = step.failed;
  // A swing counts when the tilt changes sign between two frames; a frame that lands exactly on 0
  // does not count.
  if (curr_angle != 0 && tilt != 0 && (curr_angle > 0) != (tilt > 0)) {
    post_action("gym_effects_halfball");
    ++count;
  }
  curr_angle = tilt;
  items["marker"]->x = 6 * tilt;
  ControlEvent ev;
  ev.name = "enterFrame";
  ev.angle = tilt;
  // A failure is passed on in the event and the frame step keeps running; stopping or resetting is
  // left to the owner.
  ev.failed = failed;
  ev.count = count;
  report(ev);
}

void HalfballControl::shown(bool on) {
  if (on) {
    reset();
  } else {
    start(false);
  }
}

void HalfballControl::destroy() {
  if (destroyed()) return;
  start(false);
  GymControl::destroy();
}

// ---- makers ----

namespace {
template <class T>
std::shared_ptr<T> make(ControlParams p) {
  // Read before p is moved into the constructor. The insertion comes before the layout, which
  // needs the parent to find the control's origin.
  auto* group = p.group;
  auto c = std::make_shared<T>(std::move(p));
  if (group) group->insert(c);
  // Laid out in the view now and after each change of the window's shape, also while the pet
  // trains.
  c->lay_out();
  // The follower holds the control weakly, so it does not keep a discarded one alive.
  window_edges::follow(c, [w = std::weak_ptr<T>(c)] {
    if (auto s = w.lock()) s->lay_out();
  });
  return c;
}
}  // namespace

std::shared_ptr<SquatControl> new_squat_control(ControlParams p) {
  auto c = make<SquatControl>(std::move(p));
  // The slide follows the layout because its distance comes from H, and it is started here because
  // its guarded callbacks belong to a finished object held by a shared pointer.
  c->show(true);
  return c;
}

std::shared_ptr<HandWeightsControl> new_hand_weights_control(ControlParams p) {
  auto c = make<HandWeightsControl>(std::move(p));
  c->show(true);
  return c;
}

std::shared_ptr<BicycleControl> new_bicycle_control(ControlParams p) {
  auto c = make<BicycleControl>(std::move(p));
  c->show(true);
  return c;
}

std::shared_ptr<HalfballControl> new_halfball_control(ControlParams p) {
  auto c = make<HalfballControl>(std::move(p));
  c->show(true);
  return c;
}

}  // namespace game::gym_controls
