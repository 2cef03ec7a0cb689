// The jumper's things of the world: platforms that move and crack, candies and gifts to pick up,
// and the enemies' bodies.
#include "game/minigames/jumper/jumper.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "engine/input/tilt_keys.hpp"
#include "engine/native/idle_timer.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/utils.hpp"
#include "game/minigames/jumper/internal.hpp"
#include "game/minigames/frame/portrait.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/tween.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_jumper {

using namespace detail;

// ---- things ----

void Thing::set_sensor(bool on) {
  if (body && !body->removed()) body->set_sensor(on);
}

void Platform::reset(const std::optional<Travel>& travel) {
  max_x = 0;
  set_sensor(false);
  lib_object::cancel_owned(*this);
  if (type == "cracked_brick") {
    if (whole) whole->is_visible = true;
    for (auto* half : {&brick_l, &brick_r})
      if (*half) {
        lib_object::cancel_owned(**half);
        (*half)->x = (*half)->y = (*half)->rotation = 0;
      }
    if (auto g = game.lock()) {
      if (body_l) g->world().remove_body(body_l);
      if (body_r) g->world().remove_body(body_r);
    }
    body_l.reset();
    body_r.reset();
  }
  if (type == "moving_brick" && travel) {
    const Travel t = *travel;
    x = t.x;
    max_x = t.max_x;
    const double half = t.trip_ms / 2;
    std::weak_ptr<d::Node> w = weak_from_this();
    auto leg = std::make_shared<std::function<void(bool)>>();
    std::weak_ptr<std::function<void(bool)>> wl = leg;
    *leg = [w, wl, t, half](bool out) {
      auto self = std::static_pointer_cast<Platform>(w.lock());
      auto again = wl.lock();
      if (!self || !again || self->destroyed()) return;
      self->transitions.set("move", tween(self, {{"x", out ? t.turn_x : t.x}}, half, "", [again, out] { (*again)(!out); }));
    };
    legs = leg;
    timers.set("move_delay", lib_object::timers().after(t.first_delay_ms, guard([leg](const engine::TimerEvent&) { (*leg)(true); })));
    return;
  }
  max_x = x;
}

void Platform::crack() {
  if (is_sensor()) return;
  if (whole) whole->is_visible = false;
  set_sensor(true);
  auto g = game.lock();
  if (!g) return;
  for (int side : {-1, 1}) {
    auto half = side < 0 ? brick_l : brick_r;
    if (!half) continue;
    const double ms = 50 + static_cast<double>(rnd(1, 25));
    std::weak_ptr<Platform> wp = std::static_pointer_cast<Platform>(shared_from_this());
    std::weak_ptr<d::Node> wh = half;
    transitions.set(side < 0 ? "tilt_l" : "tilt_r",
                    tween(half, {{"rotation", -5.0 * side}, {"x", 2.0 * side}, {"y", 5}}, ms, "", [wp, wh, side] {
                      auto p = wp.lock();
                      auto h = wh.lock();
                      auto gm = p ? p->game.lock() : nullptr;
                      if (!p || !h || !gm || p->destroyed()) return;
                      ph::BodyDef def;
                      def.type = ph::BodyType::dynamic_body;
                      auto body = gm->world().add_body(
                          h, def, {ph::FixtureDef::box(19.25, 6, 19.25 * side, 0).with(100, 1, 0).sensor()});
                      if (!body) return;
                      const double ix = side * static_cast<double>(rnd(10, 20)) / 10;
                      const double iy = -side * static_cast<double>(rnd(20, 40)) / 10;
                      const auto at = body->position();
                      body->apply_linear_impulse(ix, iy, at.x + static_cast<double>(rnd(-3, 3)), at.y);
                      (side < 0 ? p->body_l : p->body_r) = body;
                    }));
  }
}

void Candy::pickup() {
  auto g = game.lock();
  if (!g) return;
  g->sparkle(x, y);
  g->recycle(std::static_pointer_cast<Thing>(shared_from_this()));
  set_sensor(true);
  g->add_score(score);
  auto* audio = sounds::audio();
  const auto ch = candy_channel(
      g->candy_sounds, rt().clock().now_ms(), !big, [audio](int c) { return audio && audio->is_active(c); },
      [audio](int c) {
        if (audio) audio->stop(c);
      });
  if (ch) g->sound_on(sound, 0, *ch);
}

void Gift::pickup() {
  auto g = game.lock();
  if (!g) return;
  g->sparkle(x, y);
  if (g->bird) g->bird->add_powerup(static_cast<int>(rnd(2, 4)));
  g->recycle(std::static_pointer_cast<Thing>(shared_from_this()), true);
}

void Enemy::rebuild_body() {
  auto g = game.lock();
  if (!g || destroyed() || !sprite) return;
  if (body) g->world().remove_body(body);
  body.reset();
  if (!enemy && type != "cat" && type != "bird") return;
  const bool was_beaten = !enemy;
  auto fixtures = shape_tables::fixtures_or_box(shapes ? &*shapes : nullptr, sprite->sheet_frame(), x_scale < 0,
                                                sprite->width() * 0.8, sprite->height() * 0.8);
  for (auto& f : fixtures) {
    f.density = 2;
    f.friction = 0;
    f.bounce = 0;
    if (was_beaten) f.is_sensor = true;
  }
  ph::BodyDef def;
  def.type = ph::BodyType::static_body;
  body = g->world().add_body(shared_from_this(), def, fixtures);
}

}  // namespace game::minigame_jumper
