/*
 * Runs an endless climb in which a bird bounces upwards off platforms while sections of platforms,
 * enemies, gifts and candies are laid above it. Heights grow downwards, and the game group's own y
 * is the camera, so a thing's place on the screen is its y plus the game's y. build() sets up the
 * layers, the bird's body and the listeners and leaves physics paused until the first touch; after
 * that Bird::collision decides what a contact means and frame() does the wrapping, scoring,
 * camera, building and clearing. Platforms, candies and unpicked gifts return through pools keyed
 * by type, while cats and crows are made anew and destroyed a frame after they are recycled.
 */
#include "game/minigames/minigame_jumper.hpp"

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
#include "game/minigames/minigame_portrait.hpp"
#include "game/minigames/minigame_scene.hpp"
#include "game/minigames/minigame_tween.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_jumper {

namespace {

using Json = nlohmann::json;
namespace ph = engine::physics;
namespace d = engine::display;
using minigame_scene::tween;

constexpr const char* kScene = "minigame_jumper";
constexpr const char* kPrefix = "MINIGAME JUMPER";
constexpr const char* kImages = "images/minigames/minigame_jumper/";
constexpr const char* kBirdImages = "images/minigames/minigame_globe_trotters/bird/";
constexpr const char* kBirdSkeleton = "images/minigames/minigame_globe_trotters/bird/bird_skeleton.json";
constexpr const char* kStats = "jumper_stats";
constexpr const char* kIceType = "IceFallParticles";
constexpr const char* kSparkleType = "SparkleParticles";
constexpr const char* kJumpType = "P_JUMP";
constexpr const char* kJumpEmitter = "E_JUMP";
// Both background rectangles have this height. frame() moves one by exactly this much above the
// other, so they meet without a gap.
constexpr double kBgHeight = 1710;

void debug(const std::string& message) { minigame_scene::debug_line(kPrefix, message); }
engine::particles::Kit& kit() { return engine::particles::Kit::global(rt()); }
std::string img(const std::string& name) { return std::string(kImages) + name + ".png"; }

std::shared_ptr<d::Image> picture(const std::string& file, double w, double h, const std::string& name, double x = 0,
                                  double y = 0) {
  auto i = std::make_shared<d::Image>(file, w, h);
  i->name = name;
  i->x = x;
  i->y = y;
  return i;
}

// Table colours run from 0 to 255 and the display wants 0 to 1; the result is fully opaque.
d::Color colour_of(const std::array<double, 3>& c) { return {float(c[0] / 255), float(c[1] / 255), float(c[2] / 255), 1}; }

// A missing key, a wrong type or a non-object gives the fallback instead of throwing, so a damaged
// entry turns into 0 and is caught by the range checks in read_tables.
double num(const Json& j, const char* key, double fallback = 0) {
  return j.is_object() && j.contains(key) && j[key].is_number() ? j[key].get<double>() : fallback;
}
std::string str(const Json& j, const char* key) {
  return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : "";
}

// The bird's attachment pictures: the shared parts in "0/", a variant's own in its folder.
std::string bird_picture(const std::string& name, const std::string& variant) {
  if (name == "legs" || name == "eyes_on") return std::string(kBirdImages) + "0/" + name + ".png";
  // The number in front of a body is dropped in favour of the variant: "3/body" with variant "2"
  // gives "2/body.png". This has to come before the next test, which would keep the name's own
  // folder.
  if (name.size() >= 6 && name.compare(1, 5, "/body") == 0) return std::string(kBirdImages) + variant + "/body.png";
  // A name that already carries a one-character folder, such as "0/helmet", is used as it stands.
  if (name.size() > 1 && name[1] == '/') return std::string(kBirdImages) + name + ".png";
  return std::string(kBirdImages) + variant + "/" + name + ".png";
}

// The bird skeleton at the jumper's scale, read once a run.
engine::skeleton::SkeletonDataPtr bird_data() {
  struct Cached {
    bool loaded = false;
    engine::skeleton::SkeletonDataPtr data;
  };
  auto& c = globals().module<Cached>();
  if (!c.loaded) {
    // The flag is set before the load, so a file that fails is reported once and later calls
    // return null without reading it again. Bird::load copes with null by leaving out the figure.
    c.loaded = true;
    if (auto doc = utils::loadTable(kBirdSkeleton, utils::Base::resource)) c.data = engine::skeleton::SkeletonData::read(*doc, 0.3125);
    if (!c.data) engine::log::always(kPrefix, std::string("ERROR - ") + kBirdSkeleton + " did not load");
  }
  return c.data;
}

// The living room's bird variant, 1 to 8; anything else draws the first.
std::string bird_variant() {
  const Json& data = lib_stats::state().data;
  const Json* v = nullptr;
  if (data.is_object() && data.contains("rooms") && data["rooms"].is_object() && data["rooms"].contains("livingroom") &&
      data["rooms"]["livingroom"].is_object() && data["rooms"]["livingroom"].contains("bird"))
    v = &data["rooms"]["livingroom"]["bird"];
  // A save with no bird yet is normal and gives the first variant without a log line; only a value
  // that is present but unusable is reported below.
  if (!v || v->is_null()) return "1";
  if (v->is_number()) {
    const double n = v->get<double>();
    // The floor test turns away fractions: 3 gives "3", while 3.5, 0 and 9 fall through to the log
    // line and the first variant.
    if (n >= 1 && n <= 8 && n == std::floor(n)) return std::to_string(static_cast<int>(n));
  }
  engine::log::always(kPrefix, "rooms.livingroom.bird is not a variant from 1 to 8; the first is drawn");
  return "1";
}

Json sequence(const std::string& name, std::vector<int> frames, double ms, int loops) {
  return Json{{"name", name}, {"frames", frames}, {"time", ms}, {"loopCount", loops}};
}

// Both ends are included, so run(1, 16) has sixteen frames; a start above the end gives an empty
// list.
std::vector<int> run(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

}  // namespace

// ---- tables ----

const PlatformKind* Tables::platform(const std::string& type) const {
  // The pointer leads into the platforms vector, so it holds only while that vector is unchanged.
  // An unknown type gives null, which read_tables uses to check that the needed kinds are there.
  for (const auto& p : platforms)
    if (p.type == type) return &p;
  return nullptr;
}

// Reads the whole table even after a fault, and reports through t.error instead of throwing. An
// empty error means that the counts and sizes the rest of the game indexes by have been checked.
Tables read_tables(const Json& doc) {
  Tables t;
  const std::string file = "data/minigames/minigame_jumper.json";
  auto fail = [&](const std::string& why) {
    // Only the first fault is kept, since later ones are often just its consequences.
    if (t.error.empty()) t.error = file + ": " + why;
  };
  if (!doc.is_object()) {
    fail("missing or not an object");
    return t;
  }
  if (doc.contains("platforms") && doc["platforms"].is_array())
    for (const auto& p : doc["platforms"]) {
      PlatformKind k;
      k.type = str(p, "type");
      k.half_width = num(p, "half_width");
      k.half_height = num(p, "half_height");
      if (p.contains("pictures") && p["pictures"].is_array())
        for (const auto& q : p["pictures"]) k.pictures.push_back({str(q, "key"), str(q, "image"), num(q, "width"), num(q, "height")});
      // An empty picture list must be refused here because place_platform reads the first picture
      // without looking, and a body needs a size above zero.
      if (k.type.empty() || k.pictures.empty() || k.half_width <= 0 || k.half_height <= 0) fail("a platform kind is malformed");
      t.platforms.push_back(k);
    }
  for (const char* k : {"brick", "moving_brick", "cracked_brick", "ice_brick"})
    if (!t.platform(k)) fail(std::string("no platform kind ") + k);
  const Json& g = doc.value("gift", Json());
  t.gift = {"gift", str(g, "image"), num(g, "width"), num(g, "height")};
  t.gift_half_width = num(g, "half_width");
  t.gift_half_height = num(g, "half_height");
  t.gift_offset_y = num(g, "offset_y");
  if (t.gift.image.empty() || t.gift_half_width <= 0) fail("the gift is malformed");
  if (doc.contains("background_colours") && doc["background_colours"].is_array())
    for (const auto& c : doc["background_colours"])
      if (c.is_array() && c.size() == 3 && c[0].is_number() && c[1].is_number() && c[2].is_number())
        t.colours.push_back({c[0].get<double>(), c[1].get<double>(), c[2].get<double>()});
  // The count is fixed because recolour() wraps its index at nine and reads the vector without a
  // bounds check.
  if (t.colours.size() != 9) fail("background_colours is not nine colours");
  if (doc.contains("clouds") && doc["clouds"].is_array())
    for (const auto& c : doc["clouds"]) t.clouds.push_back({str(c, "image"), num(c, "width"), num(c, "height")});
  // place_cloud draws a kind from 1 to 9 and indexes straight into this list, so a shorter one
  // would be read past its end.
  if (t.clouds.size() != 9) fail("clouds is not nine kinds");
  const Json& candies = doc.value("candies", Json());
  auto candy = [&](const char* k, CandyKind& out) {
    const Json& c = candies.is_object() ? candies.value(k, Json()) : Json();
    // A candy without a force factor gets 1, the push of an ordinary platform; the other numbers
    // default to 0, and a zero size or radius is then rejected.
    out = {num(c, "glow"), num(c, "size"), num(c, "radius"), num(c, "force_factor", 1), num(c, "score"), str(c, "sound")};
    if (out.size <= 0 || out.radius <= 0) fail(std::string("candy kind ") + k + " is malformed");
  };
  candy("c", t.small);
  candy("cc", t.big);
  return t;
}

const Tables& tables() {
  struct Cached {
    bool loaded = false;
    Tables t;
  };
  auto& c = globals().module<Cached>();
  if (!c.loaded) {
    // As with the skeleton, the flag goes first so that a faulty table is read and logged once.
    // Callers get the same object each time.
    c.loaded = true;
    c.t = read_tables(data_table("data/minigames/minigame_jumper.json", kPrefix));
    const Json figures = data_table("data/minigames/minigame_jumper_candies.json", kPrefix);
    // The figures are read here for a width of 320 so that their faults show up in the table's
    // error. build() reads them again for the real width and keeps that copy for play. A fault in
    // the main table takes precedence over one in the figures.
    c.t.figures = read_candy_figures(figures, 320);
    if (c.t.error.empty() && !c.t.figures.ok()) c.t.error = c.t.figures.error;
    if (!c.t.error.empty()) engine::log::always(kPrefix, "ERROR - " + c.t.error);
  }
  return c.t;
}

// Compares the bird's 40-wide span with the crow's 110-wide one along the width only. A bird
// across an edge counts as two spans, one at each side, while the crow is merely cut off at the
// edge because it does not wrap. With a width of 320, a bird at 10 covers 310 to 320 and 0 to 30;
// a crow at -30 shows only 0 to 25, so the two overlap.
bool crow_overlaps(double bx, double cx, double width) {
  struct Span {
    double a, b;
  };
  std::vector<Span> bird, crow;
  if (bx >= 20 && bx <= width - 20) {
    bird.push_back({bx - 20, bx + 20});
  } else if (bx > width - 20) {
    const double w = std::min(bx - width + 20, 40.0);
    bird.push_back({0, w});
    bird.push_back({width - (40 - w), width});
  } else {
    const double w = std::min(20 - bx, 40.0);
    bird.push_back({width - w, width});
    bird.push_back({0, 40 - w});
  }
  if (cx >= 55 && cx <= width - 55) {
    crow.push_back({cx - 55, cx + 55});
  } else if (cx > width - 55) {
    // A crow wholly outside gives a span whose end lies before its start. No point is inside such
    // a span and its own ends fall outside the bird's, so it cannot overlap.
    const double w = std::min(width - cx + 55, 110.0);
    crow.push_back({width - w, width});
  } else {
    const double w = std::min(cx + 55, 110.0);
    crow.push_back({0, w});
  }
  // The limits are strict, so spans that only touch at an edge do not count.
  auto inside = [](double v, const Span& s) { return v > s.a && v < s.b; };
  for (const auto& p : bird)
    for (const auto& q : crow)
      if (inside(p.a, q) || inside(p.b, q) || inside(q.a, p) || inside(q.b, p)) return true;
  return false;
}

// ---- things ----

void Thing::set_sensor(bool on) {
  // The body may be absent or already removed from the world, and both cases are passed over. A
  // sensor is ignored by Bird::collision, which is how used things stop taking part without losing
  // their body.
  if (body && !body->removed()) body->set_sensor(on);
}

// Makes a new or pooled platform ready at the place just given to it. What the last use left
// behind, its sensor flag, tweens and broken halves, must go first, or a reused platform would let
// the bird through or keep moving.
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
      // The falling halves got bodies of their own in crack(). They have to leave the world, or
      // physics would go on moving the halves of a platform that is whole again.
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
    // The function starts itself again at the end of each leg, so it refers to itself weakly to
    // avoid keeping itself alive. The platform's legs field is the lasting owner, and replacing it
    // lets an earlier loop go.
    auto leg = std::make_shared<std::function<void(bool)>>();
    std::weak_ptr<std::function<void(bool)>> wl = leg;
    *leg = [w, wl, t, half](bool out) {
      auto self = std::static_pointer_cast<Platform>(w.lock());
      auto again = wl.lock();
      if (!self || !again || self->destroyed()) return;
      // Each leg takes half the trip: a trip of 3000 ms goes out to turn_x in 1500 and back to x
      // in 1500. The end of one leg starts the other in the opposite direction.
      self->transitions.set("move", tween(self, {{"x", out ? t.turn_x : t.x}}, half, "", [again, out] { (*again)(!out); }));
    };
    legs = leg;
    timers.set("move_delay", lib_object::timers().after(t.first_delay_ms, guard([leg](const engine::TimerEvent&) { (*leg)(true); })));
    return;
  }
  max_x = x;
}

