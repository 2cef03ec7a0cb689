// Crossy's world: the lane generator, which stacks grass strips and lanes ahead of the pet by
// difficulty level, and the five lane kinds with their obstacles, spawners and tests.
#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/globals.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/minigames/crossy/crossy.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/tween.hpp"
#include "game/sound/sounds.hpp"

namespace game::minigame_crossy {

using engine::display::Image;
using minigame_scene::tween;

namespace {
// The name is set to the bare file name, which new_still_obstacle uses as its key in items.
// Callers that need another name, such as the bush lane, overwrite it afterwards. x and y are
// relative to whatever group the picture is inserted into.
std::shared_ptr<Image> picture(const std::string& file, double w, double h, double x = 0, double y = 0) {
  auto img = std::make_shared<Image>(tables().images + file + ".png", w, h);
  img->name = file;
  img->x = x;
  img->y = y;
  return img;
}
// A piece with a positive count has numbered variants: image "car" with count 4 and n 3 gives
// "car3". With count 0 the n is ignored and the image name is used as it stands.
std::string numbered(const Piece& p, long long n) { return p.count > 0 ? p.image + std::to_string(n) : p.image; }
}  // namespace

// ---- obstacles ----

double Obstacle::drawn_width() const {
  // Type 0 marks a train, whose length depends on its wagons and so is kept on the object. Other
  // types take their size from the obstacle table, where type 1 is at index 0.
  if (type == 0) return length;
  const ObstacleType& ty = tables().obstacles[static_cast<std::size_t>(std::clamp(type, 1, 4) - 1)];
  if (!wake) return ty.width;
  // A float's picture reaches from its body's left edge to the end of its wake's traces.
  const double body = ty.pieces.empty() ? 0 : ty.pieces.front().width;
  // With the default wake values and a body 60 wide, wake->x is 27.5, so the width is 30 + 27.5 +
  // 29 = 86.5. When the pulse stretches the wake to 1.25 it grows to 93.75. The spawn gap, the
  // collision test and the landing window therefore all move slightly with the animation.
  const double trace = tables().wake.value("width", 29.0);
  return body / 2 + wake->x + trace * std::abs(wake->x_scale);
}

// The early return makes a second call harmless. The emitter is looked up by name and removed
// before the base class runs, and the name is then cleared so that nothing refers to it any more.
void Obstacle::destroy() {
  if (destroyed()) return;
  // A train's smoke goes with it during play; on leaving, the scene's clean-up took it already.
  if (!emitter.empty()) {
    auto& kit = lib_particles::particles();
    if (kit.has_emitter(emitter)) {
      kit.stop(emitter);
      kit.delete_emitter(emitter);
    }
    emitter.clear();
  }
  LibObject::destroy();
}

// Builds the picture for a float or a road vehicle from its table entry. The caller still has to
// set name, speed, start, border and row index, as spawn_new_obstacle does. The type is set before
// add_wave_trail runs, because that method uses it to find the body's height.
ObstaclePtr MinigameCrossy::new_still_obstacle(int type) {
  const Tables& t = tables();
  auto o = std::make_shared<Obstacle>();
  o->type = std::clamp(type, 1, 4);
  const ObstacleType& ty = t.obstacles[static_cast<std::size_t>(o->type - 1)];
  for (const auto& p : ty.pieces) {
    auto img = picture(numbered(p, p.count > 0 ? rnd(1, p.count) : 0), p.width, p.height, p.x, p.y);
    o->insert(img);
    o->items[img->name] = img;
  }
  if (ty.traces > 0 && !ty.pieces.empty()) add_wave_trail(*o, ty.pieces.front().width, ty.traces);
  return o;
}

// The wake is a group of its own, so one tween can stretch all its traces together. Its origin
// sits near the body's right edge, and with the default x of 14.5 and width of 29 each trace
// starts exactly at that origin and grows away from the body.
void MinigameCrossy::add_wave_trail(Obstacle& o, double body_width, int traces) {
  const Json& wk = tables().wake;
  auto g = std::make_shared<engine::display::Group>();
  g->name = "wake";
  g->x = body_width / 2 + wk.value("offset", -2.5);
  const double tw = wk.value("width", 29.0), th = wk.value("height", 13.0);
  const double body_h = tables().obstacles[static_cast<std::size_t>(o.type - 1)].pieces.front().height;
  for (int i = 0; i < traces; ++i) {
    // One trace runs along the middle. With two, the first goes above and the second below: a body
    // 30 high with the default factor 0.2 puts them at -6 and +6.
    const double y = traces == 1 ? 0 : (i == 0 ? -1 : 1) * body_h * wk.value("trace_y", 0.2);
    auto img = picture(utils::text_field(wk, "image"), tw, th, wk.value("x", 14.5), y);
    g->insert(img);
  }
  o.insert(g);
  o.wake = g;
  animate_trail(g);
}

// Stretches the wake, lets it shrink back over the same time t, then calls itself with a newly
// drawn t, so the pulse goes on without a timer. The callbacks hold weak pointers: the loop ends
// when the wake or the game is gone and keeps neither alive. shared_from_this needs the game to be
// owned by a shared_ptr already, so this can't run from its constructor.
void MinigameCrossy::animate_trail(const std::shared_ptr<engine::display::Group>& wake) {
  const Json pulse = tables().wake.value("pulse", Json::object());
  const Json time = pulse.value("time", Json::array({325, 375}));
  const double t = static_cast<double>(rnd(time[0].get<long long>(), time[1].get<long long>()));
  std::weak_ptr<engine::display::Group> w = wake;
  std::weak_ptr<MinigameCrossy> g = std::static_pointer_cast<MinigameCrossy>(shared_from_this());
  lib_object::set_tween_slot(*wake, "transition",
                             tween(wake, {{"xScale", pulse.value("x_scale", 1.25)}, {"yScale", pulse.value("y_scale", 1.025)}}, t, "",
                                   [w, g, t] {
                                     auto n = w.lock();
                                     if (!n) return;
                                     lib_object::set_tween_slot(*n, "transition", tween(n, {{"xScale", 1}}, t, "", [w, g] {
                                                                  auto m = w.lock();
                                                                  auto game = g.lock();
                                                                  if (m && game && !game->destroyed()) game->animate_trail(m);
                                                                }));
                                   }));
}

// Assembles a train whose origin is its nose: the engine is anchored at its left edge and the
// wagons follow to the right. collision_check and the rail spawner both rely on this, since they
// take the body as running from x to x + length, or to x - length when mirrored.
ObstaclePtr MinigameCrossy::new_train(const std::string& train_name) {
  const Json& tr = tables().trains;
  auto o = std::make_shared<Obstacle>();
  o->type = 0;
  o->name = train_name;
  auto part = [&](const Json& spec, long long n, double x, double y, double anchor_x) {
    const std::string file = utils::text_field(spec, "image") + (spec.value("count", 0) > 0 ? std::to_string(n) : "");
    auto img = picture(file, spec.value("width", 48.0), spec.value("height", 34.0), x, y);
    img->anchor_x = anchor_x;
    o->insert(img);
    return img;
  };
  const Json sh = tr.value("engine_shadow", Json::object()), en = tr.value("engine", Json::object());
  part(sh, 0, sh.value("x", 3.0), sh.value("y", 4.0), 0);
  part(en, rnd(1, std::max(1, en.value("count", 2))), 0, 0, 0);
  const Json len = tr.value("length", Json::object());
  o->length = len.value("bare", 83.0);
  const Json chance = tr.value("wagon_chance", Json::array({7, 8}));
  // A draw from 1 to the second number that is no higher than the first counts as a hit, so {7, 8}
  // gives wagons to seven trains in eight. The cargo chance below works the same way.
  if (rnd(1, chance[1].get<long long>()) <= chance[0].get<long long>()) {
    const Json span = tr.value("wagons", Json::array({1, 6}));
    const int n = static_cast<int>(rnd(span[0].get<long long>(), span[1].get<long long>()));
    const Json wg = tr.value("wagon", Json::object()), ws = tr.value("wagon_shadow", Json::object()),
               cg = tr.value("cargo", Json::object());
    const Json cargo_chance = tr.value("cargo_chance", Json::array({6, 8}));
    for (int i = 1; i <= n; ++i) {
      const double x = wg.value("first_x", 103.0) + wg.value("step", 46.5) * (i - 1);
      part(wg, rnd(1, std::max(1, wg.value("count", 3))), x, 0, 0.5);
      auto shadow = part(ws, 0, x + ws.value("x", 2.0), ws.value("y", 3.0), 0.5);
      // The shadow is made after its wagon and would otherwise cover it, so it is sent to the
      // back. Cargo is added last and stays on top of its wagon.
      o->to_back(shadow.get());
      if (rnd(1, cargo_chance[1].get<long long>()) <= cargo_chance[0].get<long long>())
        part(cg, rnd(1, std::max(1, cg.value("count", 5))), x, 0, 0.5);
    }
    // With the default values three wagons give 129 + 46.5 * 2 = 222, while a bare engine keeps
    // 83. The length has to follow the wagon step above, or collisions and the exit border no
    // longer match the picture.
    o->length = len.value("first_wagon", 129.0) + len.value("per_wagon", 46.5) * (n - 1);
  }
  return o;
}

lib_object::ObjectPtr MinigameCrossy::new_star() {
  const Json& st = tables().star;
  auto s = lib_object::new_object();
  auto sheet = engine::display::ImageSheet::make(st.value("sheet", ""), sprite_sheets_def::getStarSpriteSheetData());
  auto sprite = std::make_shared<engine::display::Sprite>(
      sheet, Json{{"name", "star"}, {"start", 1}, {"count", st.value("frames", 6)}, {"time", st.value("time", 720.0)}, {"loopCount", 0}});
  sprite->name = "star_sprite";
  s->insert(sprite);
  s->items["sprite"] = sprite;
  const Json delay = st.value("delay", Json::array({0, 1000}));
  std::weak_ptr<engine::display::Sprite> w = sprite;
  // Every star waits for its own random delay before its sprite plays, so stars made together
  // don't animate in step. The callback holds the sprite weakly and does nothing if the star has
  // gone.
  s->timers.set("animation_delay",
                lib_object::timers().after(static_cast<double>(rnd(delay[0].get<long long>(), delay[1].get<long long>())),
                                           s->guard([w](const engine::TimerEvent&) {
                                             if (auto sp = w.lock()) sp->play();
                                           })));
  return s;
}

// ---- the generator ----

void MinigameCrossy::init_possible_levels() {
  possible_lanes.clear();
  const Tables& t = tables();
  if (current_level < 1 || current_level > static_cast<int>(t.levels.size())) return;
  const Level& l = t.levels[static_cast<std::size_t>(current_level - 1)];
  for (int kind = 1; kind <= 4; ++kind)
    for (int i = 0; i < l.weight[static_cast<std::size_t>(kind - 1)]; ++i) possible_lanes.push_back(kind);
}

// Adds one grass strip and one obstacle lane above it, starting at y. Upwards is negative, so y
// shrinks with each extra row. lane_count is the number of the topmost row so far and is moved on
// in two stages, first past the strip and then past the lane.
void MinigameCrossy::add_new_lane(double y) {
  const Tables& t = tables();
  if (t.levels.empty()) return;
  // 1, 2. The grass strip: one row, or once past row 25 sometimes two or three.
  const int c = lane_count;
  // Kept aside because y moves up with the extra rows below, while the grass lane's origin must
  // stay on the strip's lowest row.
  const double strip_y = y;
  ++lane_count;
  if (lane_count > t.wide_strips_after) {
    // A draw of 1 to 7 leaves one row, 8 or 9 makes two, and 10 makes three.
    const long long r = rnd(1, 10);
    if (r == 10) {
      lane_count += 2;
      y -= 2 * t.row_height;
    } else if (r >= 8) {
      lane_count += 1;
      y -= t.row_height;
    }
  }
  // 3. Past row 10 the strip is a grass lane with stars.
  if (lane_count > t.bare_until) {
    auto grass = new_empty_lane("lane_" + std::to_string(c), lane_count - c);
    grass->x = cx;
    grass->y = strip_y;
    // A lane's start is the row just before its first, so row k of a lane has the number start +
    // k. With c = 30 and a strip of three rows, start is 30, end is 33 and the rows are 31 to 33.
    grass->lane_count_start = c;
    grass->lane_count_end = lane_count;
    layers["lanes"]->insert(grass);
    items[grass->name] = grass;
  }
  // 4. The level; this lane's size bound is still the old level's.
  int bound_level = std::max(1, current_level);
  // Level 0 is tested first, which keeps the index current_level - 1 from going below zero. At
  // most one level is gained per call, and the last level in the table stays in force from then
  // on.
  if (current_level == 0 ||
      (current_level < static_cast<int>(t.levels.size()) && lane_count > t.levels[static_cast<std::size_t>(current_level - 1)].max_lane)) {
    ++current_level;
    init_possible_levels();
  }
  // By now the strip and its rows have been added, so an empty bag costs just the obstacle lane,
  // the speed increase and the markers for this call.
  if (possible_lanes.empty()) return;
  // 5. One lane of a drawn kind.
  const int kind = possible_lanes[static_cast<std::size_t>(rnd(1, static_cast<long long>(possible_lanes.size())) - 1)];
  const int bound = t.levels[static_cast<std::size_t>(bound_level - 1)].max_size[static_cast<std::size_t>(kind - 1)];
  const std::string lane_name = "lane_" + std::to_string(lane_count);
  LanePtr lane;
  // The lane's rows are known before its obstacles are made, so spawners read the right rows.
  switch (kind) {
    case 1: lane = new_bush_lane(lane_name, bound); break;
    case 2: lane = new_water_lane(lane_name, bound); break;
    case 3: lane = new_road_lane(lane_name, bound); break;
    default: lane = new_rail_lane(lane_name, bound); break;
  }
  lane->x = cx;
  lane->y = y - t.row_height;
  // Row numbering follows the grass lane's rule: if lane_count is 33 and the lane has two rows,
  // start is 33, end is 35 and its rows are 34 and 35. The tests turn the pet's line into a lane
  // row by subtracting this start, so both lane types must count alike.
  lane->lane_count_start = lane_count;
  lane->lane_count_end = lane_count + lane->lane_size;
  layers["lanes"]->insert(lane);
  items[lane->name] = lane;
  lane_count = lane->lane_count_end;
  last_added_name = lane->name;
  // 6. A little faster with every lane.
  scroll_speed += t.scroll_per_lane;
  // 7. The record markers.
  place_markers(*lane);
  minigame_scene::debug_line("MINIGAME CROSSY", "lane " + lane->name + " (" + lane->lane_type + ", " + std::to_string(lane->lane_size) + " rows)");
}

// Runs after lane_count has reached the lane's end, so the first lane whose end reaches a record
// gets its marker. The flags best and last mean "dealt with": they are also set when there is no
// record, and they stop later lanes from placing the marker again.
void MinigameCrossy::place_markers(Lane& lane) {
  const Tables& t = tables();
  const minigame_record::Span span{-W / 2, W / 2};
  if (record.best <= 0) {
    best = true;
  } else if (!best && lane_count >= record.best) {
    // The record may lie on the grass strip under this lane. d is then zero or negative and the
    // marker is drawn at or below the lane's origin: record 36 with start 37 gives d = -1 row, so
    // the marker goes about one row down.
    const double d = t.row_height * (record.best - lane.lane_count_start);
    minigame_record::place_marker(lane, minigame_record::Marker::best, -d - 1, -d - 9, t.label_inset, t.best_colour, span);
    best = true;
  }
  if (record.last <= 0) {
    last = true;
  } else if (!last && lane_count >= record.last) {
    const double d = t.row_height * (record.last - lane.lane_count_start);
    minigame_record::place_marker(lane, minigame_record::Marker::last, -d + 1, -d + 8, t.label_inset, t.last_colour, span);
    last = true;
  }
}

// ---- lanes ----

double Lane::row_y(int k) const { return -tables().row_height * (k - 1); }

// Returns a fresh list of shared pointers, so a caller can destroy obstacles while walking through
// it. Lanes without a front layer, such as grass and bush, give an empty list, and obstacles
// already destroyed are left out.
std::vector<ObstaclePtr> Lane::obstacles() const {
  std::vector<ObstaclePtr> out;
  auto it = layers.find("lane_front");
  if (it == layers.end() || !it->second) return out;
  for (const auto& child : it->second->children())
    if (auto o = std::dynamic_pointer_cast<Obstacle>(child); o && !o->destroyed()) out.push_back(o);
  return out;
}

// A rail row stores its train under a fixed key, so there is at most one per row. The result is
// null while the row waits for its next train.
ObstaclePtr Lane::train(int k) const {
  auto it = items.find("train_obstacle_" + std::to_string(k));
  if (it == items.end()) return nullptr;
  auto o = std::dynamic_pointer_cast<Obstacle>(it->second);
  return o && !o->destroyed() ? o : nullptr;
}

void MinigameCrossy::start_loop(Lane& lane, const std::string& sound) {
  // Silent until the pet next changes row.
  lane.lane_sound = sounds::play_sound(sound, 0.0, -1);
  if (lane.lane_sound > 0)
    if (auto* a = sounds::audio()) a->set_volume(lane.lane_sound, 0);
}

// The row count comes from the generator, not from a draw. Each row gets at most one star, in one
// of nine columns, and stars_positions records the column by row. With star_chance_above at 7,
// draws of 8, 9 and 10 give a star.
LanePtr MinigameCrossy::new_empty_lane(const std::string& lane_name, int rows) {
  const Tables& t = tables();
  auto lane = std::make_shared<Lane>();
  lane->name = lane_name;
  lane->lane_type = "empty";
  lane->lane_size = rows;
  lane->game = std::static_pointer_cast<MinigameCrossy>(shared_from_this());
  for (int k = 1; k <= rows; ++k) {
    if (rnd(1, 10) <= t.star_chance_above) continue;
    const int c = static_cast<int>(rnd(1, 9));
    lane->stars_positions[k] = c;
    auto star = new_star();
    star->name = "star_" + std::to_string(k);
    star->x = lane_column_x(c);
    star->y = lane->row_y(k);
    lane->insert(star);
    lane->items[star->name] = star;
  }
  return lane;
}

void Lane::pickup_star(int k) {
  auto it = items.find("star_" + std::to_string(k));
  // A picked star is hidden, not removed, and its visibility is what marks it as still available.
  // A repeated call for the same row therefore stops here and awards nothing.
  if (it == items.end() || !it->second || !it->second->is_visible) return;
  it->second->is_visible = false;
  auto g = game.lock();
  if (!g) return;
  lib_particles::particles().start(g->star_emitter);
  sounds::play_sound(tables().star_sound);
  // The star's position is relative to the lane, so the lane's own offset is added before it is
  // passed on.
  g->award_star(x + it->second->x, y + it->second->y);
}

// Carves a connected way through the bushes, from the lowest row up. In possible_positions 1 means
// a bush may stand there and 0 means the cell belongs to the path. Every row is left with at least
// one free cell.
void MinigameCrossy::set_bush_path(Lane& lane) {
  lane.possible_positions.assign(static_cast<std::size_t>(lane.lane_size), std::array<int, 9>{1, 1, 1, 1, 1, 1, 1, 1, 1});
  auto clear = [&](int row, int col) { lane.possible_positions[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)] = 0; };
  const int above = tables().bush.value("side_step_above", 7);
  lane.curr_point = static_cast<int>(rnd(1, 9));
  clear(1, lane.curr_point);
  for (int r = 2; r <= lane.lane_size; ++r) {
    bool stepped = false;
    // The step to the right is tried only if there was none to the left, so the path shifts by at
    // most one column per row. With the default 7, a step left happens on 3 draws in 10, and the
    // edge checks keep the column within 1 to 9.
    if (lane.curr_point != 1 && rnd(1, 10) > above) {
      --lane.curr_point;
      stepped = true;
    }
    if (!stepped && lane.curr_point != 9 && rnd(1, 10) > above) {
      ++lane.curr_point;
      stepped = true;
    }
    if (stepped) {
      // A side step also frees the new column in the row below. Going from column 5 to 4 at row 3
      // clears row 2 column 4 and row 3 column 4, so the pet can move sideways and then up.
      // Without this the path would touch only at a corner.
      clear(r - 1, lane.curr_point);
      lane.has_double = true;
    }
    clear(r, lane.curr_point);
    lane.has_double = false;
  }
}

