/*
 * Plays a brick-breaking game in which ball movement is computed here, while the physics world,
 * whose bodies are sensors, only reports overlaps. frame() steers the paddle, moves the balls and
 * turns them at the walls; contact() sorts each reported pair and turns a ball, hits a brick or
 * grants a power-up. The game holds the paddle, score, lives and power-up end timers, and outlives
 * its levels; a level holds bricks, balls and falling power-ups. The flag `waiting` stops the
 * balls until a touch launches the one resting on the paddle. Sizes, speeds and times come from a
 * JSON table that read_tables() checks.
 */
#include "game/minigames/brick_breaker/brick_breaker.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/particles/kit.hpp"
#include "engine/particles/settings.hpp"
#include "game/core/globals.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/minigames/frame/portrait.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/tween.hpp"
#include "game/sound/sounds.hpp"

namespace game::minigame_brick_breaker {

namespace {
namespace ph = engine::physics;
using Json = nlohmann::json;
using engine::display::Image;

constexpr const char* kScene = "minigame_brick_breaker";
constexpr const char* kPrefix = "MINIGAME BRICK BREAKER";
constexpr const char* kTable = "data/minigames/minigame_brick_breaker.json";
constexpr const char* kImages = "images/minigames/minigame_brick_breaker/";
// read_tables() demands exactly this many entries, and set_powerup() has a case for each kind from
// 1 to this number.
constexpr int kKinds = 5;
// Balls, power-ups and shots share this group and so never meet one another.
constexpr std::int16_t kMovers = -1;

// Callers count b as a possible result: draw(0, 4) picks among five clips.
long long draw(long long a, long long b) { return rt().random()(a, b); }
constexpr minigame_scene::Kit mini{kPrefix, kImages};

using minigame_scene::tween;

// A launch direction: sideways by a draw over the paddle's width, upwards by another.
std::pair<double, double> launch_direction(double paddle_width) {
  // With a paddle 100 wide, d = 50 and e = 10 give (1, -1), which is scaled to about (0.71,
  // -0.71). The upward part lies between -1 and -2 before scaling, so the length is never 0 and a
  // ball never leaves level.
  const double d = double(draw(-50, 50)), e = double(draw(10, 20));
  const double x = 2 * d / paddle_width, y = -e / 10;
  const double len = std::hypot(x, y);
  return {x / len, y / len};
}

// A missing or non-numeric value reads as 0 and reading goes on, so the result means something
// only while `error` is empty. The first message is kept and later ones are dropped.
double number(const Json& o, const char* key, const std::string& at, std::string& error) {
  if (o.is_object() && o.contains(key) && o[key].is_number()) return o[key].get<double>();
  if (error.empty()) error = std::string(kTable) + ": " + at + " has no number " + key;
  return 0;
}
}  // namespace

Tables read_tables(const Json& doc) {
  Tables t;
  std::string& e = t.error;
  // This return must come before the reads below: value() throws on JSON that is not an object. A
  // missing section is milder, since it becomes null and number() then reports its first key.
  if (!doc.is_object()) {
    e = std::string(kTable) + ": not an object";
    return t;
  }
  const Json g = doc.value("geometry", Json()), s = doc.value("speeds", Json()), p = doc.value("paddle", Json());
  const Json f = doc.value("powerup_fall", Json()), gun = doc.value("guns", Json()), tm = doc.value("timings", Json());
  t.ball_radius = number(g, "ball_radius", "geometry", e);
  t.ball_size = number(g, "ball_size", "geometry", e);
  t.brick_width = number(g, "brick_width", "geometry", e);
  t.brick_height = number(g, "brick_height", "geometry", e);
  t.side = number(g, "side", "geometry", e);
  t.top = number(g, "top", "geometry", e);
  t.lost_below_bottom = number(g, "lost_below_bottom", "geometry", e);
  t.paddle_line = number(g, "paddle_line", "geometry", e);
  t.rest_above_paddle = number(g, "rest_above_paddle", "geometry", e);
  t.extra_ball_above_paddle = number(g, "extra_ball_above_paddle", "geometry", e);
  t.catch_below = number(g, "catch_below", "geometry", e);
  t.brick_turn_x = number(g, "brick_turn_x", "geometry", e);
  t.brick_turn_y = number(g, "brick_turn_y", "geometry", e);
  t.ripple_radius = number(g, "ripple_radius", "geometry", e);
  t.ripple_gain = number(g, "ripple_gain", "geometry", e);
  t.ball_speed = number(s, "ball", "speeds", e);
  t.paddle_step = number(s, "paddle_step", "speeds", e);
  t.paddle_follow = number(s, "paddle_follow", "speeds", e);
  t.level_gain = number(s, "level_gain", "speeds", e);
  t.ball_cap = number(s, "ball_cap", "speeds", e);
  // The second number of "end" is not looked at, because build() gives the paddle's ends the
  // height of the middle part.
  const bool sizes = p.is_object() && p.contains("middle") && p["middle"].is_array() && p["middle"].size() == 2 &&
                     p.contains("end") && p["end"].is_array() && p["end"].size() == 2 && p["middle"][0].is_number() &&
                     p["middle"][1].is_number() && p["end"][0].is_number();
  if (!sizes && e.empty()) e = std::string(kTable) + ": paddle has no middle and end sizes";
  if (sizes) {
    t.middle_w = p["middle"][0].get<double>();
    t.middle_h = p["middle"][1].get<double>();
    t.end_w = p["end"][0].get<double>();
  }
  t.short_factor = number(p, "short", "paddle", e);
  t.long_factor = number(p, "long", "paddle", e);
  t.resize_ms = number(p, "resize_ms", "paddle", e);
  const Json kinds = doc.value("powerups", Json());
  if (!kinds.is_array() || kinds.size() != kKinds) {
    if (e.empty()) e = std::string(kTable) + ": powerups are not the five kinds";
  } else {
    // The kind chooses the slot, so entries may stand in any order: kind 3 is written to index 2.
    // A slot left at 0 means that the power-up gets no timed end.
    t.powerup_duration.assign(kKinds, 0);
    for (const auto& k : kinds) {
      const int kind = k.is_object() && k.contains("kind") && k["kind"].is_number_integer() ? k["kind"].get<int>() : 0;
      if (kind < 1 || kind > kKinds) {
        if (e.empty()) e = std::string(kTable) + ": a power-up is not of kind 1 to 5";
        continue;
      }
      t.powerup_duration[std::size_t(kind - 1)] = number(k, "duration", "powerup " + std::to_string(kind), e);
    }
  }
  const Json lk = doc.value("level_kinds", Json());
  // The order of this list matters, as entry n serves level n. Without the list no error is
  // raised, and powerup_kind() draws a kind for every level.
  if (lk.is_array()) {
    for (const auto& k : lk) {
      if (k.is_number_integer() && k.get<int>() >= 1 && k.get<int>() <= kKinds) t.level_kinds.push_back(k.get<int>());
      else if (e.empty()) e = std::string(kTable) + ": level_kinds holds a kind that is not 1 to 5";
    }
  }
  t.fall_below_bottom = number(f, "below_bottom", "powerup_fall", e);
  t.fall_ms_per_unit = number(f, "ms_per_unit", "powerup_fall", e);
  t.fall_spread_ms = number(f, "spread_ms", "powerup_fall", e);
  t.powerup_image = number(f, "image", "powerup_fall", e);
  t.bubble = number(f, "bubble", "powerup_fall", e);
  t.powerup_radius = number(f, "radius", "powerup_fall", e);
  t.gun_interval = number(gun, "interval", "guns", e);
  t.gun_offset = number(gun, "offset", "guns", e);
  t.gun_above_paddle = number(gun, "above_paddle", "guns", e);
  t.shot_flight = number(gun, "flight", "guns", e);
  t.shot_above_top = number(gun, "above_top", "guns", e);
  t.shot_size = number(gun, "size", "guns", e);
  t.shot_radius = number(gun, "radius", "guns", e);
  t.life_lost_ms = number(tm, "life_lost", "timings", e);
  t.death_ms = number(tm, "death", "timings", e);
  t.music_back_ms = number(tm, "music_back", "timings", e);
  t.next_level_ms = number(tm, "next_level", "timings", e);
  t.balls_hold_ms = number(tm, "balls_hold", "timings", e);
  t.hit_particles = doc.value("hit_particles", Json());
  if (!t.hit_particles.is_object() || !t.hit_particles.contains("settings") || !t.hit_particles["settings"].is_object()) {
    if (e.empty()) e = std::string(kTable) + ": no hit_particles settings";
  } else {
    // Each setting is tried on a throwaway object here, so an unknown name is reported with the
    // table. create() applies the same settings later and ignores the result.
    engine::particles::Settings probe;
    for (const auto& [name, v] : t.hit_particles["settings"].items())
      if (!engine::particles::set_setting(probe, name, v) && e.empty())
        e = std::string(kTable) + ": hit_particles setting " + name + " is not a particle setting";
  }
  // The emptiness test keeps an earlier message from being overwritten. The cap is compared with
  // half the ball speed because that is the starting speed at 60 frames a second.
  if (e.empty() && (t.ball_speed <= 0 || t.ball_cap < t.ball_speed / 2 || t.paddle_step <= 0))
    e = std::string(kTable) + ": speeds must be above 0 and the cap at least the starting speed";
  return t;
}

const Tables& tables() { return minigame_scene::cached_tables<Tables>(kTable, kPrefix, read_tables); }

// Gives units per frame, not per second, hence the halved base at 60 frames a second. With a ball
// speed of 8, a gain of 0.5 and a cap of 6 at that rate, three levels give 4 + 1.5 = 5.5, and from
// the fourth on the cap holds it at 6.
double ball_speed_after(int levels_built, int fps) {
  const Tables& t = tables();
  const double base = fps >= 60 ? t.ball_speed / 2 : t.ball_speed;
  return std::min(t.ball_cap, base + t.level_gain * levels_built);
}

// Levels count from 1. A level inside the list gets its listed kind each time, and one past the
// list's end gets a fresh draw for each power-up.
int powerup_kind(int level, engine::Random& random) {
  const auto& kinds = tables().level_kinds;
  if (level >= 1 && level <= int(kinds.size())) return kinds[std::size_t(level - 1)];
  return int(random(1, kKinds));
}

// ---- ball ----

void Ball::set_go_through(bool on) {
  // The picture only shows the state; the effect comes from ball_meets_brick(), which leaves the
  // direction alone while this flag is set.
  is_go_through = on;
  if (auto it = items.find("image"); it != items.end())
    if (auto img = std::dynamic_pointer_cast<Image>(it->second)) img->file = mini.img(on ? "ball2" : "ball1");
}

// ---- paddle ----

Paddle::Paddle(MinigameBrickBreaker& game)
    : game_(std::static_pointer_cast<MinigameBrickBreaker>(game.shared_from_this())) {
  name = "platform";
}

void Paddle::build() {
  const Tables& t = tables();
  middle_ = std::make_shared<Image>(mini.img("platform_middle"), t.middle_w, t.middle_h);
  middle_->name = "platform_middle";
  left_ = std::make_shared<Image>(mini.img("platform_end"), t.end_w, t.middle_h);
  left_->name = "platform_end_left";
  left_->anchor_x = 1;
  left_->x = -t.middle_w / 2;
  right_ = std::make_shared<Image>(mini.img("platform_end"), t.end_w, t.middle_h);
  right_->name = "platform_end_right";
  right_->anchor_x = 1;
  // The mirrored end is anchored by the edge that touches the middle part, just like the left one.
  // That lets set_size() keep both ends attached by moving their x alone.
  right_->x_scale = -1;
  right_->x = t.middle_w / 2;
  for (const auto& part : {middle_, left_, right_}) insert(part);
  items["middle"] = middle_;
  items["left_end"] = left_;
  items["right_end"] = right_;
}

// Reads the middle part's scale as it is now, so during a resize the width lies between old and
// new. The ends do not stretch: a middle of 50 at scale 1.5 with ends of 12 gives 75 + 24 = 99.
double Paddle::current_width() const {
  const Tables& t = tables();
  return t.middle_w * (middle_ ? std::abs(middle_->x_scale) : 1) + 2 * t.end_w;
}

// The box takes its width when it is created, so a resized paddle needs a new body, and the old
// one has to go first or both would report contacts. set_size() calls this at the end of the
// resize; until then the old body stays.
void Paddle::make_body() {
  auto g = game_.lock();
  if (!g) return;
  if (body && !body->removed()) g->world().remove_body(body);
  ph::BodyDef d;
  d.type = ph::BodyType::static_body;
  body = g->world().add_body(std::static_pointer_cast<Node>(shared_from_this()), d,
                             {ph::FixtureDef::box(current_width() / 2, tables().middle_h / 2).sensor()});
}

void Paddle::set_size(bool on, const std::string& kind) {
  // `size` changes at the start of a resize, not at its end, so a repeated request is dropped even
  // while the paddle is still stretching. Going from short to long needs no stop at normal.
  if ((on && size == kind) || (!on && size == "normal")) return;
  const Tables& t = tables();
  double factor = 1;
  if (on) {
    size = kind;
    factor = kind == "short" ? t.short_factor : t.long_factor;
  } else {
    size = "normal";
    if (auto g = game_.lock()) g->sound("brick_plate_back");
  }
  // A resize still under way is stopped first, or two sets of tweens would pull the same parts
  // towards different sizes.
  for (const char* n : {"size_middle", "size_left", "size_right"}) cancel_transition(std::string(n));
  // This is where the stretched middle will end. With a middle of 50 and a factor of 1.5 the ends
  // travel from 25 to 37.5 units out, and the shared duration and easing keep them touching the
  // middle all the way.
  const double half = t.middle_w / 2 * factor;
  transitions.set("size_middle", tween(middle_, {{"xScale", factor}}, t.resize_ms, "inOutSine", guard([this] { make_body(); })));
  transitions.set("size_left", tween(left_, {{"x", -half}}, t.resize_ms, "inOutSine"));
  transitions.set("size_right", tween(right_, {{"x", half}}, t.resize_ms, "inOutSine"));
}

void Paddle::add_guns(bool on) {
  // Cancelling before setting means that catching the guns again restarts the interval instead of
  // adding a second stream of shots.
  cancel_timer("guns");
  if (!on) return;
  timers.set("guns", lib_object::timers().after(tables().gun_interval, guard([this](const engine::TimerEvent&) { volley(); }), 0));
}

void Paddle::volley() {
  auto g = game_.lock();
  if (!g || !g->middle) return;
  const Tables& t = tables();
  g->sound("brick_plate_fire");
  const double w = current_width();
  // The offset is a share of the current width, so the guns move outwards with a longer paddle: a
  // width of 100 and an offset of 0.4 put the shots 40 units to each side.
  for (double side : {1.0, -1.0}) {
    auto shot = std::make_shared<Shot>(mini.img("ball1"), t.shot_size, t.shot_size);
    // The running number keeps names apart. The flight below is stored under the shot's name, so a
    // repeated name would make two shots share one entry.
    shot->name = "gunshot_" + std::to_string(++guns_count);
    shot->x = x + side * t.gun_offset * w;
    shot->y = y - t.gun_above_paddle;
    g->middle->insert(shot);
    ph::BodyDef d;
    d.gravity_scale = 0;
    d.is_sleeping_allowed = false;
    shot->body = g->world().add_body(shot, d, {ph::FixtureDef::circle(t.shot_radius).with_filter({1, 0xFFFF, kMovers}).sensor()});
    std::weak_ptr<Shot> ws = shot;
    // The flight runs to its end even after a hit: contact() only hides the shot and marks it
    // used, and the shot leaves the scene here. The weak pointer keeps the tween's callback from
    // holding the shot alive.
    transitions.set(shot->name, tween(shot, {{"y", g->top - t.shot_above_top}}, t.shot_flight, {}, [ws] {
                      if (auto s = ws.lock()) s->remove_self();  // its body goes with it
                    }));
  }
}

// ---- the level ----

Level::Level(MinigameBrickBreaker& game, int number)
    : level_number(number), game_(std::static_pointer_cast<MinigameBrickBreaker>(game.shared_from_this())) {
  name = "current_level";
  // Drawn in this order: bricks, falling power-ups, balls.
  blocks_layer = add_group("blocks_layer");
  powerups_layer = add_group("powerups_layer");
  balls_layer = add_group("balls_layer");
  for (const auto& [n, gr] : groups) gr->name = n;
}

void Level::build(const Pattern& pattern, const std::vector<PowerupEntry>& powerups) {
  auto g = game();
  if (!g) return;
  const Tables& t = tables();
  spawn_first_ball();
  const auto shine_sheet = engine::display::ImageSheet::make(mini.img("shine_shine"), sprite_sheets_def::getBrickShineData());
  const Json shine_sequence = Json::array({{{"name", "shine"}, {"start", 1}, {"count", 6}, {"time", 420}, {"loopCount", 1}}});
  for (const BrickCell& c : lay_out(pattern, powerups, g->cx, g->cy, rt().random())) {
    // Brick, shine and sparkle share a group of their own, so hiding the group hides all three.
    // Both decoration cycles also read its visibility as the sign that the brick is gone.
    auto group = std::make_shared<engine::display::Group>();
    group->name = c.brick_name + "_group";
    blocks_layer->insert(group);
    groups[group->name] = group;
    auto b = std::make_shared<Brick>(mini.img(c.image), t.brick_width, t.brick_height);
    b->name = c.brick_name;
    b->brick_name = c.brick_name;
    b->brick_type = c.brick_type;
    b->stone_count = c.stone_count;
    b->image_index = c.image_index;
    b->group = group;
    b->x = c.x;
    b->y = c.y;
    b->x_scale = b->y_scale = 0;
    group->insert(b);
    items[c.brick_name] = b;
    ph::BodyDef d;
    d.type = ph::BodyType::static_body;
    // The outline is a box with its corners cut. For a brick of 40 by 20, the flat top runs from
    // -16 to 16 and the flat side from -6 to 6, so something passing close to a corner misses the
    // area a full box would cover.
    const double hw = t.brick_width / 2, hh = t.brick_height / 2;
    b->body = g->world().add_body(b, d,
                                  {ph::FixtureDef::polygon({-hw + 4, -hh, hw - 4, -hh, hw, -hh * 0.6, hw, hh * 0.6, hw - 4, hh,
                                                            -hw + 4, hh, -hw, hh * 0.6, -hw, -hh * 0.6})
                                       .sensor()});
    // In after a moment of its own: hidden, then a pop past its size.
    const double wait = double(draw(1, 250));
    // The second tween's delay makes it start as the first ends: with a wait of 40 the brick grows
    // from 40 to 190 ms and settles from 190 to 290 ms.
    transitions.set(c.brick_name + "_appear", tween(b, {{"xScale", 1.25}, {"yScale", 1.25}}, 150, {}, {}, wait));
    transitions.set(c.brick_name + "_settle", tween(b, {{"xScale", 1}, {"yScale", 1}}, 100, {}, {}, wait + 150));

    b->shine = std::make_shared<engine::display::Sprite>(shine_sheet, shine_sequence);
    b->shine->name = c.brick_name + "_shine";
    b->shine->x = c.x;
    b->shine->y = c.y;
    b->shine->is_visible = false;
    group->insert(b->shine);
    items[b->shine->name] = b->shine;
    bricks.push_back(b);
    shine_sprite_controller(b);
    if (c.brick_type == "powerup") sparkle_controller(b);
  }
  // block_hit() takes one off this for each destroyed brick and ends the level at 0. The list
  // itself does not shrink: destroyed bricks stay in it with the role "used", so loops over it
  // must test the role.
  block_count = int(bricks.size());
}

// Finds destroyed bricks too, as they stay in the list; null means that no brick has the name.
BrickPtr Level::brick(const std::string& n) const {
  for (const auto& b : bricks)
    if (b->brick_name == n) return b;
  return nullptr;
}

void Level::shine_sprite_controller(const BrickPtr& brick) {
  if (auto g = brick->group.lock(); !g || !g->is_visible) return;  // the brick is gone: the cycle ends
  // The wait can last up to 50 seconds and the brick may be destroyed meanwhile, so the timer
  // holds it weakly and tests its group again when it fires.
  std::weak_ptr<Brick> w = brick;
  timers.set(brick->brick_name + "_shine", lib_object::timers().after(double(draw(5000, 50000)), guard([this, w](const engine::TimerEvent&) {
    auto b = w.lock();
    auto bg = b ? b->group.lock() : nullptr;
    if (!bg || !bg->is_visible) return;
    b->shine->is_visible = true;
    b->shine->set_sequence("shine");
    b->shine->play();
    // 420 ms is the length of the single loop in the shine sequence. The sprite is hidden after
    // that, and the method calls itself to draw the next wait; both timers can use one key because
    // they run in turn.
    timers.set(b->brick_name + "_shine", lib_object::timers().after(420, guard([this, w](const engine::TimerEvent&) {
      auto b2 = w.lock();
      if (!b2) return;
      b2->shine->is_visible = false;
      shine_sprite_controller(b2);
    })));
  })));
}

void Level::sparkle_controller(const BrickPtr& brick) {
  auto group = brick->group.lock();
  if (!group || !group->is_visible) return;
  // The image is made on the first cycle and reused afterwards; each later cycle only moves it to
  // another spot within 15 units across and 10 units up or down from the brick's centre.
  if (!brick->sparkle) {
    auto s = std::make_shared<Image>(mini.img("r_particle"), 21, 21);
    s->name = brick->brick_name + "_sparkle";
    s->blend = engine::display::BlendMode::add;
    s->x_scale = s->y_scale = 0;
    group->insert(s);
    items[s->name] = s;
    brick->sparkle = s;
  }
  auto s = brick->sparkle;
  s->x = brick->x + double(draw(-15, 15));
  s->y = brick->y + double(draw(-10, 10));
  s->is_visible = true;
  std::weak_ptr<Brick> w = brick;
  const double wait = double(draw(5000, 50000));
  const std::string k = brick->brick_name;
  // The three tweens share one wait. With a wait of 10000, the turn runs to 11200 while the
  // sparkle grows until 10600 and shrinks until 11200; the end of the shrinking starts the next
  // cycle, which stops if the group is hidden.
  transitions.set(k + "_sparkle_turn", tween(s, {{"rotation", s->rotation + 100}}, 1200, "inOutSine", {}, wait));
  transitions.set(k + "_sparkle_grow", tween(s, {{"xScale", 1}, {"yScale", 1}}, 600, "inOutSine", {}, wait));
  transitions.set(k + "_sparkle_shrink", tween(s, {{"xScale", 0.001}, {"yScale", 0.001}}, 600, "inOutSine", guard([this, w] {
                    auto b = w.lock();
                    if (!b || !b->sparkle) return;
                    b->sparkle->is_visible = false;
                    sparkle_controller(b);
                  }),
                                                  wait + 600));
}

// Only makes the ball and registers it by name, so that ball() finds it wherever it hangs. The
// caller must give it a parent, and a body once it should touch anything.
BallPtr Level::new_ball(int index) {
  const Tables& t = tables();
  auto b = std::make_shared<Ball>();
  b->index = index;
  b->name = "level_ball_" + std::to_string(index);
  auto img = std::make_shared<Image>(mini.img("ball1"), t.ball_size, t.ball_size);
  img->name = "ball_image";
  b->insert(img);
  b->items["image"] = img;
  items[b->name] = b;
  return b;
}

void Level::make_ball_body(const BallPtr& ball) {
  auto g = game();
  if (!g) return;
  ph::BodyDef d;
  // frame() moves the ball by setting its position, so the world sees a body without speed of its
  // own. Gravity is off so it cannot fall, and sleep is off so it goes on reporting contacts.
  d.gravity_scale = 0;
  d.is_sleeping_allowed = false;
  ball->body = g->world().add_body(ball, d, {ph::FixtureDef::circle(tables().ball_radius).with_filter({1, 0xFFFF, kMovers}).sensor()});
}

BallPtr Level::ball(int index) const {
  auto it = items.find("level_ball_" + std::to_string(index));
  return it == items.end() ? nullptr : std::dynamic_pointer_cast<Ball>(it->second);
}

// Counts only balls in the balls layer. The one resting on the paddle is the paddle's child and is
// left out until launch() moves it here. The result is a separate list, so frame() can remove
// balls while walking over it.
std::vector<BallPtr> Level::balls_in_play() const {
  std::vector<BallPtr> out;
  for (const auto& c : balls_layer->children())
    if (auto b = std::dynamic_pointer_cast<Ball>(c)) out.push_back(b);
  return out;
}

void Level::spawn_first_ball() {
  auto g = game();
  if (!g || !g->paddle) return;
  // The ball becomes a child of the paddle, so its position is relative and it rides along without
  // further code. It has no body until launch(), and `resting_ball` is how on_touch() knows which
  // ball to launch.
  auto b = new_ball(++balls_count);
  b->y = -tables().rest_above_paddle;
  b->x_scale = b->y_scale = 0;
  g->paddle->insert(b);
  g->resting_ball = b->index;
  transitions.set(b->name + "_grow", tween(b, {{"xScale", 1.25}, {"yScale", 1.25}}, 150));
  transitions.set(b->name + "_settle", tween(b, {{"xScale", 1}, {"yScale", 1}}, 100, {}, {}, 150));
}

void Level::spawn_powerup_balls() {
  // A caught power-up leads here from inside a contact, so the balls and their bodies wait for the
  // next tick. The counter in the key keeps two catches close together from replacing each other's
  // timer. The paddle's place and width are read when the timer fires.
  timers.set("powerup_balls_" + std::to_string(++next_id_), lib_object::timers().after(0, guard([this](const engine::TimerEvent&) {
    auto g = game();
    if (!g || !g->paddle) return;
    const double w = g->paddle->current_width();
    double first_x = 0;
    for (int i = 0; i < 2; ++i) {
      auto b = new_ball(++balls_count);
      b->x = g->paddle->x;
      b->y = g->paddle->y - tables().extra_ball_above_paddle;
      auto [vx, vy] = launch_direction(w);
      if (i == 1 && (vx > 0) == (first_x > 0) && vx != 0) vx = -vx;  // the two leave to opposite sides
      if (i == 0) first_x = vx;
      b->velocity_x = vx;
      b->velocity_y = vy;
      balls_layer->insert(b);
      make_ball_body(b);
    }
  })));
}

void Level::ball_out_of_bounds(int index) {
  auto g = game();
  if (!g) return;
  if (auto b = ball(index)) {
    destroy_item(b->name);  // its body goes with it
  }
  // A life is lost only with the last ball in play; while extra balls remain, losing one costs
  // nothing.
  if (!balls_in_play().empty()) return;
  // The display is given the count before it drops: with 3 lives it receives 3, and `lives` then
  // becomes 2.
  if (auto u = g->ui.lock()) u->decrease_lives(g->lives);
  --g->lives;
  // This stops the rest of the current frame as well, because frame() tests the flag after calling
  // this method. It stays set until the new ball is launched.
  g->waiting = true;
  hide_all_powerups();
  mini.debug("ball lost, lives " + std::to_string(g->lives));
  if (g->lives > 0) {
    timers.set("first_ball", lib_object::timers().after(tables().life_lost_ms, guard([this](const engine::TimerEvent&) {
      timers.erase("first_ball");
      spawn_first_ball();
    })));
  } else {
    g->death_callback();
  }
}

void Level::hide_all_powerups() {
  for (const auto& c : powerups_layer->children()) {
    auto p = std::dynamic_pointer_cast<Powerup>(c);
    if (!p || p->role == "used") continue;
    // The role is set before the animation so that contact() ignores the power-up while it
    // shrinks. Those already caught are skipped and finish their hidden fall. Nothing leaves the
    // layer during this loop, as removal waits for the tween's end.
    p->role = "used";
    cancel_transition(p->name + "_fall");
    std::weak_ptr<Powerup> w = p;
    transitions.set(p->name + "_pop", tween(p, {{"xScale", 1.25}, {"yScale", 1.25}}, 100));
    transitions.set(p->name + "_fall", tween(p, {{"xScale", 0.001}, {"yScale", 0.001}}, 150, {}, [w] {
                      if (auto q = w.lock()) q->remove_self();
                    },
                                             100));
  }
}

void Level::spawn_powerup(const BrickPtr& brick) {
  auto g = game();
  if (!g) return;
  const Tables& t = tables();
  auto p = std::make_shared<Powerup>();
  p->powerup_index = powerup_kind(level_number, rt().random());
  p->powerup_name = brick->brick_name;
  p->name = "powerup_" + brick->brick_name;
  p->x = brick->x;
  p->y = brick->y;
  auto img = std::make_shared<Image>(mini.img("bonus_" + std::to_string(p->powerup_index)), t.powerup_image, t.powerup_image);
  img->name = "bonus_" + std::to_string(p->powerup_index);
  auto bubble = std::make_shared<Image>(mini.img("bonus_bubble"), t.bubble, t.bubble);
  bubble->name = "bonus_bubble";
  p->insert(img);
  p->insert(bubble);
  powerups_layer->insert(p);
  std::weak_ptr<Powerup> w = p;
  // Bodies come on the next tick: the world may not change in the middle of a contact.
  timers.set(p->name + "_body", lib_object::timers().after(0, guard([this, w](const engine::TimerEvent&) {
    auto q = w.lock();
    auto gg = game();
    // The level may end in the tick that made this power-up. hide_all_powerups() has then marked
    // it used, and it must not get a body any more.
    if (!q || !gg || q->role == "used") return;
    ph::BodyDef d;
    d.gravity_scale = 0;
    d.is_sleeping_allowed = false;
    q->body = gg->world().add_body(q, d, {ph::FixtureDef::circle(tables().powerup_radius).with_filter({1, 0xFFFF, kMovers}).sensor()});
  })));
  const double to = g->bottom + t.fall_below_bottom;
  // The time grows with the distance, so power-ups from high and low bricks fall at about the same
  // pace. At 5 ms a unit, 400 units and a spread of 300, the fall takes 1700 to 2300 ms; the floor
  // of 1 keeps the duration positive.
  const double ms = std::max(1.0, double(draw(-long(t.fall_spread_ms), long(t.fall_spread_ms))) + t.fall_ms_per_unit * (to - p->y));
  transitions.set(p->name + "_fall", tween(p, {{"y", to}}, ms, {}, [w] {
                    if (auto q = w.lock()) q->remove_self();  // hidden below the field, its body goes with it
                  }));
  // This comes last because it may destroy the final brick and end the level. The new power-up is
  // already in its layer by then, so hide_all_powerups() clears it with the others.
  block_hit(brick, false);
}

void Level::set_powerup(bool on, int kind) {
  auto g = game();
  if (!g) return;
  const std::string end = "powerup_end_" + std::to_string(kind);
  // Catching a kind again cancels its pending end, so its full duration starts anew.
  g->cancel_timer(end);
  switch (kind) {
    case 1:
      // Reaches only the balls in play at this moment; balls made later start with the ordinary
      // setting.
      for (const auto& b : balls_in_play()) b->set_go_through(on);
      break;
    case 2:
      // Short and long both set the paddle's size, so each cancels the other's end. Otherwise the
      // end of an earlier short paddle would cut a newer long one back to normal too early.
      g->cancel_timer("powerup_end_5");
      if (g->paddle) g->paddle->set_size(on, "short");
      break;
    case 5:
      g->cancel_timer("powerup_end_2");
      if (g->paddle) g->paddle->set_size(on, "long");
      break;
    case 3:
      if (on) spawn_powerup_balls();
      break;
    case 4:
      if (g->paddle) g->paddle->add_guns(on);
      break;
    default:
      return;
  }
  const auto& durations = tables().powerup_duration;
  const double lasts = kind >= 1 && kind <= int(durations.size()) ? durations[std::size_t(kind - 1)] : 0;
  if (!on || lasts <= 0) return;
  // The end belongs to the game: a level that follows still ends what this one began.
  MinigameBrickBreaker* gp = g.get();
  // The level is looked up when the timer fires, as it may have been replaced since. The game is
  // captured as a plain pointer under its own guard, because a shared pointer inside the game's
  // own timer would keep the game alive.
  g->timers.set(end, lib_object::timers().after(lasts, g->guard([gp, kind, end](const engine::TimerEvent&) {
    gp->timers.erase(end);
    if (gp->level) gp->level->set_powerup(false, kind);
    gp->sound("brick_plate_back");
  })));
}

// Serves both a damaging and a destroying hit: the ripple and the chips are common, then a damaged
// brick bumps and stays, while a destroyed one is hidden and counted.
void Level::block_hit(const BrickPtr& brick, bool damage_only) {
  auto g = game();
  if (!g) return;
  const Tables& t = tables();
  // The bricks around shake a little, the nearer the more.
  for (const auto& other : bricks) {
    if (other->role != "brick") continue;
    const double d = std::hypot(other->x - brick->x, other->y - brick->y);
    // A distance of 0 is the brick that was hit, which has its own animation. With a radius of 100
    // and a gain of 0.002, a brick 40 units away swells to 1 + 60 * 0.002 = 1.12.
    if (d <= 0 || d >= t.ripple_radius) continue;
    const double s = 1 + (t.ripple_radius - d) * t.ripple_gain;
    transitions.set(other->brick_name + "_ripple", tween(other, {{"xScale", s}, {"yScale", s}}, 125));
    transitions.set(other->brick_name + "_ripple_back", tween(other, {{"xScale", 1}, {"yScale", 1}}, 125, {}, {}, 125));
  }
  // Chips in the brick's colour.
  const Json& hp = t.hit_particles;
  auto& kit = engine::particles::Kit::global(rt());
  const std::string type = hp.value("type", "HitParticles");
  const std::string emitter = "hit_" + brick->brick_name;
  if (kit.has_type(type)) {
    // A stone brick can be hit again while its last chips are still flying, and the emitter is
    // named after the brick, so the old one is removed first.
    if (kit.has_emitter(emitter)) kit.delete_emitter(emitter);
    kit.create_emitter(emitter, brick->x, brick->y);
    kit.set_group(emitter, g->front);
    const std::string k = std::to_string(brick->image_index);
    // The images belong to the particle type that all bricks share, so they must be set for this
    // brick's colour before attach().
    kit.set(type, "images", Json::array({mini.img("particle_" + k + "_1"), mini.img("particle_" + k + "_2"), mini.img("particle_" + k + "_3")}));
    const double lasts = hp.value("duration", 75.0);
    kit.attach(emitter, type, damage_only ? hp.value("rate_damaged", 30.0) : hp.value("rate_destroyed", 60.0), lasts);
    kit.start(emitter);
    // The kit is shared beyond this level, so the emitter has to be deleted by name just after its
    // run; the callback captures nothing but that name.
    timers.set(emitter, lib_object::timers().after(lasts + 1, [emitter](const engine::TimerEvent&) {
      auto& kt = engine::particles::Kit::global(rt());
      if (kt.has_emitter(emitter)) kt.delete_emitter(emitter);
    }));
  }
  if (damage_only) {
    // The brick's group moves to the front so that the swollen brick is drawn over its neighbours.
    if (auto g = brick->group.lock()) blocks_layer->to_front(g.get());
    transitions.set(brick->brick_name + "_bump", tween(brick, {{"xScale", 1.1}, {"yScale", 1.1}}, 100));
    transitions.set(brick->brick_name + "_bump_back", tween(brick, {{"xScale", 1}, {"yScale", 1}}, 100, {}, {}, 100));
    return;
  }
  // The role changes at once because the body lives on until the next tick. Further contacts in
  // between find a used brick and are ignored, so it scores and counts only once.
  brick->role = "used";
  if (auto g = brick->group.lock()) g->is_visible = false;  // its shine and sparkle end with it
  std::weak_ptr<Brick> w = brick;
  timers.set(brick->brick_name + "_body", lib_object::timers().after(0, guard([this, w](const engine::TimerEvent&) {
    auto b = w.lock();
    auto gg = game();
    if (b && gg && b->body && !b->body->removed()) gg->world().remove_body(b->body);
    if (b) b->body.reset();
  })));
  g->add_score(5, false);
  --block_count;
  if (block_count == 0) g->next_level_show();
}

// ---- the game ----

MinigameBrickBreaker::MinigameBrickBreaker() { name = kScene; }

ph::World& MinigameBrickBreaker::world() const { return rt().single<ph::World>(); }

void MinigameBrickBreaker::create() {
  mini.debug("new_minigame_brick_breaker()");
  fps_ = rt().fps();
  const Tables& t = tables();
  // The step is applied once per frame, so half of it at 60 frames a second keeps the pace of a
  // full step at 30.
  paddle_step = fps_ >= 60 ? t.paddle_step / 2 : t.paddle_step;
  ball_speed = ball_speed_after(0, fps_);
  // The paddle has to exist before the first level is added, because spawn_first_ball() hangs the
  // ball on it and does nothing without one.
  build_scene();
  picker.set_available_levels();
  add_new_level();
  // The hit particles, coloured by each hit.
  auto& kit = engine::particles::Kit::global(rt());
  const std::string type = t.hit_particles.value("type", "HitParticles");
  engine::particles::Settings s;
  for (const auto& [n, v] : t.hit_particles["settings"].items()) engine::particles::set_setting(s, n, v);
  if (!kit.has_type(type)) kit.create_type(type, s);
  minigame_scene::listen_frame(*this, frame_listener_, true, [this](const engine::FrameInfo& f) {
    if (paused) return;
    // This clock adds up only unpaused frames, so the pet's animation goes on from where it
    // stopped and does not jump after a pause.
    play_ms_ += f.delta_ms;
    frame(play_ms_);
  });
  collision_listener_ = world().add_collision_listener(guard([this](const ph::CollisionEvent& e) {
    // Only the start of an overlap counts, so a ball passing through a brick hits it once, not in
    // every frame.
    if (e.phase == ph::Phase::began) contact(e.self_node, e.other_node);
  }));
}

void MinigameBrickBreaker::build_scene() {
  const auto b = minigame_scene::screen_bounds(true);
  cx = b.cx;
  cy = b.cy;
  top = b.top;
  bottom = b.bottom;
  const Tables& t = tables();
  back = add_layer("back");
  middle = add_layer("middle");
  front = add_layer("front");
  for (auto& [n, layer] : layers) layer->name = n;

  auto bg = std::make_shared<Image>(mini.img("bg"), 360, 704);
  bg->name = "background";
  bg->x = cx;
  bg->y = cy;
  back->insert(bg);
  items["background"] = bg;
  std::weak_ptr<Node> self = weak_from_this();
  bg->add_touch_listener([this, self](const engine::TouchEvent& e) {
    if (!self.lock() || destroyed()) return false;
    return on_touch(e);
  });
  // The walls are drawings; the bounces are computed.
  auto wall = [&](const std::string& n, double x, double y, double w, double h) {
    auto r = std::make_shared<engine::display::Rect>(w, h);
    r->name = n;
    r->x = x;
    r->y = y;
    r->fill = {0, 0, 0, 1};
    r->alpha = 0.3;
    back->insert(r);
    items[n] = r;
  };
  // The table's `top` is a distance up from the centre, unlike the game's own `top`, which is an
  // edge of the screen.
  const double wall_top = cy - t.top, wall_bottom = bottom + t.lost_below_bottom;
  wall("wall_top", cx, cy - t.top - 15, 360, 30);
  // The drawn walls must agree with the bounce lines in frame(). With a side of 150 and a width of
  // 30, the centre lies 165 units out, so the inner face falls exactly on 150.
  wall("wall_left", cx - t.side - 15, (wall_top + wall_bottom) / 2, 30, wall_bottom - wall_top);
  wall("wall_right", cx + t.side + 15, (wall_top + wall_bottom) / 2, 30, wall_bottom - wall_top);
  wall("wall_shade", cx, cy - t.top - 30 - 50, 360, 100);

  paddle = std::make_shared<Paddle>(*this);
  paddle->build();
  paddle->x = cx;
  paddle->y = cy + t.paddle_line;
  paddle_target = cx;
  middle->insert(paddle);
  items["platform"] = paddle;
  paddle->make_body();

  pet_x = cx - 85;
  pet_y = bottom - 30;
  pet = minigame_figure::new_tolvy(kScene);
  if (pet) {
    pet->name = "dog";
    pet->x = pet_x;
    // The pet waits hidden, 250 units low and squashed, the same pose show_pet(false) returns it
    // to. It may be null, so each use tests it.
    pet->y = pet_y + 250;
    pet->x_scale = 0.85;
    pet->y_scale = 0.35;
    pet->is_visible = false;
    front->insert(pet);
    items["dog"] = pet;
  }
}

void MinigameBrickBreaker::add_new_level() {
  const int tier_before = picker.tier;
  // This call has to come first: the level's number and the ball's speed are both taken from the
  // picker's level afterwards.
  const LevelChoice c = picker.next(rt().random());
  if (picker.tier != tier_before) mini.debug("CURRENT DIFFICULTY: " + std::to_string(picker.tier));
  new_level(c.set, c.pattern, c.powerups);
  ball_speed = ball_speed_after(picker.level, fps_);
}

void MinigameBrickBreaker::new_level(int set, int pattern, const std::vector<PowerupEntry>& powerups) {
  const auto& sets = level_tables().sets;
  // Set and pattern count from 1. A number outside the tables leaves the current level as it is.
  if (set < 1 || set > int(sets.size()) || pattern < 1 || pattern > int(sets[std::size_t(set - 1)].size())) return;
  build_level(sets[std::size_t(set - 1)][std::size_t(pattern - 1)], powerups);
}

void MinigameBrickBreaker::build_level(const Pattern& pattern, const std::vector<PowerupEntry>& powerups) {
  if (level) destroy_item("current_level");
  level.reset();
  // The index named a ball of the old level, and each level numbers its balls afresh. It must be
  // cleared before build(), which sets it again for the new first ball.
  resting_ball.reset();
  waiting = true;
  level = std::make_shared<Level>(*this, std::max(1, picker.level));
  middle->insert(std::min<std::size_t>(1, middle->num_children()), level);  // above the paddle, under shots
  items["current_level"] = level;
  level->build(pattern, powerups);
}

bool MinigameBrickBreaker::on_touch(const engine::TouchEvent& e) {
  if (paused) return true;
  if (e.phase == engine::TouchPhase::began) {
    // With the focus on the background, a drag goes on steering until the finger is lifted, even
    // if it slides off the picture.
    if (auto bg = items["background"]) bg->set_focus(e.id);
    focus_touch_ = e.id;
    if (resting_ball && level)
      if (auto b = level->ball(*resting_ball)) launch(b);
  } else if (e.phase == engine::TouchPhase::ended || e.phase == engine::TouchPhase::cancelled) {
    if (auto bg = items["background"]) bg->release_focus(e.id);
    focus_touch_ = -1;
  }
  const auto at = minigame_portrait::touch_to_game(true, e.x, e.y);
  const Tables& t = tables();
  const double half = paddle ? paddle->current_width() / 2 : 0;
  // Keeping half a width away from each side holds the whole paddle between the walls: a side of
  // 150 and a width of 100 allow 100 units either way. The paddle must be narrower than the field,
  // since clamp needs its bounds in order.
  paddle_target = std::clamp(at.u, cx - t.side + half, cx + t.side - half);
  return true;
}

void MinigameBrickBreaker::launch(const BallPtr& ball) {
  const auto [vx, vy] = launch_direction(paddle ? paddle->current_width() : 74.25);
  // The position has to be converted while the ball still hangs on the paddle; once removed, it no
  // longer carries the paddle's offset.
  const auto at = minigame_portrait::object_to_game(*ball, parent(), true);
  ball->remove_self();
  ball->x = at.u;
  ball->y = at.v;
  ball->velocity_x = vx;
  ball->velocity_y = vy;
  level->balls_layer->insert(ball);
  ph::BodyDef d;
  d.gravity_scale = 0;
  d.is_sleeping_allowed = false;
  ball->body = world().add_body(ball, d, {ph::FixtureDef::circle(tables().ball_radius).with_filter({1, 0xFFFF, kMovers}).sensor()});
  // From here the ball counts as one in play: frame() moves it, and contact() lets it bounce off
  // the paddle.
  resting_ball.reset();
  waiting = false;
}

void MinigameBrickBreaker::frame(double time_ms) {
  const Tables& t = tables();
  if (paddle) {
    const double d = paddle_target - paddle->x;
    // Within one step the paddle lands exactly on the target and does not jitter around it.
    // Farther away it hurries: a step of 5 and a follow of 0.1 at a distance of 50 move it 10
    // units.
    if (std::abs(d) < paddle_step) paddle->x = paddle_target;
    else paddle->x += (d > 0 ? 1 : -1) * (paddle_step + t.paddle_follow * std::abs(d));
  }
  // Runs before the `waiting` test because the pet appears between levels, when the balls stand
  // still.
  if (pet) pet->step(time_ms);
  if (waiting || !level) return;
  const double r = t.ball_radius;
  for (const auto& b : level->balls_in_play()) {
    if (b->destroyed()) continue;
    b->x += b->velocity_x * ball_speed;
    b->y += b->velocity_y * ball_speed;
    // A ball turns only while it is heading outwards. Without that test, a ball still past the
    // line in the next frame would be turned back into the wall.
    if ((b->x - r < cx - t.side && b->velocity_x < 0) || (b->x + r > cx + t.side && b->velocity_x > 0)) {
      b->velocity_x = -b->velocity_x;
      sound("brick_wall_bounce");
    }
    if (b->y - r < cy - t.top && b->velocity_y < 0) {
      b->velocity_y = -b->velocity_y;
      sound("brick_wall_bounce");
    } else if (b->y + r > bottom + t.lost_below_bottom && b->velocity_y > 0) {
      level->ball_out_of_bounds(b->index);
      // Losing the last ball sets `waiting`, and the loop must then stop.
      if (!level || waiting) return;
    }
  }
}

void MinigameBrickBreaker::contact(const engine::display::NodePtr& a, const engine::display::NodePtr& b) {
  if (!a || !b || !level) return;
  // The paddle or a brick on one side, a ball, a power-up or a shot on the other.
  engine::display::NodePtr fixed = a, mover = b;
  auto is_fixed = [this](const engine::display::NodePtr& n) { return n == paddle || std::dynamic_pointer_cast<Brick>(n); };
  // The world may report the pair in either order, so the paddle or brick is moved to one side
  // here; pairs without exactly one of them are dropped on the next line.
  if (!is_fixed(fixed)) std::swap(fixed, mover);
  if (!is_fixed(fixed) || is_fixed(mover)) return;
  auto brick = std::dynamic_pointer_cast<Brick>(fixed);
  if (brick && brick->role != "brick") return;
  if (auto ball = std::dynamic_pointer_cast<Ball>(mover)) {
    if (ball->destroyed() || ball->role != "ball" || waiting) return;
    if (brick) ball_meets_brick(*ball, brick);
    else if (!resting_ball) ball_meets_paddle(*ball);
  } else if (auto p = std::dynamic_pointer_cast<Powerup>(mover)) {
    if (brick || waiting || p->role == "used") return;
    p->role = "used";
    p->is_visible = false;  // it falls on unseen and takes its body away at the end
    // Runs inside a contact, so nothing here may change the world directly: extra balls wait for a
    // timer, and the paddle gets its new body when its resize ends.
    level->set_powerup(true, p->powerup_index);
    sound("brick_plate_bonus");
  } else if (auto s = std::dynamic_pointer_cast<Shot>(mover)) {
    if (!brick || s->role == "used") return;
    // Marking the shot used limits it to one brick, though its hidden flight goes on through the
    // bricks behind.
    s->role = "used";
    s->is_visible = false;
    hit_brick(brick);
  }
}

void MinigameBrickBreaker::ball_meets_paddle(Ball& ball) {
  // A ball already rising has bounced, and turning it again would send it down. One that has sunk
  // past the catch line is not saved either, as y grows downwards.
  if (ball.velocity_y < 0) return;
  if (ball.y > paddle->y + tables().catch_below * tables().middle_h) return;
  // The new angle depends on where the ball lands, not on its sideways speed. On a paddle 100
  // wide, a ball 25 right of the centre falling at 0.6 gives (0.5, -0.6), scaled to about (0.64,
  // -0.77), so the speed stays the same.
  const double x = 2 * (ball.x - paddle->x) / paddle->current_width(), y = -ball.velocity_y;
  const double len = std::hypot(x, y);
  if (len <= 0) return;
  ball.velocity_x = x / len;
  ball.velocity_y = y / len;
  sound("brick_plate_bounce");
}

void MinigameBrickBreaker::ball_meets_brick(Ball& ball, const BrickPtr& brick) {
  hit_brick(brick);
  if (ball.is_go_through) return;
  const Tables& t = tables();
  // The ball turns sideways only if it moves towards the brick and is far enough out on that side.
  // With a limit of 15, a ball moving right turns at 18 units left of the centre but not at 10.
  // Touching two bricks at once turns it once, because after the first turn it no longer moves
  // towards the second.
  if ((ball.velocity_x > 0 && ball.x < brick->x - t.brick_turn_x) || (ball.velocity_x < 0 && ball.x > brick->x + t.brick_turn_x))
    ball.velocity_x = -ball.velocity_x;
  if ((ball.velocity_y < 0 && ball.y > brick->y + t.brick_turn_y) || (ball.velocity_y > 0 && ball.y < brick->y - t.brick_turn_y))
    ball.velocity_y = -ball.velocity_y;
}

void MinigameBrickBreaker::hit_brick(const BrickPtr& brick) {
  if (!level || brick->role != "brick") return;
  const std::string n = std::to_string(draw(1, 3));
  if (brick->brick_type == "powerup") {
    sound("brick_glass_0" + n);
    // spawn_powerup() destroys the brick itself, so block_hit() must not be called here as well.
    level->spawn_powerup(brick);
  } else if (brick->brick_type == "stone") {
    sound("brick_stone_0" + n);
    const int damage = brick->stone_count + 1;
    // A stone starting at 0 shows damage pictures 1, 2 and 3 and breaks on the fourth hit; one
    // laid out with a count of 2 breaks on the second.
    if (damage > 3) {
      level->block_hit(brick, false);
      return;
    }
    brick->stone_count = damage;
    brick->file = mini.img("brick_10_" + std::to_string(damage));
    level->block_hit(brick, true);
  } else {
    sound("brick_clay_0" + n);
    level->block_hit(brick, false);
  }
}

void MinigameBrickBreaker::add_score(int points, bool popup) {
  score += points;
  auto u = ui.lock();
  if (!u) return;
  if (!popup) {
    u->set_score_text(score);
    return;
  }
  minigame_lib_ui::MinigameUi::Notice n;
  n.inc_score = points;
  n.group = front;
  n.x = cx;
  n.y = cy;
  n.size = 16;
  n.fade = 125;
  n.distance = 10;
  u->set_score_text(score, n);
}

void MinigameBrickBreaker::next_level_show() {
  const Tables& t = tables();
  mini.debug("LEVEL COMPLETED");
  waiting = true;
  show_pet(true);
  if (level) {
    for (const auto& b : level->balls_in_play()) {
      // The level stays until the next one is built, so its balls hang where they stopped for the
      // hold time, then swell and shrink away.
      level->transitions.set(b->name + "_grow", tween(b, {{"xScale", 1.25}, {"yScale", 1.25}}, 100, {}, {}, t.balls_hold_ms));
      level->transitions.set(b->name + "_settle", tween(b, {{"xScale", 0.001}, {"yScale", 0.001}}, 150, {}, {}, t.balls_hold_ms + 100));
    }
    level->hide_all_powerups();
  }
  if (paddle) {
    // The paddle is kept for the next level, so its guns and size have to be taken back here.
    paddle->add_guns(false);
    paddle->set_size(false);
  }
  // With the effects already removed, a pending end would only play its sound in the middle of the
  // next level.
  for (int k = 1; k <= kKinds; ++k) cancel_timer("powerup_end_" + std::to_string(k));
  // The bonus grows with the level: level 3 gives 50 + 15 = 65 points.
  add_score(50 + 5 * picker.level, true);
  if (auto* a = sounds::audio(); a && sounds::channels().bgMusic > 0) a->stop(sounds::channels().bgMusic);
  sound("brick_finish");
  timers.set("music_back", lib_object::timers().after(t.music_back_ms, [](const engine::TimerEvent&) { sounds::bgMusic("brick_bg_music"); }));
  timers.set("next_level", lib_object::timers().after(t.next_level_ms, guard([this](const engine::TimerEvent&) {
    timers.erase("next_level");
    show_pet(false);
    if (auto u = ui.lock()) u->increase_game_level();
    add_new_level();
  })));
}

void MinigameBrickBreaker::show_pet(bool on) {
  if (!pet) return;
  // A hiding move still under way would switch the pet off at its end, even after it had been
  // called back, so it is cancelled first.
  cancel_transition("show");
  if (on) {
    static const char* clips[] = {"random_47", "random_46", "random_42", "random_20", "random_10"};
    pet->is_visible = true;
    pet->play(0, clips[draw(0, 4)], false);
    transitions.set("show", tween(pet, {{"y", pet_y}, {"xScale", 1}, {"yScale", 1}}, 500, "outBack"));
  } else {
    std::weak_ptr<minigame_figure::MinigameFigure> w = pet;
    transitions.set("show", tween(pet, {{"y", pet_y + 250}, {"xScale", 0.85}, {"yScale", 0.35}}, 500, "inBack", [w] {
                      if (auto p = w.lock()) p->is_visible = false;
                    }));
  }
}

void MinigameBrickBreaker::sound(const std::string& n) {
  // Keeps the names of the last 64 sounds; the oldest is dropped when the list grows past that.
  sounds_played.push_back(n);
  if (sounds_played.size() > 64) sounds_played.erase(sounds_played.begin());
  sounds::play_sound(n);
}

void MinigameBrickBreaker::pause_callback() {
  mini.toggle_pause(*this, paused, {.world = true});
}

void MinigameBrickBreaker::death_callback() {
  if (dead) return;  // a second death call is ignored
  dead = true;
  minigame_scene::end_after(*this, "death", tables().death_ms);
}

void MinigameBrickBreaker::continue_callback() {
  // pause_callback() switches between the two states, so it may be called only when the game is
  // really paused.
  if (paused) pause_callback();
  // Clearing the flag lets the game end a second time, since death_callback() ignores calls while
  // it is set.
  dead = false;
  lives = 1;
  waiting = true;
  // A ball already resting on the paddle is kept; a second one would take over `resting_ball` and
  // leave the first stuck there.
  if (level && !resting_ball) level->spawn_first_ball();
}

void MinigameBrickBreaker::destroy() {
  if (destroyed()) return;
  mini.debug("Destroy brick breaker minigame");
  // Both listeners go first, so that no frame or contact reaches the game while its parts are
  // being released. The world is shared through the runtime and does not take the collision
  // listener away by itself.
  minigame_scene::stop_frame(frame_listener_);
  if (collision_listener_) world().remove_collision_listener(collision_listener_);
  collision_listener_ = 0;
  level.reset();
  paddle.reset();
  pet.reset();
  LibObject::destroy();
}

MinigameBrickBreakerPtr new_minigame_brick_breaker() {
  auto g = std::make_shared<MinigameBrickBreaker>();
  // create() cannot be part of the constructor: the paddle and the level call shared_from_this()
  // on the game, which works only once a shared pointer owns it.
  g->create();
  return g;
}

void register_scene(engine::scene::SceneManager& composer) {
  composer.register_scene(kScene, [] {
    return std::make_shared<minigame_scene::SimpleGameScene<MinigameBrickBreaker>>(
        "brick_bg_music", [] { return new_minigame_brick_breaker(); },
        [] {
          // An empty string means no fault. The main table is tested first so that its own
          // message, naming the key, is the one shown.
          if (!tables().ok()) return tables().error;
          return level_tables().ok ? std::string() : std::string("data/minigames/minigame_brick_breaker_levels.json did not load");
        },
        kPrefix);
  });
}

}  // namespace game::minigame_brick_breaker
