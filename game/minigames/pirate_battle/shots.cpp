// Pirate battle's shots: the cannonballs and bombs in flight, their hits on ships and water, the
// explosions, splashes and sparkles, and the particle types they use.
#include "game/minigames/pirate_battle/pirate_battle.hpp"

#include <algorithm>
#include <cmath>

#include "engine/display/shapes.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/minigames/pirate_battle/internal.hpp"
#include "game/services/lib_gamenetworks.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_pirate_battle {

using namespace detail;

// ---- projectiles ----

void MinigamePirateBattle::line_layer(const d::NodePtr& n, int line) {
  if (const auto& l = line_group(std::clamp(line, 1, 24))) l->insert(n);
}

// Fires a ball from the shooter's muzzle, reusing a pooled one when it can. Picture, collision
// handler and side are set when a ball is made; everything that belongs to a single flight is
// reset below.
ProjectilePtr MinigamePirateBattle::new_bomb(const d::Node& shooter, double power, double angle) {
  const bool player = &shooter == my_ship.get();
  const int side = player ? -1 : -2;
  const bool golden = player && my_ship->fast_shoot;
  // The key holds what cannot change on a pooled ball, its side and its picture: "bomb_-1true" is
  // the player's golden ball, "bomb_-2false" an enemy's.
  const std::string pool = "bomb_" + std::to_string(side) + (golden ? "true" : "false");
  const Json& pj = doc()["projectiles"]["ball"];
  auto ball = pools->take_as<Projectile>(pool);
  if (!ball) {
    ball = std::make_shared<Projectile>(std::string(kImages) + pj.value(golden ? "golden_image" : "image", ""), pj.value("size", 10.0), pj.value("size", 10.0));
    ball->props["type"] = "bomb";
    ball->side = side;
    ball->golden = golden;
    layer("bomb")->insert(ball);
    pools->adopt(ball, pool);
    const Json& bd = doc()["bodies"]["cannon_ball"];
    ph::BodyDef def;
    // Bullet mode makes the physics check the whole path of a fast ball, not just where each step
    // ends.
    def.is_bullet = true;
    def.angular_damping = bd.value("angular_damping", 10.0);
    def.is_sleeping_allowed = false;
    auto body = world().add_body(ball, def, {ph::FixtureDef::circle(bd.value("radius", 5.0))
                                                 .with(bd.value("density", 500.0), bd.value("friction", 10.0), 0)
                                                 .with_filter(group_filter(side))
                                                 .sensor()});
    // The handler holds the ball weakly, since the body belongs to the ball and a strong pointer
    // could keep both alive.
    std::weak_ptr<Projectile> wb = ball;
    if (body)
      body->collision = guard([this, wb](const ph::CollisionEvent& e) {
        if (e.phase != ph::Phase::began) return;
        if (auto b = wb.lock()) projectile_collision(b, e.other_node, e.x(), e.y());
      });
  }
  ball->mine = player;
  // A reused ball still remembers the targets of its last flight and would pass through them if
  // the set were not cleared.
  ball->met.clear();
  ball->in_play = true;
  // The line decides both the layer and the size of the ball. An enemy's ball takes its ship's
  // line, the player's takes the player's, and 18 is the fallback.
  int L = 18;
  if (auto* es = dynamic_cast<const EnemyShip*>(&shooter)) L = es->line;
  else if (player) L = my_ship->line;
  const Json& muzzle = doc()["ship"]["cannon_group"]["muzzle"];
  // The muzzle point is given in the player's cannon group and converted to screen coordinates, so
  // it follows the barrel's angle and the rocking. Enemy cannons use a third of the offset.
  double mx = 0, my = 0;
  if (player) my_ship->cannon->local_to_content(muzzle[0].get<double>(), muzzle[1].get<double>(), mx, my);
  else if (auto* es = dynamic_cast<const EnemyShip*>(&shooter); es && es->cannon) es->cannon->local_to_content(muzzle[0].get<double>() / 3, muzzle[1].get<double>() / 3, mx, my);
  ball->x = mx;
  ball->y = my;
  ball->rotation = 0;
  ball->is_visible = true;
  ball->alpha = 1;
  ball->line = L - 1;
  line_layer(ball, L - 1);
  ball->x_scale = ball->y_scale = 0.5 - L / 400.0;
  lib_object::set_tween_slot(*ball, "transition", tween(ball, {{"xScale", 1 - L / 200.0}, {"yScale", 1 - L / 200.0}}, pj.value("grow_ms", 150.0)));
  if (auto body = world().body_of(ball.get())) {
    body->set_sensor(true);
    body->set_position(mx, my);
    body->set_rotation(0);
    // The body of a pooled ball can still carry the speed and spin of its last flight, so both are
    // cleared before the impulse, which adds to what is there.
    body->set_linear_velocity(0, 0);
    body->set_angular_velocity(0);
    const double k = power * impulse_factor;
    // The angle is in degrees. The push lands slightly left of the centre, which gives the ball a
    // little spin unless it is fired level.
    body->apply_linear_impulse(std::cos(rad(angle)) * k, std::sin(rad(angle)) * k, mx + pj.value("impulse_offset", -0.1), my);
  }
  projectiles.push_back(ball);
  sound(doc()["sounds"].value("cannon", "pirate_cannon"));
  return ball;
}

