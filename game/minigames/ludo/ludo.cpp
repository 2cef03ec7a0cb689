// Ludo's game object: the board with its figures, the rules' steps on screen (choosable
// figures pulsing, walks square by square, captures, the home column), the computer players'
// timing, and the wheel die.
#include "game/minigames/ludo/ludo.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/sprite.hpp"
#include "engine/display/stage.hpp"
#include "game/core/globals.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/ui_effects.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/sound/sounds.hpp"

namespace game::minigame_ludo {

namespace {

constexpr const char* kImages = "images/minigames/minigame_ludo/";
constexpr const char* kPrefix = "MINIGAME LUDO";
constexpr double kFigureScale = 0.8;
constexpr double kPi = 3.14159265358979323846;

constexpr minigame_scene::Kit mini{kPrefix, kImages};
std::string image(const std::string& n) { return std::string(kImages) + n; }

// Screen degrees (clockwise from +x, 0 to 360) from a to b.
double screen_angle(const Point& a, const Point& b) { return mod360(std::atan2(b.y - a.y, b.x - a.x) * 180 / kPi); }

// A position above kColumnBase counts along the seat's own home column, so kColumnBase + 1 is
// end_path[0]. Any lower position is a square looked up on the shared board, where the seat plays
// no part.
Point place_of(const Board& board, int seat, int position) {
  if (position > kColumnBase) {
    const Point& p = board.seat(seat).end_path[position - kColumnBase - 1];
    return MinigameLudo::get_coordinates(p.x, p.y);
  }
  const Point& p = board.square(position);
  return MinigameLudo::get_coordinates(p.x, p.y);
}

}  // namespace

// ---- the game object ----

MinigameLudo::MinigameLudo() { name = "minigame_ludo"; }

MinigameLudoPtr new_minigame_ludo() {
  auto g = std::make_shared<MinigameLudo>();
  g->create();
  return g;
}

// The name is recorded before the sound is played, so sounds_played keeps the order of the calls.
void MinigameLudo::sound(const std::string& n) {
  sounds_played.push_back(n);
  sounds::play_sound(n);
}

// The key joins seat and number with no separator: seat 2, figure 3 is "figure_23". It has to
// match the name given in make_figures. The result is null when the key is absent or the item is
// no LibObject, so callers test it before use.
std::shared_ptr<lib_object::LibObject> MinigameLudo::figure_object(int seat, int number) const {
  auto it = items.find("figure_" + std::to_string(seat) + std::to_string(number));
  return it == items.end() ? nullptr : std::dynamic_pointer_cast<lib_object::LibObject>(it->second);
}

// Reads rules.figures and the seats' layout, so the rules must have been started first. Each
// figure is placed on its start square at resting scale and filed under its name for
// figure_object.
void MinigameLudo::make_figures() {
  const Board& board = rules.board_of();
  const Json sequences = sprite_sheets_def::getLudoPlayerSequences();
  const auto sheet = engine::display::ImageSheet::make(image("ludo_dog.png"), sprite_sheets_def::getLudoCharacterData());
  for (const Figure& f : rules.figures) {
    auto fig = lib_object::new_object();
    fig->name = "figure_" + std::to_string(f.seat) + std::to_string(f.number);
    auto shadow = std::make_shared<engine::display::Image>(image("ludo_shadow.png"), 25, 25);
    shadow->name = "shadow";
    fig->insert(shadow);
    fig->items["shadow"] = shadow;
    // Seats count from 1 and the array from 0. When the sheet definitions hold no entry for this
    // seat, the sprite gets an empty list of sequences and the index is not read.
    const Json seq = sequences.is_array() && sequences.size() >= std::size_t(f.seat) ? sequences[f.seat - 1] : Json::array();
    auto dog = std::make_shared<engine::display::Sprite>(sheet, seq);
    dog->name = "dog";
    dog->set_sequence("home");
    dog->play();
    fig->insert(dog);
    fig->items["sprite"] = dog;
    const Point p = board.seat(f.seat).start_path[f.number - 1];
    const Point c = get_coordinates(p.x, p.y);
    fig->x = c.x;
    fig->y = c.y;
    fig->rotation = board.seat(f.seat).start_rot;
    fig->x_scale = fig->y_scale = kFigureScale;
    // Seat and number are copied because the touch handler outlives this loop. It keeps no Figure
    // pointer; on_figure_touch looks the figure up again at the time of the touch.
    const int seat = f.seat, number = f.number;
    auto touched = guard([this, seat, number](const engine::TouchEvent& e) {
      if (e.phase == engine::TouchPhase::began) on_figure_touch(seat, number);
    });
    fig->add_touch_listener([touched](const engine::TouchEvent& e) {
      touched(e);
      return true;
    });
    layers["figures_layer"]->insert(fig);
    items[fig->name] = fig;
  }
}

// The order matters: rules.start comes before make_figures, which loops over the rules' figures,
// and the die takes the seat's colour before a roll can begin. Without a die the figures are still
// laid out, but no turn starts.
void MinigameLudo::start() {
  game_mode = "game";
  paused = false;
  rules.start(rules.settings);
  mini.debug("start with " + std::to_string(rules.players_data.size()) + " players");
  make_figures();
  if (!dice) return;
  dice->set_dice_color(rules.current_player);
  if (rules.person_on_turn()) {
    dice->can_roll = true;
  } else {
    dice->can_roll = false;
    ai_logic("roll");
  }
}

// The turn loop. "dice_rolled" either offers figures and returns, leaving the turn to wait for a
// touch or the computer's timer, or goes straight to "next_move" when nothing can move. After a
// walk, landed sends "next_move" itself. Other words do nothing.
void MinigameLudo::game_logic(const std::string& what) {
  if (what == "dice_rolled") {
    const std::vector<int> movable = rules.dice_rolled();
    if (!movable.empty()) {
      if (rules.person_on_turn())
        for (int n : movable) add_can_move(true, n);
      else
        ai_logic("move", movable);
      return;
    }
    game_logic("next_move");
    return;
  }
  if (what != "next_move") return;
  if (rules.game_over) {
    show_game_over();
    return;
  }
  // rules.next_move() stands first in the condition so that the rules advance even without a die.
  // Only a true result recolours the die, but the right to roll or the computer's timer is set up
  // again in both cases.
  if (rules.next_move() && dice) dice->set_dice_color(rules.current_player);
  if (!dice) return;
  if (rules.person_on_turn()) {
    dice->can_roll = true;
  } else {
    dice->can_roll = false;
    ai_logic("roll");
  }
}

// Switching on marks and pulses the one figure named. Switching off ignores the number and goes
// through all the current player's figures, so it must run while rules.current_player is still the
// one who was choosing.
void MinigameLudo::add_can_move(bool on, int number) {
  if (on) {
    auto f = figure_object(rules.current_player, number);
    if (!f) return;
    f->props["can_move"] = true;
    can_touch_figures_ = true;
    ui_effects::BounceParams p;
    p.name = "transition";
    // The last two scales are equal, so each 550 ms round ends with a 250 ms rest at the normal
    // size.
    p.scales = {0.9, 0.8, 0.8};
    p.times = {150, 150, 250};
    p.loop = true;
    ui_effects::bounce(f, p);
    return;
  }
  can_touch_figures_ = false;
  for (int n = 1; n <= rules.difficulty_count; ++n) {
    auto f = figure_object(rules.current_player, n);
    if (!f || !f->props.value("can_move", false)) continue;
    f->props["can_move"] = false;
    ui_effects::BounceParams stop;
    stop.name = "transition";
    stop.action = "stop";
    ui_effects::bounce(f, stop);
    // The pulse may be stopped halfway, so the resting scale is put back by hand.
    f->x_scale = f->y_scale = kFigureScale;
  }
}

// Grows to 0.95 and settles at the resting scale, taking twice ms in all. It uses the same
// "transition" name as the choosable pulse.
void MinigameLudo::bounce_figure(const NodePtr& figure, double ms) {
  ui_effects::BounceParams p;
  p.name = "transition";
  p.scales = {0.95, kFigureScale};
  p.times = {ms, ms};
  ui_effects::bounce(figure, p);
}

// Both a person's touch and the computer's choice come through here. The can_move flag admits only
// offered figures, and walking_ turns away a second choice until landed clears it.
void MinigameLudo::on_figure_touch(int seat, int number) {
  auto fig = figure_object(seat, number);
  Figure* f = rules.figure(seat, number);
  if (!fig || !f || paused || walking_ || !fig->props.value("can_move", false)) return;
  walking_ = true;
  layers["figures_layer"]->to_front(fig.get());
  // Must come after the can_move test, since it clears that flag, and before bounce_figure, whose
  // animation shares the name stopped here.
  add_can_move(false);
  auto dog = std::dynamic_pointer_cast<engine::display::Sprite>(fig->items["sprite"]);
  if (dog) {
    dog->set_sequence("walk");
    dog->play();
  }
  const Board& board = rules.board_of();
  const Seat& s = board.seat(seat);
  // Leaving the start is one 250 ms slide to the seat's start square, without the step timer. The
  // bounce takes 240 ms, so it is over just before landed runs.
  if (f->state == FigureState::home_start) {
    bounce_figure(fig, 120);
    const Point to = place_of(board, seat, s.start_coord);
    engine::tween::Params p(250, "inOutSine");
    p.on_complete = guard([this, seat, number, start = s.start_coord] {
      sound("ludo_move");
      landed(seat, number, start);
    });
    transitions.set("figure_move_transition",
                    lib_object::tweens().to(fig, {{"x", to.x}, {"y", to.y}, {"rotation", s.first_rot}}, p));
    return;
  }
  Walk w = rules.walk(*f);
  if (w.steps.empty()) {
    walking_ = false;
    return;
  }
  auto steps = std::make_shared<std::vector<int>>(w.steps);
  // One tick per square, with e.count starting at 1. For three steps, the ticks at 150, 300 and
  // 450 ms pass indexes 0, 1 and 2. The shared pointer keeps the list alive after this method
  // returns.
  timers.set("figure_move_timer",
             lib_object::timers().after(
                 150, guard([this, seat, number, steps](const engine::TimerEvent& e) {
                   walk_step(seat, number, *steps, static_cast<std::size_t>(e.count - 1));
                 }),
                 static_cast<int>(steps->size())));
}

// Moves the figure one square. The slide lasts 125 ms and the bounce 120 ms, both shorter than the
// 150 ms between ticks, so a step is meant to finish before the next begins.
void MinigameLudo::walk_step(int seat, int number, std::vector<int> steps, std::size_t i) {
  auto fig = figure_object(seat, number);
  Figure* f = rules.figure(seat, number);
  if (!fig || !f || i >= steps.size()) return;
  const Board& board = rules.board_of();
  const Seat& s = board.seat(seat);
  const int position = steps[i];
  // The state changes on the first square of the home column, before the last step hands the
  // figure to rules.land.
  if (position > kColumnBase && f->state == FigureState::play_field) f->state = FigureState::end_field;
  const Point target = place_of(board, seat, position);
  double facing = fig->rotation;
  // On the shared track the figure turns, while sliding, towards the place after this one, so it
  // already faces the corner when it arrives. For the turn into the column the direction runs from
  // end_coord to the first column square. Inside the column the rotation stays as it is.
  if (position <= kColumnBase) {
    const auto next = next_place(s, position);
    Point from = target, to = target;
    if (next && *next > kColumnBase) {
      from = place_of(board, seat, s.end_coord);
      to = place_of(board, seat, kColumnBase + 1);
    } else if (next) {
      to = place_of(board, seat, *next);
    }
    // A heading to the right measures 0 and gives rotation 90; straight down measures 90 and gives
    // 180.
    facing = screen_angle(from, to) + 90;
    // Avoids turning the long way round. With rotation 90 and facing 440, the gap is 350; facing
    // becomes 80, and the figure turns 10 degrees back rather than 350 forward.
    if (std::fabs(facing - fig->rotation) > 180) {
      facing = mod360(facing);
      fig->rotation = mod360(fig->rotation);
    }
  }
  bounce_figure(fig, 60);
  const bool last = i + 1 == steps.size();
  engine::tween::Params p(125, "inOutSine");
  p.on_complete = guard([this, seat, number, position, last] {
    sound("ludo_move");
    if (last) landed(seat, number, position);
  });
  transitions.set("figure_move_transition",
                  lib_object::tweens().to(fig, {{"x", target.x}, {"y", target.y}, {"rotation", facing}}, p));
}

// Ends a move, whether a walk or the slide out of the start. The rules settle the landing first,
// then the screen follows: captured figures go back, finished ones turn to their end rotation, and
// the turn passes on.
void MinigameLudo::landed(int seat, int number, int position) {
  Figure* f = rules.figure(seat, number);
  auto fig = figure_object(seat, number);
  if (!f || !fig) return;
  timers.erase("figure_move_timer");
  transitions.erase("figure_move_transition");
  const auto landing = rules.land(*f, position);
  check_for_eat(landing.captured);
  const Board& board = rules.board_of();
  for (std::size_t k = 0; k < landing.finished.size(); ++k) {
    auto done = figure_object(seat, landing.finished[k]->number);
    if (!done) continue;
    done->rotation = board.seat(seat).end_rot;
    // Several figures may finish on one landing, but the home sound plays once.
    if (k == 0) sound("ludo_home");
    bounce_figure(done, 60);
  }
  if (landing.player_finished) sound("ludo_win");
  // Cleared before the turn moves on, because on_figure_touch refuses every choice while it is
  // set.
  walking_ = false;
  game_logic("next_move");
  if (auto dog = std::dynamic_pointer_cast<engine::display::Sprite>(fig->items["sprite"])) {
    dog->set_sequence("home");
    dog->play();
  }
}

// Captured figures don't walk back. Each jumps to its own start square at almost zero size, and
// the bounce then makes it grow there over 300 ms.
void MinigameLudo::check_for_eat(const std::vector<Figure*>& captured) {
  const Board& board = rules.board_of();
  for (Figure* c : captured) {
    sound("ludo_eaten_0" + std::to_string(rt().random()(1, 6)));
    auto fig = figure_object(c->seat, c->number);
    if (!fig) continue;
    const Point p = board.seat(c->seat).start_path[c->number - 1];
    const Point at = get_coordinates(p.x, p.y);
    fig->x = at.x;
    fig->y = at.y;
    fig->rotation = board.seat(c->seat).start_rot;
    fig->x_scale = fig->y_scale = 0.001;
    bounce_figure(fig, 150);
  }
}

// Both actions wait on a timer: 500 ms before a roll, 250 ms before a move. An empty list of
// movable figures starts nothing.
void MinigameLudo::ai_logic(const std::string& what, const std::vector<int>& movable) {
  if (what == "roll") {
    timers.set("ai_roll_delay", lib_object::timers().after(500, guard([this](const engine::TimerEvent&) {
                 timers.erase("ai_roll_delay");
                 if (dice) dice->roll_dice();
               })));
    return;
  }
  if (what != "move" || movable.empty()) return;
  // The list is captured by copy, since the caller's vector is gone by the time the timer fires.
  timers.set("ai_move_delay", lib_object::timers().after(250, guard([this, movable](const engine::TimerEvent&) {
               timers.erase("ai_move_delay");
               const int n = rules.ai_choose(movable, rt().random());
               // The computer's made-up touch: its figures were made choosable for it.
               if (auto f = figure_object(rules.current_player, n)) f->props["can_move"] = true;
               on_figure_touch(rules.current_player, n);
             })));
}

// A repeated value is ignored, so pausing and the cloud listener switch once per change. The wheel
// and the figures' touches read the paused flag directly.
void MinigameLudo::pause_callback(bool on) {
  if (on == paused) return;
  paused = on;
  pause(on);
  listen_clouds(!on);
}

// ---- the wheel die ----

Dice::Dice(MinigameLudo& game) : game_(&game) { name = "dice"; }

void Dice::build() {
  wheel = std::make_shared<engine::display::Image>(image("wheel_1.png"), 122, 122);
  wheel->name = "wheel";
  insert(wheel);
  items["wheel"] = wheel;
  for (int s = 1; s <= kSeats; ++s) {
    const Pointer& p = pointers()[s - 1];
    auto ptr = std::make_shared<engine::display::Image>(image("wheel_index" + std::to_string(s) + ".png"), 18, 42);
    ptr->name = "wheel_index_" + std::to_string(s);
    // The anchor lies 23% down the image, about 9.7 of its 42 units, and is placed on the seat's
    // pivot.
    ptr->anchor_y = 0.23;
    ptr->x = p.pivot.x;
    ptr->y = p.pivot.y;
    ptr->rotation = p.rest;
    // All pointers start hidden and tiny; set_dice_color reveals the one for the seat on turn.
    ptr->is_visible = false;
    ptr->x_scale = ptr->y_scale = 0.001;
    insert(ptr);
    items[ptr->name] = ptr;
    pointer.push_back(ptr);
  }
  middle_shine = std::make_shared<engine::display::Image>("images/minigames/minigame_bug_connect/bug_shine.png", 60, 60);
  middle_shine->name = "middle_shine";
  middle_shine->alpha = 0;
  middle_shine->blend = engine::display::BlendMode::add;
  insert(middle_shine);
  items["middle_shine"] = middle_shine;
  middle_number = std::make_shared<engine::display::Image>(image("dice1.png"), 30, 30);
  middle_number->name = "middle_number";
  middle_number->is_visible = false;
  insert(middle_number);
  items["middle_number"] = middle_number;
  auto touched = guard([this](const engine::TouchEvent& e) { on_touch(e); });
  wheel->add_touch_listener([touched](const engine::TouchEvent& e) {
    touched(e);
    return true;
  });
  minigame_scene::listen_frame(*this, frame_listener_, true, [this](const engine::FrameInfo&) { spin_wheel(); });
}

// The frame listener calls into this object, so it is stopped before the base class tears it down.
// A second call does nothing.
void Dice::destroy() {
  if (destroyed()) return;
  minigame_scene::stop_frame(frame_listener_);
  LibObject::destroy();
}

// Measured around the die's centre in content coordinates. Unlike screen_angle the result is not
// wrapped: it runs from -180 to 180 and jumps where the finger crosses the left side.
double Dice::finger_angle(const engine::TouchEvent& e) const {
  double cx = 0, cy = 0;
  local_to_content(0, 0, cx, cy);
  return std::atan2(e.y - cy, e.x - cx) * 180 / kPi;
}

// A press counts only while can_roll is set and a person is on turn. It takes the focus, and later
// phases are ignored without it. Any phase other than began or moved ends the hold and releases
// the wheel.
bool Dice::on_touch(const engine::TouchEvent& e) {
  if (game_->paused) return true;
  if (e.phase == engine::TouchPhase::began) {
    if (!can_roll || !game_->rules.person_on_turn()) return true;
    wheel->set_focus(e.id);
    focused_ = true;
    gesture.reset(model, finger_angle(e), e.time);
    wheel->rotation = model.rotation;
    if (prize_shown) show_prize(false);
    return true;
  }
  if (!focused_) return true;
  if (e.phase == engine::TouchPhase::moved) {
    gesture.move(model, finger_angle(e), e.time);
    wheel->rotation = model.rotation;
    return true;
  }
  wheel->release_focus(e.id);
  focused_ = false;
  // One release per turn: the wheel can't be grabbed again until game_logic allows a roll.
  can_roll = false;
  gesture.release(model, e.time, rt().random());
  return true;
}

// Only sets the speed. The turning happens in spin_wheel on the following frames, which does
// nothing while the speed is zero.
void Dice::roll_dice() {
  can_roll = false;
  if (prize_shown) show_prize(false);
  model.speed = computer_push(rt().random());
}

// Hands the die to a seat. The old pointer shrinks away only if another seat held it; a
// last_active of 0 means no seat has had it yet.
void Dice::set_dice_color(int seat) {
  if (last_active > 0 && last_active != seat) {
    auto old = pointer[last_active - 1];
    ui_effects::BounceParams out;
    out.name = "transition";
    out.scales = {1, 1.1, 0.001};
    out.times = {100, 125, 125};
    // Hidden only once the shrinking is over, or it would vanish at full size.
    out.callback = [old] { old->is_visible = false; };
    ui_effects::bounce(old, out);
    game_->sound("ludo_next");
  }
  auto now = pointer[seat - 1];
  now->is_visible = true;
  ui_effects::BounceParams in;
  in.name = "transition";
  // The new pointer stays tiny for the first 350 ms, exactly as long as the old one needs to
  // shrink (100 + 125 + 125), so they appear one after the other.
  in.scales = {0.001, 1.1, 1};
  in.times = {350, 125, 125};
  ui_effects::bounce(now, in);
  last_active = seat;
  model.hand_to(seat);
  // Read after hand_to, so that the image starts from the model's state for the new seat.
  now->rotation = model.pointer_rotation;
  // A colour change still waiting from an earlier call is dropped, so it can't paint the wheel for
  // the wrong seat.
  cancel_timer("wheel_change");
  timers.set("wheel_change", lib_object::timers().after(300, guard([this, seat](const engine::TimerEvent&) {
               timers.erase("wheel_change");
               if (auto w = std::dynamic_pointer_cast<engine::display::Image>(wheel))
                 w->file = image("wheel_" + std::to_string(seat) + ".png");
             })));
}

// Advances the model by one frame and copies its angles to the images. A face is present only when
// the spin has produced a result.
void Dice::spin_wheel() {
  if (game_->paused || !model.speed) return;
  const auto f = model.spin(rt().fps());
  wheel->rotation = model.rotation;
  pointer[model.seat - 1]->rotation = model.pointer_rotation;
  if (f.click_1) game_->sound("ludo_click_1");
  if (f.click_2) game_->sound("ludo_click_2");
  // Comes last, because show_prize runs the game logic, which can pass the die to another seat and
  // so change model.seat, used above as the pointer's index.
  if (f.face) show_prize(true, *f.face);
}

// The turn and both breathing animations are cancelled first in either case. Otherwise a running
// glow could light the shine again after it was switched off, or a second set could start on top.
void Dice::shine(bool on) {
  cancel_transition("shine_turn");
  for (const char* slot : {"shine_breath_scale", "shine_breath_alpha"}) lib_object::cancel_tween_slot(*middle_shine, slot);
  if (!on) {
    middle_shine->alpha = 0;
    return;
  }
  middle_shine->alpha = 0.5;
  middle_shine->x_scale = middle_shine->y_scale = 0.8;
  middle_shine->rotation = 0;
  engine::tween::Params turn(15000);
  turn.iterations = 0;
  transitions.set("shine_turn", lib_object::tweens().to(middle_shine, {{"rotation", 360}}, turn));
  ui_effects::BounceParams breath;
  breath.name = "shine_breath_scale";
  breath.scales = {0.9, 0.8};
  breath.times = {1000, 1000};
  breath.loop = true;
  ui_effects::bounce(middle_shine, breath);
  ui_effects::BounceAlphaParams glow;
  glow.name = "shine_breath_alpha";
  // Each loop ends at 0.5, the alpha set above, so the glow repeats without a jump; the scale does
  // the same with 0.8.
  glow.values = {0.2, 0.5};
  glow.times = {1000, 1000};
  glow.loop = true;
  ui_effects::bounce_alpha(middle_shine, glow);
}

// Showing a face also reports the roll to the rules and moves the turn on. Hiding only shrinks the
// number away and needs no face.
void Dice::show_prize(bool on, int face) {
  auto num = std::dynamic_pointer_cast<engine::display::Image>(middle_number);
  // A hide still under way has to be cancelled, or its completion would make the newly shown
  // number invisible.
  cancel_transition("number");
  if (!on) {
    prize_shown = false;
    shine(false);
    engine::tween::Params p(300, "inBack");
    p.on_complete = [num] { num->is_visible = false; };
    transitions.set("number", lib_object::tweens().to(num, {{"xScale", 0.01}, {"yScale", 0.01}}, p));
    return;
  }
  prize_shown = true;
  shine(true);
  game_->sound("ludo_cube_show");
  num->file = image("dice" + std::to_string(face) + ".png");
  num->is_visible = true;
  num->x_scale = num->y_scale = 0.01;
  transitions.set("number", lib_object::tweens().to(num, {{"xScale", 1}, {"yScale", 1}},
                                                     engine::tween::Params(1000, "outElastic")));
  mini.debug("rolled " + std::to_string(face));
  // Stored before "dice_rolled" is sent, as that call passes no face along. The logic runs at
  // once, while the number is still growing on screen.
  game_->rules.last_roll = face;
  game_->game_logic("dice_rolled");
}

}  // namespace game::minigame_ludo
