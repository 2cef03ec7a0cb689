/*
 * Runs an endless climb in which a pet hops over a grid of rows and columns while lanes scroll
 * down past it, all tuned by a JSON table. A touch becomes a hop, which moves the pet at once,
 * finds the lane under it and lets the lane's type decide between a block, a ride, a star or a
 * death. The frame loop moves pet, pattern and lanes by one shared step, adds lanes at the horizon
 * and drops those below the view. `current_line` and the pet's `current_line_name` must agree
 * before a landing is checked. A death leads by timer to the continue offer, which sets the pet
 * back on grass.
 */
#include "game/minigames/crossy/crossy.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/globals.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/minigames/frame/portrait.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/tween.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_crossy {

using engine::display::Image;
using minigame_scene::tween;

namespace {
constexpr const char* kScene = "minigame_crossy";
constexpr const char* kPrefix = "MINIGAME CROSSY";
constexpr const char* kTable = "data/minigames/minigame_crossy.json";
constexpr const char* kTopView = "images/minigames/minigame_surf_race/character_top_top_view.png";

constexpr minigame_scene::Kit mini{kPrefix, ""};

// Reads values with a check on each. A bad value is noted in the table's own error string, which
// this holds by reference, and the fallback is returned so that reading can go on to the end.
struct Reader {
  std::string& error;
  void fault(const std::string& what) {
    // Only the first fault is kept, since later ones often follow from it.
    if (error.empty()) error = std::string(kTable) + ": " + what;
  }
  double number(const Json& j, const char* key, double fallback) {
    if (j.is_object() && j.contains(key) && j[key].is_number()) return j[key].get<double>();
    fault(std::string(key) + " is not a number");
    return fallback;
  }
  int whole(const Json& j, const char* key, int fallback) {
    // Stricter than number(): a value written as 5.0 is a float in the JSON and counts as a fault
    // here.
    if (j.is_object() && j.contains(key) && j[key].is_number_integer()) return j[key].get<int>();
    fault(std::string(key) + " is not a whole number");
    return fallback;
  }
  Range range(const Json& j, const char* key, Range fallback) {
    const Json v = j.is_object() ? j.value(key, Json()) : Json();
    // The bounds must come in rising order, and equal bounds are allowed, which gives a fixed
    // value.
    if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number() && v[0].get<double>() <= v[1].get<double>())
      return {v[0].get<double>(), v[1].get<double>()};
    fault(std::string(key) + " is not a range of two numbers");
    return fallback;
  }
  engine::display::Color colour(const Json& j, const char* key, engine::display::Color fallback) {
    const Json v = j.is_object() ? j.value(key, Json()) : Json();
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
      // Channels are written 0 to 255 and stored 0 to 1. Alpha starts at 255, so a colour of three
      // numbers is opaque: [255, 51, 0] becomes 1, 0.2, 0, 1.
      float c[4] = {0, 0, 0, 255};
      for (std::size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) {
          fault(std::string(key) + " is not a colour");
          return fallback;
        }
        c[i] = v[i].get<float>();
      }
      return {c[0] / 255, c[1] / 255, c[2] / 255, c[3] / 255};
    }
    fault(std::string(key) + " is not a colour");
    return fallback;
  }
  std::vector<std::pair<double, double>> steps(const Json& list, const char* what) {
    std::vector<std::pair<double, double>> out;
    if (list.is_array())
      for (const auto& s : list) out.push_back({number(s, "scale", 1), number(s, "time", 0)});
    if (out.empty()) fault(std::string(what) + " has no steps");
    return out;
  }
};
}  // namespace

