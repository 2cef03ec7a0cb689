/*
 * Runs the climbing game: reads its tables, builds the scene, steers the bird and, once a frame,
 * moves the camera, counts the climb, adds what lies ahead and clears what has scrolled away. The
 * game group's own y is the camera, so a node at world height v shows at v + y, and whatever must
 * stay on the screen has y subtracted from its place. One listener animates the bird and a later
 * one in the same frame does the rest. Things that leave go through recycle into pools or, for
 * enemies, into a list that the next frame destroys. Pausing, dying and continuing all pass
 * through pause_callback, which is a toggle.
 */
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

// ---- tables ----

const PlatformKind* Tables::platform(const std::string& type) const {
  // The pointer leads into platforms, so it holds only as long as that list is not changed.
  for (const auto& p : platforms)
    if (p.type == type) return &p;
  return nullptr;
}

Tables read_tables(const Json& doc) {
  Tables t;
  const std::string file = "data/minigames/minigame_jumper.json";
  // Reading goes on after a fault, but only the first one is kept as the error.
  auto fail = [&](const std::string& why) {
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
      if (k.type.empty() || k.pictures.empty() || k.half_width <= 0 || k.half_height <= 0) fail("a platform kind is malformed");
      t.platforms.push_back(k);
    }
  // These four kinds must be present; further kinds in the table are kept too.
  for (const char* k : {"brick", "moving_brick", "cracked_brick", "ice_brick"})
    if (!t.platform(k)) fail(std::string("no platform kind ") + k);
  const Json& g = doc.value("gift", Json());
  t.gift = {"gift", str(g, "image"), num(g, "width"), num(g, "height")};
  t.gift_half_width = num(g, "half_width");
  t.gift_half_height = num(g, "half_height");
  t.gift_offset_y = num(g, "offset_y");
  if (t.gift.image.empty() || t.gift_half_width <= 0) fail("the gift is malformed");
  // A malformed colour is skipped here, which leaves the list short and trips the count below.
  if (doc.contains("background_colours") && doc["background_colours"].is_array())
    for (const auto& c : doc["background_colours"])
      if (c.is_array() && c.size() == 3 && c[0].is_number() && c[1].is_number() && c[2].is_number())
        t.colours.push_back({c[0].get<double>(), c[1].get<double>(), c[2].get<double>()});
  // recolour steps through the colours modulo 9, and place_cloud draws a cloud kind from 1 to 9,
  // so both lists need exactly nine entries.
  if (t.colours.size() != 9) fail("background_colours is not nine colours");
  if (doc.contains("clouds") && doc["clouds"].is_array())
    for (const auto& c : doc["clouds"]) t.clouds.push_back({str(c, "image"), num(c, "width"), num(c, "height")});
  if (t.clouds.size() != 9) fail("clouds is not nine kinds");
  const Json& candies = doc.value("candies", Json());
  auto candy = [&](const char* k, CandyKind& out) {
    // value throws on anything but an object, hence the test first. The factor for force defaults
    // to 1 and the other numbers to 0, so a missing size or radius is caught below.
    const Json& c = candies.is_object() ? candies.value(k, Json()) : Json();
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
    // Set before reading, so the files are read and a fault is logged once, even when the tables
    // are bad.
    c.loaded = true;
    c.t = read_tables(data_table("data/minigames/minigame_jumper.json", kPrefix));
    const Json figures = data_table("data/minigames/minigame_jumper_candies.json", kPrefix);
    // These figures are finished for width 320; build reads the file again for the real width. The
    // check here lets a bad candy table show up in the tables' error, unless the main table
    // already has one.
    c.t.figures = read_candy_figures(figures, 320);
    if (c.t.error.empty() && !c.t.figures.ok()) c.t.error = c.t.figures.error;
    if (!c.t.error.empty()) engine::log::always(kPrefix, "ERROR - " + c.t.error);
  }
  return c.t;
}