LanePtr MinigameCrossy::new_bush_lane(const std::string& lane_name, int bound) {
  const Tables& t = tables();
  auto lane = std::make_shared<Lane>();
  lane->name = lane_name;
  lane->lane_type = "bush";
  lane->lane_size = static_cast<int>(rnd(1, std::max(1, bound)));
  lane->game = std::static_pointer_cast<MinigameCrossy>(shared_from_this());
  set_bush_path(*lane);
  const Json tree = t.bush.value("tree", Json::object());
  const double size = tree.value("size", 38.0);
  for (int k = 1; k <= lane->lane_size; ++k)
    for (int c = 1; c <= 9; ++c) {
      // v is drawn before the path test, so path cells use up a random number as well. A free cell
      // gets a tree when the second draw is above v: 6, 5 or 4 chances in 10 for v = 4, 5 or 6.
      const long long v = rnd(4, 6);
      if (!lane->possible_positions[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(c - 1)]) continue;
      if (v >= rnd(1, 10)) continue;
      auto img = picture(tree.value("image", "tree"), size, size, lane_column_x(c), lane->row_y(k));
      // Row and column are joined without a separator. This stays unique because the column is
      // always a single digit: row 1, column 2 is "bush_12" and row 11, column 2 is "bush_112".
      img->name = "bush_" + std::to_string(k) + std::to_string(c);
      img->x_scale = img->y_scale = hundredths(0.85, 1.0);
      lane->insert(img);
      lane->items[img->name] = img;
      // Lists the columns that really hold a tree, whereas possible_positions merely says where
      // one was allowed.
      lane->bush_positions[k].push_back(c);
    }
  start_loop(*lane, t.bush_loop);
  return lane;
}