// Fills the table as far as it can and leaves the first fault in `error`; only a document that is
// not an object ends the reading early. A table with an error can therefore be half real values
// and half fallbacks, so the caller has to look at `error` before using it.
Tables read_tables(const Json& doc) {
  Tables t;
  Reader r{t.error};
  if (!doc.is_object()) {
    r.fault("missing or not an object");
    return t;
  }
  t.images = utils::text_field(doc, "images");
  if (t.images.empty()) r.fault("images is not a folder");
  const Json grid = doc.value("grid", Json::object());
  t.columns = r.whole(grid, "columns", 9);
  // The number is fixed because other code relies on it: the pet starts and is rescued on column
  // 5, the middle of nine.
  if (t.columns != 9) r.fault("the grid has other than nine columns");
  t.row_height = r.number(grid, "row_height", 40);
  t.start_dy = r.number(grid, "start_dy", 160);
  t.camera_dy = r.number(grid, "camera_dy", 50);
  t.fall_dy = r.number(grid, "fall_dy", 25);
  t.side_margin = r.number(grid, "side_margin", 10);
  t.side_slide = r.number(grid, "side_slide", 35);
  const Json st = doc.value("state", Json::object());
  t.current_line = r.whole(st, "current_line", 1);
  t.furthest_line = r.whole(st, "furthest_line", 0);
  t.star_score = r.number(st, "star_score", 5);
  t.star_step = r.number(st, "star_step", 5);
  // award_star() divides by this to find each n-th star, so it may not be 0.
  t.star_every = std::max(1, r.whole(st, "star_every", 5));
  t.scroll_speed = r.number(st, "scroll_speed", 0.5);
  t.scroll_speed_60 = r.number(st, "scroll_speed_60", 0.25);
  t.scroll_pull = r.number(st, "scroll_pull", 0.035);
  t.frame_rate = r.number(st, "frame_rate", 30);
  const Json bg = doc.value("background", Json::object());
  t.background = r.colour(bg, "color", t.background);
  t.pattern = utils::text_field(bg, "pattern");
  t.pattern_alpha = r.number(bg, "pattern_alpha", 0.5);
  // The pattern's tile size is the longer side divided by this, so it is kept at 1 or more.
  t.tiles_per_long_side = std::max(1.0, r.number(bg, "tiles_per_long_side", 8));
  const Json sw = doc.value("swipe", Json::object());
  t.swipe_distance = r.number(sw, "distance", 15);
  // All four directions need an entry that names a known hop; a missing one reads as an empty text
  // and is a fault.
  for (const char* d : {"left", "right", "up", "down"}) {
    const std::string hop = utils::text_field(sw.value("table", Json::object()), d);
    if (hop != "forward" && hop != "back" && hop != "left" && hop != "right") r.fault(std::string("swipe ") + d + " is not a hop");
    t.swipe_table[d] = hop;
  }
  t.pressed = r.steps(sw.value("pressed", Json()), "swipe pressed");
  t.released = r.steps(sw.value("released", Json()), "swipe released");
  t.end_screen = r.number(doc, "end_screen", 1100);
  t.tail_delay = r.range(doc, "tail_delay", t.tail_delay);
  t.continue_fade = r.number(doc, "continue_fade", 1000);
  t.rescue_margin = r.number(doc, "rescue_margin", 80);
  t.train_smoke = doc.value("train_smoke", Json::object());
  t.star_pickup = doc.value("star_pickup", Json::object());
  if (t.train_smoke.empty() || !t.star_pickup.contains("settings")) r.fault("the particle types are missing");
  const Json lanes = doc.value("lanes", Json::object());
  t.first_count = r.whole(lanes, "first_count", 4);
  t.bare_until = r.whole(lanes, "bare_until", 10);
  t.wide_strips_after = r.whole(lanes, "wide_strips_after", 25);
  t.horizon_dy = r.number(lanes, "horizon_dy", -100);
  t.scroll_per_lane = r.number(lanes, "scroll_per_lane", 0.01);
  t.ground_width = r.number(lanes, "ground_width", 360);
  t.star_chance_above = r.whole(lanes, "star_chance_above", 2);
  for (const auto& lv : doc.value("lane_levels", Json::array())) {
    Level l;
    l.max_lane = r.whole(lv, "max_lane", 0);
    const Json kinds = lv.value("kinds", Json());
    if (!kinds.is_array() || kinds.size() != 4) {
      r.fault("a level has not four lane kinds");
      // The level is left out rather than stored half read. The check for five levels then fails
      // too, but the message above stays as the one reported.
      continue;
    }
    for (std::size_t i = 0; i < 4; ++i) {
      l.weight[i] = r.whole(kinds[i], "probability", 0);
      l.max_size[i] = r.whole(kinds[i], "max_size", 1);
      if (l.weight[i] < 0 || l.max_size[i] < 1) r.fault("a level's weight or size bound is out of range");
    }
    int sum = 0;
    for (int w : l.weight) sum += w;
    // A single kind may have weight 0, but with all four at 0 a weighted draw would have nothing
    // to choose.
    if (sum < 1) r.fault("a level has no lane kind to draw");
    t.levels.push_back(l);
  }
  if (t.levels.size() != 5) r.fault("lane_levels is not five levels");
  const Json obs = doc.value("obstacles", Json());
  if (!obs.is_array() || obs.size() != 4) {
    r.fault("obstacles is not four types");
  } else {
    for (std::size_t i = 0; i < 4; ++i) {
      const Json& o = obs[i];
      ObstacleType& ty = t.obstacles[i];
      // Types are looked up by position, so the number in the document has to match: the entry at
      // index 2 must say type 3.
      if (r.whole(o, "type", 0) != static_cast<int>(i) + 1) r.fault("the obstacle types are not 1 to 4 in order");
      ty.kind = utils::text_field(o, "kind");
      ty.width = r.number(o, "width", 0);
      ty.gap = r.number(o, "gap", 0);
      for (const auto& s : o.value("snap_points", Json::array()))
        if (s.is_number()) ty.snap_points.push_back(s.get<double>());
      ty.traces = o.value("traces", 0);
      for (const auto& p : o.value("parts", Json::array()))
        ty.pieces.push_back({utils::text_field(p, "image"), p.value("count", 0), r.number(p, "width", 0), r.number(p, "height", 0),
                             r.number(p, "x", 0), r.number(p, "y", 0)});
      if (ty.pieces.empty()) r.fault("an obstacle type has no picture");
      // The last two types, 3 and 4, are the floats. The pet needs a snap point to stand on them,
      // while the first two are never ridden and may have none.
      if (i >= 2 && ty.snap_points.empty()) r.fault("a float has no snap points");
    }
  }
  t.wake = doc.value("wake", Json::object());
  t.trains = doc.value("trains", Json::object());
  t.water = doc.value("water", Json::object());
  t.bush = doc.value("bush", Json::object());
  t.star = doc.value("star", Json::object());
  t.splash = doc.value("splash", Json::object());
  // The reads above turn a missing section into an empty object, so its absence is checked on the
  // document itself.
  for (const char* key : {"wake", "trains", "water", "bush", "star", "splash"})
    if (!doc.contains(key) || !doc[key].is_object()) r.fault(std::string(key) + " is missing");
  if (t.water.value("waves", Json::array()).size() != 3) r.fault("water needs three waves");
  const Json sp = doc.value("speeds", Json::object());
  t.road_speed = r.range(sp, "road", t.road_speed);
  t.float_speed = r.range(sp, "float", t.float_speed);
  t.train_speed = r.range(sp, "train", t.train_speed);
  t.edge = r.number(sp, "edge", 75);
  const Json tm = doc.value("spawn_times", Json::object());
  t.float_spawn = r.range(tm, "float", t.float_spawn);
  t.road_spawn = r.range(tm, "road", t.road_spawn);
  t.train_first = r.range(tm, "train_first", t.train_first);
  t.train_spawn = r.range(tm, "train", t.train_spawn);
  t.truck_chance = std::max(1, r.whole(doc, "truck_chance", 4));
  t.road_gap_extra = r.number(doc, "road_gap_extra", 15);
  const Json snd = doc.value("sounds", Json::object());
  const Json loops = snd.value("loops", Json::object());
  t.bush_loop = utils::text_field(loops, "bush");
  t.water_loop = utils::text_field(loops, "water");
  t.loop_volume = r.number(loops, "volume", 0.2);
  t.loop_per_row = r.number(loops, "per_row", 0.05);
  t.loop_rows = r.whole(loops, "rows", 5);
  t.loop_fade = r.number(loops, "fade", 500);
  auto distance = [&](const char* key) {
    DistanceSound d;
    const Json j = snd.value(key, Json::object());
    for (const auto& n : j.value("names", Json::array()))
      if (n.is_string()) d.names.push_back(n.get<std::string>());
    if (d.names.empty()) r.fault(std::string("sounds ") + key + " has no names");
    d.volume = r.number(j, "volume", 1);
    d.per_row = r.number(j, "per_row", 0);
    d.rows = r.whole(j, "rows", 0);
    return d;
  };
  t.car = distance("car");
  t.train = distance("train");
  t.star_sound = utils::text_field(snd, "star");
  t.move_sound = utils::text_field(snd, "move");
  t.hit_sound = utils::text_field(snd, "hit");
  t.water_sound = utils::text_field(snd, "water_fall");
  const Json rec = doc.value("record", Json::object());
  t.record_file = utils::text_field(rec, "file");
  if (t.record_file.empty()) r.fault("record has no file name");
  t.best_colour = r.colour(rec, "best_colour", t.best_colour);
  t.last_colour = r.colour(rec, "last_colour", t.last_colour);
  t.message_colour = r.colour(rec, "message_colour", t.message_colour);
  t.label_size = r.number(rec, "label_size", 12);
  t.label_inset = r.number(rec, "label_inset", 3);
  t.message_size = r.number(rec, "message_size", 20);
  return t;
}

