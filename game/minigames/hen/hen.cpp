/*
 * Runs a tapping game in which each tap pushes a hen's nesting clip a step further, and a clip
 * pushed to its end yields an egg and points. Creation builds the scene and starts a countdown;
 * its last step opens the hen to taps. From then on `progress`, a time within the clip, is shared
 * by the taps, which raise it, and the frame listener, which lets it sink once a pause in the
 * tapping has set the state to "egg_reverse". The pose and the hen's height are both derived from
 * it. Running out of time closes the taps and ends the scene after a delay.
 */
#include "game/minigames/hen/hen.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/text.hpp"
#include "engine/particles/kit.hpp"
#include "engine/particles/settings.hpp"
#include "game/character/lib_object_spine.hpp"
#include "game/core/globals.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_hen {

namespace {

namespace sk = engine::skeleton;
using Json = nlohmann::json;

constexpr const char* kScene = "minigame_hen";
constexpr const char* kPrefix = "MINIGAME HEN";
constexpr const char* kImages = "images/minigames/minigame_hen/";
constexpr const char* kSkeleton = "images/minigames/minigame_hen/spine_hen/hen_skeleton";
constexpr const char* kParts = "images/minigames/minigame_hen/spine_hen/";
constexpr const char* kHand = "images/music_room/ui/hand.png";
constexpr int kHands = 5;

constexpr minigame_scene::Kit mini{kPrefix, kImages};

// The table is read once and kept in the globals' module. `loaded` is set even when the read
// fails, so a missing file is reported once and not looked for at every call. A missing table or
// one that isn't an object becomes an empty object, which lets callers look up keys without
// checking.
const Json& table() {
  struct Table {
    bool loaded = false;
    Json doc;
  };
  auto& t = globals().module<Table>();
  if (!t.loaded) {
    auto doc = utils::loadTable("data/minigames/minigame_hen.json", utils::Base::resource);
    t.doc = doc && doc->is_object() ? *doc : Json::object();
    if (!doc) mini.debug("ERROR - data/minigames/minigame_hen.json is missing; the hen plays with her defaults");
    t.loaded = true;
  }
  return t.doc;
}

}  // namespace

// Tells how much of the hen's rest is left, counted from the stamp lay_egg stores under
// "cow_sleep"; without a numeric stamp there is no rest. With a timeout of 43200, an egg laid 3600
// ago leaves 39600, and one laid 50000 ago leaves 0. The inner max keeps the clamp's upper bound
// from dropping below its lower one, which std::clamp doesn't allow.
double rest_left(double now) {
  const double timeout = game::constants::num("milking_timeout", 43200);
  const Json* last = lib_stats::get_game_data("cow_sleep", true);
  if (!last || !last->is_number()) return 0;
  // A last egg ahead of the clock (a clock set back) asks for no more than one full rest.
  return std::clamp(timeout - (now - last->get<double>()), 0.0, std::max(0.0, timeout));
}

// Fills the cached values once, starting from the defaults in Constants. An entry that is missing
// or of the wrong type is passed over silently and its default stays, so one bad entry doesn't
// spoil the others.
const Constants& constants() {
  struct Cached {
    bool loaded = false;
    Constants c;
  };
  auto& k = globals().module<Cached>();
  if (k.loaded) return k.c;
  const Json& c = table().value("constants", Json::object());
  auto num = [&](const char* key, double& out) {
    if (c.contains(key) && c[key].is_number()) out = c[key].get<double>();
  };
  // Both numbers of a range are taken or neither, so a half-valid entry can't combine a new lower
  // bound with a default upper one.
  auto pair = [&](const char* key, double& a, double& b) {
    if (c.contains(key) && c[key].is_array() && c[key].size() == 2 && c[key][0].is_number() && c[key][1].is_number()) {
      a = c[key][0].get<double>();
      b = c[key][1].get<double>();
    }
  };
  Constants& o = k.c;
  num("play_length", o.play_length);
  // A list in the table replaces the default list as a whole, and entries that aren't integers are
  // dropped. An empty list is allowed: the play then starts right after the first delay.
  if (c.contains("countdown") && c["countdown"].is_array()) {
    o.countdown.clear();
    for (const auto& v : c["countdown"])
      if (v.is_number_integer()) o.countdown.push_back(v.get<int>());
  }
  num("countdown_first_delay", o.countdown_first_delay);
  num("countdown_step", o.countdown_step);
  num("countdown_text_size", o.countdown_text_size);
  num("egg_score", o.egg_score);
  num("push_step", o.push_step);
  num("sink_step", o.sink_step);
  num("sink_delay", o.sink_delay);
  num("idle_clock", o.idle_clock);
  pair("push_sound_window", o.push_window_from, o.push_window_to);
  num("push_sound_pause", o.push_sound_pause);
  pair("cluck_pause", o.cluck_pause_min, o.cluck_pause_max);
  num("end_delay", o.end_delay);
  k.loaded = true;
  return o;
}

