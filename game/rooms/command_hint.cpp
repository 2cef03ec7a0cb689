/*
 * Turns one row of the trick table into a small tree of drawings and keeps them moving with tweens
 * and timers. new_command_hint builds the tap drawing and a swipe or bark drawing, files them by
 * name in the hint's items and then calls start_hint, whose timers look them up by those names on
 * each round. The animations keep their tweens in named slots of transitions; each one cancels its
 * slots and resets what it moves first, so it can be started again while an earlier run is
 * unfinished.
 */
#include "game/rooms/command_hint.hpp"

#include <cmath>

#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/small_props.hpp"

namespace game::home_lib_inventory {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Gives only the image path and size; callers add position, rotation and anchor to the returned
// object before building the image.
Json hint_image(const std::string& file, double w, double h) {
  return Json{{"image", std::string(kHintImages) + file}, {"width", w}, {"height", h}};
}

// The hand's corners during a press.
const engine::tween::Props kPressCorners = {{"path.x1", 2},  {"path.y1", 1},  {"path.x2", -2}, {"path.y2", -3},
                                            {"path.x3", 2},  {"path.y3", -3}, {"path.x4", -2}, {"path.y4", 1}};
// Holds the same eight keys as kPressCorners. A cancelled press leaves the corners wherever they
// were, so a new animation writes these zeros before it starts.
const engine::tween::Props kRestCorners = {{"path.x1", 0}, {"path.y1", 0}, {"path.x2", 0}, {"path.y2", 0},
                                           {"path.x3", 0}, {"path.y3", 0}, {"path.x4", 0}, {"path.y4", 0}};

// There and back within one run of the tween.
double there_and_back(double t, double d, double b, double c) {
  // u is the share of the run that has passed. Turning from 0 to -5 over 500 ms gives -2.5 at 125
  // ms, -5 at 250 ms and 0 again at 500 ms. A zero duration counts as finished and yields the
  // start value b, without dividing by zero.
  const double u = d > 0 ? t / d : 1;
  return b + c * (u < 0.5 ? 2 * u : 2 - 2 * u);
}

struct Click {
  double x, y, rotation;
};
// Centres and turns in degrees of the click marks. tap_hint and show_tap both count to five, so a
// change in the number of entries must be made there too.
constexpr Click kClicks[] = {{4, -42, 0}, {35, -16, 80}, {29, 27, 120}, {-26, 34, -120}, {-29, -15, -75}};

// Kept as a module of the globals, so the table is read once for as long as they live.
struct CommandsTable {
  bool loaded = false;
  Json rows = Json::array();
};

}  // namespace

const Json& school_commands() {
  auto& t = globals().module<CommandsTable>();
  if (!t.loaded) {
    // Set before the load, so a missing or malformed file is logged once and not tried again;
    // later calls return the empty list.
    t.loaded = true;
    auto doc = utils::loadTable("data/school_commands.json", utils::Base::resource);
    if (doc && doc->is_array())
      t.rows = *doc;
    else
      log("ERROR - data/school_commands.json is missing or not a list: no trick hints");
  }
  return t.rows;
}

// ---- drawings ----

void HintDrawing::show_tap() {
  // Each mark starts squashed at 0.5 by 0.2, grows from 150 to 250 ms, waits, then fades from 350
  // to 450 ms. That ends inside one 500 ms press, so a repeat finds the marks free again.
  auto& tw = lib_object::tweens();
  for (int i = 1; i <= 5; ++i) {
    const std::string key = "click_" + std::to_string(i);
    cancel_transition(key);
    auto mark = items.count(key) ? items[key] : nullptr;
    if (!mark) continue;
    mark->x_scale = 0.5;
    mark->y_scale = 0.2;
    engine::tween::Params grow(100);
    grow.delay = 150;
    // The callback holds the mark weakly, so a pending tween callback does not keep a removed mark
    // alive.
    std::weak_ptr<Node> wm = mark;
    grow.on_complete = guard([this, wm, key] {
      auto m = wm.lock();
      if (!m) return;
      engine::tween::Params fade(100);
      fade.delay = 100;
      fade.on_complete = guard([this, key] { transitions.erase(key); });
      // The fade takes over the slot of the finished growth, so one cancel by key stops the mark
      // in either stage.
      transitions.set(key, lib_object::tweens().to(m, {{"alpha", 0}}, fade));
    });
    transitions.set(key, tw.to(mark, {{"xScale", 1}, {"yScale", 1}, {"alpha", 1}}, grow));
  }
}

