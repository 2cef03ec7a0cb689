// The world of planet hop: the image pools, the three planet kinds, the levels that come after
// every landing with their view moves, and the starry background.
#include <algorithm>
#include <cmath>

#include "engine/util/geometry.hpp"
#include "game/core/globals.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/minigames/planet_hop/planet_hop.hpp"
#include "game/minigames/planet_hop/internal.hpp"
#include "game/minigames/frame/tween.hpp"
#include "game/sound/sounds.hpp"

namespace game::minigame_planet_hop {

using engine::display::Image;
using engine::display::NodePtr;
using Json = nlohmann::json;
namespace util = engine::util;
using namespace detail;
using minigame_scene::tween;

namespace {
// Builds the planets a rocket hops between and shifts the view after a landing. Pictures are made
// once into planet_parts; take lends them to a planet and give_back returns them, with visibility
// marking which are in use. add_level either turns a fork's pair or moves the current planet to
// the left slot, sends the rest out and builds what comes next. New planets start displaced by the
// coming shift, so they slide in along with the current one, and the jump is released when that
// slide ends. The sky drifts more slowly, and its stars and glows come back in from the right.
constexpr const char* kClockFill = "images/minigames/ui_minigames/ui_mg_clock_fill.png";

int draw_in(const Json& range) {
  if (!range.is_array() || range.size() != 2 || !range[0].is_number() || !range[1].is_number()) return 0;
  return rnd(range[0].get<int>(), range[1].get<int>());
}

// A place drawn at random between lo and hi, as a share of the way across: the same draw lands
// at the same share of a view of any size.
double spread(double lo, double hi) { return lo + rnd(0, 1000) / 1000.0 * (hi - lo); }

// The hold is played as a first step from 0.001 to 0.001, so the node waits unseen. A hold of 175
// before {120, 80} gives times {175, 120, 80} and scales {0.001, 1.25, 1}.
void pop_in(const NodePtr& n, double hold, std::vector<double> times, std::vector<double> scales) {
  ui_effects::BounceParams p;
  p.start_scale_x = p.start_scale_y = 0.001;
  if (hold > 0) {
    times.insert(times.begin(), hold);
    scales.insert(scales.begin(), 0.001);
  }
  p.times = std::move(times);
  p.scales = std::move(scales);
  ui_effects::bounce(n, p);
}
}  // namespace

// Finds the middle point of an arc from c to n: one line leaves c at beta, another leaves h along
// an angle taken from the midpoint of c and n, and their crossing is returned. Both are 1000 units
// long, so lines that miss each other within that length give nothing. At beta 130 the first ends
// about 643 to the right and 766 up, or 766 down when h lies above n.
std::optional<Point> hole_bend(Point c, Point h, Point n, double beta) {
  const Point m{(c.x + n.x) / 2, (c.y + n.y) / 2};
  double alpha = util::direction(h, m);
  double s = 1;
  if (h.y < n.y) {
    s = -1;
    alpha -= 180;
  }
  const Point c2{c.x - 1000 * std::cos(rad(beta)), c.y - 1000 * s * std::sin(rad(beta))};
  const Point h2{h.x + 1000 * std::cos(rad(alpha)), h.y + 1000 * s * std::sin(rad(alpha))};
  return util::segment_intersection(c, c2, h, h2);
}

// ---- pools ----

void MinigamePlanetHop::preload_planet_parts(bool on) {
  // Everything old goes first, in both modes, so preloading twice doesn't double the pools. Nodes
  // may sit in a planet's layer by now, hence remove_self and not just clearing the list.
  for (auto& [key, list] : planet_parts)
    for (auto& n : list) n->remove_self();
  planet_parts.clear();
  if (!on) return;
  for (const Pool& pool : tables().pools) {
    auto& list = planet_parts[pool.key];
    for (int i = 1; i <= pool.count; ++i) {
      NodePtr n;
      if (!pool.sheet.empty()) {
        const std::string file = pool.sheet.find('/') == std::string::npos ? std::string(kImages) + pool.sheet : pool.sheet;
        auto sheet = engine::display::ImageSheet::make(file, sprite_sheets_def::get(pool.sheet_data));
        const Json seqs = pool.sequences.empty() ? pool.sequence : sprite_sheets_def::get(pool.sequences);
        auto sprite = std::make_shared<engine::display::Sprite>(sheet, seqs);
        n = sprite;
      } else {
        const std::string file = pool.numbered ? std::string(kImages) + pool.image + std::to_string(i) + ".png"
                                               : std::string(kImages) + pool.image;
        n = std::make_shared<Image>(file, pool.width, pool.height);
      }
      n->name = pool.key == "stars" ? "star" : pool.key.substr(0, pool.key.size() - (pool.key.back() == 's' ? 1 : 0));
      n->alpha = pool.alpha;
      n->props["alpha"] = pool.alpha;
      if (pool.blend == "add") n->blend = engine::display::BlendMode::add;
      if (pool.blend == "multiply") n->blend = engine::display::BlendMode::multiply;
      n->is_visible = false;
      insert(n);
      list.push_back(n);
    }
  }
}

// Returns an index counted from 1, or 0 for a missing or empty pool. Being hidden is the sole sign
// that an element is free, so hiding a lent part by hand would offer it to the next planet.
int MinigamePlanetHop::get_item_index(const std::string& key) {
  auto it = planet_parts.find(key);
  if (it == planet_parts.end() || it->second.empty()) return 0;
  std::vector<bool> hidden;
  for (auto& n : it->second) hidden.push_back(!n->is_visible);
  return pool_pick(hidden, rnd(1, static_cast<int>(hidden.size())), tables().pool_looks);
}

NodePtr MinigamePlanetHop::take(const std::string& key, engine::display::Group& into) {
  const int i = get_item_index(key);
  if (i < 1) return nullptr;
  NodePtr n = planet_parts[key][static_cast<std::size_t>(i - 1)];
  // An element still in use elsewhere moves here; its old planet forgets it.
  for (auto& [idx, p] : planets) {
    auto& parts = p->parts;
    // Without this the old planet's give_back would later hide and pull away a picture that by
    // then belongs to the new one.
    parts.erase(std::remove_if(parts.begin(), parts.end(), [&](const auto& e) { return e.second == n; }), parts.end());
    p->stars_imgs.erase(std::remove(p->stars_imgs.begin(), p->stars_imgs.end(), n), p->stars_imgs.end());
    p->sparcles_imgs.erase(std::remove(p->sparcles_imgs.begin(), p->sparcles_imgs.end(), n), p->sparcles_imgs.end());
  }
  into.insert(n);
  n->x = n->y = 0;
  n->rotation = 0;
  n->x_scale = n->y_scale = 1;
  n->alpha = n->props.value("alpha", 1.0);
  n->is_visible = true;
  return n;
}

// Moves the lent pictures from the planet back into the game itself, which has to happen before
// destroy_planet destroys the group they sit in. The star timer stops first, because it walks the
// list that is emptied here.
void MinigamePlanetHop::give_back(Planet& p) {
  p.cancel_timer("stars_update");
  for (auto& [key, n] : p.parts) {
    lib_object::cancel_owned(*n);
    if (auto* sp = dynamic_cast<engine::display::Sprite*>(n.get())) sp->pause();
    if (key == "planets" || key == "patterns") n->tint = {};
    if (key == "stars") {
      n->rotation = 0;
      // A star left marked is_used would stand still in its next ring, since the ring's timer
      // skips such stars.
      n->props.erase("is_used");
      n->props.erase("current_angle");
    }
    n->is_visible = false;
    n->alpha = n->props.value("alpha", 1.0);
    insert(n);
  }
  for (auto& s : p.sparcles_imgs) {
    lib_object::cancel_timer_slot(*s, "hide");
    s->is_visible = false;
    insert(s);
  }
  p.parts.clear();
  p.stars_imgs.clear();
  p.sparcles_imgs.clear();
}

// ---- planets ----

void MinigamePlanetHop::spin_animation(Planet& p) {
  // Turns the body and the layer the rocket stands on with the same time and direction, so the
  // rocket stays on its spot; planet_front isn't in the list and keeps its shine still. Planet 1
  // has a fixed time and direction when it is a normal one, the rest draw both.
  const Tables& t = tables();
  double T = 0;
  int dir = 1;
  if (p.index == 1 && p.planet_type == "normal_planet") {
    T = t.first_spin_time;
  } else {
    T = spin_time(t, p.index, rnd(-static_cast<int>(t.spin_jitter), static_cast<int>(t.spin_jitter)));
    dir = rnd(1, 2) == 2 ? -1 : 1;
  }
  p.spin_direction = dir;
  // spin_speed holds the time of one full turn, so a larger value means a slower planet. The
  // exploding planet's clock runs for exactly one such turn.
  p.spin_speed = T;
  if (p.planet_type == "exploding_planet") p.continue_count_time = T;
  for (const char* l : {"planet_back", "planet_player"}) {
    auto it = p.layers.find(l);
    if (it == p.layers.end()) continue;
    it->second->rotation = 0;
    engine::tween::Params params(T);
    params.iterations = 0;
    p.transitions.set(std::string(l) == "planet_back" ? "planet_spin" : "player_spin",
                      lib_object::tweens().to(it->second, {{"rotation", 360.0 * dir}}, params));
  }
}

namespace {
PlanetPtr make_planet(int index, double x, double y, const std::string& type, const Kind& k) {
  auto p = std::make_shared<Planet>();
  p->planet_type = type;
  p->index = index;
  p->name = "planet_" + std::to_string(index);
  p->x = x;
  p->y = y;
  // The data gives percent: a draw of 85 makes a scale of 0.85. planet_width is later used as a
  // distance from a centre, both for standing the rocket in add_level and for the launch point in
  // new_dark_hole.
  p->planet_scale = rnd(k.scale_min, k.scale_max) / 100.0;
  p->planet_width = k.width * p->planet_scale;
  p->pull_distance = k.pull_scaled ? k.pull_distance * p->planet_scale : k.pull_distance;
  p->planet_velocity = k.velocity;
  return p;
}
// Scaled layers grow and shrink with the planet. The rocket's and the stars' layers stay plain, so
// those keep their size and their offsets are in view units.
void add_layers(Planet& p, std::initializer_list<const char*> scaled, std::initializer_list<const char*> plain) {
  for (const char* l : scaled) {
    auto g = p.add_layer(l);
    g->name = l;
    g->x_scale = g->y_scale = p.planet_scale;
  }
  for (const char* l : plain) p.add_layer(l)->name = l;
}
}  // namespace

// star_kind 0 is used for the two planets of the first level: no stars and no fade. Otherwise
// stars come three times in five, in a ring for kind 1 and as a ring or a line with equal odds for
// kind 2. weaker swaps in the velocity meant for a planet behind a hole.
PlanetPtr MinigamePlanetHop::new_planet(int index, double x, double y, int star_kind, bool weaker) {
  const Tables& t = tables();
  const Kind& k = t.kinds.at("normal_planet");
  auto p = make_planet(index, x, y, "normal_planet", k);
  if (weaker) p->planet_velocity = k.velocity_behind_hole;
  add_layers(*p, {"planet_back", "planet_front"}, {"planet_stars", "planet_player"});
  auto part = [&](const char* key, const char* layer) {
    auto n = take(key, *p->layers[layer]);
    if (n) p->parts.emplace_back(key, n);
    return n;
  };
  if (auto glow = part("glows", "planet_back")) glow->x_scale = glow->y_scale = rnd(90, 100) / 100.0;
  const int c1 = rnd(1, 9), c2 = rnd(1, 9);
  auto tint = [&](const NodePtr& n, int row) {
    if (!n || t.colours.size() < 9) return;
    const auto& c = t.colours[static_cast<std::size_t>(row - 1)];
    const auto k4 = utils::rgb2kel(Json::array({c[0], c[1], c[2]}));
    n->tint = {static_cast<float>(k4[0]), static_cast<float>(k4[1]), static_cast<float>(k4[2]), 1.0f};
  };
  tint(part("planets", "planet_back"), c1);
  auto pattern = part("patterns", "planet_back");
  // A pattern of the body's own colour keeps its drawn colours.
  if (c2 != c1) tint(pattern, c2);
  for (const char* key : {"shines", "multiplies", "whites"}) part(key, "planet_front");
  spin_animation(*p);
  if (star_kind != 0) {
    if (rnd(1, 5) >= 3) add_stars(*p, star_kind == 1 || rnd(1, 2) == 1 ? 1 : 2);
    p->alpha = 0;
    p->transitions.set("fade_in", tween(p, {{"alpha", 1}}, 325, "outSine"));
  }
  p->props["colours"] = Json::array({c1, c2});
  return p;
}

void MinigamePlanetHop::add_stars(Planet& p, int kind) {
  auto* layer = p.layer("planet_stars");
  if (!layer) return;
  auto group = p.layers["planet_stars"];
  if (kind == 1) {
    const int n = rnd(5, 7);
    const double radius = 72 * p.planet_scale;
    for (int i = 1; i <= n; ++i) {
      auto star = take("stars", *group);
      if (!star) break;
      p.parts.emplace_back("stars", star);
      p.stars_imgs.push_back(star);
      // Six stars stand at 60, 120 and so on up to 360 degrees. The hold falls from 675 for the
      // first to 50 for the last, so they pop up in reverse order.
      const double a = i * 360.0 / n;
      const Point at = util::rotate_about({0, -radius}, {0, 0}, a);
      star->x = at.x;
      star->y = at.y;
      star->rotation = a;
      star->props["current_angle"] = a;
      pop_in(star, 50 + 125 * (n - i), {120, 80}, {1.25, 1});
    }
    p.stars_count = n;
    std::weak_ptr<Node> wp = p.weak_from_this();
    p.timers.set("stars_update",
                 lib_object::timers().after(2 * globals().frame_time,
                                            [wp, radius](const engine::TimerEvent&) {
                                              auto me = std::static_pointer_cast<Planet>(wp.lock());
                                              if (!me || me->destroyed()) return;
                                              // Each tick turns the ring against the planet's
                                              // spin. With 8000 for a turn and direction 1 the
                                              // step is -0.5 degrees, and the angle is kept in the
                                              // props so that it adds up from tick to tick.
                                              const double step = -4000 / me->spin_speed * me->spin_direction;
                                              for (auto& s : me->stars_imgs) {
                                                if (utils::is_true(s->props, "is_used")) continue;
                                                const double a = s->props.value("current_angle", 0.0) + step;
                                                s->props["current_angle"] = a;
                                                const Point at = util::rotate_about({0, -radius}, {0, 0}, a);
                                                s->x = at.x;
                                                s->y = at.y;
                                                s->rotation = a;
                                              }
                                            },
                                            0));
    return;
  }
  // A line between the rocket's planet and this one, centred on their midpoint.
  auto from = planet(player ? player->current_planet : 1);
  if (!from) return;
  const Point c{from->x, from->y}, here{p.x, p.y};
  // Half the difference and not half the sum, because the stars live in this planet's own layer:
  // with the other planet at 0, 0 and this one at 200, 100 the midpoint is -100, -50 from here.
  const Point m{(c.x - here.x) / 2, (c.y - here.y) / 2};
  const double a = rad(util::direction(here, c));
  const int n = rnd(3, 4);
  for (int i = 1; i <= n; ++i) {
    auto star = take("stars", *group);
    if (!star) break;
    p.parts.emplace_back("stars", star);
    p.stars_imgs.push_back(star);
    // Spaces the stars 25 apart around the midpoint: -25, 0 and 25 for three, -37.5 to 37.5 for
    // four.
    const double f = 25 * (i - 0.5 - n / 2.0);
    star->x = m.x + f * std::cos(a);
    star->y = m.y + f * std::sin(a);
    pop_in(star, 50 + 125 * (n - i), {120, 80}, {1.25, 1});
  }
  p.stars_count = n;
}

// planet_overlay is kept apart from the back and front layers because those two are hidden when
// the planet blows up and the explosion has to remain in view. This kind gets no stars.
PlanetPtr MinigamePlanetHop::new_exploding_planet(int index, double x, double y) {
  const Kind& k = tables().kinds.at("exploding_planet");
  auto p = make_planet(index, x, y, "exploding_planet", k);
  add_layers(*p, {"planet_back", "planet_front", "planet_overlay"}, {"planet_player"});
  auto part = [&](const char* key, const char* layer) {
    auto n = take(key, *p->layers[layer]);
    if (n) p->parts.emplace_back(key, n);
    return n;
  };
  part("exploding_glows", "planet_back");
  part("exploding_planets", "planet_back");
  for (const char* key : {"shines", "multiplies", "whites"}) part(key, "planet_front");
  // The countdown clock, hidden until the rocket lands.
  auto clock = p->add_group("clock_group", "planet_front");
  clock->name = "clock_group";
  clock->is_visible = false;
  auto img = [&](const std::string& key, const std::string& file, double w, double h, double x0) {
    auto i = std::make_shared<Image>(file, w, h);
    i->name = key;
    i->x = x0;
    clock->insert(i);
    p->items[key] = i;
    return i;
  };
  img("clock_bg", std::string(kImages) + "clock_back.png", 55, 55, 0);
  const std::string mask = std::string(kImages) + "clock_mask" + "-hd.png";
  for (int side = 0; side < 2; ++side) {
    // Each half is 27.5 wide and sits 13.75 off the middle, so the two make up the 55 of the clock
    // face. The mask is shifted back by 14.25 so that it turns about a point near the middle of
    // the clock, not of the half picture.
    auto fill = img(side == 0 ? "clock_fill_left" : "clock_fill_right", kClockFill, 27.5, 55, side == 0 ? -13.75 : 13.75);
    fill->set_mask(mask);
    if (fill->mask) {
      fill->mask->x_scale = fill->mask->y_scale = 0.5;
      fill->mask->x = side == 0 ? 14.25 : -14.25;
    }
  }
  auto pointer = img("clock_pointer", std::string(kImages) + "clock_indicator.png", 5, 25, 0);
  pointer->anchor_y = 1;
  spin_animation(*p);
  p->alpha = 0;
  p->transitions.set("fade_in", tween(p, {{"alpha", 1}}, 325, "outSine"));
  return p;
}

// Any mode but "stop" starts the clock from zero. Running tweens and the pulse timer are cancelled
// first in both modes, so no older turn runs on to its explosion. Planets without a clock return
// at once.
void MinigamePlanetHop::play_continue_clock(Planet& p, const std::string& mode) {
  auto clock = p.groups["clock_group"];
  if (!clock) return;
  for (const char* key : {"clock_fill_left", "clock_fill_right", "clock_pointer"}) p.cancel_transition(key);
  p.cancel_timer("clock_bounce_delay");
  auto left = p.items["clock_fill_left"], right = p.items["clock_fill_right"], pointer = p.items["clock_pointer"];
  if (mode == "stop") {
    ui_effects::BounceParams b;
    b.times = {80, 120};
    b.scales = {1.15, 0.001};
    ui_effects::bounce(clock, b);
    return;
  }
  const double T = p.continue_count_time;
  clock->x_scale = clock->y_scale = 0.001;
  ui_effects::BounceParams b;
  b.start_scale_x = b.start_scale_y = 0.001;
  b.times = {120, 80, 50};
  b.scales = {1.15, 0.9, 1};
  ui_effects::bounce(clock, b);
  // The fill is driven half by half through the masks: the right goes from -180 to 0, then its
  // callback sends the left from 0 to 180. With T 6000 each takes 3000, while the pointer makes
  // its whole turn in 6000.
  if (right && right->mask) right->mask->rotation = -180;
  if (left && left->mask) left->mask->rotation = 0;
  if (pointer) pointer->rotation = 0;
  std::weak_ptr<Node> wp = p.weak_from_this();
  if (right)
    p.transitions.set("clock_fill_right", tween(right, {{"maskRotation", 0}}, T / 2, "", [wp, left] {
                        auto me = std::static_pointer_cast<Planet>(wp.lock());
                        if (me && !me->destroyed() && left)
                          me->transitions.set("clock_fill_left", tween(left, {{"maskRotation", 180}}, me->continue_count_time / 2));
                      }));
  if (pointer)
    p.transitions.set("clock_pointer", tween(pointer, {{"rotation", 360}}, T, "", guard([this, wp] {
                        auto me = std::static_pointer_cast<Planet>(wp.lock());
                        if (!me || me->destroyed()) return;
                        // One turn is over: the planet explodes under the rocket.
                        explode_death();
                        play_continue_clock(*me, "stop");
                        me->layers["planet_back"]->is_visible = false;
                        me->layers["planet_front"]->is_visible = false;
                        const Json seqs = Json::array({{{"name", "standby"}, {"frames", {1}}, {"time", 100}, {"loopCount", 1}},
                                                       {{"name", "explode"}, {"start", 1}, {"count", 10}, {"time", 700}, {"loopCount", 1}}});
                        auto sheet = engine::display::ImageSheet::make(std::string(kImages) + "exploding_planet_exploding.png",
                                                                       sprite_sheets_def::getExplodingPlanetData());
                        auto sprite = std::make_shared<engine::display::Sprite>(sheet, seqs);
                        sprite->name = "planet_sprite";
                        me->layers["planet_overlay"]->insert(sprite);
                        me->items["planet_sprite"] = sprite;
                        sprite->set_sequence("explode");
                        sprite->play();
                        std::weak_ptr<engine::display::Sprite> ws = sprite;
                        sprite->add_sprite_listener([ws](const engine::display::SpriteEvent& e) {
                          if (e.phase != engine::display::SpriteEvent::ended) return;
                          if (auto s = ws.lock()) {
                            s->is_visible = false;
                            s->set_sequence("standby");
                          }
                        });
                      })));
  sounds::play_sound("mng_timer_tick");
  p.timers.set("clock_bounce_delay", lib_object::timers().after(1000, [wp](const engine::TimerEvent&) {
                 auto me = std::static_pointer_cast<Planet>(wp.lock());
                 if (!me || me->destroyed()) return;
                 sounds::play_sound("mng_timer_tick");
                 ui_effects::BounceParams pulse;
                 pulse.times = {125, 125, 125, 125};
                 pulse.scales = {1.1, 1, 1.1, 1};
                 ui_effects::bounce(me->groups["clock_group"], pulse);
               }, 0));
}

void MinigamePlanetHop::continue_reset(Planet& p) {
  p.was_reset = true;
  for (const char* l : {"planet_back", "planet_front"})
    if (auto* g = p.layer(l)) g->is_visible = true;
}

PlanetPtr MinigamePlanetHop::new_dark_hole(int index, double x, double y, double target_x, double target_y, double shift_x,
                                           double shift_y) {
  // The hole and its target are passed as they will stand after the view move; shift is what the
  // move adds, and taking it off gives places that match the rocket's planet, which hasn't moved
  // yet. Null comes back if that planet is gone or no bend is found, and add_level then falls back
  // to a single planet.
  auto from = planet(player ? player->current_planet : 1);
  if (!from) return nullptr;
  const Point H{x - shift_x, y - shift_y}, N{target_x - shift_x, target_y - shift_y}, C{from->x, from->y};
  // A target 100 above the rocket's planet and a draw of 5 make beta 136.5.
  const double beta = 130 + 0.015 * (C.y - N.y) + rnd(0, 15);
  const auto I = hole_bend(C, H, N, beta);
  if (!I) {
    debug("ERROR - the black hole's paths do not cross");
    return nullptr;
  }
  const Kind& k = tables().kinds.at("dark_hole");
  auto p = make_planet(index, H.x, H.y, "dark_hole", k);
  p->spin_direction = 1;
  add_layers(*p, {"planet_back"}, {"planet_front", "planet_stars"});
  for (const char* key : {"black_hole_glow", "black_hole_sprite"}) {
    auto n = take(key, *p->layers["planet_back"]);
    if (!n) continue;
    p->parts.emplace_back(key, n);
    if (auto* sp = dynamic_cast<engine::display::Sprite*>(n.get())) sp->play();
  }
  // The arc the rocket is given, as it will stand after the view move.
  player->curve_points = std::array<Point, 3>{C, Point{I->x + shift_x, I->y + shift_y}, Point{target_x, target_y}};
  player->animation_progress = 0;
  player->fix_angle = H.y > cy_ ? 180 : -180;
  // Stars along the star curve, from near the rocket's planet outwards.
  const std::array<Point, 3> star_curve{N, *I, C};
  // Stars stand on the steps strictly between lo and hi: 3 to 7 at the widest draw, which makes
  // five, and 4 to 6 at the narrowest, which makes three.
  const int lo = rnd(2, 3), hi = rnd(7, 8);
  std::optional<Point> launch;
  int j = 0;
  for (int i = 9; i >= 1; --i) {
    const Point q = curve_point(star_curve, i / 10.0);
    // Takes the first step that lies further than the hole's planet_width from the rocket's
    // planet. It comes before the continue because the steps without a star count here too; if
    // none is far enough, the bend serves as the aim.
    if (!launch && util::distance(q, C) > p->planet_width) launch = q;
    if (i <= lo || i >= hi) continue;
    auto star = take("stars", *p->layers["planet_stars"]);
    if (!star) continue;
    ++j;
    p->parts.emplace_back("stars", star);
    p->stars_imgs.push_back(star);
    star->x = q.x - H.x;
    star->y = q.y - H.y;
    pop_in(star, std::max(0, 125 * j - 150), {120, 80}, {1.25, 1});
  }
  p->stars_count = j;
  player->needed_angle = util::direction(C, launch.value_or(*I)) + 90;
  p->alpha = 0;
  p->transitions.set("fade_in", tween(p, {{"alpha", 1}}, 552.5, "outSine"));
  sounds::play_sound("planet_magnet_buzz");
  p->timers.set("loop_sound", lib_object::timers().after(4000, [](const engine::TimerEvent&) { sounds::play_sound("planet_magnet_buzz"); }, 0));
  return p;
}

// ---- levels ----

void MinigamePlanetHop::move_planet(const PlanetPtr& p, double x, double y, bool sets_jump, bool destroy_after) {
  // The callback carries the index and not the planet, so the tween stored in the planet doesn't
  // hold the planet itself. sets_jump belongs on a planet to jump to, since the rocket must stay
  // put until it has arrived.
  const int index = p->index;
  p->transitions.set("move", tween(p, {{"x", x}, {"y", y}}, tables().move_time, "inOutSine", guard([this, sets_jump, destroy_after, index] {
                                     if (sets_jump && player) player->can_jump = true;
                                     if (destroy_after) destroy_planet(index);
                                   })));
}

void MinigamePlanetHop::destroy_planet(int index) {
  auto p = planet(index);
  if (!p) return;
  give_back(*p);
  planets.erase(index);
  items.erase(p->name);
  p->destroy();
  p->remove_self();
}

void MinigamePlanetHop::add_level() {
  // Goes one of three ways: level 1 sets two planets in place, landing on the near planet of a
  // fork moves the pair without building anything, and any other landing builds a hole, a fork or
  // a single planet. The level number rises in all three.
  const Tables& t = tables();
  const Json& np = t.new_planets;
  ++current_level;
  const int L = current_level;
  auto place = [this](const PlanetPtr& p) {
    if (!p) return;
    layers["middle"]->insert(p);
    items[p->name] = p;
    planets[p->index] = p;
  };
  if (L == 1) {
    place(new_planet(1, cx_ - 150, cy_, 0, false));
    place(new_planet(2, cx_ + 150, cy_, 0, false));
    planets_count = 2;
    auto first = planet(1);
    if (auto* standing = first ? first->layer("planet_player") : nullptr) {
      // Inside planet_player the rocket turns with the planet, and its place is relative to the
      // planet's centre. It is set 300 degrees round from the top, and its own rotation matches so
      // that it stands upright on the surface.
      standing->insert(player);
      const Point at = util::rotate_about({0, -(first->planet_width + t.stand_height)}, {0, 0}, 300);
      player->x = at.x;
      player->y = at.y;
      player->rotation = 300;
    }
    player->current_planet = 1;
    player->can_jump = true;
    return;
  }
  const int cur = player->current_planet;
  if (auto far = planet(cur + 1); far && far->planet_type != "ignore") {
    // Landed on the near planet of a fork: the pair turns towards the level and moves left.
    auto near = planet(cur);
    if (auto before = planet(cur - 1)) move_planet(before, before->x - W_, before->y, false, true);
    const Point mid{(near->x + far->x) / 2, (near->y + far->y) / 2};
    const double turn = near->y < far->y ? -30 : 30;
    const Point a = util::rotate_about({near->x, near->y}, mid, turn), b = util::rotate_about({far->x, far->y}, mid, turn);
    const double dx = a.x - 100 - near->x, dy = a.y - near->y;
    move_planet(near, a.x - 100, a.y, false, false);
    move_planet(far, b.x - 100, b.y, true, false);
    move_bg_layer(dx, dy);
    return;
  }
  // A new level: the rocket's planet to the left slot, the others out.
  double dx = 0, dy = 0;
  for (int i = planets_count - 2; i <= planets_count; ++i) {
    auto p = planet(i);
    if (!p) continue;
    if (i == cur) {
      dx = cx_ - 150 - p->x;
      dy = cy_ - p->y;
      move_planet(p, cx_ - 150, cy_, false, false);
    } else {
      move_planet(p, p->x - W_, p->y, false, true);
    }
  }
  std::string kind = level_kind(t, L, rnd(1, 10));
  // A hole rules out an exploding planet, also when the level falls back to a single planet below.
  const bool explodes = kind != "dark_hole" && level_explodes(t, L, rnd(1, 10));
  const int side = rnd(1, 2);
  int next = planets_count + 1;
  // The planet is built at its target less the shift and slides by the shift, which is the same
  // way the rocket's planet goes, so their distance holds during the move.
  auto build = [&](const PlanetPtr& p, double tx, double ty) {
    if (!p) return;
    place(p);
    move_planet(p, tx, ty, true, false);
  };
  if (kind == "dark_hole") {
    const Json& h = np["hole"];
    const Json& g = np["hole_target"];
    const double hx = cx_ + draw_in(h["x"]);
    const double hy = side == 1 ? cy_ - draw_in(h["y"]) : cy_ + draw_in(h["y"]);
    const double tx = cx_ + g.value("dx", 125.0) + draw_in(g["x"]);
    const double ty = side == 1 ? cy_ + draw_in(g["y"]) : cy_ - draw_in(g["y"]);
    auto hole = new_dark_hole(next, hx, hy, tx, ty, dx, dy);
    if (hole) {
      build(hole, hx, hy);
      build(new_planet(next + 1, tx - dx, ty - dy, 1, true), tx, ty);
      planets_count += 2;
      move_bg_layer(dx, dy);
      return;
    }
    kind = "single";  // the paths did not cross: one planet instead
  }
  if (kind == "fork") {
    const Json& n = np["fork_near"];
    const Json& f = np["fork_far"];
    const double nx = cx_ + n.value("dx", 25.0) + draw_in(n["x"]);
    const double ny = cy_ + draw_in(side == 1 ? n["y_side_1"] : n["y_side_2"]);
    const double fx = cx_ + f.value("dx", 125.0) + draw_in(f["x"]);
    const double gap = f.value("gap", 150.0);
    // The far planet keeps at least gap between itself and the near one in height: with side 1, ny
    // 40 above the middle and a gap of 150, fy is no less than 110 below it.
    const double fy = side == 1 ? std::max(ny + gap, cy_ + draw_in(f["y_side_1"])) : std::min(ny - gap, cy_ + draw_in(f["y_side_2"]));
    const int boom = explodes ? rnd(1, 2) : 0;
    auto make = [&](int which, int index, double x, double y) {
      return boom == which ? new_exploding_planet(index, x - dx, y - dy) : new_planet(index, x - dx, y - dy, 1, false);
    };
    // The near planet must get the lower index: after a landing on it, the next call finds the far
    // one at cur + 1.
    build(make(1, next, nx, ny), nx, ny);
    build(make(2, next + 1, fx, fy), fx, fy);
    planets_count += 2;
  } else {
    const Json& s = np["single"];
    const double x = cx_ + s.value("dx", 125.0) + draw_in(s["x"]);
    const double y = cy_ + draw_in(s["y"]);
    build(explodes ? new_exploding_planet(next, x - dx, y - dy) : new_planet(next, x - dx, y - dy, 2, false), x, y);
    planets_count += 1;
  }
  move_bg_layer(dx, dy);
}

// ---- background ----

void MinigamePlanetHop::create_background() {
  auto rect = std::make_shared<engine::display::Rect>(W_, H_);
  rect->name = "background";
  rect->x = (left_ + right_) / 2;
  rect->y = (top_ + bottom_) / 2;
  rect->fill = {46 / 255.0f, 24 / 255.0f, 122 / 255.0f, 1.0f};
  layers["back"]->insert(rect);
  items["background"] = rect;
  auto rotate = add_group("bg_rotate_group", "back");
  rotate->name = "bg_rotate_group";
  // The outer group sits at the view's middle and the inner one is pulled back by as much, so the
  // sky turns about the middle while a star's own place still reads like a place on screen.
  rotate->x = cx_;
  rotate->y = cy_;
  auto stars = std::make_shared<engine::display::Group>();
  stars->name = "bg_stars_group";
  stars->x = -cx_;
  stars->y = -cy_;
  rotate->insert(stars);
  groups["bg_stars_group"] = stars;
  for (int i = 1; i <= bg_stars_count; ++i) {
    auto s = std::make_shared<Image>(std::string(kImages) + "star_" + std::to_string(rnd(1, 5)) + ".png", 9, 9);
    s->name = "bg_star_" + std::to_string(i);
    const Point at = local_in(*stars, {spread(left_ - 15, right_ + 15), spread(top_ - 15, bottom_ + 15)});
    s->x = at.x;
    s->y = at.y;
    s->rotation = rnd(1, 360);
    s->x_scale = s->y_scale = rnd(125, 150) / 100.0;
    stars->insert(s);
    items[s->name] = s;
  }
  bg_glows_count = rnd(4, 6);
  for (int i = 1; i <= bg_glows_count; ++i) set_bg_glow(i);
}

// The arguments describe the old view, while the members already hold the new one.
void MinigamePlanetHop::fit_background(double left, double top, double w, double h) {
  if (auto rect = items["background"]) {
    rect->set_width(W_);
    rect->set_height(H_);
    rect->x = (left_ + right_) / 2;
    rect->y = (top_ + bottom_) / 2;
  }
  auto stars = groups["bg_stars_group"];
  if (!stars) return;
  // Each star and glow keeps its place across and down the strip it was scattered over, so the
  // sky looks as if it had been scattered over the view of the new shape; the group they turn in
  // turns about the view's middle.
  std::vector<std::pair<NodePtr, Point>> places;
  auto respread = [&](const NodePtr& n, double before, double after, double above, double below) {
    if (!n) return;
    const Point c = content_of(*n);
    // A star at 200 in an old view from 0 to 400 is halfway along the strip with its margins, 215
    // of 430, and in a new view 600 wide from 0 it goes to 300.
    const double fx = (c.x - (left - before)) / (w + before + after), fy = (c.y - (top - above)) / (h + above + below);
    places.emplace_back(n, Point{left_ - before + fx * (W_ + before + after), top_ - above + fy * (H_ + above + below)});
  };
  for (int i = 1; i <= bg_stars_count; ++i) respread(items["bg_star_" + std::to_string(i)], 15, 15, 15, 15);
  for (int i = 1; i <= bg_glows_count; ++i) respread(items["bg_glow_" + std::to_string(i)], 250, 50, 50, 50);
  if (auto rotate = groups["bg_rotate_group"]) {
    rotate->x = (left_ + right_) / 2;
    rotate->y = (top_ + bottom_) / 2;
  }
  // Done in a second pass: the old places have to be read before the turning group moves, and the
  // new local ones worked out after it.
  for (const auto& [n, c] : places) {
    const Point at = local_in(*stars, c);
    n->x = at.x;
    n->y = at.y;
  }
}

// Makes the glow on the first call for its number. Later calls leave it alone until it has drifted
// out on the left, top or bottom, then bring it in from the right with a new look. Being beyond
// the right edge is no reason to move it, since that is where it comes in.
void MinigamePlanetHop::set_bg_glow(int n) {
  auto stars = groups["bg_stars_group"];
  if (!stars) return;
  const std::string key = "bg_glow_" + std::to_string(n);
  auto style = [](const NodePtr& g) {
    const double s = rnd(150, 300) / 100.0;
    g->x_scale = g->y_scale = s;
    g->props["curr_scale"] = s;
    g->props["actual_size"] = 123 * s / 2;
    if (rnd(1, 2) == 2) {
      g->blend = engine::display::BlendMode::add;
      g->alpha = rnd(10, 25) / 100.0;
    } else {
      g->blend = engine::display::BlendMode::multiply;
      g->alpha = 1;
    }
    g->props["curr_alpha"] = g->alpha;
  };
  auto it = items.find(key);
  if (it == items.end()) {
    auto g = std::make_shared<Image>(std::string(kImages) + "sky_glow.png", 123, 123);
    g->name = key;
    const Point at = local_in(*stars, {spread(left_ - 250, right_ + 50), spread(top_ - 50, bottom_ + 50)});
    g->x = at.x;
    g->y = at.y;
    stars->insert(g);
    items[key] = g;
    style(g);
    return;
  }
  auto g = it->second;
  const Point c = content_of(*g);
  const double size = g->props.value("actual_size", 0.0);
  if (c.x + size + 50 < left_ || c.y + size + 50 < top_ || c.y - size - 50 > bottom_) {
    const Point at = local_in(*stars, {right_ + size + 50, static_cast<double>(rnd(static_cast<int>(top_ - 50), static_cast<int>(bottom_ + 50)))});
    g->x = at.x;
    g->y = at.y;
    style(g);
  }
}

// The sky moves by 0.15 of the sideways shift and 0.25 of the other, so it seems far away. The
// turn is set, not added: dy 100 turns the group to -10 degrees, and a later call with dy 0 brings
// it back to 0. Once the drift is over, what has left the view is put back in on the right.
void MinigamePlanetHop::move_bg_layer(double dx, double dy) {
  auto rotate = groups["bg_rotate_group"];
  auto stars = groups["bg_stars_group"];
  if (!rotate || !stars) return;
  transitions.set("rotate_bg_layer", tween(rotate, {{"rotation", -0.1 * dy}}, tables().move_time, "inOutSine"));
  transitions.set("move_bg_layer", tween(stars, {{"x", stars->x + 0.15 * dx}, {"y", stars->y + 0.25 * dy}}, tables().move_time,
                                         "inOutSine", guard([this] { reposition_background(); })));
}

void MinigamePlanetHop::reposition_background() {
  auto stars = groups["bg_stars_group"];
  if (!stars) return;
  for (int i = 1; i <= bg_stars_count; ++i) {
    auto s = items["bg_star_" + std::to_string(i)];
    if (!s) continue;
    const Point c = content_of(*s);
    if (c.x < left_ - 15 || c.x > right_ + 15 || c.y < top_ - 15 || c.y > bottom_ + 15) {
      // A star that left on any side comes back 5 to 15 units past the right edge, inside the
      // margin of 15 that the test allows, so it isn't picked again before it moves.
      const Point at = local_in(*stars, {static_cast<double>(rnd(static_cast<int>(right_ + 5), static_cast<int>(right_ + 15))),
                                         static_cast<double>(rnd(static_cast<int>(top_ - 15), static_cast<int>(bottom_ + 15)))});
      s->x = at.x;
      s->y = at.y;
    }
  }
  for (int i = 1; i <= bg_glows_count; ++i) set_bg_glow(i);
}

}  // namespace game::minigame_planet_hop