// Breaks the platform into its two halves. Being a sensor already means it is broken or recycled,
// so a second landing does nothing.
void Platform::crack() {
  if (is_sensor()) return;
  if (whole) whole->is_visible = false;
  // The platform stops counting before the halves move, so the bird's next fall goes straight
  // through it.
  set_sensor(true);
  auto g = game.lock();
  if (!g) return;
  for (int side : {-1, 1}) {
    auto half = side < 0 ? brick_l : brick_r;
    if (!half) continue;
    // Each half draws its own time, 51 to 75 ms, so the two do not come loose in step.
    const double ms = 50 + static_cast<double>(g->rnd(1, 25));
    std::weak_ptr<Platform> wp = std::static_pointer_cast<Platform>(shared_from_this());
    std::weak_ptr<d::Node> wh = half;
    transitions.set(side < 0 ? "tilt_l" : "tilt_r",
                    tween(half, {{"rotation", -5.0 * side}, {"x", 2.0 * side}, {"y", 5}}, ms, "", [wp, wh, side] {
                      auto p = wp.lock();
                      auto h = wh.lock();
                      auto gm = p ? p->game.lock() : nullptr;
                      if (!p || !h || !gm || p->destroyed()) return;
                      // The body is added only when the tilt is over; while the tween runs it owns
                      // the half's position, and a dynamic body would pull against it.
                      ph::BodyDef def;
                      def.type = ph::BodyType::dynamic_body;
                      auto body = gm->world().add_body(
                          h, def, {ph::FixtureDef::box(19.25, 6, 19.25 * side, 0).with(100, 1, 0).sensor()});
                      if (!body) return;
                      // The sideways push is 1 to 2 outwards. The vertical one has opposite signs:
                      // the left half is sent down with 2 to 4 and the right half up with as much,
                      // from a point up to 3 off the middle, which also sets them spinning.
                      const double ix = side * static_cast<double>(gm->rnd(10, 20)) / 10;
                      const double iy = -side * static_cast<double>(gm->rnd(20, 40)) / 10;
                      const auto at = body->position();
                      body->apply_linear_impulse(ix, iy, at.x + static_cast<double>(gm->rnd(-3, 3)), at.y);
                      (side < 0 ? p->body_l : p->body_r) = body;
                    }));
  }
}

// Takes the candy off the field and pays for it. Bird::collision calls jump() before this, since
// the bounce depends on the candy's own factor.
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
  // With no channel to play on the candy is collected silently; the score has already been added.
  if (ch) g->sound_on(sound, 0, *ch);
}

void Gift::pickup() {
  auto g = game.lock();
  if (!g) return;
  g->sparkle(x, y);
  // The draw covers helmet, balloons and rainbow (2, 3 and 4). Power-up 1, the ice, comes from ice
  // bricks instead.
  if (g->bird) g->bird->add_powerup(static_cast<int>(g->rnd(2, 4)));
  // The picked flag keeps this gift out of the pool, whereas a gift that merely scrolls away may
  // be placed again.
  g->recycle(std::static_pointer_cast<Thing>(shared_from_this()), true);
}

// Replaces the body so that its outline follows the picture now showing. The sprite listeners call
// this as frames change, which is also how a new cat or crow gets its first body.
void Enemy::rebuild_body() {
  auto g = game.lock();
  if (!g || destroyed() || !sprite) return;
  // The old body leaves the world before the new one is added, or each animation frame would pile
  // up one more.
  if (body) g->world().remove_body(body);
  body.reset();
  if (!enemy && type != "cat" && type != "bird") return;
  const bool was_beaten = !enemy;
  // The outline is looked up for the current sheet frame and for a mirrored figure; without one, a
  // box of 80 percent of the sprite's size takes its place.
  auto fixtures = shape_tables::fixtures_or_box(shapes ? &*shapes : nullptr, sprite->sheet_frame(), x_scale < 0,
                                                sprite->width() * 0.8, sprite->height() * 0.8);
  for (auto& f : fixtures) {
    f.density = 2;
    f.friction = 0;
    f.bounce = 0;
    // A beaten enemy still animates on its way out, so each rebuilt body has to be made a sensor
    // again.
    if (was_beaten) f.is_sensor = true;
  }
  ph::BodyDef def;
  def.type = ph::BodyType::static_body;
  body = g->world().add_body(shared_from_this(), def, fixtures);
}

// ---- the bird ----

std::vector<BirdPtr> Bird::copies() const {
  std::vector<BirdPtr> v;
  if (left) v.push_back(left);
  if (right) v.push_back(right);
  return v;
}

// Builds the parts from back to front: rainbow, figure, ice cube, balloons. The variant must be
// set beforehand, and the bird must already be held by a shared pointer because callbacks take
// weak references to it.
void Bird::load() {
  auto data = bird_data();
  rainbow_particle = std::make_shared<d::Group>();
  rainbow_particle->name = "rainbow_particle";
  rainbow_particle->x = -4;
  rainbow_particle->y = -12;
  insert(rainbow_particle);
  groups["rainbow_particle"] = rainbow_particle;
  for (int i = 1; i <= 20; ++i) {
    // The pieces start at 95, 90 and so on down to 0. trail() moves them by the same 5 a frame, so
    // exactly one reaches 100 in each frame.
    auto line = picture(img("rainbow_particle"), 35, 5, "line_" + std::to_string(i), 0, 100 - 5 * i);
    line->alpha = 0;
    rainbow_particle->insert(line);
    lines[static_cast<std::size_t>(i - 1)] = line;
  }
  // If the skeleton did not load, the figure is left out, and the animation methods check for
  // that; the rest of the bird works as usual.
  if (data) {
    std::weak_ptr<Bird> wb = std::static_pointer_cast<Bird>(shared_from_this());
    skeleton = std::make_shared<engine::skeleton::Skeleton>(
        data, "", [wb](const engine::skeleton::Slot&, const engine::skeleton::RegionAttachment& a) {
          // The bird owns the skeleton that owns this callback, so a strong pointer here would
          // keep both alive for good.
          auto b = wb.lock();
          return std::make_shared<d::Image>(bird_picture(a.image_name(), b ? b->variant : "1"), a.width, a.height);
        });
    if (!skeleton->set_skin(variant)) engine::log::always(kPrefix, "the bird has no skin " + variant);
    skeleton->set_to_setup_pose();
    skeleton->update_world_transform();
    skeleton->group()->name = "figure";
    insert(skeleton->group());
    state = std::make_shared<engine::skeleton::AnimationState>(data);
  }
  cube = picture(std::string(kBirdImages) + "0/ice_cube.png", 62, 56, "cube", -2, -29);
  cube->x_scale = cube->y_scale = 1.1;
  cube->is_visible = false;
  cube->alpha = 0;
  insert(cube);
  items["cube"] = cube;
  auto fly_sheet = d::ImageSheet::make(img("sprite_balloons/fly_balloons"), sprite_sheets_def::getFlyBalloonsSheetData());
  fly_balloons = std::make_shared<d::Sprite>(fly_sheet, sequence("fly", run(1, 35), 2099.999023, 0));
  fly_balloons->name = "fly_balloons";
  fly_balloons->x = 1;
  fly_balloons->y = -64;
  fly_balloons->alpha = 0;
  fly_balloons->play();
  insert(fly_balloons);
  items["fly_balloons"] = fly_balloons;
  auto pop_sheet = d::ImageSheet::make(img("sprite_balloons/pop_balloons"), sprite_sheets_def::getPopBalloonsSheetData());
  pop_balloons = std::make_shared<d::Sprite>(pop_sheet, sequence("pop", {4, 9, 2, 6, 11, 3, 8, 1, 7, 10, 5}, 550.000061, 1));
  pop_balloons->name = "pop_balloons";
  pop_balloons->x = 1;
  pop_balloons->y = -64;
  pop_balloons->alpha = 0;
  pop_balloons->props["ignore_pause"] = true;
  insert(pop_balloons);
  items["pop_balloons"] = pop_balloons;
}