const Tables& tables() {
  return minigame_scene::cached_tables<Tables>(kTable, kPrefix, [](const Json& doc) { return read_tables(doc); });
}

// Turns a finger's travel into a hop, or nothing while it is still too short. The vertical part is
// tested first and wins a diagonal: with a distance of 15, a move of 40 across and 16 down is
// "down". Exactly 15 is not yet a swipe.
std::optional<Hop> swipe_hop(const Tables& t, double dx, double dy) {
  std::string dir;
  if (std::abs(dy) > t.swipe_distance)
    dir = dy < 0 ? "up" : "down";
  else if (std::abs(dx) > t.swipe_distance)
    dir = dx < 0 ? "left" : "right";
  else
    return std::nullopt;
  const auto it = t.swipe_table.find(dir);
  const std::string hop = it == t.swipe_table.end() ? "forward" : it->second;
  if (hop == "back") return Hop::back;
  if (hop == "left") return Hop::left;
  if (hop == "right") return Hop::right;
  return Hop::forward;
}

// The volume falls by a fixed amount per row and is never negative. With 0.2, 0.05 per row and 5
// rows, a lane at distance 1 plays at 0.15, at 3 at 0.05 and at 4 at 0; from 5 on the row limit
// alone makes it silent.
double loop_volume(const Tables& t, int d) {
  if (d < 0 || d >= t.loop_rows) return 0;
  return std::max(0.0, t.loop_volume - t.loop_per_row * d);
}

// The scroll adds this once per frame and not by time, so a faster display needs a smaller step.
// 0.5 at 30 frames and 0.25 at 60 both give 15 units a second.
double scroll_start(const Tables& t, int fps) { return fps >= 60 ? t.scroll_speed_60 : t.scroll_speed; }

// Rows between the pet's row and the nearer edge of a lane, 0 inside it. For a lane of rows 6 to
// 8, row 4 gives 2, row 7 gives 0 and row 10 gives 2.
int lane_distance(int start, int end, int row) {
  if (start <= row && row <= end) return 0;
  return row < start ? start - row : row - end;
}

MinigameCrossy::MinigameCrossy() { name = kScene; }

long long MinigameCrossy::rnd(long long a, long long b) const { return rt().random()(a, b); }
double MinigameCrossy::hundredths(double lo, double hi) const {
  return static_cast<double>(rnd(std::llround(lo * 100), std::llround(hi * 100))) / 100;
}

std::shared_ptr<Image> MinigameCrossy::image(const std::string& file, double w, double h, double x, double y) {
  auto img = std::make_shared<Image>(tables().images + file + ".png", w, h);
  img->name = file;
  img->x = x;
  img->y = y;
  return img;
}

void MinigameCrossy::create() {
  const Tables& t = tables();
  const auto b = minigame_scene::view_bounds(true);
  left = b.left;
  right = b.right;
  top = b.top;
  bottom = b.bottom;
  cx = b.cx;
  cy = b.cy;
  W = b.W;
  H = b.H;
  col_w = W / t.columns;
  record = minigame_record::read(t.record_file, true);

  // 1. The layers and the background, which also hears the touches.
  for (const char* l : {"back", "middle", "lanes", "front", "effects"}) add_layer(l)->name = l;
  auto bg = std::make_shared<engine::display::Rect>(W, H);
  bg->name = "background";
  bg->fill = t.background;
  bg->x = cx;
  bg->y = cy;
  bg->is_hit_testable = true;
  layers["back"]->insert(bg);
  items["background"] = bg;
  // The fill's scale is a fraction of the rectangle, so each axis divides by its own side to keep
  // the tiles square. With 320 by 480 and 8 tiles, a tile is 60 units: 0.1875 of the width and
  // 0.125 of the height.
  const double tile = std::max(W, H) / t.tiles_per_long_side;
  for (int i = 1; i <= 2; ++i) {
    auto fill = std::make_shared<engine::display::Rect>(W, H);
    fill->name = "background_fill_" + std::to_string(i);
    engine::display::ImageFill f;
    f.file = t.images + t.pattern;
    f.repeat = true;
    f.scale_x = tile / W;
    f.scale_y = tile / H;
    fill->image_fill = f;
    fill->alpha = t.pattern_alpha;
    fill->x = cx;
    // The second copy starts one height above the first, so that it covers the gap as the first
    // scrolls down.
    fill->y = i == 1 ? cy : cy - H;
    layers["back"]->insert(fill);
    items[fill->name] = fill;
  }

  // 2. The pet on row 1.
  new_player();
  // 3, 4. The train smoke and the star burst inside the pet.
  auto& kit = lib_particles::particles();
  // The particle kit is shared between games and destroy() takes out only the emitter, so a second
  // game can find both types still registered. They are deleted and made again from the table.
  if (kit.has_type("TrainSmoke")) kit.delete_type("TrainSmoke");
  engine::particles::Settings smoke;
  for (const auto& [key, v] : t.train_smoke.items()) engine::particles::set_setting(smoke, key, v);
  kit.create_type("TrainSmoke", smoke);
  kit.set_draw_group("TrainSmoke", layers["effects"]);
  star_emitter = t.star_pickup.value("emitter", "StarPickupEmmiter");
  if (kit.has_emitter(star_emitter)) kit.delete_emitter(star_emitter);
  if (kit.has_type("StarPickup")) kit.delete_type("StarPickup");
  engine::particles::Settings star;
  const Json star_settings = t.star_pickup.value("settings", Json::object());
  for (const auto& [key, v] : star_settings.items()) engine::particles::set_setting(star, key, v);
  kit.create_type("StarPickup", star);
  kit.create_emitter(star_emitter, 0, 0);
  // The burst belongs to the pet's group and so moves with it; this is why the pet is made before
  // the emitter.
  if (player) kit.set_group(star_emitter, player);
  kit.attach(star_emitter, "StarPickup", t.star_pickup.value("rate", 20.0), t.star_pickup.value("duration", 300.0), 0);

  // 5. The start values.
  current_line = t.current_line;
  furthest_line = t.furthest_line;
  score = 0;
  star_score = t.star_score;
  stars_picked = 0;
  scroll_speed = scroll_start(t, rt().fps());
  is_scrolling = false;
  is_alive = true;
  paused = false;
  lane_count = t.first_count;
  current_level = 0;
  possible_lanes.clear();
  last_added_name.clear();
  best = last = false;

  // 6. Every frame from now, on the game's own clock.
  frame_clock_ = rt().clock().now_ms();
  // The frame clock has been read just before this, so the first frame measures only the time
  // since the game was built.
  listen_frames(true);
  // 7. The first lane, above the bare rows 2 to 5.
  add_new_lane(player ? player->y - t.start_dy : cy);
  mini.debug("created");
}

