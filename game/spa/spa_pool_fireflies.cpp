// Fireflies drifting through the pool hall, at most ten reused ones, and on the first visit one
// that shows what the candles are for by lighting one.
#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/utils.hpp"
#include "game/spa/spa_pool.hpp"

namespace game::spa {

namespace {

// Keeps a small pool of fireflies in the air. Each one dims and brightens endlessly, while the
// "move" tween carries it along a path and "move_y" changes its height during a crossing.
// start_fireflies plays the candle scene or launches two at once, then arms a timer that keeps
// calling spawn_new_firefly, which takes an idle firefly or makes one and calls fly. The room
// remembers the last mode and direction so that flights vary. Tween and timer callbacks hold weak
// pointers, so a pending one keeps neither room nor firefly alive.
double fn(const char* k, double f) { return pool_num(pool_section("fireflies"), k, f); }
// Floors both bounds before drawing, so the result is a whole number: bounds of -24.5 and 50 draw
// from -25 to 50.
double rndd(double a, double b) { return static_cast<double>(rnd(static_cast<long long>(std::floor(a)), static_cast<long long>(std::floor(b)))); }

class Firefly : public lib_object::LibObject {
 public:
  // True from the start of fly until its path tween completes; spawn_new_firefly reuses a firefly
  // while this is false.
  bool is_flying = false;

  // Waits 0.3 d, dims to 0.5 over 0.35 d, waits again, brightens to 0.75 and calls itself with a
  // new d. For d = 2000 that is 600 + 700 + 600 + 700 = 2600 ms. The cycle runs on between
  // flights, so new_firefly starts it once and fly leaves it alone.
  void start_fade_trans() {
    auto glow = items["glow"];
    const double d = static_cast<double>(rnd(1000, 3000));
    std::weak_ptr<Node> w = shared_from_this();
    engine::tween::Params out(0.35 * d, "outSine");
    out.delay = 0.3 * d;
    out.on_complete = [w, d] {
      auto s = std::static_pointer_cast<Firefly>(w.lock());
      if (!s || s->destroyed()) return;
      engine::tween::Params in(0.35 * d, "inSine");
      in.delay = 0.3 * d;
      in.on_complete = [w] {
        if (auto s2 = std::static_pointer_cast<Firefly>(w.lock()); s2 && !s2->destroyed()) s2->start_fade_trans();
      };
      s->transitions.set("fade", lib_object::tweens().to(s->items["glow"], {{"alpha", 0.75}}, in));
    };
    transitions.set("fade", lib_object::tweens().to(glow, {{"alpha", 0.5}}, out));
  }

  // Moves to a new height and calls itself again until is_flying turns false.
  void wander(double top) {
    std::weak_ptr<Node> w = shared_from_this();
    double ny = y;
    // Draws again while the new height is less than 5 units away; the guard gives up after 50
    // draws, so a narrow range cannot hang the game.
    for (int guard = 0; guard < 50 && std::abs(ny - y) < 5; ++guard) ny = rndd(top + 20, 50);
    const double diff = std::abs(ny - y);
    auto again = [w, top] {
      auto s = std::static_pointer_cast<Firefly>(w.lock());
      if (s && !s->destroyed() && s->is_flying) s->wander(top);
    };
    if (diff <= 10 && rnd(1, 100) < 25) {
      const double t = diff * 50 + static_cast<double>(rnd(50, 200));
      engine::tween::Params p(t);
      p.iterations = static_cast<int>(rnd(2, 4));
      const double y0 = y;
      p.on_complete = [w, y0, again] {
        // The start height is restored before again() runs, because the next wander measures its
        // step from y.
        if (auto s = w.lock()) s->y = y0;
        again();
      };
      // A flutter there and back: the tween runs to the new height and its repeat returns.
      p.easing_fn = [](double t2, double d, double b, double c) {
        // At a quarter of the time this gives half the way, at half the time all of it, and at the
        // end it is back at b.
        const double u = d > 0 ? t2 / d : 1;
        return b + c * (u < 0.5 ? 2 * u : 2 - 2 * u);
      };
      transitions.set("move_y", lib_object::tweens().to(shared_from_this(), {{"y", ny}}, p));
    } else {
      // A step of 20 units at 40 ms each takes 800 + 500 = 1300 ms.
      engine::tween::Params p(diff * static_cast<double>(rnd(20, 70)) + 500);
      p.on_complete = again;
      transitions.set("move_y", lib_object::tweens().to(shared_from_this(), {{"y", ny}}, p));
    }
  }

