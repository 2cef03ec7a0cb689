/*
 * Runs a one-button game in which a two-coloured bird circles a globe and must wear the colour of
 * each seed it reaches. Numbers are read from a JSON table into a state that every new game
 * copies; small rule functions take their random draws as arguments and decide slots, colours,
 * combo and points. The frame loop turns the bird, spawns seeds ahead of it and pops those it
 * reaches, and a pop either scores or costs a life. Touches swap the colour, while pause, death
 * and continue switch the flight flag. Timers and tweens are tied to their owners' lives, and
 * create must run on an object already held by a shared pointer.
 */
#include "game/minigames/globe_trotters/globe_trotters.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/stage.hpp"
#include "game/character/lib_object_spine.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/tween.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_globe_trotters {

using engine::display::Image;
using Json = nlohmann::json;
namespace sk = engine::skeleton;

namespace {
constexpr const char* kScene = "minigame_globe_trotters";
constexpr const char* kPrefix = "MINIGAME GLOBE TROTTER";
constexpr const char* kTable = "data/minigames/minigame_globe_trotters.json";
constexpr const char* kImages = "images/minigames/minigame_globe_trotters/";
constexpr const char* kBirdImages = "images/minigames/minigame_globe_trotters/bird/";
constexpr const char* kBirdDocument = "images/minigames/minigame_globe_trotters/bird/bird_skeleton";
// Distances from the globe's centre. Bird and seeds sit at these x offsets inside groups centred
// on the globe, so turning a group carries its content around the rim.
constexpr double kBirdRadius = 76, kSeedRadius = 90;

constexpr minigame_scene::Kit mini{kPrefix, kImages};
int rnd(int a, int b) { return static_cast<int>(rt().random()(a, b)); }
using minigame_scene::tween;

double number(const Json& j, const char* key, double fallback, std::string& error) {
  return table_number(j, key, fallback, error, std::string(kTable) + ": ");
}

// The scene the game stands in, when it is the current one.
minigame_scene::MinigameScene* own_scene(const lib_object::LibObject* game) {
  // Null whenever another scene is current or the current scene holds a different game object, so
  // callers need a fallback: factor uses 1 and the score notice uses plain content coordinates.
  auto* composer = globals().composer;
  auto* s = composer ? dynamic_cast<minigame_scene::MinigameScene*>(composer->current()) : nullptr;
  return s && s->game().object.get() == game ? s : nullptr;
}
}  // namespace

// Reading goes on after a bad value, with the fallback in its place, and the error text travels
// with the result. The scene registration below passes that text on, so a caller should look at it
// before relying on the numbers.
Tables read_tables(const Json& doc) {
  Tables t;
  std::string& e = t.error;
  if (!doc.is_object()) {
    e = std::string(kTable) + ": missing or not an object";
    return t;
  }
  const Json st = doc.value("state", Json::object());
  State& s = t.state;
  s.lives = static_cast<int>(number(st, "lives", 3, e));
  s.score = number(st, "score", 0, e);
  s.speed = number(st, "speed", 1, e);
  s.seed_gap = number(st, "seed_gap", 50, e);
  s.combo_points = number(st, "combo_points", 5, e);
  s.eaten = static_cast<int>(number(st, "eaten", 0, e));
  s.seeds_made = static_cast<int>(number(st, "seeds_made", 0, e));
  // Both angles start far behind the bird, which begins at -90. With the fallback speed of 1 and a
  // frame factor of 1, the first flying frame stands at -89, which is 271 degrees past the last
  // check and well over a gap of 50, so a slot comes up at once.
  s.last_spawn_angle = number(st, "last_spawn_angle", -360, e);
  s.last_check_angle = number(st, "last_check_angle", -360, e);
  s.spawn_run = static_cast<int>(number(st, "spawn_run", 0, e));
  s.last_colour = static_cast<int>(number(st, "last_colour", 0, e));
  s.colour_run = static_cast<int>(number(st, "colour_run", 0, e));
  s.paused = st.value("paused", false);
  s.flying = st.value("flying", false);
  const Json c = doc.value("constants", Json::object());
  t.speed_step = number(c, "speed_step", t.speed_step, e);
  t.speed_max = number(c, "speed_max", t.speed_max, e);
  t.gap_step = number(c, "gap_step", t.gap_step, e);
  t.gap_min = number(c, "gap_min", t.gap_min, e);
  t.forced_spawn_gaps = number(c, "forced_spawn_gaps", t.forced_spawn_gaps, e);
  t.spawn_run_always = static_cast<int>(number(c, "spawn_run_always", 3, e));
  t.spawn_run_chance_end = static_cast<int>(number(c, "spawn_run_chance_end", 8, e));
  for (const auto& k : doc.value("clouds", Json::array())) {
    CloudKind kind;
    kind.kind = utils::text_field(k, "kind");
    kind.count = static_cast<int>(number(k, "count", 0, e));
    const std::string anchor = utils::text_field(k, "anchor");
    kind.anchor_y = anchor == "bottom" ? 1 : 0.5;
    for (const auto& i : k.value("images", Json::array()))
      kind.images.push_back({utils::text_field(i, "image"), number(i, "width", 0, e), number(i, "height", 0, e)});
    // load_clouds divides by the count and draws from the image list, so a kind with neither is
    // dropped here. An earlier error is kept, since the first fault is the most useful one.
    if ((kind.kind != "low" && kind.kind != "high") || kind.count < 1 || kind.images.empty()) {
      if (e.empty()) e = std::string(kTable) + ": a cloud kind needs low or high, a count and images";
      continue;
    }
    // A bad image records an error but does not drop its kind.
    for (const auto& i : kind.images)
      if ((i.image.empty() || i.width <= 0 || i.height <= 0) && e.empty())
        e = std::string(kTable) + ": a cloud image of " + kind.kind + " has no file or size";
    t.clouds.push_back(kind);
  }
  if (t.clouds.size() != 2 && e.empty()) e = std::string(kTable) + ": clouds need the low and the high kind";
  const Json im = doc.value("images", Json::object());
  t.sky_height = number(im, "sky_height", 360, e);
  t.globe_size = number(im, "globe", 155, e);
  t.seed_size = number(im, "seed", 20, e);
  return t;
}

