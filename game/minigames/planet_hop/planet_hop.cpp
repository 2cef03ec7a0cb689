#include "game/minigames/planet_hop/planet_hop.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/stage.hpp"
#include "engine/util/geometry.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/minigames/planet_hop/internal.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/tween.hpp"
#include "game/sound/sounds.hpp"

namespace game::minigame_planet_hop {

using engine::display::Image;
using Json = nlohmann::json;
namespace util = engine::util;

namespace detail {
int rnd(int a, int b) { return static_cast<int>(rt().random()(a, b)); }
void debug(const std::string& message) { minigame_scene::debug_line(kPrefix, message); }
double rad(double deg) { return deg * M_PI / 180.0; }
Point content_of(const engine::display::Node& n) {
  Point p;
  n.local_to_content(0, 0, p.x, p.y);
  return p;
}
Point local_in(const engine::display::Node& n, Point content) {
  Point p;
  n.content_to_local(content.x, content.y, p.x, p.y);
  return p;
}
}  // namespace detail

using namespace detail;
using minigame_scene::tween;

namespace {
double number(const Json& j, const char* key, double fallback, std::string& error) {
  return table_number(j, key, fallback, error, std::string(kTable) + ": ");
}
int bound(const Json& j, const char* key) {
  return j.is_object() && j.contains(key) && j[key].is_number_integer() ? j[key].get<int>() : 0;
}
}  // namespace

Tables read_tables(const Json& doc) {
  Tables t;
  std::string& e = t.error;
  if (!doc.is_object()) {
    e = std::string(kTable) + ": missing or not an object";
    return t;
  }
  const Json c = doc.value("constants", Json::object());
  t.star_points = number(c, "star_points", 5, e);
  t.landing_points = number(c, "landing_points", 5, e);
  t.landing_points_step = number(c, "landing_points_step", 5, e);
  t.landings_per_step = std::max(1, static_cast<int>(number(c, "landings_per_step", 8, e)));
  t.launch_speed = number(c, "launch_speed", 8, e);
  t.arc_speed = number(c, "arc_speed", 2.75, e);
  t.arc_release = number(c, "arc_release", 0.85, e);
  t.stand_height = number(c, "stand_height", 15, e);
  t.screen_margin = number(c, "screen_margin", 75, e);
  t.death_delay = number(c, "death_delay", 150, e);
  t.k_60 = number(c, "frame_k_60", 1, e);
  t.k_other = number(c, "frame_k_other", 1.5, e);
  const Json f = doc.value("field", Json::object());
  t.base_spin_time = number(f, "base_spin_time", 4000, e);
  t.first_spin_time = number(f, "first_spin_time", 7500, e);
  t.spin_floor = number(f, "spin_floor", 1500, e);
  t.spin_per_index = number(f, "spin_per_index", 30, e);
  t.spin_jitter = number(f, "spin_jitter", 250, e);
  t.move_time = number(f, "move_time", 650, e);
  t.pool_looks = std::max(1, static_cast<int>(number(f, "pool_looks", 37, e)));
  for (const auto& p : doc.value("pools", Json::array())) {
    Pool pool;
    pool.key = utils::text_field(p, "key");
    pool.count = static_cast<int>(number(p, "count", 0, e));
    pool.image = utils::text_field(p, "image");
    pool.numbered = p.value("numbered", false);
    pool.width = p.value("width", 0.0);
    pool.height = p.value("height", 0.0);
    pool.alpha = p.value("alpha", 1.0);
    pool.blend = utils::text_field(p, "blend");
    pool.sheet = utils::text_field(p, "sheet");
    pool.sheet_data = utils::text_field(p, "sheet_data");
    pool.sequences = utils::text_field(p, "sequences");
    pool.sequence = p.value("sequence", Json());
    if (pool.key.empty() || pool.count < 1 || (pool.image.empty() && pool.sheet.empty())) {
      if (e.empty()) e = std::string(kTable) + ": a pool needs a key, a count and an image or sheet";
      continue;
    }
    if (!pool.image.empty() && (pool.width <= 0 || pool.height <= 0) && e.empty())
      e = std::string(kTable) + ": pool " + pool.key + " has no size";
    t.pools.push_back(pool);
  }
  for (const char* key : {"planets", "glows", "patterns", "shines", "multiplies", "whites", "exploding_planets",
                          "exploding_glows", "black_hole_glow", "black_hole_sprite", "stars", "sparkles"})
    if (std::none_of(t.pools.begin(), t.pools.end(), [&](const Pool& p) { return p.key == key; }) && e.empty())
      e = std::string(kTable) + ": no pool " + key;
  for (const auto& row : doc.value("colours", Json::array())) {
    std::array<int, 3> rgb{};
    bool ok = row.is_array() && row.size() == 3;
    for (std::size_t i = 0; ok && i < 3; ++i) {
      ok = row[i].is_number_integer() && row[i].get<int>() >= 0 && row[i].get<int>() <= 255;
      if (ok) rgb[i] = row[i].get<int>();
    }
    if (ok) t.colours.push_back(rgb);
    else if (e.empty()) e = std::string(kTable) + ": a colour is not three numbers 0 to 255";
  }
  if (t.colours.size() != 9 && e.empty()) e = std::string(kTable) + ": there are not nine colours";
  const Json kinds = doc.value("kinds", Json::object());
  for (const char* name : {"normal_planet", "exploding_planet", "dark_hole"}) {
    const Json k = kinds.value(name, Json());
    if (!k.is_object()) {
      if (e.empty()) e = std::string(kTable) + ": no kind " + name;
      continue;
    }
    Kind kind;
    const Json sc = k.value("scale", Json::array());
    if (sc.is_array() && sc.size() == 2 && sc[0].is_number_integer() && sc[1].is_number_integer()) {
      kind.scale_min = sc[0].get<int>();
      kind.scale_max = sc[1].get<int>();
    } else if (e.empty()) {
      e = std::string(kTable) + ": kind " + name + " has no scale range";
    }
    kind.width = number(k, "width", 56, e);
    kind.pull_distance = number(k, "pull_distance", 125, e);
    kind.pull_scaled = k.value("pull_scaled", true);
    kind.velocity = number(k, "velocity", 1, e);
    kind.velocity_behind_hole = k.value("velocity_behind_hole", kind.velocity);
    kind.spins = k.value("spins", true);
    t.kinds[name] = kind;
  }
  for (const auto& r : doc.value("level_kinds", Json::array()))
    t.level_kinds.push_back({bound(r, "from"), bound(r, "to"), bound(r, "single_up_to"), bound(r, "fork_up_to")});
  for (const auto& r : doc.value("exploding", Json::array())) {
    const Json d = r.value("from_draw", Json());
    t.exploding.push_back({bound(r, "from"), bound(r, "to"), d.is_number_integer() ? d.get<int>() : 11});
  }
  if ((t.level_kinds.empty() || t.exploding.empty()) && e.empty()) e = std::string(kTable) + ": no level tables";
  t.new_planets = doc.value("new_planets", Json::object());
  for (const char* key : {"single", "fork_near", "fork_far", "hole", "hole_target"})
    if (!t.new_planets.contains(key) && e.empty()) e = std::string(kTable) + ": new_planets has no " + key;
  return t;
}

const Tables& tables() {
  return minigame_scene::cached_tables<Tables>(kTable, kPrefix, [](const Json& doc) { return read_tables(doc); });
}

// ---- the rules ----

namespace {
template <class Row>
const Row* row_for(const std::vector<Row>& rows, int level) {
  for (const auto& r : rows)
    if (level >= r.from && (r.to == 0 || level <= r.to)) return &r;
  return nullptr;
}
}  // namespace

std::string level_kind(const Tables& t, int level, int r) {
  const LevelRow* row = row_for(t.level_kinds, level);
  if (!row || r <= row->single_up_to) return "single";
  return r <= row->fork_up_to ? "fork" : "dark_hole";
}

bool level_explodes(const Tables& t, int level, int r2) {
  const ExplodingRow* row = row_for(t.exploding, level);
  return row && r2 >= row->from_draw;
}

double spin_time(const Tables& t, int index, int jitter) {
  return std::max(t.spin_floor, t.base_spin_time - t.spin_per_index * index) + jitter;
}

int pool_pick(const std::vector<bool>& hidden, int start, int looks) {
  const int n = static_cast<int>(hidden.size());
  if (n == 0) return 0;
  int at = ((start - 1) % n + n) % n + 1;
  for (int look = 1; look <= looks; ++look) {
    at = at % n + 1;
    if (hidden[static_cast<std::size_t>(at - 1)] || look == looks) return at;
  }
  return at;
}

double landing_score(const Tables& t, int n) {
  return t.landing_points + t.landing_points_step * std::floor((n - 1) / static_cast<double>(t.landings_per_step));
}

Point curve_point(const std::array<Point, 3>& c, double t) { return util::quadratic_point(c[0], c[1], c[2], t); }

engine::display::Group* Planet::layer(const std::string& name) const {
  auto it = layers.find(name);
  return it == layers.end() ? nullptr : it->second.get();
}

// ---- the game ----

MinigamePlanetHop::MinigamePlanetHop() { name = kScene; }

double MinigamePlanetHop::k() const { return rt().fps() == 60 ? tables().k_60 : tables().k_other; }

PlanetPtr MinigamePlanetHop::planet(int index) const {
  auto it = planets.find(index);
  return it == planets.end() ? nullptr : it->second;
}

void MinigamePlanetHop::create() {
  const Tables& t = tables();
  take_view();
  cx_ = (left_ + right_) / 2;
  cy_ = (top_ + bottom_) / 2;
  landing_points = t.landing_points;
  // 1. The layers and the background.
  for (const char* l : {"back", "middle", "front"}) add_layer(l)->name = l;
  create_background();
  // 2. The rocket.
  new_player();
  // 3. The run's start.
  score = 0;
  paused = false;
  planets_count = 0;
  current_level = 0;
  // 4. and 5. The pools and the first level.
  preload_planet_parts(true);
  add_level();
  // 6. Taps on the background, and the stars every frame.
  std::weak_ptr<Node> self = weak_from_this();
  items["background"]->add_touch_listener([this, self](const engine::TouchEvent& e) {
    auto alive = self.lock();
    if (!alive || destroyed()) return true;
    if (e.phase == engine::TouchPhase::began && player && player->can_jump) jump();
    return true;
  });
  listen_stars(true);
  // The background follows the window's shape; the planets and the rocket stay round the view's
  // middle, their layers moved with it, so that all laid and flown in them keeps its course.
  window_edges::keep_at_middle(shared_from_this(), {layers["middle"], layers["front"]});
  window_edges::follow(shared_from_this(), [this] {
    const double left = left_, top = top_, w = W_, h = H_;
    take_view();
    fit_background(left, top, w, h);
  });
  debug("created");
}

void MinigamePlanetHop::take_view() {
  const auto b = minigame_scene::view_bounds(false);
  left_ = b.left;
  right_ = b.right;
  top_ = b.top;
  bottom_ = b.bottom;
  W_ = b.W;
  H_ = b.H;
}

void MinigamePlanetHop::new_player() {
  auto p = std::make_shared<Player>();
  p->name = "player";
  const Json seqs = Json::array({{{"name", "fire"}, {"frames", {1, 2, 3, 4, 5, 4, 3, 2, 1, 2, 3, 4, 3, 2}}, {"time", 700}, {"loopCount", 0}},
                                 {{"name", "standby"}, {"frames", {1}}, {"time", 100}, {"loopCount", 1}}});
  auto sheet = engine::display::ImageSheet::make(std::string(kImages) + "rocket_rocket.png", sprite_sheets_def::getRocketSheetData());
  p->astronaut = std::make_shared<engine::display::Sprite>(sheet, seqs);
  p->astronaut->name = "astronaut";
  p->astronaut->set_sequence("standby");
  p->astronaut->play();
  p->insert(p->astronaut);
  p->items["astronaut"] = p->astronaut;
  p->current_planet = 1;
  p->width_check = p->astronaut->width() / 2 + 2;
  layers["front"]->insert(p);
  items["player"] = p;
  player = p;
}

void MinigamePlanetHop::set_enter_frame_listener(bool on, bool keep) {
  minigame_scene::listen_frame(*this, flight_listener_, on, [this](const engine::FrameInfo&) { update_flight(); });
  if (!keep) flight = on;
}

void MinigamePlanetHop::listen_stars(bool on) {
  minigame_scene::listen_frame(*this, stars_listener_, on, [this](const engine::FrameInfo&) { check_star_pickup(); });
}

void MinigamePlanetHop::jump_anim(const std::vector<std::array<double, 4>>& steps, const std::vector<double>& times,
                                  const std::vector<std::string>& easings) {
  if (!player || !player->astronaut) return;
  player->cancel_transition("player_jump_anim");
  auto run = std::make_shared<std::function<void(std::size_t)>>();
  std::weak_ptr<Node> w = player->weak_from_this();
  *run = [this, w, steps, times, easings, ws = std::weak_ptr<std::function<void(std::size_t)>>(run)](std::size_t i) {
    auto me = std::static_pointer_cast<Player>(w.lock());
    auto next = ws.lock();
    if (!me || me->destroyed() || i >= steps.size() || !next) return;
    const auto& s = steps[i];
    me->transitions.set("player_jump_anim",
                        tween(me->astronaut, {{"path.y1", s[0]}, {"path.y2", s[1]}, {"path.y3", s[2]}, {"path.y4", s[3]}}, times[i],
                              easings[i], [next, i] { (*next)(i + 1); }));
  };
  jump_steps_ = run;
  (*run)(0);
}

void MinigamePlanetHop::jump() {
  const Tables& t = tables();
  auto p = planet(player->current_planet);
  if (!p) return;
  // 1. and 2.
  player->can_jump = false;
  if (p->planet_type == "exploding_planet" && !p->was_reset) play_continue_clock(*p, "stop");
  // 3. Off the planet, in its world turn.
  auto* standing = p->layer("planet_player");
  const double w = (standing ? standing->rotation : 0) + player->rotation;
  const Point at = content_of(*player);
  const Point in_front = local_in(*layers["front"], at);
  layers["front"]->insert(player);
  player->x = in_front.x;
  player->y = in_front.y;
  player->rotation = w;
  if (player->curve_points) {
    // 4. The prepared arc, turned about the rocket by the error of the tap.
    const Point p0{player->x, player->y};
    const double err = w - player->needed_angle;
    const auto& c = *player->curve_points;
    const Point p1 = util::rotate_about(c[1], p0, err), p2 = util::rotate_about(c[2], p0, err);
    player->jump_curve = std::array<Point, 3>{p0, p1, p2};
    const double d = util::distance(p0, p1);
    player->jump_speed = d > 0 ? k() * t.arc_speed / d : 1;
    player->curve_points.reset();
    player->x_scale = -1;
    if (player->fix_angle == 180) player->y_scale = -1;
  } else {
    // 5. Straight out.
    player->vel_x = t.launch_speed * std::cos(rad(w - 90));
    player->vel_y = t.launch_speed * std::sin(rad(w - 90));
  }
  // 6.
  set_enter_frame_listener(true);
  // 7. Squash, then stretched in flight.
  jump_anim({{3, 0, 0, 3}, {-2.5, 2.5, 2.5, -2.5}}, {25, 75}, {"inOutSine", "inSine"});
  // 8.
  sounds::play_sound("planet_jump");
  player->astronaut->set_sequence("fire");
  player->astronaut->play();
}

void MinigamePlanetHop::update_flight() {
  const Tables& t = tables();
  if (!player) return;
  const double kk = k();
  if (!player->jump_curve) {
    // Free flight under the next planets' pull.
    double ax = 0, ay = 0;
    const Point r{player->x, player->y};
    for (int idx : {player->current_planet + 1, player->current_planet + 2}) {
      auto p = planet(idx);
      if (!p) break;
      if (p->planet_type == "ignore") continue;
      const Point c{p->x, p->y};
      const double d = util::distance(r, c);
      if (d >= p->pull_distance) continue;
      const double f = 1 - d / p->pull_distance;
      const double a = util::direction(r, c);
      player->rotation = a - 90;
      ax += p->planet_velocity * f * std::cos(rad(a));
      ay += p->planet_velocity * f * std::sin(rad(a));
      if (d - player->width_check < p->planet_width) {
        set_enter_frame_listener(false);
        if (p->planet_type == "dark_hole") into_hole(*p);
        else land(*p);
        return;
      }
    }
    player->vel_x += ax;
    player->x += kk * player->vel_x;
    player->y += kk * (player->vel_y + ay);
  } else {
    // Arc flight: the parameter runs on past 1 along the same curve.
    const Point prev{player->x, player->y};
    player->animation_progress += player->jump_speed;
    const Point now = curve_point(*player->jump_curve, player->animation_progress);
    player->x = now.x;
    player->y = now.y;
    player->rotation = util::direction(prev, now) + player->fix_angle;
    for (int idx : {player->current_planet + 1, player->current_planet + 2}) {
      auto p = planet(idx);
      if (!p) break;
      if (util::distance(now, {p->x, p->y}) < t.arc_release * p->pull_distance) {
        const double a = player->rotation - 180;
        player->vel_x = std::cos(rad(a)) * std::abs(now.x - prev.x);
        player->vel_y = std::sin(rad(a)) * std::abs(now.y - prev.y);
        player->x_scale = p->spin_direction;
        player->y_scale = 1;
        player->jump_curve.reset();
        return;
      }
    }
  }
  const double m = t.screen_margin;
  const Point seen = content_of(*player);
  if (seen.x > right_ + m || seen.x < left_ - m || seen.y > bottom_ + m || seen.y < top_ - m) {
    set_enter_frame_listener(false);
    debug("lost in space");
    death_callback();
  }
}

void MinigamePlanetHop::land(Planet& p) {
  const Tables& t = tables();
  auto* standing = p.layer("planet_player");
  if (!standing) return;
  // 1. to 4. Onto the layer that turns with the planet, where it arrived.
  const Point r = content_of(*player), c = content_of(p);
  const double a = util::direction(r, c);
  standing->insert(player);
  player->current_planet = p.index;
  player->rotation = a - 90 - standing->rotation;
  const Point at = util::rotate_about({0, -(p.planet_width + t.stand_height)}, {0, 0}, player->rotation);
  player->x = at.x;
  player->y = at.y;
  player->x_scale = p.spin_direction;
  player->y_scale = 1;
  player->vel_x = player->vel_y = 0;
  player->jump_curve.reset();
  // 5. and 6.
  if (p.planet_type == "exploding_planet") play_continue_clock(p, "play");
  sounds::play_sound("planet_land");
  // 7.
  jump_anim({{2.5, -2.5, -2.5, 2.5}, {0, 0, 0, 0}}, {75, 25}, {"outSine", "inOutSine"});
  player->astronaut->set_sequence("standby");
  player->astronaut->play();
  // 8. and 9. The landing's points, raised after every eighth landing.
  score += landing_points;
  ++landings;
  if (auto u = ui.lock()) u->set_score_text(score);
  if (current_level % t.landings_per_step == 0) landing_points += t.landing_points_step;
  // 10.
  add_level();
  debug("landed on planet " + std::to_string(p.index));
}

void MinigamePlanetHop::into_hole(Planet& p) {
  sounds::play_sound("planet_into_hole");
  const Point c = local_in(*layers["front"], content_of(p));
  player->transitions.set("dark_hole_death",
                          tween(player, {{"rotation", player->rotation - 350}, {"x", c.x}, {"y", c.y}, {"xScale", 0.001}, {"yScale", 0.001}},
                                650, "", guard([this] {
                                  if (!player) return;
                                  player->is_visible = false;
                                  player->timers.set("game_over_delay",
                                                     lib_object::timers().after(tables().death_delay, guard([this](const engine::TimerEvent&) {
                                                                                  death_callback();
                                                                                })));
                                })));
  debug("into the black hole");
}

void MinigamePlanetHop::explode_death() {
  if (!player) return;
  player->can_jump = false;
  player->timers.set("explode_delay", lib_object::timers().after(50, guard([this](const engine::TimerEvent&) {
    auto p = planet(player->current_planet);
    auto* standing = p ? p->layer("planet_player") : nullptr;
    const double w = (standing ? standing->rotation : 0) + player->rotation;
    const Point in_front = local_in(*layers["front"], content_of(*player));
    layers["front"]->insert(player);
    player->x = in_front.x;
    player->y = in_front.y;
    player->rotation = w;
    const bool upper = player->y < cy_;
    const double turn = upper ? w - 400 : w + 400;
    const double target = local_in(*layers["front"], {0, upper ? top_ - 100 : bottom_ + 100}).y;
    sounds::play_sound("planet_explode");
    player->transitions.set("explode_transition",
                            tween(player, {{"x", player->x - 100}, {"y", target}, {"rotation", turn}, {"xScale", 0.25}, {"yScale", 0.25}},
                                  750, "", guard([this] {
                                    player->timers.set("game_over_delay",
                                                       lib_object::timers().after(tables().death_delay, guard([this](const engine::TimerEvent&) {
                                                                                    death_callback();
                                                                                  })));
                                  })));
  })));
  debug("blown off an exploding planet");
}

void MinigamePlanetHop::check_star_pickup() {
  const Tables& t = tables();
  if (!player) return;
  const Point r = content_of(*player);
  for (int idx : {player->current_planet, player->current_planet + 1, player->current_planet + 2}) {
    auto p = planet(idx);
    if (!p) break;
    for (auto& star : p->stars_imgs) {
      if (utils::is_true(star->props, "is_used")) continue;
      const Point s = content_of(*star);
      if (!(s.x + 10 > r.x - 12 && s.x - 10 < r.x + 12 && s.y + 10 > r.y - 15 && s.y - 10 < r.y + 15)) continue;
      star->alpha = 0.001;
      star->props["is_used"] = true;
      if (auto* front = p->layer("planet_front")) {
        auto sparkle = take("sparkles", *front);
        if (sparkle) {
          const Point at = local_in(*front, s);
          sparkle->x = at.x;
          sparkle->y = at.y;
          sparkle->rotation = rnd(1, 360);
          if (auto* sp = dynamic_cast<engine::display::Sprite*>(sparkle.get())) sp->play();
          p->sparcles_imgs.push_back(sparkle);
          std::weak_ptr<Node> ws = sparkle;
          lib_object::cancel_timer_slot(*sparkle, "hide");
          lib_object::set_timer_slot(*sparkle, "hide", lib_object::timers().after(800, [ws](const engine::TimerEvent&) {
                                       if (auto sp = ws.lock()) {
                                         sp->is_visible = false;
                                         lib_object::clear_timer_slot(*sp, "hide");
                                       }
                                     }));
        }
      }
      score += t.star_points;
      if (auto u = ui.lock()) u->set_score_text(score);
      sounds::play_sound("planet_star");
    }
  }
}

void MinigamePlanetHop::pause_callback() {
  set_enter_frame_listener(false, true);
  listen_stars(false);
  minigame_scene::toggle_pause(*this, paused);
  if (!paused) {
    listen_stars(true);
    if (flight) set_enter_frame_listener(true, true);
  }
  for (auto& s : planet_parts["black_hole_sprite"])
    if (s->is_visible)
      if (auto* sp = dynamic_cast<engine::display::Sprite*>(s.get())) paused ? sp->pause() : sp->play();
  debug(paused ? "paused" : "resumed");
}

void MinigamePlanetHop::death_callback() {
  if (auto u = ui.lock()) u->death_controller();
  if (!paused) pause_callback();
}

void MinigamePlanetHop::continue_callback() {
  continue_play();
  if (paused) pause_callback();
}

void MinigamePlanetHop::continue_play() {
  const Tables& t = tables();
  auto p = planet(player->current_planet);
  if (!p) return;
  p->is_visible = true;
  if (p->planet_type == "exploding_planet") continue_reset(*p);
  if (auto* standing = p->layer("planet_player")) standing->insert(player);
  player->cancel_transition();
  player->cancel_timer();
  player->x = 0;
  player->y = -(p->planet_width + t.stand_height);
  player->rotation = 0;
  player->vel_x = player->vel_y = 0;
  player->curve_points.reset();
  player->jump_curve.reset();
  player->x_scale = player->y_scale = 1;
  player->astronaut->path = {};
  player->is_visible = true;
  player->can_jump = true;
  player->astronaut->set_sequence("standby");
  player->astronaut->play();
  if (auto next = planet(player->current_planet + 1); next && next->planet_type == "dark_hole") {
    next->planet_type = "ignore";
    next->is_visible = false;
    next->cancel_timer("loop_sound");
  }
  debug("continued on planet " + std::to_string(p->index));
}

void MinigamePlanetHop::destroy() {
  if (destroyed()) return;
  set_enter_frame_listener(false);
  listen_stars(false);
  jump_steps_.reset();
  if (player) player->jump_curve.reset();
  for (auto& [i, p] : planets) give_back(*p);
  planets.clear();
  preload_planet_parts(false);
  player.reset();
  LibObject::destroy();
}

MinigamePlanetHopPtr new_minigame_planet_hop() {
  auto g = std::make_shared<MinigamePlanetHop>();
  g->create();
  return g;
}

void register_scene(engine::scene::SceneManager& composer) {
  composer.register_scene(kScene, [] {
    return std::make_shared<minigame_scene::SimpleGameScene<MinigamePlanetHop>>(
        "planet_bg_music", [] { return new_minigame_planet_hop(); }, [] { return tables().error; }, kPrefix);
  });
}

}  // namespace game::minigame_planet_hop