namespace {
// The direction rule of a float or road row: half the rows run right, mirrored.
void direction(RowDef& def, double s, bool right, double W, double edge) {
  if (right) {
    def.speed = -s;
    def.start_x = -W / 2 - edge;
    def.out_border = W / 2 + edge;
    def.scale = -1;
  } else {
    def.speed = s;
    def.start_x = W / 2 + edge;
    def.out_border = -W / 2 - edge;
    def.scale = 1;
  }
}
LanePtr layered(const std::string& name, const std::string& type) {
  auto lane = std::make_shared<Lane>();
  lane->name = name;
  lane->lane_type = type;
  for (const char* l : {"lane_back", "lane_middle", "lane_front"}) lane->add_layer(l)->name = l;
  return lane;
}
}  // namespace

void MinigameCrossy::add_river_waves(Lane& lane, int k) {
  const Json& wt = tables().water;
  const int n = static_cast<int>(rnd(2, 3));
  const double wave_h = wt.value("wave_height", 13.0);
  const double row = lane.row_y(k);
  for (int i = 0; i < n; ++i) {
    const Json kind = wt["waves"][static_cast<std::size_t>(rnd(1, 3) - 1)];
    auto img = picture(utils::text_field(kind, "image"), kind.value("width", 79.0), wave_h);
    lane.layers["lane_back"]->insert(img);
    // Passes to the right for ever, each at a new height.
    auto pass = std::make_shared<std::function<void(bool)>>();
    std::weak_ptr<Image> w = img;
    std::weak_ptr<std::function<void(bool)>> wp = pass;
    std::weak_ptr<MinigameCrossy> gw = std::static_pointer_cast<MinigameCrossy>(shared_from_this());
    const double half = W / 2;
    *pass = [gw, w, wp, half, row](bool first) {
      auto im = w.lock();
      auto game = gw.lock();
      if (!im || !game || game->destroyed()) return;
      auto rnd = [&](long long a, long long b) { return game->rnd(a, b); };
      const double start = first ? static_cast<double>(rnd(static_cast<long long>(-half - 50), static_cast<long long>(half + 50)))
                                 : -half - static_cast<double>(rnd(50, 150));
      const double target = half + 100;
      im->x = start;
      im->y = row + static_cast<double>(rnd(-10, 10));
      // The time grows with the distance, so waves move at nearly the same speed wherever they
      // start. With half = 160, a start at -210 and a target of 260 take 470 * 25 = 11750 ms, plus
      // up to 250.
      const double ms = (target - start) * 25 + static_cast<double>(rnd(0, 250));
      lib_object::set_tween_slot(*im, "pass", tween(im, {{"x", target}}, ms, "", [wp] {
                                   if (auto p = wp.lock()) (*p)(false);
                                 }));
    };
    // The lane holds the strong reference to the pass function, while the function knows itself
    // only through a weak one. Capturing pass directly would make it own itself and never be
    // freed. Without this line it would die with the loop step and the wave would cross just once.
    lane.wave_passes.push_back(pass);
    (*pass)(true);
    ui_effects::BounceParams b;
    const double t0 = static_cast<double>(rnd(0, 150)), d = static_cast<double>(rnd(700, 1200));
    const double sx = hundredths(1.25, 1.5), sy = hundredths(1.05, 1.1);
    b.times = {t0, d, d};
    // The scales begin and end at 1, so the looping bounce repeats without a jump. It changes the
    // scale alone and can run alongside the pass, which changes the position.
    b.scales_x = {1, sx, 1};
    b.scales_y = {1, sy, 1};
    b.loop = true;
    ui_effects::bounce(img, b);
  }
}

