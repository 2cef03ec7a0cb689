// The sauna's carried tools: the ladle in its water bucket and the two aroma oils pour on the
// stones (steam, fog, the pet's reaction); the brush, the towel and the birch whisk care for the
// two dogs. All of them are carried with the pool's shared carrying and fly back when let go.
#include <algorithm>
#include <cmath>

#include "engine/audio/audio.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/sprite.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/sound/sounds.hpp"
#include "game/spa/spa_pool.hpp"
#include "game/spa/spa_sauna.hpp"

namespace game::spa {

using engine::TouchEvent;
using engine::TouchPhase;
using engine::display::Image;

namespace {
constexpr const char* kSauna = "images/spa/sauna/";
double num(const Json& j, const char* k, double f) { return utils::number_field(j, k, f); }
double at(const Json& j, const char* k, std::size_t i, double f) { return utils::number_at(j, k, i, f); }
// Falls back to one static empty object, so the returned reference stays valid and a lookup in a
// missing section yields the caller's coded default.
const Json& tools() {
  static const Json empty = Json::object();
  const Json& d = sauna_data();
  return d.contains("tools") && d["tools"].is_object() ? d["tools"] : empty;
}
const Json& tool_sec(const char* k) {
  static const Json empty = Json::object();
  const Json& t = tools();
  return t.contains(k) && t[k].is_object() ? t[k] : empty;
}
NodePtr picture(engine::display::Group& layer, const std::string& name, const std::string& file, double w, double h, double x = 0,
                double y = 0) {
  auto img = std::make_shared<Image>(std::string(kSauna) + file, w, h);
  img->name = name;
  img->x = x;
  img->y = y;
  layer.insert(img);
  return img;
}
// Gives null when the created object is not a sprite, which is why users of a tool's `look` test
// it first. Autoplay is off, so `show` decides when it runs.
std::shared_ptr<engine::display::Sprite> sprite(engine::display::Group& into, const std::string& file, const std::string& sheet, double w,
                                                double h) {
  Json look{{"image", std::string(kSauna) + file}, {"sprite_data", sheet}, {"no_autoplay", true}, {"width", w}, {"height", h}};
  return std::dynamic_pointer_cast<engine::display::Sprite>(lib_object::LibObject::add_image(look, &into).object);
}
// Can be called on every move event: the sequence is set only when it differs and play starts only
// from a pause, so a running animation is not restarted.
void show(const std::shared_ptr<engine::display::Sprite>& s, const std::string& seq, bool play) {
  if (!s) return;
  if (s->sequence_name() != seq) s->set_sequence(seq);
  if (play && !s->is_playing()) s->play();
  if (!play) s->pause();
}
// Channel 0 means no sound. It is cleared through the reference, so a second call does nothing and
// a later pour can start a new sound.
void fade_out(int& channel, double ms = 200) {
  if (channel && sounds::audio()) sounds::audio()->fade_out(channel, ms);
  channel = 0;
}

// A pour zone: inside the inner rectangle starts pouring, outside the outer one stops it.
struct Zone {
  double in[4], out[4];  // x from, x to, y from, y to, relative to the stones
};
// Each of the eight limits is read separately, so the data may override one and leave the others
// at the coded fallback.
Zone zone(const char* k, Zone fallback) {
  const Json& z = tool_sec("pour_zones").value(k, Json::object());
  Zone r = fallback;
  for (std::size_t i = 0; i < 4; ++i) {
    r.in[i] = at(z, "inner", i, fallback.in[i]);
    r.out[i] = at(z, "outer", i, fallback.out[i]);
  }
  return r;
}
}  // namespace

// The behaviour every sauna tool shares: the pick-up into the moveable layer, the follow and
// the drop, each with the tool's own step; every touch is taken.
class SaunaTool : public PoolProp {
 public:
  // Weak because the room holds its tools in `items` and layers; a strong pointer back would keep
  // both alive forever.
  std::weak_ptr<SaunaRoom> sauna;
  // Name of the room layer that the default `at_rest` returns the tool to; tools on pegs replace
  // it.
  std::string rest_layer = "front";
  NodePtr part() { return shared_from_this(); }
  // A touch counts as a pick-up only on `began`; later phases are swallowed unless the tool is
  // held. Any phase other than `began` and `moved` lets go, so a cancelled touch ends the carry
  // just like a lifted finger.
  bool touch(const TouchEvent& e) {
    auto s = sauna.lock();
    if (!s) return true;
    if (e.phase == TouchPhase::began) {
      // Runs before the shared carrying starts, so the ladle can leave its bucket and record its
      // home point first.
      before_pick_up(*s);
      carry_pick_up(*this, part(), e, s->dog(false));
      // The ladle may already have been moved here by `before_pick_up`, hence the parent check.
      if (parent() != s->layers["moveable"].get()) rooms::move_keeping_place(shared_from_this(), *s->layers["moveable"]);
      picked(*s, e);
      return true;
    }
    if (!held) return true;
    if (e.phase == TouchPhase::moved) {
      carry_drag(*this, part(), e);
      moved(*s, e);
      return true;
    }
    carry_drop(*this, part(), e, s->dog(false));
    dropped(*s);
    return true;
  }
  // Where a tool at rest goes: its layer.
  virtual void at_rest(SaunaRoom& s) { rooms::move_keeping_place(shared_from_this(), *s.layers[rest_layer]); }
  // Hooks around the shared carry: the first runs before the pick-up, the other three after the
  // shared step of their phase. The return to the rest layer is not part of `dropped`; it comes
  // through `reorder_on_snap`.
  virtual void before_pick_up(SaunaRoom&) {}
  virtual void picked(SaunaRoom&, const TouchEvent&) {}
  virtual void moved(SaunaRoom&, const TouchEvent&) {}
  virtual void dropped(SaunaRoom&) {}
  // The working point on the screen.
  std::pair<double, double> point(double x, double y) const {
    double cx = 0, cy = 0;
    local_to_content(x, y, cx, cy);
    return {cx, cy};
  }
  // 0: between the zones, 1: in the inner one, -1: outside the outer one.
  static int in_zone(SaunaRoom& s, const Zone& z, double x, double y) {
    auto stones = s.items["stones"];
    double sx = 0, sy = 0;
    // The stones' x and y are in their parent's space, so the parent converts them; the tool's
    // point is already in content space. The room must have its `stones` item in a layer by now.
    stones->parent()->local_to_content(stones->x, stones->y, sx, sy);
    const double dx = x - sx, dy = y - sy;
    // The gap between the two rectangles is a dead band that stops the pour from flickering at the
    // edge. With the ladle's defaults, dx = 30 and dy = -50 gives 1; dx = 37 is past the inner 35
    // but within the outer 40, so it gives 0 and the current state stays; dx = 41 gives -1.
    if (dx > z.in[0] && dx < z.in[1] && dy > z.in[2] && dy < z.in[3]) return 1;
    if (dx < z.out[0] || dx > z.out[1] || dy < z.out[2] || dy > z.out[3]) return -1;
    return 0;
  }
  // Needs a tool already owned by a shared_ptr, because it calls `shared_from_this`; a constructor
  // could not do this. The callbacks stored on the tool hold it weakly so that it does not own
  // itself.
  void set_up(const std::shared_ptr<SaunaRoom>& s) {
    sauna = s;
    std::weak_ptr<SaunaTool> w = std::static_pointer_cast<SaunaTool>(shared_from_this());
    add_touch_listener([w](const TouchEvent& e) {
      auto t = w.lock();
      // Even when the tool is gone the touch is reported as handled, so it does not pass on to
      // what lies beneath.
      return t ? t->touch(e) : true;
    });
    reorder_on_snap = [w] {
      auto t = w.lock();
      auto r = t ? t->sauna.lock() : nullptr;
      if (t && r && !t->destroyed()) t->at_rest(*r);
    };
  }
  // Concerns the main dog only and is false without one. The tools that treat both dogs use the
  // sitting animation for the extra dog without asking.
  bool seated(SaunaRoom& s) const {
    auto pet = s.dog(false);
    return pet && pet->props.value("on_towel", false);
  }
  // True when the point lies on the dog's head or body.
  static bool on_dog(const std::shared_ptr<lib_character::Character>& d, double x, double y) { return d && d->touch_on_spine(x, y); }
  static bool under_running_shower(SaunaRoom& s) {
    auto pet = s.dog(false);
    return s.is_shower_on && pet && pet->props.value("under_shower", false);
  }
};

namespace {

// ---- the ladle and its bucket ----

class Ladle : public SaunaTool {
 public:
  // True while the ladle stands in the bucket's own layer. It turns false at pick-up and true
  // again in `at_rest`, so a ladle caught before it is back skips the lifting-out step.
  bool in_bucket = true;
  std::weak_ptr<lib_object::LibObject> bucket;
  std::shared_ptr<engine::display::Sprite> look;
  int sound_channel = 0;
  void before_pick_up(SaunaRoom& s) override {
    if (!in_bucket) return;
    // Must come before the home point is recorded: afterwards x and y are in the moveable layer's
    // coordinates instead of the bucket's.
    rooms::move_keeping_place(shared_from_this(), *s.layers["moveable"]);
    in_bucket = false;
    // Recorded once, with the height raised by `lift`. If the ladle stands at y = 300, home is
    // 286; the flight back ends above the bucket and `at_rest` then sinks it by the same 14 to
    // 300.
    if (!original_x) {
      original_x = x;
      original_y = y - num(tool_sec("ladle"), "lift", 14);
    }
  }
  // Tests the ladle's working point, not the finger. A result of 0 falls through both branches, so
  // a pour that has begun goes on and one that has not stays off.
  void moved(SaunaRoom& s, const TouchEvent&) override {
    const Json& ld = tool_sec("ladle");
    auto [px, py] = point(at(ld, "point", 0, -3), at(ld, "point", 1, 5));
    const int z = in_zone(s, zone("ladle", {{-15, 35, -60, -35}, {-20, 40, -65, -30}}), px, py);
    if (z > 0) {
      show(look, "water", true);
      s.steam(true, px);
      s.set_character_animation(seated(s) ? "sauna_sit_rocks" : "sauna_rocks");
      // This branch runs on every move over the stones; the channel check keeps a single sound
      // running instead of stacking one per event.
      if (!sound_channel) sound_channel = rooms::play("ladle_spill", -1);
    } else if (z < 0) {
      show(look, "still", false);
      s.steam(false);
      fade_out(sound_channel);
    }
  }
  // The ladle may be let go while still over the stones, where no outside move follows, so the
  // pour is ended here as well.
  void dropped(SaunaRoom& s) override {
    show(look, "still", false);
    fade_out(sound_channel);
    s.steam(false);
  }
  // Goes into the bucket's middle layer, between its back and front pictures, so the ladle appears
  // to stand inside. The short tween undoes the lift taken off in `before_pick_up`.
  void at_rest(SaunaRoom&) override {
    auto b = bucket.lock();
    if (!b) return;
    rooms::move_keeping_place(shared_from_this(), *b->layers["middle"]);
    in_bucket = true;
    cancel_transition("sink");
    transitions.set("sink", lib_object::tweens().to(shared_from_this(), {{"y", y + num(tool_sec("ladle"), "lift", 14)}},
                                                    engine::tween::Params(num(tool_sec("ladle"), "sink_ms", 100))));
  }
  void destroy() override {
    // The channel number is kept only in this object, so the sound has to be ended before the
    // object goes.
    fade_out(sound_channel);
    SaunaTool::destroy();
  }
};

// ---- the oils ----

class Oil : public SaunaTool {
 public:
  Json row;
  // The side the bottle is turning to, set as the turn starts and not when it ends. Repeated moves
  // therefore do not restart the turn.
  bool tilted = false;
  int sound_channel = 0;
  void moved(SaunaRoom& s, const TouchEvent& e) override {
    cancel_timer("go_to_idle");
    auto [px, py] = point(num(row, "pour_x", -5), num(row, "pour_y", 29));
    const int z = in_zone(s, zone("oil", {{-25, 25, -50, -15}, {-30, 30, -55, -20}}), px, py);
    if (z > 0) {
      if (tilted) return;
      std::weak_ptr<Oil> w = std::static_pointer_cast<Oil>(shared_from_this());
      const double sx = px;
      (void)e;
      // Steam, reaction and sound wait for the turn to complete, so nothing pours from an upright
      // bottle. The steam's x is the one taken when the turn began.
      rotate(true, [w, sx] {
        auto o = w.lock();
        auto r = o ? o->sauna.lock() : nullptr;
        if (!o || !r || o->destroyed()) return;
        r->set_character_animation(o->seated(*r) ? "sauna_sit_oil" : "sauna_eth_oil");
        r->steam(true, sx, num(o->row, "r", 255), num(o->row, "g", 255), num(o->row, "b", 255));
        if (!o->sound_channel) o->sound_channel = rooms::play("aroma_spill", -1);
      });
    } else if (z < 0) {
      rotate(false);
      s.steam(false);
      std::weak_ptr<SaunaRoom> wr = std::static_pointer_cast<SaunaRoom>(s.shared_from_this());
      cancel_timer("go_to_idle");
      // Re-armed by each move outside the zone, so the dog goes idle 250 ms (by default) after the
      // last such move. Any new move cancels it first.
      timers.set("go_to_idle", lib_object::timers().after(num(tool_sec("oil"), "idle_ms", 250), [wr](const engine::TimerEvent&) {
        if (auto r = wr.lock(); r && !r->destroyed()) r->set_character_animation("sauna_idle");
      }));
    }
  }
  void dropped(SaunaRoom& s) override {
    rotate(false);
    s.steam(false);
  }
  // Turns the bottle's layer while cross-fading its two pictures. `done` runs only for a turn
  // towards pouring; it is dropped when the bottle is already tilted or when turning back.
  void rotate(bool on, std::function<void()> done = nullptr) {
    NodePtr up = items["upright"], down = items["tilted"];
    NodePtr layer = layers["oil"];
    // Each picture has its own transition slot, so a quick change of direction replaces the
    // running fade instead of competing with it.
    auto fade = [this](const char* slot, const NodePtr& n, double a, double delay) {
      engine::tween::Params p(100);
      p.delay = delay;
      cancel_transition(slot);
      transitions.set(slot, lib_object::tweens().to(n, {{"alpha", a}}, p));
    };
    if (on) {
      if (tilted) return;
      tilted = true;
      // The fades overlap so that a picture stays visible: the tilted one appears from 100 to 200
      // ms, the upright one leaves from 150 to 250 ms, all within the 300 ms turn.
      fade("upright", up, 0, 150);
      fade("tilted", down, 1, 100);
      engine::tween::Params p(300, "outSine");
      p.on_complete = std::move(done);
      cancel_transition("turn");
      transitions.set("turn", lib_object::tweens().to(layer, {{"rotation", num(tool_sec("oil"), "tilt", -133)}}, p));
      return;
    }
    // Comes before the `tilted` check so that the sound ends on every call for an upright bottle.
    fade_out(sound_channel);
    if (!tilted) return;
    tilted = false;
    fade("upright", up, 1, 0);
    fade("tilted", down, 0, 50);
    cancel_transition("turn");
    transitions.set("turn", lib_object::tweens().to(layer, {{"rotation", 0}}, engine::tween::Params(300, "outSine")));
  }
  void destroy() override {
    fade_out(sound_channel);
    SaunaTool::destroy();
  }
};

// ---- the brush ----

class Brush : public SaunaTool {
 public:
  void picked(SaunaRoom&, const TouchEvent&) override {
    // Pick-up and drop share the slot `turn`, so grabbing the brush again while it swings back
    // replaces that tween.
    cancel_transition("turn");
    transitions.set("turn", lib_object::tweens().to(shared_from_this(), {{"rotation", num(tool_sec("brush"), "held", 135)}}, engine::tween::Params(200)));
  }
  void moved(SaunaRoom& s, const TouchEvent&) override {
    const Json& bd = tool_sec("brush");
    auto [px, py] = point(at(bd, "point", 0, 3), at(bd, "point", 1, 25));
    // Both dogs are tested on each move, so one stroke can brush both where they overlap. The main
    // dog is left out under a running shower, and its animation is not touched.
    for (bool extra : {false, true}) {
      if (!extra && under_running_shower(s)) continue;
      auto d = s.dog(extra);
      if (!on_dog(d, px, py)) continue;
      // The flag marks a brushing session: the start animation is requested on the first stroke
      // only, while fur, sound and timer follow every stroke.
      if (!d->props.value("brushing", false)) {
        d->props["brushing"] = true;
        s.set_character_animation(extra || seated(s) ? "sauna_sit_pleased_start" : "sauna_brush_start", false, extra);
      }
      double cx = 0, cy = 0, lx = 0, ly = 0;
      // The emitter takes a point in the dog's space, so the spot 15 left of and 25 above the
      // brush goes from the parent's space to content and then into the dog's.
      parent()->local_to_content(x - 15, y - 25, cx, cy);
      d->content_to_local(cx, cy, lx, ly);
      d->play_any_particles("fur_emitter", lx, ly);
      sounds::play_full_sound(shared_from_this(), rt().random()(1, 2) == 1 ? "brush_use_1" : "brush_use_2");
      std::weak_ptr<Brush> w = std::static_pointer_cast<Brush>(shared_from_this());
      // One timer per dog, re-armed by each stroke. Moving from one dog to the other lets the
      // first calm down after 500 ms while the second is still being brushed.
      cancel_timer(extra ? "stop_brushing_extra" : "stop_brushing_main");
      timers.set(extra ? "stop_brushing_extra" : "stop_brushing_main",
                 lib_object::timers().after(num(bd, "stop_ms", 500), [w, extra](const engine::TimerEvent&) {
                   if (auto b = w.lock(); b && !b->destroyed()) b->stop_brushing(extra);
                 }));
    }
  }
  void dropped(SaunaRoom& s) override {
    if (!under_running_shower(s)) stop_brushing(false);
    stop_brushing(true);
    cancel_transition("turn");
    transitions.set("turn", lib_object::tweens().to(shared_from_this(), {{"rotation", 0}}, engine::tween::Params(200)));
  }
  // Does nothing unless the flag is set, so a timer that fires after a drop has already ended the
  // session does not request the idle animation again.
  void stop_brushing(bool extra) {
    auto s = sauna.lock();
    auto d = s ? s->dog(extra) : nullptr;
    if (!d || !d->props.value("brushing", false)) return;
    d->props["brushing"] = false;
    if (extra) s->extra_idle();
    else s->set_character_animation("sauna_idle");
  }
};

// ---- the towel ----

class Towel : public SaunaTool {
 public:
  // The dog whose drops are fading. There is one slot for both dogs, so the one whose toweling
  // started last is dried.
  std::weak_ptr<lib_character::Character> toweling_character;
  // Handle of the frame listener; 0 means none is registered.
  std::uint64_t drying_ = 0;
  bool end_set[2] = {false, false};  // the end timer set since the towel last touched that dog
  void picked(SaunaRoom&, const TouchEvent&) override { toweling_character.reset(); }
  void moved(SaunaRoom& s, const TouchEvent&) override {
    const auto b = content_bounds();
    // The contact point is the centre of the towel's bounds on screen, not a point from the data
    // as with the brush and the whisk.
    const double px = (b.x_min + b.x_max) / 2, py = (b.y_min + b.y_max) / 2;
    for (bool extra : {false, true}) {
      if (!extra && under_running_shower(s)) continue;
      auto d = s.dog(extra);
      if (!d) continue;
      if (on_dog(d, px, py)) {
        // A pending sweat timer in the room would bring new drops while the dog is being dried;
        // `end_toweling` starts the sweat again.
        s.cancel_timer(extra ? "extra_character_sweat" : "character_sweat");
        cancel_timer(extra ? "go_to_idle_extra" : "go_to_idle_main");
        end_set[extra] = false;
        if (!d->props.value("toweling", false)) {
          d->props["toweling"] = true;
          s.set_character_animation(extra || seated(s) ? "sauna_sit_pleased_start" : "sauna_towel_start", false, extra);
          toweling_character = d;
          start_drying();
          // Stops the emitter by name. `start_drying` looks up live drops under the same name, so
          // the two strings must stay identical.
          lib_particles::particles().stop("SweatEmitter_" + d->tag());
        }
        sounds::play_full_sound(shared_from_this(), "towel_use");
      } else if (d->props.value("toweling", false)) {
        end_toweling(extra);
      }
    }
  }
  void dropped(SaunaRoom& s) override {
    for (bool extra : {false, true})
      if (auto d = s.dog(extra); d && d->props.value("toweling", false)) end_toweling(extra);
  }
  void restart_sweat() { end_toweling(false); }
  void restart_sweat_extra() { end_toweling(true); }
  void end_toweling(bool extra) {
    stop_drying();
    auto s = sauna.lock();
    // `toweling` stays true until the timer fires, so each further move off the dog comes here
    // again. Without `end_set` every one would restart the sweat and push the idle timer back.
    if (!s || end_set[extra]) return;
    end_set[extra] = true;
    s->start_sweat(extra);
    std::weak_ptr<SaunaRoom> wr = s;
    cancel_timer(extra ? "go_to_idle_extra" : "go_to_idle_main");
    timers.set(extra ? "go_to_idle_extra" : "go_to_idle_main", lib_object::timers().after(num(tool_sec("towel"), "end_ms", 250), [wr, extra](const engine::TimerEvent&) {
      auto r = wr.lock();
      auto d = r ? r->dog(extra) : nullptr;
      if (!d || r->destroyed()) return;
      d->props["toweling"] = false;
      if (extra) r->extra_idle();
      else r->set_character_animation("sauna_idle");
    }));
  }
  // Each frame the sweat drops of the dog under the towel fade a little.
  void start_drying() {
    if (drying_) return;
    std::weak_ptr<Towel> w = std::static_pointer_cast<Towel>(shared_from_this());
    // The listener belongs to the runtime, not to this node, so it must be removed by hand in
    // `stop_drying`. It holds the towel weakly and skips frames while there is no dog.
    drying_ = rt().on_stage(engine::Stage::enter_frame, [w](const engine::FrameInfo&) {
      auto t = w.lock();
      auto d = t ? t->toweling_character.lock() : nullptr;
      if (!d) return;
      auto& kit = lib_particles::particles();
      // Takes the step off each drop's current alpha. At the default 0.007 a fully opaque drop
      // needs about 143 frames to reach zero.
      for (const auto& lp : kit.live_particles("SweatEmitter_" + d->tag()))
        kit.set_particle_alpha(lp.id, lp.alpha - num(tool_sec("towel"), "dry_step", 0.007));
    });
  }
  void stop_drying() {
    if (drying_) rt().remove_stage(drying_);
    drying_ = 0;
  }
  void destroy() override {
    stop_drying();
    SaunaTool::destroy();
  }
};

// ---- the whisk (the room's item `broom`) ----

class Broom : public SaunaTool {
 public:
  std::shared_ptr<engine::display::Sprite> look;
  // A request to end the swing, not the end itself: a timer sets it and `frame_shown` carries it
  // out. Any further move withdraws it.
  bool stop_it = false;
  // Whether the leaf emitter was last told to play; it lets `leaves_fall` ignore calls that change
  // nothing.
  bool leaves = false;
  void picked(SaunaRoom&, const TouchEvent&) override {
    cancel_transition("turn");
    transitions.set("turn", lib_object::tweens().to(shared_from_this(), {{"rotation", num(tool_sec("broom"), "held", 135)}}, engine::tween::Params(200)));
    // The mask trims the whisk only as it hangs on its peg; in the hand the whole picture shows.
    // `mask_back` puts it on again at the drop.
    if (look) look->set_mask("");
  }
  void leaves_fall(SaunaRoom& s, bool on) {
    if (on == leaves) return;
    leaves = on;
    lib_particles::Options o;
    if (!on) {
      o.stop = true;
      lib_particles::spa_sauna_broom(o);
      return;
    }
    const Json& wd = tool_sec("broom");
    o.play = true;
    o.target = look;
    // The same point that `moved` tests against the dogs, so the leaves fall from where the whisk
    // touches.
    o.target_offset_x = at(wd, "point", 0, 0);
    o.target_offset_y = at(wd, "point", 1, 15);
    o.drawParent = s.layers["particles"];
    o.group = s.layers["particles"];
    lib_particles::spa_sauna_broom(o);
  }
  void moved(SaunaRoom& s, const TouchEvent&) override {
    const Json& wd = tool_sec("broom");
    double px = 0, py = 0;
    // The point is in the picture's space, not the tool's, so it includes the offset the picture
    // has inside the tool.
    if (look) look->local_to_content(at(wd, "point", 0, 0), at(wd, "point", 1, 15), px, py);
    int on = -1;
    // The main dog goes first and the extra one is tried only if that fails, so where they overlap
    // only the main dog reacts, unlike with the brush.
    if (on_dog(s.dog(false), px, py)) on = 0;
    else if (on_dog(s.dog(true), px, py)) on = 1;
    if (on >= 0) {
      leaves_fall(s, true);
      const bool extra = on == 1;
      s.set_character_animation(extra || seated(s) ? "sauna_sit_pleased_start" : "sauna_towel_start", false, extra);
      sounds::play_full_sound(shared_from_this(), "whisk_use");
      std::weak_ptr<SaunaRoom> wr = std::static_pointer_cast<SaunaRoom>(s.shared_from_this());
      cancel_timer(extra ? "go_to_idle_extra" : "go_to_idle_main");
      timers.set(extra ? "go_to_idle_extra" : "go_to_idle_main", lib_object::timers().after(num(wd, "idle_ms", 250), [wr, extra](const engine::TimerEvent&) {
        auto r = wr.lock();
        if (!r || r->destroyed()) return;
        if (extra) r->extra_idle();
        else r->set_character_animation("sauna_idle");
      }));
    } else {
      leaves_fall(s, false);
    }
    show(look, "active", true);
    stop_it = false;
    std::weak_ptr<Broom> w = std::static_pointer_cast<Broom>(shared_from_this());
    cancel_timer("stop_broom");
    // Fires 100 ms after the last move and only sets the request. Pausing here would freeze the
    // whisk in mid-swing.
    timers.set("stop_broom", lib_object::timers().after(num(wd, "stop_ms", 100), [w](const engine::TimerEvent&) {
      if (auto t = w.lock()) t->stop_it = true;
    }));
  }
  // The swinging whisk comes to rest on its frame 6 once the finger stopped.
  void frame_shown(int frame) {
    if (!stop_it || frame != 6 || !look) return;
    look->pause();
    stop_it = false;
    if (auto s = sauna.lock()) leaves_fall(*s, false);
  }
  // Unlike a finger that merely stops, a drop does not wait for the resting frame: it switches to
  // the still picture at once.
  void dropped(SaunaRoom& s) override {
    show(look, "still", false);
    cancel_transition("turn");
    transitions.set("turn", lib_object::tweens().to(shared_from_this(), {{"rotation", 0}}, engine::tween::Params(200)));
    leaves_fall(s, false);
    mask_back();
  }
  void mask_back() {
    if (!look) return;
    utils::set_thumb_mask(look.get(), std::string(kSauna) + "broom_mask");
    // A negative y raises the mask, by 8 by default, relative to where `set_thumb_mask` put it, so
    // this has to follow that call.
    if (look->mask) look->mask->y = -num(tool_sec("broom"), "mask_up", 8);
  }
  void destroy() override {
    lib_particles::Options o;
    o.destroy = true;
    lib_particles::spa_sauna_broom(o);
    SaunaTool::destroy();
  }
};

// Creates the tool first and calls `set_up` after, since that needs the owning shared_ptr. The
// position is provisional: the ladle and the oils overwrite it.
template <class T>
std::shared_ptr<T> make_tool(const std::shared_ptr<SaunaRoom>& s, const std::string& name, const Json& row, const char* pick, const char* drop) {
  auto t = std::make_shared<T>();
  t->name = name;
  t->pick_sound = utils::text_field(row, "pick_sound", pick);
  t->drop_sound = utils::text_field(row, "drop_sound", drop);
  t->x = at(row, "at", 0, 240);
  t->y = at(row, "at", 1, 200);
  t->set_up(s);
  return t;
}
}  // namespace

// The room must already have its layers `front`, `middle`, `back1` and `back2`, as the tools are
// inserted straight into them. Every tool is also entered in the room's `items` under its own
// name.
void add_sauna_tools(const std::shared_ptr<SaunaRoom>& s) {
  // The water bucket with the ladle standing in it.
  const Json& bd = tool_sec("water_bucket");
  auto bucket = std::make_shared<lib_object::LibObject>();
  bucket->name = "water_bucket";
  bucket->x = at(bd, "at", 0, 300);
  bucket->y = at(bd, "at", 1, 292);
  // The order of the layers makes the bucket hollow to the eye: back wall and shadow, then the
  // ladle, then the front wall over its lower part.
  auto back = bucket->add_layer("back");
  auto middle = bucket->add_layer("middle");
  auto front = bucket->add_layer("front");
  auto sh = picture(*back, "shadow", "stones_shadow.png", 56, 12, 0, 2);
  sh->set_blend("multiply");
  picture(*back, "bucket_back", "water_bucket_back.png", 44, 34, 0, -16);
  picture(*front, "bucket_front", "water_bucket_front.png", 46, 30, 0, -14);
  s->layers["front"]->insert(bucket);
  s->items["water_bucket"] = bucket;
  const Json& ld = tool_sec("ladle");
  auto ladle = make_tool<Ladle>(s, "spoon", ld, "ladle_pickup", "ladle_drop");
  // Stored weakly, because the bucket owns the ladle through its layer and its `items`.
  ladle->bucket = bucket;
  // These are coordinates inside the bucket, so the fallback is 7, 8 and not the room position
  // `make_tool` assumes.
  ladle->x = at(ld, "at", 0, 7);
  ladle->y = at(ld, "at", 1, 8);
  ladle->look = sprite(*ladle, "sprite_spoon/spoon_spoon.png", "spa_spoon", 40, 60);
  if (ladle->look) ladle->look->y = -30;
  show(ladle->look, "still", false);
  middle->insert(ladle);
  bucket->items["spoon"] = ladle;
  s->items["spoon"] = ladle;
  // The two oils.
  int i = 0;
  for (const Json& row : tools().value("oils", Json::array())) {
    ++i;
    auto oil = make_tool<Oil>(s, "oil_" + std::to_string(i), row, "aroma_pickup", i == 1 ? "aroma_drop_1" : "aroma_drop_2");
    oil->row = row;
    // Without data the bottles stand side by side: the first at 160 + 30 = 190, the second at 220.
    oil->x = num(row, "x", 160 + 30.0 * i);
    oil->y = num(row, "y", 290);
    oil->hide_shadow_on_move = true;
    // The shadow lies in the room's middle layer and not in the bottle, so it neither tilts nor
    // travels with it. The entry in `items` still ties it to the bottle.
    auto shadow = picture(*s->layers["middle"], oil->name + "_shadow", "stones_shadow.png", 26, 8, oil->x, oil->y + 2);
    shadow->set_blend("multiply");
    oil->items["shadow"] = shadow;
    auto layer = oil->add_layer("oil");
    const double w = num(row, "w", 22), h = num(row, "h", 38);
    // Shifted up by half its height so that the bottle's base sits at the tool's own y: -19 for a
    // height of 38.
    oil->items["upright"] = picture(*layer, "upright", utils::text_field(row, "img"), w, h, 0, -h / 2);
    auto tilt = picture(*layer, "tilted", utils::text_field(row, "tilt_img"), num(row, "tilt_w", 38), num(row, "tilt_h", 38), -8, -h / 2 - 3);
    // Counters the layer's turn: when the layer reaches its default -133, the sum is 0 and the
    // picture appears exactly as drawn. A changed `tilt` in the data needs this angle to match.
    tilt->rotation = 133;
    tilt->alpha = 0;
    oil->items["tilted"] = tilt;
    oil->add_layer("middle");
    oil->add_layer("front");
    s->layers["front"]->insert(oil);
    s->items[oil->name] = oil;
  }
  // The brush, the towel and the whisk on their pegs.
  const Json& brd = tool_sec("brush");
  // A tool hanging on its peg: its picture below the peg, limited by its mask.
  auto hang = [&s](const std::shared_ptr<SaunaTool>& t, const char* layer, const char* image, double w, double h) {
    // `at_rest` reads this name, so the tool returns to the same layer it is hung in here.
    t->rest_layer = layer;
    auto img = picture(*t, std::string(image) + "_image", std::string(image) + ".png", w, h, 0, h / 2);
    utils::set_thumb_mask(img.get(), std::string(kSauna) + image + "_mask");
    s->layers[layer]->insert(t);
    s->items[t->name] = t;
  };
  auto brush = make_tool<Brush>(s, "brush", brd, "brush_pickup", "brush_drop");
  brush->grab_x = at(brd, "grab", 0, 0);
  brush->grab_y = at(brd, "grab", 1, 20);
  hang(brush, "back1", "brush", 24, 52);
  hang(make_tool<Towel>(s, "towel", tool_sec("towel"), "towel_pickup", "towel_drop"), "back2", "towel", 40, 60);
  const Json& wd = tool_sec("broom");
  auto whisk = make_tool<Broom>(s, "broom", wd, "whisk_pickup", "whisk_drop");
  // The whisk shows a sprite instead of a plain image, so it is not hung through `hang`, and its
  // rest layer, mask and `items` entry are set by hand.
  whisk->rest_layer = "back1";
  whisk->look = sprite(*whisk, "sprite_broom/broom_broom.png", "spa_broom", 50, 80);
  if (whisk->look) {
    whisk->look->y = 40;
    // The whisk owns the sprite and the sprite owns this listener, so a strong pointer here would
    // close a ring and neither would be freed.
    std::weak_ptr<Broom> ww = whisk;
    whisk->look->add_sprite_listener([ww](const engine::display::SpriteEvent& ev) {
      auto w = ww.lock();
      // Only these two phases are passed on, and `loop` is included so that the frame shown on
      // wrapping round is checked too.
      if (w && w->look && (ev.phase == engine::display::SpriteEvent::next || ev.phase == engine::display::SpriteEvent::loop))
        w->frame_shown(w->look->frame());
    });
  }
  show(whisk->look, "still", false);
  whisk->mask_back();
  s->layers["back1"]->insert(whisk);
  s->items["broom"] = whisk;
}

}  // namespace game::spa