  void fly(PoolRoom& room) {
    cancel_transition("move");
    cancel_transition("move_y");
    is_flying = true;
    const double L = lib_dimensions::min_x(), R = lib_dimensions::max_x(), T = lib_dimensions::min_y();
    int mode = 0;
    // Usually the mode must differ from the last one. Modes 3 and 4 share the crossing branch
    // below, so two crossings can still follow each other.
    if (rnd(1, 100) < 75 && room.last_firefly_mode >= 1) {
      do mode = static_cast<int>(rnd(1, 4));
      while (mode == room.last_firefly_mode);
    } else {
      mode = static_cast<int>(rnd(1, 4));
    }
    int dir = 0;
    if (rnd(1, 100) < 50 && room.last_firefly_direction != 0) dir = -room.last_firefly_direction;
    else dir = rnd(1, 2) == 1 ? 1 : -1;
    room.last_firefly_mode = mode;
    room.last_firefly_direction = dir;
    const double per_unit = static_cast<double>(rnd(10, 20));
    std::weak_ptr<Node> w = shared_from_this();
    auto done = [w] {
      if (auto s = std::static_pointer_cast<Firefly>(w.lock())) s->is_flying = false;
    };
    bool front = false;
    if (mode == 1) {
      x = rndd(L, R);
      y = T - 25;
      // A start within 100 units of a side edge is sent to the opposite side, which avoids a very
      // short flight.
      if (x < L + 100) dir = -1;
      if (x > R - 100) dir = 1;
      const double tx = dir == 1 ? L - 25 : R + 25, ty = rndd(T + 40, 90);
      front = ty > 60;
      // per_unit is milliseconds per unit of distance: 500 units at 15 take 7500 ms.
      engine::tween::Params p(std::hypot(tx - x, ty - y) * per_unit);
      p.on_complete = done;
      transitions.set("move", lib_object::tweens().to(shared_from_this(), {{"x", tx}, {"y", ty}}, p));
    } else if (mode == 2) {
      // Mode 2 enters at a side, low down, and leaves over the top edge.
      x = dir == -1 ? L - 25 : R + 25;
      y = rndd(T + 50, 90);
      const double tx = dir == -1 ? rndd(L + 100, R + 100) : rndd(L - 100, R - 100), ty = T - 25;
      front = y > 60;
      engine::tween::Params p(std::hypot(tx - x, ty - y) * per_unit);
      p.on_complete = done;
      transitions.set("move", lib_object::tweens().to(shared_from_this(), {{"x", tx}, {"y", ty}}, p));
    } else {
      x = dir == -1 ? L - 25 : R + 25;
      y = rndd(T + 25, 50);
      const double tx = dir == -1 ? R + 25 : L - 25;
      front = rnd(1, 2) == 1;
      engine::tween::Params p(std::abs(tx - x) * per_unit);
      p.on_complete = [w, done] {
        // is_flying is cleared before the height tween is cancelled, so wander has no reason to
        // start another one.
        done();
        if (auto s = std::static_pointer_cast<Firefly>(w.lock())) s->cancel_transition("move_y");
      };
      transitions.set("move", lib_object::tweens().to(shared_from_this(), {{"x", tx}}, p));
      wander(T);
    }
    const char* layer = front ? "fireflies_front" : rnd(1, 100) < 50 ? "fireflies_middle" : "fireflies_back";
    room.layers[layer]->insert(shared_from_this());
  }
};

std::shared_ptr<Firefly> new_firefly() {
  auto f = std::make_shared<Firefly>();
  auto glow = pool_picture(f->add_layer("glow_layer"), "glow", "firefly_glow.png", 43, 43);
  glow->alpha = 0.75;
  glow->set_blend("add");
  glow->set_effect("flag_shader_h");
  glow->set_number("effect.amount", 0.025);
  glow->set_number("effect.intensity", 4);
  glow->set_number("effect.speed", 10 + static_cast<double>(rnd(-1, 1)));
  glow->set_number("effect.offset", 0);
  f->items["glow"] = glow;
  Json look{{"image", "images/spa/pool/firefly_sheet.png"}, {"sprite_data", "spa_firefly"}, {"width", 12}, {"height", 12}};
  auto made = lib_object::LibObject::add_image(look, f.get());
  if (made.object) {
    made.object->name = "body";
    f->items["body"] = made.object;
  }
  // Needs items["glow"] and an owning shared_ptr, so it comes after both exist.
  f->start_fade_trans();
  return f;
}

// Flies one firefly to candle 2, lights it and sends the firefly away. It is stored as "firefly",
// without a number, so spawn_new_firefly neither counts nor reuses it.
void tutorial(PoolRoom& room) {
  auto f = new_firefly();
  f->name = "firefly";
  const double T = lib_dimensions::min_y();
  f->x = fn("tutorial_x", 350);
  f->y = T - 20;
  room.layers["middle"]->insert(f);
  room.items["firefly"] = f;
  std::weak_ptr<PoolRoom> wr = std::static_pointer_cast<PoolRoom>(room.shared_from_this());
  std::weak_ptr<Firefly> wf = f;
  f->timers.set("init_firefly", lib_object::timers().after(fn("init_ms", 250), [wr, wf, T](const engine::TimerEvent&) {
    auto r = wr.lock();
    auto s = wf.lock();
    auto c = r ? r->candle(2) : nullptr;
    if (!r || !s || !c) return;
    double cx = 0, cy = 0, lx = 0, ly = 0;
    // Candle and firefly have different parents, so the position goes through content coordinates
    // into the space the tweens use.
    c->parent()->local_to_content(c->x, c->y, cx, cy);
    s->parent()->content_to_local(cx, cy, lx, ly);
    const double flame = fn("flame_dy", 33);
    s->transitions.set("firefly_x", lib_object::tweens().to(s, {{"x", lx}}, engine::tween::Params(950)));
    engine::tween::Params py(1000);
    py.on_complete = [wr, wf, lx, ly, flame, T] {
      auto s2 = wf.lock();
      if (!s2 || s2->destroyed()) return;
      engine::tween::Params dip(250);
      dip.iterations = 2;
      dip.easing_fn = [](double t2, double d, double b, double c2) {
        const double u = d > 0 ? t2 / d : 1;
        return b + c2 * (u < 0.5 ? 2 * u : 2 - 2 * u);
      };
      dip.on_complete = [wr, wf, lx, ly, T] {
        auto r3 = wr.lock();
        auto s3 = wf.lock();
        if (!r3 || !s3 || s3->destroyed()) return;
        // A candle the player has lit already burns on without a second sound.
        if (auto c3 = r3->candle(2); c3 && !c3->is_on) c3->glow(true, false);
        engine::tween::Params down(250);
        down.on_complete = [wr, wf, lx, T] {
          auto s4 = wf.lock();
          if (!s4 || s4->destroyed()) return;
          s4->transitions.set("firefly_x", lib_object::tweens().to(s4, {{"x", lx - 200}}, engine::tween::Params(1000)));
          engine::tween::Params away(1000);
          // The visit counts as seen once the firefly has left; if the scene is cut short, it
          // plays again next time.
          away.on_complete = [wf] {
            if (!wf.lock()) return;
            globals().session["spa_firefly_tutorial"] = true;
            utils::saveSession();
          };
          s4->transitions.set("firefly_y", lib_object::tweens().to(s4, {{"y", T - 20}}, away));
        };
        s3->transitions.set("firefly_y", lib_object::tweens().to(s3, {{"y", ly - 35}}, down));
      };
      s2->transitions.set("firefly_y", lib_object::tweens().to(s2, {{"y", ly - 35}}, dip));
    };
    s->transitions.set("firefly_y", lib_object::tweens().to(s, {{"y", ly - flame}}, py));
  }));
}

}  // namespace

void PoolRoom::spawn_new_firefly() {
  std::shared_ptr<Firefly> f;
  // Takes the first idle firefly. With all of them flying and the maximum reached, f stays null
  // and this call launches nothing.
  for (int i = 1; i <= firefly_cnt && !f; ++i)
    if (auto c = item<Firefly>("firefly_" + std::to_string(i)); c && !c->is_flying) f = c;
  if (!f && firefly_cnt < fn("max", 10)) {
    f = new_firefly();
    // Counting up before naming keeps the names running from 1 to firefly_cnt without gaps, as the
    // search above expects.
    ++firefly_cnt;
    f->name = "firefly_" + std::to_string(firefly_cnt);
    items[f->name] = f;
    layers["background"]->insert(f);
  }
  if (f) f->fly(*this);
}

void PoolRoom::start_fireflies() {
  if (!utils::is_true(globals().session, "spa_firefly_tutorial")) {
    tutorial(*this);
  } else {
    spawn_new_firefly();
    spawn_new_firefly();
  }
  std::weak_ptr<PoolRoom> w = std::static_pointer_cast<PoolRoom>(shared_from_this());
  auto next = std::make_shared<std::function<void(double)>>();
  // The function refers to itself weakly, as a strong capture would form a cycle and never be
  // freed.
  std::weak_ptr<std::function<void(double)>> wn = next;
  *next = [w, wn](double delay) {
    auto r = w.lock();
    if (!r || r->destroyed()) return;
    r->timers.set("fireflies", lib_object::timers().after(delay, [w, wn](const engine::TimerEvent&) {
      auto r2 = w.lock();
      auto n = wn.lock();
      if (!r2 || r2->destroyed()) return;
      r2->spawn_new_firefly();
      if (n) (*n)(static_cast<double>(rnd(2000, 3000)));
    }));
  };
  // This member is the lasting owner; without it the timer would find wn expired and the chain
  // would stop after one firefly.
  fireflies_next = next;
  (*next)(fn("first_ms", 3000));
}

}  // namespace game::spa
