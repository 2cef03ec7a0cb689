// The jumper's world built upward: the sections of platforms, the cats, the crows, the gifts and
// the candy figures placed ahead of the camera.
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

// ---- sections ----

void MinigameJumper::check_section() {
  // The chance rises from 50 at the start to 75 and stays there from a climb of 25000 on; at 10000
  // it is 60. It is set first because both the choice of section and the platform plan read it
  // from runs.
  runs.enemy_chance = 50 + std::min(climb_height / 1000, 25.0);
  const std::string kind = choose_section(runs, climb_height, [this](long long a, long long b) { return rnd(a, b); });
  if (kind == "candy") new_goodie_section();
  else new_platform_section(SectionOptions{});
  check_distances();
}

// The whole section is planned before anything is built, and the cursor moves only afterwards, to
// the point where the plan ended. The next section of either kind starts from there, so a change
// that skips this step would stack sections on top of each other.
void MinigameJumper::new_platform_section(const SectionOptions& o) {
  const SectionPlan plan = plan_platform_section(o, cursor, climb_height, width, runs.enemy_chance,
                                                 [this](long long a, long long b) { return rnd(a, b); });
  for (const auto& p : plan.platforms) {
    place_platform(p.kind, p.x, p.y, p.travel);
    if (p.cat_shown) place_cat(p.x, p.y);
    if (p.gift) place_gift(p.x, p.y);
  }
  cursor = plan.cursor;
  section_built(runs, "platform");
}

// Takes a platform of the same type from its pool, or builds the node, pictures and body when the
// pool is empty. Both ways end in the same positioning and reset. Returns null for a kind that the
// tables do not hold.
std::shared_ptr<Platform> MinigameJumper::place_platform(Kind kind, double px, double py, const std::optional<Travel>& travel) {
  const std::string type = type_of(kind);
  const PlatformKind* k = tables().platform(type);
  if (!k) return nullptr;
  std::shared_ptr<Platform> p;
  auto& pool = pools[type];
  if (!pool.empty()) {
    // The cast is unchecked, so the pool under a platform type may hold nothing but Platform
    // objects.
    p = std::static_pointer_cast<Platform>(pool.front());
    pool.erase(pool.begin());
  } else {
    p = std::make_shared<Platform>();
    p->type = type;
    p->name = type;
    p->game = std::static_pointer_cast<MinigameJumper>(shared_from_this());
    // The picture list must not be empty, since front() is read here. The loop below then widens
    // this to half of the widest picture.
    p->half_width = k->pictures.front().width / 2;
    for (const auto& pic : k->pictures) {
      auto i = picture(mini.img(pic.image), pic.width, pic.height, pic.key.empty() ? pic.image : pic.key);
      p->insert(i);
      // The two brick halves are told apart by key, and the first picture with another key becomes
      // the whole one. Further pictures are drawn but no pointer to them is kept here.
      if (pic.key == "brick_l") p->brick_l = i;
      else if (pic.key == "brick_r") p->brick_r = i;
      else if (!p->whole) p->whole = i;
      p->half_width = std::max(p->half_width, pic.width / 2);
    }
    layers["front"]->insert(p);
    ph::BodyDef def;
    def.type = ph::BodyType::static_body;
    p->body = world().add_body(p, def, {ph::FixtureDef::box(k->half_width, k->half_height).with(0, 0, 0)});
    if (type == "ice_brick") {
      // The object's address makes the emitter name distinct among living platforms. The emitter
      // is made only when the platform is built, so a reused ice brick keeps its own instead of
      // creating a second.
      p->ice_emitter = "ice_" + std::to_string(reinterpret_cast<std::uintptr_t>(p.get()));
      particles().create_emitter(p->ice_emitter, 0, 5, 180, false, true);
      particles().set_group(p->ice_emitter, p);
      particles().attach(p->ice_emitter, kIceType, 8, 1000);
      particles().start(p->ice_emitter);
    }
  }
  p->x = px;
  p->y = py;
  p->reset(travel);
  // A reused platform has to come back into this layer as its newest child, like a new one. The
  // fall is measured from the layer's first child, which is expected to be the oldest thing still
  // there.
  layers["front"]->insert(p);
  return p;
}