void Bird::setAnimation(const std::string& name, bool loop) {
  // The last 32 names asked for are kept, including those that cannot be played.
  clips.push_back(name);
  if (clips.size() > 32) clips.erase(clips.begin());
  if (!state) return;
  if (!state->find(name)) {
    // A missing clip is logged the first time only; the flag in data silences repeats, and the
    // clip now playing goes on.
    if (!data.value("missing_" + name, false)) engine::log::always(kPrefix, "the bird has no clip " + name);
    data["missing_" + name] = true;
    return;
  }
  state->set_animation(0, name, loop);
}

void Bird::addAnimation(const std::string& name, bool loop) {
  // Queues the clip behind the one now on the track. An unknown name is dropped without a log
  // line.
  if (state && state->find(name)) state->add_animation(0, name, loop);
}

void Bird::addAttachment(const std::string& slot, const std::string& attachment) {
  if (!skeleton) return;
  auto* s = skeleton->find_slot(slot);
  // The attachment must exist for this very slot. If not, the figure stays as it was and the miss
  // is logged once.
  if (!s || !skeleton->attachment(s->index, attachment)) {
    if (!data.value("missing_" + attachment, false)) engine::log::always(kPrefix, "the bird has no " + slot + " " + attachment);
    data["missing_" + attachment] = true;
    return;
  }
  skeleton->set_attachment(*s, attachment);
  skeleton->update_world_transform();
}

void Bird::update(double seconds) {
  if (!skeleton || !state) return;
  // The order matters: advance the clock, write the pose into the bones, then work out where the
  // bones end up.
  state->update(seconds);
  state->apply(*skeleton);
  skeleton->update_world_transform();
}

// Plays the bounce on the bird and its copies and gives the bird its upward push. Only the bird
// itself has a body, so a copy leaves after its animation.
void Bird::jump(const ThingPtr& other) {
  const bool pick = other && other->pickable;
  for (auto& c : copies()) {
    // A frozen figure keeps its pose, hence no new clip under the ice cube.
    if (c->ice_cube) continue;
    c->setAnimation(pick ? "collect2" : "idle", !pick);
    if (pick) c->addAnimation("idle", true);
  }
  if (copy || !body || body->removed()) return;
  // Balloons and the rainbow carry the bird by themselves; a bounce on top would add to their
  // speed.
  if (draw_rainbow || balloons) return;
  const double factor = other && other->force_factor ? *other->force_factor : 1;
  // Negative is up. A plain platform gives -0.75, or about -0.64 under the ice cube. A gift's
  // factor of 0 gives no push at all.
  double force = 3 * -1 * factor / 4;
  if (ice_cube) force *= 0.85;
  double vy = body->linear_velocity().y;
  // A fall is stopped before the push, so a bounce reaches the same height however fast the bird
  // came down. The sideways speed is dropped as well.
  if (vy > 0) {
    body->set_linear_velocity(0, 0);
    vy = 0;
  }
  // Weak candies push harder when the bird is slow: five times at rest, 1.8 times at -400, and no
  // more than once from about -447 upwards. Above a speed of 600 the push shrinks to a tenth,
  // which keeps a row of candies from speeding the bird up without limit.
  if (pick && factor < 1) force *= std::max(1.0, (250000 - vy * vy) / 50000);
  if (vy < -600) force /= 10;
  const auto at = body->position();
  body->apply_linear_impulse(0, force, at.x, at.y);
  if (!ice_cube) {
    setAnimation(pick ? "collect2" : "idle", !pick);
    if (pick) addAnimation("idle", true);
  }
}

// Sorts a new contact into pickup, enemy or platform. The bird's own body is a sensor, so physics
// stops nothing by itself and each effect comes from here. Things that are sensors or already
// recycled are left out, since contacts can still arrive for them.
void Bird::collision(const ph::CollisionEvent& e) {
  auto g = game.lock();
  if (!g || e.phase != ph::Phase::began || dead || !body) return;
  auto other = std::dynamic_pointer_cast<Thing>(e.other_node);
  if (!other || other->destroyed() || e.other_is_sensor || other->is_sensor()) return;
  if (other->parent() == g->layers["recycled"].get()) return;
  // A beaten enemy has no say until its sensor body is rebuilt.
  if ((other->type == "cat" || other->type == "bird") && !other->enemy) return;
  const double vy = body->linear_velocity().y;
  if (other->pickable) {
    jump(other);
    other->pickup();
    other->set_sensor(true);
    return;
  }
  if (other->enemy) {
    // The bird's body has side shapes one screen width away, which a crow outside the screen could
    // touch. The visible spans have to overlap before the contact counts.
    if (other->type == "bird" && !crow_overlaps(x, other->x, g->width)) return;
    auto enemy = std::dynamic_pointer_cast<Enemy>(other);
    // Rising into an enemy that is level or higher is the dangerous case. When falling, or when
    // the enemy is lower, the bird wins.
    if (vy < 0 && other->y <= y) {
      if (rainbow || helmet || (ice_cube && !cube_fading)) {
        // The rainbow costs nothing; else the cube goes first, then the helmet.
        if (!rainbow) {
          // One hit costs one protection: with both a cube and a helmet, the cube goes and the
          // helmet is still there for the next enemy.
          if (ice_cube && !cube_fading) remove_ice_cube();
          else remove_helmet();
        }
        if (enemy) g->beat(enemy);
      } else {
        g->sound(other->type == "cat" ? "jump_cat_touch" : "jump_crow_attack");
        g->death_callback();
      }
    } else if (enemy) {
      g->beat(enemy);
    }
    return;
  }
  // A rising bird passes through platforms from below and lands only on the way down.
  if (vy < 0) return;
  if (other->type == "cracked_brick") {
    other->crack();
    g->sound("jump_plate_crack");
  } else if (other->type == "ice_brick") {
    add_powerup(1);
  }
  jump(other);
  // The landing may have been made by a wrap copy, so the puff is shifted by a screen width
  // towards the platform and kept 10 inside its ends. With a width of 320, a bird at -5 on a
  // platform from 280 to 340 gets its puff at 315.
  double px = x;
  if (other->x + other->half_width < x) px -= g->width;
  else if (other->x - other->half_width > x) px += g->width;
  px = std::clamp(px, other->x - other->half_width + 10, other->x + other->half_width - 10);
  kit().set_position(kJumpEmitter, px, y - 10);
  kit().start(kJumpEmitter);
  g->data["last_puff_x"] = px;
  g->sound("jump_bird_land_0" + std::to_string(g->rnd(1, 7)));
  g->sound("jump_bird_bounce");
}

// Turns the bird upside down and lets it drop. Under the rainbow it cannot die, and the call does
// nothing.
void Bird::die() {
  if (rainbow) return;
  if (balloons) pop_balloons_now();
  setAnimation("dead", false);
  if (!copy) {
    if (body && !body->removed()) {
      const auto v = body->linear_velocity();
      // An upward speed is cancelled so the fall begins at once; a downward one is kept. Sideways
      // movement stops in both cases.
      if (v.y < 0) body->set_linear_velocity(0, 0);
      else body->set_linear_velocity(0, v.y);
    }
    for (auto& c : copies()) c->die();
    y_scale = -std::abs(y_scale);
    if (auto g = game.lock()) g->sound("jump_bird_fail");
  }
  rainbow = false;
  dead = true;
  // frame() goes on tracking for this many frames after the death; then the camera and the climbed
  // height stand still.
  pixels_down = 15;
}

void Bird::revive() {
  if (!copy) {
    for (auto& c : copies()) c->revive();
    if (auto g = game.lock()) {
      // Minus the camera's y is the top edge of the screen. The body has to be moved along with
      // the picture.
      y = -g->y;
      if (body && !body->removed()) body->set_position(x, y);
    }
    y_scale = std::abs(y_scale);
  }
  // Must be cleared before the power-up, because add_powerup turns a dead bird away.
  dead = false;
  add_powerup(4);
  setAnimation("idle", true);
}

