// The pool's tea set: the stand's little flame brews the tea, the brewed teapot pours itself
// into the cup when held over it, and the full cup carried to the pet's mouth is drunk.
#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/spa/spa_pool.hpp"

namespace game::spa {

using engine::TouchEvent;
using engine::TouchPhase;

namespace {

// Carries tea from flame to pet through three props that find each other by name in the room. A
// touch on the stand makes the teapot cook, and once a tween callback has set has_tea the pot can
// be lifted. check_fill_cup snaps it over an empty cup and Teacup::pour fills that cup, then sends
// the pot a made-up ended touch and starts the refill. Flags decide which touches are refused, so
// the order in which callbacks change them matters. Callbacks hold weak pointers, as a prop may be
// gone before they fire.
double tn(const char* k, double f) { return pool_num(pool_section("tea"), k, f); }
engine::tween::Params ease(double ms, const std::string& e = {}, double delay = 0) {
  engine::tween::Params p(ms, e);
  p.delay = delay;
  return p;
}

class TeapotStand : public PoolProp {
 public:
  bool is_on = false;
  // The sound needs both on and a gradual switch, so putting the flame out or setting it instantly
  // is silent.
  void glow(bool on, bool instant) {
    is_on = on;
    switch_flame(*this, on, instant);
    if (on && !instant) rooms::play("candle_on");
  }
};

class Teacup;

class Teapot : public PoolProp {
 public:
  // is_cooking holds from cook until the water has faded, has_tea from then until the pour ends,
  // and is_busy makes touch refuse everything during the snap, the pour and the refill.
  bool is_cooking = false, has_tea = false, is_busy = false;
  int shake_count = 0;
  // Where the press began. It tells taps from drags, and Teacup::pour reuses it as the position of
  // its made-up ended touch.
  double touch_start_x = 0, touch_start_y = 0;

  std::shared_ptr<TeapotStand> stand() const {
    auto r = room.lock();
    return r ? r->item<TeapotStand>("teapot_stand") : nullptr;
  }
  // Only declared here, as the body needs the complete Teacup class, which in turn uses Teapot.
  std::shared_ptr<Teacup> cup() const;

  // Rocks the pot with two chained tweens, the second of which calls shake(true) again, so it goes
  // on until shake(false) cancels "shake". Stopping also ends the steam and drops a pending
  // "stop_shaking" timer.
  void shake(bool on) {
    auto l = layers["teapot"];
    cancel_transition("shake");
    if (!on) {
      lib_particles::Options o;
      o.stop = true;
      lib_particles::spa_teapot_steam(o);
      shake_count = 0;
      cancel_timer("stop_shaking");
      transitions.set("shake", lib_object::tweens().to(l, {{"rotation", 0}}, ease(50)));
      return;
    }
    ++shake_count;
    // Each rock is quicker: a tween takes 146 ms on the first pass and 42 ms on the 27th. From the
    // 28th on it stays at 40 ms, as 150 - 112 = 38 is clamped up.
    const double t = std::clamp(150.0 - 4.0 * shake_count, 40.0, 150.0);
    std::weak_ptr<Node> w = shared_from_this();
    engine::tween::Params back = ease(t);
    back.on_complete = [w] {
      if (auto s = std::static_pointer_cast<Teapot>(w.lock()); s && !s->destroyed()) s->shake(true);
    };
    engine::tween::Params first = ease(t);
    first.on_complete = [w, back] {
      auto s = std::static_pointer_cast<Teapot>(w.lock());
      if (!s || s->destroyed()) return;
      s->transitions.set("shake", lib_object::tweens().to(s->layers["teapot"], {{"rotation", 0.5}}, back));
    };
    transitions.set("shake", lib_object::tweens().to(l, {{"rotation", -0.5}}, first));
  }