// Cats are built afresh each time rather than pooled. No body is made here: the sprite listener
// has it rebuilt from the shape table as the animation runs.
void MinigameJumper::place_cat(double px, double py) {
  auto cat = std::make_shared<Enemy>();
  cat->type = "cat";
  cat->name = "cat";
  cat->enemy = true;
  cat->game = std::static_pointer_cast<MinigameJumper>(shared_from_this());
  cat->shapes = shape_tables::physicsData("images.minigames.minigame_jumper.sprite_black_cat.cat", 0.25);
  auto sheet = d::ImageSheet::make(mini.img("sprite_black_cat/cat_cat"), sprite_sheets_def::getBlackCatSheetData());
  // Look_down has 16 frames plus five held ones, 21 in 1575 ms, and look_up has 16 in 1200 ms.
  // Both come to 75 ms a frame, so a change to either list needs its time changed too.
  std::vector<int> down = run(1, 16);
  for (int f : {16, 16, 16, 1, 1}) down.push_back(f);
  cat->sprite = std::make_shared<d::Sprite>(
      sheet, Json::array({sequence("look_down", down, 1575.000244, 0), sequence("look_up", run(17, 32), 1200, 0)}));
  cat->sprite->name = "cat_sprite";
  cat->insert(cat->sprite);
  cat->items["sprite"] = cat->sprite;
  cat->half_width = 46;
  cat->x_scale = px < cx ? -1 : 1;
  // The shift is 0 to 19 towards the middle of the screen. Left of the centre x_scale is -1, so a
  // roll of 5 puts the cat at px + 15; right of it the same roll gives px - 15.
  cat->x = px - cat->x_scale * (20 - static_cast<double>(rnd(1, 20)));
  cat->y = py - 14;
  // The cat owns the sprite and the sprite owns this listener, so a shared pointer here would form
  // a ring that is never freed.
  std::weak_ptr<Enemy> we = cat;
  cat->sprite->add_sprite_listener([we](const d::SpriteEvent& e) {
    if (e.phase == d::SpriteEvent::next || e.phase == d::SpriteEvent::loop || e.phase == d::SpriteEvent::began)
      if (auto c = we.lock()) c->rebuild_body();
  });
  layers["bad_guys"]->insert(cat);
  cat->sprite->set_sequence("look_down");
  cat->sprite->play();
}

// A one-shot timer that sets itself again after each try, even when spawn_bird turns the try down.
// The longest wait shrinks with height: 30000 ms at the start, 25000 at a climb of 125000, and
// 20000 from 250000 on. The shortest stays 10000.
void MinigameJumper::schedule_crow(double delay) {
  timers.set("spawn_bird", lib_object::timers().after(delay, guard([this](const engine::TimerEvent&) {
               spawn_bird();
               schedule_crow(static_cast<double>(rnd(10000, static_cast<long long>(30000 - std::min(climb_height / 25, 10000.0)))));
             })));
}

// Sends one crow across the screen from the side away from the bird, and does nothing up to a
// climb of 20000.
void MinigameJumper::spawn_bird() {
  if (climb_height <= 20000 || !bird) return;
  auto crow = std::make_shared<Enemy>();
  crow->type = "bird";
  crow->name = "crow";
  crow->enemy = true;
  crow->game = std::static_pointer_cast<MinigameJumper>(shared_from_this());
  crow->shapes = shape_tables::physicsData("images.minigames.minigame_jumper.sprite_black_bird.black_bird", 0.25);
  auto sheet = d::ImageSheet::make(mini.img("sprite_black_bird/brd_1"), sprite_sheets_def::getBlackBirdSheetData());
  crow->sprite = std::make_shared<d::Sprite>(sheet, sequence("brd", {4, 7, 9, 12, 1, 3, 5, 8, 10, 13, 6, 11, 2}, 909.999939, 0));
  crow->sprite->name = "crow_sprite";
  crow->insert(crow->sprite);
  crow->items["sprite"] = crow->sprite;
  const double w = crow->sprite->width();
  crow->half_width = w / 2;
  double to = 0;
  if (bird->x > cx) {
    // The crow starts just out of sight and flies until it is well past the other edge. With a
    // width of 320 and a crow 60 wide it goes from -30 to 380, or from 350 to -60.
    crow->x = -w / 2;
    crow->x_scale = 1;
    to = width + w;
  } else {
    crow->x = width + w / 2;
    crow->x_scale = -1;
    to = -w;
  }
  // The top of the view is -y in the game's own coordinates, because the game node itself scrolls.
  // The crow therefore flies between 49 above the top and 250 below it.
  crow->y = -y - 50 + static_cast<double>(rnd(1, 300));
  std::weak_ptr<Enemy> we = crow;
  crow->sprite->add_sprite_listener([we](const d::SpriteEvent& e) {
    if (e.phase == d::SpriteEvent::next || e.phase == d::SpriteEvent::loop || e.phase == d::SpriteEvent::began)
      if (auto c = we.lock()) c->rebuild_body();
  });
  layers["bad_guys"]->insert(crow);
  std::weak_ptr<MinigameJumper> wg = std::static_pointer_cast<MinigameJumper>(shared_from_this());
  crow->transitions.set("flight", tween(crow, {{"x", to}}, 2000 + static_cast<double>(rnd(1, 1000)), "", [we, wg] {
                          auto c = we.lock();
                          auto g = wg.lock();
                          if (c && g && !c->destroyed()) g->recycle(c);
                        }));
  // The bob: 20 down and back every 900 ms, on the picture so the flight line stays.
  auto bob = std::make_shared<std::function<void(bool)>>();
  // The function knows itself only weakly, since a shared pointer inside its own closure would
  // never let it go. The callback of the tween under way holds it strongly, and the crow is handed
  // it as well.
  std::weak_ptr<std::function<void(bool)>> wb = bob;
  std::weak_ptr<d::Node> ws = crow->sprite;
  *bob = [ws, wb](bool down) {
    auto s = ws.lock();
    auto again = wb.lock();
    if (!s || !again) return;
    lib_object::set_tween_slot(*s, "bob", tween(s, {{"y", down ? 20.0 : 0.0}}, 450, "inOutSine", [again, down] { (*again)(!down); }));
  };
  crow->data["bob"] = true;
  crow->bob = bob;
  (*bob)(true);
  crow->sprite->play();
  ++crows_sent;
  sound("jump_crow_fly");
}