// Drops a bomb below the given node. A scale marks a rescue drop on the player's side (-1);
// without one the bomb belongs to the enemy (-2). The two sides use separate pools because the
// collision filter is set when the bomb is made.
ProjectilePtr MinigamePirateBattle::new_zepellin_bomb(const d::Node* dropper, std::optional<double> scale) {
  const int side = scale ? -1 : -2;
  const double s = scale.value_or(1);
  const std::string pool = std::string("zepellin_bomb") + (side == -1 ? "_-1" : "");
  const Json& zb = doc()["projectiles"]["zeppelin_bomb"];
  auto bomb = pools->take_as<Projectile>(pool);
  if (bomb) {
    layer("bomb")->insert(bomb);
  } else {
    bomb = std::make_shared<Projectile>(std::string(kImages) + zb.value("image", ""), zb.value("width", 26.0), zb.value("height", 8.0));
    bomb->props["type"] = "zepellin_bomb";
    bomb->zeppelin_bomb = true;
    bomb->side = side;
    // Twice a number from 1 to 10, so a new bomb gets an even line from 2 to 20.
    bomb->line = 2 * static_cast<int>(rnd(1, 10));
    layer("bomb")->insert(bomb);
    pools->adopt(bomb, pool);
    const Json& bd = doc()["bodies"]["zeppelin_bomb"];
    ph::BodyDef def;
    def.is_bullet = true;
    def.angular_damping = bd.value("angular_damping", 30.0);
    def.gravity_scale = bd.value("gravity_scale", 1.5);
    def.is_sleeping_allowed = false;
    auto body = world().add_body(bomb, def, {ph::FixtureDef::box(13, 4).with(500, 10, 0).with_filter(group_filter(side)).sensor()});
    std::weak_ptr<Projectile> wb = bomb;
    if (body)
      body->collision = guard([this, wb](const ph::CollisionEvent& e) {
        if (e.phase != ph::Phase::began) return;
        if (auto b = wb.lock()) projectile_collision(b, e.other_node, e.x(), e.y());
      });
  }
  bomb->met.clear();
  bomb->in_play = true;
  bomb->is_visible = true;
  bomb->alpha = 1;
  // Without a dropper the drop offsets count from 0, 0.
  const double dx = dropper ? dropper->x : 0, dy = dropper ? dropper->y : 0;
  if (!scale) {
    bomb->x = dx + zb["zeppelin_drop"][0].get<double>();
    bomb->y = dy + zb["zeppelin_drop"][1].get<double>();
    bomb->rotation = 0;
  } else {
    bomb->x = dx + zb["rescue_drop"][0].get<double>();
    bomb->y = dy + zb["rescue_drop"][1].get<double>();
    bomb->rotation = zb.value("rescue_rotation", -10.0);
  }
  // A rescue bomb starts at the given scale and grows to full size; a zeppelin's bomb is full size
  // from the start.
  bomb->x_scale = bomb->y_scale = s;
  lib_object::set_tween_slot(*bomb, "transition", tween(bomb, {{"xScale", 1}, {"yScale", 1}}, zb.value("grow_ms", 150.0)));
  // No impulse is given here, unlike new_bomb(): the bomb starts at rest and gravity alone pulls
  // it down, so old motion has to be cleared.
  if (auto body = world().body_of(bomb.get())) {
    body->set_sensor(true);
    body->set_position(bomb->x, bomb->y);
    body->set_rotation(bomb->rotation);
    body->set_linear_velocity(0, 0);
    body->set_angular_velocity(0);
  }
  projectiles.push_back(bomb);
  sound(doc()["sounds"].value("cannon", "pirate_cannon"));
  return bomb;
}