// Shared by the single and the double tap. The hand fades in over 100 ms, does one 500 ms dip for
// each press and fades out from hide_after_ms on, independently of the press count; callers must
// match the two.
void HintDrawing::press(int presses, double hide_after_ms) {
  auto hand = items.count("hand") ? items["hand"] : nullptr;
  for (const char* slot : {"hand", "hand_path", "hand_show", "hand_hide"}) cancel_transition(std::string(slot));
  if (!hand) return;
  auto& tw = lib_object::tweens();
  hand->alpha = 0;
  hand->rotation = 0;
  for (const auto& [k, v] : kRestCorners) hand->set_number(k, v);
  transitions.set("hand_show", tw.to(hand, {{"alpha", 1}}, engine::tween::Params(100)));
  engine::tween::Params hide(150);
  hide.delay = hide_after_ms;
  transitions.set("hand_hide", tw.to(hand, {{"alpha", 0}}, hide));
  engine::tween::Params turn(500);
  turn.easing_fn = there_and_back;
  turn.iterations = presses;
  // on_start covers the first press and on_repeat the ones after it, so two presses show the click
  // marks twice.
  turn.on_start = guard([this] { show_tap(); });
  turn.on_repeat = guard([this] { show_tap(); });
  transitions.set("hand", tw.to(hand, {{"rotation", -5}}, turn));
  engine::tween::Params corners(500);
  corners.easing_fn = there_and_back;
  corners.iterations = presses;
  // The same duration, easing and iterations as the turn keep the bending corners in step with it.
  transitions.set("hand_path", tw.to(hand, kPressCorners, corners));
}

void HintDrawing::tap() { press(1, 450); }

// Two presses last 1000 ms. The fade starts at 950 and ends at 1100 ms, before start_hint's second
// drawing begins at 1300 ms.
void HintDrawing::double_tap() { press(2, 950); }

void HintDrawing::swipe() {
  auto hand = items.count("hand") ? items["hand"] : nullptr;
  for (const char* slot : {"hand_rotate", "hand_move", "hand_path", "hand_show", "hand_hide"})
    cancel_transition(std::string(slot));
  if (!hand) return;
  auto& tw = lib_object::tweens();
  for (const auto& [k, v] : kRestCorners) hand->set_number(k, v);
  // The previous swipe left the hand at the far end of its stroke, so it is put back before it
  // shows again.
  hand->x = start_x;
  hand->y = start_y;
  hand->alpha = 0;
  hand->rotation = 0;
  // The arrow turned by r points at the screen angle r + 90 (clockwise from the right).
  const double a = (rotation_deg + 90) * kPi / 180;
  transitions.set("hand_show", tw.to(hand, {{"alpha", 1}}, engine::tween::Params(100)));
  transitions.set("hand_rotate", tw.to(hand, {{"rotation", -5}}, engine::tween::Params(500)));
  engine::tween::Params move(500);
  move.delay = 400;
  // The stroke is 65 units long and runs from 400 to 900 ms. With a rotation of 315 the angle is
  // 405 degrees, the same as 45, so the hand moves about 46 right and 46 down.
  transitions.set("hand_move", tw.to(hand, {{"x", start_x + 65 * std::cos(a)}, {"y", start_y + 65 * std::sin(a)}}, move));
  engine::tween::Params hide(150);
  hide.delay = 750;
  // Fades from 750 to 900 ms, so the hand vanishes over the last part of the stroke and is gone as
  // it ends.
  transitions.set("hand_hide", tw.to(hand, {{"alpha", 0}}, hide));
  // No there-and-back easing here: the corners stay pressed during the stroke and are only reset
  // by the next swipe.
  transitions.set("hand_path", tw.to(hand, kPressCorners, engine::tween::Params(500)));
}

// ---- the hint ----

HintDrawingPtr CommandHint::tap_hint() {
  auto d = std::make_shared<HintDrawing>();
  // Mirrors the whole drawing, so the positions below are given as they stand before the flip.
  d->x_scale = -1;
  add_named_image(*d, "tolvy", hint_image("tolvy_sketch.png", 63, 84), d.get());
  for (int i = 0; i < 5; ++i) {
    const auto& c = kClicks[i];
    Json spec = hint_image("tolvy_click.png", 20, 15);
    // Anchored at its bottom edge without moving on the screen: the half height along its turn.
    const double r = c.rotation * kPi / 180;
    // 7.5 is half the mark's height of 15. The mark at (35, -16) turned by 80 degrees gets its
    // anchor at about (27.6, -14.7).
    spec["x"] = c.x - 7.5 * std::sin(r);
    spec["y"] = c.y + 7.5 * std::cos(r);
    spec["rotation"] = c.rotation;
    spec["anchor_y"] = 1;
    if (auto mark = add_named_image(*d, "click_" + std::to_string(i + 1), spec, d.get())) mark->alpha = 0;
  }
  Json hand = hint_image("hand.png", 30, 38);
  hand["x"] = 20;
  hand["y"] = 30;
  hand["anchor_y"] = 1;
  if (auto h = add_named_image(*d, "hand", hand, d.get())) h->alpha = 0;
  d->start_x = 20;
  d->start_y = 30;
  return d;
}