  // With the default numbers the water starts to fade at 1500 ms and the tea is ready at 5500 ms.
  // Rocking, steam and flame last 2000 ms longer, unless the pot is lifted first.
  void cook() {
    is_cooking = true;
    rooms::play("teapot_boil");
    if (auto s = stand()) s->glow(true, false);
    shake(true);
    auto r = room.lock();
    lib_particles::Options o;
    o.x = tn("steam_x", -32);
    o.y = tn("steam_y", -16);
    o.group = std::static_pointer_cast<engine::display::Group>(shared_from_this());
    if (r && r->items.count("teapot_particles")) o.drawParent = std::dynamic_pointer_cast<engine::display::Group>(r->items["teapot_particles"]);
    o.play = true;
    lib_particles::spa_teapot_steam(o);
    std::weak_ptr<Node> w = shared_from_this();
    engine::tween::Params p = ease(tn("water_fade_ms", 4000), "", tn("water_fade_delay_ms", 1500));
    p.on_complete = [w] {
      auto s = std::static_pointer_cast<Teapot>(w.lock());
      if (!s || s->destroyed()) return;
      s->has_tea = true;
      s->is_cooking = false;
      // The pot can already be lifted while this timer runs. Lifting calls shake(false), which
      // cancels it, so its late "pool_idle" can't break into a pour.
      s->timers.set("stop_shaking", lib_object::timers().after(tn("stop_shaking_ms", 2000), [w](const engine::TimerEvent&) {
        auto s2 = std::static_pointer_cast<Teapot>(w.lock());
        if (!s2) return;
        // Erased first, because shake(false) cancels "stop_shaking" by name and this is that
        // timer's own callback.
        s2->timers.erase("stop_shaking");
        s2->shake(false);
        if (auto st = s2->stand()) st->glow(false, false);
        if (auto r2 = s2->room.lock()) r2->set_character_animation("pool_idle");
      }));
    };
    // The water picture lies over the tea picture at the same place, so fading it out is what
    // makes the tea appear.
    transitions.set("show_tea", lib_object::tweens().to(items["water"], {{"alpha", 0}}, p));
    timers.set("flower_open", lib_object::timers().after(tn("flower_ms", 2500), [w](const engine::TimerEvent&) {
      auto s = std::static_pointer_cast<Teapot>(w.lock());
      if (!s) return;
      if (auto f = std::dynamic_pointer_cast<engine::display::Sprite>(s->items["flower"])) f->play();
    }));
  }

  // Restores the unbrewed look after a pour, which left flower, water and tea at alpha 0. is_busy
  // stays set through both tweens: 400 + 700 + 250 + 400 = 1750 ms.
  void prepare_new() {
    is_busy = true;
    std::weak_ptr<Node> w = shared_from_this();
    engine::tween::Params p = ease(700, "", 400);
    p.on_complete = [w] {
      auto s = std::static_pointer_cast<Teapot>(w.lock());
      if (!s || s->destroyed()) return;
      auto f = s->items["flower"];
      if (auto sp = std::dynamic_pointer_cast<engine::display::Sprite>(f)) {
        sp->pause();
        sp->set_frame(1);
      }
      f->x_scale = f->y_scale = 0.1;
      engine::tween::Params g = ease(400, "outBack", 250);
      g.on_complete = [w] {
        auto s2 = std::static_pointer_cast<Teapot>(w.lock());
        if (!s2) return;
        // The tea returns only now, when the water in front of it is opaque again, so it stays
        // hidden until the next brew.
        s2->items["tea"]->alpha = 1;
        s2->is_busy = false;
      };
      s->transitions.set("flower", lib_object::tweens().to(f, {{"alpha", 0.6}, {"xScale", 1}, {"yScale", 1}}, g));
    };
    transitions.set("refill", lib_object::tweens().to(items["water"], {{"alpha", 1}}, p));
  }

  bool check_fill_cup(bool tap);
  bool touch(const TouchEvent& e);
};

class Teacup : public PoolProp {
 public:
  bool is_full = false, is_pouring = false;
  // The tea picture's y in an empty cup; a full cup has it at 0, which is higher up.
  double empty_y = 20;