void Bird::add_powerup(int kind) {
  if (dead) return;
  auto g = game.lock();
  // A second helmet would be wasted, so it becomes balloons or a rainbow. The draw is made before
  // the copies are called, so all three figures get the same thing.
  if (kind == 2 && helmet) kind = g ? static_cast<int>(g->rnd(3, 4)) : 3;
  for (auto& c : copies()) c->add_powerup(kind);
  std::weak_ptr<Bird> wb = std::static_pointer_cast<Bird>(shared_from_this());
  auto say = [&](const std::string& s) {
    if (!copy && g) g->sound(s);
  };
  switch (kind) {
    case 1: {
      // There are three cases: no cube yet, a cube already melting, which is brought back, and a
      // full cube, for which only the time starts again.
      if (!ice_cube || cube_fading) say("jump_ice_on");
      if (cube_fading) {
        transitions.erase("cube_fade");
        lib_object::tweens().cancel(transitions.get("cube_fade"));
        cube_fading = false;
        transitions.set("cube_show", tween(cube, {{"alpha", 1}}, 250, "inQuad"));
      } else if (!ice_cube) {
        cube->is_visible = true;
        transitions.set("cube_show", tween(cube, {{"alpha", 1}}, 250, "inQuad"));
        ice_cube = true;
      }
      lib_object::timers().cancel(timers.get("cube_fade"));
      // The cube lasts 2750 ms and then fades for 250, three seconds in all. The old timer is
      // cancelled first, so new ice extends the time.
      timers.set("cube_fade", lib_object::timers().after(2750, guard([wb](const engine::TimerEvent&) {
                   if (auto b = wb.lock()) b->remove_ice_cube();
                 })));
      break;
    }
    case 2:
      addAttachment("0/ice_cube", "0/helmet");
      // The helmet has no timer; it stays until a hit or the end of the round takes it.
      helmet = true;
      say("jump_helmet_on");
      break;
    case 3: {
      const engine::TimerId pop = timers.get("balloon_pop");
      // A running pop timer means the balloons are already up. Collecting them again only starts
      // their 3000 ms afresh.
      if (!pop || !lib_object::timers().exists(pop)) {
        balloons = true;
        fly_balloons->play();
        fly_balloons->alpha = 1;
      }
      say("jump_balloon");
      lib_object::timers().cancel(pop);
      timers.set("balloon_pop", lib_object::timers().after(3000, guard([wb](const engine::TimerEvent&) {
                   if (auto b = wb.lock()) b->pop_balloons_now();
                 })));
      if (!copy) {
        lib_object::timers().cancel(timers.get("balloon_speed"));
        const double every = 2 * globals().frame_time;
        timers.set("balloon_speed", lib_object::timers().after(every, guard([wb](const engine::TimerEvent&) {
                     auto b = wb.lock();
                     if (!b || b->rainbow || !b->body || b->body->removed()) return;
                     // The climb speed is set again and again, so gravity cannot slow the bird;
                     // pop_balloons_now ends it. While the rainbow protects the bird this stands
                     // aside, so the rainbow's own push is not cut back to 400.
                     b->body->set_linear_velocity(b->body->linear_velocity().x, -400);
                   }), 0));
      }
      break;
    }
    case 4: {
      const engine::TimerId draw_id = timers.get("end_rainbow_draw");
      // The drawing timer tells a new rainbow from a prolonged one. One taken up in the short tail
      // after drawing counts as new and plays its start again.
      const bool fresh = !draw_id || !lib_object::timers().exists(draw_id);
      if (!copy && body && !body->removed()) {
        body->set_linear_velocity(0, 0);
        const auto at = body->position();
        // The push of 3.5 is more than four times that of a platform, and the speed is zeroed
        // first so that it does not depend on how the bird was moving. It is given again when the
        // rainbow is prolonged.
        body->apply_linear_impulse(0, -3.5, at.x, at.y);
      }
      if (fresh) {
        say("jump_rainbow_start");
        if (!copy)
          timers.set("rainbow_sound", lib_object::timers().after(400, guard([wb](const engine::TimerEvent&) {
                       auto b = wb.lock();
                       auto gm = b ? b->game.lock() : nullptr;
                       // The loop starts 400 ms after the opening sound, and only when no channel
                       // is held, so two loops cannot run at once.
                       if (gm && !gm->rainbow_channel) gm->rainbow_channel = gm->sound_on("jump_rainbow_loop", -1);
                     })));
        setAnimation("fly_rainbow", true);
      }
      rainbow = draw_rainbow = true;
      // Both end timers go: one left over from an earlier rainbow would take the protection away
      // in the middle of this one.
      lib_object::timers().cancel(timers.get("end_rainbow"));
      lib_object::timers().cancel(draw_id);
      timers.set("end_rainbow_draw", lib_object::timers().after(3000, guard([wb](const engine::TimerEvent&) {
                   auto b = wb.lock();
                   if (!b) return;
                   // The trail stops after 3000 ms but the protection lasts 250 longer, so the
                   // bird is not exposed the instant the colours end.
                   b->draw_rainbow = false;
                   b->setAnimation("idle", true);
                   auto gm = b->game.lock();
                   if (!b->copy && gm && gm->rainbow_channel && sounds::audio()) sounds::audio()->fade_out(gm->rainbow_channel, 300);
                   b->timers.set("end_rainbow", lib_object::timers().after(250, b->guard([wb](const engine::TimerEvent&) {
                                   auto b2 = wb.lock();
                                   if (!b2) return;
                                   b2->rainbow = false;
                                   auto gm2 = b2->game.lock();
                                   if (!b2->copy && gm2 && gm2->rainbow_channel) {
                                     // The channel is stopped and its number cleared; a number
                                     // kept here would stop the next rainbow from starting its
                                     // loop.
                                     if (sounds::audio()) sounds::audio()->stop(gm2->rainbow_channel);
                                     gm2->rainbow_channel = 0;
                                   }
                                 })));
                 })));
      break;
    }
    default: break;
  }
}

void Bird::pop_balloons_now() {
  // The speed timer has to end with the balloons, or it would go on lifting the bird without them.
  // Clearing the flag lets jump() push again.
  lib_object::timers().cancel(timers.get("balloon_speed"));
  lib_object::timers().cancel(timers.get("balloon_pop"));
  timers.erase("balloon_speed");
  timers.erase("balloon_pop");
  balloons = false;
  transitions.set("balloons_out", tween(fly_balloons, {{"alpha", 0}}, 50));
  std::weak_ptr<Bird> wb = std::static_pointer_cast<Bird>(shared_from_this());
  transitions.set("pop_in", tween(pop_balloons, {{"alpha", 1}}, 10, "", [wb] {
                    auto b = wb.lock();
                    if (!b || b->destroyed()) return;
                    // The two copies pop as well, but only the bird itself makes the sound.
                    if (!b->copy)
                      if (auto g = b->game.lock()) g->sound("jump_balloon_pop");
                    b->pop_balloons->set_sequence("pop");
                    b->pop_balloons->play();
                    b->transitions.set("pop_out", tween(b->pop_balloons, {{"alpha", 0}, {"xScale", 1.1}, {"yScale", 1.1}}, 100,
                                                        "outQuad", nullptr, 500));
                  }));
}

void Bird::remove_helmet() {
  if (!helmet) return;
  if (skeleton) {
    skeleton->set_skin(variant);
    // The setup pose puts back the slot the helmet had taken, but it also resets the bones.
    // Applying the animation straight after hides that, so the figure does not twitch.
    skeleton->set_to_setup_pose();
    if (state) state->apply(*skeleton);
    skeleton->update_world_transform();
  }
  helmet = false;
  if (!copy)
    if (auto g = game.lock()) g->sound("jump_helmet_gone");
  for (auto& c : copies()) c->remove_helmet();
}

void Bird::remove_ice_cube() {
  lib_object::timers().cancel(timers.get("cube_fade"));
  timers.erase("cube_fade");
  // The copies come before the test below, so they are told even when the bird itself has no cube.
  for (auto& c : copies()) c->remove_ice_cube();
  if (!ice_cube) return;
  // ice_cube stays set until the fade ends, so bounces are still damped, but a fading cube no
  // longer protects against enemies.
  cube_fading = true;
  std::weak_ptr<Bird> wb = std::static_pointer_cast<Bird>(shared_from_this());
  transitions.set("cube_fade", tween(cube, {{"alpha", 0}}, 250, "outQuad", [wb] {
                    auto b = wb.lock();
                    // New ice during the fade clears cube_fading; an end that still arrives then
                    // must not take the renewed cube away.
                    if (!b || !b->cube_fading) return;
                    b->cube_fading = false;
                    b->ice_cube = false;
                    b->cube->is_visible = false;
                    if (!b->dead && !b->copy)
                      if (auto g = b->game.lock()) g->sound("jump_ice_melt");
                  }));
}

// Moves the ribbon of twenty pieces down by one step and puts the piece that reached the bottom
// back at the bird. dx is the bird's sideways movement in this frame and bends the ribbon.
void Bird::trail(double dx) {
  double g = rainbow_particle->x;
  for (int i = 0; i < 20; ++i) {
    auto& piece = lines[static_cast<std::size_t>(i)];
    int& hold = lower_alpha[static_cast<std::size_t>(i)];
    // A piece keeps its full strength for 4 frames and then loses a sixteenth in each of 16 more.
    // That makes 20, just the frames it needs from 0 to 100, so it has vanished when it is moved
    // back up.
    if (hold == 0) piece->alpha = std::max(0.0, piece->alpha - 1.0 / 16);
    else --hold;
    piece->y += 5;
    if (piece->y >= 100) {
      piece->y = 0;
      // The group moves back by half of dx while the new piece is set forward by as much, so it
      // lands at the bird and older ones lag behind. With the group at -4 and dx 10, the piece
      // goes to 9, the group to -9, and together they give 0.
      piece->x = -g + dx / 2;
      g -= dx / 2;
      if (draw_rainbow) piece->alpha = 1;
      hold = 4;
      // The piece before this one in the array was put back a frame earlier and lies just below.
      // Shifting these two corners by the difference joins the edges into an unbroken band.
      const auto& before = lines[static_cast<std::size_t>(i == 0 ? 19 : i - 1)];
      const double e = piece->x - before->x;
      piece->path.x2 = -e;
      piece->path.x3 = -e;
    }
  }
  rainbow_particle->x = g;
}

// The fields load() depends on are set before it is called, the variant above all. A copy is named
// after the side it stands on, which its sign of x tells.
BirdPtr new_bird(const std::shared_ptr<MinigameJumper>& game, double x, double y, bool copy) {
  auto b = std::make_shared<Bird>();
  b->name = copy ? (x < 0 ? "left" : "right") : "bird";
  b->copy = copy;
  b->game = game;
  b->x = x;
  b->y = y;
  b->last_x = game->cx;
  b->variant = bird_variant();
  if (!copy) b->type = "player";
  b->load();
  b->setAnimation("idle", true);
  return b;
}

// ---- the game ----

MinigameJumper::MinigameJumper() { name = kScene; }

ph::World& MinigameJumper::world() const { return rt().single<ph::World>(); }
// Random draws go through the runtime's generator, with both ends included, so a fixed seed
// repeats a run.
long long MinigameJumper::rnd(long long a, long long b) const { return rt().random()(a, b); }

void MinigameJumper::sound(const std::string& name) { sound_on(name); }

int MinigameJumper::sound_on(const std::string& name, int loops, int channel) {
  // The last 64 names are kept for inspection. The returned channel matters to callers that must
  // stop a loop later.
  sounds_played.push_back(name);
  if (sounds_played.size() > 64) sounds_played.erase(sounds_played.begin());
  return sounds::play_sound(name, std::nullopt, loops, channel);
}

void MinigameJumper::create() { build(); }

