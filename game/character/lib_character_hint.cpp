/*
 * Shows the player which gesture to make: a hand that taps, taps twice or swipes over and over,
 * with a ring at each touch. Building a hint also starts it; the direction selects the gesture,
 * and a repeating timer replays it. The motions share one hand and keep their timers and
 * transitions in named slots, which are cancelled before being filled again, so two runs of the
 * same motion do not compete. The pet holds at most one hint, as its "swipe_hint" item.
 */
#include "game/character/lib_character_hint.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "game/character/lib_character.hpp"
#include "game/character/lib_character_internal.hpp"
#include "game/character/lib_character_speech.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/state/lib_stats.hpp"

namespace game::lib_character {

namespace {

constexpr const char* kCircleSheet = "images.interface.hint.hint_circle";
constexpr const char* kCircleImage = "images/interface/hint/tap_tap.png";
constexpr const char* kHandImage = "images/interface/hint/hand.png";
constexpr engine::display::Color kCircleTint{0.5137f, 0.3137f, 0.7412f, 1};
// The hand's corner offsets at rest, corners 1 to 4.
constexpr double kRestPath[8] = {-4, 2, 2, 1, -2, 1, 4, 2};
// The order must match kRestPath, since reset_hand pairs the two by index.
constexpr const char* kCorners[8] = {"path.x1", "path.y1", "path.x2", "path.y2",
                                     "path.x3", "path.y3", "path.x4", "path.y4"};
constexpr double kSwipeLength = 80;

// Corner offsets of zero show the picture undistorted; moving there from the rest offsets makes
// the hand look pressed down.
engine::tween::Props flat_corners() {
  engine::tween::Props p;
  for (const char* c : kCorners) p.emplace_back(c, 0);
  return p;
}

}  // namespace

HintPtr new_hint(const std::string& direction, int facing) {
  auto h = std::make_shared<Hint>();
  h->name = "swipe_hint";
  h->direction = direction;
  h->facing = facing < 0 ? -1 : 1;
  Json module = sprite_sheets_def::sprite_module(kCircleSheet);
  // Two rings let a second click start while the first is still playing.
  for (int i = 0; i < 2; ++i) {
    // Without the sheet the hint still works with the hand alone, and show_click skips a ring that
    // is null.
    if (!module.is_object() || !module.contains("sheet")) break;
    auto sheet = engine::display::ImageSheet::make(kCircleImage, module["sheet"]);
    auto c = std::make_shared<engine::display::Sprite>(sheet, module.value("sequenceData", Json::array()));
    c->name = "circle_" + std::to_string(i + 1);
    c->tint = kCircleTint;
    c->is_visible = false;  // shown while it plays
    // The sprite stores this listener, so a strong pointer to itself would keep it alive for good.
    std::weak_ptr<engine::display::Node> wc = c;
    c->add_sprite_listener([wc](const engine::display::SpriteEvent& e) {
      if (e.phase == engine::display::SpriteEvent::ended)
        if (auto n = wc.lock()) n->is_visible = false;
    });
    h->insert(c);
    h->items[c->name] = c;
    h->circles[i] = c;
  }
  if (!h->circles[0]) log_line(std::string("no sprite sheet module \"") + kCircleSheet + "\"; the hint shows no rings");
  // The hand starts transparent and is faded in by animate. Facing mirrors both scale and tilt:
  // -35 degrees for 1, and 35 for -1.
  Json spec{{"image", kHandImage}, {"width", 46}, {"height", 64}, {"anchor_x", 0.45}, {"anchor_y", 0.05},
            {"rotation", h->facing * -35}, {"scale_x", h->facing}, {"alpha", 0}};
  h->hand = lib_object::add_image(spec, h.get()).object;
  h->hand->name = "hand";
  h->items["hand"] = h->hand;
  h->reset_hand();
  h->animate();
  return h;
}

void Hint::reset_hand() {
  if (!hand) return;
  hand->x = 0;
  hand->y = 0;
  for (int i = 0; i < 8; ++i) hand->set_number(kCorners[i], kRestPath[i]);
}

// Plays the ring that was not used last, after the given delay in milliseconds.
void Hint::show_click(double delay) {
  last_circle_ = last_circle_ == 1 ? 2 : 1;
  const int n = last_circle_;
  const std::string slot = "circle_" + std::to_string(n);
  cancel_timer(slot);
  timers.set(slot, lib_object::timers().after(delay, guard([this, n, slot](const engine::TimerEvent&) {
    timers.erase(slot);
    auto& c = circles[n - 1];
    if (!c) return;
    c->is_visible = true;
    c->play();
  })));
}

// One tap: the looping easing flattens the hand and returns it to its rest corners within 500 ms,
// so no reset is needed. The slot is freed before on_complete runs, because that may start another
// press in the same slot.
void Hint::press(std::function<void()> on_complete) {
  show_click();
  cancel_transition("hand");
  engine::tween::Params p(500, "continuousLoop");
  p.on_complete = guard([this, on_complete] {
    transitions.erase("hand");
    if (on_complete) on_complete();
  });
  transitions.set("hand", lib_object::tweens().to(hand, flat_corners(), p));
}

// Three chained steps in the "swipe" slot: fade in until 250 ms, move until 750, fade out until
// 1000. Meanwhile the ring starts at 200 ms and the hand flattens from 150 to 400. The whole run
// fits into the 1250 ms between repeats.
void Hint::swipe(double tx, double ty) {
  show_click(200);
  cancel_transition("hand");
  engine::tween::Params flat(250);
  flat.delay = 150;
  transitions.set("hand", lib_object::tweens().to(hand, flat_corners(), flat));
  cancel_transition("swipe");
  engine::tween::Params show(250, "inSine");
  show.on_complete = guard([this, tx, ty] {
    engine::tween::Params move(500, "inSine");
    move.on_complete = guard([this] {
      engine::tween::Params hide(250, "outSine");
      hide.on_complete = guard([this] {
        transitions.erase("swipe");
        // The hand returns to its start only now, when it is invisible, so the jump back is not
        // seen.
        reset_hand();
      });
      transitions.set("swipe", lib_object::tweens().to(hand, {{"alpha", 0}}, hide));
    });
    transitions.set("swipe", lib_object::tweens().to(hand, {{"x", tx}, {"y", ty}}, move));
  });
  transitions.set("swipe", lib_object::tweens().to(hand, {{"alpha", 1}}, show));
}

void Hint::animate() {
  cancel_transition("show_hand");
  engine::tween::Params show(200, "inSine");
  show.delay = 250;
  transitions.set("show_hand", lib_object::tweens().to(hand, {{"alpha", 1}}, show));
  std::function<void()> gesture;
  double every = 1250;
  if (direction == "cc") {
    every = 1750;
    // The second press starts when the first ends, which takes 2 * 500 = 1000 ms and fits into the
    // longer 1750 ms interval.
    gesture = [this] { press(guard([this] { press(); })); };
  } else if (direction == "c") {
    gesture = [this] { press(); };
  } else {
    const auto& angles = speech_tables().hint_angles;
    auto it = angles.find(direction);
    // For a direction without an angle the hand still fades in but makes no gesture.
    if (it == angles.end()) return;
    // Table angles count from straight up: 90 becomes 0 and swipes to (80, 0), while 0 becomes -90
    // degrees and swipes to (0, -80).
    const double a = (it->second - 90) * M_PI / 180;
    gesture = [this, a] { swipe(kSwipeLength * std::cos(a), kSwipeLength * std::sin(a)); };
  }
  cancel_timer("press_hand");
  // Played once directly because the timer first fires only after a full interval.
  gesture();
  timers.set("press_hand", lib_object::timers().after(every, guard([gesture](const engine::TimerEvent&) { gesture(); }), 0));
}

// ---- on the pet ----

HintPtr Character::new_hint(const std::string& direction, int facing) {
  // The namespace is needed: a plain new_hint here would name this method and call itself without
  // end.
  return lib_character::new_hint(direction, facing);
}

// Only false has an effect; showing a hint takes the overload with a command index.
void Character::hint_command(bool on) {
  if (!on) destroy_item("swipe_hint");
}

void Character::hint_command(int index) {
  destroy_item("swipe_hint");
  // A walking pet gets no new hint, but the old one is already removed by then.
  if (is_walking) return;
  std::string dir;
  // Index 10 stands for the double tap and is not looked up among the swipe directions. For the
  // others the table is searched backwards, from index to direction, and an index without a match
  // shows no hint.
  if (index == 10) {
    dir = "cc";
  } else {
    for (const auto& [d, i] : speech_tables().swipe_directions)
      if (i == index) dir = d;
  }
  if (dir.empty()) return;
  // The hint is a child of the pet, so a flipped pet would mirror the hand; facing -1 mirrors it
  // once more and cancels that out.
  auto h = new_hint(dir, x_scale < 0 ? -1 : 1);
  h->y = -70;
  insert(h);
  items["swipe_hint"] = h;
  if (dir == "cc") remove_hint_command_on_touch = true;
}

}  // namespace game::lib_character