// Compares horizontal spans only. The bird is 40 wide and wraps round the edges, so it can have
// two spans; the crow is 110 wide and is cut off at the edges instead.
bool crow_overlaps(double bx, double cx, double width) {
  struct Span {
    double a, b;
  };
  std::vector<Span> bird, crow;
  if (bx >= 20 && bx <= width - 20) {
    bird.push_back({bx - 20, bx + 20});
  } else if (bx > width - 20) {
    // w is the part that has come round to the left: with width 320 and bx 310 it is 10, giving
    // the spans 0 to 10 and 290 to 320.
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
    // Only the part on the screen counts: with width 320 and cx 300, w is 75 and the span runs
    // from 245 to 320.
    const double w = std::min(width - cx + 55, 110.0);
    crow.push_back({width - w, width});
  } else {
    const double w = std::min(cx + 55, 110.0);
    crow.push_back({0, w});
  }
  // The comparison is strict, so spans that merely touch do not overlap. Testing the ends of both
  // spans also finds one lying wholly inside the other.
  auto inside = [](double v, const Span& s) { return v > s.a && v < s.b; };
  for (const auto& p : bird)
    for (const auto& q : crow)
      if (inside(p.a, q) || inside(p.b, q) || inside(q.a, p) || inside(q.b, p)) return true;
  return false;
}

// ---- the game ----

MinigameJumper::MinigameJumper() { name = kScene; }

ph::World& MinigameJumper::world() const { return rt().single<ph::World>(); }

void MinigameJumper::sound(const std::string& name) { sound_on(name); }