// Reuses a pooled gift or builds one with its body and sparkle emitter, then sets it above the
// platform point it is given.
void MinigameJumper::place_gift(double px, double py) {
  const Tables& t = tables();
  std::shared_ptr<Gift> g;
  auto& pool = pools["gift"];
  if (!pool.empty()) {
    g = std::static_pointer_cast<Gift>(pool.front());
    pool.erase(pool.begin());
  } else {
    g = std::make_shared<Gift>();
    g->type = "gift";
    g->name = "gift";
    g->pickable = true;
    g->force_factor = 0;
    g->game = std::static_pointer_cast<MinigameJumper>(shared_from_this());
    g->half_width = t.gift.width / 2;
    g->insert(picture(mini.img(t.gift.image), t.gift.width, t.gift.height, "gift_image"));
    g->emitter = "gift_" + std::to_string(reinterpret_cast<std::uintptr_t>(g.get()));
    particles().create_emitter(g->emitter, 0, 0, 0, false, true);
    particles().set_group(g->emitter, g);
    particles().attach(g->emitter, kSparkleType, 5, 1000);
    particles().start(g->emitter);
    layers["front"]->insert(g);
    ph::BodyDef def;
    def.type = ph::BodyType::static_body;
    g->body = world().add_body(g, def, {ph::FixtureDef::box(t.gift_half_width, t.gift_half_height, 0, t.gift_offset_y).with(1, 1, 0)});
  }
  // Scatters the gift from 21.5 left to 22.5 right of the platform's centre.
  g->x = px + static_cast<double>(rnd(1, 45)) - 22.5;
  g->y = py - 26;
  g->set_sensor(false);
  layers["front"]->insert(g);
}

// A sparkle cleans up after itself: it leaves the layer when its fade ends, so the caller has
// nothing to keep or remove.
void MinigameJumper::sparkle(double px, double py) {
  auto sheet = d::ImageSheet::make("images/particles/sparkle_sparkle.png", sprite_sheets_def::getSparkleParticlesData());
  auto s = std::make_shared<d::Sprite>(sheet, sprite_sheets_def::getSparkleParticlesSequence());
  s->name = "sparkle";
  s->x = px;
  s->y = py;
  s->blend = d::BlendMode::add;
  layers["sparkle"]->insert(s);
  s->set_frame(1);
  s->play();
  std::weak_ptr<d::Node> w = s;
  lib_object::set_tween_slot(*s, "fade", tween(s, {{"alpha", 0}}, 100, "", [w] {
                               if (auto n = w.lock()) n->remove_self();
                             }, 750));
}

void MinigameJumper::new_goodie_section(double section_height, std::optional<int> t) {
  // An unset count is taken as 0, so the first section makes it 1. This and last_kind are read
  // through runs when the next section is chosen.
  runs.section_repeats = runs.section_repeats.value_or(0) + 1;
  // The plan adds up the plain figure heights, while place_figure moves the cursor by half as much
  // again plus gaps. A candy section therefore takes more room than section_height.
  for (int figure : plan_goodie_section(figures, climb_height, section_height, [this](long long a, long long b) { return rnd(a, b); }, t))
    place_figure(figure);
  runs.last_kind = "candy";
}