void MinigameCrossy::add_stones(Lane& lane, int k) {
  const Json stone = tables().water.value("stone", Json::object());
  std::vector<int> cols;
  if (rnd(2, 3) == 3) {
    const int first = static_cast<int>(rnd(4, 6));
    // The pool leaves out the columns next to the first stone: 3 when it is at 4, and 7 when it is
    // at 6. Columns 1 and 9 are never used for stones.
    std::vector<int> pool = first == 4 ? std::vector<int>{2, 7, 8} : first == 6 ? std::vector<int>{2, 3, 8} : std::vector<int>{2, 3, 7, 8};
    cols.push_back(first);
    for (int i = 0; i < 2; ++i) {
      const auto at = static_cast<std::size_t>(rnd(1, static_cast<long long>(pool.size())) - 1);
      cols.push_back(pool[at]);
      // Removing the chosen column keeps the second draw from putting two stones on the same spot.
      // With first = 4 and a draw of 7, {2, 8} remains.
      pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(at));
    }
  } else {
    cols.push_back(static_cast<int>(rnd(2, 3)));
    cols.push_back(static_cast<int>(rnd(7, 8)));
  }
  const double size = stone.value("size", 28.0);
  for (int c : cols) {
    auto img = picture(stone.value("image", "stone"), size, size, lane_column_x(c), lane.row_y(k));
    img->x_scale = img->y_scale = hundredths(0.85, 1.0);
    lane.layers["lane_middle"]->insert(img);
    lane.stone_positions[k].push_back(c);
  }
}