const Tables& tables() {
  return minigame_scene::cached_tables<Tables>(kTable, kPrefix, [](const Json& doc) { return read_tables(doc); });
}

// ---- the rules ----

bool colours_allowed(int a, int b) {
  // The barred pairs hold in either order: 2 with 3 and 1 with 7. A colour never goes with itself,
  // otherwise a touch would change nothing.
  if (a == b) return false;
  auto pair = [&](int x, int y) { return (a == x && b == y) || (a == y && b == x); };
  return !pair(2, 3) && !pair(1, 7);
}

int second_colour(int own, const std::function<int()>& draw) {
  // Some colour always suits: at most a handful of draws in practice, bounded all the same.
  for (int i = 0; i < 1000; ++i) {
    const int c = draw();
    if (colours_allowed(own, c)) return c;
  }
  // Reached when a thousand draws brought nothing suitable. The lowest allowed colour wins: for 7
  // that is 2, because 1 is barred beside it.
  for (int c = 1; c <= 8; ++c)
    if (colours_allowed(own, c)) return c;
  return own == 1 ? 2 : 1;
}

// The rules run from the strongest down, and the random draw is used by the last alone. First, a
// seed is forced once the bird is forced_spawn_gaps gaps past the last spawn. Then early play with
// a short colour run, and then a short spawn run, give one for sure. With the fallbacks 3 and 8,
// runs of 3 to 7 are left to chance and from 8 on the slot stays empty. An empty slot makes the
// game loop reset both runs, so the next slot is filled again.
bool slot_gets_seed(const Tables& t, const State& s, double bird_rotation, const std::function<int()>& draw) {
  if (s.last_spawn_angle + t.forced_spawn_gaps * s.seed_gap < bird_rotation) return true;
  if (s.colour_run < 2 && s.eaten < 50) return true;
  if (s.spawn_run < t.spawn_run_always) return true;
  // With draws from 1 to 100 this is true for 74 of them.
  return s.spawn_run < t.spawn_run_chance_end && draw() < 75;
}

int spawn_colour(State& s, int own, int second, const std::function<bool()>& coin, const std::function<int()>& draw) {
  // The more seeds eaten, the shorter a colour is sure to repeat. At 20 eaten the limit is 3:
  // after a run of 1 or 2 the last colour comes again, and from a run of 3 the coin decides.
  const int limit = s.eaten < 15 ? 4 : s.eaten < 35 ? 3 : s.eaten < 60 ? 2 : 1;
  // The coin's answer stands just when the run has reached the limit; the branches below replace
  // it otherwise.
  int colour = coin() ? own : second;
  // After an empty slot the run is 0 and 89 draws of 100 change the colour. The remaining ones
  // fall through to the next branch and repeat the last colour.
  if (s.colour_run == 0 && draw() < 90) {
    // The other colour than the last; with none yet, the bird's own.
    colour = s.last_colour == own ? second : own;
  } else if (s.colour_run < limit) {
    colour = s.last_colour;
  }
  // The run may grow past the limit when the coin picks the same colour again; the coin is then
  // asked at the next seed too.
  if (colour == s.last_colour) {
    ++s.colour_run;
  } else {
    s.colour_run = 1;
    s.last_colour = colour;
  }
  // Colour 0 means that none has been spawned yet. It must not leave this function, because the
  // colour names the seed's picture and its burst sequence.
  if (colour == 0) colour = coin() ? own : second;
  return colour;
}

// A seed one gap after the last eaten one raises the combo by 1/3, or by 1 in all when its colour
// differs. After a longer way the part above 5 shrinks by a fifth for each 25 degrees begun: a
// combo of 8, a gap of 50 and a way of 100 degrees give 5 + 3 * (5 - 4) / 5 = 5.6. From 125
// degrees the factor is zero or less, and the floor of 5 holds.
double combo_after(double combo, double seed_gap, double rotation, double last_rotation, int colour, int last_colour) {
  if (std::lround((rotation - last_rotation) / seed_gap) == 1) {
    combo += 1.0 / 3;
    if (last_colour != colour) combo += 2.0 / 3;
    return combo;
  }
  combo = 5 + (combo - 5) * (5 + std::floor((last_rotation - rotation) / 25)) / 5;
  return std::max(5.0, combo);
}

// Rounds to the nearest whole number after a bonus that grows with the seeds eaten: a combo of 8
// at 200 eaten is 8 * 1.1 = 8.8, which scores 9.
int seed_points(double combo, int eaten) { return static_cast<int>(std::floor(combo * (1 + eaten / 2000.0) + 0.5)); }

int collect_sound(const std::deque<int>& recent, const std::function<int()>& draw) {
  int k = draw();
  // Draws again at most ten times while the sound is among the recent ones; after that a repeat is
  // accepted, so the loop ends whatever draw returns.
  for (int i = 1; i < 11 && std::find(recent.begin(), recent.end(), k) != recent.end(); ++i) k = draw();
  return k;
}