HintDrawingPtr CommandHint::new_swipe_hint(double rotation) {
  auto d = std::make_shared<HintDrawing>();
  d->rotation_deg = rotation;
  Json line = hint_image("arow_2.png", 25, 91);
  line["rotation"] = rotation;
  add_named_image(*d, "line", line, d.get());
  // The fingertip (7 left of and 15 above the hand image's centre) on the arrow's tail (25
  // above the arrow's centre before turning).
  const double r = rotation * kPi / 180;
  // Unturned, the tail lies at (0, -25) and the hand starts at (7, 9). The 19 added to y is half
  // the hand's height of 38, because the image is anchored at its bottom edge and not at its
  // centre.
  d->start_x = 25 * std::sin(r) + 7;
  d->start_y = -25 * std::cos(r) + 15 + 19;
  Json hand = hint_image("hand.png", 30, 38);
  hand["x"] = d->start_x;
  hand["y"] = d->start_y;
  hand["anchor_y"] = 1;
  if (auto h = add_named_image(*d, "hand", hand, d.get())) h->alpha = 0;
  return d;
}

// Cancelling the old timer first means a second call restarts the cycle instead of running two at
// once.
void CommandHint::start_hint() {
  cancel_timer("hint");
  auto fire = guard([this](const engine::TimerEvent&) {
    if (auto t = std::dynamic_pointer_cast<HintDrawing>(items.count("tap_hint") ? items["tap_hint"] : nullptr))
      t->double_tap();
    cancel_timer("swipe");
    // The second drawing starts 200 ms after the double tap has faded. A swipe is over at 2200 ms
    // and a bark's tap at 1900 ms, both before the next round at 2500 ms.
    timers.set("swipe", lib_object::timers().after(1300, guard([this](const engine::TimerEvent&) {
                                                    timers.erase("swipe");
                                                    auto get = [this](const char* k) {
                                                      return std::dynamic_pointer_cast<HintDrawing>(
                                                          items.count(k) ? items[k] : nullptr);
                                                    };
                                                    if (auto s = get("swipe_hint"))
                                                      s->swipe();
                                                    else if (auto b = get("bark_hint"))
                                                      b->tap();
                                                  })));
  });
  // Fires at once, then every 2500 ms.
  fire(engine::TimerEvent{});
  timers.set("hint", lib_object::timers().after(2500, fire, 0));
}

CommandHintPtr new_command_hint(Json params, engine::display::Group* group) {
  auto h = std::make_shared<CommandHint>();
  // Anything but an object is replaced by an empty one, so the lookups below find no drawings and
  // fall back to their defaults.
  h->params = params.is_object() ? params : Json::object();
  const Json data = h->params.value("data", Json::object());
  // Each drawing goes both into the display group and into items; start_hint finds it only through
  // the latter.
  auto insert = [&](const char* key, const HintDrawingPtr& d, double x, double y) {
    d->name = key;
    d->x = x;
    d->y = y;
    h->insert(d);
    h->items[key] = d;
  };
  if (data.contains("tap") && data["tap"].is_object()) insert("tap_hint", h->tap_hint(), utils::number_field(data["tap"], "x", 0), -10);
  // An arrow takes precedence: a row with both an arrow and a bark gets only the swipe drawing.
  if (data.contains("arrow") && data["arrow"].is_object()) {
    const Json& a = data["arrow"];
    insert("swipe_hint", h->new_swipe_hint(utils::number_field(a, "rotation", 0)), utils::number_field(a, "x", 0),
           -15 + utils::number_field(a, "y", 0));
  } else if (data.contains("bark") && data["bark"].is_object()) {
    insert("bark_hint", h->tap_hint(), utils::number_field(data["bark"], "x", 0), -10);
  }
  // Must come after the inserts, because the first double tap runs during this call and looks for
  // tap_hint in items.
  h->start_hint();
  for (const char* key : {"sketch", "number"})
    if (data.contains(key) && data[key].is_object()) add_named_image(*h, key, data[key], h.get());
  h->x = utils::number_field(h->params, "x", 0);
  h->y = utils::number_field(h->params, "y", 0);
  if (group) group->insert(h);
  return h;
}

}  // namespace game::home_lib_inventory
