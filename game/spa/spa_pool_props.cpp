// The pool's movable props and its faucet: bath bombs that dissolve in the water and fall back
// onto the rim, two floating toys, the bucket that pours while held, the soap and the sponge
// that wash the pet's head.
#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "engine/particles/kit.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/sound/sounds.hpp"
#include "game/spa/spa_pool.hpp"
#include "game/state/lib_stats.hpp"

namespace game::spa {

using engine::TouchEvent;
using engine::TouchPhase;

namespace {
// Builds the things the player can handle at the pool and wires their touches. Movable props share
// one pattern: "began" calls the room's pick_up, "moved" calls drag, and the release calls
// water_entry, drop or both, while held filters out touches that did not start on the prop. State
// that callbacks need later, such as is_busy or sound_channel, lives in props, and tweens and
// timers sit in named slots so a new action can cancel the old one. A bath bomb hands its colour
// to Pool::bath_bomb, the faucet fades those colours, and the bucket, soap and sponge test whether
// they are over the pet's head.
const Json& sec(const char* k) { return pool_section(k); }
double num(const Json& j, const char* k, double f) { return pool_num(j, k, f); }
engine::tween::Params ease(double ms, const std::string& e = {}, double delay = 0) {
  engine::tween::Params p(ms, e);
  p.delay = delay;
  return p;
}
// Registers the shadow in items, where respawn looks for it to fade it back in.
NodePtr shadow_of(PoolProp& p, const std::string& file, double w, double h, double x = 0, double y = 0) {
  auto s = pool_picture(p.add_layer("shadow_layer"), "shadow", file, w, h, x, y);
  s->set_blend("multiply");
  p.items["shadow"] = s;
  return s;
}
// A channel of 0 means that nothing is playing. The argument is zeroed, but callers pass a local
// copy read from props, so they must also clear the stored value if the prop lives on.
void fade_channel(int& channel, double ms) {
  if (channel && sounds::audio()) sounds::audio()->fade_out(channel, ms);
  channel = 0;
}
bool on_head(lib_character::Character& pet, double cx, double cy) { return pet.touch_on_spine(cx, cy, true); }
}  // namespace

// ---- the faucet ----

std::shared_ptr<lib_object::LibObject> add_faucet(PoolRoom& room, Pool& pool) {
  const Json& f = sec("faucet");
  auto pipe = std::make_shared<lib_object::LibObject>();
  pipe->name = "pipe";
  pipe->x = pool_at(sec("pool"), "pipe", 0, -86);
  pipe->y = pool_at(sec("pool"), "pipe", 1, -57);
  // Pool::faucet_on reads this key through the pool item "pipe", so both names have to stay in
  // step with it.
  pipe->props["is_on"] = false;
  auto layer = pipe->add_layer("pipe");
  auto sh = pool_picture(layer, "shadow", "bath_items_shadow.png", 30, 10, 4, 22);
  sh->set_blend("multiply");
  Json look{{"image", "images/spa/pool/water_sheet.png"}, {"sprite_data", "spa_water"}, {"x", num(f, "water_x", -18)},
            {"y", num(f, "water_y", -2)}, {"width", num(f, "water_w", 16)}, {"height", num(f, "water_h", 40)}};
  auto made = lib_object::LibObject::add_image(look, layer.get());
  if (made.object) {
    made.object->name = "water";
    // Anchored at its top edge, the stream hangs down from the water position.
    made.object->anchor_y = 0;
    made.object->alpha = 0;
    made.object->is_visible = true;
    pipe->items["water"] = made.object;
  }
  pool_picture(layer, "pipe_image", "pipe.png", 40, 40);
  auto handle = pool_picture(layer, "handle", "pipe_handle.png", 18, 8, num(f, "handle_x", 1), num(f, "handle_y", -14));
  pipe->items["handle"] = handle;
  pool.layers["after_water"]->insert(pipe);
  pool.items["pipe"] = pipe;
  std::weak_ptr<PoolRoom> wr = std::static_pointer_cast<PoolRoom>(room.shared_from_this());
  std::weak_ptr<lib_object::LibObject> wpipe = pipe;
  // Acts on "began" alone, so one tap toggles once. The lambda holds weak pointers because the
  // pipe owns its listener, and a strong one would keep the pipe alive through itself.
  pipe->add_touch_listener([wr, wpipe](const TouchEvent& e) {
    auto r = wr.lock();
    auto p = wpipe.lock();
    if (!r || !p || e.phase != TouchPhase::began) return true;
    const Json& fd = sec("faucet");
    const bool on = !p->props.value("is_on", false);
    p->props["is_on"] = on;
    rooms::play("facet_on_off");
    // The old channel is faded and cleared before a new sound can be stored, otherwise the running
    // loop would lose its handle.
    int ch = p->props.value("sound_channel", 0);
    fade_channel(ch, num(fd, "fade_ms", 200));
    p->props["sound_channel"] = 0;
    // Fast taps can arrive while the last toggle is still animating; the new tweens then start
    // from wherever the water and handle stand.
    p->cancel_transition("water");
    p->cancel_transition("handle");
    auto water = p->items.count("water") ? p->items["water"] : nullptr;
    if (water)
      p->transitions.set("water", lib_object::tweens().to(water, {{"alpha", on ? 1 : 0}}, ease(num(fd, "water_ms", 250), on ? "inSine" : "outSine")));
    p->transitions.set("handle", lib_object::tweens().to(p->items["handle"], {{"rotation", on ? 90 : 0}}, ease(num(fd, "handle_ms", 500), "outSine")));
    if (on) {
      // Opening the faucet washes out each colour that is not already hiding, with the slow fade.
      // The loop walks a copy of the map, so erasing an effect from meshes could not break the
      // iteration.
      if (auto pool = r->pool())
        for (auto& [n, m] : std::map<int, std::shared_ptr<RingEffect>>(pool->meshes))
          if (!m->is_hiding) pool->hide_bath_bomb(n, false, true);
      // The channel is kept because the sound loops until the next toggle or on_destroy fades it.
      p->props["sound_channel"] = rooms::play("facet_water", -1);
      r->set_character_animation("pool_water_pour");
    }
    return true;
  });
  pipe->on_destroy = [wpipe] {
    if (auto p = wpipe.lock()) {
      int ch = p->props.value("sound_channel", 0);
      fade_channel(ch, num(sec("faucet"), "fade_ms", 200));
    }
  };
  return pipe;
}

// ---- bath bombs ----

namespace {

// Brings a dissolved bomb back: out of the pool, up above the top edge, then down onto its old
// place. It runs when the dissolve tween completes and ends by making the bomb touchable again.
void respawn(PoolRoom& room, PoolProp& b) {
  const Json& bd = sec("bath_bomb");
  room.out_of_pool(b);
  b.x_scale = b.y_scale = 0.8;
  b.alpha = 1;
  // Without a saved original x, the bomb comes down where it dissolved.
  b.x = b.original_x.value_or(b.x);
  b.y = lib_dimensions::min_y() - 5;
  // Hidden until on_start, so it is not seen hanging at the top during the fall delay.
  b.is_visible = false;
  if (b.reorder_on_snap) b.reorder_on_snap();
  std::weak_ptr<Node> w = b.shared_from_this();
  engine::tween::Params fall = ease(num(bd, "fall_ms", 350), "myOutBounceOnce", num(bd, "fall_delay_ms", 250));
  fall.on_start = [w] {
    if (auto s = w.lock()) s->is_visible = true;
  };
  fall.on_complete = [w] {
    auto s = std::static_pointer_cast<PoolProp>(w.lock());
    if (!s) return;
    rooms::play("ballsoap_drop");
    // The touch listener refuses the bomb until this point, so it cannot be caught in mid-fall.
    s->props["is_busy"] = false;
  };
  b.cancel_transition("back_to_original");
  b.transitions.set("back_to_original",
                    lib_object::tweens().to(b.shared_from_this(), {{"y", b.original_y.value_or(b.y)}, {"xScale", 1}, {"yScale", 1}}, fall));
  // With the defaults the shadow starts at 500 ms and is full at 600, just as the fall ends (250
  // delay + 350).
  if (b.items.count("shadow"))
    b.transitions.set("shadow", lib_object::tweens().to(b.items["shadow"], {{"alpha", 1}, {"xScale", 1}, {"yScale", 1}},
                                                        ease(100, "inSine", num(bd, "shadow_delay_ms", 500))));
}

// Makes one bomb from its data row. The id serves both for the name and as the colour passed to
// Pool::bath_bomb.
std::shared_ptr<PoolProp> new_bath_bomb(PoolRoom& room, const Json& row) {
  auto b = std::make_shared<PoolProp>();
  b->room = std::static_pointer_cast<PoolRoom>(room.shared_from_this());
  const int id = static_cast<int>(num(row, "id", 1));
  b->props["id"] = id;
  // The name becomes the key in room.items, so two rows with one id would overwrite each other
  // there.
  b->idx = "bath_bomb_" + std::to_string(id);
  b->name = b->idx;
  b->props["is_busy"] = false;
  b->props["can_reorder"] = true;
  b->hide_shadow_on_move = true;
  b->pick_sound = "ballsoap_pickup";
  b->drop_sound = "ballsoap_drop";
  const double w = num(row, "w", 45), h = num(row, "h", 45);
  b->def_width = w;
  shadow_of(*b, "bath_items_shadow.png", 41, 18);
  auto img = pool_picture(b->add_layer("bomb"), "bomb", utils::text_field(row, "image"), w, h);
  // Anchored at the bottom, so b->y is about where the bomb rests, whatever the image height; the
  // image reaches 4 units below it.
  img->anchor_y = 1;
  img->y = 4;
  b->x = num(row, "x", 0);
  b->y = num(row, "y", 0);
  std::weak_ptr<PoolProp> wb = b;
  // Run by respawn once the bomb is back at its column. It lifts the block on reordering that
  // picking up had set.
  b->reorder_on_snap = [wb] {
    auto s = wb.lock();
    auto r = s ? s->room.lock() : nullptr;
    if (!r) return;
    s->props["can_reorder"] = true;
    r->reorder_bombs();
  };
  b->add_touch_listener([wb](const TouchEvent& e) {
    auto s = wb.lock();
    auto r = s ? s->room.lock() : nullptr;
    // A dissolving or falling bomb does not take the touch, hence false here, while the other
    // handled cases return true.
    if (!s || !r || s->props.value("is_busy", false)) return false;
    if (e.phase == TouchPhase::began) {
      r->pick_up(*s, s, e);
      s->props["can_reorder"] = false;
      return true;
    }
    if (!s->held) return true;
    if (e.phase == TouchPhase::moved) {
      r->drag(*s, s, e);
      return true;
    }
    // water_entry tells whether the release leads into the water; the callback holds what happens
    // at the landing. If it returns false, the bomb is dropped like any other prop.
    const bool in = r->water_entry(*s, e, num(sec("bath_bomb"), "landing_y", 32), "", [wb] {
      auto b2 = wb.lock();
      auto r2 = b2 ? b2->room.lock() : nullptr;
      if (!b2 || !r2) return;
      r2->land(*b2, "pool_bomb");
      b2->props["sound_channel"] = rooms::play("ballsoap_dissolve");
      // The ring effect starts from the bomb's x at the landing, before the sinking tween moves
      // anything.
      if (auto p = r2->pool()) p->bath_bomb(b2->props.value("id", 1), b2->x);
      const Json& bd = sec("bath_bomb");
      engine::tween::Params d(num(bd, "dissolve_ms", 5000));
      d.on_complete = [wb] {
        auto b3 = wb.lock();
        auto r3 = b3 ? b3->room.lock() : nullptr;
        if (b3 && r3) respawn(*r3, *b3);
      };
      // Shares its slot with the fall in respawn, so the two can never move the bomb at the same
      // time.
      b2->transitions.set("back_to_original", lib_object::tweens().to(b2, {{"y", num(bd, "sink_y", 40)}, {"xScale", 0.1}, {"yScale", 0.1}, {"alpha", 0.7}}, d));
    });
    if (in) {
      // Locked from the release until respawn has finished. After the landing that is 5000 ms of
      // dissolving, 250 of delay and 350 of falling by default, so 5.6 seconds.
      s->props["is_busy"] = true;
    } else {
      r->drop(*s, s, e);
    }
    return true;
  });
  return b;
}

// ---- toys ----

void float_loop(PoolProp& t, bool rotation, int step);

// Starts or ends the bobbing. Height and tilt run as two separate loops in their own slots, and
// ending them eases the inner group back to zero instead of letting it jump.
void toy_float(PoolProp& t, bool on) {
  for (const char* k : {"float_reset", "float_y", "float_rotation"}) t.cancel_transition(k);
  auto img = t.items["toy"];
  if (!on) {
    t.transitions.set("float_reset", lib_object::tweens().to(img, {{"y", 0}, {"rotation", 0}}, ease(250)));
    return;
  }
  float_loop(t, false, 0);
  float_loop(t, true, 0);
}

// Moves to one end of the range and, when there, calls itself with the next step: even steps go to
// the low end, odd ones to the high end. The inner "toy" group is what moves, so the prop's own
// position stays free for dragging and landing.
void float_loop(PoolProp& t, bool rotation, int step) {
  auto img = t.items["toy"];
  const double lo = rotation ? t.props.value("tilt_min", 0.0) : 1, hi = rotation ? t.props.value("tilt_max", 0.0) : 3;
  const double target = step % 2 == 0 ? lo : hi;
  const double now = rotation ? img->rotation : img->y;
  const double r = static_cast<double>(rt().random()(350, 500));
  // The time follows the distance: from 0 to 1 at r = 400 takes 400 ms, then 1 to 3 takes 800. At
  // zero distance, as with a tilt range of 0 to 0, the duration is held at 1 ms.
  engine::tween::Params p(std::max(1.0, std::abs(now - target) * r), "inOutSine");
  std::weak_ptr<Node> w = t.shared_from_this();
  p.on_complete = [w, rotation, step] {
    if (auto s = std::static_pointer_cast<PoolProp>(w.lock()); s && !s->destroyed()) float_loop(*s, rotation, step + 1);
  };
  t.transitions.set(rotation ? "float_rotation" : "float_y",
                    lib_object::tweens().to(img, {{rotation ? "rotation" : "y", target}}, p));
}

std::shared_ptr<PoolProp> new_toy(PoolRoom& room, const Json& row) {
  auto t = std::make_shared<PoolProp>();
  t->room = std::static_pointer_cast<PoolRoom>(room.shared_from_this());
  const int id = static_cast<int>(num(row, "toy", 1));
  t->idx = "toy_" + std::to_string(id);
  t->name = t->idx;
  t->hide_shadow_on_move = true;
  t->pick_sound = "toy_pickup";
  t->drop_sound = "toy_drop";
  const double w = num(row, "w", 50), h = num(row, "h", 50);
  t->def_width = w;
  t->rings_x_offset = num(row, "rings_x_offset", 0);
  t->props["tilt_min"] = pool_at(row, "tilt", 0, 0);
  t->props["tilt_max"] = pool_at(row, "tilt", 1, 0);
  shadow_of(*t, "bath_items_shadow.png", pool_at(row, "shadow", 0, w * 0.8), pool_at(row, "shadow", 1, 14), pool_at(row, "shadow_at", 0, 0),
            pool_at(row, "shadow_at", 1, 0));
  auto holder = t->add_layer("toy_layer");
  // An extra group around the image gives float_loop something to move without touching the shadow
  // or the prop itself.
  auto toy = std::make_shared<engine::display::Group>();
  toy->name = "toy";
  holder->insert(toy);
  auto img = pool_picture(toy, "image", utils::text_field(row, "image"), w, h);
  img->anchor_y = 1;
  img->y = 3;
  t->items["toy"] = toy;
  t->x = num(row, "x", 0);
  // The row's y is shifted by tall_shift, as for the stools and the bucket, so they keep their
  // places relative to each other.
  t->y = num(row, "y", 0) + tall_shift();
  room.by_lower_edge(t);
  std::weak_ptr<PoolProp> wt = t;
  t->add_touch_listener([wt](const TouchEvent& e) {
    auto s = wt.lock();
    auto r = s ? s->room.lock() : nullptr;
    if (!s || !r) return true;
    if (e.phase == TouchPhase::began) {
      // Unlike a bomb, a toy can be grabbed at any time, even while floating, so it first has to
      // leave the pool and give up its pending tweens and timer.
      if (s->in_pool) r->out_of_pool(*s);
      s->cancel_transition("back_to_original");  // a landing still on its way is called off
      toy_float(*s, false);
      s->cancel_timer("splash");
      r->pick_up(*s, s, e);
      return true;
    }
    if (!s->held) return true;
    if (e.phase == TouchPhase::moved) {
      r->drag(*s, s, e);
      return true;
    }
    const bool in = r->water_entry(*s, e, num(sec("toy_entry"), "landing_y", 30), "inSine", [wt] {
      auto t2 = wt.lock();
      auto r2 = t2 ? t2->room.lock() : nullptr;
      if (!t2 || !r2) return;
      rooms::play("toy_to_pool");
      r2->land(*t2, "pool_toy");
      // Floating begins in the landing callback, not at the release, so the bobbing does not mix
      // with the way down.
      toy_float(*t2, true);
    });
    if (!in) r->drop(*s, s, e);
    return true;
  });
  return t;
}

// ---- the bucket ----

std::shared_ptr<PoolProp> new_bucket(PoolRoom& room) {
  const Json& bd = sec("bucket");
  auto b = std::make_shared<PoolProp>();
  b->room = std::static_pointer_cast<PoolRoom>(room.shared_from_this());
  b->name = "bucket";
  b->grab_x = 0;
  b->grab_y = 0;
  b->hide_shadow_on_move = true;
  b->pick_sound = "pot_pickup";
  b->drop_sound = "pot_drop";
  auto layer = b->add_layer("bucket");
  auto sh = pool_picture(layer, "shadow", "stool_items_shadow.png", 44, 12);
  sh->set_blend("multiply");
  b->items["shadow"] = sh;
  auto upright = pool_picture(layer, "upright", "bucket.png", 42, 38);
  upright->anchor_y = 1;
  upright->y = 3;
  auto tilted = pool_picture(layer, "tilted", "bucket_rotate.png", 46, 38);
  tilted->anchor_y = 1;
  tilted->y = 3;
  tilted->alpha = 0;
  b->items["upright"] = upright;
  b->items["tilted"] = tilted;
  auto wl = b->add_layer("water");
  Json look{{"image", "images/spa/pool/bucket_water.png"}, {"sprite_data", "spa_bucket"}, {"x", num(bd, "stream_x", -24)},
            {"y", num(bd, "stream_y", -30)}, {"width", 20}, {"height", 60}};
  auto made = lib_object::LibObject::add_image(look, wl.get());
  if (made.object) {
    made.object->name = "stream";
    made.object->rotation = 40;
    made.object->anchor_y = 0;
    made.object->alpha = 0;
    made.object->y_scale = 0.5;
    b->items["stream"] = made.object;
  }
  b->x = num(bd, "x", 30);
  b->y = num(bd, "y", 262) + tall_shift();
  room.by_lower_edge(b);
  std::weak_ptr<PoolProp> wb = b;
  // Stops the sweat emitter by the name built from the pet's tag. It captures nothing, so the
  // timers below can hold copies of it.
  auto stop_drips = [](PoolRoom& r) {
    if (auto pet = r.get_character()) {
      lib_particles::particles().stop("SweatEmitter_" + pet->tag());
    }
  };
  upright->add_touch_listener([wb, stop_drips](const TouchEvent& e) {
    auto s = wb.lock();
    auto r = s ? s->room.lock() : nullptr;
    if (!s || !r) return true;
    const Json& d = sec("bucket");
    auto stream = s->items.count("stream") ? s->items["stream"] : nullptr;
    if (e.phase == TouchPhase::began) {
      r->pick_up(*s, s, e);
      for (const char* k : {"water", "rotate", "bucket_rotate"}) s->cancel_transition(k);
      // The tilted picture fades in on top while the upright one, which carries the touch
      // listener, stays opaque beneath it.
      s->layers["bucket"]->to_front(s->items["tilted"].get());
      s->items["tilted"]->alpha = 0;
      s->items["upright"]->alpha = 1;
      if (stream) stream->y_scale = 0.25;
      s->transitions.set("rotate", lib_object::tweens().to(s->layers["bucket"], {{"rotation", -45}}, ease(num(d, "tilt_ms", 200))));
      s->transitions.set("bucket_rotate", lib_object::tweens().to(s->items["tilted"], {{"alpha", 1}}, ease(100, "", 100)));
      if (stream) {
        engine::tween::Params p = ease(200, "", 100);
        p.on_complete = [wb] {
          // The flow sound waits until the stream is fully out, 100 + 200 = 300 ms after the pick
          // up. If the bucket was let go sooner, held is false and no loop is started.
          if (auto b2 = wb.lock(); b2 && b2->held) b2->props["sound_channel"] = rooms::play("pot_waterflow", -1);
        };
        s->transitions.set("water", lib_object::tweens().to(stream, {{"alpha", 1}, {"yScale", 1}}, p));
      }
      return true;
    }
    if (!s->held) return true;
    if (e.phase == TouchPhase::moved) {
      r->drag(*s, s, e);
      auto pet = r->get_character();
      if (!pet) return true;
      // Every move calls off the pending stops and, when off the head, sets them anew. They
      // therefore fire 250 ms after the last such move, and brief slips off the head do not make
      // the pet flicker between animations.
      s->cancel_timer("back_to_idle");
      s->cancel_timer("character_sweat");
      double px = 0, py = 0;
      // The point goes through the upright picture's own transform, so it follows the bucket's
      // tilt as well as its position.
      s->items["upright"]->local_to_content(num(d, "pour_x", -80), num(d, "pour_y", 10), px, py);
      if (on_head(*pet, px, py)) {
        r->set_character_animation("pool_water_bowl_start");
        pet->play_any_particles("SweatEmitter", std::nullopt, std::nullopt, nullptr, 10.0);
      } else {
        std::weak_ptr<PoolRoom> wr = r;
        s->timers.set("back_to_idle", lib_object::timers().after(250, [wr](const engine::TimerEvent&) {
          if (auto r2 = wr.lock()) r2->set_character_animation("pool_idle");
        }));
        s->timers.set("character_sweat", lib_object::timers().after(250, [wr, wb, stop_drips](const engine::TimerEvent&) {
          // The slot is emptied by hand, as the release below takes a filled slot to mean that a
          // stop is already on its way.
          if (auto b2 = wb.lock()) b2->timers.erase("character_sweat");
          if (auto r2 = wr.lock()) stop_drips(*r2);
        }));
      }
      return true;
    }
    r->drop(*s, s, e);
    for (const char* k : {"water", "rotate", "bucket_normal"}) s->cancel_transition(k);
    // If the stream had already left the head, the running countdown is kept; otherwise a new one
    // lets the drips go on for 250 ms after the release.
    if (!s->timers.get("character_sweat")) {
      std::weak_ptr<PoolRoom> wr = r;
      s->timers.set("character_sweat", lib_object::timers().after(250, [wr, wb, stop_drips](const engine::TimerEvent&) {
        if (auto b2 = wb.lock()) b2->timers.erase("character_sweat");
        if (auto r2 = wr.lock()) stop_drips(*r2);
      }));
    }
    // The reverse fade: upright comes to the front from transparent while the tilted picture stays
    // opaque behind it, so the bucket never looks see-through.
    s->layers["bucket"]->to_front(s->items["upright"].get());
    s->items["upright"]->alpha = 0;
    s->items["tilted"]->alpha = 1;
    s->transitions.set("bucket_normal", lib_object::tweens().to(s->items["upright"], {{"alpha", 1}}, ease(100)));
    // The pet goes idle at once here, so the delayed return is no longer needed.
    s->cancel_timer("back_to_idle");
    r->set_character_animation("pool_idle");
    int ch = s->props.value("sound_channel", 0);
    fade_channel(ch, 200);
    s->props["sound_channel"] = 0;
    s->transitions.set("rotate", lib_object::tweens().to(s->layers["bucket"], {{"rotation", 0}}, ease(200)));
    if (stream) s->transitions.set("water", lib_object::tweens().to(stream, {{"alpha", 0}, {"yScale", 0.5}}, ease(50)));
    return true;
  });
  // If the bucket is destroyed while pouring, no release follows to end the looping sound, so it
  // is faded here.
  b->on_destroy = [wb] {
    if (auto s = wb.lock()) {
      int ch = s->props.value("sound_channel", 0);
      fade_channel(ch, 200);
    }
  };
  return b;
}

// ---- soap and sponge ----

void stop_cleaning(PoolProp& p) {
  p.cancel_timer("stop_cleaning");
  auto r = p.room.lock();
  auto pet = r ? r->get_character() : nullptr;
  if (pet && pet->props.value("cleaning", false)) {
    pet->props["cleaning"] = false;
    r->set_character_animation("pool_idle");
  }
}

// One stroke of soap or sponge, called for each move while held. The first stroke on the head also
// removes the dirt and stores that; later ones renew the particles, sound and animation.
void rub(PoolRoom& r, PoolProp& p, const NodePtr& part, const std::string& emitter, const char* sound_a, const char* sound_b) {
  auto pet = r.get_character();
  if (!pet) return;
  double cx = 0, cy = 0;
  part->parent()->local_to_content(part->x, part->y, cx, cy);
  // Leaving here does not touch the timer, so after sliding off the head the cleaning runs out by
  // itself.
  if (!on_head(*pet, cx, cy)) return;
  double lx = 0, ly = 0;
  // The hit test works in content coordinates, while the particles are placed in the pet's own
  // space.
  pet->content_to_local(cx, cy, lx, ly);
  pet->play_any_particles(emitter, lx, ly);
  r.set_character_animation("pool_soap");
  sounds::play_full_sound(p.shared_from_this(), rt().random()(1, 2) == 1 ? sound_a : sound_b);
  // The flag sits on the pet, so soap and sponge share it, and the dirt check runs once per spell
  // of cleaning instead of on every move.
  if (!pet->props.value("cleaning", false)) {
    pet->props["cleaning"] = true;
    if (pet->is_dirty) {
      pet->clean_dirt();
      pet->is_dirty = false;
      lib_stats::set_game_data("is_dirty", false);
    }
  }
  // Each stroke restarts the countdown: strokes at 0, 200 and 400 ms end the cleaning at 900.
  p.cancel_timer("stop_cleaning");
  std::weak_ptr<Node> w = p.shared_from_this();
  p.timers.set("stop_cleaning", lib_object::timers().after(500, [w](const engine::TimerEvent&) {
    if (auto s = std::static_pointer_cast<PoolProp>(w.lock())) stop_cleaning(*s);
  }));
}

// Makes the soap or the sponge. They differ in which node is dragged: for the soap just the bar,
// with the dish left standing, for the sponge the whole prop.
std::shared_ptr<PoolProp> new_washer(PoolRoom& room, bool soap) {
  const Json& d = sec(soap ? "soap" : "sponge");
  auto p = std::make_shared<PoolProp>();
  p->room = std::static_pointer_cast<PoolRoom>(room.shared_from_this());
  p->name = soap ? "soap" : "sponge";
  p->pick_sound = soap ? "soap_pickup" : "sponge_pickup";
  p->drop_sound = soap ? "soap_drop" : "sponge_drop";
  NodePtr part;
  if (soap) {
    auto l = p->add_layer("dish");
    auto sh = pool_picture(l, "shadow", "bath_items_shadow.png", 40, 12, 0, 2);
    sh->set_blend("multiply");
    auto dish = pool_picture(l, "dish", "soap_stand.png", 38, 14);
    dish->anchor_y = 1;
    p->items["dish"] = dish;
    auto bar = pool_picture(p->add_layer("bar"), "bar", "soap.png", 30, 16, 0, -14);
    p->items["bar"] = bar;
    part = bar;
  } else {
    auto sh = pool_picture(p->add_layer("shadow_layer"), "shadow", "sponge_shadow.png", 40, 16, 2, 6);
    sh->rotation = -5;
    sh->set_blend("multiply");
    p->items["shadow"] = sh;
    pool_picture(p->add_layer("sponge"), "image", "sponge.png", 38, 26);
    p->hide_shadow_on_move = true;
    p->rotation = 35;
    part = p;
  }
  p->x = num(d, "x", 100);
  p->y = num(d, "y", 100);
  std::weak_ptr<PoolProp> wp = p;
  // For the sponge, part is the prop itself, so a strong capture in its own listener would keep it
  // from ever being freed.
  std::weak_ptr<Node> wpart = part;
  const std::string emitter = soap ? "SpaSoapEmitter" : "SpaSpongeEmitter";
  // These point to string literals, which last for the whole program, so the listener can keep the
  // bare pointers.
  const char* sa = soap ? "soap_apply_1" : "sponge_rub_1";
  const char* sb = soap ? "soap_apply_2" : "sponge_rub_2";
  part->add_touch_listener([wp, wpart, emitter, sa, sb](const TouchEvent& e) {
    auto s = wp.lock();
    auto pt = wpart.lock();
    auto r = s ? s->room.lock() : nullptr;
    if (!s || !pt || !r) return true;
    if (e.phase == TouchPhase::began) {
      r->pick_up(*s, pt, e);
      return true;
    }
    if (!s->held) return true;
    if (e.phase == TouchPhase::moved) {
      r->drag(*s, pt, e);
      rub(*r, *s, pt, emitter, sa, sb);
      return true;
    }
    r->drop(*s, pt, e);
    // Ends the cleaning at the release instead of waiting for the rest of the 500 ms.
    stop_cleaning(*s);
    return true;
  });
  return p;
}

}  // namespace

// Creates the props from the pool data and enters each in room.items under its name. A list
// missing from the data counts as empty.
void add_pool_props(PoolRoom& room) {
  auto mv = room.layers["moveable"];
  // Insertion order is the starting draw order within the layer, so later props lie over earlier
  // ones.
  auto put = [&](const std::shared_ptr<PoolProp>& p) {
    mv->insert(p);
    room.items[p->name] = p;
  };
  put(new_washer(room, true));
  put(new_washer(room, false));
  for (const Json& row : pool_data().value("toys", Json::array())) put(new_toy(room, row));
  for (const Json& row : pool_data().value("bath_bombs", Json::array())) put(new_bath_bomb(room, row));
  // The stools, with the bucket on the left one.
  for (const Json& st : pool_data().value("stools", Json::array())) {
    const double x = num(st, "x", 0), y = num(st, "y", 0) + tall_shift();
    auto sh = pool_picture(room.layers["background"], "stool_shadow", "floor_shadow.png", 56, 12, x, y + 2);
    sh->set_blend("multiply");
    auto img = pool_picture(room.layers["front"], "stool", "stool.png", 54, 36, x, y);
    // With the anchor at the bottom, y is the line the stool stands on, and the shadow lies 2
    // units lower.
    img->anchor_y = 1;
    room.by_lower_edge(sh);
    room.by_lower_edge(img);
  }
  put(new_bucket(room));
}

}  // namespace game::spa