int own_colour(const Json& entry) {
  if (entry.is_null()) return 1;
  if (entry.is_number_integer() && entry.get<long long>() >= 1 && entry.get<long long>() <= 8)
    return static_cast<int>(entry.get<long long>());
  if (entry.is_number_float()) {
    const double v = entry.get<double>();
    if (v >= 1 && v <= 8 && v == std::floor(v)) return static_cast<int>(v);
  }
  engine::log::always(kPrefix, "the living room's bird " + entry.dump() + " is not a colour 1 to 8, colour 1");
  return 1;
}

// ---- the bird ----

std::string bird_image(const std::string& name, int color) {
  // The order of the tests matters, since a name such as "3/body" fits both the body rule and the
  // slash rule. For colour 5, "3/body" gives "5/body.png", "3/wing" keeps its folder as
  // "3/wing.png", and a plain "wing" becomes "5/wing.png". The legs and open eyes come from folder
  // 0 for all colours.
  const std::string c = std::to_string(color);
  if (name == "legs" || name == "eyes_on") return std::string(kBirdImages) + "0/" + name + ".png";
  if (name.size() >= 6 && name.compare(1, 5, "/body") == 0) return std::string(kBirdImages) + c + "/body.png";
  if (name.size() > 1 && name[1] == '/') return std::string(kBirdImages) + name + ".png";
  return std::string(kBirdImages) + c + "/" + name + ".png";
}

void Bird::setAnimation(const std::string& clip, bool loop) {
  if (state) state->set_animation(0, clip, loop);
}

void Bird::addAnimation(const std::string& clip, bool loop) {
  if (state) state->add_animation(0, clip, loop);
}

void Bird::update(double seconds) {
  // The clip's time moves first, then its pose goes onto the bones, and then the bones' world
  // positions are worked out from that pose. A bird without a skeleton has nothing to pose and is
  // left alone.
  if (!state || !skeleton) return;
  state->update(seconds);
  state->apply(*skeleton);
  skeleton->update_world_transform();
}

void Bird::changeSkin() {
  // The colour changes even without a skeleton, because seeds are judged by this field and not by
  // the skin.
  color = color == own ? second : own;
  if (skeleton) {
    skeleton->set_skin(std::to_string(color));
  }
  // Poses the new skin at once without moving the clip on, so the change shows without waiting for
  // the next skeleton step.
  update(0);
}

std::string Bird::clip() const {
  if (!state) return "";
  auto entry = state->current(0);
  return entry && entry->animation() ? entry->animation()->name : "";
}

BirdPtr new_bird(int color, int second) {
  auto b = std::make_shared<Bird>();
  b->name = "bird";
  b->own = b->color = color;
  b->second = second;
  sk::SkeletonDataPtr data;
  if (auto doc = lib_object_spine::data_module(kBirdDocument)) data = sk::SkeletonData::read(*doc, 0.25);
  // The bird is returned all the same, with neither skeleton nor state. Its other methods test for
  // them, so the game still runs and judges colours.
  if (!data) {
    mini.debug("ERROR - the bird has no skeleton");
    return b;
  }
  // The bird owns the skeleton and the skeleton keeps this callback; a shared pointer in it would
  // make a circle that never frees the bird. The colour is read when a picture is made, so it has
  // to be set before the skeleton is built.
  std::weak_ptr<Bird> wb = b;
  b->skeleton = std::make_shared<sk::Skeleton>(data, kBirdImages, [wb](const sk::Slot&, const sk::RegionAttachment& a) {
    auto me = wb.lock();
    return std::make_shared<Image>(bird_image(a.image_name(), me ? me->color : 1), a.width, a.height);
  });
  b->skeleton->group()->name = "bird_skeleton";
  b->insert(b->skeleton->group());
  // The skin goes on before the setup pose, which takes the slots' attachments from the current
  // skin.
  b->skeleton->set_skin(std::to_string(color));
  b->skeleton->set_to_setup_pose();
  b->state = std::make_shared<sk::AnimationState>(data);
  b->update(0);
  return b;
}

// ---- the seeds ----

void Seed::create() {
  // Two nested nodes share the work: the outer one stands at the globe's centre and its rotation
  // gives the place on the rim, while the inner group's x is the distance outward. Tweens of x
  // therefore move a seed in and out at whatever angle it has.
  const Tables& t = tables();
  seed = std::make_shared<engine::display::Group>();
  seed->name = "seed";
  seed->x = kSeedRadius;
  insert(seed);
  image = std::make_shared<Image>(std::string(kImages) + "seed_1.png", t.seed_size, t.seed_size);
  image->name = "seed_image";
  image->rotation = 60;
  image->x_scale = image->y_scale = 0.9;
  seed->insert(image);
  Json sequences = Json::array();
  // Five sheet frames per colour, in colour order: colour 3 starts at 5 * 3 - 4 = 11 and runs to
  // 15. The sequence is named by the colour number, which pop uses to choose it.
  for (int k = 1; k <= 8; ++k)
    sequences.push_back({{"name", std::to_string(k)}, {"start", 5 * k - 4}, {"count", 5}, {"time", 325}, {"loopCount", 1}});
  auto sheet = engine::display::ImageSheet::make(std::string(kImages) + "seed_particles.png",
                                                 sprite_sheets_def::getBubblesSheetDataOld());
  burst = std::make_shared<engine::display::Sprite>(sheet, sequences);
  burst->name = "burst";
  burst->x = kSeedRadius;
  burst->is_visible = false;
  insert(burst);
  items["burst"] = burst;
}