// ---- the game ----

MinigameHen::MinigameHen() { name = kScene; }

void MinigameHen::create() {
  // Every sound is read now: read at its first play, a cluck would hold up the frame of a tap.
  for (const auto& name : sound_names()) sounds::load_sound(name);
  build_scene();
  listen_frames(true);
  timers.set("countdown", lib_object::timers().after(constants().countdown_first_delay,
                                                     guard([this](const engine::TimerEvent&) { start_countdown(0); })));
}

void MinigameHen::build_scene() {
  const auto b = minigame_scene::screen_bounds();
  for (const char* l : {"back", "middle", "front", "effects"}) add_layer(l);
  nest_x_ = b.cx;
  nest_y_ = b.cy + 93;
  auto put = [&](const std::string& key, const std::string& file, double w, double h, const std::string& layer, double x,
                 double y) {
    // Each picture is entered in its layer and in `items` under the same key; play_hint and
    // lay_egg later find the nest and the egg by these keys.
    auto img = std::make_shared<engine::display::Image>(mini.img(file), w, h);
    img->name = key;
    img->x = x;
    img->y = y;
    layers[layer]->insert(img);
    items[key] = img;
    return img;
  };
  put("bg", "bg", 704, 360, "back", b.cx, b.cy);
  put("nest_back", "nest_back", 207, 93, "back", nest_x_, nest_y_);
  put("nest_shadow", "nest_shadow", 207, 52, "back", nest_x_, nest_y_ + 20);
  // The egg goes into the middle layer before the hen, so she covers it, and the nest's front goes
  // into a later layer and covers her.
  put("egg", "egg", 77, 94, "middle", nest_x_, nest_y_ - 50);

  // The hen: a group holding her skeleton, so the whole figure takes the taps.
  auto figure = lib_object::new_object();
  figure->name = "hen";
  figure->x = nest_x_;
  // rest_y is the height of the hen with no progress. lift() computes every later height from it,
  // so whatever moves the hen for good has to move rest_y too.
  figure->y = rest_y = nest_y_ - 18;
  layers["middle"]->insert(figure);
  hen = figure;
  items["hen"] = figure;
  sk::SkeletonDataPtr data;
  if (auto doc = lib_object_spine::data_module(kSkeleton)) data = sk::SkeletonData::read(*doc, 0.25);
  if (data) {
    skeleton = std::make_shared<sk::Skeleton>(data, kParts);
    skeleton->group()->name = "hen_skeleton";
    figure->insert(skeleton->group());
    clips = std::make_shared<sk::AnimationState>(data);
    if (auto nesting = data->find_animation("nesting")) clip_length = nesting->duration;
    // A draw from 1 to 3 has to be 3, so she is awake in one game out of three. Both clips loop
    // and are driven by the idle branch of frame().
    const bool awake = rt().random()(1, 3) > 2;
    clips->set_animation(0, awake ? "idle" : "sleeping", true);
    // Posing her with no time passed gives the skeleton the clip's first pose before any frame has
    // run.
    clips->update(0);
    clips->apply(*skeleton);
    skeleton->update_world_transform();
  } else {
    mini.debug("ERROR - the hen has no skeleton");
  }
  // Without a skeleton or its "nesting" clip the game still works on this length. With a length of
  // 0, each tap would reach the end at once and lay an egg.
  if (clip_length <= 0) clip_length = 1.5;
  // The listener hangs on the hen, which the game owns. A shared pointer captured here would close
  // a circle of ownership and keep the game alive.
  std::weak_ptr<Node> self = weak_from_this();
  figure->add_touch_listener([this, self](const engine::TouchEvent& e) {
    auto alive = self.lock();
    if (alive && !destroyed() && e.phase == engine::TouchPhase::began && touchable && !timed_out && !paused) tap();
    return true;
  });
  put("nest_front", "nest_front", 207, 93, "front", nest_x_, nest_y_);

  for (int i = 1; i <= kHands; ++i) {
    auto hand = std::make_shared<engine::display::Image>(kHand, 27, 34.5);
    hand->name = "hand_" + std::to_string(i);
    hand->is_visible = false;
    layers["effects"]->insert(hand);
    items[hand->name] = hand;
  }
  minigame_scene::follow_view(shared_from_this(), b, [this](const auto& was, const auto& now) { follow_window(was, now); });
}