void MinigameCrossy::new_player() {
  const Tables& t = tables();
  auto p = std::make_shared<Player>();
  p->name = "player";
  int colour = 1;
  if (const Json* c = lib_stats::get_character_data("color"); c && c->is_number_integer()) colour = c->get<int>();
  Json sets = sprite_sheets_def::getCrossyPlayerSequences();
  if (!sets.is_array() || sets.empty()) sets = Json::array({Json::array({{{"name", "idle"}, {"start", 1}, {"count", 1}}})});
  // Colours count from 1 and index the list of sequence sets. A colour outside the list falls back
  // to the first one.
  if (colour < 1 || colour > static_cast<int>(sets.size())) colour = 1;
  auto sheet = engine::display::ImageSheet::make(kTopView, sprite_sheets_def::getTopViewData());
  p->sprite = std::make_shared<engine::display::Sprite>(sheet, sets[static_cast<std::size_t>(colour - 1)]);
  p->sprite->name = "player_sprite";
  p->sprite->set_sequence("idle");
  p->sprite->play();
  p->insert(p->sprite);
  p->items["player_sprite"] = p->sprite;
  // Measured before anything else joins the pet.
  p->half_width = p->sprite->width() / 2;
  p->half_height = p->sprite->height() / 2;
  p->x = cx;
  p->y = cy + t.start_dy;
  // Column 5 is the middle of nine, so its centre is the view's centre line used for `x` above.
  p->current_collum = 5;
  p->current_line_name = "0";
  layers["front"]->insert(p);
  items["player"] = p;
  player = p;
  // Both calls work on the `player` member or on the background, so they come after the pet has
  // been stored.
  tail_animate();
  listen_touches(true);
}

// Keeps the idle tail moving with a chain of single timers, each waiting a new random time. The
// chain lives in one named slot, so a death stops it by cancelling "tail" and a continue starts it
// again by calling this.
void MinigameCrossy::tail_animate() {
  if (!player) return;
  const Tables& t = tables();
  const double wait = static_cast<double>(rnd(static_cast<long long>(t.tail_delay.low), static_cast<long long>(t.tail_delay.high)));
  player->cancel_timer("tail");
  // The timer is stored on the pet itself, so the callback holds the pet weakly; a strong pointer
  // would keep the pet alive through its own timer.
  std::weak_ptr<Player> w = player;
  player->timers.set("tail", lib_object::timers().after(wait, guard([this, w](const engine::TimerEvent&) {
                                                         auto p = w.lock();
                                                         if (!p) return;
                                                         p->timers.erase("tail");
                                                         if (p->sprite && p->sprite->set_sequence("tail")) p->sprite->play();
                                                         tail_animate();
                                                       })));
}

// Starts from a clean state whatever was set before: the old listener goes and a held finger is
// let go. Turning it on twice thus gives no double hops, and a death in the middle of a touch
// leaves no focus behind, although the release will not be heard.
void MinigameCrossy::listen_touches(bool on) {
  auto bg = items.count("background") ? items["background"] : nullptr;
  if (!bg) return;
  if (touch_listener_) bg->remove_touch_listener(touch_listener_);
  touch_listener_ = 0;
  if (touch_focus_ >= 0) bg->release_focus(touch_focus_);
  touch_focus_ = -1;
  if (!on) return;
  std::weak_ptr<Node> self = weak_from_this();
  touch_listener_ = bg->add_touch_listener([this, self](const engine::TouchEvent& e) {
    auto alive = self.lock();
    if (!alive || destroyed()) return true;
    return touch(e);
  });
}

namespace {
// Plays the first step and hands the rest of the list to its completion callback, so the list
// shrinks by one each time and an empty list ends the chain. All steps share one slot, so
// cancelling "jump_scales" stops the chain wherever it is.
void scale_steps(const engine::display::NodePtr& n, std::vector<std::pair<double, double>> steps) {
  if (!n || steps.empty()) return;
  auto first = steps.front();
  steps.erase(steps.begin());
  std::weak_ptr<engine::display::Node> w = n;
  lib_object::set_tween_slot(*n, "jump_scales",
                             tween(n, {{"xScale", first.first}, {"yScale", first.first}}, first.second, "inOutSine", [w, steps] {
                               if (auto m = w.lock()) scale_steps(m, steps);
                             }));
}
}  // namespace