void Seed::spawn(MinigameGlobeTrotter& game) {
  const int c = spawn_colour(game.s, game.own, game.second, [] { return rnd(1, 2) == 1; }, [] { return rnd(1, 100); });
  color = c;
  poped = false;
  is_visible = true;
  image->file = std::string(kImages) + "seed_" + std::to_string(c) + ".png";
  // The seed appears 120 degrees ahead of the bird in its flying direction.
  rotation = game.bird_rotation() + 120;
  // Seeds are reused, so tweens still running from the earlier life are stopped before the values
  // are reset; otherwise they could write over the new ones.
  lib_object::cancel_owned(*seed);
  seed->x = 75;
  seed->x_scale = seed->y_scale = 0.0001;
  seed->alpha = 0.5;
  std::weak_ptr<Node> w = weak_from_this();
  // The seed grows outward from the rim and then starts its endless bounce, unless it was popped
  // or destroyed meanwhile. The callback holds it weakly, so the tween does not keep a removed
  // seed alive.
  tween(seed, {{"x", kSeedRadius}, {"xScale", 1}, {"yScale", 1}, {"alpha", 1}}, 250, "inSine", [w] {
    if (auto me = std::static_pointer_cast<Seed>(w.lock()); me && !me->destroyed() && !me->poped) me->bounce();
  });
}

void Seed::bounce() {
  // Out, back, in and squashed, back: without end, held on the inner group so that a pause of
  // the game leaves it playing.
  struct Step {
    double x, sx, sy;
  };
  static const Step steps[] = {{93, 1, 1}, {kSeedRadius, 1, 1}, {85, 0.8, 1.15}, {kSeedRadius, 1, 1}};
  // The step function refers to itself weakly and is held by bounce_step_ and by the completion of
  // the tween under way. Capturing itself strongly would be a circle that is never freed.
  auto step = std::make_shared<std::function<void(int)>>();
  std::weak_ptr<Node> w = weak_from_this();
  *step = [w, ws = std::weak_ptr<std::function<void(int)>>(step)](int i) {
    auto me = std::static_pointer_cast<Seed>(w.lock());
    auto next = ws.lock();
    // Ends the chain when the seed is popped or gone, as no further tween is started.
    if (!me || me->destroyed() || me->poped || !next) return;
    const Step& s = steps[i % 4];
    tween(me->seed, {{"x", s.x}, {"xScale", s.sx}, {"yScale", s.sy}}, 200, "inOutSine", [next, i] { (*next)(i + 1); });
  };
  bounce_step_ = step;
  (*step)(0);
}

void Seed::pop(MinigameGlobeTrotter& game) {
  // Set before all else: it stops the bounce chain and keeps the game loop from popping this seed
  // again while its burst is still showing.
  poped = true;
  bounce_step_.reset();
  lib_object::cancel_owned(*seed);
  tween(seed, {{"alpha", 0}}, 100, "outSine");
  burst->is_visible = true;
  burst->alpha = 1;
  burst->x_scale = burst->y_scale = 1;
  burst->set_sequence(std::to_string(color));
  burst->play();
  auto w = std::static_pointer_cast<Seed>(shared_from_this());
  std::weak_ptr<Seed> ws = w;
  // The burst waits 200 ms and fades for 150. The whole seed is hidden at the end, and being
  // hidden is what marks it as free for spawn_seed.
  transitions.set("burst", tween(burst, {{"xScale", 1.2}, {"yScale", 1.2}, {"alpha", 0}}, 150, "outSine",
                                 [ws] {
                                   if (auto me = ws.lock(); me && !me->destroyed()) me->is_visible = false;
                                 },
                                 200));
  auto* bird = game.bird.get();
  // The bird's colour at this very moment decides; a change that comes one frame later does not
  // count.
  if (bird && color == bird->color) {
    // Eaten.
    const int k = collect_sound(game.recent_sounds, [] { return rnd(1, 7); });
    game.recent_sounds.push_front(k);
    while (game.recent_sounds.size() > 3) game.recent_sounds.pop_back();
    sounds::play_sound("globe_collect_0" + std::to_string(k));
    bird->setAnimation("collect", false);
    bird->addAnimation("idle", true);
    // Counted before the points are worked out below, so the bonus includes this seed.
    ++game.s.eaten;
    if (auto text = std::dynamic_pointer_cast<engine::display::Text>(game.items["text"])) {
      text->text = std::to_string(game.s.eaten);
      const double globe_w = game.items["globe"] ? game.items["globe"]->width() : tables().globe_size;
      double fit = 1;
      // A counter wider than 85% of the globe is shrunk to 80% of it. With a globe of 155 the
      // limit is 131.75, and a text 200 wide gets 124 / 200 = 0.62. The bounce then plays around
      // this scale and ends on it.
      if (text->width() > 0.85 * globe_w) fit = 0.8 * globe_w / text->width();
      text->x_scale = text->y_scale = fit;
      ui_effects::BounceParams p;
      p.times = {200, 160};
      p.scales = {1.1 * fit, fit};
      ui_effects::bounce(text, p);
    }
    if (auto last = game.last_eaten.lock())
      game.s.combo_points = combo_after(game.s.combo_points, game.s.seed_gap, rotation, game.last_eaten_rotation, color,
                                        game.last_eaten_colour);
    // The combo above needs the previous seed's values, so these are replaced after it. Angle and
    // colour are kept apart from the seed itself, because a reused seed changes both.
    game.last_eaten = w;
    game.last_eaten_rotation = rotation;
    game.last_eaten_colour = color;
    const int points = seed_points(game.s.combo_points, game.s.eaten);
    game.s.score += points;
    if (auto u = game.ui.lock()) {
      minigame_lib_ui::MinigameUi::Notice n;
      n.inc_score = points;
      n.group = u->effects_group;
      double cx = 0, cy = 0;
      // The seed moves in the game's own view, so its place goes through the scene's conversion
      // when there is one, as the notice is drawn in the frame's group.
      if (auto* scene = own_scene(&game)) scene->to_content(*seed, 0, 0, cx, cy);
      else seed->local_to_content(0, 0, cx, cy);
      n.x = cx;
      n.y = cy;
      n.size = 15;
      n.fade = 125;
      n.distance = 10;
      u->set_score_text(game.s.score, n);
    }
    return;
  }
  // The wrong colour.
  sounds::play_sound("globe_fail");
  if (bird) {
    bird->setAnimation("end", false);
    // An earlier angry sound still waiting is dropped, so two quick mistakes do not play it twice.
    // The guard ties the callback to the bird's life, which makes the plain pointer usable inside
    // it.
    bird->cancel_timer("angry");
    bird->timers.set("angry", lib_object::timers().after(900, bird->guard([bird](const engine::TimerEvent&) {
                                                            bird->timers.erase("angry");
                                                            sounds::play_sound("globe_angry");
                                                          })));
  }
  game.lose_life();
}

