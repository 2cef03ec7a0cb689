/*
 * Turns hole plans into pictures and physics bodies and runs the game from press to score. A press
 * fixes the aim and starts the power meter; a long hold's release or a second press shoots. The
 * frame handler and the ball's contacts then decide whether the attempt is lost or sunk. The
 * ball's state string gates all of this: "ready" takes touches, "shoot" lets an attempt end and
 * "busy" blocks both. A lost ball costs a life and returns to the tee or ends the game, while a
 * sunk one scores and slides in the next hole.
 */
#include "game/minigames/golf/golf.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/sprite.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/tween.hpp"
#include "game/sound/sounds.hpp"

namespace game::minigame_golf {

namespace {

using Json = nlohmann::json;
namespace ph = engine::physics;
namespace d = engine::display;

constexpr const char* kScene = "minigame_golf";
constexpr const char* kPrefix = "MINIGAME GOLF";
constexpr const char* kImages = "images/minigames/minigame_golf/";
constexpr const char* kSparkleType = "GolfStarSparkle";
constexpr const char* kSparkleEmitter = "GolfStarSparkleEmitter";
constexpr double kPi = 3.14159265358979323846;
// The body's radius is a little less than half the drawn size, which would be 5.5.
constexpr double kBallSize = 11, kBallRadius = 4.95;
constexpr double kPressHold = 300;  // ms: a shorter press only starts the meter
// One more than the ten dots of the aim line: levels 10 and 11 share the last dot.
constexpr int kMaxPower = 11;

constexpr minigame_scene::Kit mini{kPrefix, kImages};

using minigame_scene::picture;
using minigame_scene::static_def;

using minigame_scene::tween;

// The dots of the aim line: dot i is 2 + i square, fades with i, and lies further out.
double dot_alpha(int i) { return 1 - 0.075 * i; }
// Negative y points up before the line is turned. Dot 1 lies at -10, dot 2 at -16 and dot 10 at
// -100, so the gaps widen outwards.
double dot_y(int i) { return -(5 + i * (i + 1) / 2.0 + 4 * i); }

}  // namespace

// ---- the hole ----

void Hole::destroy() {
  // The game's destroy can reach the same hole twice, through the hole member and through the
  // items map, so a second call must do nothing.
  if (destroyed()) return;
  // The border strip hangs in the game's front layer and not in the hole's own layers, so it has
  // to be taken out separately.
  if (border) border->remove_self();
  border.reset();
  bodies.clear();
  sways.clear();
  LibObject::destroy();
}

// ---- the game ----

MinigameGolf::MinigameGolf() { name = kScene; }

ph::World& MinigameGolf::world() const { return rt().single<ph::World>(); }

// Keeps the names of the last 64 sounds, dropping the oldest.
void MinigameGolf::sound(const std::string& name) {
  sounds_played.push_back(name);
  if (sounds_played.size() > 64) sounds_played.erase(sounds_played.begin());
  sounds::play_sound(name);
}

// The name is recorded before the clip plays, and even without a pet, because the pet's
// on_complete handler picks the follow-up clip from the last recorded name.
void MinigameGolf::play_pet(const std::string& clip) {
  clips_played.push_back(clip);
  if (clips_played.size() > 64) clips_played.erase(clips_played.begin());
  if (tolvy) tolvy->play(0, clip, false);
}

void MinigameGolf::create() { build(); }

// The order matters: the ball, aim line and star must exist before create_new_level writes their
// spawn points, and reset_ball and star_set_position can only run once those points are set.
void MinigameGolf::build() {
  const Tables& t = tables();
  const auto b = minigame_scene::screen_bounds();
  // Chosen once here. fit_view shifts things when the window changes but keeps this layout, so the
  // columns never change width during a game.
  layout = &layout_for(t, b.W);

  // 1. The layers, back to front.
  for (const char* l : {"walls", "back", "fog", "levels", "front", "effects"}) add_layer(l)->name = l;

  // 2. The sky, the moon, the hills, the rocks and the fog.
  auto sky = picture(mini.img("bg"), b.W, 360, "sky", b.cx, b.cy);
  layers["back"]->insert(sky);
  items["sky"] = sky;
  auto moon = picture("images/outside/moon.png", 28, 28, "moon", b.right - 50, b.cy - 125);
  layers["back"]->insert(moon);
  items["moon"] = moon;
  // The hills and rocks stretch over the widest view the game shows, so that they look alike
  // in a window of any shape and the same when it takes another.
  double widest_left = b.left, widest_right = b.right;
  if (const auto& o = globals().overlay; o.loaded) widest_left = o.area.x0, widest_right = o.area.x0 + o.area.width;
  hills_layer = std::make_shared<d::Group>();
  hills_layer->name = "hills";
  layers["back"]->insert(hills_layer);
  for (double x = widest_left; x <= widest_right;) {
    add_new_bg_hill(x);
    // The next hill starts at the right edge of the one just added, so the row is filled until it
    // passes the widest view.
    x = hills.back()->x + hills.back()->width() / 2;
  }
  rocks_layer = std::make_shared<d::Group>();
  rocks_layer->name = "rocks";
  layers["back"]->insert(rocks_layer);
  for (double x = widest_left; x <= widest_right;) {
    add_new_bg_rock(x);
    x = rocks.back()->x + rocks.back()->width() / 2;
  }
  auto fog = picture(mini.img("fog"), b.W, 75, "fog", b.cx, b.cy + 50);
  layers["fog"]->insert(fog);
  items["fog"] = fog;

  // 3. The pet, the aim line, the ball, the star's sparkles, the star and the wind.
  tolvy = minigame_figure::create_character(kScene);
  if (tolvy) {
    tolvy->name = "tolvy";
    tolvy->x = b.cx + layout->pet_offset_x;
    tolvy->y = b.cy + 62;
    layers["front"]->insert(tolvy);
    items["tolvy"] = tolvy;
    std::weak_ptr<d::Node> self = weak_from_this();
    // The follow-ups started here are not recorded, so the last name stays that of the last
    // play_pet call. When golf_06 or golf_07 ends, it is therefore still golf_05 and one of the
    // two is drawn again.
    tolvy->on_complete = [this, self](int, int) {
      if (self.expired() || destroyed() || clips_played.empty()) return;
      const std::string& last = clips_played.back();
      if (last == "golf_01") tolvy->play(0, "golf_02", true);
      else if (last == "golf_03") tolvy->play(0, "golf_04", true);
      else if (last == "golf_05") tolvy->play(0, rnd(1, 2) == 1 ? "golf_06" : "golf_07", false);
    };
  }
  aiming_line = std::make_shared<AimLine>();
  aiming_line->name = "aiming_line";
  for (int i = 1; i <= 10; ++i) {
    auto dot = picture(mini.img("ball"), 2 + i, 2 + i, "dot_" + std::to_string(i), 0, dot_y(i));
    dot->alpha = dot_alpha(i);
    aiming_line->insert(dot);
    aiming_line->items[dot->name] = dot;
  }
  aiming_line->is_visible = false;
  layers["front"]->insert(aiming_line);
  items["aiming_line"] = aiming_line;

  ball = std::make_shared<Ball>();
  ball->name = "ball";
  ball->insert(picture(mini.img("ball"), kBallSize, kBallSize, "ball_image"));
  // Nearly zero, so the ball is unseen until reset_ball's bounce brings it to full size.
  ball->x_scale = ball->y_scale = 0.0001;
  layers["front"]->insert(ball);
  items["ball"] = ball;
  ph::BodyDef ball_def;
  ball_def.linear_damping = 0.25;
  ball_def.angular_damping = 0.25;
  ball->body = world().add_body(ball, ball_def, {ph::FixtureDef::circle(kBallRadius).with(1, 10, 0)});
  if (ball->body) {
    // The body stays inactive until shoot, so gravity cannot pull the ball off the tee while the
    // player aims.
    ball->body->set_active(false);
    std::weak_ptr<d::Node> self = weak_from_this();
    // The callback holds the game weakly: the ball belongs to the game, and a strong pointer here
    // would keep both alive in a circle.
    ball->body->collision = [this, self](const ph::CollisionEvent& e) {
      if (auto alive = self.lock(); alive && !destroyed()) on_ball_contact(e);
    };
  }

  auto& kit = engine::particles::Kit::global(rt());
  engine::particles::Settings sparks;
  sparks.images = {"images/minigames/ui_minigames/particle_star.png"};
  sparks.width = sparks.height = 12;
  sparks.lifetime = 800;
  sparks.alpha = 0;
  sparks.fade_in = 2.5;
  sparks.alpha_cap = 1;
  sparks.fade_out = -2.5;
  sparks.fade_out_delay = 400;
  sparks.scale = 0.6;
  sparks.scale_spread = 0.4;
  sparks.spin = 360;
  sparks.spin_spread = 180;
  sparks.shape = engine::particles::Shape::disc;
  sparks.radius = 12;
  kit.create_type(kSparkleType, sparks);
  kit.create_emitter(kSparkleEmitter);
  kit.set_group(kSparkleEmitter, layers["effects"]);

  star = std::make_shared<Star>();
  star->name = "star";
  auto sheet = d::ImageSheet::make(mini.img("sprite_star_star"), sprite_sheets_def::getStarSpriteSheetData());
  auto sprite = std::make_shared<d::Sprite>(sheet, Json{{"name", "star"}, {"start", 1}, {"count", 6}, {"time", 720}, {"loopCount", 0}});
  sprite->name = "star_sprite";
  sprite->set_sequence("star");
  sprite->play();
  star->insert(sprite);
  star->items["sprite"] = sprite;
  star->is_visible = false;
  layers["front"]->insert(star);
  items["star"] = star;
  // A sensor reports the contact without stopping the ball, which flies on through the star.
  star->body = world().add_body(star, static_def(), {ph::FixtureDef::box(9, 9).with(1, 0.5, 0.5).sensor()});

  wind = std::make_shared<Wind>();
  wind->name = "wind";
  // The streaks are made once and reused by every windy hole. The strongest wind, 3, needs 4 * 3 =
  // 12 of them.
  for (int i = 1; i <= 15; ++i) {
    auto streak = picture(mini.img("wind_particle"), 41, 5, "wind_" + std::to_string(i));
    streak->is_visible = false;
    streak->alpha = 0;
    wind->insert(streak);
    wind->items[streak->name] = streak;
  }
  layers["back"]->insert(wind);
  items["wind"] = wind;

  // 4. Hole 1 at the tee.
  walk = {8, 8};
  current_level_count = 1;
  hole = create_new_level();
  layers["levels"]->insert(hole);
  items[hole->name] = hole;
  // Needs the spawn point that create_new_level has just stored, as does the star's placing below.
  reset_ball("start");
  star_set_position();
  if (tolvy) tolvy->y = ball->spawn_y;

  // 5. A new game.
  paused = false;
  lives = 3;
  score = 0;
  m = 1;

  // 6. The frame, the listeners.
  add_walls();
  listen(true);
  std::weak_ptr<d::Node> self = weak_from_this();
  // The callback gets the bounds from before the change, and fit_view works from the difference.
  minigame_scene::follow_view(shared_from_this(), b, [this](const auto& was, const auto&) { fit_view(was); });
  touch_listener_ = sky->add_touch_listener([this, self](const engine::TouchEvent& e) {
    auto alive = self.lock();
    return alive && !destroyed() ? on_sky_touch(e) : false;
  });
}

// Turns the frame handler on or off. Frames that still arrive while the game is paused are
// dropped.
void MinigameGolf::listen(bool on) {
  minigame_scene::listen_frame(*this, frame_listener_, on, [this](const engine::FrameInfo& f) {
    if (!paused) frame(f);
  });
}

// ---- the course ----

HolePtr MinigameGolf::create_new_level() {
  // Builds the hole at its resting place; change_level shifts it afterwards. It also moves the
  // walk on and overwrites the ball's and star's spawn points, though neither node moves until
  // reset_ball or star_set_position runs.
  const Tables& t = tables();
  const Layout& l = *layout;
  const auto b = minigame_scene::screen_bounds();
  const double B = b.bottom;
  auto h = std::make_shared<Hole>();
  h->number = current_level_count;
  h->name = "level_" + std::to_string(current_level_count);
  h->plan = plan_hole(t, current_level_count, m, walk, [](long long a, long long z) { return rnd(a, z); });
  const HolePlan& p = h->plan;
  h->add_layer("back")->name = "back";
  h->add_layer("front")->name = "front";
  auto& w = world();
  const double cw = l.column_width;

  // The columns: the drawn ground and the grass strips with their bodies.
  for (int i = 1; i <= kColumns; ++i) {
    const Column& c = p.column(i);
    const double cx = column_x(l, i), yl = end_y(l, c.left, B), yr = end_y(l, c.right, B), ys = surface_y(l, c, B);
    auto block = std::make_shared<d::Polygon>(std::vector<double>{cx - cw / 2, B + 2, cx - cw / 2, yl, cx + cw / 2, yr, cx + cw / 2, B + 2});
    block->name = "block_" + std::to_string(i);
    block->x = cx;
    // The middle of the outline's bounding box: for a flat column at step 8 with steps of 14, the
    // top is B - 110, the foot B + 2 and the middle B - 54.
    block->y = (std::min(yl, yr) + B + 2) / 2;
    block->gradient = d::Gradient{{0.85f, 0.62f, 0.36f, 1}, {0.55f, 0.34f, 0.20f, 1}, 90};
    h->layers["back"]->insert(block);
    h->items[block->name] = block;

    const bool flat = c.flat();
    // The node's name "grass" is what on_ball_contact looks for, so it is the same for every
    // strip. The numbered name serves only as the key in items.
    auto strip = picture(mini.img(flat ? "ground_1" : "ground_2"), cw, flat ? 22 : 36, "grass", cx, ys);
    // One slope picture serves both ways: it is drawn rising and mirrored for a fall.
    if (c.down()) strip->x_scale = -1;
    h->layers["front"]->insert(strip);
    h->items["top_image_" + std::to_string(i)] = strip;
    // The cup's column keeps its grass picture but gets no ground body, or the ball could not drop
    // in.
    if (i == p.cup) continue;
    ph::FixtureDef f;
    // All three shapes are 12 thick. The slopes change by 14 from end to end, the default step
    // height, and their top edge passes 6 above the strip's middle, level with the top of the flat
    // box.
    if (flat) f = ph::FixtureDef::box(cw / 2, 6);
    else if (c.down()) f = ph::FixtureDef::polygon({-cw / 2, -13, cw / 2, 1, cw / 2, 13, -cw / 2, -1});
    else f = ph::FixtureDef::polygon({-cw / 2, 1, cw / 2, -13, cw / 2, -1, -cw / 2, 13});
    if (auto body = w.add_body(strip, static_def(), {f.with(1, 0.5, 0.4)})) h->bodies.push_back(body);
  }

  // The cup: its walls and floor, the rim, the flag and the border strip with the sensor.
  const Column& cup = p.column(p.cup);
  h->cup_x = column_x(l, p.cup);
  h->cup_y = surface_y(l, cup, B);
  const double cx = h->cup_x, ys = h->cup_y, e = l.lip_widening;
  auto cup_image = picture(mini.img("hole"), 24, 65, "cup", cx, ys + 39);
  h->layers["back"]->insert(cup_image);
  h->items["cup"] = cup_image;
  // The side walls start 45 above the picture's middle, which lies at ys + 39, so the lips sit at
  // ys - 6, level with flat ground. They narrow to a shaft 20 wide, and lip_widening spreads only
  // the top corners. The two floor pieces slope down to the middle.
  if (auto body = w.add_body(cup_image, static_def(),
                             {ph::FixtureDef::polygon({-14 - e, -45, -10, -30, -10, 25, -18, 25}).with(1, 0.5, 0.5),
                              ph::FixtureDef::polygon({10, -30, 14 + e, -45, 18, 25, 10, 25}).with(1, 0.5, 0.5),
                              ph::FixtureDef::polygon({-18, 25, -10, 25, 0, 31.5, 0, 38}).with(1, 0.5, 0.25),
                              ph::FixtureDef::polygon({18, 25, 10, 25, 0, 31.5, 0, 38}).with(1, 0.5, 0.25)}))
    h->bodies.push_back(body);
  auto rim = picture(mini.img("hole_upper"), 27, 8, "hole_upper", cx, ys - 5);
  h->layers["front"]->insert(rim);
  h->items["hole_upper"] = rim;
  auto flag = picture(mini.img("flag"), 20, 54, "flag", cx + 8.5, ys - 28);
  h->layers["front"]->insert(flag);
  h->items["flag"] = flag;
  // The strip's node is named "hole", and on_ball_contact scores on that name. It sits in the
  // game's front layer so that change_level can hide it apart from the rest of the hole.
  auto border = picture(mini.img("ground_border"), cw, 12, "hole", cx, ys + 11);
  border->anchor_y = 1;
  layers["front"]->insert(border);
  h->border = border;
  // The sensor hangs 49 below the strip, down in the shaft, so a ball that only skims the rim does
  // not count as sunk.
  if (auto body = w.add_body(border, static_def(), {ph::FixtureDef::box(8, 9, 0, 49).sensor()})) h->bodies.push_back(body);

  // The cacti on flat ground, with their shadows.
  for (const CactusPlan& c : p.cacti) {
    const CactusKind& k = t.cacti[static_cast<std::size_t>(c.kind - 1)];
    const double x = column_x(l, c.column), top = surface_y(l, p.column(c.column), B);
    const std::string n = std::to_string(h->cactus_count + 1);
    auto shadow = picture(mini.img("cactus_shadow_" + std::to_string(c.kind)), k.shadow_width, 2, "cactus_shadow_" + n, x, top - 10);
    shadow->anchor_x = 0;
    h->layers["front"]->insert(shadow);
    h->items[shadow->name] = shadow;
    // The cacti are pictures only: no body is added, so the ball is not deflected by them.
    auto cactus = picture(mini.img("cactus_" + std::to_string(c.kind)), k.width, k.height, "cactus_" + n,
                          x + (c.mirrored ? k.mirrored_offset_x : k.offset_x), top - 9);
    cactus->anchor_y = 1;
    if (c.mirrored) cactus->x_scale = -1;
    h->layers["front"]->insert(cactus);
    h->items[cactus->name] = cactus;
    ++h->cactus_count;
  }
  // The cacti were added after the flag, so it is brought back in front of them.
  h->layers["front"]->to_front(flag.get());

  // The tee and the star point.
  ball->spawn_x = column_x(l, 3);
  // The ball's lower edge lies at 10 - 4.95 = 5.05 above the strip's middle while the ground body
  // reaches 6 above it, so ball and tee overlap slightly at launch.
  ball->spawn_y = surface_y(l, p.column(3), B) - 10;
  const Column& sc = p.column(p.star_column);
  star->spawn_x = column_x(l, p.star_column);
  // Measured from the higher end, so that a slope does not swallow the star: for 8/9 at a step of
  // 14 and a rise of 60, it lies at B + 2 - 126 - 60 = B - 184.
  star->spawn_y = end_y(l, std::max(sc.left, sc.right), B) - p.star_rise;

  // The wind of a windy hole: it rises after a while, and the cacti sway at once.
  if (p.windy) {
    const int s = p.wind_strength, dir = p.wind_direction;
    // The hole owns this timer, so the callback holds the hole only weakly to avoid a circle of
    // ownership.
    std::weak_ptr<d::Node> hw = h;
    h->timers.set("wind_delay", lib_object::timers().after(t.delays.wind_delay, h->guard([this, hw, s, dir](const engine::TimerEvent&) {
      if (auto hh = std::static_pointer_cast<Hole>(hw.lock())) hh->timers.erase("wind_delay");
      start_wind(true, s, dir);
    })));
    for (int i = 1; i <= h->cactus_count; ++i) {
      auto cactus = h->items["cactus_" + std::to_string(i)];
      // A stronger wind sways faster: a leg takes 700 ms at strength 1 and 600 ms at strength 3.
      const double leg = 750 - 50.0 * s;
      auto sway = std::make_shared<std::function<void()>>();
      // The function refers to itself through a weak pointer, since a strong one would keep it
      // alive for ever. The hole's sways list is the lasting owner.
      std::weak_ptr<std::function<void()>> weak_sway = sway;
      std::weak_ptr<d::Node> cw_ = cactus;
      *sway = h->guard([h_raw = h.get(), cw_, leg, dir, weak_sway] {
        auto c = cw_.lock();
        auto again = weak_sway.lock();
        if (!c || !again) return;
        engine::tween::Params there(leg, "inOutSine");
        // A fresh random wait before each round keeps the cacti from swaying in step.
        there.delay = static_cast<double>(rnd(1, 150));
        there.on_complete = [c, leg, again, h_raw] {
          engine::tween::Params back(leg, "inOutSine");
          back.on_complete = [again] { (*again)(); };
          h_raw->transitions.set("sway_" + c->name, lib_object::tweens().to(c, {{"rotation", 0}}, back));
        };
        // With direction 1 the wind blows toward the tee at the left, and the negative angle leans
        // the cactus the same way.
        h_raw->transitions.set("sway_" + c->name, lib_object::tweens().to(c, {{"rotation", -1.5 * dir}}, there));
      });
      h->data["sway_" + std::to_string(i)] = true;
      h->sways.push_back(sway);
      (*sway)();
    }
  }
  mini.debug("hole " + std::to_string(h->number) + " cup " + std::to_string(p.cup) + (p.windy ? " windy" : ""));
  return h;
}

void MinigameGolf::add_walls() {
  const auto b = minigame_scene::screen_bounds();
  struct Bar {
    double x, y, w, h;
  };
  const double tall = 2.3 * 380;
  // fit_view relies on this order: top, bottom, left, right. The lower and side bars lie 60
  // outside the view, so the ball is out of sight before it counts as lost.
  for (const Bar& bar : {Bar{b.cx, -380, 1.5 * b.W, 20}, Bar{b.cx, b.bottom + 60, 1.5 * b.W, 20},
                         Bar{b.left - 60, b.top, 20, tall}, Bar{b.right + 60, b.top, 20, tall}}) {
    auto r = std::make_shared<d::Rect>(bar.w, bar.h);
    r->name = "out_of_bounds";
    r->x = bar.x;
    r->y = bar.y;
    r->is_visible = false;
    layers["walls"]->insert(r);
    walls.push_back(r);
    world().add_body(r, static_def(), {ph::FixtureDef::box(bar.w / 2, bar.h / 2).with(100000, 1, 0).sensor()});
  }
}

// Shifts everything by the change in the view rather than laying it out again, so that objects
// keep their places relative to each other in the middle of a game.
void MinigameGolf::fit_view(const minigame_scene::ScreenBounds& was) {
  const auto b = minigame_scene::screen_bounds();
  const double dy = b.bottom - was.bottom;
  // The scenery is laid about the view's middle, which moves on its own beside a band.
  const double mx = b.cx - was.cx, my = b.cy - was.cy;
  for (const char* key : {"sky", "fog"})
    if (auto n = items[key]) {
      n->set_width(b.W);
      n->x += mx;
      n->y += my;
    }
  if (auto moon = items["moon"]) {
    moon->x += b.right - was.right;
    moon->y += my;
  }
  for (auto* list : {&hills, &rocks})
    for (auto& n : *list) {
      n->x += mx;
      n->y += my;
    }
  if (walls.size() == 4) {
    // The top bar stands at a fixed height and only moves sideways.
    walls[0]->x += mx;
    walls[1]->x += mx;
    walls[1]->y += dy;
    walls[2]->x += b.left - was.left;
    walls[3]->x += b.right - was.right;
  }
  if (tolvy) tolvy->x += mx;
  // The columns' x comes from the layout alone and their y from the view's bottom edge, so the
  // course itself moves only when that edge does.
  if (dy == 0) return;
  // The holes (the one played and, while they slide, the one left), each piece on its own: the
  // pieces with bodies are placed in the world from their own positions.
  for (const auto& [key, n] : items)
    if (auto h = std::dynamic_pointer_cast<Hole>(n)) {
      for (const auto& [name, layer] : h->layers)
        for (const auto& piece : layer->children()) piece->y += dy;
      h->cup_y += dy;
    }
  for (const auto& n : layers["front"]->children()) n->y += dy;  // the strips, the ball, the pet
  ball->spawn_y += dy;
  star->spawn_y += dy;
  star->rest_y += dy;
  // A running bob still aims at heights taken from the old rest_y, so it is started afresh from
  // the new one.
  if (star->is_visible) animate_star(true);
}

void MinigameGolf::start_wind(bool on, int strength, int direction) {
  // Every streak stops first; one still showing fades away.
  for (int i = 1; i <= 15; ++i) {
    const std::string key = "wind_" + std::to_string(i);
    // Each streak can have one timer and three transitions running. All are stopped first, so that
    // nothing left from an earlier wind moves or shows it again.
    wind->cancel_timer(key);
    wind->cancel_transition(key);
    wind->cancel_transition(key + "_alpha");
    wind->cancel_transition(key + "_scale");
    auto streak = wind->items[key];
    if (streak->is_visible && streak->alpha > 0)
      wind->transitions.set(key, tween(streak, {{"alpha", 0}}, 250, ""));
  }
  // Drops the owners of the old loops before new ones are stored.
  wind->loops.clear();
  wind->on = on;
  wind->strength = strength;
  wind->direction = direction;
  if (!on) {
    world().set_gravity(0, 9.8);
    return;
  }
  // The wind is a sideways part of gravity: strength 2 with direction 1 gives -2, a steady pull to
  // the left, toward the tee.
  world().set_gravity(-strength * direction, 9.8);
  // Four streaks for each step of strength: 4, 8 or 12.
  for (int i = 1; i <= 4 * strength && i <= 15; ++i) {
    const std::string key = "wind_" + std::to_string(i);
    auto loop = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> weak_loop = loop;
    *loop = wind->guard([this, key, strength, direction, weak_loop] {
      auto again = weak_loop.lock();
      if (!again) return;
      // Every round begins with a random wait of 100 to 2000 ms, which spreads the streaks out in
      // time.
      wind->timers.set(key, lib_object::timers().after(static_cast<double>(rnd(100, 2000)), wind->guard([this, key, strength, direction, again](const engine::TimerEvent&) {
        // Each streak is laid in the view as it is now, between its upper edge and its middle.
        const auto b = minigame_scene::screen_bounds();
        auto streak = wind->items[key];
        streak->x = static_cast<double>(rnd(static_cast<long long>(b.left + 50), static_cast<long long>(b.right - 50)));
        streak->y = static_cast<double>(rnd(static_cast<long long>(b.top + 50), static_cast<long long>(b.cy)));
        streak->is_visible = true;
        streak->alpha = 0;
        streak->x_scale = 0.75 * direction;
        engine::tween::Params in(330);
        in.on_complete = [this, key, streak] {
          // 330 ms fading in, 330 ms waiting and 330 ms fading out make 990 ms, so the streak is
          // gone just before its 1000 ms drift ends.
          wind->transitions.set(key + "_alpha", tween(streak, {{"alpha", 0}}, 330, "", nullptr, 330));
        };
        wind->transitions.set(key + "_alpha", lib_object::tweens().to(streak, {{"alpha", 1}}, in));
        // At strength 3 a streak drifts 93.75 to 112.5 units. It is subtracted from x below, so
        // direction 1 moves the streak left.
        const double drift = static_cast<double>(rnd(125, 150)) * strength / 4 * direction;
        wind->transitions.set(key + "_scale", tween(streak, {{"xScale", static_cast<double>(direction)}}, 1000, ""));
        wind->transitions.set(key, tween(streak, {{"x", streak->x - drift}}, 1000, "", [streak, again] {
          // Only the end of the drift hides the streak and starts its next round, so a streak is
          // never in two rounds at once.
          streak->is_visible = false;
          (*again)();
        }));
      })));
    });
    wind->loops.push_back(loop);
    (*loop)();
  }
}

void MinigameGolf::add_new_bg_hill(double start_x) {
  const auto b = minigame_scene::screen_bounds();
  const int kind = static_cast<int>(rnd(1, 4));
  const Size& s = tables().hills[static_cast<std::size_t>(kind - 1)];
  // The running number makes the name unique, and change_level uses that name as the key of the
  // hill's slide.
  ++current_hill_count;
  // Starts one unit early so that neighbouring hills overlap without a seam. All stand on the same
  // line, 125 below the view's middle, whatever their height.
  auto hill = picture(mini.img("mountains_" + std::to_string(kind)), s.width, s.height, "bg_hill_" + std::to_string(current_hill_count),
                      start_x - 1 + s.width / 2, b.cy + 125 - s.height / 2);
  if (rnd(1, 2) == 1) hill->x_scale = -1;
  hills_layer->insert(hill);
  hills.push_back(hill);
}

void MinigameGolf::add_new_bg_rock(double start_x) {
  const auto b = minigame_scene::screen_bounds();
  // A random gap of up to 200 spaces the rocks out, unlike the hills, which stand side by side.
  start_x += static_cast<double>(rnd(0, 200));
  int kind = static_cast<int>(last_rock_kind ? rnd(1, 5) : rnd(1, 6));
  // After kind 3 the draw is from 1 to 5 and a 3, 4 or 5 becomes 4, 5 or 6, so the five other
  // kinds are equally likely.
  if (last_rock_kind && kind >= last_rock_kind) ++kind;  // never the kind just drawn
  last_rock_kind = kind;
  const Size& s = tables().rocks[static_cast<std::size_t>(kind - 1)];
  ++current_rock_count;
  auto rock = picture(mini.img("stone_" + std::to_string(kind)), s.width, s.height, "bg_rock_" + std::to_string(current_rock_count),
                      start_x + s.width / 2, b.cy + 150 - s.height / 2);
  rocks_layer->insert(rock);
  rocks.push_back(rock);
}

// ---- the ball ----

void MinigameGolf::shoot() {
  // A rotation of 0 points straight up, so 90 is taken off to get the usual angle: 45 becomes -45
  // degrees, which is up and to the right with y growing downward.
  const double theta = (aiming_line->rotation - 90) * kPi / 180;
  // Meter levels 1 to 11 give impulses from 0.15 to 1.65.
  const double power = 0.15 * aiming_line->curr_index;
  if (ball->body) {
    ball->body->set_active(true);
    const auto at = ball->body->position();
    ball->body->apply_linear_impulse(power * std::cos(theta), power * std::sin(theta), at.x, at.y);
  }
  ball->state = "shoot";
  ball->still_time = 0;
  // A touch of the tee's strip at the moment of launch does not spoil a hole in one. Timers fire
  // before the frame's physics step, so the flag is set on the frame after the first step.
  ball->timers.set("hole_in_one", lib_object::timers().after(0, ball->guard([this](const engine::TimerEvent&) {
    // Set from inside the first timer's callback, so it fires one round later, after a physics
    // step has passed.
    ball->timers.set("hole_in_one", lib_object::timers().after(0, ball->guard([this](const engine::TimerEvent&) {
      ball->timers.erase("hole_in_one");
      ball->hole_in_one = true;
    })));
  })));
  sound("golf_hit");
  aiming_line->is_visible = false;
  spawn_trail(true);
  mini.debug("shot at " + std::to_string(aiming_line->rotation) + " power " + std::to_string(aiming_line->curr_index));
}

// "stop" takes the ball out of play and leaves it shrunk; any other mode puts it on the tee, ready
// for a new attempt. Normally a "stop" comes before each later "start", which is what leaves the
// body inactive while aiming.
void MinigameGolf::reset_ball(const std::string& mode) {
  if (mode == "stop") {
    // "busy" makes on_sky_touch, the stillness count and the scoring contact ignore the ball until
    // it is back on the tee.
    ball->state = "busy";
    if (ball->body) {
      ball->body->set_active(false);
      ball->body->set_type(ph::BodyType::static_body);
    }
    ui_effects::BounceParams p;
    p.name = "transition";
    p.times = {115, 75};
    p.scales = {1.25, 0.001};
    ui_effects::bounce(ball, p);
    spawn_trail(false);
    return;
  }
  attempt_lost_ = false;
  ball->hole_in_one = false;
  // The flag's timer from the last shot may still be waiting and would otherwise set the flag for
  // the new attempt before it is launched.
  ball->cancel_timer("hole_in_one");
  if (ball->body) {
    // "stop" made the body static, so it is made dynamic again and its old speed and spin cleared
    // before it is moved to the tee.
    ball->body->set_type(ph::BodyType::dynamic_body);
    ball->body->set_linear_velocity(0, 0);
    ball->body->set_angular_velocity(0);
  }
  ball->x = ball->spawn_x;
  ball->y = ball->spawn_y;
  ball->rotation = 0;
  if (ball->body) {
    ball->body->set_position(ball->x, ball->y);
    ball->body->set_rotation(0);
  }
  ui_effects::BounceParams p;
  p.name = "transition";
  p.times = {75, 115};
  p.scales = {1.25, 1};
  ui_effects::bounce(ball, p);
  spawn_trail(true);
  aim_set_position();
  play_pet("golf_01");
  // Set last, once the ball, aim line and pet are in place, because "ready" is what lets a touch
  // start the meter.
  ball->state = "ready";
}

void MinigameGolf::spawn_trail(bool on) {
  ball->cancel_timer("trail");
  if (!on) {
    // Hides the dots at once; each is still removed by its own fading transition.
    for (const auto& child : layers["front"]->children())
      if (child->name.rfind("trail_", 0) == 0) child->is_visible = false;
    return;
  }
  const double every = 2 * globals().frame_time;
  // The closing 0 makes the timer repeat until it is cancelled, with a check every second frame.
  ball->timers.set("trail", lib_object::timers().after(every, ball->guard([this](const engine::TimerEvent&) {
    auto newest = newest_trail_.lock();
    // A new dot is laid only once the ball is more than 10 units from the newest one, so a slow
    // ball does not pile them up.
    if (newest && std::hypot(newest->x - ball->x, newest->y - ball->y) <= 10) return;
    ++ball->trail_count;
    auto dot = picture(mini.img("ball"), 0.75 * kBallSize, 0.75 * kBallSize, "trail_" + std::to_string(ball->trail_count), ball->x, ball->y);
    dot->alpha = 0.75;
    // Position 0 puts the dot behind everything else in the front layer, the ball included.
    layers["front"]->insert(0, dot);
    newest_trail_ = dot;
    std::weak_ptr<d::Node> w = dot;
    // The dot's unique name is its key in the ball's transitions. When the fade ends, that entry
    // is erased and the picture removed, so finished dots do not gather.
    ball->transitions.set(dot->name, tween(dot, {{"xScale", 0.5}, {"yScale", 0.5}, {"alpha", 0}}, 2500, "inSine", [this, w] {
      if (auto gone = w.lock()) {
        if (!destroyed()) ball->transitions.erase(gone->name);
        gone->remove_self();
      }
    }));
  }), 0));
}

// ---- the aim line ----

void MinigameGolf::aim_set_position() {
  aiming_line->x = ball->spawn_x;
  aiming_line->y = ball->spawn_y;
  aiming_line->rotation = 45;
  for (int i = 1; i <= 10; ++i) aiming_line->items["dot_" + std::to_string(i)]->alpha = dot_alpha(i);
  aiming_line->curr_index = 1;
  // The swing starts from 45, halfway to 90, so the first leg is shortened to 1050 ms.
  aim_animate("rotate", 0.7 * 1500);
  aiming_line->is_visible = true;
}

// Stops the swing, the meter and the power sound before anything else. A mode other than "rotate"
// and "scale", such as "stop", does only that and leaves the angle and power as they are for shoot
// to read.
void MinigameGolf::aim_animate(const std::string& mode, std::optional<double> first_leg) {
  aiming_line->cancel_transition("swing");
  aiming_line->cancel_timer("meter");
  play_power_sound(false);
  if (mode == "rotate") {
    // 90, 0, 90, 0, ... without end, the first leg possibly shorter.
    auto leg = std::make_shared<std::function<void(double, double)>>();
    std::weak_ptr<std::function<void(double, double)>> weak_leg = leg;
    *leg = [this, weak_leg](double target, double ms) {
      auto again = weak_leg.lock();
      if (!again || destroyed()) return;
      aiming_line->transitions.set("swing", tween(aiming_line, {{"rotation", target}}, ms, "inOutSine", [again, target] {
        (*again)(target == 90 ? 0 : 90, 1500);
      }));
    };
    // The member owns the swing function, which knows itself only weakly; without this owner the
    // first call would find nothing to lock.
    swing_ = leg;
    (*leg)(90, first_leg.value_or(1500));
  } else if (mode == "scale") {
    aiming_line->meter_up = true;
    play_power_sound(true);
    aiming_line->timers.set("meter", lib_object::timers().after(100, aiming_line->guard([this](const engine::TimerEvent&) { meter_tick(); }), 0));
  }
}

// One step of the power meter, every 100 ms. It climbs from 1 to 11, spends one tick turning,
// falls back to 1 and climbs again until aim_animate stops it.
void MinigameGolf::meter_tick() {
  auto& a = *aiming_line;
  auto dot = [&](int index) { return a.items["dot_" + std::to_string(std::min(index, 10))]; };
  if (a.meter_up) {
    // At 11 the next step would pass the maximum, so this tick only turns the direction and the
    // level stays 11.
    if (a.curr_index + 1 > kMaxPower) a.meter_up = false;
    else ++a.curr_index;
    dot(a.curr_index)->alpha = 1;
  } else {
    --a.curr_index;
    if (a.curr_index < 2) {
      a.meter_up = true;
      play_power_sound(true);
    }
    // On the way down each dot goes back to its resting alpha. From 11 to 10 and from 10 to 9 the
    // dots dimmed are 10 and 9, since level 11 has no dot of its own.
    dot(a.curr_index)->alpha = dot_alpha(std::min(a.curr_index, 10));
  }
}

// Fades out the sound still held on a channel before starting another, so that two power sounds
// are not held at once.
void MinigameGolf::play_power_sound(bool on) {
  if (aiming_line->power_channel) {
    if (auto* audio = sounds::audio()) audio->fade_out(*aiming_line->power_channel, 250);
    aiming_line->power_channel.reset();
  }
  if (!on) return;
  sounds_played.push_back("golf_power");
  const int channel = sounds::play_sound("golf_power");
  // Only a positive channel is kept, so there is nothing to fade out later when none was given.
  if (channel > 0) aiming_line->power_channel = channel;
}

// ---- the star ----

void MinigameGolf::star_set_position() {
  star->x = star->spawn_x;
  star->y = star->spawn_y;
  // The bob swings between rest_y and 10 above it, so rest_y must be set before animate_star reads
  // it.
  star->rest_y = star->spawn_y;
  star->x_scale = star->y_scale = 0.001;
  ui_effects::BounceParams p;
  p.name = "transition";
  p.times = {115, 75};
  p.scales = {1.5, 1};
  ui_effects::bounce(star, p);
  star->is_visible = true;
  animate_star(true);
}

// Cancels the running bob first, so a second call restarts it instead of adding another. Each leg
// takes 1250 ms and starts the opposite one when it ends.
void MinigameGolf::animate_star(bool on) {
  star->cancel_transition("bob");
  if (!on) return;
  auto leg = std::make_shared<std::function<void(bool)>>();
  std::weak_ptr<std::function<void(bool)>> weak_leg = leg;
  *leg = [this, weak_leg](bool up) {
    auto again = weak_leg.lock();
    if (!again || destroyed()) return;
    star->transitions.set("bob", tween(star, {{"y", up ? star->rest_y - 10 : star->rest_y}}, 1250, "inOutSine",
                                       [again, up] { (*again)(!up); }));
  };
  bob_ = leg;
  (*leg)(true);
}

void MinigameGolf::pick_up() {
  // The star's visibility doubles as the mark that it is still to be had, so touching it again
  // scores nothing.
  if (!star->is_visible) return;
  animate_star(false);
  star->is_visible = false;
  auto& kit = engine::particles::Kit::global(rt());
  kit.set_position(kSparkleEmitter, star->x, star->y);
  kit.attach(kSparkleEmitter, kSparkleType, 20, 300);
  kit.start(kSparkleEmitter);
  sound("crossy_star");
  increase_score("star", star->x + 10, star->y - 10);
}

// ---- touches, frames and contacts ----

bool MinigameGolf::on_sky_touch(const engine::TouchEvent& e) {
  // A touch counts only while the ball waits on the tee; at other times it is taken and ignored.
  if (!ball || ball->state != "ready") return true;
  auto sky = items["sky"];
  bool forced = false;
  if (e.phase == engine::TouchPhase::began) {
    if (!press_time_) {
      focus_ = true;
      sky->set_focus(e.id);
      // This ends the swing, so the angle is fixed at the first press and only the power is still
      // open.
      aim_animate("scale");
      play_pet("golf_03");
      press_time_ = e.time;
      return true;
    }
    forced = true;  // a second press soon after a short one shoots at once
  } else if (e.phase == engine::TouchPhase::ended || e.phase == engine::TouchPhase::cancelled) {
    if (!focus_) return true;
    focus_ = false;
    sky->release_focus(e.id);
  } else {
    return true;
  }
  // A press at 1000 released at 1250 lasted 250 ms and shoots nothing: the meter runs on and
  // press_time_ stays set, which is how the next press is known as the second. Released at 1400,
  // the same press shoots.
  if (!forced && (!press_time_ || e.time - *press_time_ <= kPressHold)) return true;
  press_time_.reset();
  aim_animate("stop");
  ball->state = "waiting_to_shoot";
  shoot();
  play_pet("golf_05");
  show_retry_bubble(true);
  return true;
}

void MinigameGolf::frame(const engine::FrameInfo& f) {
  if (tolvy) tolvy->step(f.time_ms);
  if (!ball || ball->state != "shoot" || !ball->body) return;
  const auto v = ball->body->linear_velocity();
  // The ball counts as still only when it is slow both ways. Any faster frame sets the count back
  // to zero, so the top of a high arc does not add up to a lost ball.
  if (std::abs(v.x) < 15 && std::abs(v.y) < 10) {
    const int before = ball->still_time++;
    // Each slow frame takes a tenth off the sideways speed, which helps a creeping ball come to
    // rest.
    ball->body->set_linear_velocity(v.x * 0.9, v.y);
    // The count is compared as it was before this frame, so the attempt is lost on the 52nd slow
    // frame in a row.
    if (before > 50) life_lost();
  } else if (ball->still_time != 0) {
    ball->still_time = 0;
  }
}

void MinigameGolf::on_ball_contact(const ph::CollisionEvent& e) {
  if (e.phase != ph::Phase::began || !e.other_node) return;
  const std::string& other = e.other_node->name;
  if (other == "star") {
    pick_up();
  } else if (other == "grass") {
    // Any touch of the grass spoils the hole in one, while the star and the cup's own walls leave
    // it alone.
    ball->hole_in_one = false;
    // y grows downward, so only a ball falling faster than 50 makes the landing sound.
    if (ball->body && ball->body->linear_velocity().y > 50) sound("golf_ball_floor");
  } else if (other == "out_of_bounds") {
    if (ball->state == "shoot") life_lost();
  } else if (other == "hole") {
    // One outcome an attempt: a ball already lost, or already sunk, scores nothing more.
    if (attempt_lost_ || ball->state != "shoot") return;
    play_pet("golf_" + std::string(std::array<const char*, 3>{"08", "09", "10"}[static_cast<std::size_t>(rnd(1, 3) - 1)]));
    sound("golf_in_hole");
    show_retry_bubble(false);
    ball->state = "busy";
    // May raise the multiplier, and the bonus that follows uses the new one: on hole 3 with m = 1
    // and the default points, the hole gives 5, m becomes 2 and the hole in one gives 30.
    increase_score("hole", ball->x + 20, ball->y);
    const Delays& dl = tables().delays;
    if (ball->hole_in_one)
      timers.set("bonus_score_delay", lib_object::timers().after(dl.bonus_score_delay, guard([this](const engine::TimerEvent&) {
        timers.erase("bonus_score_delay");
        increase_score("hole_in_one", ball->x + 20, ball->y);
      })));
    timers.set("next_level_delay", lib_object::timers().after(dl.next_level_delay, guard([this](const engine::TimerEvent&) {
      timers.erase("next_level_delay");
      change_level();
    })));
  }
}

// ---- scoring, lives and holes ----

void MinigameGolf::increase_score(const std::string& kind, double x, double y) {
  // The points use the multiplier as it stands now, and an unknown kind changes nothing.
  const Tables& t = tables();
  int points = 0;
  if (kind == "star") {
    points = t.star_points * m;
  } else if (kind == "hole") {
    points = t.hole_points * m;
    // With a value of 3 the multiplier rises after holes 3, 6, 9 and so on, and plan_hole then
    // picks a harder tier with it.
    if (current_level_count % t.multiplier_every == 0) ++m;
  } else if (kind == "hole_in_one") {
    points = t.hole_in_one_points * m;
    sound("golf_hole_in_one");
    if (auto u = ui.lock()) {
      minigame_lib_ui::MinigameUi::Notice n;
      n.text = languages::get_text("mng_hole_in_one");
      n.x = x;
      n.y = y - 15;
      n.size = 12;
      n.fade = 350;
      n.distance = 18;
      n.group = layers["effects"];
      // This notice carries only the text; the points are shown by the notice below, which both
      // other kinds use as well.
      u->set_score_text(std::nullopt, n);
    }
  } else {
    return;
  }
  score += points;
  if (auto u = ui.lock()) {
    minigame_lib_ui::MinigameUi::Notice n;
    n.inc_score = points;
    n.x = x;
    n.y = y;
    n.size = 15;
    n.fade = 250;
    n.distance = 15;
    n.group = layers["effects"];
    u->set_score_text(score, n);
  }
  mini.debug(kind + " +" + std::to_string(points) + " = " + std::to_string(score));
}

void MinigameGolf::life_lost() {
  // Stillness, the bars and the retry bubble can all report the same ball. The first one wins, and
  // attempt_lost_ holds until reset_ball starts the next attempt.
  if (timers.contains("ball_stop_delay") || attempt_lost_ || lives < 1) return;
  attempt_lost_ = true;
  show_retry_bubble(false);
  play_pet("golf_11");
  // life_lost can be reached from the ball's contact callback, so the change to the body waits for
  // a timer instead of happening inside that callback.
  timers.set("ball_stop_delay", lib_object::timers().after(0, guard([this](const engine::TimerEvent&) {
    timers.erase("ball_stop_delay");
    reset_ball("stop");
  })));
  // Called with the number of lives before this loss; the count drops only afterwards.
  if (auto u = ui.lock()) u->decrease_lives(lives);
  --lives;
  timers.set("game_respawn_delay", lib_object::timers().after(tables().delays.game_respawn_delay, guard([this](const engine::TimerEvent&) {
    timers.erase("game_respawn_delay");
    // The choice is made when the delay ends: with a life left the ball returns to the tee,
    // otherwise the game is over.
    if (lives > 0) reset_ball("start");
    else death_callback();
  })));
}

void MinigameGolf::change_level() {
  const auto b = minigame_scene::screen_bounds();
  const Tables& t = tables();
  const double slide = t.delays.slide;
  // 1 and 2. The hills and rocks: one more at the right when the last ends near the edge, those
  // gone past the left edge removed; then all drift left.
  auto recycle = [&](std::vector<d::NodePtr>& list, double margin, double shift, bool hill) {
    // Runs from the end to the start, so that erasing an entry does not shift those still to be
    // looked at.
    for (std::size_t i = list.size(); i-- > 0;) {
      auto& n = list[i];
      // Taken by value because add_new_bg_hill and add_new_bg_rock push to this same list, after
      // which the reference n may no longer be valid.
      const double right = n->x + n->width() / 2;
      // The margin equals the distance the row is about to slide. A last hill ending less than 50
      // past the view's edge would leave a gap after moving 50 left, so another is added first.
      if (i + 1 == list.size() && right < b.right + margin) {
        if (hill) add_new_bg_hill(right);
        else add_new_bg_rock(right);
      } else if (right < b.left) {
        n->remove_self();
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    // Runs after the list is settled, so the newly added piece slides along with the others.
    for (auto& n : list) transitions.set("slide_" + n->name, tween(n, {{"x", n->x - shift}}, slide, "inOutQuad"));
  };
  recycle(hills, 50, 50, true);
  recycle(rocks, 100, 100, false);
  // 3. The moon.
  auto moon = items["moon"];
  transitions.set("slide_moon", tween(moon, {{"x", moon->x - 2}}, slide, "inOutQuad"));
  // 4 and 5. The ball off, the old hole's strip hidden, the wind stilled.
  reset_ball("stop");
  // Raised before create_new_level, which uses it for the hole's name, number and plan.
  ++current_level_count;
  if (hole && hole->border) hole->border->is_visible = false;
  start_wind(false);
  // 6. The new hole, built in place and moved one course width to the right.
  HolePtr old_hole = hole;
  hole = create_new_level();
  // The new hole then stands right beside the old one: column 1 takes the place a column 21 would
  // have had.
  hole->x = layout->course_width;
  // The border is already at its final x in the front layer, without the hole's shift, so during
  // the slide it would show in the wrong place. slide_ended brings it back.
  if (hole->border) hole->border->is_visible = false;
  layers["levels"]->insert(hole);
  items[hole->name] = hole;
  // 7. The frame's level is the hole's number.
  if (auto u = ui.lock()) u->increase_game_level();
  // 8 and 9. Both layers slide one course width to the left.
  transitions.set("slide_front", tween(layers["front"], {{"x", -layout->course_width}}, slide, "inOutQuad"));
  transitions.set("slide_levels", tween(layers["levels"], {{"x", -layout->course_width}}, slide, "inOutQuad",
                                        guard([this, old_hole] { slide_ended(old_hole); })));
}

// Swaps the slid layers for resting ones: layers at -570 with a hole at +570 show the same as both
// at 0, so the player sees no jump. The old hole must go first, or it would slip back into view.
void MinigameGolf::slide_ended(const HolePtr& old_hole) {
  transitions.erase("slide_front");
  transitions.erase("slide_levels");
  if (old_hole) {
    items.erase(old_hole->name);
    old_hole->destroy();
  }
  layers["front"]->x = 0;
  layers["levels"]->x = 0;
  hole->x = 0;
  if (hole->border) hole->border->is_visible = true;
  star_set_position();
  pet_hop_in();
}

// Brings the pet in from beyond the left edge and starts the next attempt when it lands. Without a
// pet the ball is set up at once.
void MinigameGolf::pet_hop_in() {
  if (!tolvy) return reset_ball("start");
  const auto b = minigame_scene::screen_bounds();
  const double ground = ball->spawn_y;
  tolvy->x = b.left - 50;
  tolvy->y = ground;
  // The walk takes 425 ms and the hop 250 + 250 ms, so the pet has reached its place before it
  // lands.
  transitions.set("pet_walk", tween(tolvy, {{"x", b.cx + layout->pet_offset_x}}, 0.85 * 500, "inOutSine"));
  transitions.set("pet_hop", tween(tolvy, {{"y", ground - 30}}, 250, "outQuad", guard([this, ground] {
    transitions.set("pet_hop", tween(tolvy, {{"y", ground}}, 250, "outBack", guard([this] {
      transitions.erase("pet_hop");
      reset_ball("start");
    })));
  })));
}

// The bubble is made on first use and hangs on the pet, so it follows the pet about. Each call
// removes the old listener and transition before adding new ones, so there is never more than one
// of either.
void MinigameGolf::show_retry_bubble(bool on) {
  if (!tolvy) return;
  if (!retry_bubble) {
    auto bubble = picture(mini.img("golf"), 55, 46, "retry_bubble", 15, -40);
    bubble->anchor_x = 0;
    bubble->anchor_y = 1;
    bubble->x_scale = bubble->y_scale = 0.0001;
    tolvy->insert(bubble);
    retry_bubble = bubble;
  }
  if (bubble_listener_) retry_bubble->remove_touch_listener(bubble_listener_);
  bubble_listener_ = 0;
  cancel_transition("retry_bubble");
  bubble_on_ = on;
  if (on) {
    std::weak_ptr<d::Node> self = weak_from_this();
    bubble_listener_ = retry_bubble->add_touch_listener([this, self](const engine::TouchEvent& e) {
      auto alive = self.lock();
      if (!alive || destroyed()) return false;
      // Touching the bubble gives up the ball in play, at the price of a life.
      if (e.phase == engine::TouchPhase::began && bubble_on_) life_lost();
      return true;
    });
    // Pops up only after retry_bubble_wait, so a normal shot can finish first.
    transitions.set("retry_bubble", tween(retry_bubble, {{"xScale", 1}, {"yScale", 1}}, 1250, "outElastic", nullptr,
                                          tables().delays.retry_bubble_wait));
  } else {
    transitions.set("retry_bubble", tween(retry_bubble, {{"xScale", 0.0001}, {"yScale", 0.0001}}, 350, "inBack"));
  }
}

// ---- the frame's calls ----

void MinigameGolf::pause_callback() {
  mini.toggle_pause(*this, paused, {.world = true, .listen = [this](bool on) { listen(on); }});
}

void MinigameGolf::death_callback() {
  // pause_callback toggles, so calling it on a game already paused would set it running again.
  if (!paused) pause_callback();
  if (auto u = ui.lock()) u->death_controller();
}

void MinigameGolf::continue_callback() {
  // With a life left there is nothing to continue, which also makes a second call harmless.
  if (lives >= 1) return;
  if (paused) pause_callback();
  lives = 1;
  reset_ball("start");
}

// Stops the frame handler, touches and sound before the nodes go, so none of them calls into a
// game being taken apart.
void MinigameGolf::destroy() {
  if (destroyed()) return;
  listen(false);
  if (touch_listener_)
    if (auto it = items.find("sky"); it != items.end()) it->second->remove_touch_listener(touch_listener_);
  play_power_sound(false);
  // The effects went with the scene's clean-up, which removes every type and emitter once.
  if (hole) hole->destroy();
  // During a slide the hole just left is still in items beside the new one, so both have to be
  // destroyed.
  for (auto& [key, item] : items)
    if (auto h = std::dynamic_pointer_cast<Hole>(item)) h->destroy();
  swing_.reset();
  bob_.reset();
  LibObject::destroy();
  // The ball and star hold their bodies themselves, so these are let go once the base class has
  // finished its own clean-up.
  if (ball) ball->body.reset();
  if (star) star->body.reset();
}

MinigameGolfPtr new_minigame_golf() {
  // The object must belong to a shared_ptr before create runs, because build calls weak_from_this
  // and shared_from_this. That is why this work is not done in the constructor.
  auto g = std::make_shared<MinigameGolf>();
  g->create();
  return g;
}

// ---- the scene ----

void register_scene(engine::scene::SceneManager& composer) {
  // The scene's row runs the physics world at 30 units a metre from create to destroy.
  composer.register_scene(kScene, [] {
    return std::make_shared<minigame_scene::SimpleGameScene<MinigameGolf>>(
        "mng_bg_music", [] { return new_minigame_golf(); }, [] { return tables().error; }, kPrefix);
  });
}

}  // namespace game::minigame_golf