bool MinigameCrossy::touch(const engine::TouchEvent& e) {
  const Tables& t = tables();
  auto bg = items["background"];
  if (!player || !bg) return true;
  // Ends the hold: the focus is dropped and the pressed scaling is replaced by the released one.
  // Cancelling comes first so that the two chains do not both drive the scale.
  auto release = [&] {
    bg->release_focus(e.id);
    touch_focus_ = -1;
    lib_object::cancel_tween_slot(*player, "jump_scales");
    scale_steps(player, t.released);
  };
  if (e.phase == engine::TouchPhase::began) {
    // One finger at a time: a second one is ignored while the first is held.
    if (touch_focus_ >= 0) return true;
    bg->set_focus(e.id);
    touch_focus_ = e.id;
    lib_object::cancel_tween_slot(*player, "jump_scales");
    scale_steps(player, t.pressed);
    return true;
  }
  // Also the reason a touch gives one hop only. After a swipe has fired, the focus is -1, so
  // further moves and the lift of the same finger end here.
  if (touch_focus_ != e.id) return true;
  if (e.phase == engine::TouchPhase::moved) {
    // The swipe table is written for the turned phone screen, where the game's forward points
    // left: the upright game's own move is turned back into it.
    const auto now = minigame_portrait::touch_to_game(true, e.x, e.y);
    const auto start = minigame_portrait::touch_to_game(true, e.x_start, e.y_start);
    if (auto hop = swipe_hop(t, now.v - start.v, start.u - now.u)) {
      // The hold is ended before the hop, because the hop can kill the pet and remove this
      // listener.
      release();
      jump(*hop);
    }
    return true;
  }
  // A finger that comes up without having swiped is a tap, which hops forward; a cancelled touch
  // is treated the same way.
  if (e.phase == engine::TouchPhase::ended || e.phase == engine::TouchPhase::cancelled) {
    release();
    jump(Hop::forward);
  }
  return true;
}

// Makes one hop: move the pet, find its new lane, let the lane judge the landing, then score. The
// pet stands in the new place at once and nothing glides there, so the landing can be judged in
// the same call.
void MinigameCrossy::jump(Hop hop) {
  const Tables& t = tables();
  if (!player) return;
  // 1. The world scrolls from the first hop on.
  is_scrolling = true;
  // Saved before anything moves, as reverse_move() puts back exactly these four values when a bush
  // blocks the way.
  player->previous_position = {player->x, player->y, current_line, player->current_collum};
  // 2. The move, at once.
  const bool riding = player->move_speed.has_value();
  switch (hop) {
    case Hop::forward:
      player->y -= t.row_height;
      player->rotation = 0;
      ++current_line;
      // Only hops along the rows can lead to another lane, so the two sideways hops skip this.
      set_current_lane();
      break;
    case Hop::back:
      player->y += t.row_height;
      player->rotation = 180;
      --current_line;
      set_current_lane();
      break;
    case Hop::left:
      // On the ground the outer columns stop the pet. On a float its column number is out of step
      // with where it is, so the hop is let through, and the landing then works out the real
      // column or the side margin ends the ride.
      if (player->current_collum > 1 || riding) {
        player->x -= col_w;
        player->rotation = -90;
        --player->current_collum;
      }
      break;
    case Hop::right:
      if (player->current_collum < t.columns || riding) {
        player->x += col_w;
        player->rotation = 90;
        ++player->current_collum;
      }
      break;
  }
  // 3. Where it landed; a drowned pet still counts its row.
  check_current_lane();
  // 4. A new row scores, and may beat the record.
  if (hop == Hop::forward && current_line > furthest_line) {
    if (furthest_line > 0) {
      // `furthest_line` is still the old value here, and minus 1 it is the rows climbed so far.
      // With a best of 10 the message comes on the hop from row 11 to row 12, the one that first
      // passes the record. The last result is looked at only when the best did not match.
      if (record.best == furthest_line - 1)
        minigame_record::show_notice(*this, minigame_record::Notice::new_record, t.message_size, t.message_colour);
      else if (record.last == furthest_line - 1)
        minigame_record::show_notice(*this, minigame_record::Notice::better_than_last, t.message_size, t.message_colour);
    }
    furthest_line = current_line;
    score += 1;
    if (auto u = ui.lock()) u->set_score_text(score);
  }
  // 5. Every hop sounds, a blocked or undone one too.
  sounds::play_sound(t.move_sound);
}

void MinigameCrossy::set_current_lane() {
  // 1. The lanes' loops by their distance from the pet's row, at the player's sound volume.
  const Tables& t = tables();
  double sound_volume = 1;
  if (const auto* s = sounds::state()) sound_volume = s->sound_volume;
  auto* audio = sounds::audio();
  const auto all = lanes();
  for (const auto& lane : all) {
    // Lanes without a running loop hold no positive sound handle and are skipped.
    if (lane->lane_sound <= 0 || !audio) continue;
    const int d = lane_distance(lane->lane_count_start, lane->lane_count_end, current_line);
    audio->set_volume(lane->lane_sound, loop_volume(t, d) * sound_volume);
  }
  // 2. The lane that holds the pet's row.
  if (!player) return;
  if (auto it = items.find(player->current_line_name); it != items.end()) {
    auto lane = std::dynamic_pointer_cast<Lane>(it->second);
    // A lane can span several rows, so a hop inside it keeps its name and needs no search.
    if (lane && !lane->destroyed() && lane->holds(current_line)) return;
  }
  // Cleared before the search, so that a row no lane holds leaves the name empty. The bare rows at
  // the start are such rows, and pet_lane() then returns null.
  player->current_line_name.clear();
  for (const auto& lane : all)
    if (lane->holds(current_line)) {
      player->current_line_name = lane->name;
      return;
    }
}

// Returns the pet's lane only if the stored name still leads to a live lane that holds the current
// row. The name may have gone stale since it was set, so the caller must be ready for null.
LanePtr MinigameCrossy::pet_lane() const {
  if (!player || player->current_line_name.empty()) return nullptr;
  auto it = items.find(player->current_line_name);
  if (it == items.end()) return nullptr;
  auto lane = std::dynamic_pointer_cast<Lane>(it->second);
  return lane && !lane->destroyed() && lane->holds(current_line) ? lane : nullptr;
}

// Collects the live lanes in the order of the layer's children. The result is a list of its own
// with shared pointers, so a caller may destroy lanes while it walks through it.
std::vector<LanePtr> MinigameCrossy::lanes() const {
  std::vector<LanePtr> out;
  auto it = layers.find("lanes");
  if (it == layers.end() || !it->second) return out;
  for (const auto& child : it->second->children())
    if (auto lane = std::dynamic_pointer_cast<Lane>(child); lane && !lane->destroyed()) out.push_back(lane);
  return out;
}