// ---- the game ----

MinigameGlobeTrotter::MinigameGlobeTrotter() { name = kScene; }

double MinigameGlobeTrotter::bird_rotation() const { return bird_group ? bird_group->rotation : 0; }

double MinigameGlobeTrotter::factor() {
  if (auto* scene = own_scene(this)) return scene->frame_factor();
  return 1;
}

void MinigameGlobeTrotter::create() {
  const Tables& t = tables();
  // A copy, so that this game's changes never reach the cached table and the next game begins from
  // the same numbers.
  s = t.state;
  const auto b = minigame_scene::view_bounds(false);
  // 1. The layers and the clouds.
  for (const char* l : {"back", "clouds", "game", "seeds", "front"}) add_layer(l)->name = l;
  layers["clouds"]->alpha = 0.4;
  load_clouds();
  // 2. The two skies, each turned at random.
  const int k = rnd(1, 2);
  for (int i = 1; i <= 2; ++i) {
    // The two skies always show different pictures: with k = 2 the lower one gets bg_2 and the
    // upper one bg_1. The second is inserted later and covers the first, which is why start_sky
    // has to fade just that one.
    const int n = i == 1 ? k : 3 - k;
    auto sky = std::make_shared<Image>(std::string(kImages) + "bg_" + std::to_string(n) + ".png", b.W, t.sky_height);
    const std::string key = "bg" + std::to_string(i);
    sky->name = key;
    sky->x = b.cx;
    sky->y = b.cy;
    sky->rotation = rnd(1, 2) == 1 ? 0 : 180;
    layers["back"]->insert(sky);
    items[key] = sky;
  }
  // 3. The globe, and 4. its counter.
  auto globe = std::make_shared<Image>(std::string(kImages) + "globe.png", t.globe_size, t.globe_size);
  globe->name = "globe";
  globe->x = b.cx;
  globe->y = b.cy;
  layers["game"]->insert(globe);
  items["globe"] = globe;
  auto text = std::make_shared<engine::display::Text>("0", utils::text_field(globals().curr_lang, "font_name"), 65);
  text->name = "text";
  text->x = b.cx;
  text->y = b.cy;
  text->is_visible = false;
  text->x_scale = text->y_scale = 0.0001;
  layers["game"]->insert(text);
  items["text"] = text;
  // 5. The colours.
  const Json& data = lib_stats::state().data;
  Json entry;
  // Saved data may lack any of these levels or hold another type there, so each one is tested
  // before the next is opened. A null entry then leads to colour 1.
  if (data.is_object() && data.contains("rooms") && data["rooms"].is_object() && data["rooms"].contains("livingroom") &&
      data["rooms"]["livingroom"].is_object())
    entry = data["rooms"]["livingroom"].value("bird", Json());
  own = own_colour(entry);
  second = second_colour(own, [] { return rnd(1, 8); });
  // 6. The bird at the top of the globe, to fly clockwise.
  bird_group = add_group("bird", "game");
  bird_group->name = "bird";
  bird_group->x = b.cx;
  bird_group->y = b.cy;
  // The bird sits to the right of its group's centre, so turning the group by -90 puts it at the
  // top; its own 90 degrees set it upright again.
  bird_group->rotation = -90;
  bird = new_bird(own, second);
  bird->x = kBirdRadius;
  bird->rotation = 90;
  bird_group->insert(bird);
  items["bird"] = bird;
  bird->setAnimation("idle", true);
  // 7. The skeleton's own frame step, by the clock.
  skeleton_stamp_ = rt().clock().now_ms();
  std::weak_ptr<Node> self = weak_from_this();
  // The animation has a listener of its own, so clips play on while the bird waits and does not
  // fly.
  minigame_scene::listen_frame(*this, skeleton_listener_, true, [this](const engine::FrameInfo&) { skeleton_step(); });
  // 8. The touch area, taking no touches yet.
  auto area = std::make_shared<engine::display::Rect>(b.W, b.H);
  area->name = "touch";
  area->x = b.cx;
  area->y = b.cy;
  area->is_visible = false;
  // Touches stay off until fly_in has ended; its completion turns this on.
  area->is_hit_testable = false;
  // Locking the weak pointer keeps the game alive for the length of the touch, even if handling it
  // leads to the game's removal.
  area->add_touch_listener([this, self](const engine::TouchEvent& e) {
    auto alive = self.lock();
    if (!alive || destroyed()) return true;
    return touch(e);
  });
  layers["front"]->insert(area);
  items["touch"] = area;
  // The skies span the view and the touch area covers it in any shape the window takes; they,
  // the globe, its counter and the bird stay at the view's middle.
  window_edges::Objects spread;
  spread.spanning = {items["bg1"], items["bg2"]};
  spread.covering = {area};
  spread.middle = {items["bg1"], items["bg2"], globe, text, bird_group, area};
  window_edges::keep(shared_from_this(), std::move(spread));
  // 9. The sky turns slowly from one to the other.
  start_sky();
  // 10. The wings.
  const int ch = sounds::play_sound("globe_wing_flap");
  // The sound begins silent and swells over 250 ms. Without a channel or an audio engine there is
  // nothing to fade.
  if (ch > 0)
    if (auto* a = sounds::audio()) {
      a->set_volume(ch, 0);
      a->fade_to(ch, 1, 250);
    }
  // 11. The counter grows in, then bounces.
  transitions.set("text_in", tween(text, {{"xScale", 1}, {"yScale", 1}, {"alpha", 1}}, 350, "inSine",
                                   guard([this] {
                                     transitions.erase("text_in");
                                     ui_effects::BounceParams p;
                                     p.times = {100, 80, 100, 80};
                                     p.scales = {1.05, 1, 1.05, 1};
                                     ui_effects::bounce(items["text"], p);
                                   }),
                                   500));
  text->alpha = 0;
  text->is_visible = true;
  // 12. The bird comes in from the left.
  bird->x_scale = bird->y_scale = 0.8;
  // The group was built at the middle and now moves to the left edge, 50 above the middle, where
  // fly_in picks it up.
  bird_group->x = b.left;
  bird_group->y = b.cy - 50;
  bird->addAnimation("fly", true);
  // 13. The game loop.
  listen_frames(true);
  // 14. The bird waits for a touch once it is in.
  bird->dead = true;
  // 15. The fly-in.
  fly_in();
  // 16.
  paused = s.paused = false;
  mini.debug("created, colours " + std::to_string(own) + " and " + std::to_string(second));
}