// Called when the window changes shape. Everything in the layers moves with the view's middle, and
// the stored nest position and rest height shift by the same amount: if the centre drops by 20, so
// does rest_y. Otherwise the next lift() would put the hen back at her old height.
void MinigameHen::follow_window(const minigame_scene::ScreenBounds& was, const minigame_scene::ScreenBounds& now) {
  const double dx = now.cx - was.cx, dy = now.cy - was.cy;
  nest_x_ += dx;
  nest_y_ += dy;
  rest_y += dy;  // the hen's lift is measured from it, as in a game opened at this shape
  window_edges::Objects field;
  for (const auto& [key, layer] : layers)
    if (layer)
      for (const auto& n : layer->children()) field.middle.push_back(n);
  window_edges::move_with(field, {was.left, was.top, was.right, was.bottom}, {now.left, now.top, now.right, now.bottom});
}

// Skipping paused frames freezes both the idle clip and the sinking of progress.
void MinigameHen::listen_frames(bool on) {
  minigame_scene::listen_frame(*this, frame_listener_, on, [this](const engine::FrameInfo& f) {
    if (!paused) frame(f.delta_ms);
  });
}

// Shows entry i and books the call for i + 1. The previous number is removed before the end is
// checked, so the last one goes too: for a list of 3, 2, 1 the call with i = 3 removes
// "countdown_1" and starts the play.
void MinigameHen::start_countdown(std::size_t i) {
  timers.erase("countdown");
  const auto& k = constants();
  if (i > 0) destroy_item("countdown_" + std::to_string(k.countdown[i - 1]));
  if (i >= k.countdown.size()) return start_play();
  const auto b = minigame_scene::screen_bounds();
  const std::string key = "countdown_" + std::to_string(k.countdown[i]);
  // White digits over the white egg: a dark ring of copies around them keeps them readable.
  auto number = std::make_shared<engine::display::Group>();
  number->name = key;
  const std::string font = utils::text_field(globals().curr_lang, "font_name");
  // The ring's offset grows with the text but never falls below 1: a size of 60 gives 3, a size of
  // 10 gives 1.
  const double ring = std::max(1.0, k.countdown_text_size / 20);
  auto digit = [&](double dx, double dy, engine::display::Color c) {
    auto t = std::make_shared<engine::display::Text>(std::to_string(k.countdown[i]), font, k.countdown_text_size);
    t->x = dx * ring;
    t->y = dy * ring;
    t->color = c;
    number->insert(t);
  };
  for (auto [dx, dy] : {std::pair{1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}})
    digit(dx, dy, {0.196f, 0.125f, 0.094f, 1});  // the house outline colour
  // The white digit is inserted last so that it lies on top of its eight dark copies.
  digit(0, 0, {1, 1, 1, 1});
  number->x = b.cx;
  number->y = b.cy;
  layers["effects"]->insert(number);
  items[key] = number;
  ui_effects::BounceParams p;
  p.times = {125, 75, 75, 75};
  p.scales = {1.15, 0.9, 1.05, 1};
  p.start_scale_x = p.start_scale_y = 0.0001;
  ui_effects::bounce(number, p);
  sound("ant_timer");
  timers.set("countdown",
             lib_object::timers().after(k.countdown_step, guard([this, i](const engine::TimerEvent&) { start_countdown(i + 1); })));
}