// Takes a projectile out of play and returns it to its pool. The in_play test makes a second call
// harmless; otherwise one ball could be pooled twice and handed to two shooters. Pass a pointer
// held outside the projectiles list, because the erase shifts that list's elements while the
// argument is still needed.
void MinigamePirateBattle::retire(const ProjectilePtr& p) {
  if (!p || !p->in_play) return;
  p->in_play = false;
  p->is_visible = false;
  projectiles.erase(std::remove(projectiles.begin(), projectiles.end(), p), projectiles.end());
  pools->give_back(p);
}

// Settles one meeting between a projectile and another node. It is called both by the physics
// contact handlers and by sweep_projectiles(), so the same pair may arrive twice. What happens
// depends on the type of the other node; unknown types are ignored.
void MinigamePirateBattle::projectile_collision(const ProjectilePtr& p, const d::NodePtr& other, double cx, double cy) {
  const auto b = minigame_scene::screen_bounds();
  if (!p || !other || !p->in_play || !p->is_visible || p->x >= b.right + 10) return;
  // The target is recorded before its own checks, so a target that is ignored now, such as a sunk
  // ship, is not tried again during this flight.
  if (!p->met.insert(other.get()).second) return;
  const int S = row.score;
  const double px = p->x, py = p->y, ox = other->x, oy = other->y;
  // The explosion is placed a tenth of the way from the projectile to the target's origin: from
  // 100, 200 towards 200, 300 gives 110, 210.
  const double hx = px + (ox - px) / 10, hy = py + (oy - py) / 10;

  if (auto ship = std::dynamic_pointer_cast<PlayerShip>(other)) {
    if (ship->sank) return;
    p->is_visible = false;
    p->line = ship->line - 1;
    new_explosion(hx, hy, 17);
    hit();
    if (p->zeppelin_bomb) {
      // Two more strikes follow; their timer is the game's, not the bomb's.
      const int q = static_cast<int>(rnd(1, 5));
      int c = 0;
      // With the hit above, a zeppelin bomb costs the ship three lives' worth of strikes, the
      // later two at 100 and 200 ms.
      for (double at : {100.0, 200.0}) {
        ++c;
        // The key joins the bomb's address and the strike number, so strikes of different bombs do
        // not replace each other. The handler copies the position because the bomb is retired, and
        // may be reused, before the timer fires.
        timers.set("bomb_strike_" + std::to_string(reinterpret_cast<std::uintptr_t>(p.get())) + "_" + std::to_string(c),
                   lib_object::timers().after(at, guard([this, px, py, q, c](const engine::TimerEvent&) {
                                                if (!my_ship) return;
                                                hit();
                                                // The first strike lands 20 to 29 left of the impact
                                                // and the second 21 to 30 right of it, both more
                                                // than 40 below.
                                                new_explosion(px + 50 * c - 80 + rnd(1, 10), py + 40 + q + 5 * c - 5 + rnd(1, 10), 17);
                                              })));
      }
    }
    retire(p);
    return;
  }
  if (auto ship = std::dynamic_pointer_cast<EnemyShip>(other)) {
    // A ship that is only passing by can be hit by a zeppelin bomb but not by a ball.
    if (ship->sank || (ship->passing_by && !p->zeppelin_bomb)) return;
    p->is_visible = false;
    p->line = ship->line - 1;
    // The points are worked out before enemy_hit() is called, while the life still tells whether
    // this strike is the last one.
    const int points = ship_points(S, ship->size, ship->life == 1);
    score += points;
    if (auto u = ui.lock()) u->set_score_text(score, notice(points, hx, hy));
    new_explosion(hx, hy, ship->line);
    enemy_hit(ship, p->zeppelin_bomb);
    if (p->zeppelin_bomb) {
      // It falls on, unseen, and may strike more ships below.
      p->is_visible = true;
      // Staying visible with zero alpha keeps the bomb able to collide, while splash_check() sees
      // the alpha and makes no splash. It leaves play once it is below the bottom edge.
      p->alpha = 0;
      return;
    }
    retire(p);
    return;
  }
  if (auto z = std::dynamic_pointer_cast<Zeppelin>(other)) {
    if (z->sank) return;
    p->is_visible = false;
    new_explosion(hx, hy, p->line);
    // The zeppelin is given a point a fifth of the way towards its origin, twice as deep as the
    // explosion. Sinking it earns the full base score.
    zeppelin_sink(z, std::array<double, 2>{px + (ox - px) / 5, py + (oy - py) / 5});
    score += S;
    if (auto u = ui.lock()) u->set_score_text(score, notice(S, px, py + 17));
    retire(p);
    return;
  }
  if (auto o = std::dynamic_pointer_cast<Projectile>(other)) {
    // Balls of the same side pass through each other.
    if (!o->in_play || !o->is_visible || o->side == p->side) return;
    p->is_visible = false;
    new_explosion(px, py, o->line);
    // Both balls are retired, so the matching contact reported for the other ball finds it out of
    // play and cannot score twice.
    retire(o);
    const int points = ball_points(S, tables().ball_kill_fraction);
    score += points;
    if (auto u = ui.lock()) u->set_score_text(score, notice(points, px, py));
    retire(p);
    return;
  }
  if (auto plane = std::dynamic_pointer_cast<Plane>(other)) {
    if (plane->sank || p->zeppelin_bomb) return;
    double lx = 0, ly = 0;
    // The contact point is converted to the plane's own coordinates, so the split between upper
    // and lower part holds at any position or tilt.
    plane->content_to_local(cx, cy, lx, ly);
    if (ly < doc()["planes"].value("upper_part_y", 20.0)) {
      // The blast is moved a tenth of the way towards the player's ship. Without a ship the offset
      // is zero and it stays on the ball.
      const double sx = my_ship ? my_ship->x : px, sy = my_ship ? my_ship->y : py;
      new_explosion(px + (sx - px) / 10, py + (sy - py) / 10, p->line);
      p->is_visible = false;
      plane_sink(plane);
      retire(p);
    } else {
      // A hit on the lower part does not sink the plane; plane_drop() takes over, and the ball is
      // not retired here.
      plane_drop(plane, p);
    }
    return;
  }
  if (auto crate = std::dynamic_pointer_cast<Crate>(other)) {
    crate_collision(crate, p);
    return;
  }
}