void MinigameGlobeTrotter::fly_in() {
  bird->transitions.set("grow", tween(bird, {{"xScale", 1.2}, {"yScale", 1.2}}, 1000, "inSine"));
  // The flight goes to the view's middle, measured from it as the bird flies: it ends there also
  // when the window takes another shape on the way.
  auto to_middle = [this](bool across, const std::string& easing, std::function<void()> done) {
    using engine::tween::Field;
    auto middle = [across] {
      const auto b = minigame_scene::view_bounds(false);
      return across ? b.cx : b.cy;
    };
    // The tween ends quietly once the group is gone, so the plain pointer is read only while it lives.
    engine::display::Node* n = bird_group.get();
    // The tweened value is the distance from the middle, driven to 0, and the middle is asked for
    // anew at each read and write. If the bird is 100 to the left when the middle moves from 240
    // to 300, it continues at 200 and still ends in the centre.
    Field f{[n, across, middle] { return (across ? n->x : n->y) - middle(); },
            [n, across, middle](double v) { (across ? n->x : n->y) = v + middle(); }, 0};
    engine::tween::Params p(1000, easing);
    p.on_complete = std::move(done);
    return lib_object::tweens().to(engine::tween::FieldTarget{{f}, bird_group.get(), std::weak_ptr<const void>(bird_group)}, p);
  };
  transitions.set("bird_y", to_middle(false, "inSine", {}));
  // Both tweens last 1000 ms, so this one completion clears the pair. Opening the touch area here
  // lets the player start the flight once the bird has arrived.
  transitions.set("bird_x", to_middle(true, "outSine", guard([this] {
                                        transitions.erase("bird_x");
                                        transitions.erase("bird_y");
                                        if (bird) bird->setAnimation("idle", true);
                                        if (auto t = items["touch"]) t->is_hit_testable = true;
                                      })));
}

void MinigameGlobeTrotter::start_sky() {
  auto sky = items["bg2"];
  if (!sky) return;
  auto step = std::make_shared<std::function<void(bool)>>();
  *step = [this, sky, ws = std::weak_ptr<std::function<void(bool)>>(step)](bool out) {
    auto next = ws.lock();
    if (!next || destroyed()) return;
    // The first pass fades the upper sky out over a minute, and the completion starts the opposite
    // pass, for as long as the game holds the step function.
    transitions.set("sky", tween(sky, {{"alpha", out ? 0.0 : 1.0}}, 60000, out ? "outSine" : "inSine",
                                 guard([next, out] { (*next)(!out); })));
  };
  sky_step_ = step;
  (*step)(true);
}

void MinigameGlobeTrotter::load_clouds() {
  const Tables& t = tables();
  const auto b = minigame_scene::view_bounds(false);
  cloud_direction = rnd(1, 2) == 1 ? 1 : -1;
  clouds.clear();
  int made = 0;
  for (const auto& kind : t.clouds) {
    // The clouds are spread over the view plus 150 on both sides, the same limits at which the
    // game loop wraps them. A view 500 wide with 4 clouds of a kind gives a spacing of 200, from
    // 150 left of the view onward.
    const double spacing = (b.W + 300) / kind.count;
    for (int i = 1; i <= kind.count; ++i) {
      const CloudImage& im = kind.images[static_cast<std::size_t>(rnd(1, static_cast<int>(kind.images.size())) - 1)];
      auto cloud = std::make_shared<Cloud>();
      const std::string key = "cloud_" + std::to_string(++made);
      cloud->name = key;
      cloud->kind = kind.kind;
      cloud->idx = i;
      auto img = std::make_shared<Image>("images/outside/" + im.image, im.width, im.height);
      img->name = im.image.substr(0, im.image.find('.'));
      img->anchor_y = kind.anchor_y;
      cloud->insert(img);
      cloud->items["image"] = img;
      cloud->x = b.left - 150 + (i - 1) * spacing;
      // Adding the height between the two remainders keeps the result from going negative. With a
      // top of -20 and a height of 320, the first cloud gets -20 + 320 = 300 below the top edge.
      cloud->y = b.top + std::fmod(std::fmod(b.top + (i - 1) * 100, b.H) + b.H, b.H);
      cloud->speed = cloud_direction * rnd(1, 5) / 15.0;
      // Kept as the fixed base for later height changes, so repeated wraps do not let a cloud
      // wander off.
      cloud->original_y = cloud->y;
      const double sc = rnd(8, 10) / 10.0;
      cloud->x_scale *= sc;
      cloud->y_scale *= sc;
      layers["clouds"]->insert(cloud);
      items[key] = cloud;
      clouds.push_back(key);
    }
  }
}