// The hen takes no taps until this point, so tapping during the countdown has no effect.
void MinigameHen::start_play() {
  touchable = true;
  if (auto u = ui.lock()) u->set_progress_bar(constants().play_length);
  play_hint();
  mini.debug("play starts");
}

// Shows the hands one after another, climbing in a zigzag that narrows: hand 1 stands 33 to the
// right and 50 above the nest, hand 2 is 26 to the left and 70 above, hand 5 is 5 to the right and
// 130 above. They start 150 apart and each shrinks and grows for 200, so neighbours overlap
// briefly.
void MinigameHen::play_hint() {
  auto back = items["nest_back"];
  for (int i = 1; i <= kHands; ++i) {
    auto hand = items["hand_" + std::to_string(i)];
    const double side = i % 2 == 0 ? -1 : 1;
    hand->x = back->x + side * (40 - 7 * i);
    hand->y = back->y - (30 + 20 * i);
    hand->x_scale = hand->y_scale = 1;
    const std::string key = "hint_" + std::to_string(i);
    timers.set(key, lib_object::timers().after(150.0 * i, guard([this, hand, key](const engine::TimerEvent&) {
                                                 timers.erase(key);
                                                 hand->is_visible = true;
                                                 engine::tween::Params shrink(100);
                                                 shrink.on_complete = guard([this, hand, key] {
                                                   engine::tween::Params grow(100);
                                                   grow.on_complete = [hand] { hand->is_visible = false; };
                                                   // The growing leg takes the key of the finished
                                                   // shrinking one, so `transitions` holds one entry
                                                   // per hand.
                                                   transitions.set(key, lib_object::tweens().to(hand, {{"xScale", 1}, {"yScale", 1}}, grow));
                                                 });
                                                 transitions.set(key, lib_object::tweens().to(hand, {{"xScale", 0.75}, {"yScale", 0.75}}, shrink));
                                               })));
  }
}

// Puts the current clip at a given time instead of letting it run; update(0) adds no time of its
// own. Without a skeleton it does nothing, while progress and eggs go on counting.
void MinigameHen::set_clip_time(double t) {
  if (!clips || !skeleton) return;
  auto entry = clips->current(0);
  if (!entry) return;
  entry->set_time(std::max(0.0, t));
  clips->update(0);
  clips->apply(*skeleton);
  skeleton->update_world_transform();
}

// Turns progress into a height above rest_y. The divisor depends on rest_y as well: at 255, a full
// clip lifts her by 100 * 100 / 225, about 44, and half a clip by about 22.
void MinigameHen::lift() {
  const double percent = clip_length > 0 ? progress * 100 / clip_length : 0;
  hen->y = rest_y - 100 * percent / (rest_y - 30);
}