// Each projectile's next step is swept with a ray, sensors included, so two fast balls that
// would cross between two steps still meet.
void MinigamePirateBattle::sweep_projectiles() {
  auto& w = world();
  if (!w.running()) return;
  // Works on a copy because a collision can retire projectiles and so shrink the list during the
  // loop.
  const auto snapshot = projectiles;
  for (const auto& p : snapshot) {
    if (!p->in_play || !p->is_visible) continue;
    auto body = w.body_of(p.get());
    if (!body) continue;
    // From the centre along this frame's step, and the projectile's own reach beyond it.
    const auto v = body->linear_velocity();
    // Speed is per second, so this is the distance covered in one frame at 60 frames a second.
    const double step = std::hypot(v.x, v.y) / 60;
    // A projectile at rest has no direction, and the division by step below would fail.
    if (step < 1e-6) continue;
    // 5 is a ball's default radius and 13 half the width of a zeppelin bomb's box. A ball moving
    // at 600 is checked 15 ahead: a step of 10 plus its radius.
    const double reach = (p->zeppelin_bomb ? 13 : 5) + step;
    const double x1 = p->x, y1 = p->y, x2 = x1 + v.x / 60 / step * reach, y2 = y1 + v.y / 60 / step * reach;
    ph::RayFilter f;
    f.skip_body = body.get();
    auto hits = w.ray_cast(x1, y1, x2, y2, ph::RayMode::all, f);
    // Nearest first, so the ball is spent on the first thing in its way and not on something
    // behind it.
    std::sort(hits.begin(), hits.end(), [](const ph::RayHit& a, const ph::RayHit& b) { return a.fraction < b.fraction; });
    for (const auto& h : hits) {
      if (!h.body) continue;
      auto node = h.body->node();
      if (!node) continue;
      // Only the other side's bodies meet.
      if (auto o = std::dynamic_pointer_cast<Projectile>(node); o && o->side == p->side) continue;
      // The player's ship is the only body of the player's side a projectile can strike.
      const bool other_side = std::dynamic_pointer_cast<PlayerShip>(node) ? p->side == -2
                              : std::dynamic_pointer_cast<Projectile>(node) ? true
                                                                             : p->side == -1;
      // The plane kept in rescue_plane is left out as well, whatever the side of the projectile.
      if (!other_side || node.get() == rescue_plane.get()) continue;
      if (p->met.count(node.get())) continue;
      projectile_collision(p, node, h.x, h.y);
      // Stops once the projectile is spent, or has become an unseen bomb, so one sweep does not
      // carry the bomb on into a second target.
      if (!p->in_play || !p->is_visible || p->alpha < 1) break;
    }
  }
}