// Figures are numbered from 1. A number out of range places nothing and leaves the cursor where it
// was.
void MinigameJumper::place_figure(int t) {
  if (t < 1 || t > static_cast<int>(figures.figures.size())) return;
  const CandyFigure& f = figures.figures[static_cast<std::size_t>(t - 1)];
  cursor -= 50;
  const std::vector<int> colours = take_colours(bag, f.colors, [this](long long a, long long b) { return rnd(a, b); });
  // Keeps the whole figure on the screen: with a width of 320 and a half width of 60.5 the centre
  // falls between 61 and 259. A figure wider than the screen would turn the range around.
  const double ax = static_cast<double>(rnd(static_cast<long long>(std::ceil(f.half_width)), static_cast<long long>(width - f.half_width)));
  for (const auto& e : f.entries) {
    // Slots count from 1 and are held to the colours drawn, so slot 4 with two colours uses the
    // second. With no colours at all the candy gets colour 1.
    const int slot = std::clamp(e.slot, 1, std::max(1, static_cast<int>(colours.size())));
    const int colour = colours.empty() ? 1 : colours[static_cast<std::size_t>(slot - 1)];
    place_candy(ax + e.x, cursor + e.y, std::string(e.big ? "cc" : "c") + std::to_string(colour));
  }
  // Y falls as the world grows upward. A figure 100 high at a climb of 30000 moves the cursor by
  // 150 + 25 + 10 = 185, on top of the 50 taken before it; the part that grows with height stops
  // at 100.
  cursor -= f.height * 1.5 + 25 + std::min(std::floor(climb_height / 3000), 100.0);
  data["figures"].push_back(Json{{"t", t}, {"colours", colours}});
  // Only the latest 16 figures are kept, the oldest going first.
  if (data["figures"].size() > 16) data["figures"].erase(0);
}

// The kind is "c" or "cc" with a colour number, as in c3 for a small candy and cc2 for a big one.
// Each kind has its own pool, so size, score and pictures are set once at building and stay right
// on reuse.
std::shared_ptr<Candy> MinigameJumper::place_candy(double px, double py, const std::string& kind) {
  const Tables& t = tables();
  const bool big = kind.rfind("cc", 0) == 0;
  const CandyKind& k = big ? t.big : t.small;
  std::shared_ptr<Candy> c;
  auto& pool = pools[kind];
  if (!pool.empty()) {
    c = std::static_pointer_cast<Candy>(pool.front());
    pool.erase(pool.begin());
  } else {
    c = std::make_shared<Candy>();
    c->type = kind;
    c->name = kind;
    c->big = big;
    c->pickable = true;
    c->force_factor = k.force_factor;
    c->score = k.score;
    c->sound = k.sound;
    c->half_width = k.size / 2;
    c->game = std::static_pointer_cast<MinigameJumper>(shared_from_this());
    auto glow = picture(mini.img("candies/c-glow"), k.glow, k.glow, "glow");
    glow->blend = d::BlendMode::add;
    glow->alpha = 0.5;
    c->insert(glow);
    c->items["glow"] = glow;
    auto candy = picture(mini.img("candies/" + kind), k.size, k.size, "candy");
    c->insert(candy);
    c->items["candy"] = candy;
    if (big) {
      auto sheet = d::ImageSheet::make(mini.img("sprite_candy_shine/candy_shine_shine"), sprite_sheets_def::getCandyShineSheetData());
      c->shine = std::make_shared<d::Sprite>(sheet, sequence("1", {7, 2, 5, 8, 3, 6, 1, 4, 7}, 674.999939, 1));
      c->shine->name = "shine";
      c->shine->props["ignore_pause"] = true;
      c->insert(c->shine);
      c->items["shine"] = c->shine;
      std::weak_ptr<Candy> wc = c;
      auto glow_again = std::make_shared<std::function<void()>>();
      std::weak_ptr<std::function<void()>> wa = glow_again;
      *glow_again = [wc, wa] {
        auto cc = wc.lock();
        auto again = wa.lock();
        if (!cc || !again || cc->destroyed()) return;
        auto g = cc->game.lock();
        // The shine plays again after a random 1000 to 2000 ms, or 1500 once the game object is
        // gone. The loop is started only when the candy is built, so reuse never adds a second
        // one.
        const double delay = g ? static_cast<double>(rnd(1000, 2000)) : 1500;
        cc->timers.set("glow", lib_object::timers().after(delay, cc->guard([wc, again](const engine::TimerEvent&) {
                         if (auto c2 = wc.lock()) {
                           c2->shine->set_sequence("1");
                           c2->shine->play();
                         }
                         (*again)();
                       })));
      };
      c->glow_loop = glow_again;
      (*glow_again)();
    }
    layers["front"]->insert(c);
    ph::BodyDef def;
    def.type = ph::BodyType::static_body;
    c->body = world().add_body(c, def, {ph::FixtureDef::circle(k.radius).with(1, 1, 0)});
  }
  c->x = px;
  c->y = py;
  // Picking a candy up turns it into a sensor, so a reused one has to be set back before it can be
  // met like a new one.
  c->set_sensor(false);
  layers["front"]->insert(c);
  return c;
}

}  // namespace game::minigame_jumper