void MinigameJumper::build() {
  const Tables& t = tables();
  const auto b = minigame_scene::screen_bounds(true);
  width = b.W;
  height = b.H;
  cx = b.cx;
  cy = b.cy;
  bottom = b.bottom;
  // Read again because the figures depend on the width, and the cached set was made for 320.
  figures = read_candy_figures(data_table("data/minigames/minigame_jumper_candies.json", kPrefix), width);
  record = minigame_record::read(kStats);
  auto self = std::static_pointer_cast<MinigameJumper>(shared_from_this());

  // 1. The layers; the world starts 250 down with the camera held.
  for (const char* l : {"background", "back", "clouds", "front", "bad_guys", "bird", "sparkle", "recycled"}) add_layer(l)->name = l;
  y = 250;
  camera_off = true;
  // The cursor is the height up to which the field is built. It shrinks as sections are added,
  // since up is negative.
  cursor = bottom - 95;

  // 2. Nine clouds, one of each kind.
  last_cloud_y = bottom;
  last_cloud_h = 0;
  for (int k = 1; k <= 9; ++k) place_cloud(k);
  layers["clouds"]->alpha = 0.8;
  layers["recycled"]->is_visible = false;

  // 3. The steering area: the screen's size, above everything, letting every touch through.
  auto steer = std::make_shared<d::Rect>(width, height);
  steer->name = "steer_touch";
  steer->x = cx;
  // Taking the camera's y off cancels the movement of the game group, so the area stays on the
  // screen. frame() repeats this after each camera step.
  steer->y = cy - y;
  steer->fill = {0, 0, 0, 0};
  // The listeners belong to children of the game, so they hold it weakly; a strong pointer would
  // form a ring that is not freed.
  std::weak_ptr<MinigameJumper> wg = self;
  steer->add_touch_listener([wg](const engine::TouchEvent& e) {
    if (auto g = wg.lock(); g && !g->destroyed()) g->steer_touch(e);
    return false;
  });
  items["steer_touch"] = steer;
  rt().single<engine::TiltKeys>().set_interval(100);

  // 4. The physics world is the scene's; the game keeps it awake and owns it while it runs.
  physics_running = world().running();

  // 5. The particle types.
  engine::particles::Settings ice;
  ice.images = {img("ice_particles_1"), img("ice_particles_2")};
  ice.width = ice.height = 10;
  ice.blend = d::BlendMode::add;
  ice.lifetime = 3000;
  ice.speed = 20;
  ice.speed_spread = 20;
  ice.direction_spread = 60;
  ice.fade_out = -0.5;
  ice.fade_out_delay = 1000;
  kit().create_type(kIceType, ice);
  engine::particles::Settings sparkle_p;
  sparkle_p.images = {img("sparkle_particke")};
  sparkle_p.width = 15;
  sparkle_p.height = 21;
  sparkle_p.blend = d::BlendMode::add;
  sparkle_p.lifetime = 1000;
  sparkle_p.radius = 18;
  sparkle_p.alpha = 0;
  sparkle_p.fade_in = 3;
  sparkle_p.fade_out = -3;
  sparkle_p.fade_out_delay = 500;
  kit().create_type(kSparkleType, sparkle_p);
  engine::particles::Settings puff;
  puff.images = {"images/minigames/minigame_crossy/train_smoke.png"};
  puff.width = puff.height = 41;
  puff.lifetime = 1000;
  puff.speed = 30;
  puff.direction_spread = 120;
  puff.scale = 0.4;
  puff.grow = 0.6;
  puff.alpha = 0.8;
  puff.fade_out = -0.8;
  kit().create_type(kJumpType, puff);
  kit().create_emitter(kJumpEmitter, 0, 0, 180);
  kit().set_group(kJumpEmitter, layers["sparkle"]);
  kit().attach(kJumpEmitter, kJumpType, 50, 100);

  // 6. The backgrounds, the balloon decorations and the empty pools.
  for (int i = 1; i <= 2; ++i) {
    auto r = std::make_shared<d::Rect>(width, kBgHeight);
    r->name = "bg" + std::to_string(i);
    r->anchor_y = 0;
    r->x = cx;
    // With the anchor at the top edge, the first rectangle spans -1140 to 570 and the second ends
    // where the first begins.
    r->y = 570 - i * kBgHeight;
    layers["background"]->insert(r);
    items[r->name] = r;
  }
  std::static_pointer_cast<d::Rect>(items["bg1"])->fill = colour_of(t.colours[0]);
  std::static_pointer_cast<d::Rect>(items["bg2"])->gradient = d::Gradient{colour_of(t.colours[1]), colour_of(t.colours[0]), 90};
  for (int i = 1; i <= 3; ++i) {
    auto balloon = std::make_shared<Thing>();
    balloon->type = "balloon";
    balloon->name = "balloon";
    balloon->insert(picture(img("balloon_" + std::to_string(i)), 103, 194, "balloon_" + std::to_string(i)));
    layers["recycled"]->insert(balloon);
    // These three balloons are the whole stock: place_balloon makes no new ones and waits until
    // one has scrolled away.
    pools["balloon"].push_back(balloon);
  }

  // 7. The bird and its wrap copies.
  bird = new_bird(self, cx, bottom - 100, false);
  layers["bird"]->insert(bird);
  items["bird"] = bird;
  // The copies are children placed one screen width to each side, so a bird leaving at one edge is
  // seen entering at the other without being moved.
  bird->left = new_bird(self, -width, 0, true);
  bird->right = new_bird(self, width, 0, true);
  bird->insert(bird->left);
  bird->insert(bird->right);
  if (auto shapes = shape_tables::physicsData("images.minigames.minigame_jumper.bird", 0.3)) {
    auto fixtures = shapes->get("bird");
    if (!fixtures.empty()) {
      ph::FixtureDef first = fixtures.front();
      // Contacts are wanted but no physical bounce, since jump() works out the push. The outline
      // is used three times, for the bird and for both copies.
      first.is_sensor = true;
      std::vector<ph::FixtureDef> three{first, first, first};
      // Points are stored as x, y, x, y, so a step of 2 shifts only the x values.
      for (std::size_t i = 0; i + 1 < first.points.size(); i += 2) {
        three[1].points[i] -= width;
        three[2].points[i] += width;
      }
      ph::BodyDef def;
      def.is_fixed_rotation = true;
      // A sleeping body would miss contacts.
      def.is_sleeping_allowed = false;
      bird->body = world().add_body(bird, def, three);
    }
  }
  // The game goes on without a body; the code that uses it checks first.
  if (!bird->body) engine::log::always(kPrefix, "ERROR - the bird's body could not be made");
  if (bird->body) {
    std::weak_ptr<Bird> wb = bird;
    bird->body->collision = [wb](const ph::CollisionEvent& e) {
      if (auto b = wb.lock(); b && !b->destroyed()) b->collision(e);
    };
  }

  // 8. The animation clock, the crow timer, the frame loop and the accelerometer.
  listen(true);
  schedule_crow(static_cast<double>(rnd(10500, 30000)));
  accel_listener_ = rt().input().add_accelerometer_listener(guard([this](const engine::AccelerometerEvent& e) {
    accelerometer(e.x_gravity);
  }));

  // 9. The opening section and the record lines.
  new_platform_section(opening_section());
  check_distances();

  // 10. Physics waits for the first touch on the start area.
  world().pause();
  // The area is larger than the screen by 100 so no edge is left out. It swallows the touch that
  // starts the game and is destroyed by start_touch.
  auto start = std::make_shared<d::Rect>(width + 100, height + 100);
  start->name = "start_touch";
  start->x = cx;
  start->y = cy - y;
  start->fill = {0, 0, 0, 0};
  start->add_touch_listener([wg](const engine::TouchEvent&) {
    if (auto g = wg.lock(); g && !g->destroyed()) g->start_touch();
    return true;
  });
  layers["bird"]->insert(start);
  items["start_touch"] = start;
  // Added last, so it lies above all layers. Its listener returns false, and the first touch still
  // gets through to the start area below.
  insert(steer);
  paused = false;
  // The screen must not dim while the player steers by tilting without touching it; destroy()
  // turns the timer on again.
  rt().single<engine::native::IdleTimer>().set_enabled(false);
}

void MinigameJumper::start_touch() {
  if (started) return;
  started = true;
  // If the game is paused at this moment the world stays still, and leaving the pause sets it
  // going.
  if (!paused) world().resume();
  destroy_item("start_touch");
  schedule_encouragement();
}

void MinigameJumper::schedule_encouragement() {
  timers.set("encurage", lib_object::timers().after(static_cast<double>(rnd(4000, 7000)), guard([this](const engine::TimerEvent&) {
               const long long n = rnd(1, 27);
               // Numbers below ten are padded to match the sound names: 7 gives "encour_07". The
               // next one is scheduled from here, 4 to 7 seconds on.
               sound(std::string("encour_") + (n < 10 ? "0" : "") + std::to_string(n));
               schedule_encouragement();
             })));
}

void MinigameJumper::listen(bool on) {
  // Old listeners are removed first, so calling this twice does not run the frame loop twice.
  // listen(false) is the clean-up.
  if (frame_listener_) rt().remove_stage(frame_listener_);
  if (clock_listener_) rt().remove_stage(clock_listener_);
  frame_listener_ = clock_listener_ = 0;
  if (!on) return;
  clock_listener_ = rt().on_stage(engine::Stage::enter_frame, guard([this](const engine::FrameInfo& f) {
    const double now = f.time_ms / 1000;
    const double dt = clock_last_ ? now - *clock_last_ : 0;
    // The time is noted even during a pause; otherwise the first step afterwards would cover the
    // whole pause and the animation would leap.
    clock_last_ = now;
    if (paused || !bird) return;
    bird->update(dt);
    for (auto& c : bird->copies()) c->update(dt);
  }));
  frame_listener_ = rt().on_stage(engine::Stage::late_enter_frame, guard([this](const engine::FrameInfo& f) { frame(f); }));
}

void MinigameJumper::accelerometer(double sideways_g) {
  if (!bird || bird->dead || !bird->body || bird->body->removed()) return;
  // Tilt sets the sideways speed directly instead of adding a force, so the bird answers at once;
  // the vertical speed is left alone.
  bird->body->set_linear_velocity(sideways_g * 650, bird->body->linear_velocity().y);
}