void MinigameCrossy::check_current_lane(bool) {
  if (!player) return;
  // 1. Nothing armed, no ride.
  player->frame_collision_check = false;
  // Whether the pet was riding is noted before the speed is cleared, since the column is worked
  // out anew only for a pet that comes off a float.
  const bool riding = player->move_speed.has_value();
  player->move_speed.reset();
  // 2. Off a float: onto the nearest column.
  double new_x = player->x;
  if (riding) {
    int best_c = 1;
    double best_d = 1e300;
    for (int c = 1; c <= tables().columns; ++c) {
      const double d = std::abs(column_x(c) - player->x);
      // The comparison is strict, so a pet exactly between two columns goes to the lower one.
      if (d < best_d) {
        best_d = d;
        best_c = c;
      }
    }
    player->current_collum = best_c;
    new_x = column_x(best_c);
  }
  // 3. By the lane.
  bool undone = false, drowns = false;
  if (auto lane = pet_lane()) {
    // `k` is the row's number within the lane, and the position maps are keyed by it. `lanes_def`
    // starts at 0, so row 1 reads entry 0; the range test before that keeps the index inside the
    // list.
    const int k = current_line - lane->lane_count_start;
    const std::string& type = lane->lane_type;
    if (type == "bush") {
      const auto it = lane->bush_positions.find(k);
      if (it != lane->bush_positions.end() &&
          std::find(it->second.begin(), it->second.end(), player->current_collum) != it->second.end()) {
        reverse_move();
        // Keeps the old `x` that reverse_move() has just put back from being written over at the
        // end.
        undone = true;
      }
    } else if (type == "road" || type == "rail") {
      // Landing on a road or rail decides nothing yet. This arms the test that update_player()
      // makes on each frame, as the traffic may arrive later.
      player->frame_collision_check = true;
    } else if (type == "water" && k >= 1 && k <= static_cast<int>(lane->lanes_def.size())) {
      const RowDef& def = lane->lanes_def[static_cast<std::size_t>(k - 1)];
      if (def.obstacle_type == "stone") {
        // Stones lie still, so the column alone decides: a row without stones, or a column that is
        // not among them, drowns the pet.
        const auto it = lane->stone_positions.find(k);
        drowns = it == lane->stone_positions.end() ||
                 std::find(it->second.begin(), it->second.end(), player->current_collum) == it->second.end();
      } else if (auto snap = lane->jump_check(*player, player->half_width, player->half_height)) {
        // The pet is moved to the float's snap point and takes on a speed. From then on a set
        // `move_speed` is what marks it as riding.
        new_x = *snap;
        player->move_speed = 2 * def.speed;
      } else {
        drowns = true;
      }
    } else if (type == "empty") {
      const auto it = lane->stars_positions.find(k);
      if (it != lane->stars_positions.end() && it->second == player->current_collum) lane->pickup_star(k);
    }
  }
  // 4, 5.
  if (!undone) player->x = new_x;
  // Last, because player_death() converts the pet's position into the lane's coordinates and needs
  // its final `x`.
  if (drowns) player_death(Death::water);
}

// Takes the hop back but leaves the rotation, so the pet faces the bush that stopped it. The lane
// is looked up again because the hop had already set it to the new row's lane.
void MinigameCrossy::reverse_move() {
  if (!player) return;
  const auto& p = player->previous_position;
  player->x = p.x;
  player->y = p.y;
  current_line = p.curr_line;
  player->current_collum = p.curr_collum;
  set_current_lane();
}

// Moves a riding pet and tests it against the edges and the traffic. `t` comes in two measures:
// frame() passes the seconds gone, and while the world scrolls calls again with the count of table
// frames. For a frame of 100 ms at a rate of 30 that is 0.1 and then 3.
void MinigameCrossy::update_player(double t) {
  if (!player) return;
  const Tables& tb = tables();
  // 1. The ride.
  if (player->move_speed) {
    // A positive speed carries the pet to the left.
    player->x -= *player->move_speed * t;
    if (is_alive && (player->x < left - tb.side_margin || player->x > right + tb.side_margin)) {
      player_death(Death::out_of_screen);
      is_alive = false;
      player->move_speed.reset();
    }
  }
  // 2. The traffic.
  if (player->frame_collision_check && is_alive)
    if (auto lane = pet_lane(); lane && lane->collision_check(*player, player->hit_half_width(), player->hit_half_height())) {
      // `is_alive` is cleared after the call, because player_death() turns away a traffic death
      // when the pet no longer counts as alive.
      player_death(Death::traffic);
      is_alive = false;
    }
}