  // is_full is set at the start, so check_fill_cup refuses a second pour, while is_pouring keeps
  // the cup from being lifted until the pot is done.
  void pour(Teapot& pot) {
    auto r = room.lock();
    if (auto* p = parent()) p->to_front(this);
    is_pouring = true;
    is_full = true;
    double cx = 0, cy = 0, lx = 0, ly = 0;
    // The pouring point is an offset in the pot's parent, converted to the pot's own coordinates
    // because the pot is the emitter's group. An unscaled, unrotated pot gives (-37, 2).
    pot.parent()->local_to_content(pot.x - 37, pot.y + 2, cx, cy);
    pot.content_to_local(cx, cy, lx, ly);
    lib_particles::Options o;
    o.x = lx;
    o.y = ly;
    o.group = std::static_pointer_cast<engine::display::Group>(pot.shared_from_this());
    // This layer sits between the cup's tea and its front picture, so the stream falls behind the
    // front wall.
    o.drawParent = layers["particles"];
    o.play = true;
    lib_particles::spa_tea_pour(o);
    lib_particles::Options st;
    st.x = tn("steam_x", -32);
    st.y = tn("steam_y", -16);
    st.group = o.group;
    if (r && r->items.count("teapot_particles")) st.drawParent = std::dynamic_pointer_cast<engine::display::Group>(r->items["teapot_particles"]);
    st.play = true;
    lib_particles::spa_teapot_pour_steam(st);
    pot.transitions.set("rotated", lib_object::tweens().to(pot.items["rotated"], {{"alpha", 0}}, ease(1700, "inCubic", 1000)));
    // By default the tea settles at 700 + 2500 = 3200 ms, but the pot's rise clears is_pouring at
    // 2800 ms, so the cup can be lifted slightly before its tea stops rising.
    transitions.set("tea", lib_object::tweens().to(items["tea"], {{"y", 0}}, ease(tn("tea_rise_ms", 2500), "", tn("tea_rise_delay_ms", 700))));
    std::weak_ptr<Node> wp = pot.shared_from_this(), wc = shared_from_this();
    engine::tween::Params rise = ease(tn("rise_ms", 2800));
    rise.on_complete = [wp, wc] {
      auto p = std::static_pointer_cast<Teapot>(wp.lock());
      auto c = std::static_pointer_cast<Teacup>(wc.lock());
      if (!p || p->destroyed()) return;
      lib_particles::Options s;
      s.stop = true;
      lib_particles::spa_teapot_pour_steam(s);
      // Both flags must fall before the touch below: touch returns at once while is_busy is set,
      // and has_tea would send it into check_fill_cup.
      p->is_busy = false;
      p->has_tea = false;
      TouchEvent end;
      end.phase = TouchPhase::ended;
      end.x = p->touch_start_x;
      end.y = p->touch_start_y;
      // Takes the ordinary way out of a hold: the drop, then the turn back to upright. prepare_new
      // has to follow, since it sets is_busy again.
      p->touch(end);
      p->prepare_new();
      if (c) c->is_pouring = false;
    };
    pot.transitions.set("rise", lib_object::tweens().to(pot.shared_from_this(), {{"y", pot.y - 15}}, rise));
  }