int MinigameJumper::sound_on(const std::string& name, int loops, int channel) {
  sounds_played.push_back(name);
  // The list keeps the last 64 names, dropping the oldest.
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
  // Grid spacing and the cap on the half width depend on the screen, so the figures are built
  // again here for its own width.
  figures = read_candy_figures(data_table("data/minigames/minigame_jumper_candies.json", kPrefix), width);
  record = minigame_record::read(kStats);
  // shared_from_this needs an owning shared pointer, which is why this work is done in build and
  // not in the constructor.
  auto self = std::static_pointer_cast<MinigameJumper>(shared_from_this());

  // 1. The layers; the world starts 250 down with the camera held.
  for (const char* l : {"background", "back", "clouds", "front", "bad_guys", "bird", "sparkle", "recycled"}) add_layer(l)->name = l;
  y = 250;
  // While this is set, frame leaves the camera's y alone; it is cleared once the bird's place on
  // the screen is below the bottom.
  camera_off = true;
  cursor = bottom - 95;

  // 2. Nine clouds, one of each kind.
  last_cloud_y = bottom;
  // With the height at 0, the first cloud starts from the bottom itself, and each later one from
  // the cloud before it.
  last_cloud_h = 0;
  for (int k = 1; k <= 9; ++k) place_cloud(k);
  layers["clouds"]->alpha = 0.8;
  layers["recycled"]->is_visible = false;

  // 3. The steering area: the screen's size, above everything, letting every touch through.
  auto steer = std::make_shared<d::Rect>(width, height);
  steer->name = "steer_touch";
  steer->x = cx;
  steer->y = cy - y;
  steer->fill = {0, 0, 0, 0};
  // The game owns the node and the node owns its listener, so a strong pointer here would form a
  // ring that keeps the game alive.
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
  ice.images = {mini.img("ice_particles_1"), mini.img("ice_particles_2")};
  ice.width = ice.height = 10;
  ice.blend = d::BlendMode::add;
  ice.lifetime = 3000;
  ice.speed = 20;
  ice.speed_spread = 20;
  ice.direction_spread = 60;
  ice.fade_out = -0.5;
  ice.fade_out_delay = 1000;
  particles().create_type(kIceType, ice);
  engine::particles::Settings sparkle_p;
  sparkle_p.images = {mini.img("sparkle_particke")};
  sparkle_p.width = 15;
  sparkle_p.height = 21;
  sparkle_p.blend = d::BlendMode::add;
  sparkle_p.lifetime = 1000;
  sparkle_p.radius = 18;
  sparkle_p.alpha = 0;
  sparkle_p.fade_in = 3;
  sparkle_p.fade_out = -3;
  sparkle_p.fade_out_delay = 500;
  particles().create_type(kSparkleType, sparkle_p);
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
  particles().create_type(kJumpType, puff);
  particles().create_emitter(kJumpEmitter, 0, 0, 180);
  particles().set_group(kJumpEmitter, layers["sparkle"]);
  particles().attach(kJumpEmitter, kJumpType, 50, 100);

  // 6. The backgrounds, the balloon decorations and the empty pools.
  for (int i = 1; i <= 2; ++i) {
    auto r = std::make_shared<d::Rect>(width, kBgHeight);
    r->name = "bg" + std::to_string(i);
    r->anchor_y = 0;
    r->x = cx;
    // The anchor is the top edge: bg1 spans -1140 to 570 and bg2 -2850 to -1140, so they meet
    // exactly.
    r->y = 570 - i * kBgHeight;
    layers["background"]->insert(r);
    items[r->name] = r;
  }
  std::static_pointer_cast<d::Rect>(items["bg1"])->fill = colour_of(t.colours[0]);
  // The gradient ends in the plain colour of bg1 at one side and brings in the next colour at the
  // other.
  std::static_pointer_cast<d::Rect>(items["bg2"])->gradient = d::Gradient{colour_of(t.colours[1]), colour_of(t.colours[0]), 90};
  for (int i = 1; i <= 3; ++i) {
    auto balloon = std::make_shared<Thing>();
    balloon->type = "balloon";
    balloon->name = "balloon";
    balloon->insert(picture(mini.img("balloon_" + std::to_string(i)), 103, 194, "balloon_" + std::to_string(i)));
    layers["recycled"]->insert(balloon);
    // The three balloons wait in the hidden layer until place_balloon takes the first from the
    // pool.
    pools["balloon"].push_back(balloon);
  }

  // 7. The bird and its wrap copies.
  bird = new_bird(self, cx, bottom - 100, false);
  layers["bird"]->insert(bird);
  items["bird"] = bird;
  // The copies are children of the bird, one screen width to each side, so one of them comes into
  // view as the bird crosses an edge.
  bird->left = new_bird(self, -width, 0, true);
  bird->right = new_bird(self, width, 0, true);
  bird->insert(bird->left);
  bird->insert(bird->right);
  if (auto shapes = shape_tables::physicsData("images.minigames.minigame_jumper.bird", 0.3)) {
    auto fixtures = shapes->get("bird");
    if (!fixtures.empty()) {
      ph::FixtureDef first = fixtures.front();
      // A sensor reports contacts without being pushed by them.
      first.is_sensor = true;
      // One body carries three fixtures, the bird's own shape and one for each copy, so a contact
      // with a copy counts as well.
      std::vector<ph::FixtureDef> three{first, first, first};
      // points is a flat list of x and y in turn, so steps of 2 shift only the x values.
      for (std::size_t i = 0; i + 1 < first.points.size(); i += 2) {
        three[1].points[i] -= width;
        three[2].points[i] += width;
      }
      ph::BodyDef def;
      def.is_fixed_rotation = true;
      // A sleeping body would drop out of the simulation while the bird rests.
      def.is_sleeping_allowed = false;
      bird->body = world().add_body(bird, def, three);
    }
  }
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
  // The area is larger than the screen by 50 on each side and swallows the touch; start_touch
  // removes it.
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
  // Inserted after the layers, so it lies over start_touch too. Its listener returns false, so the
  // first touch can still go on to the start area.
  insert(steer);
  paused = false;
  // The device must not fall asleep during play, which may be steered by tilt alone; destroy turns
  // the timer on again.
  rt().single<engine::native::IdleTimer>().set_enabled(false);
}

void MinigameJumper::start_touch() {
  if (started) return;
  started = true;
  // A touch that comes in during a pause leaves physics stopped; leaving the pause resumes it.
  if (!paused) world().resume();
  destroy_item("start_touch");
  schedule_encouragement();
}

