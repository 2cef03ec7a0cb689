/*
 * Runs the stomach close-up: a physics ball is steered sideways through gaps in rising shelves
 * until a progress bar fills, then drops into liquid and the overlay closes cured. Building lays
 * out the scenery, ball, walls and first row, and a timer later starts play. From then on a frame
 * step scrolls the scenery and shelves according to a shared state that goes from waiting through
 * playing, clearing and liquid_rising to final_drop. Collisions steer that flow too, as the top
 * wall causes a setback and the water sensor starts the ending. The scene around it carries the
 * cure callback.
 */
#include "game/hospital/hospital_stomach.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/display/sprite.hpp"
#include "engine/native/idle_timer.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/hospital/treatment_internal.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/core/window_edges.hpp"
#include "game/minigames/frame/portrait.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/sound/sounds.hpp"

namespace game::hospital {

namespace ph = engine::physics;

namespace {

using detail::world;

[[maybe_unused]] const engine::log::Logger& log() {
  static const engine::log::Logger l{"HOSPITAL_STOMACH"};
  return l;
}

const Json& stomach_data() { return data_table("data/hospital/stomach.json", "HOSPITAL_STOMACH", "the game keeps its built-in values"); }
std::string image(const Json& j, const char* fallback) {
  return utils::text_field(stomach_data(), "folder", "images/hospital/hospital_stomach/") + utils::text_field(j, "image", fallback);
}
void set_gravity(const char* which, double gx, double gy) {
  const Json& g = sec(stomach_data(), "gravity");
  world().set_gravity(detail::list_at(g, which, 0, gx), detail::list_at(g, which, 1, gy));
}
// What each frame reads, taken from the table once.
struct StepValues {
  bool ready = false;
  double radius = 21.5, rotation_divisor = 8;
  double hover_above = 100, hover_factor = 3;
  double bg_height = 704, bg_factor = 0.25, wall_height = 704;
  double rising_step = 10, stop_above = 10, drop_speed = 100;
  double remove_above = 100, row_spacing = 86;
  double speed_max = 4, speed_grow = 0.00075, progress_grow = 0.0005, goal = 1;
  double normal[2] = {0, 9.8}, hover[2] = {0, 0}, rising[2] = {0, -7}, final_drop[2] = {0, 30};
};
// Filled on the first call and kept in the globals' modules, so a table changed afterwards does
// not reach the frame step. The defaults here repeat those in the struct; change both together.
const StepValues& step_values() {
  auto& v = globals().module<StepValues>();
  if (v.ready) return v;
  v.ready = true;
  const Json& d = stomach_data();
  const Json& ball = sec(d, "ball");
  v.radius = num(ball, "radius", 21.5);
  v.rotation_divisor = num(ball, "rotation_divisor", 8);
  v.hover_above = num(sec(d, "hover"), "above_bottom", 100);
  v.hover_factor = num(sec(d, "hover"), "speed_factor", 3);
  v.bg_height = num(sec(d, "background"), "height", 704);
  v.bg_factor = num(sec(d, "background"), "scroll_factor", 0.25);
  v.wall_height = num(sec(d, "wall_images"), "height", 704);
  const Json& end = sec(d, "end");
  v.rising_step = num(end, "rising_step", 10);
  v.stop_above = num(end, "stop_above_centre", 10);
  v.drop_speed = num(end, "drop_speed", 100);
  v.remove_above = num(d, "remove_above_top", 100);
  v.row_spacing = num(d, "row_spacing", 86);
  v.speed_max = num(sec(d, "speed"), "max", 4);
  v.speed_grow = num(sec(d, "speed"), "grow", 0.00075);
  v.progress_grow = num(sec(d, "progress"), "grow", 0.0005);
  v.goal = num(sec(d, "progress"), "goal", 1);
  const Json& g = sec(d, "gravity");
  // The array still holds its default when it is passed as the fallback, so a missing number
  // leaves it as it was: without a "rising" entry it stays 0, -7, which pulls the ball upwards.
  for (auto [key, out] : {std::pair{"normal", v.normal}, {"hover", v.hover}, {"rising", v.rising}, {"final", v.final_drop}}) {
    out[0] = detail::list_at(g, key, 0, out[0]);
    out[1] = detail::list_at(g, key, 1, out[1]);
  }
  return v;
}
void set_gravity(const double (&g)[2]) {
  auto& w = world();
  if (w.gravity().x != g[0] || w.gravity().y != g[1]) w.set_gravity(g[0], g[1]);
}

// The callback of the next cured close, set by whoever opens the game.
struct Opening {
  std::function<void()> back_from_closeup;
};
// Carries the callback from open_stomach_game to the scene's create, which has no parameter for
// it. Both sides empty it, so one callback cannot serve a second opening.
Opening& opening() { return globals().module<Opening>(); }

// A value measured from a frame line: a number, or {"of": line, "plus": offset}.
double frame_value(const StomachFrame& f, const Json& v, double fallback) {
  // With B at 480, {"of": "B", "plus": -10} gives 470. An unknown line name or any other JSON type
  // gives the fallback, without the offset.
  if (v.is_number()) return v.get<double>();
  if (!v.is_object()) return fallback;
  const std::string of = utils::text_field(v, "of");
  const double plus = num(v, "plus", 0);
  if (of == "T") return f.T + plus;
  if (of == "B") return f.B + plus;
  if (of == "CX") return f.CX + plus;
  if (of == "CY") return f.CY + plus;
  if (of == "FW") return f.FW + plus;
  if (of == "FH") return f.FH + plus;
  if (of == "V") return f.V + plus;
  return fallback;
}

// A whole number drawn uniformly from the whole numbers between two bounds.
int draw(double lo, double hi) { return int(rt().random()((long long)std::ceil(lo), (long long)std::floor(hi))); }

}  // namespace

// ---- the frame ----

StomachFrame StomachFrame::current() {
  const auto b = minigame_portrait::bounds();
  StomachFrame f;
  f.L = b.left;
  f.R = b.right;
  f.T = b.top;
  f.B = b.bottom;
  f.CX = b.cx;
  f.CY = b.cy;
  f.FW = b.W;
  f.FH = b.H;
  f.V = f.T + f.L;
  return f;
}

void StomachFrame::to_frame(double content_x, double content_y, double& fx, double& fy) const {
  const auto p = minigame_portrait::touch_to_game(true, content_x, content_y);
  fx = p.u;
  fy = p.v;
}

const char* to_string(StomachState s) {
  switch (s) {
    case StomachState::waiting: return "waiting";
    case StomachState::playing: return "playing";
    case StomachState::clearing: return "clearing";
    case StomachState::liquid_rising: return "liquid_rising";
    case StomachState::final_drop: return "final_drop";
  }
  return "";
}

// ---- building ----

StomachGame::StomachGame() : TreatmentOverlay(pair_params("stomach")) { name = "hospital_stomach_game"; }

// The order matters: the frame comes first because the layout is measured from it, then the layers
// that receive the pieces. The ball and its body exist before the listeners that steer them. The
// frame step does not run until start_timer calls start_play.
void StomachGame::build() {
  f = StomachFrame::current();
  const Json& st = sec(stomach_data(), "start");
  progress = num(st, "progress", 0);
  scroll_speed = num(st, "scroll_speed", 2);
  row_number = int(num(st, "row_number", 0));
  // Scales movement per frame: with the base of 30 it is 1 at 30 fps and 0.5 at 60, so scrolling
  // covers the same distance in a second. The max keeps a rate of 0 from dividing by zero.
  frame_factor = num(stomach_data(), "frame_factor_base", 30) / std::max(1, rt().fps());
  state = StomachState::waiting;

  for (const std::string& l : layer_names()) add_layer(l)->name = l;
  layers["interface"]->props["isPressed"] = false;

  // The background pair, anchored at their top edges.
  const Json& bgd = sec(stomach_data(), "background");
  auto bg_group = add_group("background", "back");
  bg_group->x = f.CX;
  const double bh = num(bgd, "height", 704);
  for (int i = 0; i < 2; ++i) {
    auto img = std::make_shared<Image>(image(bgd, "bg.png"), num(bgd, "width", 310), bh);
    img->name = "bg_" + std::to_string(i + 1);
    img->anchor_y = 0;
    img->y = f.V + i * bh;
    bg_group->insert(img);
    bg_[i] = img;
  }
  add_walls();
  init_end_scene();
  init_end_particles_stomach();

  // The side-wall images, over the ball and the shelves near the sides.
  const Json& wd = sec(stomach_data(), "wall_images");
  auto walls_group = add_group("wall_images", "middle");
  walls_group->x = f.CX;
  const double wh = num(wd, "height", 704), wx = num(wd, "x", 155);
  // Indices 0 and 1 are the left pair, 2 and 3 the right, the lower image at the odd index;
  // step_frame relies on this to find a partner. With a height of 704 the centres start at V + 352
  // and V + 1056.
  for (int i = 0; i < 4; ++i) {
    const bool left = i < 2, second = i % 2 == 1;
    auto img = std::make_shared<Image>(image(wd, "wall.png"), num(wd, "width", 52), wh);
    img->name = std::string(left ? "wall_left_" : "wall_right_") + (second ? "2" : "1");
    img->x = left ? -wx : wx;
    img->x_scale = left ? 1 : -1;
    img->y = f.V + wh / 2 + (second ? wh : 0);
    if ((left && !second) || (!left && second)) img->y_scale = -1;
    walls_group->insert(img);
    walls_[i] = img;
  }

  // The ball.
  const Json& bd = sec(stomach_data(), "ball");
  const double size = num(bd, "size", 43);
  auto b = std::make_shared<Image>(image(bd, "ball.png"), size, size);
  b->name = "player";
  b->x = f.CX;
  b->y = f.T + num(bd, "start_below_top", 43);
  layers["front"]->insert(b);
  items["player"] = b;
  ball = b;
  ph::BodyDef def;
  def.type = ph::BodyType::dynamic_body;
  // Sleep is off so that a ball at rest on a shelf is still simulated while step_frame moves the
  // shelf by hand.
  def.is_sleeping_allowed = false;
  def.angular_damping = num(bd, "angular_damping", 2);
  def.linear_damping = num(bd, "linear_damping", 1);
  ball_body = world().add_body(
      b, def, {ph::FixtureDef::circle(num(bd, "radius", 21.5)).with(num(bd, "density", 1), num(bd, "friction", 0.1), num(bd, "bounce", 0))});

  init_obstacle();
  add_touch_area();
  std::weak_ptr<engine::display::Node> w = weak_from_this();
  accel_listener_ = rt().input().add_accelerometer_listener([w](const engine::AccelerometerEvent& e) {
    if (auto s = std::static_pointer_cast<StomachGame>(w.lock()); s && !s->destroyed()) s->steer(e.x_gravity);
  });
  timers.set("start_timer", lib_object::timers().after(num(stomach_data(), "start_ms", 500), guard([this](const engine::TimerEvent&) {
                                                         timers.erase("start_timer");
                                                         start_play();
                                                       })));

  // The top strip, the home button and the bar on the frame's top line.
  const Json& ts = sec(stomach_data(), "top_strip");
  StripPlace place;
  place.x = f.CX;
  place.y = f.V + num(ts, "below_top_line", 23) + utils::get_left_safe_offset();
  place.width = f.FW;
  place.button_x = num(ts, "button_x", 25);
  add_top_strip(*this, layers["interface"], guard([this] { home_release(); }), &place);
  progress_bar = new_progress_bar();
  progress_bar->x = f.CX;
  progress_bar->y = place.y;
  layers["interface"]->insert(progress_bar);
  items["progress_bar"] = progress_bar;
  bar_rest_y_ = place.y;

  const Json& snd = sec(stomach_data(), "sounds");
  sound_loop = rooms::play(utils::text_field(snd, "loop", "stomach_in_loop"), -1);
  debug_line(pair, "new_hospital_stomach()");
}

// Makes static bodies from the table's rows. Their rectangles are invisible and stay where they
// are put; the drawn walls are separate images that scroll.
void StomachGame::add_walls() {
  const Json& wb = sec(stomach_data(), "wall_body");
  const Json& walls = stomach_data().value("walls", Json::array());
  int i = 0;
  for (const Json& w : walls) {
    const double width = frame_value(f, w.value("width", Json()), 20), height = frame_value(f, w.value("height", Json()), 20);
    auto r = std::make_shared<engine::display::Rect>(width, height);
    r->name = utils::text_field(w, "name", "wall");
    r->props["name"] = r->name;
    r->props["play_sound"] = false;
    r->is_visible = false;
    r->x = f.CX + num(w, "x", 0);
    r->y = frame_value(f, w.value("y", Json()), 0);
    layers["back"]->insert(r);
    items[r->name + "_" + std::to_string(++i)] = r;
    if (r->name == "side_wall" && num(w, "x", 0) > 0) side_right_x_ = r->x;
    if (r->name == "side_wall" && num(w, "x", 0) < 0) side_left_x_ = r->x;
    ph::BodyDef def;
    def.type = ph::BodyType::static_body;
    auto body = world().add_body(
        r, def, {ph::FixtureDef::box(width / 2, height / 2).with(num(wb, "density", 100000), num(wb, "friction", 10), num(wb, "bounce", 0))});
    if (!body) continue;
    std::weak_ptr<engine::display::Node> wn = r;
    body->collision = guard([this, wn](const ph::CollisionEvent& e) {
      if (e.phase != ph::Phase::began || e.other_node != ball) return;
      auto n = wn.lock();
      if (!n) return;
      if (n->name == "top_wall") {
        // In the other states the top wall costs nothing, which matters while the liquid rises and
        // gravity points upwards.
        if (state == StomachState::playing) setback();
        return;
      }
      touched_for_sound(n);
    });
  }
  // The side walls are placed by their centres, so half a thickness comes off at each side:
  // centres 310 apart and a thickness of 20 leave 290.
  playfield_width = side_right_x_ - side_left_x_ - num(wb, "thickness", 20);
}

// The first touch clears the flag, so a ball that rolls or bounces on the same shelf makes no
// further sound. Walls are built with the flag false and stay silent.
void StomachGame::touched_for_sound(const NodePtr& n) {
  if (!n->props.value("play_sound", false)) return;
  n->props["play_sound"] = false;
  rooms::play(utils::text_field(sec(stomach_data(), "sounds"), "fall", "stomach_ball_fall"));
}

// Called twice. The first call, from build, finds end_group_ empty, makes the hidden liquid and
// splash and returns before it needs the ball, which does not exist yet. The second, from the last
// timer of complete, places the group below the ball and adds the water sensor.
void StomachGame::init_end_scene() {
  const Json& ed = sec(stomach_data(), "end");
  if (!end_group_) {
    auto g = add_group("end_group", "middle");
    g->is_visible = false;
    const Json& bile = sec(ed, "bile");
    auto liquid = std::make_shared<Image>(image(bile, "bile.png"), num(bile, "width", 360), num(bile, "height", 184));
    liquid->name = "end_liquid";
    liquid->y = num(bile, "y", 150) - f.T;
    g->insert(liquid);
    items["end_liquid"] = liquid;
    end_group_ = g;
    const Json& sp = sec(ed, "splash");
    auto sheet = engine::display::ImageSheet::make(image(sp, "bile_splat.png"), sprite_sheets_def::getStomachSplashData());
    auto splash = std::make_shared<engine::display::Sprite>(sheet, Json::array({sp.value("sequence", Json::object())}));
    splash->name = "end_splash";
    splash->anchor_y = 1;
    splash->is_visible = false;
    layers["front"]->insert(splash);
    items["end_splash"] = splash;
    return;
  }
  end_group_->x = f.CX;
  // With T at 0 and the ball at 200 the group goes to 800, the sensor's centre to 875 and the
  // liquid's to 950. A liquid 184 high then has its surface at 858, so the ball meets the sensor
  // just below it.
  end_group_->y = ball->y + num(ed, "group_below_ball", 600);
  end_group_->is_visible = true;
  const Json& sd = sec(ed, "sensor");
  destroy_item("water_touch");
  auto water = std::make_shared<engine::display::Rect>(f.FW + num(sd, "width_extra", 2), num(sd, "height", 20));
  water->name = utils::text_field(sd, "name", "water_touch");
  water->props["name"] = water->name;
  water->is_visible = false;
  water->x = f.CX;
  water->y = end_group_->y + num(ed, "sensor_below_group", 75) - f.T;
  // The sensor is not in end_group_ and does not move with it; step_frame moves both by the same
  // step.
  layers["back"]->insert(water);
  items["water_touch"] = water;
  water_ = water;
  ph::BodyDef def;
  def.type = ph::BodyType::static_body;
  auto body = world().add_body(water, def,
                               {ph::FixtureDef::box(water->width() / 2, water->height() / 2)
                                    .with(num(sd, "density", 100000), num(sd, "friction", 10), num(sd, "bounce", 0))
                                    .sensor()});
  if (body)
    body->collision = guard([this](const ph::CollisionEvent& e) {
      if (e.phase == ph::Phase::began && e.other_node == ball) splash();
    });
  set_gravity("normal", 0, 9.8);
}

void StomachGame::init_end_particles_stomach() {
  init_end_particles(num(sec(stomach_data(), "end_sparkles"), "delay", 0));
  lib_particles::particles().set_position(utils::text_field(sec(sec(treatment_data(), "frame"), "end_sparkles"), "emitter", "SparkleEmmiter"),
                                          f.CX, f.CY);
}

// ---- shelves ----

NodePtr StomachGame::spawn_obstacle(int size, const std::string& key, double x, double y) {
  // The clamped size picks both the measures and the picture, so 3 gives shelf3.png. The key must
  // not belong to a live shelf, whose entry in items it would replace.
  const Json& sd = sec(stomach_data(), "shelves");
  const Json& sizes = sec(sd, "sizes");
  const std::string k = std::to_string(std::clamp(size, 1, 3));
  const double w = detail::list_at(sizes, k.c_str(), 0, 180), h = detail::list_at(sizes, k.c_str(), 1, 18);
  auto img = std::make_shared<Image>(utils::text_field(stomach_data(), "folder", "images/hospital/hospital_stomach/") + "shelf" + k + ".png", w, h);
  img->name = key;
  img->props["name"] = key;
  img->props["play_sound"] = true;
  img->x = x;
  img->y = y;
  layers["obstacles"]->insert(img);
  items[key] = img;
  ph::BodyDef def;
  def.type = ph::BodyType::static_body;
  // box takes half measures: a 180 by 18 shelf scaled by 0.9 and 1.1 becomes 81 by 9.9, so the
  // ball slips off a little before the drawn end.
  auto body = world().add_body(img, def,
                               {ph::FixtureDef::box(w * detail::list_at(sd, "body_scale", 0, 0.9) / 2, h * detail::list_at(sd, "body_scale", 1, 1.1) / 2)
                                    .with(num(sd, "density", 100000), num(sd, "friction", 0), num(sd, "bounce", 0))});
  if (body) {
    std::weak_ptr<engine::display::Node> wn = img;
    body->collision = guard([this, wn](const ph::CollisionEvent& e) {
      if (e.phase != ph::Phase::began || e.other_node != ball) return;
      if (auto n = wn.lock()) touched_for_sound(n);
    });
  }
  return img;
}

void StomachGame::init_obstacle() {
  const Json& rd = sec(stomach_data(), "rows");
  // With the defaults 6 to 10 give type 1, 4 and 5 give type 2, and 1 to 3 toss a coin between
  // types 3 and 4. Half of the draws so lead to type 1 and a fifth to type 2.
  const int r = draw(detail::list_at(rd, "draw", 0, 1), detail::list_at(rd, "draw", 1, 10));
  int type = 1;
  if (r >= num(rd, "type1_from", 6)) type = 1;
  else if (r == detail::list_at(rd, "type2", 0, 4) || r == detail::list_at(rd, "type2", 1, 5)) type = 2;
  else type = draw(1, 2) == 1 ? 3 : 4;
  spawn_row(type);
}

// Adds a row below the bottom edge at the end of rows. step_frame times the next row by this last
// one and setback finds rows by number; both measure from the first shelf pushed.
void StomachGame::spawn_row(int type) {
  const Json& rd = sec(stomach_data(), "rows");
  const int n = ++row_number;
  ShelfRow row;
  row.number = n;
  row.type = type;
  row.key = "obstacle" + std::to_string(n);
  const double y = f.B + num(stomach_data(), "spawn_below_bottom", 20);
  // g is the opening the ball has to pass; its smallest default, 43, equals the ball's default
  // size. g2 moves the long shelf of type 3 further from the short one.
  const int g = draw(detail::list_at(rd, "g", 0, 43), detail::list_at(rd, "g", 1, 64));
  const int g2 = draw(detail::list_at(rd, "g2", 0, 0), detail::list_at(rd, "g2", 1, 21));
  const double cx = f.CX;
  switch (type) {
    case 1: {
      const Json& t = sec(rd, "type1");
      const double x1 = draw(cx + g + num(t, "first_from_g", -21), cx + num(t, "first_to", 198));
      row.shelves.push_back(spawn_obstacle(3, row.key, x1, y));
      // Placed from the first shelf so that g stays open between two shelves 180 wide: with g at
      // 50 and x1 at 200 it goes to -30, and the drawn edges face each other at 60 and 110.
      row.shelves.push_back(spawn_obstacle(3, row.key + "2", x1 - num(t, "second_back", 180) - g, y));
      break;
    }
    case 2: {
      const double s = num(sec(rd, "type2"), "spread", 39.5);
      row.shelves.push_back(spawn_obstacle(2, row.key, draw(cx - s, cx + s), y));
      break;
    }
    case 3: {
      const Json& t = sec(rd, "type3");
      const double wall = num(t, "wall", 148), half = num(t, "half_short", 33.5), back = num(t, "long_back", 180);
      const bool two = draw(1, 2) == 2;
      // The short shelf leaves g free towards one side wall. From a centre of 160 with g at 50 the
      // left case gives 160 - 148 + 50 + 33.5 = 95.5, and with g2 at 0 the long shelf goes to
      // 275.5.
      const double x1 = two ? cx - wall + g + half : cx + wall - g - half;
      row.shelves.push_back(spawn_obstacle(1, row.key, x1, y));
      row.shelves.push_back(spawn_obstacle(3, row.key + "2", two ? x1 + back + g2 : x1 - back - g2, y));
      break;
    }
    default: {
      const Json& t = sec(rd, "type4");
      row.shelves.push_back(spawn_obstacle(3, row.key, cx + (draw(1, 2) == 2 ? num(t, "right", 61) : num(t, "left", -65)), y));
      break;
    }
  }
  rows.push_back(std::move(row));
}

// Gives null for a row already removed or never made. The result points into rows, so use it
// before rows next changes.
ShelfRow* StomachGame::row(int number) {
  for (auto& r : rows)
    if (r.number == number) return &r;
  return nullptr;
}

// Takes the shelves out of the physics world, items and their layer, then drops the row. The body
// goes first, as it is looked up by the node. An unknown key only has its timer cancelled.
void StomachGame::remove_row(const std::string& key) {
  cancel_timer(key);
  auto it = std::find_if(rows.begin(), rows.end(), [&](const ShelfRow& r) { return r.key == key; });
  if (it == rows.end()) return;
  for (auto& s : it->shelves) {
    if (auto b = world().body_of(s.get())) world().remove_body(b);
    // The row stores just its first shelf's key, so entries are found by comparing nodes.
    for (auto i = items.begin(); i != items.end(); ++i)
      if (i->second == s) {
        items.erase(i);
        break;
      }
    if (auto* p = s->parent()) p->remove(s.get());
  }
  rows.erase(it);
}

// Shelf i waits 80 * i ms, then holds 50 * i ms more before it grows and shrinks: the third starts
// at 240, grows from 390 and has shrunk by 690. The nodes stay in the layer, so complete can count
// them right after this call.
void StomachGame::hide_obstacles() {
  const Json& c = sec(stomach_data(), "completion");
  const double step = num(c, "shelf_step_ms", 80), hold = num(c, "hold_ms", 50);
  const Json& grow = sec(c, "grow");
  const Json& shrink = sec(c, "shrink");
  int i = 0;
  for (const auto& child : layers["obstacles"]->children()) {
    ++i;
    std::weak_ptr<engine::display::Node> ws = child;
    const double hold_ms = hold * i;
    timers.set("hide_" + std::to_string(i),
               lib_object::timers().after(step * i, guard([this, ws, hold_ms, grow, shrink](const engine::TimerEvent&) {
                 auto s = ws.lock();
                 if (!s) return;
                 // As a sensor the shelf no longer carries the ball, which falls through while the
                 // picture still plays its bounce.
                 if (auto b = world().body_of(s.get())) b->set_sensor(true);
                 s->props["play_sound"] = false;
                 ui_effects::BounceParams p;
                 p.name = "bounce";
                 p.times = {hold_ms, num(grow, "ms", 150), num(shrink, "ms", 150)};
                 p.scales = {1, num(grow, "scale", 1.2), num(shrink, "scale", 0.0001)};
                 ui_effects::bounce(s, p);
               })));
  }
}

// ---- the bar ----

void StomachGame::increase_progress_now(bool wiggle) {
  if (!progress_bar) return;
  progress_bar->set_progress(progress);
  if (!wiggle) return;
  const Json& w = sec(stomach_data(), "wiggle");
  ui_effects::BounceXYParams p;
  p.name = "transition";
  // The offsets add up to 0, so the bar ends where it began after 5 steps of 50 ms. Offsets put in
  // the table should keep that sum.
  p.offsets_y = w.value("offsets_y", std::vector<double>{1, -2, 2, -2, 1});
  p.offsets_x.assign(p.offsets_y.size(), 0);
  p.times.assign(p.offsets_y.size(), num(w, "ms", 50));
  // A new wiggle starts from the bar's rest, so one cut short leaves no drift.
  progress_bar->y = bar_rest_y_;
  ui_effects::bouncexy(progress_bar, p);
}

// ---- play ----

void StomachGame::start_play() {
  state = StomachState::playing;
  // The scene paused the world in create, so the ball does not fall before this.
  world().resume();
  add_frame_listener();
}

// Does nothing while a listener is registered, as a second one would scroll everything twice a
// frame. setback removes and adds it to freeze and resume play.
void StomachGame::add_frame_listener() {
  if (frame_listener_) return;
  std::weak_ptr<engine::display::Node> w = weak_from_this();
  frame_listener_ = rt().on_enter_frame([w](const engine::FrameInfo&) {
    if (auto s = std::static_pointer_cast<StomachGame>(w.lock()); s && !s->destroyed()) s->step_frame();
  });
}

void StomachGame::remove_frame_listener() {
  if (frame_listener_) rt().remove_stage(frame_listener_);
  frame_listener_ = 0;
}

// Sets the sideways speed outright, so the ball answers a change of tilt at once, and keeps the
// fall speed. With the defaults a tilt of 0.1 gives 0.1 * 1150 * 0.5 = 57.5. The accelerometer and
// the touch area both end here.
void StomachGame::steer(double x_gravity) {
  if (!ball_body || ball_body->removed()) return;
  const Json& s = sec(stomach_data(), "steering");
  const auto v = ball_body->linear_velocity();
  ball_body->set_linear_velocity(x_gravity * num(s, "gain", 1150) * num(s, "factor", 0.5), v.y);
}

void StomachGame::add_touch_area() {
  auto* stage = globals().stage.get();
  if (!stage) return;
  // The desktop has no accelerometer: a finger on the screen steers the ball towards it.
  const auto& sc = rt().screen();
  auto r = std::make_shared<engine::display::Rect>(sc.actual_content_width(), sc.actual_content_height());
  r->name = "touch";
  r->is_visible = false;
  r->is_hit_testable = true;
  r->x = lib_dimensions::center_x();
  r->y = lib_dimensions::center_y();
  std::weak_ptr<engine::display::Node> w = weak_from_this();
  r->add_touch_listener([w](const engine::TouchEvent& e) {
    auto s = std::static_pointer_cast<StomachGame>(w.lock());
    if (!s || s->destroyed() || !s->ball) return false;
    if (e.phase == engine::TouchPhase::began || e.phase == engine::TouchPhase::moved) {
      double fx = 0, fy = 0;
      s->f.to_frame(e.x, e.y, fx, fy);
      // The distance to the finger stands in for a tilt: 100 to the right gives 0.2, which steer
      // turns into a speed of 115.
      s->steer((fx - s->ball->x) / num(sec(stomach_data(), "steering"), "touch_divisor", 500));
    }
    return false;
  });
  // The area sits on the stage, not in the game's own group, so destroy has to take it off by
  // hand.
  stage->insert(r);
  touch_area_ = r;
}

// Picks the scroll step and gravity for the state, then moves the scenery, liquid and shelves by
// hand, adds and retires rows, and lets progress grow. The ball is not scrolled: physics moves it,
// and this step only corrects its speed and turns its picture.
void StomachGame::step_frame() {
  if (!ball || !ball_body || ball_body->removed()) return;
  const StepValues& sv = step_values();
  const double b = ball->y + sv.radius;
  double step = scroll_speed;
  switch (state) {
    case StomachState::liquid_rising:
      step = sv.rising_step;
      set_gravity(sv.rising);
      break;
    case StomachState::final_drop: set_gravity(sv.final_drop); break;
    default:
      // Near the bottom the ball is held: gravity and fall speed go to 0 while the shelves come up
      // three times as fast, so it does not drop out of view. With B at 480 this starts once its
      // lower edge passes 380.
      if (b > f.B - sv.hover_above) {
        step *= sv.hover_factor;
        const auto v = ball_body->linear_velocity();
        ball_body->set_linear_velocity(v.x, 0);
        set_gravity(sv.hover);
      } else {
        set_gravity(sv.normal);
      }
  }
  step *= frame_factor;

  if (state != StomachState::final_drop) {
    for (auto& img : bg_) img->y -= sv.bg_factor * step;
    // An image more than its height above V goes below its partner, measured from the partner's
    // place and not from V, so an overshoot leaves no gap.
    for (int i = 0; i < 2; ++i)
      if (bg_[i]->y < f.V - sv.bg_height) bg_[i]->y = bg_[1 - i]->y + sv.bg_height;
    for (auto& img : walls_) img->y -= step;
    for (int i = 0; i < 4; ++i) {
      auto& img = walls_[i];
      if (img->y + sv.wall_height / 2 < f.V) {
        // i ^ 1 gives the partner on the same side: 0 with 1, 2 with 3.
        img->y = walls_[i ^ 1]->y + sv.wall_height;
        img->y_scale = draw(1, 2) == 1 ? 1 : -1;
      }
    }
  }

  if (state == StomachState::liquid_rising && end_group_) {
    end_group_->y -= step;
    if (water_) water_->y -= step;
    // Scrolling ends once the group is no lower than 10 below the centre line. Gravity pulled the
    // ball upwards until now, so it is given a downward speed towards the sensor at once.
    if (end_group_->y - sv.stop_above <= f.CY) {
      const auto v = ball_body->linear_velocity();
      ball_body->set_linear_velocity(v.x, sv.drop_speed);
      state = StomachState::final_drop;
    }
  }

  const double gone_at = f.V - sv.remove_above;
  for (auto& r : rows) {
    bool above = !r.shelves.empty();
    for (auto& s : r.shelves) {
      s->y -= step;
      above = above && s->y < gone_at;
    }
    if (above && !r.leaving) {
      // The flag keeps later frames from setting the timer again. Removal waits for a timer
      // because remove_row erases from rows, which this loop is still walking.
      r.leaving = true;
      const std::string key = r.key;
      timers.set(key, lib_object::timers().after(1, guard([this, key](const engine::TimerEvent&) { remove_row(key); })));
    }
  }

  // A row follows once the last one is more than 86 above the bottom. New rows start 20 below it,
  // so neighbours end up a little over 106 apart.
  if (state == StomachState::playing && !rows.empty() && !rows.back().shelves.empty() &&
      rows.back().shelves.front()->y + sv.row_spacing < f.B)
    init_obstacle();

  const auto v = ball_body->linear_velocity();
  // Makes the ball seem to roll: a sideways speed of 80 turns it 10 degrees a frame at 30 fps and
  // 5 at 60.
  ball->rotation += v.x / sv.rotation_divisor * frame_factor;

  if (state == StomachState::playing) {
    // Steps of 0.0005 reach the goal of 1 after about 2000 playing frames without a setback, while
    // the scroll speed climbs from 2 to about 3.5. complete changes the state, so it is called
    // once.
    progress += sv.progress_grow;
    if (scroll_speed < sv.speed_max) scroll_speed += sv.speed_grow;
    increase_progress_now(false);
    if (progress >= sv.goal) complete();
  }
}

// Runs when the ball is carried into the top wall. Without the frame listener and with the world
// paused, play stands still for the 200 ms wait and four blink steps of 300 ms, 1400 ms in all;
// new contacts are ignored until then.
void StomachGame::setback() {
  if (setback_running_) return;
  setback_running_ = true;
  const Json& sb = sec(stomach_data(), "setback");
  // Losses stop at a lower bound: a speed of 2.3 becomes 2, and a progress of 0.05 less 0.125
  // becomes 0.001.
  scroll_speed = std::max(num(sec(stomach_data(), "speed"), "min", 2), scroll_speed - num(sb, "speed_drop", 0.5));
  progress -= num(sb, "progress_drop", 0.125);
  if (progress < 0) progress = num(sb, "floor", 0.001);
  increase_progress_now(true);
  remove_frame_listener();
  world().pause();
  timers.set("restart_timer", lib_object::timers().after(num(sb, "restart_ms", 200), guard([this, sb](const engine::TimerEvent&) {
                                                           timers.erase("restart_timer");
                                                           // With row 7 the newest this looks for row 5. The
                                                           // ball goes 41.5 above the middle of its first
                                                           // shelf, the radius of 21.5 plus 20, or to its start
                                                           // height if that row is gone.
                                                           const ShelfRow* back = row(row_number - int(num(sb, "rows_back", 2)));
                                                           const double r = num(sec(stomach_data(), "ball"), "radius", 21.5);
                                                           ball->x = f.CX;
                                                           ball->y = back && !back->shelves.empty()
                                                                         ? back->shelves.front()->y - r - num(sb, "above_shelf", 20)
                                                                         : f.T + num(sec(stomach_data(), "ball"), "start_below_top", 43);
                                                           ball->rotation = 0;
                                                           const Json& bl = sec(sb, "blink");
                                                           ui_effects::BounceAlphaParams p;
                                                           p.name = "restart_transition";
                                                           p.values = bl.value("alphas", std::vector<double>{0, 1, 0, 1});
                                                           p.times.assign(p.values.size(), num(bl, "ms", 300));
                                                           // Undoes both halves of the freeze: without the
                                                           // listener the shelves would stand still, without
                                                           // the resume the ball would. A flag left set would
                                                           // block later setbacks.
                                                           p.callback = guard([this] {
                                                             setback_running_ = false;
                                                             add_frame_listener();
                                                             world().resume();
                                                           });
                                                           ui_effects::bounce_alpha(ball, p);
                                                         })));
}

// Leads from play to the liquid: the bar's bounce, 6 times 90 ms, fits in the 630 ms wait, then
// the shelves vanish and the liquid rises. The state changes at once, so the top wall, new rows
// and progress stop counting while the scenery scrolls on.
void StomachGame::complete() {
  const Json& c = sec(stomach_data(), "completion");
  rooms::play(utils::text_field(c, "sound", "heart_done"));
  const Json& b = sec(c, "bounce");
  ui_effects::BounceParams p;
  p.name = "bounce";
  p.times = b.value("times", std::vector<double>{90, 90, 90, 90, 90, 90});
  p.scales = b.value("scales", std::vector<double>{1.1, 0.95, 1.15, 0.95, 1.025, 1});
  ui_effects::bounce(progress_bar, p);
  state = StomachState::clearing;
  timers.set("finnish", lib_object::timers().after(num(c, "finish_ms", 630), guard([this, c](const engine::TimerEvent&) {
                                                     hide_obstacles();
                                                     // With 4 shelves the liquid starts 280 ms later. The
                                                     // second timer takes over the first one's name, so a
                                                     // single entry stands for the whole chain.
                                                     const double n = double(layers["obstacles"]->children().size());
                                                     timers.set("finnish", lib_object::timers().after(n * num(c, "per_shelf_ms", 70),
                                                                                                      guard([this](const engine::TimerEvent&) {
                                                                                                        timers.erase("finnish");
                                                                                                        init_end_scene();
                                                                                                        state = StomachState::liquid_rising;
                                                                                                      })));
                                                   })));
}

// The ball can begin contact with the sensor again, so splashed_ lets the ending start once. The
// timers set here all count from the contact, not one after another.
void StomachGame::splash() {
  if (splashed_) return;
  splashed_ = true;
  const Json& t = sec(stomach_data(), "splash_timing");
  const Json& ed = sec(stomach_data(), "end");
  rooms::play(utils::text_field(sec(stomach_data(), "sounds"), "liquid", "stomach_ball_liquid"));
  auto sp = std::dynamic_pointer_cast<engine::display::Sprite>(items["end_splash"]);
  if (sp) {
    // The splash was put in this layer before the ball, so it is raised above it now.
    layers["front"]->to_front(sp.get());
    sp->set_sequence(utils::text_field(sec(sec(ed, "splash"), "sequence"), "name", "splat"));
    sp->play();
  }
  timers.set("splash_show_delay", lib_object::timers().after(num(t, "show_delay", 75), guard([this, ed](const engine::TimerEvent&) {
                                                               timers.erase("splash_show_delay");
                                                               if (auto s = items["end_splash"]) {
                                                                 s->x = ball->x;
                                                                 s->y = end_group_->y + num(ed, "splash_bottom", 124) - f.T;
                                                                 s->is_visible = true;
                                                               }
                                                             })));
  wobble(0);
  utils::log_error_data({pair.trail_overlay + "hide overlay timer"});
  timers.set("end_timer", lib_object::timers().after(num(t, "cured_ms", 750), guard([this, t](const engine::TimerEvent&) {
                                                       timers.erase("end_timer");
                                                       if (scene) scene->is_cured = true;
                                                       start_end_particles();
                                                       rooms::play(utils::text_field(sec(stomach_data(), "sounds"), "success", "stomach_success"));
                                                       destroy_item("end_overlay");
                                                       auto sheet = std::make_shared<engine::display::Rect>(f.FW, f.FH);
                                                       sheet->name = "end_overlay";
                                                       sheet->fill = {1, 1, 1, 1};
                                                       sheet->x = f.CX;
                                                       sheet->y = f.CY;
                                                       sheet->alpha = 0;
                                                       layers["middle"]->insert(sheet);
                                                       items["end_overlay"] = sheet;
                                                       // The cure comes at 750 ms, the sheet waits 1000 and
                                                       // fades in for 1000, so it is fully white at 2750
                                                       // ms, just as the overlay closes. Change these times
                                                       // together.
                                                       transitions.set("end_overlay", move(sheet, {{"alpha", 1}}, num(t, "sheet_ms", 1000), "", nullptr,
                                                                                           num(t, "sheet_delay", 1000)));
                                                     })));
  timers.set("scene_change_delay", lib_object::timers().after(num(t, "close_ms", 2750), guard([this](const engine::TimerEvent&) {
                                                                timers.erase("scene_change_delay");
                                                                utils::log_error_data({pair.trail_overlay + "hide overlay"});
                                                                // Checks the name first, so that another overlay
                                                                // which is up by then is not closed.
                                                                if (auto* c = globals().composer; c && c->overlay_name() == pair.overlay_scene)
                                                                  c->hide_overlay("", 0);
                                                              })));
}

// Plays the table's steps in order by calling itself at the end of each transition, and stops past
// the last one. A step holds up to four numbers for two path points; missing ones count as 0.
void StomachGame::wobble(std::size_t i) {
  const Json& steps = stomach_data().value("wobble", Json::array());
  auto it = items.find("end_liquid");
  if (it == items.end() || !steps.is_array() || i >= steps.size()) return;
  const Json& s = steps[i];
  const double ms = num(sec(stomach_data(), "splash_timing"), "wobble_ms", 180);
  const std::size_t hide_after = std::size_t(num(sec(stomach_data(), "splash_timing"), "hide_after", 4));
  auto at = [&](std::size_t k) { return s.is_array() && s.size() > k && s[k].is_number() ? s[k].get<double>() : 0.0; };
  transitions.set("water_transition", move(it->second, {{"path.x1", at(0)}, {"path.y1", at(1)}, {"path.x4", at(2)}, {"path.y4", at(3)}}, ms, "",
                                           guard([this, i, hide_after] {
                                             // With 4 steps of 180 ms the splash is hidden after
                                             // 720 ms, when index 3 ends; the liquid wobbles on if
                                             // more steps follow.
                                             if (i + 1 == hide_after)
                                               if (auto s = items["end_splash"]) s->is_visible = false;
                                             wobble(i + 1);
                                           })));
}

// Takes down what hangs outside the game's own group, the frame and tilt listeners, the touch area
// and the looping sound, before the base class removes the rest. A second call returns at once.
void StomachGame::destroy() {
  if (destroyed()) return;
  remove_frame_listener();
  if (accel_listener_) rt().input().remove_listener(accel_listener_);
  accel_listener_ = 0;
  if (touch_area_)
    if (auto* p = touch_area_->parent()) p->remove(touch_area_.get());
  touch_area_.reset();
  if (sound_loop > 0 && sounds::audio()) sounds::audio()->fade_out(sound_loop, num(sec(stomach_data(), "sounds"), "loop_fade_ms", 250));
  sound_loop = 0;
  debug_line(pair, "Destroy hospital stomach");
  TreatmentOverlay::destroy();
}

// ---- the scene ----

namespace {

// Wraps the game as an overlay and handles the settings it shares with the rest of the program:
// create pauses the world and turns the idle timer off, destroy restores gravity and turns the
// timer on again.
class StomachScene : public TreatmentOverlayScene {
 public:
  StomachScene() : TreatmentOverlayScene(pair_params("stomach"), [] { return std::make_shared<StomachGame>(); }) {}