void MinigameHen::tap() {
  const auto& k = constants();
  // set_clip_time() works on whichever clip is current, so the first tap from idle must switch to
  // "nesting". A tap while she sinks finds it still current and pushes on from the progress that
  // is left.
  if (hen_state == "idle" && clips) clips->set_animation(0, "nesting", false);
  hen_state = "egg_forward";
  // The egg comes with the tap that would reach the clip's end: at a length of 1.5 and a step of
  // 0.5 that is the third. The tiny tolerance keeps the rounding of repeated additions from
  // demanding one tap more.
  if (progress + k.push_step >= clip_length - 1e-9) {
    hen_state = "idle";
    set_clip_time(0);
    push_armed = false;
    progress = 0;
    lay_egg();
  } else {
    progress += k.push_step;
    set_clip_time(progress);
    lift();
    // The window is tested one push ahead of the current progress, as a share of the clip, with
    // its upper end excluded. push_armed allows one push sound per climb and is cleared by an egg
    // or when sinking begins; push_pause_ sets a least distance between two sounds and is cleared
    // only by its timer.
    const double at = (progress + k.push_step) / clip_length;
    if (!push_armed && !push_pause_ && at >= k.push_window_from && at < k.push_window_to) {
      sound("hen_push");
      push_armed = true;
      push_pause_ = true;
      timers.set("push_pause", lib_object::timers().after(k.push_sound_pause, guard([this](const engine::TimerEvent&) {
                                                           timers.erase("push_pause");
                                                           push_pause_ = false;
                                                         })));
    }
  }
  // Clucks have a pause of their own, so one can sound together with a push. The first tap clucks
  // at once; later ones stay silent until a random wait, drawn anew after each cluck, has passed.
  if (!cluck_pause_) {
    sound(cluck_sound(static_cast<int>(rt().random()(1, kClucks))));
    cluck_pause_ = true;
    const double wait = static_cast<double>(rt().random()(static_cast<long long>(k.cluck_pause_min),
                                                          static_cast<long long>(k.cluck_pause_max)));
    timers.set("cluck_pause", lib_object::timers().after(wait, guard([this](const engine::TimerEvent&) {
                                                            timers.erase("cluck_pause");
                                                            cluck_pause_ = false;
                                                          })));
  }
  burst("feathers", hen->x, hen->y - 75);
  // Each tap restarts this delay, so she begins to sink only once the tapping has stopped for its
  // full length.
  cancel_timer("sink_delay");
  timers.set("sink_delay", lib_object::timers().after(k.sink_delay, guard([this](const engine::TimerEvent&) {
                                                        timers.erase("sink_delay");
                                                        hen_state = "egg_reverse";
                                                        push_armed = false;
                                                      })));
}

// Idle clips run on the scaled frame time, while sinking takes one sink_step per call. In
// "egg_forward" nothing happens here, because the pose then changes only with taps.
void MinigameHen::frame(double delta_ms) {
  const auto& k = constants();
  if (hen_state == "idle") {
    if (clips && skeleton) {
      clips->update(delta_ms * k.idle_clock);
      clips->apply(*skeleton);
      skeleton->update_world_transform();
    }
  } else if (hen_state == "egg_reverse") {
    progress -= k.sink_step;
    if (progress <= 0) {
      // What the last step took beyond zero goes into the idle clip: from 0.02 a step of 0.05
      // leaves 0.03, and the clip starts there. The new clip has to be set first, since
      // set_clip_time() acts on the current one.
      const double overshoot = -progress;
      hen_state = "idle";
      progress = 0;
      if (clips) {
        clips->set_animation(0, "idle", true);
        set_clip_time(overshoot);
      }
    } else {
      set_clip_time(progress);
    }
    lift();
  }
}

// Sends a copy of the nest's egg to the upper right while the nest's own egg stays. The running
// number makes each key unique, so several eggs can be in the air at once without sharing an item
// or a transition.
void MinigameHen::lay_egg() {
  const int n = ++eggs_laid;
  auto nest_egg = items["egg"];
  const std::string key = "laid_egg_" + std::to_string(n);
  auto egg = std::make_shared<engine::display::Image>(mini.img("egg"), 77, 94);
  egg->name = key;
  egg->x = nest_egg->x;
  egg->y = nest_egg->y;
  egg->x_scale = egg->y_scale = 0.01;
  layers["effects"]->insert(egg);
  items[key] = egg;
  burst("stars", nest_egg->x, nest_egg->y);
  sound("hen_egg_done");
  // This stamp is what rest_left() measures from; each further egg moves it forward, so the rest
  // counts from the last one.
  lib_stats::set_game_data("cow_sleep", std::floor(lib_stats::now()), true);
  rt().bus().post("daily_challenge", Json{{"task", "collect_egg"}});
  mini.debug("egg " + std::to_string(n));
  const auto b = minigame_scene::screen_bounds();
  // Raised at laying and lowered on landing, flying_ is the number of eggs whose points haven't
  // been shown yet.
  ++flying_;
  engine::tween::Params grow(50, "outElastic");
  grow.on_complete = guard([this, egg, key, n, b] {
    sound("hen_egg_fly");
    engine::tween::Params fly(250, "inSine");
    fly.on_complete = guard([this, key, n] {
      destroy_item(key);
      transitions.erase(key);
      --flying_;
      // The total is worked out from the egg's own number rather than added up: at 10 points per
      // egg, the third one sets 30 and passes 10 as the gain.
      if (auto u = ui.lock()) u->set_score_text(n * constants().egg_score, std::nullopt, constants().egg_score);
    });
    transitions.set(key, lib_object::tweens().to(egg, {{"x", b.right - 75}, {"y", b.top + 20}, {"xScale", 0.1}, {"yScale", 0.1}}, fly));
  });
  transitions.set(key, lib_object::tweens().to(egg, {{"xScale", 1}, {"yScale", 1}}, grow));
}