LanePtr MinigameCrossy::new_water_lane(const std::string& lane_name, int bound) {
  const Tables& t = tables();
  auto lane = layered(lane_name, "water");
  lane->game = std::static_pointer_cast<MinigameCrossy>(shared_from_this());
  lane->lane_size = static_cast<int>(rnd(1, std::max(1, bound)));
  const int n = lane->lane_size;
  const double rh = t.row_height;
  // 1. The water and its banks.
  const Json& wt = t.water;
  // The picture is centred on the lane's rows: for three rows its middle is one row height above
  // the origin, and it reaches from half a row below row 1 to half a row above row 3.
  auto water = picture(utils::text_field(wt, "gradient"), t.ground_width, rh * n, 0, -rh * (n - 1) / 2);
  lane->layers["lane_back"]->insert(water);
  const double bh = wt.value("border_height", 5.0);
  const double water_top = -rh * (n - 1) - rh / 2, water_bottom = rh / 2;
  lane->layers["lane_back"]->insert(picture(utils::text_field(wt, "border"), t.ground_width, bh, 0, water_top - bh / 2));
  auto low = picture(utils::text_field(wt, "border"), t.ground_width, bh, 0, water_bottom + bh / 2);
  low->y_scale = -1;
  lane->layers["lane_back"]->insert(low);
  // 2. Row by row: waves, then stones or a float row.
  const int stone_above = wt.value("stone_chance_above", 5);
  bool below_stone = false;
  for (int k = 1; k <= n; ++k) {
    add_river_waves(*lane, k);
    RowDef def;
    def.start_y = lane->row_y(k);
    // The flag is tested first, so a row straight above a stone row is always a float row and two
    // stone rows never touch.
    if (!below_stone && rnd(1, 10) > stone_above) {
      def.obstacle_type = "stone";
      // Stone rows get an entry too, although nothing spawns there. Row k is read from index k - 1
      // everywhere, and a gap would give later rows the wrong rules.
      lane->lanes_def.push_back(def);
      add_stones(*lane, k);
      below_stone = true;
      continue;
    }
    below_stone = false;
    const bool log = rnd(1, 2) == 1;
    def.obstacle_type = log ? "log" : "raft";
    // The index selects the entry in the obstacle table. Both floats are 3 or higher, which is how
    // jump_check tells them from cars and trucks.
    def.type_index = log ? 4 : 3;
    const double s = hundredths(t.float_speed.low, t.float_speed.high);
    direction(def, s, rnd(1, 2) == 1, W, t.edge);
    def.start_y = lane->row_y(k);
    lane->lanes_def.push_back(def);
  }
  // 3. A single stone row never moves.
  lane->do_update = !(n == 1 && lane->lanes_def.front().obstacle_type == "stone");
  // Spawning waits for a second loop, when lanes_def is complete, and it also needs lane->game to
  // be set, since spawn_new_obstacle returns at once without it. Stone rows are left without a
  // spawner.
  for (int k = 1; k <= n; ++k)
    if (lane->lanes_def[static_cast<std::size_t>(k - 1)].obstacle_type != "stone") lane->spawn_new_obstacle(k);
  start_loop(*lane, t.water_loop);
  return lane;
}