  void create(const engine::scene::SceneEvent& e) override {
    // Taken before the base class builds the game, then emptied by hand because a moved-from
    // function is left in an unspecified state.
    on_cured = std::move(opening().back_from_closeup);
    opening().back_from_closeup = nullptr;
    TreatmentOverlayScene::create(e);
    world().pause();
    rt().single<engine::native::IdleTimer>().set_enabled(false);
  }
  void show(const engine::scene::SceneEvent& e) override {
    TreatmentOverlayScene::show(e);
    if (e.phase != engine::scene::Phase::did) return;
    // Opened on its own (a scripted check), the game still needs the HUD's question.
    if (!home_lib_interface::main_interface())
      if (auto hud = home_lib_interface::new_interface(Json{{"current_scene", name()}})) hud->is_visible = false;
    minigame_portrait::place_view(*view());
    // The upright game is placed again on the area of a window that takes another shape; it
    // lays out and plays in its own units, so nothing else of it moves.
    if (object)
      window_edges::follow(object, [v = std::weak_ptr<engine::display::Group>(view())] {
        if (auto g = v.lock()) minigame_portrait::place_view(*g);
      });
    // show can run again for the same scene, so the bars are made only once.
    if (!bars_) {
      // The room's warm stomach pink beside the upright game.
      bars_ = minigame_portrait::new_bars({0.55f, 0.22f, 0.27f, 1});
      view()->insert(bars_);
    }
  }
  void destroy(const engine::scene::SceneEvent& e) override {
    // The game changed the gravity of a world it shares, so it is put back, to 0, 9.8 unless the
    // table says otherwise.
    set_gravity("restore", 0, 9.8);
    TreatmentOverlayScene::destroy(e);
    rt().single<engine::native::IdleTimer>().set_enabled(true);
  }

 private:
  engine::display::GroupPtr bars_;
};

}  // namespace

// The callback is held just for the time of show_overlay, and create has to take it within that
// call. Clearing it afterwards keeps a refused opening from passing it to a later one. Gives false
// without a composer or when the overlay was not shown.
bool open_stomach_game(std::function<void()> back_from_closeup) {
  auto* c = globals().composer;
  if (!c) return false;
  opening().back_from_closeup = std::move(back_from_closeup);
  engine::scene::OverlayOptions o;
  o.is_modal = true;
  o.time = 0;
  const bool shown = c->show_overlay(pair_params("stomach").overlay_scene, o);
  opening().back_from_closeup = nullptr;
  return shown;
}

void register_stomach_scenes(engine::scene::SceneManager& composer) {
  const PairParams& pair = pair_params("stomach");
  // Looking first means that a repeated call does not register the scene twice.
  if (!composer.has_scene(pair.overlay_scene))
    composer.register_scene(pair.overlay_scene, [] { return std::make_shared<StomachScene>(); });
}

}  // namespace game::hospital