// Ends the life once: it stops input and scrolling, plays the death that fits and sets the timer
// for the continue offer. The "dead" mark in the pet's props makes later calls return early, and
// continue_callback() has to remove it before the pet can die again.
void MinigameCrossy::player_death(Death kind) {
  const Tables& t = tables();
  if (!player) return;
  // 1. Always: no touches, no tail, no scroll.
  listen_touches(false);
  player->cancel_timer("tail");
  is_scrolling = false;
  // A death after the first changes nothing more.
  if (player->props.value("dead", false)) return;
  if (kind != Death::out_of_screen && !is_alive) return;
  player->props["dead"] = true;
  const double side = rnd(1, 2) == 1 ? -1 : 1;
  if (kind != Death::out_of_screen) {
    // 2. The pet sinks into its lane, under the obstacles.
    if (player->sprite && player->sprite->set_sequence(kind == Death::water ? "water" : "traffic")) player->sprite->play();
    auto lane = pet_lane();
    auto parent = player->parent();
    if (lane && lane->layers.count("lane_back") && parent) {
      double sx = 0, sy = 0, lx = 0, ly = 0;
      // The place and the parent are kept for on_continue(). The scroll has already stopped, so
      // they still fit when the pet comes back.
      player->orig_x = player->x;
      player->orig_y = player->y;
      player->orig_parent = std::dynamic_pointer_cast<engine::display::Group>(parent->shared_from_this());
      // The position goes through content coordinates before the pet changes parent, so it stays
      // at the same spot on screen while its local numbers change.
      parent->local_to_content(player->x, player->y, sx, sy);
      auto back = lane->layers["lane_back"];
      back->content_to_local(sx, sy, lx, ly);
      back->insert(player);
      player->x = lx;
      player->y = ly;
      player->props["in_lane"] = true;
    }
    player->death_type = kind == Death::water ? "water" : "traffic";
    std::weak_ptr<Player> w = player;
    if (kind == Death::water) {
      // The pet is set 10 units back against the direction it faces: turned to 0 it hopped up, so
      // it moves down, and turned to 90 it hopped right, so it moves left.
      const double r = player->rotation;
      if (r == 0)
        player->y += 10;
      else if (r == 180)
        player->y -= 10;
      else if (r == 90)
        player->x -= 10;
      else
        player->x += 10;
      const Json& sp = t.splash;
      auto sheet = engine::display::ImageSheet::make(sp.value("sheet", ""), sprite_sheets_def::getSplashData());
      auto splash = std::make_shared<engine::display::Sprite>(
          sheet, Json{{"name", "splash"}, {"start", 1}, {"count", sp.value("frames", 11)}, {"time", sp.value("time", 700)}, {"loopCount", 1}});
      splash->name = "splash";
      splash->x = sp.value("x", 0.0);
      splash->y = sp.value("y", -12.0);
      splash->x_scale = splash->y_scale = sp.value("scale", 0.6);
      player->insert(splash);
      // The splash is a child of the pet and would otherwise be drawn over it.
      player->to_back(splash.get());
      player->items["splash"] = splash;
      splash->play();
      const double turn = player->rotation + 3 * side;
      // Three tweens in a row: a quick shrink, back to full size, then a slow sink with a slight
      // turn. Each one starts the next and takes over the "death" slot, so one cancel stops the
      // chain at whatever stage it has reached.
      player->transitions.set("death", tween(player, {{"xScale", 0.95}, {"yScale", 0.95}}, 100, "inOutSine", [w, turn] {
        auto p = w.lock();
        if (!p) return;
        p->transitions.set("death", tween(p, {{"xScale", 1}, {"yScale", 1}}, 100, "inOutSine", [w, turn] {
          if (auto q = w.lock())
            q->transitions.set("death", tween(q, {{"xScale", 0.95}, {"yScale", 0.95}, {"rotation", turn}}, 1500, "inOutSine"));
        }));
      }, 100));
      sounds::play_sound(t.water_sound);
    } else {
      // `side` is -1 or 1, so both turns go the same way: 15 degrees at the hit and 1 more during
      // the slow part, for example -15 and then -16 from a pet that faced up.
      const double turn = player->rotation + 15 * side, further = turn + side;
      player->transitions.set("death", tween(player, {{"rotation", turn}}, 100, "inOutSine", [w, further] {
        if (auto p = w.lock()) p->transitions.set("death", tween(p, {{"xScale", 1.075}, {"rotation", further}}, 1750, "inOutSine"));
      }));
      sounds::play_sound(t.hit_sound);
    }
  } else {
    // 3. Off the side: a slide further out; behind the screen: it stays.
    if (player->x > right + t.side_margin)
      player->transitions.set("death", tween(player, {{"x", right + t.side_slide}}, 300, "inOutSine"));
    else if (player->x < left - t.side_margin)
      player->transitions.set("death", tween(player, {{"x", left - t.side_slide}}, 300, "inOutSine"));
  }
  // 4. The frame's offer after a while.
  game_over_with_delay();
  mini.debug("death by " + std::string(kind == Death::water ? "water" : kind == Death::traffic ? "traffic" : "leaving the screen"));
}

// An earlier timer is cancelled first, so only one offer can be waiting.
void MinigameCrossy::game_over_with_delay() {
  cancel_timer("end_screen");
  timers.set("end_screen", lib_object::timers().after(tables().end_screen, guard([this](const engine::TimerEvent&) {
                                                        timers.erase("end_screen");
                                                        death_callback();
                                                      })));
}

void MinigameCrossy::death_callback() {
  if (auto u = ui.lock()) u->death_controller();
}

void MinigameCrossy::on_continue() {
  if (!player) return;
  if (player->sprite && player->sprite->set_sequence("idle")) player->sprite->play();
  player->frame_collision_check = false;
  tail_animate();
  // The death tweens must stop before the rotation and scale are reset, or the next frame would
  // write over them.
  player->cancel_transition("death");
  player->rotation = 0;
  player->x_scale = player->y_scale = 1;
  // Only a pet that was sunk into a lane changes parent again. The saved place is in the old
  // parent's coordinates, so it is set after the insert; if that parent is gone, the front layer
  // takes the pet.
  if (player->props.value("in_lane", false)) {
    auto parent = player->orig_parent.lock();
    if (!parent) parent = layers["front"];
    parent->insert(player);
    player->x = player->orig_x;
    player->y = player->orig_y;
    player->props.erase("in_lane");
  }
  player->destroy_item("splash");
}

void MinigameCrossy::jump_to_safety() {
  const Tables& t = tables();
  if (!player) return;
  player->move_speed.reset();
  player->current_collum = 5;
  player->x = cx;
  // Up row by row to grass that lies on screen; rows above the lanes belong to no lane.
  for (int guard_rows = 0; guard_rows < 10000; ++guard_rows) {
    // The height and the row number change together, one row at a time, so the lane lookup that
    // follows matches where the pet stands.
    player->y -= t.row_height;
    ++current_line;
    set_current_lane();
    if (player->y < cy) is_scrolling = true;
    auto lane = pet_lane();
    // Both conditions must hold: no lane or an "empty" one, and a place far enough above the lower
    // edge. With a bottom of 480 and a margin of 80 the pet climbs until its `y` is 400 or less,
    // even over grass further down.
    if ((!lane || lane->lane_type == "empty") && player->y <= bottom - t.rescue_margin) break;
  }
  // Run as for any landing, so a star on the chosen spot is picked up. The pet counts as alive
  // only after this.
  check_current_lane();
  is_alive = true;
}