LanePtr MinigameCrossy::new_road_lane(const std::string& lane_name, int bound) {
  const Tables& t = tables();
  auto lane = layered(lane_name, "road");
  lane->game = std::static_pointer_cast<MinigameCrossy>(shared_from_this());
  // The bound counts pairs of rows, since one road picture spans two. The first picture is centred
  // at minus half a row, between rows 1 and 2, and the second at minus two and a half, between
  // rows 3 and 4.
  lane->lane_size = 2 * static_cast<int>(rnd(1, std::max(1, bound)));
  lane->do_update = true;
  for (int j = 1; j <= lane->lane_size / 2; ++j)
    lane->layers["lane_back"]->insert(picture("road", t.ground_width, 2 * t.row_height, 0, -t.row_height / 2 - 2 * t.row_height * (j - 1)));
  for (int k = 1; k <= lane->lane_size; ++k) {
    RowDef def;
    def.obstacle_type = "road";
    // Speed and direction are drawn once per row and shared by all its vehicles, so one can't
    // catch up with another.
    direction(def, hundredths(t.road_speed.low, t.road_speed.high), rnd(1, 2) == 1, W, t.edge);
    def.start_y = lane->row_y(k);
    lane->lanes_def.push_back(def);
  }
  for (int k = 1; k <= lane->lane_size; ++k) lane->spawn_new_obstacle(k);
  return lane;
}

LanePtr MinigameCrossy::new_rail_lane(const std::string& lane_name, int bound) {
  const Tables& t = tables();
  auto lane = layered(lane_name, "rail");
  lane->game = std::static_pointer_cast<MinigameCrossy>(shared_from_this());
  lane->lane_size = static_cast<int>(rnd(1, std::max(1, bound)));
  lane->do_update = true;
  for (int k = 1; k <= lane->lane_size; ++k) {
    lane->layers["lane_back"]->insert(picture("rails", t.ground_width, t.row_height, 0, lane->row_y(k)));
    RowDef def;
    def.obstacle_type = "rail";
    // Rail rows keep no speed or direction here, because the spawner draws them anew for every
    // train.
    def.start_y = lane->row_y(k);
    lane->lanes_def.push_back(def);
  }
  for (int k = 1; k <= lane->lane_size; ++k) lane->spawn_new_obstacle(k, true);
  return lane;
}