void MinigameGlobeTrotter::listen_frames(bool on) {
  minigame_scene::listen_frame(*this, loop_listener_, on, [this](const engine::FrameInfo&) { game_loop(); });
}

void MinigameGlobeTrotter::skeleton_step() {
  const double now = rt().clock().now_ms();
  const double elapsed = (now - skeleton_stamp_) / 1000;
  // Stamped before the pause test. Otherwise the whole pause would count as elapsed time on
  // resuming and the clip would leap ahead.
  skeleton_stamp_ = now;
  if (paused || !bird) return;
  bird->update(elapsed);
}

SeedPtr MinigameGlobeTrotter::spawn_seed() {
  ++s.spawn_run;
  s.last_spawn_angle = bird_rotation();
  auto last = last_eaten.lock();
  SeedPtr seed;
  // A hidden seed is taken up again before a new one is made, except the last eaten one, which
  // last_eaten still points to. A popped seed stays visible until its burst is over, so it is
  // never taken in the middle of it.
  for (auto& c : seeds)
    if (!c->is_visible && c != last) {
      seed = c;
      break;
    }
  if (!seed) {
    seed = std::make_shared<Seed>();
    seed->number = ++s.seeds_made;
    seed->name = "seed_" + std::to_string(seed->number);
    seed->create();
    const auto b = minigame_scene::view_bounds(false);
    seed->x = b.cx;
    seed->y = b.cy;
    window_edges::keep_at_middle(seed, {seed});
    layers["seeds"]->insert(seed);
    items[seed->name] = seed;
    seeds.push_back(seed);
  }
  // Comes last: the seed needs its parts built, and the spawn reads the bird's current angle and
  // the run counters.
  seed->spawn(*this);
  return seed;
}

void MinigameGlobeTrotter::game_loop() {
  const Tables& t = tables();
  const double f = factor();
  if (s.flying && bird_group) {
    bird_group->rotation += s.speed * f;
    // Speed rises and the gap narrows frame by frame, and both stop once past their limit. The
    // last step may overshoot it by a fraction.
    if (s.speed < t.speed_max) s.speed += t.speed_step;
    if (s.seed_gap > t.gap_min) s.seed_gap -= t.gap_step;
    const double r = bird_rotation();
    // Angles keep growing and are not wrapped at 360, so plain differences and comparisons hold
    // over any number of rounds.
    if (r - s.last_check_angle >= s.seed_gap) {
      s.last_check_angle = r;
      if (slot_gets_seed(t, s, r, [] { return rnd(1, 100); })) {
        spawn_seed();
      } else {
        // Clearing both runs makes the next slot sure to get a seed and makes a change of colour
        // likely.
        s.spawn_run = 0;
        s.colour_run = 0;
      }
    }
    // Seeds the bird has reached, oldest first; a pop may end the flight.
    const std::vector<SeedPtr> list = seeds;
    // The walk goes over a copy, so a change to the list during a pop cannot upset it. A wrong
    // colour ends the flight and with it the walk, so one frame costs at most one life.
    for (auto& seed : list) {
      if (!s.flying) break;
      // A seed counts as reached 15 degrees before the bird's own angle. Having been spawned 120
      // ahead, it gives the player 105 degrees of flight to choose the colour.
      if (!seed->poped && seed->is_visible && seed->rotation <= bird_rotation() + 15) seed->pop(*this);
    }
  }
  // Clouds depend on the pause and not on the flight, so they drift on while the bird waits for a
  // touch.
  if (!paused && clouds_speed_factor != 0 && !clouds.empty()) {
    const auto b = minigame_scene::view_bounds(false);
    for (const auto& key : clouds) {
      auto cloud = std::dynamic_pointer_cast<Cloud>(items[key]);
      if (!cloud) continue;
      cloud->x += cloud->speed * f * clouds_speed_factor + 0.1;
      bool wrapped = false;
      if (cloud->x < b.left - 150) {
        cloud->x = b.right + 150;
        wrapped = true;
      } else if (cloud->x > b.right + 150) {
        cloud->x = b.left - 150;
        wrapped = true;
      }
      // High clouds come back between 24 above and 25 below their first height; low ones keep
      // theirs.
      if (wrapped && cloud->kind == "high") cloud->y = cloud->original_y + rnd(1, 50) - 25;
    }
  }
}