// Retires projectiles that left the screen and turns those falling into the water into splashes.
void MinigamePirateBattle::splash_check() {
  const auto b = minigame_scene::screen_bounds();
  const Json& pj = doc()["projectiles"];
  auto& w = world();
  // Goes from the end so that retiring the current entry does not make the loop skip another.
  for (auto i = projectiles.size(); i-- > 0;) {
    if (i >= projectiles.size()) continue;
    // A copy of the pointer, as retire() needs: it erases the list's own entry.
    auto p = projectiles[i];
    // A projectile below the visible bottom edge leaves play without a splash.
    if (p->y > b.bottom + 20) {
      retire(p);
      continue;
    }
    // An unseen bomb stops here, so the bottom-edge test above has to come first; it is the one
    // way such a bomb leaves play in this method.
    if (!p->is_visible || p->alpha < 1) continue;
    if (p->x > b.right + pj.value("screen_margin", 10.0)) {
      retire(p);
      continue;
    }
    auto body = w.body_of(p.get());
    if (!body) continue;
    const auto v = body->linear_velocity();
    // A rising ball is left alone, since it may be fired from below the splash height.
    if (v.y <= 0) continue;
    int depth = p->line > 0 ? p->line : pj.value("default_depth", 12);
    if (p->mine) {
      const double t = pj.value("ray_seconds", 0.2);
      ph::RayFilter f;
      f.skip_body = body.get();
      // Looks along the ball's present course for ray_seconds, 0.2 by default. If a body lies
      // ahead the depth is 1, which puts the water as low as possible and gives the ball time to
      // reach it.
      const bool ahead = !w.ray_cast(p->x, p->y, p->x + t * v.x, p->y + t * v.y, ph::RayMode::closest, f).empty();
      depth = ahead ? 1 : static_cast<int>(rnd(pj["random_depth"][0].get<int>(), pj["random_depth"][1].get<int>()));
    }
    // Greater depth means water higher up the screen. With the bottom at 320 and the default
    // margin, depth 12 splashes below 271 and depth 1 below 293.
    if (p->y > b.bottom - pj.value("splash_above_bottom", 25.0) - 2 * depth) {
      const double x = p->x, y = p->y;
      retire(p);
      new_splash(x, y, depth);
    }
  }
}