// Each firing plays one of 27 sounds and sets the next wait of 4 to 7 seconds. The number is
// padded to two digits, so 7 gives "encour_07".
void MinigameJumper::schedule_encouragement() {
  timers.set("encurage", lib_object::timers().after(static_cast<double>(rnd(4000, 7000)), guard([this](const engine::TimerEvent&) {
               const long long n = rnd(1, 27);
               sound(std::string("encour_") + (n < 10 ? "0" : "") + std::to_string(n));
               schedule_encouragement();
             })));
}

void MinigameJumper::listen(bool on) {
  minigame_scene::listen_frame(*this, clock_listener_, on, [this](const engine::FrameInfo& f) {
    const double now = f.time_ms / 1000;
    const double dt = clock_last_ ? now - *clock_last_ : 0;
    // The time is noted even while paused, so the first step after a pause covers one frame and
    // not the whole break. The very first frame has no earlier time and steps by 0.
    clock_last_ = now;
    if (paused || !bird) return;
    bird->update(dt);
    for (auto& c : bird->copies()) c->update(dt);
  });
  // This one runs later in the frame, after the bird and its copies have been updated.
  minigame_scene::listen_frame(*this, frame_listener_, on, [this](const engine::FrameInfo& f) { frame(f); },
                               engine::Stage::late_enter_frame);
}

void MinigameJumper::accelerometer(double sideways_g) {
  // A dead bird is no longer steered, and a body already removed from the world must not be
  // touched.
  if (!bird || bird->dead || !bird->body || bird->body->removed()) return;
  // Sets the sideways speed outright and keeps the vertical one, so steering does not disturb a
  // jump or a fall: 0.2 gives 130.
  bird->body->set_linear_velocity(sideways_g * 650, bird->body->linear_velocity().y);
}

bool MinigameJumper::steer_touch(const engine::TouchEvent& e) {
  if (!input || (e.phase != engine::TouchPhase::began && e.phase != engine::TouchPhase::moved) || !bird) return false;
  const double touch_x = minigame_portrait::touch_to_game(true, e.x, e.y).u;
  // A touch steers by its distance from the bird, through the same path as tilting: 100 to the
  // right counts as 0.2. Using the bird's current x makes the speed fall as it nears the finger.
  accelerometer((touch_x - bird->x) / 500);
  return false;
}

void MinigameJumper::pause_things(bool on) {
  LibObject::pause(on);
  for (const char* l : {"front", "bad_guys", "bird", "sparkle", "recycled", "clouds"})
    for (const auto& c : layers[l]->children())
      if (auto o = std::dynamic_pointer_cast<LibObject>(c)) {
        // The wrap copies are children of the bird and not of the layer, so this walk would miss
        // them without the step below.
        o->pause(on);
        if (auto b = std::dynamic_pointer_cast<Bird>(o))
          for (auto& cp : b->copies()) cp->pause(on);
      } else {
        lib_object::pause_owned(*c, on);
        if (auto s = std::dynamic_pointer_cast<d::Sprite>(c)) on ? s->pause() : s->play();
      }
}

// Toggles between pause and play. Input goes off first and comes back only at the end of the
// resuming branch, so steering by touch stays blocked for the whole pause.
void MinigameJumper::pause_callback() {
  input = false;
  if (!paused) {
    particles().set_frozen(true);
    paused = true;
    pause_things(true);
    world().pause();
    if (rainbow_channel && sounds::audio()) sounds::audio()->stop(rainbow_channel);
    // Zero means that no loop is playing; resuming starts a new one if the bird still has its
    // rainbow.
    rainbow_channel = 0;
  } else {
    particles().set_frozen(false);
    paused = false;
    pause_things(false);
    world().resume();
    if (bird && bird->rainbow && !rainbow_channel) rainbow_channel = sound_on("jump_rainbow_loop", -1);
    input = true;
  }
  mini.debug(paused ? "paused" : "resumed");
}