bool MinigameJumper::steer_touch(const engine::TouchEvent& e) {
  if (!input || (e.phase != engine::TouchPhase::began && e.phase != engine::TouchPhase::moved) || !bird) return false;
  const double touch_x = minigame_portrait::touch_to_game(true, e.x, e.y).u;
  // A finger is turned into a tilt: 100 units to the right of the bird gives 0.2, and so a speed
  // of 130. The speed falls as the bird comes under the finger.
  accelerometer((touch_x - bird->x) / 500);
  return false;
}

void MinigameJumper::pause_things(bool on) {
  LibObject::pause(on);
  for (const char* l : {"front", "bad_guys", "bird", "sparkle", "recycled", "clouds"})
    for (const auto& c : layers[l]->children())
      if (auto o = std::dynamic_pointer_cast<LibObject>(c)) {
        o->pause(on);
        // The copies are children of the bird and not of a layer, so this loop would miss them.
        if (auto b = std::dynamic_pointer_cast<Bird>(o))
          for (auto& cp : b->copies()) cp->pause(on);
      } else {
        // Plain nodes such as clouds and sparkles have no pause method; their tweens and any
        // sprite animation are halted separately.
        lib_object::pause_owned(*c, on);
        if (auto s = std::dynamic_pointer_cast<d::Sprite>(c)) on ? s->pause() : s->play();
      }
}

// One call pauses and the next resumes, so callers have to know the state they are in. Input stays
// off until the resume is complete.
void MinigameJumper::pause_callback() {
  input = false;
  if (!paused) {
    kit().set_frozen(true);
    paused = true;
    pause_things(true);
    world().pause();
    if (rainbow_channel && sounds::audio()) sounds::audio()->stop(rainbow_channel);
    rainbow_channel = 0;
  } else {
    kit().set_frozen(false);
    paused = false;
    pause_things(false);
    world().resume();
    // The pause gave the loop's channel away, so it is started again, but only if the rainbow is
    // still active.
    if (bird && bird->rainbow && !rainbow_channel) rainbow_channel = sound_on("jump_rainbow_loop", -1);
    input = true;
  }
  debug(paused ? "paused" : "resumed");
}

void MinigameJumper::death_callback() {
  // frame() can ask for this on each frame of a long fall; the dead flag makes it happen once, and
  // the rainbow prevents it.
  if (!bird || bird->rainbow || bird->dead) return;
  bird->die();
  input = false;
  timers.set("show_over", lib_object::timers().after(1250, guard([this](const engine::TimerEvent&) {
               // The protections go before the pause, and the panel is told before everything
               // stops. The particles are released again afterwards, because pause_callback froze
               // them too.
               bird->remove_helmet();
               bird->remove_ice_cube();
               if (auto u = ui.lock()) u->death_controller();
               pause_callback();
               kit().set_frozen(false);
             })));
}

void MinigameJumper::continue_callback() {
  // The round's end left the game paused, so this call resumes it. The bird is revived only then,
  // with its world and timers running.
  pause_callback();
  if (bird) bird->revive();
  input = true;
}

void MinigameJumper::add_score(double points, bool floating) {
  // The total is kept even when there is no interface to show it.
  score_total += points;
  auto u = ui.lock();
  if (!u) return;
  if (!floating) {
    u->set_score_text(score_total);
    return;
  }
  minigame_lib_ui::MinigameUi::Notice n;
  // The floating text drops any fraction: 20 points appear as "+ 20" above the bird. beat() is the
  // caller that asks for it.
  n.text = "+ " + std::to_string(static_cast<int>(points));
  n.inc_score = points;
  n.group = std::static_pointer_cast<d::Group>(shared_from_this());
  n.x = bird ? bird->x : cx;
  n.y = bird ? bird->y : cy;
  n.fade = 300;
  n.size = 16;
  n.distance = 15;
  u->set_score_text(score_total, n);
}

// ---- sections ----

void MinigameJumper::check_section() {
  // The chance of an enemy rises with height: 50 at the start, 60 at a height of 10000, and 75
  // from 25000 on.
  runs.enemy_chance = 50 + std::min(climb_height / 1000, 25.0);
  const std::string kind = choose_section(runs, climb_height, [this](long long a, long long b) { return rnd(a, b); });
  if (kind == "candy") new_goodie_section();
  else new_platform_section(SectionOptions{});
  check_distances();
}

void MinigameJumper::new_platform_section(const SectionOptions& o) {
  // The plan is made in full before anything is placed. It starts at the cursor and returns the
  // new one, so the next section begins where this one ends.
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

// Takes the platform longest in the pool of its type or makes one. Pictures, body and emitter are
// made once and stay with it through later uses.
std::shared_ptr<Platform> MinigameJumper::place_platform(Kind kind, double px, double py, const std::optional<Travel>& travel) {
  const std::string type = type_of(kind);
  const PlatformKind* k = tables().platform(type);
  if (!k) return nullptr;
  std::shared_ptr<Platform> p;
  auto& pool = pools[type];
  if (!pool.empty()) {
    p = std::static_pointer_cast<Platform>(pool.front());
    pool.erase(pool.begin());
  } else {
    p = std::make_shared<Platform>();
    p->type = type;
    p->name = type;
    p->game = std::static_pointer_cast<MinigameJumper>(shared_from_this());
    // This half width comes from the pictures and is used to place the landing puff; the body
    // below uses the table's own measure.
    p->half_width = k->pictures.front().width / 2;
    for (const auto& pic : k->pictures) {
      auto i = picture(img(pic.image), pic.width, pic.height, pic.key.empty() ? pic.image : pic.key);
      p->insert(i);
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
      // The object's address makes the emitter's name unique among living bricks.
      p->ice_emitter = "ice_" + std::to_string(reinterpret_cast<std::uintptr_t>(p.get()));
      kit().create_emitter(p->ice_emitter, 0, 5, 180, false, true);
      kit().set_group(p->ice_emitter, p);
      kit().attach(p->ice_emitter, kIceType, 8, 1000);
      kit().start(p->ice_emitter);
    }
  }
  p->x = px;
  // The place must be set before reset(), which takes x as the platform's limit unless it travels.
  p->y = py;
  p->reset(travel);
  // Inserting it again puts it at the end of the layer. frame() relies on this order: the first
  // child is the oldest, and so the lowest, thing.
  layers["front"]->insert(p);
  return p;
}

void MinigameJumper::place_cat(double px, double py) {
  auto cat = std::make_shared<Enemy>();
  cat->type = "cat";
  cat->name = "cat";
  cat->enemy = true;
  cat->game = std::static_pointer_cast<MinigameJumper>(shared_from_this());
  cat->shapes = shape_tables::physicsData("images.minigames.minigame_jumper.sprite_black_cat.cat", 0.25);
  auto sheet = d::ImageSheet::make(img("sprite_black_cat/cat_cat"), sprite_sheets_def::getBlackCatSheetData());
  std::vector<int> down = run(1, 16);
  // The repeated frames make the cat hold its look for a while. With them there are 21 frames in
  // 1575 ms, 75 ms each.
  for (int f : {16, 16, 16, 1, 1}) down.push_back(f);
  cat->sprite = std::make_shared<d::Sprite>(
      sheet, Json::array({sequence("look_down", down, 1575.000244, 0), sequence("look_up", run(17, 32), 1200, 0)}));
  cat->sprite->name = "cat_sprite";
  cat->insert(cat->sprite);
  cat->items["sprite"] = cat->sprite;
  cat->half_width = 46;
  cat->x_scale = px < cx ? -1 : 1;
  // The cat faces by the side it is on and is moved 0 to 19 towards the middle of the screen, so
  // it does not stand at the same spot on each platform.
  cat->x = px - cat->x_scale * (20 - static_cast<double>(rnd(1, 20)));
  cat->y = py - 14;
  std::weak_ptr<Enemy> we = cat;
  cat->sprite->add_sprite_listener([we](const d::SpriteEvent& e) {
    // Set before the sprite starts, so the first event already gives the cat a body; until then it
    // has none.
    if (e.phase == d::SpriteEvent::next || e.phase == d::SpriteEvent::loop || e.phase == d::SpriteEvent::began)
      if (auto c = we.lock()) c->rebuild_body();
  });
  layers["bad_guys"]->insert(cat);
  cat->sprite->set_sequence("look_down");
  cat->sprite->play();
}

void MinigameJumper::schedule_crow(double delay) {
  timers.set("spawn_bird", lib_object::timers().after(delay, guard([this](const engine::TimerEvent&) {
               spawn_bird();
               // The longest wait shrinks with height, from 30 seconds to 26 at a height of 100000
               // and 20 from 250000 on. The shortest stays at 10.
               schedule_crow(static_cast<double>(rnd(10000, static_cast<long long>(30000 - std::min(climb_height / 25, 10000.0)))));
             })));
}

void MinigameJumper::spawn_bird() {
  // Low down nothing is sent, but the timer goes on, so a crow can come soon after the height of
  // 20000 is passed.
  if (climb_height <= 20000 || !bird) return;
  auto crow = std::make_shared<Enemy>();
  crow->type = "bird";
  crow->name = "crow";
  crow->enemy = true;
  crow->game = std::static_pointer_cast<MinigameJumper>(shared_from_this());
  crow->shapes = shape_tables::physicsData("images.minigames.minigame_jumper.sprite_black_bird.black_bird", 0.25);
  auto sheet = d::ImageSheet::make(img("sprite_black_bird/brd_1"), sprite_sheets_def::getBlackBirdSheetData());
  crow->sprite = std::make_shared<d::Sprite>(sheet, sequence("brd", {4, 7, 9, 12, 1, 3, 5, 8, 10, 13, 6, 11, 2}, 909.999939, 0));
  crow->sprite->name = "crow_sprite";
  crow->insert(crow->sprite);
  crow->items["sprite"] = crow->sprite;
  const double w = crow->sprite->width();
  crow->half_width = w / 2;
  double to = 0;
  // The crow enters from the side away from the bird, which leaves the player time to see it.
  if (bird->x > cx) {
    crow->x = -w / 2;
    crow->x_scale = 1;
    to = width + w;
  } else {
    crow->x = width + w / 2;
    crow->x_scale = -1;
    to = -w;
  }
  // Minus the camera's y is the top of the screen, so the crow comes in between 49 above it and
  // 250 below it.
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
  std::weak_ptr<std::function<void(bool)>> wb = bob;
  // The bob moves the sprite inside the crow. The flight tween and the body belong to the crow
  // itself and are not disturbed by it.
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
    // Zero means that catching a gift gives no lift, though a fall is still stopped.
    g->force_factor = 0;
    g->game = std::static_pointer_cast<MinigameJumper>(shared_from_this());
    g->half_width = t.gift.width / 2;
    g->insert(picture(img(t.gift.image), t.gift.width, t.gift.height, "gift_image"));
    g->emitter = "gift_" + std::to_string(reinterpret_cast<std::uintptr_t>(g.get()));
    kit().create_emitter(g->emitter, 0, 0, 0, false, true);
    kit().set_group(g->emitter, g);
    kit().attach(g->emitter, kSparkleType, 5, 1000);
    kit().start(g->emitter);
    layers["front"]->insert(g);
    ph::BodyDef def;
    def.type = ph::BodyType::static_body;
    g->body = world().add_body(g, def, {ph::FixtureDef::box(t.gift_half_width, t.gift_half_height, 0, t.gift_offset_y).with(1, 1, 0)});
  }
  // The gift lands at a random place up to 22.5 from the platform's middle.
  g->x = px + static_cast<double>(rnd(1, 45)) - 22.5;
  g->y = py - 26;
  // A pooled gift was made a sensor when it was recycled and could not be caught without this.
  g->set_sensor(false);
  layers["front"]->insert(g);
}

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
                               // Sparkles are not pooled; each removes itself when it has faded.
                               if (auto n = w.lock()) n->remove_self();
                             }, 750));
}