// ---- spawners ----

void Lane::spawn_new_obstacle(int k, bool first) {
  auto g = game.lock();
  if (!g || k < 1 || k > static_cast<int>(lanes_def.size())) return;
  const Tables& t = tables();
  const std::string slot = "spawn_delay_" + std::to_string(k);
  // Dropping any pending timer first keeps each row to a single spawn chain, even if this is
  // called again early.
  cancel_timer(slot);
  std::weak_ptr<Lane> w = std::static_pointer_cast<Lane>(shared_from_this());
  if (lane_type == "rail") {
    // 1. The row's train goes, its smoke with it.
    destroy_item("train_obstacle_" + std::to_string(k));
    const Range r = first ? t.train_first : t.train_spawn;
    timers.set(slot, lib_object::timers().after(
                         static_cast<double>(g->rnd(static_cast<long long>(r.low), static_cast<long long>(r.high))),
                         guard([w, k](const engine::TimerEvent&) {
                           auto lane = w.lock();
                           auto game = lane ? lane->game.lock() : nullptr;
                           if (!lane || !game) return;
                           lane->timers.erase("spawn_delay_" + std::to_string(k));
                           const Tables& tb = tables();
                           const RowDef& def = lane->lanes_def[static_cast<std::size_t>(k - 1)];
                           ++lane->train_count;
                           auto train = game->new_train("train_" + lane->name + std::to_string(lane->train_count));
                           train->index = k;
                           lane->layers["lane_front"]->insert(train);
                           lane->items["train_obstacle_" + std::to_string(k)] = train;
                           // The distance in rows between this row and the pet, in either
                           // direction. Beyond the limit nothing is played; within it each row
                           // takes per_row off the volume, so volume 1 and per_row 0.2 give 0.4 at
                           // three rows.
                           const int d = std::abs(lane->lane_count_start + k - game->current_line);
                           if (d < tb.train.rows)
                             sounds::play_sound(tb.train.names[static_cast<std::size_t>(game->rnd(1, static_cast<long long>(tb.train.names.size())) - 1)],
                                                tb.train.volume - tb.train.per_row * d);
                           const double s = game->hundredths(tb.train_speed.low, tb.train_speed.high);
                           const double half = game->W / 2, len = train->length;
                           const Json tr = tb.trains;
                           const double in = tr.value("edge_in", 15.0), out = tr.value("edge_out", 50.0);
                           const bool right = game->rnd(1, 2) == 1;
                           if (right) {
                             train->speed = -s;
                             train->x_scale = -1;
                             // x is the nose, and the mirrored body trails to its left. With half
                             // = 160, a length of 83 and the default edges, it starts at -216.5
                             // and ends at 293, where the tail is at 210, 50 past the edge. The
                             // other direction is the same with the signs swapped.
                             train->x = -half - len / 2 - in;
                             train->out_border = half + len + out;
                           } else {
                             train->speed = s;
                             train->x = half + len / 2 + in;
                             train->out_border = -half - len - out;
                           }
                           train->y = def.start_y + tr.value("row_dy", -1.0);
                           // The smoke, named after the train, follows its chimney.
                           const Json sm = tr.value("smoke", Json::object());
                           auto& kit = lib_particles::particles();
                           // The name is stored on the train so that Obstacle::destroy can find
                           // and remove the emitter later. Any emitter still registered under that
                           // name is deleted before a new one is created.
                           train->emitter = train->name;
                           if (kit.has_emitter(train->emitter)) kit.delete_emitter(train->emitter);
                           kit.create_emitter(train->emitter, 0, 0, sm.value("rotation", 90.0), false, true);
                           kit.set_group(train->emitter, game->layers["effects"]);
                           const double off = right ? -sm.value("x_mirrored", 20.0) : sm.value("x", 10.0);
                           kit.follow(train->emitter, train, false, 0, off, 0);
                           kit.attach(train->emitter, "TrainSmoke", sm.value("rate", 15.0), sm.value("duration", 80.0), 0);
                           kit.start(train->emitter);
                         })));
    return;
  }
  const bool water = lane_type == "water";
  const Range r = water ? t.float_spawn : t.road_spawn;
  timers.set(slot, lib_object::timers().after(
                       static_cast<double>(g->rnd(static_cast<long long>(r.low), static_cast<long long>(r.high))),
                       guard([w, k, water](const engine::TimerEvent&) {
                         auto lane = w.lock();
                         auto game = lane ? lane->game.lock() : nullptr;
                         if (!lane || !game) return;
                         lane->timers.erase("spawn_delay_" + std::to_string(k));
                         const Tables& tb = tables();
                         // Taken by reference because last_name is written back below; a copy
                         // would lose it and the next spawn could not find its predecessor.
                         RowDef& def = lane->lanes_def[static_cast<std::size_t>(k - 1)];
                         int type = water ? def.type_index : (game->rnd(1, tb.truck_chance) == 1 ? 2 : 1);
                         const double gap = tb.obstacles[static_cast<std::size_t>(type - 1)].gap + (water ? 0 : tb.road_gap_extra);
                         ObstaclePtr previous;
                         if (auto it = lane->items.find(def.last_name); it != lane->items.end())
                           previous = std::dynamic_pointer_cast<Obstacle>(it->second);
                         if (previous && previous->destroyed()) previous.reset();
                         // Spawns only if the row is empty or the last obstacle has cleared the
                         // start. If that one is 80 wide and the gap is 30, its centre must be
                         // more than 70 from start_x. Otherwise this turn is skipped, and the type
                         // is drawn afresh next time.
                         if (!previous || std::abs(previous->x - def.start_x) > previous->drawn_width() / 2 + gap) {
                           auto o = game->new_still_obstacle(type);
                           if (water) {
                             ++lane->woods_count;
                             o->name = "wood_" + lane->name + std::to_string(lane->woods_count);
                           } else {
                             ++lane->cars_count;
                             o->name = "car_" + lane->name + std::to_string(lane->cars_count);
                             const int d = std::abs(lane->lane_count_start + k - game->current_line);
                             if (d < tb.car.rows)
                               sounds::play_sound(tb.car.names[static_cast<std::size_t>(game->rnd(1, static_cast<long long>(tb.car.names.size())) - 1)],
                                                  tb.car.volume - tb.car.per_row * d);
                           }
                           lane->layers["lane_front"]->insert(o);
                           lane->items[o->name] = o;
                           o->speed = def.speed;
                           o->x = def.start_x;
                           o->y = def.start_y;
                           o->x_scale = def.scale;
                           o->out_border = def.out_border;
                           o->index = k;
                           def.last_name = o->name;
                         }
                         // Runs whether or not something was spawned. If it were inside the
                         // condition above, the first blocked turn would end the row's traffic for
                         // good.
                         lane->spawn_new_obstacle(k);
                       })));
}