// The emitter is built from the table at its first use and found again by name afterwards. A key
// missing from the table gives an emitter with no types attached, and types without a name are
// skipped.
void MinigameHen::burst(const std::string& key, double x, double y) {
  auto& kit = engine::particles::Kit::global(rt());
  const Json& spec = table().value(key, Json::object());
  const std::string emitter = spec.value("emitter", "E_HEN_" + key);
  if (!kit.has_emitter(emitter)) {
    kit.create_emitter(emitter, x, y);
    kit.set_group(emitter, layers["effects"]);
    const Json types = spec.value("types", Json::array());
    for (const auto& t : types) {
      const std::string type = t.value("name", "");
      if (type.empty()) continue;
      engine::particles::Settings s;
      const Json settings = t.value("settings", Json::object());
      for (const auto& [name, v] : settings.items()) engine::particles::set_setting(s, name, v);
      kit.create_type(type, s);
      kit.attach(emitter, type, spec.value("rate", 15.0), spec.value("duration", 100.0), spec.value("delay", 0.0));
    }
  }
  kit.set_position(emitter, x, y);
  // Stopping first makes a burst begin anew when taps come faster than the last one ends.
  kit.stop(emitter);
  kit.start(emitter);
}

// create() preloads exactly this list, so a sound newly played through sound() belongs here too.
std::vector<std::string> MinigameHen::sound_names() {
  std::vector<std::string> names{"ant_timer", "hen_push", "hen_egg_done", "hen_egg_fly"};
  for (int i = 1; i <= kClucks; ++i) names.push_back(cluck_sound(i));
  return names;
}

std::string MinigameHen::cluck_sound(int i) { return "hen_cluck_" + std::to_string(i); }

void MinigameHen::sound(const std::string& name) {
  sounds_played.push_back(name);
  // The record keeps the newest 64 names; the 65th pushes out the oldest.
  if (sounds_played.size() > 64) sounds_played.erase(sounds_played.begin());
  sounds::play_sound(name);
}

void MinigameHen::pause_callback() {
  mini.toggle_pause(*this, paused);
}

// Taps are closed by two flags: start_play() could set touchable again, but timed_out stays set.
// Frames keep running during the delay, so the hen can still sink and eggs in the air can land.
void MinigameHen::death_callback() {
  touchable = false;
  timed_out = true;
  minigame_scene::end_after(*this, "end", constants().end_delay);
}

// The frame listener goes first, so no frame runs on a released skeleton, and the early return
// makes a second call harmless.
void MinigameHen::destroy() {
  if (destroyed()) return;
  listen_frames(false);
  clips.reset();
  skeleton.reset();
  hen.reset();
  LibObject::destroy();
}

MinigameHenPtr new_minigame_hen() {
  auto h = std::make_shared<MinigameHen>();
  // Building has to wait until a shared pointer owns the game, because build_scene() uses
  // weak_from_this() and shared_from_this(), which don't work inside a constructor.
  h->create();
  return h;
}

// ---- the scene ----

void register_scene(engine::scene::SceneManager& composer) {
  // The hen plays with her defaults when her table is missing, and never continues; the eggs
  // of a visit count for the scene's achievement.
  composer.register_scene(kScene, [] {
    return std::make_shared<minigame_scene::SimpleGameScene<MinigameHen>>(
        "hen_bg_music", [] { return new_minigame_hen(); }, nullptr, kPrefix, &MinigameHen::eggs_laid);
  });
}

}  // namespace game::minigame_hen