void MinigameJumper::new_goodie_section(double section_height, std::optional<int> t) {
  // The count of sections in a row starts from nothing if none was kept, and the kind is noted
  // below for the next choice.
  runs.section_repeats = runs.section_repeats.value_or(0) + 1;
  for (int figure : plan_goodie_section(figures, climb_height, section_height, [this](long long a, long long b) { return rnd(a, b); }, t))
    place_figure(figure);
  runs.last_kind = "candy";
}

void MinigameJumper::place_figure(int t) {
  // Figures are numbered from 1; a number outside the list places nothing and leaves the cursor
  // where it was.
  if (t < 1 || t > static_cast<int>(figures.figures.size())) return;
  const CandyFigure& f = figures.figures[static_cast<std::size_t>(t - 1)];
  cursor -= 50;
  const std::vector<int> colours = take_colours(bag, f.colors, [this](long long a, long long b) { return rnd(a, b); });
  // The middle is drawn so that the whole figure fits: with a width of 320 and a half width of 60,
  // it lies between 60 and 260.
  const double ax = static_cast<double>(rnd(static_cast<long long>(std::ceil(f.half_width)), static_cast<long long>(width - f.half_width)));
  for (const auto& e : f.entries) {
    // A slot beyond the colours drawn is pulled back to the last one, and with no colours at all
    // the first kind is used.
    const int slot = std::clamp(e.slot, 1, std::max(1, static_cast<int>(colours.size())));
    const int colour = colours.empty() ? 1 : colours[static_cast<std::size_t>(slot - 1)];
    place_candy(ax + e.x, cursor + e.y, std::string(e.big ? "cc" : "c") + std::to_string(colour));
  }
  // The gap grows with height, by at most 100. A figure 100 high at a height of 30000 takes 150 +
  // 25 + 10 = 185.
  cursor -= f.height * 1.5 + 25 + std::min(std::floor(climb_height / 3000), 100.0);
  data["figures"].push_back(Json{{"t", t}, {"colours", colours}});
  if (data["figures"].size() > 16) data["figures"].erase(0);
}