// ---- the lanes' tests and motion ----

void Lane::update_lane(double f) {
  if (lane_type == "rail") {
    for (int k = 1; k <= static_cast<int>(lanes_def.size()); ++k) {
      auto tr = train(k);
      if (!tr) continue;
      tr->x -= 2 * tr->speed * f;
      // The border is tested on the side the train is heading for, as the sign of its speed tells.
      // The call removes the old train and starts the wait for the next.
      if ((tr->speed > 0 && tr->x < tr->out_border) || (tr->speed < 0 && tr->x > tr->out_border)) spawn_new_obstacle(k);
    }
    return;
  }
  // The list is a copy, so destroy_item can take obstacles out of the lane during the loop without
  // disturbing it.
  auto all = obstacles();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    auto& o = *it;
    o->x -= 2 * o->speed * f;
    if ((o->speed > 0 && o->x < o->out_border) || (o->speed < 0 && o->x > o->out_border)) destroy_item(o->name);
  }
}

bool Lane::collision_check(const engine::display::Node& pet, double hit_hw, double hit_hh) const {
  auto g = game.lock();
  if (!g) return false;
  // The pet's row within this lane. If the pet stands outside the lane, no obstacle has this index
  // and the test finds nothing.
  const int k = g->current_line - lane_count_start;
  const double r = std::fmod(std::abs(pet.rotation), 360.0);
  // A pet turned sideways lies with its height along x, so the other half size applies. Taking the
  // absolute value and the remainder first makes -180 count as 180 and 450 as 90.
  const double e = (r == 0 || r == 180) ? hit_hw : hit_hh;
  const double px = pet.x - x;
  // Two spans overlap only if they share more than an edge. An obstacle at 50 with half width 20
  // and a pet at 80 with half width 10 meet at 70, and that is not a hit.
  auto hits = [&](double ox, double h) { return ox + h > px - e && ox - h < px + e; };
  if (lane_type == "rail") {
    auto tr = train(k);
    if (!tr) return false;
    // A train's x is its nose, so its middle is half a length along; x_scale is -1 for a mirrored
    // train and picks the correct side.
    return hits(tr->x + tr->x_scale * tr->length / 2, tr->length / 2);
  }
  for (const auto& o : obstacles())
    if (o->index == k && hits(o->x, o->drawn_width() / 2)) return true;
  return false;
}

// Looks for a float under the pet and returns the x to land on, or nothing if there is none. The
// first float that matches in the row decides.
std::optional<double> Lane::jump_check(const engine::display::Node& pet, double hw, double) const {
  auto g = game.lock();
  if (!g) return std::nullopt;
  const int k = g->current_line - lane_count_start;
  const double px = pet.x - x;
  for (const auto& o : obstacles()) {
    if (o->index != k || o->type < 3) continue;
    // Only the inner three quarters of the float count. A width of 80 gives a window of 30 either
    // side, so a pet with half width 10 still lands at 39 from the centre but not at 41.
    const double window = 0.75 * o->drawn_width() / 2;
    if (!(o->x + window > px - hw && o->x - window < px + hw)) continue;
    const auto& snaps = tables().obstacles[static_cast<std::size_t>(o->type - 1)].snap_points;
    std::optional<double> best;
    for (double s : snaps) {
      const double at = o->x + s;
      if (!best || std::abs(at - px) < std::abs(*best - px)) best = at;
    }
    // The comparison was made relative to the lane, so the lane's x is added back to match pet.x.
    // A float without snap points is met at its centre.
    if (best) return *best + x;
    return o->x + x;
  }
  return std::nullopt;
}

// The fade has to be started while the channel number is still known, so lane_sound is reset
// afterwards. Lanes with no loop, such as road and rail, skip the fade.
void Lane::destroy() {
  if (destroyed()) return;
  // The loop dies away; the row rules go.
  if (lane_sound > 0)
    if (auto* a = sounds::audio()) a->fade_out(lane_sound, tables().loop_fade);
  lane_sound = 0;
  lanes_def.clear();
  LibObject::destroy();
}

}  // namespace game::minigame_crossy