// ---- explosions, splashes, sparkles ----

void MinigamePirateBattle::new_explosion(double x, double y, int line) {
  // Explosions go on odd lines: 18 becomes 17. An even line is lowered by one, and line_layer()
  // moves anything under 1 back to 1.
  if (line % 2 == 0) line -= 1;
  const Json& ex = doc()["explosion"];
  auto boom = pools->take_as<d::Sprite>("explosion");
  if (!boom) {
    boom = sheet_sprite(std::string(kImages) + ex.value("sheet", ""), sprite_sheets_def::getBombExplosionData(), sprite_sheets_def::getBombExplosionSequences());
    if (!boom) return;
    pools->adopt(boom, "explosion");
  }
  // A pooled sprite may sit in the group of its last explosion, so it is moved to the new line
  // each time.
  line_layer(boom, line);
  boom->x = x;
  boom->y = y;
  boom->is_visible = true;
  boom->set_frame(1);
  boom->play();
  auto& kit = engine::particles::Kit::global(rt());
  // One shared emitter serves the explosions, so it is moved to the new spot before it is started.
  kit.set_group("ExplosionEmmiter", layer("explosion"));
  kit.set_position("ExplosionEmmiter", x, y);
  kit.start("ExplosionEmmiter");
  boom->alpha = ex.value("alpha_from", 0.75);
  boom->x_scale = boom->y_scale = 0.5 - 2.0 * line / 75;
  lib_object::set_tween_slot(*boom, "transition", tween(boom, {{"alpha", 1}, {"xScale", 1 - line / 75.0}, {"yScale", 1 - line / 75.0}}, ex.value("grow_ms", 100.0)));
  std::weak_ptr<d::Sprite> wb = boom;
  // After its life the sprite fades out and goes back to the pool only when the fade has ended, or
  // it could be reused while still fading. Both steps hold it weakly and do nothing if it is gone.
  lib_object::set_timer_slot(*boom, "timer", lib_object::timers().after(ex.value("life_ms", 800.0), guard([this, wb, ex](const engine::TimerEvent&) {
                                                                          auto b = wb.lock();
                                                                          if (!b) return;
                                                                          lib_object::set_tween_slot(*b, "transition", tween(b, {{"alpha", 0}}, ex.value("fade_ms", 100.0), {}, guard([this, wb] {
                                                                                                                          if (auto b2 = wb.lock()) pools->give_back(b2);
                                                                                                                        })));
                                                                        })));
  const Json& hits = doc()["sounds"]["hits"];
  // The pick runs from 1 to the list's size, and one is taken off to make an index. An empty list
  // plays nothing.
  if (!hits.empty()) sound(hits[static_cast<std::size_t>(rnd(1, static_cast<long long>(hits.size())) - 1)].get<std::string>());
}