std::shared_ptr<Candy> MinigameJumper::place_candy(double px, double py, const std::string& kind) {
  const Tables& t = tables();
  // The name carries size and colour: "c3" is small, "cc3" big. Each name has a pool of its own,
  // so a reused candy already has the right pictures.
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
    auto glow = picture(img("candies/c-glow"), k.glow, k.glow, "glow");
    glow->blend = d::BlendMode::add;
    glow->alpha = 0.5;
    c->insert(glow);
    c->items["glow"] = glow;
    auto candy = picture(img("candies/" + kind), k.size, k.size, "candy");
    c->insert(candy);
    c->items["candy"] = candy;
    if (big) {
      auto sheet = d::ImageSheet::make(img("sprite_candy_shine/candy_shine_shine"), sprite_sheets_def::getCandyShineSheetData());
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
        const double delay = g ? static_cast<double>(g->rnd(1000, 2000)) : 1500;
        // The shine repeats after a fresh wait of 1 to 2 seconds. The waiting timer keeps the
        // function alive along with glow_loop, while the function itself refers to both weakly.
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
  c->set_sensor(false);
  layers["front"]->insert(c);
  return c;
}

// ---- the frame loop ----

void MinigameJumper::recycle(const ThingPtr& t, bool picked) {
  // Something already recycled is left alone, which keeps it from being put away twice when a
  // pickup and scrolling meet.
  if (!t || t->parent() == layers["recycled"].get()) return;
  t->set_sensor(true);
  layers["recycled"]->insert(t);
  if (t->type == "cat" || t->type == "bird") {
    // Enemies are only noted here and destroyed at the start of the next frame, because this can
    // run inside the end of one of their own tweens.
    doomed_.push_back(t);
    return;
  }
  if (picked && t->type == "gift") return;
  auto& pool = pools[t->type];
  // The search guards against a duplicate entry, which would let one object be placed in two
  // spots.
  if (std::find(pool.begin(), pool.end(), t) == pool.end()) pool.push_back(t);
}

void MinigameJumper::beat(const std::shared_ptr<Enemy>& e) {
  if (!e || !e->enemy) return;
  // Cleared first, so a second contact finds nothing to beat and the 20 points are paid once.
  e->enemy = false;
  e->set_sensor(true);
  add_score(20, true);
  std::weak_ptr<Enemy> we = e;
  std::weak_ptr<MinigameJumper> wg = std::static_pointer_cast<MinigameJumper>(shared_from_this());
  auto gone = [we, wg] {
    auto c = we.lock();
    auto g = wg.lock();
    if (c && g && !c->destroyed()) g->recycle(c);
  };
  // The crow's flight has to stop before the exit begins, or both would move it sideways.
  lib_object::cancel_owned(*e);
  if (e->type == "cat") {
    e->transitions.set("exit", tween(e, {{"rotation", 720}, {"xScale", 0.01 * e->x_scale}, {"yScale", 0.01}, {"y", e->y - 25}, {"alpha", 0}}, 750, "", gone));
  } else {
    e->transitions.set("exit", tween(e, {{"y", e->y + 250}, {"x", e->x + 25 * e->x_scale}, {"rotation", 10}, {"alpha", 0}}, 750, "", gone));
  }
}

void MinigameJumper::frame(const engine::FrameInfo&) {
  if (!bird) return;
  // Enemies that reached the recycled layer go with their sprites, bodies and tweens.
  for (auto& t : doomed_) {
    // The body leaves the world while its node still exists; only then is the enemy destroyed and
    // taken out of the layer.
    if (t->body) world().remove_body(t->body);
    t->body.reset();
    t->destroy();
    t->remove_self();
  }
  doomed_.clear();

  // 1. Wrap.
  if (bird->x < -40 || bird->x > width + 40) {
    // Past 40 beyond an edge the bird moves to where its copy already is: with a width of 320,
    // from -41 to 279. last_x moves too, or the trail would see a leap of a whole width.
    const double by = bird->x < -40 ? width : -width;
    bird->x += by;
    bird->last_x += by;
    if (bird->body && !bird->body->removed()) bird->body->set_position(bird->x, bird->y);
  }

  // 2. The fall below the oldest thing of the front layer.
  const auto& front = layers["front"]->children();
  const double vy = bird->body && !bird->body->removed() ? bird->body->linear_velocity().y : 0;
  // The first child is the oldest thing still on the field. Falling 150 below it means nothing is
  // left to land on.
  if (!front.empty() && vy > 0 && !bird->dead && bird->y > front.front()->y + 150) death_callback();

  // 3. Tracking.
  if (!bird->dead || bird->pixels_down > 0) {
    --bird->pixels_down;
    const double screen_y = bird->y + y;
    if (screen_y > bottom) camera_off = false;
    // One point for each 10 climbed, rounded up: a height of 1005 counts 101. Only a new highest
    // value adds to the score, so falling and climbing again pays nothing.
    const double k = std::ceil(climb_height / 10);
    if (k > points_counted) {
      score_total += k - points_counted;
      points_counted = k;
      if (auto u = ui.lock()) u->set_score_text(score_total);
    }
    double cam = y;
    // The camera moves only when the bird leaves the band between half and four fifths of the
    // screen. With a height of 480, a bird at 200 lifts it by 40 and one at 400 lowers it by 16,
    // though not below 0.
    if (screen_y < 0.5 * height) cam += 0.5 * height - screen_y;
    else if (screen_y > 0.8 * height) cam = std::max(0.0, cam - (screen_y - 0.8 * height));
    if (!camera_off) y = cam;
    climb_height = (bottom - 100) - bird->y;
    const bool has_record = items.count("new_record") > 0, has_better = items.count("better_than_last") > 0;
    // The best is tested before the last, so a height that beats both brings only the message for
    // the best in this frame. The flags show each one once a game.
    if (record.best > 0 && climb_height >= record.best && !data.value("shown_new_record", false)) {
      data["shown_new_record"] = true;
      show_message(minigame_record::Notice::new_record);
    } else if (record.last > 0 && climb_height >= record.last && !has_record && !has_better &&
               !data.value("shown_better_than_last", false)) {
      data["shown_better_than_last"] = true;
      show_message(minigame_record::Notice::better_than_last);
    }
    for (const auto& c : layers["bad_guys"]->children()) {
      auto cat = std::dynamic_pointer_cast<Enemy>(c);
      if (cat && cat->type == "cat" && !cat->sounded && cat->y + y > 350 - height) {
        cat->sounded = true;
        sound("jump_cat");
      }
    }
  }

  // 4. Messages held at the middle of the screen until they are done.
  for (const char* key : {"new_record", "better_than_last"}) {
    auto it = items.find(key);
    if (it == items.end() || !it->second) continue;
    auto& n = it->second;
    // A message starts out invisible, so being transparent is not enough to remove it; it must
    // have been seen first.
    if (n->alpha > 0.001) n->props["seen"] = true;
    if (utils::is_true(n->props, "seen") && n->alpha <= 0.001) destroy_item(key);
    else n->y = cy - 80 - y;
  }

  // 5. The rainbow trail.
  if (!paused) {
    const double dx = bird->x - bird->last_x;
    bird->last_x = bird->x;
    bird->trail(dx);
    for (auto& c : bird->copies()) {
      // The copies draw their own ribbons from the same movement, so the trail matches across the
      // screen's edges.
      c->draw_rainbow = bird->draw_rainbow;
      c->trail(dx);
    }
  }

  // 6. The next section, one a frame.
  if (y + 780 > std::abs(cursor)) check_section();

  // 7. Scenery ahead.
  if (last_cloud_y > -y) place_cloud();
  if (balloon_mark > -y) place_balloon();

  // 8. Recycling what has scrolled away.
  std::vector<ThingPtr> gone;
  std::vector<d::NodePtr> clouds_gone;
  for (const char* l : {"clouds", "front", "bad_guys"})
    for (const auto& c : layers[l]->children()) {
      auto t = std::dynamic_pointer_cast<Thing>(c);
      const double below = c->y + y - bottom;
      // The distance below the screen at which a thing goes: 45 for a living enemy, 80 for a gift,
      // 100 for the rest.
      const double limit = t && t->enemy ? 45 : t && t->type == "gift" ? 80 : 100;
      if (below > limit) {
        if (t) gone.push_back(t);
        else clouds_gone.push_back(c);
      } else if (t && t->type == "cat" && t->enemy) {
        auto cat = std::static_pointer_cast<Enemy>(t);
        // The cat looks up while the bird is more than 50 above it. The flag makes the change
        // happen once, so the animation is not restarted on each frame.
        if (cat->y > bird->y + 50 && !cat->up) {
          cat->up = true;
          cat->sprite->set_sequence("look_up");
          cat->sprite->play();
        } else if (cat->y < bird->y + 50 && cat->up) {
          cat->up = false;
          cat->sprite->set_sequence("look_down");
          cat->sprite->play();
        }
      }
    }
  for (auto& t : gone) recycle(t);
  // Clouds have no pool: a cloud that scrolled away is done with.
  for (auto& c : clouds_gone) c->remove_self();

  // 9. Backgrounds leapfrog.
  if (!paused) {
    auto bg1 = std::static_pointer_cast<d::Rect>(items["bg1"]);
    auto bg2 = std::static_pointer_cast<d::Rect>(items["bg2"]);
    // At this point the other rectangle's top is just 50 above the screen's, so the lower one is
    // moved before a gap can show.
    const double edge = bottom + kBgHeight - height - 50;
    if (bg1->y + y >= edge) {
      bg1->y = bg2->y - kBgHeight;
      recolour(bg1, bg1_gradient);
    } else if (bg2->y + y >= edge) {
      bg2->y = bg1->y - kBgHeight;
      recolour(bg2, bg2_gradient);
    }
  }

  // 10. Cloud drift.
  if (!paused) {
    const double step = 30.0 / 60.0;
    for (const auto& c : layers["clouds"]->children()) {
      const double speed = c->props.value("speed", 0.0);
      c->x += speed * step;
      const double half = c->width() * std::abs(c->x_scale) / 2;
      bool again = false;
      if (c->x < -half) {
        c->x = width + half;
        again = true;
      } else if (c->x > width + half) {
        c->x = -half;
        again = true;
      }
      // The new height is taken from the original one and not the present, so a cloud that comes
      // round many times does not wander off.
      if (again) c->y = c->props.value("original_y", c->y) + static_cast<double>(rnd(1, 50)) - 25;
    }
  }

  // The areas stay over the screen as the camera moves.
  if (auto it = items.find("steer_touch"); it != items.end()) it->second->y = cy - y;
  if (auto it = items.find("start_touch"); it != items.end()) it->second->y = cy - y;
}

// Plain and graded backgrounds take turns. The graded one runs from the old colour to the next,
// and the plain one after it keeps that next colour, so the seams match. After colour 9 comes 9 %
// 9 + 1 = 1.
void MinigameJumper::recolour(const std::shared_ptr<d::Rect>& r, bool& gradient) {
  const Tables& t = tables();
  const int old = colour_index;
  if (gradient) {
    colour_index = colour_index % 9 + 1;
    r->gradient = d::Gradient{colour_of(t.colours[static_cast<std::size_t>(colour_index - 1)]),
                              colour_of(t.colours[static_cast<std::size_t>(old - 1)]), 90};
  } else {
    r->gradient.reset();
    r->fill = colour_of(t.colours[static_cast<std::size_t>(colour_index - 1)]);
  }
  gradient = !gradient;
}

void MinigameJumper::place_cloud(std::optional<int> kind) {
  const Tables& t = tables();
  const int k = kind.value_or(static_cast<int>(rnd(1, 9)));
  const CloudKind& c = t.clouds[static_cast<std::size_t>(k - 1)];
  auto cloud = picture("images/outside/" + c.image + ".png", c.width, c.height, "cloud_" + std::to_string(k));
  const double dir = rnd(1, 100) <= 50 ? 1 : -1;
  cloud->props["speed"] = dir * static_cast<double>(rnd(2, 5)) / 15;
  cloud->x = static_cast<double>(rnd(1, static_cast<long long>(width)));
  // The space is counted from half the last cloud's height plus 50 to 100, so clouds follow each
  // other upwards without crowding.
  cloud->y = last_cloud_y - last_cloud_h / 2 - static_cast<double>(rnd(50, 100));
  cloud->props["original_y"] = cloud->y;
  cloud->x_scale = cloud->y_scale = static_cast<double>(rnd(8, 10)) * 0.1;
  last_cloud_y = cloud->y;
  last_cloud_h = c.height * cloud->y_scale;
  layers["clouds"]->insert(cloud);
}

void MinigameJumper::place_balloon() {
  auto& pool = pools["balloon"];
  // With all three balloons in use nothing happens, and frame() asks again until one comes back.
  if (pool.empty()) return;
  auto b = pool.front();
  pool.erase(pool.begin());
  const double dir = rnd(1, 100) <= 50 ? 1 : -1;
  b->props["speed"] = dir * static_cast<double>(rnd(2, 5)) / 15;
  b->x = static_cast<double>(rnd(100, static_cast<long long>(width - 100)));
  b->y = balloon_mark - 100;
  b->props["original_y"] = b->y;
  const double s = static_cast<double>(rnd(8, 10)) * 0.1;
  // The negative scale turns the picture to suit its direction of drift.
  b->x_scale = s * dir;
  b->y_scale = s;
  // The next balloon is due 1000 to 2000 higher up.
  balloon_mark = b->y - static_cast<double>(rnd(1000, 2000));
  b->set_sensor(false);
  layers["clouds"]->insert(b);
}

// Draws the lines for the best and the last climb. Each waits until the field has been built past
// its height, is drawn once, and is left out if the bird is already higher, so calling this after
// each section is harmless.
void MinigameJumper::check_distances() {
  auto line = [&](const std::string& key, const std::string& text_key, d::Color colour, double line_y, double label_y,
                  double inset) {
    auto g = std::make_shared<d::Group>();
    g->name = key + "_marker";
    auto r = std::make_shared<d::Rect>(width, 2);
    r->name = key + "_line";
    r->fill = colour;
    r->x = cx;
    r->y = line_y;
    g->insert(r);
    auto label = std::make_shared<d::Text>(languages::get_text(text_key), utils::text_field(globals().curr_lang, "font_name"), 12);
    label->name = key + "_text";
    label->color = colour;
    label->anchor_x = 1;
    label->x = width - inset;
    label->y = label_y;
    g->insert(label);
    insert(g);
    items[key + "_line"] = g;
  };
  // Heights are measured from the bird's starting place; with the bottom at 480, a climb of 3000
  // lies at -2620.
  const double base = bottom - 100;
  if (climb_height < record.best && record.best < -cursor && !items.count("best_line"))
    line("best", "mng_best_go", {1, 0, 0, 1}, base - record.best - 1.5, base - record.best - 9, 3);
  if (climb_height < record.last && record.last + base < -cursor && !items.count("last_line"))
    line("last", "mng_last_go", {1, 0.5, 0, 1}, base - record.last + 1.5, base - record.last + 7, 2);
}

void MinigameJumper::show_message(minigame_record::Notice kind) {
  auto n = minigame_record::show_notice(*this, kind, 20, {85.0 / 255, 31.0 / 255, 31.0 / 255, 1});
  if (n) {
    n->x = cx;
    n->y = cy - 80 - y;
  }
}

void MinigameJumper::destroy() {
  // A second call must do nothing, or the record would be written twice.
  if (destroyed()) return;
  // 1. The world's settings go back once the game lets go of it.
  if (physics_running) {
    physics_running = false;
    world().set_gravity(0, 9.8);
    world().set_scale(30);
  }
  // 2. The clocks and listeners.
  listen(false);
  if (accel_listener_) rt().input().remove_listener(accel_listener_);
  accel_listener_ = 0;
  // 3. The rainbow loop.
  if (rainbow_channel && sounds::audio()) sounds::audio()->stop(rainbow_channel);
  rainbow_channel = 0;
  // 4. The record, at the height where tracking stopped.
  record = minigame_record::write(kStats, record, climb_height);
  rt().single<engine::native::IdleTimer>().set_enabled(true);
  // The effects went with the scene's clean-up, which removes every type and emitter once.
  for (const char* l : {"front", "bad_guys", "recycled", "clouds", "bird"})
    for (const auto& c : std::vector<d::NodePtr>(layers[l]->children()))
      if (auto o = std::dynamic_pointer_cast<LibObject>(c)) o->destroy();
  doomed_.clear();
  pools.clear();
  if (bird) {
    // The copies hang on the bird and are not reached by the loop above.
    for (auto& c : bird->copies()) c->destroy();
    bird->left.reset();
    bird->right.reset();
    bird->body.reset();
  }
  LibObject::destroy();
}

MinigameJumperPtr new_minigame_jumper() {
  auto g = std::make_shared<MinigameJumper>();
  // Building needs a shared pointer to the game, so it cannot happen in the constructor.
  g->create();
  return g;
}

void register_scene(engine::scene::SceneManager& composer) {
  composer.register_scene(kScene, [] {
    // The third argument hands the table's error to the scene, along with the means of making the
    // game.
    return std::make_shared<minigame_scene::SimpleGameScene<MinigameJumper>>(
        "mng_bg_music", [] { return new_minigame_jumper(); }, [] { return tables().error; }, kPrefix);
  });
}

}  // namespace game::minigame_jumper
