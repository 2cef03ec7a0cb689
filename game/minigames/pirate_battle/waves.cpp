// Pirate battle's enemy side: the waves and their spawner, the enemy ships, the zeppelins
// and the countdown between two waves.
#include <algorithm>
#include <cmath>

#include "engine/display/text.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/languages.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/ui_effects.hpp"
#include "game/minigames/pirate_battle/pirate_battle.hpp"
#include "game/minigames/pirate_battle/internal.hpp"

namespace game::minigame_pirate_battle {

using namespace detail;

namespace {

// Runs the enemy fleet from one wave to the next. spawn_new_wave lays out a whole wave as a queue
// sorted by x, and spawn_check takes entries off its front as scroll brings them near the right
// edge. The two move methods then carry ships and zeppelins left, make them fire and sink those
// that leave the screen. Whatever sinks goes back to the pools once its tween ends. alive_count
// ties this together: creation raises it, sinking or slipping past the player lowers it, and
// wave_check starts the countdown when nothing is alive or queued.
ph::Filter enemy_filter() {
  ph::Filter f;
  f.group_index = -2;
  return f;
}

d::Color colour_of(const Rgb& c) {
  return d::Color{static_cast<float>(c.r / 255), static_cast<float>(c.g / 255), static_cast<float>(c.b / 255), 1};
}

}  // namespace

const shape_tables::ShapeObject* MinigamePirateBattle::ship_shapes(int reading) {
  auto it = ship_shapes_.find(reading);
  return it == ship_shapes_.end() ? nullptr : &it->second;
}

// ---- the spawner ----

void MinigamePirateBattle::spawn_new_wave() {
  // Builds the queue in passes: each size gets its own row of ships, the rows are merged by x,
  // wide gaps are closed, and zeppelins are slotted in last.
  const Tables& t = tables();
  const auto b = minigame_scene::screen_bounds();
  scroll = 0;
  alive_count = 0;
  if (wave > 0)
    if (auto u = ui.lock()) u->increase_game_level();
  ++wave;
  row = wave_row(t, wave);
  const auto lanes = lanes_of(row.ships, doc()["waves"].value("lanes", 12));
  std::vector<PendingSpawn> list;
  for (int size = 3; size >= 1; --size) {
    const int count = row.ships[static_cast<std::size_t>(size - 1)];
    const auto range = lanes[static_cast<std::size_t>(size - 1)];
    if (count <= 0 || range[0] > range[1]) continue;
    double x = b.right + 30 + 11 * size;
    int last_lane = 0, last_colour = 0;
    for (int i = 0; i < count; ++i) {
      // Bigger ships keep bigger gaps, and each wave takes one unit off both ends. In wave 5 a
      // size 1 ship follows 65 to 135 units after the last, a size 3 ship 125 to 255.
      if (i > 0) x += static_cast<double>(rnd(40 + 30 * size - wave, 80 + 60 * size - wave));
      int lane = range[0];
      // With a single lane the drawing below would never end, because it rejects a repeat of the
      // last lane.
      if (range[1] > range[0]) {
        const double half = (range[1] - range[0] + 1) / 2.0;
        for (int draw = 1;; ++draw) {
          lane = static_cast<int>(rnd(range[0], range[1]));
          if (lane == last_lane) continue;
          // A lane at least half the range away is taken at once. A nearer one passes one time in
          // five, or from the fifth draw on, which keeps the loop short. For lanes 8 to 12 half is
          // 2.5, so after lane 9 a 12 is taken directly while 10 has to be lucky.
          if (std::abs(lane - last_lane) >= half || draw >= 5 || rnd(1, 5) == 1) break;
        }
      }
      int colour = 1;
      do colour = static_cast<int>(rnd(1, 3));
      while (colour == last_colour);
      last_lane = lane;
      last_colour = colour;
      // Ships in higher lanes are drawn smaller: size 1 in lane 4 gets 0.9, size 2 in lane 10 gets
      // 0.975, and size 3 stays at 1.
      const double scale = size == 1 ? 1 - lane / 40.0 : size == 2 ? 1 - (lane - 8) / 80.0 : 1;
      list.push_back({false, size, x, lane, colour, scale});
    }
  }
  std::stable_sort(list.begin(), list.end(), [](const PendingSpawn& a, const PendingSpawn& c) { return a.x < c.x; });
  // Gaps wider than the cap are closed by moving the whole tail, which leaves the later gaps as
  // they were until their own turn. In wave 5 the cap is 75, so ships at 100, 300 and 340 end at
  // 100, 175 and 215.
  const double cap = 80 - wave;
  for (std::size_t i = 0; i + 1 < list.size(); ++i) {
    const double excess = list[i + 1].x - list[i].x - cap;
    if (excess > 0)
      for (std::size_t j = i + 1; j < list.size(); ++j) list[j].x -= excess;
  }
  if (!list.empty()) {
    const double E = list.back().x - b.right - 200;
    // Each zeppelin needs 150 units of the fleet's length. A short fleet makes E negative and Z
    // with it, so none are added; an E of 400 allows two at most, however many the row asks for.
    const int Z = std::min(row.zeppelins, static_cast<int>(std::floor(E / 150)));
    if (Z > 0) {
      const double span = E / Z;
      for (int i = 1; i <= Z; ++i) {
        // Every zeppelin has a slot of its own with 50 units kept free at each end. With E 400 and
        // two zeppelins the span is 200, and they land 150 to 250 and 350 to 450 units beyond the
        // right edge.
        const auto lo = static_cast<long long>(b.right + 100 + span * (i - 1) + 50);
        const auto hi = static_cast<long long>(b.right + 100 + span * i - 50);
        PendingSpawn z;
        z.zeppelin = true;
        z.x = static_cast<double>(rnd(lo, std::max(lo, hi)));
        list.push_back(z);
      }
    }
  }
  // spawn_check looks at the front of the queue alone, so without this second sort the zeppelins
  // would wait behind the last ship.
  std::stable_sort(list.begin(), list.end(), [](const PendingSpawn& a, const PendingSpawn& c) { return a.x < c.x; });
  pending_spawns.assign(list.begin(), list.end());
  mini.debug("wave " + std::to_string(wave) + ": " + std::to_string(list.size()) + " to come");
}

// Lets in at most one entry per call, once its place on screen, x less scroll, is within 100 units
// of the right edge. With the edge at 400, an entry at 900 waits until scroll reaches 400.
void MinigamePirateBattle::spawn_check() {
  if (pending_spawns.empty()) return;
  const auto b = minigame_scene::screen_bounds();
  // This has to be a copy, since the entry is popped before it is used. Popping first also means
  // that a ship that can't be made is skipped and doesn't block the queue.
  const PendingSpawn next = pending_spawns.front();
  if (next.x - scroll > b.right + 100) return;
  pending_spawns.pop_front();
  if (next.zeppelin) {
    if (auto z = new_zepellin(next.x - scroll)) zeppelins.push_back(z);
    return;
  }
  auto s = new_ship(next.size, next.x - scroll, 4.0 * next.lane, next.colour, next.scale);
  if (!s) return;
  s->line = 2 * next.lane;
  line_layer(s, s->line);
  enemy_ships.push_back(s);
}

// ---- an enemy ship ----

std::shared_ptr<EnemyShip> MinigamePirateBattle::new_ship(int size, double x, std::optional<double> y_offset, int colour, double scale) {
  // Takes a ship of this size and colour from its pool, or builds one, then resets what an earlier
  // life may have changed. Parts that stay the same for good belong in the building branch; state
  // that play alters belongs after it, or a reused ship would come back sunk, faded or masked.
  const Tables& t = tables();
  if (size < 1 || size > static_cast<int>(t.kinds.size())) return nullptr;
  const EnemyKind& k = t.kinds[static_cast<std::size_t>(size - 1)];
  // Size 2 in colour 3 uses pool "ship23". The colour is part of the key because the hull picture
  // is chosen at building time and not changed on reuse.
  const std::string pool = "ship" + std::to_string(size) + std::to_string(colour);
  const auto b = minigame_scene::screen_bounds();
  auto s = pools->take_as<EnemyShip>(pool);
  if (!s) {
    s = std::make_shared<EnemyShip>();
    s->props["type"] = "ship";
    s->size = size;
    s->colour = colour;
    s->images = s->add_layer("images");
    const std::string g = kImages;
    const std::string hull = k.hulls[static_cast<std::size_t>(std::clamp(colour, 1, 3) - 1)];
    if (size == 1) {
      auto h = picture(g + hull, k.width, k.height, "hull");
      h->anchor_y = 1;
      s->images->insert(h);
    } else {
      auto back = picture(g + k.back, k.width, k.back_height, "back");
      back->anchor_y = 1;
      s->images->insert(back);
      s->sails = std::make_shared<d::Group>();
      s->sails->name = "sails";
      s->images->insert(s->sails);
      auto total = picture(g + k.sails[0], k.width, k.back_height, "sails_total");
      total->anchor_y = 1;
      auto pattern = picture(g + k.sails[1], k.width, k.back_height, "sails_pattern");
      pattern->anchor_y = 1;
      auto shine = picture(g + k.sails[2], k.width, k.back_height, "sails_shine");
      shine->anchor_y = 1;
      shine->blend = d::BlendMode::add;
      shine->alpha = 0.25;
      s->sails->insert(total);
      s->sails->insert(pattern);
      s->sails->insert(shine);
      s->pattern = pattern;
      auto front = picture(g + hull, k.width, k.height, "front", 0, k.offset);
      front->anchor_y = 1;
      s->images->insert(front);
    }
    s->cannon_group = std::make_shared<d::Group>();
    s->cannon_group->name = "cannon_group";
    s->cannon_group->y = k.offset;
    s->images->insert(s->cannon_group);
    // The table measures the cannon from the hull's top left corner, while the hull is anchored at
    // its bottom centre, hence the subtractions: cannon_x 20 on a width of 60 becomes -10.
    auto cannon = picture(std::string(kShip) + "canon.png", 50.7 / 3, 22.1 / 3, "cannon", k.cannon_x - k.width / 2, k.cannon_y - k.height);
    cannon->anchor_x = 0.2;
    s->cannon_group->insert(cannon);
    s->cannon = cannon;
    s->cannon_group->set_mask(g + k.cannon_mask);
    s->set_mask(g + "ship_sea_mask.png");
    if (s->mask) {
      s->mask->x_scale = s->mask->y_scale = doc()["enemy"].value("sea_mask_scale", 0.25);
      s->mask->y = k.sea_mask_y;
    }
    pools->adopt(s, pool);
  }
  // Sent in.
  s->x = x;
  if (y_offset) s->y = b.bottom - 30 - *y_offset;
  // Undoes the sail mask from enemy_hit; the lines below undo the offset, turn and fade that
  // enemy_sink left on the pictures.
  if (s->sails) s->sails->set_mask("");
  s->images->x = s->images->y = 0;
  s->images->rotation = 0;
  s->images->alpha = 1;
  s->passing_by = false;
  s->at_line = false;
  s->held_by = nullptr;
  s->sidestep = 0;
  s->scale = scale;
  s->x_scale = -scale;
  s->y_scale = scale;
  s->is_visible = true;
  s->alpha = 1;
  // The body is made anew on each use, since a pooled ship can return in another lane with another
  // scale, and the fixtures are made for that scale.
  if (s->body) world().remove_body(s->body);
  s->body.reset();
  {
    ph::BodyDef def;
    def.type = ph::BodyType::static_body;
    auto fixtures = shape_tables::fixtures_or_box(ship_shapes(shape_reading(scale)), "ship" + std::to_string(size), k.width * scale / 2, k.height * scale);
    for (auto& f : fixtures) f = f.with(0, 0, 0).with_filter(enemy_filter());
    s->body = world().add_body(s, def, fixtures);
  }
  s->life = size;
  s->sank = false;
  s->can_shoot = true;
  if (s->cannon) s->cannon->rotation = doc()["enemy"].value("rotation", 340.0);
  rock(s->images, static_cast<double>(rnd(1, 1000)));
  if (size > 1 && s->sails && !t.palette.empty()) {
    const int n = static_cast<int>(t.palette.size());
    int c = 0;
    do c = static_cast<int>(rnd(1, n));
    while (c == last_sail_colour && n > 1);
    last_sail_colour = c;
    for (auto& child : s->sails->children())
      if (child->name == "sails_total") child->tint = colour_of(t.palette[static_cast<std::size_t>(c - 1)]);
    if (rnd(1, 100) < doc()["enemy"].value("pattern_chance", 70)) {
      int pc = 0;
      do pc = static_cast<int>(rnd(1, n));
      while (pc == c && n > 1);
      s->pattern->is_visible = true;
      s->pattern->tint = colour_of(t.palette[static_cast<std::size_t>(pc - 1)]);
    } else {
      s->pattern->is_visible = false;
    }
  }
  ++alive_count;
  return s;
}

// Each ship, in this order, may fire, checks whether it has reached the player's line, looks for a
// ship blocking the way, moves, and takes its body along. A sunk ship is skipped because its
// tweens own it by then.
void MinigamePirateBattle::move_ships() {
  if (!my_ship) return;
  const auto b = minigame_scene::screen_bounds();
  const Tables& t = tables();
  const double X = my_ship->x;
  const double my_half = 96.0 / 2;  // the player's hull at its drawn scale
  // Nothing here adds or removes ships (a sinking one leaves at its tween's end).
  for (std::size_t i = 0; i < enemy_ships.size(); ++i) {
    const auto s = enemy_ships[i];
    if (s->sank) continue;
    const int L = s->line, n = s->size;
    const double w = t.kinds[static_cast<std::size_t>(n - 1)].width;
    if (s->x - X < 250 + 25 * n) enemy_shoot(s);
    s->at_line = s->x - w / 2 - X <= 75 - L / 3.0;
    s->held_by = nullptr;
    bool stopped = s->at_line;
    if (s->x + w / 2 < b.left) {
      enemy_sink(s);
      continue;
    }
    if (n > 1 && !stopped) {
      for (int l = std::max(1, L - 4); l <= std::min(L + 4, 24) && !stopped; l += 2) {
        const auto& lay = line_group(l);
        if (!lay) continue;
        for (const auto& child : lay->children()) {
          const auto* o = dynamic_cast<const EnemyShip*>(child.get());
          if (!o || o == s.get() || o->sank) continue;
          const double ow = t.kinds[static_cast<std::size_t>(o->size - 1)].width;
          if (o->x < s->x && std::abs(o->y - s->y) < 20 && std::abs(o->x - s->x) < 0.25 * (ow + w)) {
            stopped = true;
            s->held_by = o;
            break;
          }
        }
      }
    }
    if (!stopped || n == 1) s->x = s->x - step_ + 0.08 * n + 0.005 * L;
    if (n == 1 && stopped) {
      // Once a small ship slips past the player it stops counting as alive, so the wave can end
      // without waiting for it. passing_by makes this happen once and keeps enemy_sink from
      // subtracting it again.
      if (!s->passing_by && s->x - w / 2 * s->scale <= X + my_half - 20) {
        s->passing_by = true;
        --alive_count;
      }
      if (s->sidestep < 5) {
        s->sidestep += step_ / 20;
        s->y += (L > 17 ? -1 : 1) * step_ / 20;
      }
    }
    if (s->body) s->body->set_position(s->x, s->y);
  }
}

// Starts one shot: the cannon turns to a random angle and the bomb leaves when the turn ends.
// can_shoot is cleared at once because move_ships calls this again on every pass while the ship is
// in range. Ships above size 1 get it back after firing; a size 1 ship has a single shot per life.
void MinigamePirateBattle::enemy_shoot(const std::shared_ptr<EnemyShip>& s) {
  if (!s->can_shoot || s->sank || !s->cannon) return;
  s->can_shoot = false;
  const Json& en = doc()["enemy"];
  s->next_rotation = static_cast<double>(rnd(en["aim"][0].get<int>(), en["aim"][1].get<int>()));
  const double turn = static_cast<double>(rnd(std::max(0, 2000 - 50 * wave), std::max(0, 4000 - 100 * wave)));
  // The callback is stored in the ship's own transitions, so a shared pointer in it would keep the
  // ship alive.
  std::weak_ptr<EnemyShip> ws = s;
  s->transitions.set("aim", tween(s->cannon, {{"rotation", s->next_rotation}}, turn, {}, guard([this, ws, en] {
                                    auto ship = ws.lock();
                                    if (!ship || ship->sank) return;
                                    engine::tween::Params p(en.value("recoil_ms", 250.0), "continuousLoop");
                                    ship->transitions.set("recoil", lib_object::tweens().to(ship->cannon, {{"xScale", 0.8}, {"yScale", 1.2}}, p));
                                    const auto b = minigame_scene::screen_bounds();
                                    // Ships in the right half have further to shoot and get more
                                    // power. In wave 6 they draw from 15 to 23, the others from 10
                                    // to 18; the upper ends stop at 25 and 20 from wave 10 on.
                                    const int power = ship->x > b.cx ? static_cast<int>(rnd(15, static_cast<long long>(std::floor(std::min(20 + wave / 2.0, 25.0)))))
                                                                     : static_cast<int>(rnd(10, static_cast<long long>(std::floor(std::min(15 + wave / 2.0, 20.0)))));
                                    // The ship is mirrored by its negative x scale, so the
                                    // cannon's angle is mirrored too: 340 gives 200.
                                    new_bomb(*ship, power, 540 - ship->next_rotation);
                                    if (ship->size > 1) ship->can_shoot = true;
                                  })));
}

// A rescue bomb sinks a ship of any size; otherwise each hit costs one life. The sail mask follows
// the hits taken: a size 3 ship gets mask 0 after the first, mask 1 after the second, and the
// third sinks it. With fewer masks than hits the last one stays.
void MinigamePirateBattle::enemy_hit(const std::shared_ptr<EnemyShip>& s, bool rescue_bomb) {
  if (s->life == 1 || rescue_bomb) {
    enemy_sink(s);
    ++sunk_count;
    return;
  }
  --s->life;
  const auto& masks = tables().kinds[static_cast<std::size_t>(s->size - 1)].sails_masks;
  const int hits = s->size - s->life;
  if (s->sails && !masks.empty())
    s->sails->set_mask(std::string(kImages) + masks[static_cast<std::size_t>(std::min<int>(hits, static_cast<int>(masks.size())) - 1)]);
}

// Takes the ship out of play at once but leaves it in enemy_ships until the second tween ends, so
// move_ships can call this while walking the list. sank keeps a second call from lowering
// alive_count twice.
void MinigamePirateBattle::enemy_sink(const std::shared_ptr<EnemyShip>& s) {
  if (s->sank) return;
  if (!s->passing_by) --alive_count;
  if (s->body) s->body->set_sensor(true);
  s->sank = true;
  lib_object::cancel_tween_slot(*s->images, "transition");
  s->cancel_transition("aim");
  s->cancel_transition("recoil");
  auto img = s->images;
  s->transitions.set("sink_1", tween(img, {{"rotation", 30}, {"x", 20}, {"y", 40}}, 200));
  std::weak_ptr<EnemyShip> ws = s;
  s->transitions.set("sink_2", tween(img, {{"alpha", 0.5}, {"x", 50}, {"y", 115}, {"rotation", 10}}, 500, {}, guard([this, ws] {
                                       auto ship = ws.lock();
                                       if (!ship) return;
                                       enemy_ships.erase(std::remove(enemy_ships.begin(), enemy_ships.end(), ship), enemy_ships.end());
                                       pools->give_back(ship);
                                     }),
                                     200));
}

// ---- zeppelins ----

std::shared_ptr<Zeppelin> MinigamePirateBattle::new_zepellin(double x) {
  const Json& zd = doc()["zeppelin"];
  const auto b = minigame_scene::screen_bounds();
  auto& kit = engine::particles::Kit::global(rt());
  auto z = pools->take_as<Zeppelin>("zepellin");
  if (!z) {
    z = std::make_shared<Zeppelin>();
    z->props["type"] = "zepellin";
    auto img = picture(std::string(kImages) + zd.value("image", ""), zd.value("width", 114.0) * zd.value("scale", 0.7),
                       zd.value("height", 85.0) * zd.value("scale", 0.7), "zepellin_image");
    z->insert(img);
    z->items["image"] = img;
    ph::BodyDef def;
    def.type = ph::BodyType::static_body;
    auto fixtures = shape_tables::fixtures_or_box(zeppelin_shape_ ? &*zeppelin_shape_ : nullptr, "zepellin-hd", 40, 30);
    for (auto& f : fixtures) f = f.with(0, 0, 0).with_filter(enemy_filter()).sensor();
    layer("zepellin")->insert(z);
    z->body = world().add_body(z, def, fixtures);
    // The hit flash: frames of the fleas' white splash; without its sheet there is no flash.
    const Json data = sprite_sheets_def::getFleasSplashData();
    if (data.is_object()) {
      const Json& fl = zd["flash"];
      Json seq = {{"name", fl.value("sequence", "1")}, {"frames", fl["frames"]}, {"time", fl.value("time", 325)}, {"loopCount", 1}};
      z->flash = std::make_shared<d::Sprite>(d::ImageSheet::make(fl.value("image", ""), data), seq);
      z->flash->name = "flash";
      z->flash->blend = d::BlendMode::add;
      z->flash->alpha = 0;
      z->flash->x = fl.value("x", -25.0);
      z->flash->y = fl.value("y", 5.0);
      z->insert(z->flash);
      z->items["flash"] = z->flash;
    }
    static int made = 0;
    for (int i = 0; i < 2; ++i) {
      const Json& em = doc()["particles"]["emitters"][3 + i];
      z->smoke[i] = "ZeppelinSmoke" + std::to_string(++made);
      kit.create_emitter(z->smoke[i], 0, 0, em.value("rotation", 90.0));
      kit.set_group(z->smoke[i], layer(em.value("layer", "smoke")));
      kit.set_repeating(z->smoke[i], true);
      kit.attach(z->smoke[i], em.value("type", "Smoke"), em.value("rate", 1.0), em.value("duration", 1000.0),
                 em.contains("delay_random") ? static_cast<double>(rnd(1, 1000)) : 0);
    }
    pools->adopt(z, "zepellin");
  }
  layer("zepellin")->insert(z);
  z->x = x;
  z->y = b.bottom - zd.value("up", 220.0) - static_cast<double>(rnd(1, 20));
  z->is_visible = true;
  z->alpha = 1;
  z->x_scale = z->y_scale = 1;
  z->sank = false;
  if (z->body) z->body->set_sensor(true);
  z->cancel_timer("shoot");
  for (int i = 0; i < 2; ++i) {
    kit.follow(z->smoke[i], z, false);
    kit.start(z->smoke[i]);
  }
  const Json& bob = zd["bob"];
  z->rotation = bob.value("rotation_from", -1.0);
  engine::tween::Params p(bob.value("ms", 4000.0), "continuousLoop");
  p.iterations = 0;
  // This tween owns y, rotation and scale until zeppelin_sink cancels it, which is why
  // move_zeppelins changes x alone.
  lib_object::set_tween_slot(*z, "transition",
                             lib_object::tweens().to(z, {{"y", z->y + bob.value("dy", 15.0)}, {"rotation", bob.value("rotation_to", 1.0)},
                                                         {"xScale", bob.value("x_scale", 0.98)}, {"yScale", bob.value("y_scale", 1.005)}},
                                                     p));
  ++alive_count;
  return z;
}

void MinigamePirateBattle::move_zeppelins() {
  if (!my_ship) return;
  const auto b = minigame_scene::screen_bounds();
  const double X = my_ship->x;
  // The fleet's rear: the largest x among the topmost ships of the even lines.
  double rear = -1e9;
  for (int l = 2; l <= 24; l += 2)
    if (const auto& lay = line_group(l))
      for (auto it = lay->children().rbegin(); it != lay->children().rend(); ++it)
        if ((*it)->is_visible && dynamic_cast<const EnemyShip*>(it->get())) {
          rear = std::max(rear, (*it)->x);
          break;
        }
  for (std::size_t i = 0; i < zeppelins.size(); ++i) {
    const auto z = zeppelins[i];
    if (z->sank) continue;
    if (z->x < b.left - doc()["zeppelin"].value("off_left", 100.0)) {
      zeppelin_sink(z);
      continue;
    }
    if (z->x - X <= doc()["zeppelin"].value("past_ship", -20.0) && !z->timers.get("shoot")) zeppelin_shoot(z);
    // A zeppelin ahead of the rear drifts at half speed, so it stays over the fleet and doesn't
    // leave it behind.
    z->x -= z->x < rear ? step_ / 2 : step_;
    if (z->body) z->body->set_position(z->x, z->y);
  }
}

// The "shoot" timer doubles as the reload flag: while it is in the slot no bomb falls, and its
// callback empties the slot.
void MinigamePirateBattle::zeppelin_shoot(const std::shared_ptr<Zeppelin>& z) {
  if (z->timers.get("shoot")) return;
  new_zepellin_bomb(z.get());
  const Json& r = doc()["zeppelin"]["reload_ms"];
  std::weak_ptr<Zeppelin> wz = z;
  z->timers.set("shoot", lib_object::timers().after(static_cast<double>(rnd(r[0].get<int>(), r[1].get<int>())), [wz](const engine::TimerEvent&) {
    if (auto zz = wz.lock()) zz->timers.erase("shoot");
  }));
}

// at is the point of impact in screen coordinates; move_zeppelins leaves it out for one that
// drifted off, and then no flash plays.
void MinigamePirateBattle::zeppelin_sink(const std::shared_ptr<Zeppelin>& z, std::optional<std::array<double, 2>> at) {
  if (z->sank) return;
  auto& kit = engine::particles::Kit::global(rt());
  for (auto& s : z->smoke) kit.stop(s);
  const Json& fl = doc()["zeppelin"]["flash"];
  if (z->flash && at) {
    double lx = 0, ly = 0;
    z->content_to_local((*at)[0], (*at)[1], lx, ly);
    z->flash->x = lx;
    z->flash->y = ly;
    z->flash->alpha = 1;
    z->flash->set_frame(1);
    z->flash->play();
    lib_object::set_tween_slot(*z->flash, "transition", tween(z->flash, {{"alpha", 0}}, fl.value("fade_ms", 100.0), "outSine", nullptr, fl.value("fade_delay", 275.0)));
  }
  --alive_count;
  if (auto* parent = z->parent()) parent->to_back(z.get());
  if (z->body) z->body->set_sensor(true);
  z->sank = true;
  lib_object::cancel_tween_slot(*z, "transition");
  const Json& k = doc()["zeppelin"]["sink"];
  z->transitions.set("sink_turn", tween(z, {{"rotation", k.value("rotation", -30.0)}}, k.value("ms", 750.0), "outSine"));
  std::weak_ptr<Zeppelin> wz = z;
  z->transitions.set("sink", tween(z, {{"alpha", k.value("alpha", 0.5)}, {"y", z->y + k.value("dy", 200.0)}, {"x", z->x + k.value("dx", -50.0)}},
                                   k.value("ms", 750.0), {}, guard([this, wz] {
                                     auto zz = wz.lock();
                                     if (!zz) return;
                                     zeppelins.erase(std::remove(zeppelins.begin(), zeppelins.end(), zz), zeppelins.end());
                                     pools->give_back(zz);
                                   })));
}

// ---- the end of a wave ----

void MinigamePirateBattle::wave_check() {
  // The wave is over when nothing counts as alive and nothing is queued. The timer in its slot
  // blocks repeated calls, which would otherwise start a new countdown each time during the pause.
  if (alive_count >= 1 || !pending_spawns.empty() || timers.get("countdown_delay")) return;
  const Json& cheer = doc()["waves"]["cheer"];
  if (my_ship && my_ship->dog && !cheer.empty())
    my_ship->dog->play(0, cheer[static_cast<std::size_t>(rnd(1, static_cast<long long>(cheer.size())) - 1)].get<std::string>(), false);
  countdown();
  timers.set("countdown_delay", lib_object::timers().after(doc()["waves"].value("countdown_delay_ms", 2500.0), guard([this](const engine::TimerEvent&) {
                                                             timers.erase("countdown_delay");
                                                             spawn_new_wave();
                                                           })));
}

// The group, title and digits are built on the first call, with the texts at scale 0, and reused
// later. Then the callbacks chain: title in, 3, 2, 1, title out, group hidden.
void MinigamePirateBattle::countdown() {
  const auto b = minigame_scene::screen_bounds();
  const Json& cd = doc()["countdown"];
  if (!countdown_) {
    countdown_ = std::make_shared<d::Group>();
    countdown_->name = "countdown";
    countdown_->is_visible = false;
    layer("score")->insert(countdown_);
    items["countdown"] = countdown_;
    const std::string font = globals().curr_lang.value("font_name", std::string());
    auto title = std::make_shared<d::Text>(languages::get_text(cd.value("title_key", "mng_new_round_in")), font, cd.value("title_size", 30.0));
    title->name = "title";
    title->align = d::TextAlign::center;
    title->x = b.cx;
    title->y = b.cy + cd.value("title_dy", -20.0);
    title->x_scale = title->y_scale = 0;
    countdown_->insert(title);
    for (int i = 1; i <= 3; ++i) {
      auto n = std::make_shared<d::Text>(std::to_string(i), font, cd.value("number_size", 40.0));
      n->name = std::to_string(i);
      n->align = d::TextAlign::center;
      n->x = b.cx;
      n->y = b.cy + cd.value("number_dy", 10.0);
      n->x_scale = n->y_scale = 0;
      countdown_->insert(n);
    }
  }
  auto find = [this](const std::string& n) -> d::NodePtr {
    for (auto& c : countdown_->children())
      if (c->name == n) return c;
    return nullptr;
  };
  auto steps = [](const Json& list, ui_effects::BounceParams& p) {
    for (const auto& s : list) {
      p.scales.push_back(s[0].get<double>());
      p.times.push_back(s[1].get<double>());
    }
  };
  std::weak_ptr<d::Group> wg = countdown_;
  auto title = find("title");
  auto number = [this, find, steps, cd](const std::string& n, std::function<void()> next) {
    auto node = find(n);
    if (!node) return;
    ui_effects::BounceParams p;
    p.name = "transition";
    steps(cd["number"], p);
    p.callback = std::move(next);
    p.start_scale_x = p.start_scale_y = 0;
    sound(doc()["sounds"].value("countdown", "ant_timer"));
    ui_effects::bounce(node, p);
  };
  auto out = [title, steps, cd, wg] {
    ui_effects::BounceParams p;
    p.name = "transition";
    steps(cd["title_out"], p);
    p.callback = [wg] {
      if (auto g = wg.lock()) g->is_visible = false;
    };
    ui_effects::bounce(title, p);
  };
  countdown_->is_visible = true;
  ui_effects::BounceParams p;
  p.name = "transition";
  steps(cd["title_in"], p);
  // Weak, so that a running countdown doesn't keep the game alive; each step checks it before it
  // goes on.
  std::weak_ptr<d::Node> self = weak_from_this();
  p.callback = [self, number, out] {
    if (self.expired()) return;
    number("3", [self, number, out] {
      if (self.expired()) return;
      number("2", [self, number, out] {
        if (self.expired()) return;
        number("1", out);
      });
    });
  };
  ui_effects::bounce(title, p);
}

}  // namespace game::minigame_pirate_battle