  bool touch(const TouchEvent& e) {
    auto r = room.lock();
    if (!r) return false;
    auto self = std::static_pointer_cast<Teacup>(shared_from_this());
    auto pet = r->get_character();
    if (e.phase == TouchPhase::began) {
      if (!is_full || is_pouring) return false;
      r->pick_up(*this, self, e);
      if (pet) {
        // The mouth point is worked out once, at pick-up, and later moves and the release are
        // measured against that stored point.
        pet->mouth_opened = false;
        double mx = 0, my = 0;
        pet->local_to_content(pet->coords_mouth[0], pet->coords_mouth[1], mx, my);
        pet->mouth_point = std::make_pair(mx, my + tn("mouth_dy", 15));
      }
      return true;
    }
    if (!held) return false;
    auto near_mouth = [&]() {
      if (!pet || !pet->mouth_point) return false;
      double cx = 0, cy = 0;
      parent()->local_to_content(x, y, cx, cy);
      // Measured from the cup's origin, not from the finger, and strictly below the limit.
      return std::hypot(cx - pet->mouth_point->first, cy - pet->mouth_point->second) < tn("mouth_distance", 20);
    };
    if (e.phase == TouchPhase::moved) {
      r->drag(*this, self, e);
      if (!pet) return true;
      if (near_mouth()) {
        // mouth_opened lets each animation go out once per crossing of the limit instead of on
        // every move.
        if (!pet->mouth_opened) {
          pet->mouth_opened = true;
          r->set_character_animation("pool_open_mouth");
        }
      } else if (pet->mouth_opened) {
        pet->mouth_opened = false;
        r->set_character_animation("pool_idle");
      }
      return true;
    }
    if (!pet || !near_mouth()) {
      r->drop(*this, self, e);
      return true;
    }
    // The pet drinks.
    cancel_timer("touch_offset");
    // The drop is put off until the cup is drained, so focus and held are given up by hand here.
    release_focus(e.id);
    held = false;
    pet->mouth_opened = true;
    r->set_character_animation("pool_open_mouth");
    pet->mute();
    rooms::play("suck_food");
    // Cleared at once, so the cup can't be picked up again while it glides to the mouth and
    // drains.
    is_full = false;
    double lx = 0, ly = 0;
    parent()->content_to_local(pet->mouth_point->first + 20, pet->mouth_point->second + 5, lx, ly);
    std::weak_ptr<Node> w = shared_from_this();
    engine::tween::Params g = ease(500);
    // The glide takes 500 ms and the draining 700 ms, so the cup starts back about 1200 ms after
    // release. The 500 ms tilt is over before the draining ends.
    g.on_complete = [w] {
      auto c = std::static_pointer_cast<Teacup>(w.lock());
      auto r2 = c ? c->room.lock() : nullptr;
      if (!c || !r2 || c->destroyed()) return;
      r2->set_character_animation("pool_tea");
      rooms::play(rt().random()(1, 2) == 1 ? "teacup_drink_1" : "teacup_drink_2");
      c->transitions.set("tilt", lib_object::tweens().to(c->shared_from_this(), {{"rotation", -30}}, ease(500)));
      engine::tween::Params sink = ease(700);
      sink.on_complete = [w] {
        auto c2 = std::static_pointer_cast<Teacup>(w.lock());
        auto r3 = c2 ? c2->room.lock() : nullptr;
        if (!c2 || !r3 || c2->destroyed()) return;
        // The sinking overshoots empty_y by 2, so the level is set back to where the next pour
        // starts.
        c2->items["tea"]->y = c2->empty_y;
        c2->transitions.set("tilt", lib_object::tweens().to(c2->shared_from_this(), {{"rotation", 0}}, ease(250)));
        TouchEvent end;
        end.phase = TouchPhase::ended;
        r3->drop(*c2, c2, end);
        // Lifts the block that goes with "pool_tea"; left set, it would hold back the pet's next
        // animations.
        r3->block_animations = false;
        if (auto p2 = r3->get_character()) p2->mouth_opened = false;
      };
      c->transitions.set("tea", lib_object::tweens().to(c->items["tea"], {{"y", c->empty_y + 2}}, sink));
    };
    cancel_transition("back_to_original");
    transitions.set("back_to_original", lib_object::tweens().to(self, {{"x", lx}, {"y", ly}}, g));
    return true;
  }
};

std::shared_ptr<Teacup> Teapot::cup() const {
  auto r = room.lock();
  return r ? r->item<Teacup>("teacup") : nullptr;
}

// Starts the snap and returns true when the pot is over an empty cup. On false nothing has
// changed, so touch can go on to the drop.
bool Teapot::check_fill_cup(bool tap) {
  auto c = cup();
  if (!c || c->is_full) return false;
  const double sx = x - 36, sy = y + 7;
  const bool across = std::abs(sx - c->x) < 15;
  // A tap gets a taller window so that a pot can pour from its resting place. By default the cup
  // is at (412, 290) and the pot at (452, 224), so sx is 416 and sy 231. That is 4 off across,
  // inside 220 to 290 for a tap but outside 240 to 270 for a drag.
  const bool down = tap ? (sy > c->y - 70 && sy < c->y) : (sy > c->y - 50 && sy < c->y - 20);
  if (!across || !down) return false;
  cancel_timer("touch_offset");
  is_busy = true;
  std::weak_ptr<Node> w = shared_from_this();
  engine::tween::Params p = ease(250);
  p.on_complete = [w] {
    auto s = std::static_pointer_cast<Teapot>(w.lock());
    if (!s || s->destroyed()) return;
    for (const char* k : {"flower", "water", "tea"}) s->items[k]->alpha = 0;
    rooms::play("teapot_pour");
    if (auto c2 = s->cup()) c2->pour(*s);
    if (auto r = s->room.lock()) r->set_character_animation("pool_water_pour");
  };
  cancel_transition("back_to_original");
  transitions.set("snap", lib_object::tweens().to(shared_from_this(), {{"x", c->x + 39}, {"y", c->y - 70}}, p));
  return true;
}

// A press on a pot without tea returns false, which leaves it to the stand's touch area below,
// where brewing starts.
bool Teapot::touch(const TouchEvent& e) {
  if (is_busy) return false;
  auto r = room.lock();
  if (!r) return false;
  auto self = std::static_pointer_cast<Teapot>(shared_from_this());
  if (e.phase == TouchPhase::began) {
    if (!has_tea) return false;
    if (auto s = stand()) s->glow(false, false);
    shake(false);
    r->pick_up(*this, self, e);
    touch_start_x = e.x;
    touch_start_y = e.y;
    transitions.set("rotate", lib_object::tweens().to(layers["teapot"], {{"rotation", -30}}, ease(250)));
    transitions.set("rotated", lib_object::tweens().to(items["rotated"], {{"alpha", 1}}, ease(250)));
    if (r->items.count("teapot_particles")) r->layers["moveable"]->to_front(r->items["teapot_particles"].get());
    r->set_character_animation("pool_idle");
    return true;
  }
  if (!held) return false;
  if (e.phase == TouchPhase::moved) {
    r->drag(*this, self, e);
    // The result isn't needed: once a snap starts, is_busy refuses the later phases, including the
    // finger's real release.
    if (has_tea) check_fill_cup(false);
    return true;
  }
  const bool tap = std::hypot(e.x - touch_start_x, e.y - touch_start_y) < 5;
  // On true the drop is skipped and held stays set, which the ended touch made up by Teacup::pour
  // relies on.
  if (has_tea && check_fill_cup(tap)) return true;
  r->drop(*this, self, e);
  transitions.set("rotate", lib_object::tweens().to(layers["teapot"], {{"rotation", 0}}, ease(250)));
  transitions.set("rotated", lib_object::tweens().to(items["rotated"], {{"alpha", 0}}, ease(250)));
  return true;
}

}  // namespace

// Builds the props and registers them under the names that the lookups above use, so a renamed key
// would break them. Insertion into "moveable" sets the first drawing order: pot, steam group, cup.
void add_tea_set(PoolRoom& room) {
  std::weak_ptr<PoolRoom> wr = std::static_pointer_cast<PoolRoom>(room.shared_from_this());
  const double tall = tall_shift();
  // The stand on the right stool.
  auto stand = std::make_shared<TeapotStand>();
  stand->room = wr;
  stand->name = "teapot_stand";
  stand->x = tn("stand_x", 452);
  stand->y = tn("stand_y", 252) + tall;
  auto back = stand->add_layer("back");
  auto fire = stand->add_layer("fire");
  auto front = stand->add_layer("front");
  auto sh = pool_picture(back, "shadow", "stool_items_shadow.png", 50, 12);
  sh->set_blend("multiply");
  auto bb = pool_picture(back, "base_back", "base_back.png", 44, 30);
  bb->anchor_y = 1;
  pool_picture(back, "teapot_candle", "teapot_candle.png", 14, 8, 0, -5);
  fire->y = -14;
  auto glow = pool_picture(fire, "glow", "candle_glow_overlay.png", 26, 26);
  glow->alpha = 0.5;
  glow->set_blend("add");
  stand->items["glow"] = glow;
  stand->items["flame"] = pool_picture(fire, "flame", "candle_fire.png", 10, 15);
  auto base = pool_picture(front, "teapot_base", "teapot_base.png", 46, 30);
  base->anchor_y = 1;
  auto area = std::make_shared<engine::display::Rect>(60, 50);
  area->name = "touch_area";
  area->y = -25;
  // Not drawn but still touchable, which gives the stand a 60 by 50 target.
  area->is_visible = false;
  area->is_hit_testable = true;
  front->insert(area);
  stand->glow(false, true);
  room.layers["front"]->insert(stand);
  room.items["teapot_stand"] = stand;
  room.by_lower_edge(stand);
  // The teapot on the stand's point, and the group its steam is drawn into.
  auto pot = std::make_shared<Teapot>();
  pot->room = wr;
  pot->name = "teapot";
  pot->pick_sound = "teapot_pickup";
  pot->drop_sound = "teapot_drop";
  pot->x = stand->x;
  // The stand's y already holds the tall shift, so it isn't added again: 252 - 28 = 224 by
  // default.
  pot->y = stand->y - tn("stand_point", 28);
  auto l = pot->add_layer("teapot");
  pot->items["tea"] = pool_picture(l, "tea", "teapot_tea.png", 52, 40, 0, -20);
  pot->items["water"] = pool_picture(l, "water", "teapot_water.png", 52, 40, 0, -20);
  Json look{{"image", "images/spa/pool/flower_sheet.png"}, {"sprite_data", "spa_flower"}, {"no_autoplay", true}, {"x", 2}, {"y", -26},
            {"width", 22}, {"height", 22}};
  auto made = lib_object::LibObject::add_image(look, l.get());
  if (made.object) {
    made.object->name = "flower";
    made.object->alpha = 0.6;
    pot->items["flower"] = made.object;
  }
  pool_picture(l, "front", "teapot_front.png", 58, 44, 0, -22);
  auto rot = pool_picture(l, "rotated", "teapot_rotate.png", 58, 44, 0, -22);
  rot->alpha = 0;
  pot->items["rotated"] = rot;
  pot->reorder_on_snap = [wr] {
    auto r = wr.lock();
    auto c = r ? r->item<Teacup>("teacup") : nullptr;
    if (c && !c->held) r->layers["moveable"]->to_front(c.get());
  };
  // The pot keeps this listener, so a captured shared pointer would let the pot keep itself alive.
  std::weak_ptr<Teapot> wpot = pot;
  pot->add_touch_listener([wpot](const TouchEvent& e) {
    auto s = wpot.lock();
    return s ? s->touch(e) : false;
  });
  room.layers["moveable"]->insert(pot);
  room.items["teapot"] = pot;
  room.by_lower_edge(pot);
  auto particles = std::make_shared<engine::display::Group>();
  particles->name = "teapot_particles";
  room.layers["moveable"]->insert(particles);
  room.items["teapot_particles"] = particles;
  area->add_touch_listener([wpot, wr](const TouchEvent&) {
    auto p = wpot.lock();
    auto r = wr.lock();
    // The phase isn't checked: the first event brews and sets is_cooking, and the rest of that
    // press is refused. A brewed pot refuses too, until it has been poured out.
    if (!p || !r || p->has_tea || p->is_cooking) return false;
    p->cook();
    if (r->items.count("teapot_particles")) r->layers["moveable"]->to_front(r->items["teapot_particles"].get());
    return true;
  });
  pot->on_destroy = [] {
    lib_particles::Options o;
    o.destroy = true;
    lib_particles::spa_teapot_steam(o);
  };
  // The cup.
  auto cup = std::make_shared<Teacup>();
  cup->room = wr;
  cup->name = "teacup";
  cup->hide_shadow_on_move = true;
  cup->pick_sound = "teacup_pickup";
  cup->drop_sound = "teacup_drop";
  // Must be set before the tea picture is placed with it. Anchored at its bottom, that 18-high
  // picture spans 2 to 20 when empty and -18 to 0 when full.
  cup->empty_y = tn("cup_empty_y", 20);
  cup->x = tn("cup_x", 412);
  cup->y = tn("cup_y", 290) + tall;
  auto cb = cup->add_layer("back");
  auto csh = pool_picture(cb, "shadow", "stool_items_shadow.png", 34, 10);
  csh->set_blend("multiply");
  cup->items["shadow"] = csh;
  auto cback = pool_picture(cb, "cup_back", "cup_back.png", 30, 22);
  cback->anchor_y = 1;
  auto tl = cup->add_layer("tea");
  auto ctea = pool_picture(tl, "cup_tea", "cup_tea.png", 26, 18, 0, cup->empty_y);
  ctea->anchor_y = 1;
  cup->items["tea"] = ctea;
  // The mask is on the layer, not on the moving picture, so it stays put while the tea slides
  // through it.
  utils::set_thumb_mask(tl.get(), "images/spa/pool/tea_mask", Json{{"offset_x", 0}, {"offset_y", -18}});
  cup->add_layer("particles");
  auto cf = pool_picture(cup->add_layer("front"), "cup_front", "cup_front.png", 34, 24);
  cf->anchor_y = 1;
  std::weak_ptr<Teacup> wc = cup;
  cup->add_touch_listener([wc](const TouchEvent& e) {
    auto s = wc.lock();
    return s ? s->touch(e) : false;
  });
  cup->on_destroy = [] {
    lib_particles::Options o;
    o.destroy = true;
    lib_particles::spa_tea_pour(o);
    lib_particles::spa_teapot_pour_steam(o);
  };
  room.layers["moveable"]->insert(cup);
  room.items["teacup"] = cup;
  room.by_lower_edge(cup);
}

}  // namespace game::spa
