// Pirate battle's help from the sky: the supply planes with their crates of power-ups, the
// falling crates, and the rescue flight after a continue.
#include <algorithm>
#include <cmath>

#include "engine/particles/kit.hpp"
#include "game/minigames/pirate_battle/pirate_battle.hpp"
#include "game/minigames/pirate_battle/internal.hpp"

namespace game::minigame_pirate_battle {

using namespace detail;

namespace {

// Lays the points end to end for the polygon fixtures, keeping their order: {{1, 2}, {3, 4}}
// becomes {1, 2, 3, 4}.
std::vector<double> flat(const std::vector<std::array<double, 2>>& points) {
  std::vector<double> out;
  for (const auto& p : points) {
    out.push_back(p[0]);
    out.push_back(p[1]);
  }
  return out;
}

// The plane sheet: three frames one above the other, flown in 270 ms.
std::shared_ptr<d::Sprite> plane_sprite() {
  const Json& sh = doc()["planes"]["sheet"];
  // The document holds each frame as a bare [x, y, width, height] array, while the sheet is handed
  // objects with named keys, so the frames are rewritten here.
  Json frames = Json::array();
  for (const auto& f : sh["frames"]) frames.push_back({{"x", f[0]}, {"y", f[1]}, {"width", f[2]}, {"height", f[3]}});
  const Json data = {{"frames", frames}, {"sheetContentWidth", sh.value("width", 67)}, {"sheetContentHeight", sh.value("height", 97)}};
  const Json seq = {{"name", sh.value("sequence", "fly")}, {"start", 1}, {"count", 3}, {"time", sh.value("time", 270)}, {"loopCount", 0}};
  auto s = std::make_shared<d::Sprite>(d::ImageSheet::make(std::string(kImages) + sh.value("image", ""), data), seq);
  s->play();
  return s;
}

}  // namespace

// ---- when a plane comes ----

void MinigamePirateBattle::plane_check() {
  // This method only tests the countdown and sets it again; it does not count it down.
  if (plane_countdown > 0) return;
  const auto ships = enemy_ships.size();
  // A plane comes when the wave is nearly out and two ships are listed, or when four are listed,
  // whatever is pending. Three pending with two ships brings one; five pending with three ships
  // does not. Until this passes the countdown stays spent, so each later call tries again.
  if (!((pending_spawns.size() <= 3 && ships >= 2) || ships >= 4)) return;
  const Json& c = doc()["planes"]["countdown"];
  const int r = static_cast<int>(rnd(c["random"][0].get<int>(), c["random"][1].get<int>()));
  plane_countdown = plane_interval(r, wave);
  new_plane();
}

// ---- a supply plane ----

std::shared_ptr<Plane> MinigamePirateBattle::new_plane(std::optional<int> kind) {
  const auto b = minigame_scene::screen_bounds();
  const Json& pd = doc()["planes"];
  // value_or evaluates its argument even when a kind is given, so a random number is drawn on
  // either path.
  const int k = kind.value_or(static_cast<int>(rnd(1, 3)));
  // Sprite, rope and body are built once per plane and stay with it through the pool. Anything
  // that changes during a flight has to be set again after this block, or a reused plane starts in
  // the state its last flight left.
  auto p = pools->take_as<Plane>("plane");
  if (!p) {
    p = std::make_shared<Plane>();
    p->props["type"] = "plane";
    pools->adopt(p, "plane");
    p->sprite = plane_sprite();
    p->sprite->name = "plane_sprite";
    p->sprite->x_scale = -1;  // it faces left
    p->insert(p->sprite);
    p->items["sprite"] = p->sprite;
    const Json& rope = pd["rope"];
    p->rope_group = p->add_group("rope_group");
    p->rope_group->y = rope.value("y", 25.0);
    p->rope = picture(std::string(kImages) + rope.value("image", ""), rope.value("width", 28.0), rope.value("height", 36.0), "box_rope");
    p->rope->anchor_y = 0;
    p->rope_group->insert(p->rope);
    layer("airplane")->insert(p);
    // move_planes places the body by hand, so gravity must not pull at it, and sleep is ruled out
    // because the body has no velocity of its own to keep it awake.
    ph::BodyDef def;
    def.gravity_scale = 0;
    def.is_sleeping_allowed = false;
    const Tables& t = tables();
    // Plane, rope and hanging crate are three shapes on one body, so a hit on the crate also
    // arrives as a contact of the plane. The falling crate in crate_drop uses the same negative
    // group, and shapes that share one do not collide.
    std::vector<ph::FixtureDef> fixtures;
    for (const auto* poly : {&t.plane_poly, &t.rope_poly, &t.crate_poly})
      fixtures.push_back(ph::FixtureDef::polygon(flat(*poly)).with(0, 0, 0).with_filter(group_filter(-2)));
    p->body = world().add_body(p, def, fixtures);
  }
  // The length of the list at this moment, not a lasting id: after an earlier plane is erased, a
  // number can come up again.
  p->number = static_cast<int>(planes.size());
  planes.push_back(p);
  layer("airplane")->insert(p);
  p->x = b.right + pd["enter"].value("right_margin", 100.0);
  p->y = b.top + static_cast<double>(rnd(pd["enter"]["top"][0].get<int>(), pd["enter"]["top"][1].get<int>()));
  // These resets undo plane_drop and plane_sink, which leave both flags set, the body a sensor,
  // the plane tilted and half faded, and the rope invisible.
  p->droped = false;
  p->sank = false;
  p->is_visible = true;
  if (p->body) {
    p->body->set_sensor(false);
    p->body->set_position(p->x, p->y);
    p->body->set_rotation(0);
    p->body->set_linear_velocity(0, 0);
  }
  p->alpha = 1;
  p->rotation = 0;
  p->rope->alpha = 1;
  const Json& rope = pd["rope"];
  p->rope_group->rotation = rope.value("rotation", -10.0);
  // The crate has no body while it hangs; the plane's third polygon stands in for it until
  // crate_drop.
  p->crate = new_box(k);
  p->crate->x = rope["crate_at"][0].get<double>();
  p->crate->y = rope["crate_at"][1].get<double>();
  p->rope_group->insert(p->crate);
  engine::tween::Params swing(rope.value("swing_ms", 2000.0), "continuousLoop");
  swing.iterations = 0;
  p->transitions.set("swing", lib_object::tweens().to(p->rope_group, {{"rotation", rope.value("swing_to", -15.0)}}, swing));
  // The crate turns inside the rope group, so the two swings add up: with the defaults, -15 for
  // the rope and -5 for the crate make -20 against the plane.
  p->transitions.set("crate_swing", lib_object::tweens().to(p->crate, {{"rotation", rope.value("crate_swing_to", -5.0)}}, swing));
  sound(doc()["sounds"].value("plane", "pirate_plane"));
  return p;
}

// Advances the planes one step, testing each position before moving it. With no player's ship
// there is nothing to measure the drop against, and the planes stand still.
void MinigamePirateBattle::move_planes() {
  if (!my_ship) return;
  const auto b = minigame_scene::screen_bounds();
  const Json& pd = doc()["planes"];
  for (std::size_t i = 0; i < planes.size(); ++i) {
    const auto p = planes[i];
    // A sinking plane stays in the list until its tween ends, and that tween owns its position.
    if (p->sank) continue;
    // A plane that has flown out on the left leaves by the same road as one shot down, so removal
    // and pooling happen in one place.
    if (p->x < b.left - pd.value("off_left", 100.0)) {
      plane_sink(p);
      continue;
    }
    // With the default of -3 and the ship at x = 100, the crate is let go once the plane reaches
    // 97 or less.
    if (p->x - my_ship->x <= pd.value("drop_past_ship", -3.0) && !p->droped) plane_drop(p, nullptr);
    p->x -= pd.value("speed_factor", 10.0) * step_;
    if (p->body) p->body->set_position(p->x, p->y);
  }
}

// Lets go of the crate once per flight. Without a ball it falls and can be caught; with one it is
// destroyed on the rope and never enters falling_boxes.
void MinigamePirateBattle::plane_drop(const std::shared_ptr<Plane>& p, const ProjectilePtr& ball) {
  if (p->droped) return;
  p->droped = true;
  // Both swings must end before the crate changes parent, or the crate's own one would go on
  // turning it as it falls.
  p->cancel_transition("swing");
  p->cancel_transition("crate_swing");
  lib_object::set_tween_slot(*p->rope, "transition", tween(p->rope, {{"alpha", 0}}, 100, "outSine"));
  auto crate = p->crate;
  p->crate.reset();
  if (!crate) return;
  if (ball) crate_collision(crate, ball, true);
  else crate_drop(crate);
}

// Takes the plane out of play at once through the sank flag, but keeps it in the list while it
// falls. Only the end of the "sink" tween erases and pools it.
void MinigamePirateBattle::plane_sink(const std::shared_ptr<Plane>& p) {
  if (p->sank) return;
  // The crate gets its body on the next frame, never inside a contact handler.
  std::weak_ptr<Plane> wp = p;
  p->cancel_timer("drop");
  p->timers.set("drop", lib_object::timers().after(0, guard([this, wp](const engine::TimerEvent&) {
                                                      if (auto pl = wp.lock()) plane_drop(pl, nullptr);
                                                    })));
  if (auto* parent = p->parent()) parent->to_back(p.get());
  if (p->body) p->body->set_sensor(true);
  p->sank = true;
  p->cancel_transition();
  const Json& k = doc()["planes"]["sink"];
  p->transitions.set("sink_turn", tween(p, {{"rotation", k.value("rotation", -30.0)}}, k.value("ms", 750.0), "outSine"));
  // The targets are absolute, worked out from where the plane is now: with the defaults, one hit
  // at (300, 80) ends at (250, 330).
  p->transitions.set("sink", tween(p, {{"alpha", k.value("alpha", 0.5)}, {"y", p->y + k.value("dy", 250.0)}, {"x", p->x + k.value("dx", -50.0)}},
                                   k.value("ms", 750.0), {}, guard([this, wp] {
                                     auto pl = wp.lock();
                                     if (!pl) return;
                                     // The plane must leave the list before it is pooled:
                                     // new_plane pushes whatever it takes from the pool, and the
                                     // same plane would otherwise be listed twice.
                                     planes.erase(std::remove(planes.begin(), planes.end(), pl), planes.end());
                                     pools->give_back(pl);
                                   })));
}

// ---- crates ----

std::shared_ptr<Crate> MinigamePirateBattle::new_box(int kind) {
  // Kinds outside the range are pulled in, 0 to 1 and 7 to 3, which keeps the image index between
  // 0 and 2.
  kind = std::clamp(kind, 1, 3);
  // One pool for each kind, because a crate's picture and kind are set only when it is built.
  const std::string pool = "box" + std::to_string(kind);
  const Json& cd = doc()["crates"];
  auto& kit = engine::particles::Kit::global(rt());
  auto c = pools->take_as<Crate>(pool);
  if (!c) {
    c = std::make_shared<Crate>();
    c->kind = kind;
    c->props["type"] = "box";
    auto img = picture(std::string(kImages) + cd["images"][static_cast<std::size_t>(kind - 1)].get<std::string>(), cd.value("width", 28.0),
                       cd.value("height", 36.0), "box_image");
    img->anchor_y = 0;
    c->insert(img);
    c->items["image"] = img;
    pools->adopt(c, pool);
    // The particle kit is shared, so each crate built needs an emitter name of its own. A reused
    // crate keeps its name and emitter.
    static int made = 0;
    c->trail = "CrateTrail" + std::to_string(++made);
    const Json& em = doc()["particles"]["emitters"][2];
    kit.create_emitter(c->trail, 0, 0, em.value("rotation", 90.0));
    kit.set_group(c->trail, layer(em.value("layer", "zepellin")));
    kit.set_repeating(c->trail, true);
    kit.attach(c->trail, em.value("type", "Trail"), em.value("rate", 30.0), em.value("duration", 250.0));
    kit.follow(c->trail, c, false, 0, em["offset"][0].get<double>(), em["offset"][1].get<double>());
  }
  // crate_recycle does not remove the body from the last fall, so it goes here, before crate_drop
  // adds another.
  if (c->body) world().remove_body(c->body);
  c->body.reset();
  c->has_body = false;
  // Catching or shooting a crate shrinks it to almost nothing and fades it, and a splash hides it;
  // all of that is put back here.
  c->x = c->y = 0;
  c->alpha = 1;
  c->x_scale = c->y_scale = 1;
  c->rotation = 0;
  c->is_visible = true;
  c->colided = false;
  c->droped = false;
  kit.start(c->trail);
  return c;
}

void MinigamePirateBattle::crate_drop(const std::shared_ptr<Crate>& c) {
  if (c->droped) return;
  c->droped = true;
  double cx = 0, cy = 0;
  // The place on screen has to be read while the crate still hangs in the rope group, since its x
  // and y mean something else once it is in the game layer.
  c->local_to_content(0, 0, cx, cy);
  // The parent's rotation is lost with the move, so it is added in: -5 on a rope at -12 gives -17,
  // and the crate does not jerk upright.
  double turn = c->rotation;
  if (auto* parent = c->parent()) turn += parent->rotation;
  layer("game")->insert(c);
  c->x = cx;
  c->y = cy;
  c->rotation = turn;
  falling_boxes.push_back(c);
  const Json& bd = doc()["bodies"]["crate"];
  ph::BodyDef def;
  def.gravity_scale = bd.value("gravity_scale", 0.5);
  def.is_sleeping_allowed = false;
  // The box is given by half its sides, so a width of 28 is passed as 14. As a sensor the crate
  // reports contacts without pushing anything.
  c->body = world().add_body(c, def, {ph::FixtureDef::box(bd["box"][0].get<double>() / 2, bd["box"][1].get<double>() / 2, bd["centre"][0].get<double>(),
                                                         bd["centre"][1].get<double>())
                                          .with(0, 0, 0)
                                          .with_filter(group_filter(-2))
                                          .sensor()});
  c->has_body = c->body != nullptr;
  std::weak_ptr<Crate> wc = c;
  if (c->body) {
    // The crate owns the body and the body owns this handler; a shared pointer in it would close a
    // ring and keep the crate alive for good.
    c->body->collision = guard([this, wc](const ph::CollisionEvent& e) {
      if (e.phase != ph::Phase::began) return;
      if (auto cc = wc.lock()) crate_collision(cc, e.other_node);
    });
    const Json& cd = doc()["crates"];
    // The impulse acts to one side of the crate's origin, so it can set the crate spinning as well
    // as push it.
    c->body->apply_linear_impulse(cd["impulse"][0].get<double>(), cd["impulse"][1].get<double>(), cx + cd.value("impulse_dx", 10.0), cy);
  }
}

// Settles what a crate has met: the player's ship earns the power-up, a cannonball destroys the
// crate, and anything else is ignored, leaving it to fall.
void MinigamePirateBattle::crate_collision(const std::shared_ptr<Crate>& c, const d::NodePtr& other, bool from_plane) {
  if (c->colided) return;
  // A crate shot on the rope counts as dropped, so crate_drop will refuse it afterwards.
  if (from_plane) c->droped = true;
  const Json& cd = doc()["crates"];
  auto vanish = [this, c, cd] {
    // Set at once, not when the tween ends, so that further contacts during the shrinking cannot
    // give a second power-up.
    c->colided = true;
    if (c->body) c->body->set_sensor(true);
    std::weak_ptr<Crate> wc = c;
    lib_object::set_tween_slot(*c, "transition", tween(c, {{"xScale", 0.0001}, {"yScale", 0.0001}, {"alpha", 0}}, cd.value("vanish_ms", 250.0), {}, guard([this, wc] {
                                                   if (auto cc = wc.lock()) crate_recycle(cc);
                                                 })));
  };
  if (auto ship = std::dynamic_pointer_cast<PlayerShip>(other)) {
    if (ship->sank) return;
    engine::particles::Kit::global(rt()).stop(c->trail);
    sound(doc()["sounds"].value("package", "pirate_package"));
    new_sparkle(c->x, c->y);
    if (c->body) c->body->set_linear_velocity(cd["caught_velocity"][0].get<double>(), cd["caught_velocity"][1].get<double>());
    vanish();
    apply_powerup(c->kind);
    return;
  }
  // A ball already spent or hidden does not count, and zeppelin bombs pass crates by.
  if (auto ball = std::dynamic_pointer_cast<Projectile>(other); ball && ball->is_visible && ball->in_play && !ball->zeppelin_bomb) {
    engine::particles::Kit::global(rt()).stop(c->trail);
    vanish();
    ball->is_visible = false;
    new_explosion(ball->x, ball->y, ball->line);
    retire(ball);
  }
}

// Also serves crates shot on the rope: they were never in falling_boxes, and the erase then
// removes nothing.
void MinigamePirateBattle::crate_recycle(const std::shared_ptr<Crate>& c) {
  falling_boxes.erase(std::remove(falling_boxes.begin(), falling_boxes.end(), c), falling_boxes.end());
  engine::particles::Kit::global(rt()).stop(c->trail);
  pools->give_back(c);
}

void MinigamePirateBattle::crates_check() {
  const auto b = minigame_scene::screen_bounds();
  const Json& cd = doc()["crates"];
  // Runs backwards because crate_recycle erases from this list: taking out entry 1 leaves entry 0
  // where it was. An empty list ends the loop before the index can wrap.
  for (auto i = falling_boxes.size(); i-- > 0;) {
    if (i >= falling_boxes.size()) continue;
    auto c = falling_boxes[i];
    // A crate that is shrinking has an alpha below 1 and is left to its tween, which recycles it.
    if (!c->is_visible || c->alpha < 1 || !c->has_body || !c->body) continue;
    // Only a crate on its way down can splash. With the bottom at 360 and the default of 90, one
    // at y = 270 still falls and one at 271 goes in.
    if (c->body->linear_velocity().y <= 0 || c->y <= b.bottom - cd.value("splash_above_bottom", 90.0)) continue;
    c->is_visible = false;
    const double x = c->x, y = c->y + doc()["splash"].value("crate_offset", 15.0);
    crate_recycle(c);
    new_splash(x, y, 0);
  }
}

// ---- the rescue flight ----

void MinigamePirateBattle::build_rescue_plane() {
  const auto b = minigame_scene::screen_bounds();
  const Json& rp = doc()["rescue_plane"];
  auto s = plane_sprite();
  s->name = "airplane";
  s->x = b.left + rp.value("park_x", -90.0);
  s->y = rp["start"][1].get<double>();
  insert(s);  // above every layer
  items["airplane"] = s;
  rescue_plane = s;
  const Json& bd = doc()["bodies"]["rescue_plane"];
  ph::BodyDef def;
  def.gravity_scale = 0;
  def.is_sleeping_allowed = false;
  auto body = world().add_body(s, def, {ph::FixtureDef::circle(bd.value("radius", 35.0)).with(0, 0, 0).with_filter(group_filter(-1)).sensor()});
  // Without a body the plane still flies and bombs; it just hits no zeppelins.
  if (!body) return;
  std::weak_ptr<d::Sprite> ws = s;
  body->collision = guard([this, ws](const ph::CollisionEvent& e) {
    auto plane = ws.lock();
    if (!plane || e.phase != ph::Phase::began) return;
    auto z = std::dynamic_pointer_cast<Zeppelin>(e.other_node);
    const auto bb = minigame_scene::screen_bounds();
    // Hits stop counting once the plane is half its width past the right edge: 510 for a plane 60
    // wide and an edge at 480.
    if (!z || z->sank || plane->x >= bb.right + plane->width() / 2) return;
    zeppelin_sink(z);
    new_explosion((z->x + e.x()) / 2, (z->y + e.y()) / 2, 11);
  });
}

void MinigamePirateBattle::airplane() {
  if (!rescue_plane) return;
  const auto b = minigame_scene::screen_bounds();
  const Json& rp = doc()["rescue_plane"];
  sound(doc()["sounds"].value("plane", "pirate_plane"));
  auto s = rescue_plane;
  s->x = b.left + rp["start"][0].get<double>();
  s->y = rp["start"][1].get<double>();
  std::weak_ptr<d::Sprite> ws = s;
  const double park = b.left + rp["start"][0].get<double>();
  // The flight time follows the view's width, 960 ms for 480. With the default timings the seventh
  // bomb falls at 310 + 6 * 70 = 730 ms, still within that flight.
  transitions.set("airplane", tween(s, {{"x", b.right + 35}}, 2 * b.W, {}, [ws, park] {
                    if (auto p = ws.lock()) p->x = park;
                  }));
  // Stops bombs still due from an earlier flight.
  cancel_timer("airplane");
  const int bombs = rp.value("bombs", 7);
  const double first = rp.value("first_ms", 310.0), every = rp.value("every_ms", 70.0);
  auto count = std::make_shared<int>(0);
  timers.set("airplane", lib_object::timers().after(first, guard([this, count, bombs, every](const engine::TimerEvent&) {
                                                      auto drop = [this] {
                                                        if (rescue_plane) new_zepellin_bomb(rescue_plane.get(), doc()["rescue_plane"].value("bomb_scale", 0.7));
                                                      };
                                                      drop();
                                                      ++*count;
                                                      // The first timer drops one bomb and this one the
                                                      // rest, 1 + 6 for seven. It takes the same name, so
                                                      // one cancel reaches whichever is waiting.
                                                      if (bombs > 1)
                                                        timers.set("airplane", lib_object::timers().after(every, guard([drop](const engine::TimerEvent&) { drop(); }), bombs - 1));
                                                    })));
}

}  // namespace game::minigame_pirate_battle