bool MinigameGlobeTrotter::touch(const engine::TouchEvent& e) {
  auto area = items["touch"];
  if (!area || !bird) return true;
  // Pressing changes the colour and letting go changes it back, so the second colour lasts as long
  // as the finger is held.
  if (e.phase == engine::TouchPhase::began) {
    area->set_focus(e.id);
    touch_id = e.id;
    cancel_timer("skin_change");
    // A waiting bird is set flying by this touch, and the colour change is put off by 100 ms. A
    // finger lifted sooner cancels it, so a quick tap starts the flight without a flash of the
    // other colour.
    if (bird->dead) {
      continue_callback();
      timers.set("skin_change", lib_object::timers().after(100, guard([this](const engine::TimerEvent&) {
                                                              timers.erase("skin_change");
                                                              if (bird) bird->changeSkin();
                                                            })));
    } else {
      bird->changeSkin();
    }
    return true;
  }
  if ((e.phase == engine::TouchPhase::ended || e.phase == engine::TouchPhase::cancelled) && touch_id == e.id) {
    area->release_focus(e.id);
    touch_id = -1;
    // A change still waiting was never made, so it is cancelled and not undone. Changing the skin
    // here as well would leave the bird in the wrong colour.
    if (timers.contains("skin_change")) cancel_timer("skin_change");
    else bird->changeSkin();
  }
  return true;
}

void MinigameGlobeTrotter::lose_life() {
  if (!bird || !bird_group) return;
  // 1. The bird turns back a little.
  transitions.set("bird_back", tween(bird_group, {{"rotation", bird_group->rotation - 15}}, 500, "outSine"));
  // 2. It blinks, ending in its own colour.
  const int n = bird->color == second ? 5 : 6;
  cancel_timer("lose_life_blink");
  timers.set("lose_life_blink", lib_object::timers().after(480.0 / n, guard([this](const engine::TimerEvent&) {
                                                              if (bird) bird->changeSkin();
                                                            }),
                                                            n));
  // 3. No touch, no flight.
  if (auto area = items["touch"]) {
    // The finger may still be down. Clearing touch_id below makes its later lift go unheeded,
    // which would otherwise swap the colour and upset the count of blinks.
    if (touch_id >= 0) area->release_focus(touch_id);
    area->is_hit_testable = false;
  }
  touch_id = -1;
  s.flying = false;
  // 4. The frame's hearts.
  if (auto u = ui.lock()) u->decrease_lives(s.lives);
  // Lowered after the frame's call above, which is given the count from before the loss.
  --s.lives;
  // 5.
  s.combo_points = 5;
  // 6. A second later the bird waits, or the game is over.
  timers.set("lose_life", lib_object::timers().after(1000, guard([this](const engine::TimerEvent&) {
                                                        timers.erase("lose_life");
                                                        // From here the next touch goes through
                                                        // continue_callback and restarts the flight. With no
                                                        // lives left the touch area stays closed until
                                                        // death_callback opens it.
                                                        if (bird) bird->dead = true;
                                                        if (s.lives > 0) {
                                                          if (auto area = items["touch"]) area->is_hit_testable = true;
                                                        } else {
                                                          death_callback();
                                                        }
                                                      })));
  mini.debug("lost a life, " + std::to_string(s.lives) + " left");
}

void MinigameGlobeTrotter::pause_callback() {
  if (!paused) {
    // The flight is remembered on the way into a pause and not on the way out, where the flag is
    // already false.
    saved_flying_ = s.flying;
    s.flying = false;
  }
  s.paused = mini.toggle_pause(*this, paused);
  if (paused) return;
  factor();
  // The flight resumes just when the touch area is open, so leaving a pause cannot set a bird
  // flying that is still coming in or recovering from a mistake.
  if (auto area = items["touch"]; area && area->is_hit_testable) s.flying = saved_flying_;
}

void MinigameGlobeTrotter::death_callback() {
  timers.set("show_over", lib_object::timers().after(1000, guard([this](const engine::TimerEvent&) {
                                                        timers.erase("show_over");
                                                        if (auto u = ui.lock()) u->death_controller();
                                                        if (auto area = items["touch"]) area->is_hit_testable = true;
                                                        // The game is held behind the closing screen. The
                                                        // resume flag tells continue_callback that this
                                                        // pause came from the death and has to be lifted
                                                        // first.
                                                        if (!paused) {
                                                          pause_callback();
                                                          resume = true;
                                                        }
                                                      })));
}

void MinigameGlobeTrotter::continue_callback() {
  if (resume) {
    pause_callback();
    resume = false;
  }
  // After a game over the first call gives back one life and stops, leaving the bird waiting. The
  // next touch finds it still dead, calls this again and gets as far as the flight.
  if (s.lives < 1) {
    s.lives = 1;
    return;
  }
  if (bird) {
    bird->dead = false;
    bird->setAnimation("idle", true);
  }
  factor();
  s.flying = true;
}

void MinigameGlobeTrotter::destroy() {
  // A second call does nothing. In the first, the frame listeners stop before seeds and bird are
  // let go, so no frame step can run on a half-emptied game, and the base class finishes last.
  if (destroyed()) return;
  minigame_scene::stop_frame(skeleton_listener_);
  listen_frames(false);
  sky_step_.reset();
  // Dropping the game's hold on the step functions lets the endless bounce chains end.
  for (auto& seed : seeds) seed->bounce_step_.reset();
  seeds.clear();
  bird.reset();
  bird_group.reset();
  LibObject::destroy();
}

MinigameGlobeTrotterPtr new_minigame_globe_trotter() {
  // Building happens in two steps because create takes weak and shared pointers to the object
  // itself, which do not exist until a shared pointer owns it.
  auto g = std::make_shared<MinigameGlobeTrotter>();
  g->create();
  return g;
}

// ---- the scene ----

void register_scene(engine::scene::SceneManager& composer) {
  // The scene gets functions and not finished values, so game and tables are made when the scene
  // asks for them and not at registration.
  composer.register_scene(kScene, [] {
    return std::make_shared<minigame_scene::SimpleGameScene<MinigameGlobeTrotter>>(
        "mng_bg_music", [] { return new_minigame_globe_trotter(); }, [] { return tables().error; }, kPrefix);
  });
}

}  // namespace game::minigame_globe_trotters