// Plays a splash at the given point. A positive depth puts it on that line; zero or less puts it
// on the front layer.
void MinigamePirateBattle::new_splash(double x, double y, int depth) {
  const Json& sp = doc()["splash"];
  auto s = pools->take_as<d::Sprite>("splash");
  if (!s) {
    s = sheet_sprite(std::string(kImages) + sp.value("sheet", ""), sprite_sheets_def::getWaterSplashData(), sprite_sheets_def::getWaterSplashSequences());
    if (!s) return;
    pools->adopt(s, "splash");
  }
  // Anchored at its bottom edge, so the water rises from y however the sprite is scaled.
  s->anchor_y = 1;
  if (depth > 0) {
    line_layer(s, depth);
    // Deeper splashes are smaller: depth 12 gives 0.84.
    s->x_scale = s->y_scale = 1 - depth / 75.0;
  } else {
    layer("front")->insert(s);
    s->x_scale = doc()["crates"].is_object() ? doc()["splash"].value("crate_x_scale", 1.15) : 1.15;
    s->y_scale = 1;
  }
  s->x = x;
  s->y = y;
  s->alpha = 1;
  s->is_visible = true;
  s->set_frame(1);
  s->play();
  std::weak_ptr<d::Sprite> ws = s;
  // The same ending as an explosion: wait, fade, then return to the pool, so the sprite is not
  // reused halfway through.
  lib_object::set_timer_slot(*s, "timer", lib_object::timers().after(sp.value("life_ms", 500.0), guard([this, ws, sp](const engine::TimerEvent&) {
                                                                       auto n = ws.lock();
                                                                       if (!n) return;
                                                                       lib_object::set_tween_slot(*n, "transition", tween(n, {{"alpha", 0}}, sp.value("fade_ms", 100.0), {}, guard([this, ws] {
                                                                                                                       if (auto n2 = ws.lock()) pools->give_back(n2);
                                                                                                                     })));
                                                                     })));
  const Json& sps = doc()["sounds"]["splashes"];
  if (!sps.empty()) sound(sps[static_cast<std::size_t>(rnd(1, static_cast<long long>(sps.size())) - 1)].get<std::string>());
}

// Plays a sparkle a little below the given point, from its own pool and with the same timed fade
// as the splashes, but without a sound.
void MinigamePirateBattle::new_sparkle(double x, double y) {
  const Json& sp = doc()["sparkle"];
  auto s = pools->take_as<d::Sprite>("sparkle");
  if (!s) {
    s = sheet_sprite(sp.value("sheet", ""), sprite_sheets_def::getSparkleParticlesData(), sprite_sheets_def::getSparkleParticlesSequence());
    if (!s) return;
    pools->adopt(s, "sparkle");
  }
  layer("explosion")->insert(s);
  // Additive blending adds the sparkle's colour to what is behind it, so it brightens the picture
  // instead of covering it.
  s->blend = d::BlendMode::add;
  s->x = x;
  s->y = y + sp.value("dy", 10.0);
  s->alpha = 1;
  s->is_visible = true;
  s->set_frame(1);
  s->play();
  std::weak_ptr<d::Sprite> ws = s;
  lib_object::set_timer_slot(*s, "timer", lib_object::timers().after(sp.value("life_ms", 750.0), guard([this, ws, sp](const engine::TimerEvent&) {
                                                                       auto n = ws.lock();
                                                                       if (!n) return;
                                                                       lib_object::set_tween_slot(*n, "transition", tween(n, {{"alpha", 0}}, sp.value("fade_ms", 100.0), {}, guard([this, ws] {
                                                                                                                       if (auto n2 = ws.lock()) pools->give_back(n2);
                                                                                                                     })));
                                                                     })));
}

// ---- particles ----

void MinigamePirateBattle::build_particles() {
  // The kit is global, so a particle type may already exist when this runs; only missing ones are
  // created.
  auto& kit = engine::particles::Kit::global(rt());
  for (const auto& [name, settings] : tables().particle_types)
    if (!kit.has_type(name)) kit.create_type(name, settings);
  for (const auto& em : doc()["particles"]["emitters"]) {
    const std::string name = em.value("name", "");
    // Just these two emitters are built here, the ones unsink() and new_explosion() move and start
    // by name.
    if (name != "WaterEmmiter" && name != "ExplosionEmmiter") continue;
    // The emitter has to exist under its name before the calls below can give it a layer, a repeat
    // setting and a particle type.
    kit.create_emitter(name);
    if (em.contains("layer")) kit.set_group(name, layer(em.value("layer", "")));
    kit.set_repeating(name, em.value("loop", false));
    kit.attach(name, em.value("type", ""), em.value("rate", 100.0), em.value("duration", 100.0), em.value("delay", 0.0));
  }
}

}  // namespace game::minigame_pirate_battle