void MinigameJumper::death_callback() {
  // A bird on its rainbow cannot die, and a second call during the death changes nothing.
  if (!bird || bird->rainbow || bird->dead) return;
  bird->die();
  input = false;
  timers.set("show_over", lib_object::timers().after(1250, guard([this](const engine::TimerEvent&) {
               bird->remove_helmet();
               bird->remove_ice_cube();
               if (auto u = ui.lock()) u->death_controller();
               // The game is running here, so the toggle pauses it. The particles are then
               // released again and go on moving behind the death screen.
               pause_callback();
               particles().set_frozen(false);
             })));
}

void MinigameJumper::continue_callback() {
  // Undoes the pause entered after the death, so physics and the clocks run again before the bird
  // is revived.
  pause_callback();
  if (bird) bird->revive();
  input = true;
}

void MinigameJumper::add_score(double points, bool floating) {
  // The total grows even when the UI is gone; only the display is skipped.
  score_total += points;
  auto u = ui.lock();
  if (!u) return;
  if (!floating) {
    u->set_score_text(score_total);
    return;
  }
  minigame_lib_ui::MinigameUi::Notice n;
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

// ---- the frame loop ----

void MinigameJumper::recycle(const ThingPtr& t, bool picked) {
  // A thing already in the recycled layer is left alone, so a second call cannot queue or pool it
  // twice.
  if (!t || t->parent() == layers["recycled"].get()) return;
  t->set_sensor(true);
  layers["recycled"]->insert(t);
  if (t->type == "cat" || t->type == "bird") {
    // Enemies are not reused. Their end waits for the next frame, so that a caller still working
    // with one, such as the exit tween's callback, does not lose it midway.
    doomed_.push_back(t);
    return;
  }
  // A picked gift leaves the play layers but does not go into the pool, so it is not handed out
  // again.
  if (picked && t->type == "gift") return;
  auto& pool = pools[t->type];
  if (std::find(pool.begin(), pool.end(), t) == pool.end()) pool.push_back(t);
}

void MinigameJumper::beat(const std::shared_ptr<Enemy>& e) {
  if (!e || !e->enemy) return;
  // Cleared before scoring, so another hit on the same enemy returns at once and adds no second 20
  // points.
  e->enemy = false;
  e->set_sensor(true);
  add_score(20, true);
  std::weak_ptr<Enemy> we = e;
  std::weak_ptr<MinigameJumper> wg = std::static_pointer_cast<MinigameJumper>(shared_from_this());
  // The tween may outlast the enemy or the game, so the callback holds both weakly and checks
  // them.
  auto gone = [we, wg] {
    auto c = we.lock();
    auto g = wg.lock();
    if (c && g && !c->destroyed()) g->recycle(c);
  };
  // Cancelled first, so that no earlier movement works against the exit tween.
  lib_object::cancel_owned(*e);
  if (e->type == "cat") {
    // Multiplying by the present x_scale keeps its sign, so a mirrored cat shrinks without
    // flipping over.
    e->transitions.set("exit", tween(e, {{"rotation", 720}, {"xScale", 0.01 * e->x_scale}, {"yScale", 0.01}, {"y", e->y - 25}, {"alpha", 0}}, 750, "", gone));
  } else {
    e->transitions.set("exit", tween(e, {{"y", e->y + 250}, {"x", e->x + 25 * e->x_scale}, {"rotation", 10}, {"alpha", 0}}, 750, "", gone));
  }
}

void MinigameJumper::frame(const engine::FrameInfo&) {
  if (!bird) return;
  // Enemies that reached the recycled layer go with their sprites, bodies and tweens.
  for (auto& t : doomed_) {
    // The body leaves the world before its node is destroyed, so physics does not keep a body
    // whose thing is gone.
    if (t->body) world().remove_body(t->body);
    t->body.reset();
    t->destroy();
    t->remove_self();
  }
  doomed_.clear();

  // 1. Wrap.
  if (bird->x < -40 || bird->x > width + 40) {
    const double by = bird->x < -40 ? width : -width;
    bird->x += by;
    // last_x moves along, so the trail sees the real step and not a jump across the screen. At
    // width 320, an x of 361 with last_x 355 becomes 41 and 35, still a step of 6.
    bird->last_x += by;
    // The body has to follow, or physics would go on from the old side.
    if (bird->body && !bird->body->removed()) bird->body->set_position(bird->x, bird->y);
  }

  // 2. The fall below the oldest thing of the front layer.
  const auto& front = layers["front"]->children();
  const double vy = bird->body && !bird->body->removed() ? bird->body->linear_velocity().y : 0;
  // Only a falling bird dies this way, once it is more than 150 below that thing.
  if (!front.empty() && vy > 0 && !bird->dead && bird->y > front.front()->y + 150) death_callback();

  // 3. Tracking.
  if (!bird->dead || bird->pixels_down > 0) {
    // Drops by 1 each frame this block runs; after a death it is the number of frames for which
    // the camera still follows.
    --bird->pixels_down;
    const double screen_y = bird->y + y;
    if (screen_y > bottom) camera_off = false;
    // Each started 10 of climb is worth a point: 95 counts as 10, so with 7 already counted 3 are
    // added. Falling takes nothing away. The climb is the one stored by the frame before.
    const double k = std::ceil(climb_height / 10);
    if (k > points_counted) {
      score_total += k - points_counted;
      points_counted = k;
      if (auto u = ui.lock()) u->set_score_text(score_total);
    }
    double cam = y;
    // The camera rests while the bird is between 50% and 80% of the height. At height 480, a bird
    // at 200 moves it by 40 and is back at 240; one at 400 lowers it by 16, though never below 0.
    if (screen_y < 0.5 * height) cam += 0.5 * height - screen_y;
    else if (screen_y > 0.8 * height) cam = std::max(0.0, cam - (screen_y - 0.8 * height));
    if (!camera_off) y = cam;
    climb_height = (bottom - 100) - bird->y;
    const bool has_record = items.count("new_record") > 0, has_better = items.count("better_than_last") > 0;
    // A record of 0 announces nothing. The flags in data let each message show once, and the
    // record is tested first, so both cannot start in the same frame.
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
      // Sounds once per cat, as it nears the screen from above: at height 480, when its place on
      // the screen passes -130.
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
    // A message starts out transparent, so alpha 0 means that it is finished only after it has
    // been visible once.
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
      // The copies take the bird's rainbow flag and its step, so the trail looks the same on
      // either side of the edge.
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
      const double limit = t && t->enemy ? 45 : t && t->type == "gift" ? 80 : 100;
      if (below > limit) {
        if (t) gone.push_back(t);
        else clouds_gone.push_back(c);
      } else if (t && t->type == "cat" && t->enemy) {
        auto cat = std::static_pointer_cast<Enemy>(t);
        // A cat below the bird looks up, one above looks down. The up flag limits the switch to
        // the moment of change; otherwise the sequence would restart in every frame.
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
    // With bottom and height both 480, the edge is 1660. A rectangle whose top reaches it leaves
    // the other's top at -50, so it moves above just before a gap could show.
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
      // The new height is taken from original_y, from 24 above to 25 below, so repeated crossings
      // do not add up to a drift.
      if (again) c->y = c->props.value("original_y", c->y) + static_cast<double>(rnd(1, 50)) - 25;
    }
  }

  // The areas stay over the screen as the camera moves.
  if (auto it = items.find("steer_touch"); it != items.end()) it->second->y = cy - y;
  if (auto it = items.find("start_touch"); it != items.end()) it->second->y = cy - y;
}

void MinigameJumper::recolour(const std::shared_ptr<d::Rect>& r, bool& gradient) {
  const Tables& t = tables();
  const int old = colour_index;
  if (gradient) {
    // Steps 1 to 2 and so on, and 9 back to 1. A gradient leads from the old colour to the new
    // one, and a plain rectangle uses whichever colour was reached last.
    colour_index = colour_index % 9 + 1;
    r->gradient = d::Gradient{colour_of(t.colours[static_cast<std::size_t>(colour_index - 1)]),
                              colour_of(t.colours[static_cast<std::size_t>(old - 1)]), 90};
  } else {
    // The old gradient has to go, or the rectangle would carry it along with the new plain fill.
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
  // Each cloud sits 50 to 100 above the top edge of the last one: after a cloud at 0 with height
  // 80, a draw of 70 gives -110.
  cloud->y = last_cloud_y - last_cloud_h / 2 - static_cast<double>(rnd(50, 100));
  cloud->props["original_y"] = cloud->y;
  cloud->x_scale = cloud->y_scale = static_cast<double>(rnd(8, 10)) * 0.1;
  last_cloud_y = cloud->y;
  last_cloud_h = c.height * cloud->y_scale;
  layers["clouds"]->insert(cloud);
}

void MinigameJumper::place_balloon() {
  auto& pool = pools["balloon"];
  // With all balloons in use the mark stays put, so the next frame tries again until recycle
  // returns one.
  if (pool.empty()) return;
  auto b = pool.front();
  pool.erase(pool.begin());
  const double dir = rnd(1, 100) <= 50 ? 1 : -1;
  b->props["speed"] = dir * static_cast<double>(rnd(2, 5)) / 15;
  b->x = static_cast<double>(rnd(100, static_cast<long long>(width - 100)));
  b->y = balloon_mark - 100;
  b->props["original_y"] = b->y;
  const double s = static_cast<double>(rnd(8, 10)) * 0.1;
  // The picture is mirrored to match the direction of drift.
  b->x_scale = s * dir;
  b->y_scale = s;
  balloon_mark = b->y - static_cast<double>(rnd(1000, 2000));
  // Undoes the sensor state that recycle set.
  b->set_sensor(false);
  // In this layer the balloon drifts and is cleared like a cloud, but as a Thing it goes back to
  // its pool.
  layers["clouds"]->insert(b);
}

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
  // The height at which the bird starts, where the climb is 0. With bottom 480 and a best of 500,
  // the line lies at 380 - 500 - 1.5 = -121.5.
  const double base = bottom - 100;
  // A line is drawn once, only while its record is still ahead and the sections already reach that
  // far.
  if (climb_height < record.best && record.best < -cursor && !items.count("best_line"))
    line("best", "mng_best_go", {1, 0, 0, 1}, base - record.best - 1.5, base - record.best - 9, 3);
  if (climb_height < record.last && record.last + base < -cursor && !items.count("last_line"))
    line("last", "mng_last_go", {1, 0.5, 0, 1}, base - record.last + 1.5, base - record.last + 7, 2);
}

void MinigameJumper::show_message(minigame_record::Notice kind) {
  auto n = minigame_record::show_notice(*this, kind, 20, {85.0 / 255, 31.0 / 255, 31.0 / 255, 1});
  if (n) {
    n->x = cx;
    // Places the notice on the screen at once; frame then holds it there as the camera moves.
    n->y = cy - 80 - y;
  }
}

void MinigameJumper::destroy() {
  if (destroyed()) return;
  // 1. The world's settings go back once the game lets go of it.
  if (physics_running) {
    physics_running = false;
    world().set_gravity(0, 9.8);
    world().set_scale(30);
  }
  // 2. The clocks and listeners.
  listen(false);
  // The listeners go before the objects, so no frame or tilt reaches a half-destroyed game.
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
    // The copies are destroyed while the bird still refers to them; the pointers are cleared after
    // that.
    for (auto& c : bird->copies()) c->destroy();
    bird->left.reset();
    bird->right.reset();
    bird->body.reset();
  }
  LibObject::destroy();
}

MinigameJumperPtr new_minigame_jumper() {
  auto g = std::make_shared<MinigameJumper>();
  // create runs only once the shared pointer exists, because build asks for it through
  // shared_from_this.
  g->create();
  return g;
}

void register_scene(engine::scene::SceneManager& composer) {
  // Registers factories only: the game is built when the second argument is called. The third
  // reads the tables on first use and returns their error, empty when they are good.
  composer.register_scene(kScene, [] {
    return std::make_shared<minigame_scene::SimpleGameScene<MinigameJumper>>(
        "mng_bg_music", [] { return new_minigame_jumper(); }, [] { return tables().error; }, kPrefix);
  });
}

}  // namespace game::minigame_jumper