void MinigameCrossy::continue_callback() {
  if (!player) return;
  // Off during the rescue, so that neither the traffic nor a landing can end the life again before
  // the pet stands on grass.
  is_alive = false;
  on_continue();
  // Has to go before the pet can die again, since player_death() returns early while it is set.
  player->props.erase("dead");
  jump_to_safety();
  player->alpha = 0;
  player->rotation = 0;
  std::weak_ptr<MinigameCrossy> w = std::static_pointer_cast<MinigameCrossy>(shared_from_this());
  player->transitions.set("fade_in", tween(player, {{"alpha", 1}}, tables().continue_fade, "", [w] {
                            auto g = w.lock();
                            if (!g || g->destroyed()) return;
                            // The world stands still after the fade until the player's first hop
                            // starts it again. Touches come back only now, so nothing can move the
                            // pet while it is still fading in.
                            g->is_scrolling = false;
                            g->listen_touches(true);
                          }));
  mini.debug("continued on row " + std::to_string(current_line));
}

void MinigameCrossy::award_star(double x, double y) {
  const Tables& t = tables();
  score += star_score;
  if (auto u = ui.lock()) {
    minigame_lib_ui::MinigameUi::Notice n;
    n.inc_score = star_score;
    n.x = x;
    n.y = y;
    n.fade = 150;
    n.size = 13;
    n.distance = 10;
    u->set_score_text(score, n);
  }
  // The star is paid for before the value rises. With 5 points, a step of 5 and a rise every 5
  // stars, stars one to five bring 5 each and the sixth brings 10.
  ++stars_picked;
  if (stars_picked % t.star_every == 0) star_score += t.star_step;
}

void MinigameCrossy::listen_frames(bool on) {
  minigame_scene::listen_frame(*this, frame_listener_, on, [this](const engine::FrameInfo&) { frame(); });
}

// One frame of the world. Pet, pattern and lanes all go down by the same `step`, which keeps the
// pet in place against its lane; moving only one of them would shift it off its row.
void MinigameCrossy::frame() {
  if (paused || !player) return;
  const Tables& t = tables();
  const double frame_ms = 1000.0 / t.frame_rate;
  const double now = rt().clock().now_ms();
  // The time gone, counted in frames of the table's rate: at 30 a frame is 33.3 ms, so a gap of 50
  // ms gives 1.5.
  const double f = (now - frame_clock_) / frame_ms;
  frame_clock_ = now;
  // 1, 2. The pet, by the seconds gone.
  update_player(f * frame_ms / 1000);
  // 3. The scroll, per frame, pulled faster while the pet is above the camera line.
  double step = 0;
  if (is_scrolling) {
    const double camera = cy + t.camera_dy;
    // The further the pet is above the camera line, the faster the world comes down. With a speed
    // of 0.5 and a pull of 0.035, a pet 100 units above the line gives 0.5 + 3.5 = 4 units.
    step = scroll_speed;
    if (player->y < camera) step += t.scroll_pull * (camera - player->y);
    const double before = player->y;
    player->y += step;
    update_player(f);
    // Tested on the height before this frame's step, so a pet that crosses the limit now dies on
    // the next frame.
    if (before > bottom + t.fall_dy) player_death(Death::out_of_screen);
  }
  // 4. The grass pattern wraps.
  auto f1 = items["background_fill_1"], f2 = items["background_fill_2"];
  if (f1 && f2) {
    // Both copies move before either wraps, so the one that wraps is placed against the other's
    // new position and no seam opens. With a height of 480, a copy whose centre passes 720 goes
    // back to 480 above its partner.
    f1->y += step;
    f2->y += step;
    if (f1->y > 1.5 * H) f1->y = f2->y - H;
    if (f2->y > 1.5 * H) f2->y = f1->y - H;
  }
  // 5. The lanes, newest first; gone below the screen, gone.
  auto all = lanes();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    const auto& lane = *it;
    lane->y += step;
    if (lane->do_update) lane->update_lane(f);
    // A lane's `y` is its lower edge and its rows go upwards, so this tests its top: three rows of
    // 40 at 620 have their top at 500. `all` still holds the lane, so destroying it here does not
    // disturb the loop.
    if (lane->y - t.row_height * lane->lane_size > bottom) destroy_item(lane->name);
  }
  // 6. The next lane, when the last one's top has come down to the horizon.
  if (auto it = items.find(last_added_name); it != items.end())
    if (auto lane = std::dynamic_pointer_cast<Lane>(it->second); lane && !lane->destroyed()) {
      // The top of the newest lane becomes the base of the next, so the lanes join without a gap.
      // With a `horizon_dy` of -100 this happens while that edge is still up to 100 units above
      // the view. At most one lane is added per frame.
      const double next_y = lane->y - t.row_height * lane->lane_size;
      if (next_y > top + t.horizon_dy) add_new_lane(next_y);
    }
}

void MinigameCrossy::pause_callback() {
  // The frame clock starts again from the resume, so the pause is not played as one long frame.
  if (paused) frame_clock_ = rt().clock().now_ms();
  mini.toggle_pause(*this, paused, {.particles = true, .listen = [this](bool on) { listen_frames(on); }});
}

// Runs its work once, however often it is called. The touches and the emitter are taken down while
// the background and the pet still exist, and the base class clears the rest last.
void MinigameCrossy::destroy() {
  if (destroyed()) return;
  listen_frames(false);
  const Tables& t = tables();
  // The pet starts on row 1, so the result is one less than the furthest row: reaching row 12 is
  // stored as 11.
  record = minigame_record::write(t.record_file, record, furthest_line - 1, true);
  listen_touches(false);
  auto& kit = lib_particles::particles();
  if (kit.has_emitter(star_emitter)) kit.delete_emitter(star_emitter);
  player.reset();
  LibObject::destroy();
}

MinigameCrossyPtr new_minigame_crossy() {
  // create() is a separate step because the listeners take weak pointers to the game, and those
  // work only once a shared pointer owns it, which is not so inside the constructor.
  auto g = std::make_shared<MinigameCrossy>();
  g->create();
  return g;
}

// ---- the scene ----

void register_scene(engine::scene::SceneManager& composer) {
  // Registering only stores these functions, so the table is read and the game built when the
  // scene is used.
  composer.register_scene(kScene, [] {
    return std::make_shared<minigame_scene::SimpleGameScene<MinigameCrossy>>(
        "mng_bg_music", [] { return new_minigame_crossy(); }, [] { return tables().error; }, kPrefix);
  });
}

}  // namespace game::minigame_crossy
