/*
 * Turns a map object into a cauldron that collects ingredients, matches them against recipes and
 * then either cooks a potion on a timer or blows up. New contents flow from add_ingredient()
 * through check_ingredients() to start_cooking() or a delayed explode(); finish_cooking() marks
 * the potion ready and collect() moves it into the stock. The fire gates this path: lighting it
 * resumes the countdown or sets off a failed mix, and putting it out banks the remaining time.
 * Contents, fire and timing are mirrored in stored game data, from which load() replays them after
 * the fire has been restored. Sounds follow the same flags, so state changes are followed by a
 * sound check.
 */
#include "game/land/brewing/cauldron.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/land/brewing/recipe_hint.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats.hpp"
#include "game/core/lib_overlay.hpp"

namespace game::land::brewing {

namespace {

using engine::tween::Params;
using engine::display::Node;
namespace ls = lib_stats;

const char* const kFire = "fire_loop";
const char* const kBoil[] = {"bubbling_01", "bubbling_02", "bubbling_03"};
const char* const kSteam = "potion_steam";
const char* const kSparkles = "potion_done_magic";
const double kRadius = 400;

// Whole seconds, so differences are whole too: a start at 100.9 read again at 102.1 gives 102 -
// 100 = 2.
double now_seconds() { return std::floor(rt().device_clock().seconds()); }

// A stored number; anything else counts as absent.
std::optional<double> stored(const char* key, bool own = true) {
  const Json* v = ls::get_game_data(key, own);
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

void store(const char* key, const Json& value) { ls::set_game_data(key, value, true); }

void post_action(const std::string& action) {
  rt().bus().post("stats_update", Json{{"action", action}, {"event_id", ls::kMainCharacter}});
}

}  // namespace

// Yields null both for a null object and for one whose behaviour is something other than a
// cauldron, so callers need a single test.
std::shared_ptr<Cauldron> cauldron_of(const MapObject* object) {
  return object ? std::dynamic_pointer_cast<Cauldron>(object->behaviour) : nullptr;
}

// The object and the world must already be held by shared pointers, or shared_from_this() throws.
// Both are kept as weak references because the object itself owns the cauldron through its
// behaviour; methods lock them and give up when they are gone.
Cauldron::Cauldron(World& world, MapObject& object)
    : self_(std::static_pointer_cast<MapObject>(object.shared_from_this())),
      world_(std::static_pointer_cast<World>(world.shared_from_this())) {
  std::vector<std::string> sounds = {kFire, kBoil[0], kBoil[1], kBoil[2], kSteam, kSparkles};
  loops_ = std::make_unique<DistanceLoop>(world_, object.idx, kRadius, sounds, 1);
  // The order of tests matters: the sparkle sound depends on a finished potion alone and must be
  // decided before the fire test, since a ready potion still sounds with the fire out. What
  // follows needs a burning fire.
  loops_->should_play = [this](const std::string& s) {
    if (!on_screen()) return false;
    if (s == kSparkles) return is_cooked;
    if (!is_burning) return false;
    if (s == kFire) return true;
    if (s == kSteam) return is_cooking;
    // The boil gets fuller with the contents, one loop per ingredient up to three: two ingredients
    // play bubbling_01 and bubbling_02, five play all three. Once the potion is cooked they fall
    // silent.
    const std::size_t k = std::min<std::size_t>(whats_cooking.size(), 3);
    for (std::size_t i = 0; i < 3; ++i)
      if (s == kBoil[i]) return !is_cooked && i < k;
    return false;
  };
}

Cauldron::~Cauldron() = default;

bool Cauldron::on_screen() const {
  auto o = self_.lock();
  return o && !o->destroyed() && o->is_visible;
}

// Posts the action only if the pet is at the table or on the floor. The start of cooking is also
// passed over while the world is walking.
void Cauldron::pet_reacts(const std::string& action) const {
  auto w = world_.lock();
  auto pet = w ? w->get_character() : nullptr;
  if (!pet) return;
  if (pet->current_state != "table" && pet->current_state != "floor") return;
  if (action == "potion_start_cooking" && w->is_walking) return;
  post_action(action);
}

// above_foot counts upwards while y grows downwards, hence the sign change: 90 becomes y = -90. A
// layer the object lacks gives a null group.
void Cauldron::run_preset(const std::string& preset, double above_foot, const std::string& layer, bool play, bool stop) {
  auto o = self_.lock();
  if (!o) return;
  lib_particles::Options p;
  p.x = 0;
  p.y = -above_foot;
  p.group = o->layers.count(layer) ? o->layers[layer] : nullptr;
  p.play = play;
  p.stop = stop;
  lib_particles::call(preset, p);
}

void Cauldron::bubbles(bool play, std::optional<int> kind, bool clear, bool stop) {
  auto o = self_.lock();
  if (!o) return;
  lib_particles::Options p;
  p.x = 0;
  p.y = -60;
  p.group = o->layers.count("main") ? o->layers["main"] : nullptr;
  p.particles_id = kind;
  p.clear = clear;
  p.stop = stop;
  p.play = play;
  lib_particles::cauldron_bubbles(p);
}

// Replaying saved contents passes through here repeatedly, so checks are held back while loading;
// add_cauldron_functions() makes one check at the end instead.
void Cauldron::check_sounds(std::optional<double> fade_ms) {
  if (is_loading) return;
  loops_->check(fade_ms);
}

// An id without an ingredient row leaves the contents, the stored list and the callback untouched.
// A valid one must join whats_cooking before the check, because check_recipe() is given no
// argument and has to find it there.
void Cauldron::add_ingredient(int id, const std::function<void()>& callback, bool silent) {
  if (!silent) run_preset("water_splash", 90, "main", true);
  const Ingredient* row = ingredient(id);
  if (!row) return;
  whats_cooking.push_back(id);
  check_ingredients(row, 0);
  store("cauldron", Json(whats_cooking));
  if (callback) callback();
  if (!silent) check_sounds();
}

// ing is the ingredient just added, or null when the fire was lit and the old contents are judged
// again. A failed mix over a cold hearth just sets gonna_blow; set_fire() calls back here once the
// fire burns, and then the explosion is scheduled. A result that is neither fail nor success just
// updates the bubbles and the hint.
void Cauldron::check_ingredients(const Ingredient* ing, double delay_ms) {
  Match m = check_recipe();
  auto o = self_.lock();
  if (!o) return;
  if (m.result == "fail") {
    gonna_blow = true;
    if (is_burning) {
      bubbles(false, std::nullopt, true, true);
      // A second wrong ingredient before the blast replaces the pending timer, so there is one
      // explosion and not two.
      o->cancel_timer("explosion");
      o->timers.set("explosion", lib_object::timers().after(delay_ms, o->guard([this](const engine::TimerEvent&) { explode(); })));
    } else {
      check_sounds();
    }
  } else if (m.result == "success") {
    if (ing) bubbles(is_burning, ing->particle_id);
    if (is_burning) run_preset("cauldron_foam", 93, "main", true);
    // A success must carry at least one candidate, as the first is taken unchecked. Passing true
    // does not by itself start the countdown: start_cooking() still looks at is_burning.
    start_cooking(m.candidates[0], true);
    pet_reacts("potion_start_cooking");
    check_sounds();
    m.candidates.clear();
  } else if (ing) {
    bubbles(is_burning, ing->particle_id);
  }
  recipe_hint(m);
}

void Cauldron::explode() {
  auto o = self_.lock();
  if (!o) return;
  sounds::play_sound("potion_explode");
  run_preset("cauldron_smoke", 80, "main", true);
  store("burned", 1);
  pet_reacts("potion_wrong_ingredient");
  burn();
  utils::logEvent("collect_potion", Json{{"cooked_potion", "burned"}});
  // The contents are emptied before the closing recipe_hint() call, which hides the hint when
  // nothing is in the cauldron.
  whats_cooking.clear();
  is_cooking = false;
  store("cauldron", Json::array());
  gonna_blow = false;
  check_sounds();
  recipe_hint();
}

void Cauldron::burn() {
  auto o = self_.lock();
  if (!o) return;
  // Fades left from an earlier explosion would keep pulling alpha down, so they are stopped before
  // the burn marks return to full. The marks then stay for 2 seconds and fade over 3.
  o->cancel_transition("unburn_back");
  o->cancel_transition("unburn_front");
  o->cancel_timer("unburn");
  for (const char* part : {"burn_back", "burn_front"})
    if (o->items.count(part)) o->items[part]->alpha = 1;
  o->timers.set("unburn", lib_object::timers().after(2000, o->guard([this](const engine::TimerEvent&) {
    auto me = self_.lock();
    if (!me) return;
    // Prefixing the part gives unburn_back and unburn_front, the names cancelled at the top of
    // burn(); the two must stay in step.
    for (const char* part : {"burn_back", "burn_front"})
      if (me->items.count(part))
        me->transitions.set(std::string("un") + part, lib_object::tweens().to(me->items[part], {{"alpha", 0}}, Params(3000, "outSine")));
  })));
}

// cauldron_tl holds the seconds left as of the moment cauldron_ts. With 60 left at 1000, a call at
// 1020 gives 60 - 20 = 40. Pausing stores 40 and clears the moment, so on resuming ts falls back
// to now, nothing is subtracted and 40 remain. With nothing stored, the recipe's full time
// applies.
void Cauldron::start_cooking(int recipe_index, bool running) {
  auto o = self_.lock();
  const Recipe* r = recipe(recipe_index);
  if (!o || !r) return;
  is_cooking = true;
  recipe_id = recipe_index;
  const double now = now_seconds();
  const double tl = stored("cauldron_tl").value_or(r->cook_time);
  const double ts = stored("cauldron_ts").value_or(now);
  // A clock set back (now before ts) or a stored time beyond the recipe's never stretches it.
  const double left = std::clamp(tl - (now - ts), 0.0, r->cook_time);
  if (running) {
    cook_time = left;
    recipe_hint(Match{"success", {}});
    // With the fire out and time left, neither timer nor stored time is set, so the countdown
    // waits for set_fire() to call again. With nothing left the potion finishes even without fire.
    if (is_burning || left == 0) {
      // Both values move together: a new moment with the old remainder would give back time
      // already cooked, and the reverse would subtract it twice.
      store("cauldron_ts", now);
      store("cauldron_tl", left);
      o->cancel_timer("finish_cooking");
      if (left == 0)
        finish_cooking();
      else
        o->timers.set("finish_cooking",
                      lib_object::timers().after(left * 1000, o->guard([this](const engine::TimerEvent&) { finish_cooking(); })));
    }
    return;
  }
  cook_time = left;
  recipe_hint(Match{"success", {}});
  o->cancel_timer("finish_cooking");
  // This value has no lower bound: 10 left at 100 and paused at 130 stores -20, which the clamp
  // turns into 0 at the next reading.
  store("cauldron_tl", std::min(tl - (now - ts), r->cook_time));
  store("cauldron_ts", nullptr);
}

void Cauldron::finish_cooking() {
  bubbles(false, std::nullopt, true, true);
  run_preset("cauldron_foam", 93, "main", false, true);
  if (on_screen()) run_preset("cauldron_sparkles", 80, "main", true);
  // recipe_id and the stored contents stay until collect(), which needs the recipe to know the
  // potion. A reload before that replays the contents and, with no time left, arrives here again.
  is_cooking = false;
  is_cooked = true;
  check_sounds();
  if (hint_ && hint_->mode != "done" && hint_->is_shown) hint_->set_mode("done");
}

// setting_fire stays true until an animation completes, so further calls during it are ignored.
// With dont_save the stored fire flag keeps its value, which lets hide_hook() put the fire out for
// the time off screen and show_hook() relight it.
void Cauldron::set_fire(bool on, bool instant, bool dont_save) {
  if (setting_fire) return;
  auto o = self_.lock();
  if (!o) return;
  setting_fire = true;
  auto fire = o->items.count("fire") ? o->items["fire"] : nullptr;
  bool animating = false;
  if (on && !is_burning && fire) {
    o->cancel_transition("fire");
    fire->is_visible = true;
    if (instant) {
      fire->x_scale = fire->y_scale = 1;
    } else {
      animating = true;
      Params p(300, "outSine");
      p.on_complete = o->guard([this] {
        setting_fire = false;
        show_hook(true);
        // Contents that failed over a cold hearth explode 500 ms after the flame has grown for 300
        // ms, about 0.8 seconds after the tap.
        check_ingredients(nullptr, 500);
      });
      o->transitions.set("fire", lib_object::tweens().to(fire, {{"xScale", 1}, {"yScale", 1}}, p));
    }
  } else if (!on && fire) {
    o->cancel_transition("fire");
    if (instant) {
      fire->is_visible = false;
    } else {
      animating = true;
      Params p(250, "inSine");
      std::weak_ptr<Node> wf = fire;
      p.on_complete = o->guard([this, wf] {
        if (auto f = wf.lock()) f->is_visible = false;
        setting_fire = false;
        hide_hook(true);
      });
      o->transitions.set("fire", lib_object::tweens().to(fire, {{"xScale", 0.01}, {"yScale", 0.01}}, p));
    }
  }
  if (!animating) setting_fire = false;
  // Must change before start_cooking(), which reads it to decide whether to schedule the finish,
  // and before the loops are applied, whose sound test reads it too.
  is_burning = on;
  if (!dont_save) ls::set_game_data("cauldron_fire", on ? 1 : 0, true);
  if (is_cooking && recipe_id) start_cooking(*recipe_id, on);
  loops_->apply(true);
  if (instant) {
    // The hooks are called with internal set, since an external call would come back into
    // set_fire(). In the animated case the completion handlers do this work.
    if (on) {
      show_hook(true);
      check_ingredients(nullptr, 0);
    } else {
      hide_hook(true);
    }
  }
}

// Wood toggles the fire in whatever state the brew is. Otherwise a finished potion is collected, a
// cooking one ignores the touch, and an idle cauldron hands the touch on to the potion tree.
void Cauldron::collect_potion(const std::string& part) {
  if (part == "wood") {
    set_fire(!is_burning);
    return;
  }
  if (is_cooked) {
    collect();
    return;
  }
  if (is_cooking) return;
  auto w = world_.lock();
  if (!w) return;
  auto tree = w->object("potion_tree");
  if (!tree) return;
  // The tree opens with the table and seats the pet; an open tree leads to the recipe book.
  const bool opened = tree->props.value("opened", false);
  auto& fns = world_functions();
  if (auto it = fns.find("setup_potion_cooking"); it != fns.end()) {
    engine::TouchEvent e = w->action_event;
    tree->touched_part = opened ? "recipe" : "door";
    w->action_part = tree->touched_part;
    it->second(*w, e);
  }
}

void Cauldron::collect() {
  auto o = self_.lock();
  if (!o || !recipe_id) return;
  const Recipe* r = recipe(*recipe_id);
  {
    // The potion leaves the cauldron and goes into the stock as one change; a write that
    // fails leaves it waiting in the cauldron.
    ls::Change change;
    store("cauldron_ts", nullptr);
    store("cauldron_tl", nullptr);
    store("cauldron", nullptr);
    if (r) ls::inc_food_qty(r->potion_id, 1);
    if (!change.commit()) return;
  }
  // Memory changes only after the commit succeeded. If it failed, is_cooked and recipe_id still
  // stand and the next touch can try again.
  is_cooked = false;
  is_cooking = false;
  recipe_id.reset();
  whats_cooking.clear();
  check_sounds();
  // The hint goes: it fades out and is destroyed; a hidden one waits for the next collection.
  if (hint_) {
    // There is one slot for an outgoing hint, so a predecessor still fading or waiting hidden is
    // destroyed first.
    if (old_hint_) old_hint_->destroy();
    old_hint_ = hint_;
    hint_.reset();
    o->items.erase("recipe_hint");
    o->items["old_recipe_hint"] = old_hint_;
    if (old_hint_->is_shown) {
      std::weak_ptr<Node> wh = old_hint_;
      old_hint_->show(false, false, [this, wh] {
        auto h = std::static_pointer_cast<RecipeHint>(wh.lock());
        // Another collection may have put a newer hint in the slot during the fade; comparing
        // keeps this handler from clearing that one.
        if (h && h == old_hint_) {
          old_hint_.reset();
          if (auto me = self_.lock()) me->items.erase("old_recipe_hint");
          h->destroy();
        }
      });
    }
  }
  if (globals().gamenetworks) globals().gamenetworks->increment_achievement("achievement_potion_master", 1);
  if (!r) return;
  const auto* def = items_def_food::get(r->potion_id);
  utils::logEvent("collect_potion", Json{{"cooked_potion", def ? def->name : std::to_string(r->potion_id)}});
  sounds::play_sound("present_find");
  fly_potion(r->potion_id);
  run_preset("cauldron_sparkles", 80, "main", false, true);
  run_preset("cauldron_collect", 90, "main", true);
}

// Animates the potion only; collect() has already added it to the stock. The image rises for 250
// ms, falls with bounces for 750 ms, waits 250 ms and flies to the corner in 250 ms. The sideways
// drift of 1000 ms spans exactly the rise and the fall. Steps are chained by completion handlers
// that look the image up weakly and end if it is gone.
void Cauldron::fly_potion(int potion_id) {
  auto o = self_.lock();
  const auto* def = items_def_food::get(potion_id);
  if (!o || !def) return;
  o->destroy_item("collect_potion");
  Json s = def->raw;
  if (!s.contains("width")) s["width"] = 30;
  if (!s.contains("height")) s["height"] = 40;
  auto front = o->layers.count("front") ? o->layers["front"] : nullptr;
  auto made = lib_object::LibObject::add_image(s, front ? front.get() : o.get());
  auto img = made.object;
  if (!img) return;
  img->name = "collect_potion";
  img->anchor_y = 1;
  img->y = -90;
  img->x_scale = img->y_scale = 0.25;
  o->items["collect_potion"] = img;
  auto& r = rt().random();
  const double tx = double(r(-50, 50));
  auto& tw = lib_object::tweens();
  o->transitions.set("potion_x", tw.to(img, {{"x", tx}}, Params(1000)));
  std::weak_ptr<Node> wi = img;
  Params rise(250, "outSine");
  rise.on_complete = o->guard([this, wi] {
    auto me = self_.lock();
    auto im = wi.lock();
    if (!me || !im) return;
    // The fall bounces: each time it turns from falling to rising it knocks.
    auto last = std::make_shared<double>(im->y);
    // Shared cells let the setter remember the previous position and direction from one tween step
    // to the next.
    auto falling = std::make_shared<bool>(true);
    engine::tween::FieldTarget t;
    t.key = im.get();
    t.owner = std::weak_ptr<const void>(std::static_pointer_cast<const void>(im));
    t.fields.push_back(engine::tween::Field{[wi] { auto i = wi.lock(); return i ? i->y : 0.0; },
                                            [wi, last, falling](double v) {
                                              auto i = wi.lock();
                                              if (!i) return;
                                              // Larger y is lower. Going from 5 to 8 is falling; a
                                              // following 6 is the first step up and knocks once,
                                              // and further upward steps stay silent until it has
                                              // fallen again.
                                              const bool down = v >= *last;
                                              if (*falling && !down) sounds::play_sound("present_fall");
                                              *falling = down;
                                              *last = v;
                                              i->y = v;
                                            },
                                            10});
    Params fall(750, "outBounce");
    fall.on_complete = me->guard([this, wi] {
      auto m2 = self_.lock();
      auto i2 = wi.lock();
      if (!m2 || !i2) return;
      double lx = 0, ly = 0;
      const double top = lib_overlay::visible_area().top, right = lib_overlay::visible_area().right;
      // The tween moves the image in its parent's coordinates, so the screen corner, 40 units in
      // from the right, is converted first.
      if (auto parent = i2->parent()) parent->content_to_local(right - 40, top, lx, ly);
      Params fly(250, "inSine");
      fly.delay = 250;
      // Runs after the delay, so the sound and dust come as the image leaves. The dust gets no
      // group here, so its point, 20 above the image's foot, is converted to content coordinates.
      fly.on_start = m2->guard([wi] {
        auto i3 = wi.lock();
        if (!i3) return;
        sounds::play_sound("present_pick");
        double cx = 0, cy = 0;
        i3->local_to_content(0, -20, cx, cy);
        lib_particles::Options p;
        p.x = cx;
        p.y = cy;
        p.play = true;
        lib_particles::dust(p);
        post_action("collect_cooked_potion_xp");
      });
      fly.on_complete = m2->guard([this] {
        if (auto m3 = self_.lock()) m3->destroy_item("collect_potion");
      });
      m2->transitions.set("potion_fly", lib_object::tweens().to(i2, {{"x", lx}, {"y", ly}}, fly));
    });
    me->transitions.set("potion_y", lib_object::tweens().to(t, fall));
  });
  o->transitions.set("potion_y", tw.to(img, {{"y", -120}, {"xScale", 1}, {"yScale", 1}}, rise));
}

// Ids that are not integers or have no ingredient row are dropped; duplicates are kept. The list
// is copied first because each replayed add_ingredient() stores its growing list under the same
// key.
void Cauldron::load() {
  std::vector<int> contents;
  if (const Json* c = ls::get_game_data("cauldron", true); c && c->is_array())
    for (const Json& id : *c)
      if (id.is_number_integer() && ingredient(id.get<int>())) contents.push_back(id.get<int>());
  Json& session = globals().session;
  // Json::value() throws on anything but an object, so the session is made one before the flag is
  // read.
  if (!session.is_object()) session = Json::object();
  if (!session.value("updated_cauldron_2021", false)) {
    // The emptied cauldron and the refund are stored as one change before the session
    // remembers the return, so a crash in between never refunds twice.
    {
      ls::Change change;
      store("cauldron", Json::array());
      for (int id : contents) ls::inc_ingredient_qty(id, 1, true);
      change.commit();
    }
    session["updated_cauldron_2021"] = true;
    utils::saveSession();
    // The ingredients have gone back to the stock, so they must not be replayed into the cauldron
    // as well.
    return;
  }
  for (int id : contents) add_ingredient(id, {}, true);
}

// Creates the hint on first use, taking the shared pointer from the object's behaviour, which must
// therefore be set already. Without a match just the visibility is refreshed; a failure updates
// the hint even when the cauldron is not shown.
void Cauldron::recipe_hint(const std::optional<Match>& match) {
  auto o = self_.lock();
  if (!o) return;
  if (!hint_) hint_ = new_recipe_hint(std::static_pointer_cast<Cauldron>(o->behaviour));
  if (!hint_) return;
  hint_->show(is_shown && !whats_cooking.empty());
  if (match && (is_shown || match->result == "fail")) hint_->update(match->result, match->candidates);
}

void Cauldron::show_hook(bool internal) {
  loops_->refresh_sound_volume();
  loops_->listen(true);
  // An unfinished mix bubbles too: two ingredients waiting for a third count, a cooked potion does
  // not.
  const bool holding = is_cooking || (!whats_cooking.empty() && !is_cooked);
  if (holding && is_burning) bubbles(true);
  if (is_cooking && is_burning) run_preset("cauldron_foam", 93, "main", true);
  if (!internal) {
    if (is_cooked) run_preset("cauldron_sparkles", 80, "main", true);
    // Relighting leads back here with internal set, and that second pass starts the bubbles and
    // foam, as is_burning is true by then.
    set_fire(stored("cauldron_fire", false).value_or(0) == 1, true);
  }
  check_sounds();
}

void Cauldron::hide_hook(bool internal) {
  loops_->listen(false);
  bubbles(false, std::nullopt, false, true);
  run_preset("cauldron_foam", 93, "main", false, true);
  if (!internal) {
    run_preset("cauldron_sparkles", 80, "main", false, true);
    // If a potion is cooking, this also banks its remaining time, so the countdown pauses while
    // the cauldron is hidden.
    set_fire(false, true, true);
  }
  check_sounds();
}

void Cauldron::on_destroy() {
  loops_->listen(false);
  loops_->stop();
  for (const char* preset : {"cauldron_bubbles", "cauldron_smoke", "cauldron_sparkles", "cauldron_collect", "water_splash", "dust",
                             "cauldron_foam"}) {
    lib_particles::Options p;
    p.destroy = true;
    lib_particles::call(preset, p);
  }
  if (orig_on_destroy) orig_on_destroy();
}

void add_cauldron_functions(World& world, MapObject& object) {
  auto c = std::make_shared<Cauldron>(world, object);
  // Must come before the fire and the contents are restored, as recipe_hint() fetches the cauldron
  // from here. The handlers below hold it weakly and do nothing once it is gone.
  object.behaviour = c;
  std::weak_ptr<Cauldron> wc = c;
  object.on_show = [wc] {
    if (auto me = wc.lock()) me->show_hook(false);
  };
  object.on_hide = [wc] {
    if (auto me = wc.lock()) me->hide_hook(false);
  };
  object.on_change_position = [wc](double) {
    if (auto me = wc.lock()) me->loops().apply();
  };
  // Saved before the handler is replaced; saved afterwards it would be the new handler, and
  // on_destroy() would call itself without end.
  c->orig_on_destroy = object.on_destroy;
  object.on_destroy = [wc] {
    if (auto me = wc.lock()) me->on_destroy();
  };
  if (auto fire = object.items.count("fire") ? object.items["fire"] : nullptr) {
    fire->is_visible = false;
    fire->x_scale = fire->y_scale = 0.01;
  }
  for (const char* part : {"burn_back", "burn_front"})
    if (object.items.count(part)) object.items[part]->alpha = 0;
  c->is_loading = true;
  // The fire comes first so that the replay knows whether it burns and can schedule the finish or
  // the explosion at once.
  c->set_fire(stored("cauldron_fire", false).value_or(0) == 1, true);
  c->load();
  c->is_loading = false;
  c->check_sounds();
}

}  // namespace game::land::brewing
