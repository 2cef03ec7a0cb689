/*
 * Runs a game in which gold, health and bombs are thrown in from the sides and caught in a chest
 * whose lid is open while a finger is held down. create builds the layers, pools, physics and
 * scenery, then starts a spawn timer that renews itself and throws bursts of items. Each throw
 * takes a pooled item or builds one, solves a launch speed that lands near the centre, and leaves
 * the flight to the physics world. The contacts of an item with the chest, the sea or the outer
 * strip decide score, combo and health, and send it back to its pool. Numbers and looks come from
 * one cached table, and pausing, the bomb lock and running out of health all work by holding the
 * timers kept on the game.
 */
#include "game/minigames/minigame_treasure_island.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "engine/particles/kit.hpp"
#include "engine/particles/settings.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/utils.hpp"
#include "game/minigames/minigame_pool.hpp"
#include "game/minigames/minigame_scene.hpp"
#include "game/minigames/minigame_tween.hpp"
#include "game/sound/sounds.hpp"

namespace game::minigame_treasure_island {

namespace {

namespace ph = engine::physics;
namespace d = engine::display;

constexpr const char* kScene = "minigame_treasure_island";
constexpr const char* kPrefix = "MINIGAME TREASURE ISLAND";
constexpr const char* kTable = "data/minigames/minigame_treasure_island.json";
constexpr const char* kImages = "images/minigames/minigame_treasure_island/";
constexpr const char* kPirate = "images/minigames/minigame_pirate_battle/";
constexpr const char* kOutside = "images/outside/";
// These four names serve both as keys of the table's particles section and as the names given to
// the particle kit, so the table has to spell them exactly as here.
constexpr const char* kExplosionType = "ExplosionParticles";
constexpr const char* kExplosionEmitter = "ExplosionEmmiter";
constexpr const char* kStarsType = "Stars";
constexpr const char* kStarsEmitter = "StarsEmitter";
constexpr double kPi = 3.14159265358979323846;

void debug(const std::string& message) { minigame_scene::debug_line(kPrefix, message); }
// The callers count on both ends being possible: a list pick draws 1 to size and takes 1 off for
// the index, and a coin flip draws 1 or 2.
long long rnd(long long a, long long b) { return rt().random()(a, b); }
ph::World& world() { return rt().single<ph::World>(); }
engine::particles::Kit& kit() { return engine::particles::Kit::global(rt()); }
using minigame_scene::tween;

std::shared_ptr<d::Image> picture(const std::string& file, double w, double h, const std::string& name, double x = 0,
                                  double y = 0) {
  auto i = std::make_shared<d::Image>(file, w, h);
  i->name = name;
  i->x = x;
  i->y = y;
  return i;
}

// A look written [file, width, height, x?, y?, ...] in the table.
std::shared_ptr<d::Image> look(const Json& l, const std::string& folder, const std::string& name) {
  // A malformed look gives a 1 by 1 picture instead of null, so callers can set anchors and tints
  // and insert the result without a check.
  if (!l.is_array() || l.size() < 3 || !l[0].is_string()) return picture(folder + "missing.png", 1, 1, name);
  // The place is optional. Some rows put another value in these slots, as the ship's shine does
  // with its alpha, and their callers overwrite x and y afterwards.
  const double x = l.size() > 3 ? l[3].get<double>() : 0, y = l.size() > 4 ? l[4].get<double>() : 0;
  return picture(folder + l[0].get<std::string>(), l[1].get<double>(), l[2].get<double>(), name, x, y);
}

// Turns "a/b/rocks_1.png" into "rocks_1". Without a slash find_last_of gives npos, and npos + 1
// wraps to 0, so the whole string is kept. The cut is at the first dot, so "a.b.png" becomes "a".
std::string stem(const std::string& file) {
  auto s = file.substr(file.find_last_of('/') + 1);
  return s.substr(0, s.find('.'));
}

double num(const Json& j, const char* key, double fallback, std::string& error, const char* where) {
  return table_number(j, key, fallback, error, std::string(kTable) + ": " + where + ".");
}

// Reads a two-number array into a and b. When it does not fit, both keep the values they came in
// with, and the message is written only if no earlier error stands, so the first problem found is
// the one reported.
void pair(const Json& j, const char* key, double& a, double& b, std::string& error, const char* where) {
  const Json v = j.is_object() ? j.value(key, Json()) : Json();
  if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
    a = v[0].get<double>();
    b = v[1].get<double>();
  } else if (error.empty()) {
    error = std::string(kTable) + ": " + where + "." + key + " is not two numbers";
  }
}

// Maps 0..255 to 0..1 and makes the colour opaque: 51 becomes 0.2 and 255 becomes 1.
engine::display::Color colour(const std::array<int, 3>& c) { return {float(c[0] / 255.0), float(c[1] / 255.0), float(c[2] / 255.0), 1}; }
engine::display::Color colour(const Json& c) {
  if (!c.is_array() || c.size() < 3) return {1, 1, 1, 1};
  return {float(c[0].get<double>() / 255.0), float(c[1].get<double>() / 255.0), float(c[2].get<double>() / 255.0), 1};
}

// Gives a section, or a shared empty object when j is no object or lacks the key, so nested calls
// can walk a path with missing parts. The result refers into j, so j has to outlive it; the game's
// calls pass the cached table's document.
const Json& sec(const Json& j, const char* key) {
  static const Json empty = Json::object();
  return j.is_object() && j.contains(key) ? j[key] : empty;
}

// Gives the node's "type" property, which is the tag contacts are judged by, or an empty string
// when there is none. The reference points into the node's own properties and must not be kept
// past the node.
const std::string& pool_type(const d::Node& n) {
  static const std::string none;
  auto it = n.props.find("type");
  if (it == n.props.end() || !it->is_string()) return none;
  return it->get_ref<const std::string&>();
}
}  // namespace

// ---- the table ----

Tables read_tables(const Json& doc) {
  // Reading does not stop at a bad entry: the fallback or the struct's own default stays in place
  // and t.error carries the message, so the caller gets a filled table together with the reason it
  // is wrong. Only a document that is no object returns early.
  Tables t;
  std::string& e = t.error;
  if (!doc.is_object()) {
    e = std::string(kTable) + ": missing or not an object";
    return t;
  }
  // The whole document is kept beside the parsed numbers, because the scenery, the pet and the
  // effects read their sections from it while the game is built and played.
  t.doc = doc;
  const Json& v = sec(doc, "values");
  t.start_score = num(v, "score", 0, e, "values");
  t.start_combo = num(v, "combo", 0, e, "values");
  t.start_difficulty = num(v, "difficulty", 10, e, "values");
  t.start_health = num(v, "health", 100, e, "values");
  const Json& c = sec(doc, "constants");
  t.bomb_damage = num(c, "bomb_damage", 25, e, "constants");
  t.miss_damage = num(c, "miss_damage", 20, e, "constants");
  t.health_bonus = num(c, "health_bonus", 20, e, "constants");
  t.health_chance = num(c, "health_chance", 10, e, "constants");
  const Json& df = sec(doc, "difficulty");
  t.difficulty_cap = num(df, "cap", 25, e, "difficulty");
  t.difficulty_step = num(df, "step", 0.1, e, "difficulty");
  const Json& sp = sec(doc, "spawn");
  t.spawn_first = num(sp, "first", 600, e, "spawn");
  pair(sp, "gap_low", t.gap_low_base, t.gap_low_per, e, "spawn");
  pair(sp, "gap_high", t.gap_high_base, t.gap_high_per, e, "spawn");
  t.burst_per = num(sp, "burst_per", 12, e, "spawn");
  t.burst_apart = num(sp, "burst_apart", 40, e, "spawn");
  // This many burst keys are paused and resumed by pause_spawns, so it has to cover the largest
  // burst. With burst_per 12 and a cap of 25 a burst has at most 3 items, well within 5.
  t.burst_timers = int(num(sp, "burst_timers", 5, e, "spawn"));
  const Json& br = sec(doc, "bomb_rule");
  t.bomb_forced_above = num(br, "forced_above", 1.5, e, "bomb_rule");
  t.bomb_barred_below = num(br, "barred_below", 0.5, e, "bomb_rule");
  const Json& l = sec(doc, "launch");
  auto& L = t.launch;
  pair(l, "offset", L.offset_min, L.offset_max, e, "launch");
  pair(l, "start_y", L.start_y_min, L.start_y_max, e, "launch");
  L.start_y_shift_per = num(l, "start_y_shift_per", 3, e, "launch");
  L.angle_low = num(l, "angle_low", 60, e, "launch");
  L.angle_high = num(l, "angle_high", 80, e, "launch");
  L.angle_offset_per = num(l, "angle_offset_per", 10, e, "launch");
  L.target_near = num(l, "target_near", 10, e, "launch");
  L.target_far = num(l, "target_far", 30, e, "launch");
  L.speed = num(l, "speed", 9, e, "launch");
  L.fall_per_step = num(l, "fall_per_step", 0.25, e, "launch");
  L.end_y = num(l, "end_y", 500, e, "launch");
  L.correction = num(l, "correction", 50, e, "launch");
  L.tolerance = num(l, "tolerance", 2, e, "launch");
  L.tolerance_per_try = num(l, "tolerance_per_try", 5, e, "launch");
  L.steps_per_second = num(l, "steps_per_second", 45, e, "launch");
  L.side_lead = int(num(l, "side_lead", 3, e, "launch"));
  const Json& ca = sec(doc, "catch");
  t.lid_rim = num(ca, "lid_rim", 20, e, "catch");
  t.centre_margin = num(ca, "centre_margin", 5, e, "catch");
  const Json& p = sec(doc, "points");
  t.points_base = num(p, "base", 5, e, "points");
  t.points_power_per = num(p, "power_per", 750, e, "points");
  t.points_combo_per = num(p, "combo_per", 150, e, "points");
  const Json& bp = sec(doc, "bomb_push");
  t.push_start = num(bp, "start", 1.5, e, "bomb_push");
  t.push_per = num(bp, "per", 600, e, "bomb_push");
  t.push_most = num(bp, "most", 0.5, e, "bomb_push");
  t.push_across = num(bp, "across", 8, e, "bomb_push");
  t.push_up = num(bp, "up", 10, e, "bomb_push");
  t.push_recycle = num(bp, "recycle_after", 1000, e, "bomb_push");
  const Json& tm = sec(doc, "timers");
  t.lock_time = num(tm, "lock", 1000, e, "timers");
  t.end_after_bomb = num(tm, "end_after_bomb", 1000, e, "timers");
  t.end_after_gold = num(tm, "end_after_gold", 250, e, "timers");
  t.clear_after = num(tm, "clear_after", 250, e, "timers");
  t.recycle_caught = num(tm, "recycle_caught", 500, e, "timers");
  const Json& oy = sec(doc, "offset_y");
  t.offset_base = num(oy, "base", 704, e, "offset_y");
  t.offset_per = num(oy, "per", 4, e, "offset_y");
  const Json& it = sec(doc, "items");
  t.item_radius = num(it, "radius", 14, e, "items");
  t.bomb_gravity_scale = num(it, "bomb_gravity_scale", 0.9, e, "items");
  t.gold_kinds = int(num(sec(it, "gold"), "count", 6, e, "items.gold"));
  // A bad row is reported and left out, so each entry that reaches the palette has three whole
  // numbers. Later code counts colours from 1 in the order they are kept here.
  for (const auto& row : doc.value("palette", Json::array())) {
    if (!row.is_array() || row.size() != 3 || !row[0].is_number_integer() || !row[1].is_number_integer() ||
        !row[2].is_number_integer()) {
      if (e.empty()) e = std::string(kTable) + ": a palette colour is not three whole numbers";
      continue;
    }
    t.palette.push_back({row[0].get<int>(), row[1].get<int>(), row[2].get<int>()});
  }
  // Two colours are needed because the ship's sails must differ from those of its last trip and
  // from its pattern.
  if (t.palette.size() < 2 && e.empty()) e = std::string(kTable) + ": the palette needs two colours at least";
  // The looks the game places: each section it reads must be there.
  const Json& sc = sec(doc, "scenery");
  for (const char* k : {"bg", "sea_back", "sea_front", "bg_2", "stars", "clouds", "islands", "ship", "island", "water", "chest"})
    if (!sc.contains(k) && e.empty()) e = std::string(kTable) + ": scenery has no " + k;
  const Json& parts = sec(doc, "particles");
  for (const char* k : {kExplosionType, kExplosionEmitter, kStarsType, kStarsEmitter})
    if (!parts.contains(k) && e.empty()) e = std::string(kTable) + ": particles have no " + k;
  // A trial run on a throwaway Settings: a key or value that the kit does not take is reported
  // while the table is read, since make_type applies the same settings later without looking at
  // the result.
  for (const char* type : {kExplosionType, kStarsType}) {
    engine::particles::Settings s;
    for (const auto& [key, value] : sec(parts, type).items())
      if (!engine::particles::set_setting(s, key, value) && e.empty())
        e = std::string(kTable) + ": particle setting " + type + "." + key + " is not understood";
  }
  const Json& sheet = sec(doc, "bomb_sheet");
  if ((!sheet.contains("frames") || !sheet["frames"].is_array() || sheet["frames"].size() != 2) && e.empty())
    e = std::string(kTable) + ": the bomb sheet needs two frames";
  // The parsed sequence is dropped. It is read here just to report a bad one early; the bomb
  // sprite is built from the JSON itself.
  d::SpriteSequence seq;
  if (!d::SpriteSequence::from_json(sec(sheet, "sequence"), seq) && e.empty())
    e = std::string(kTable) + ": the bomb sheet's sequence does not read";
  for (const char* k : {"outside", "water", "pickup"})
    if (!sec(doc, "static_bodies").contains(k) && e.empty()) e = std::string(kTable) + ": static_bodies has no " + k;
  return t;
}

const Tables& tables() {
  return minigame_scene::cached_tables<Tables>(kTable, kPrefix, [](const Json& doc) { return read_tables(doc); });
}

// ---- the rules ----

int gold_points(const Tables& t, double d, int combo) {
  // The exponent creeps up with the combo. With base 5, power_per 750 and combo_per 150,
  // difficulty 10 and combo 0 give 5 + 5^1 = 10 points. Combo 15 gives an exponent of 1.02, so 5 +
  // 5.16 = 10.16, times 1.1 is 11.18, floored to 11.
  const double power = (t.points_power_per + combo) / t.points_power_per;
  return int(std::floor((t.points_base + std::pow(d / 2, power)) * (1 + combo / t.points_combo_per)));
}

// Both ends of the wait shrink as the difficulty grows, and fractions are cut toward zero. A base
// of 1500 with 40 per point, for example, gives 1100 ms at difficulty 10. The table has to keep
// low at or below high over the whole difficulty range, as the pair goes straight into a random
// draw.
Range spawn_gap(const Tables& t, double d) {
  return {static_cast<long long>(std::trunc(t.gap_low_base - t.gap_low_per * d)),
          static_cast<long long>(std::trunc(t.gap_high_base - t.gap_high_per * d))};
}

// One more item for each full burst_per of difficulty: with 12, difficulty 10 gives 1, 12 gives 2
// and 24 gives 3. The result is at least 1, so the draw from 1 to this number is valid.
int burst_max(const Tables& t, double d) { return std::max(1, int(std::floor(1 + d / t.burst_per))); }

// The draw decides first, then the distance from the last bomb overrules it. At difficulty 10 a
// draw of 1 to 9 means a bomb. The spread is (100 - 10) / 10 = 9, so with 1.5 and 0.5 the first 4
// items after a bomb are never bombs, and the 14th is one whatever the draw. since_bomb already
// counts the item being decided.
bool is_bomb(const Tables& t, double d, int draw, int since_bomb) {
  bool bomb = draw < d;
  const double spread = (100 - d) / 10;
  if (since_bomb > spread * t.bomb_forced_above) bomb = true;
  else if (since_bomb < spread * t.bomb_barred_below) bomb = false;
  return bomb;
}

// Finds a starting speed by trial: it simulates the throw step by step down to end_y, looks where
// it lands, corrects the speed and tries again. Velocities are in units per step. A throw from the
// left has s > 0 with a negative angle, one from the right s < 0 with a positive angle, so both
// start upwards, as y grows downwards.
Launch solve_launch(const Tables& t, double x0, double y0, double target, double angle, double s) {
  const auto& L = t.launch;
  const double a = angle * kPi / 180;
  Launch out;
  for (int tries = 1;; ++tries) {
    const double vx = s * std::cos(a), vy0 = s * std::sin(a);
    double x = x0, y = y0;
    // Long enough for any throw the table allows; a try that never comes down ends there.
    for (int k = 1; y <= L.end_y && k < 100000; ++k) {
      x += vx;
      y += vy0 + L.fall_per_step * k;
    }
    // One correction serves both sides because s carries the direction. With 50, landing 100 short
    // of the target on a throw from the left adds 2 to s. A throw from the right that goes 100 too
    // far also gets 2 added, which brings its negative s nearer to 0.
    s += (target - x) / L.correction;
    // The velocities stored are those of the throw just simulated, which is the one that was
    // measured. The speed stored beside them has already been corrected for a next try.
    out = {vx, vy0, x, s, tries};
    // The accepted miss widens with each try, with 2 and 5 from 2.2 on the first to 12 on the
    // fiftieth, so a search that keeps swinging around the target still comes to an end.
    if (std::abs(x - target) < L.tolerance + tries / L.tolerance_per_try) return out;
  }
}

// ---- the thrown item ----

void Item::reset() {
  // Readies an item for its next throw. Clearing touching matters for a piece reused at once: the
  // end of a contact from its last flight no longer finds its tag there and is ignored. Gravity is
  // not set here; launch does that after this call.
  picked = false;
  touching.clear();
  is_visible = true;
  if (body) {
    body->set_linear_velocity(0, 0);
    body->set_angular_velocity(0);
    body->set_sensor(true);
  }
  rotation = static_cast<double>(rnd(1, 360));
}

// ---- the game ----

MinigameTreasureIsland::MinigameTreasureIsland() { name = kScene; }

// Notes the name before playing it and keeps the latest 64, dropping the oldest, so the list
// cannot grow during a long game.
void MinigameTreasureIsland::sound(const std::string& n) {
  sounds_played.push_back(n);
  if (sounds_played.size() > 64) sounds_played.erase(sounds_played.begin());
  sounds::play_sound(n);
}

// The clip is noted even when there is no pet, and the list is held to 64 like that of the sounds.
// A queued clip goes to queue_clip, others go to play_clip.
void MinigameTreasureIsland::pet_clip(const std::string& clip, bool loop, bool queued) {
  clips_played.push_back(clip);
  if (clips_played.size() > 64) clips_played.erase(clips_played.begin());
  if (!dog) return;
  if (queued) dog->queue_clip(0, clip, loop);
  else dog->play_clip(0, clip, loop);
}

// The order matters. The view's bounds come first because the rest is placed by them, the layers
// come before the pools that park pieces in one of them, and the physics world has to be started
// before the first body is added. The touch area goes in last so that it lies above the things
// that were built before it.
void MinigameTreasureIsland::create() {
  const Tables& t = tables();
  const auto b = minigame_scene::view_bounds(true);
  W = b.W;
  H = b.H;
  CX = b.cx;
  CY = b.cy;
  score = t.start_score;
  combo = int(t.start_combo);
  difficulty = t.start_difficulty;
  health = t.start_health;
  const Json& sc = sec(t.doc, "scenery");
  const std::string game_dir = kImages;

  // 1. The layers, the offset, the hidden pool layer and the clouds' alpha.
  for (const char* l : {"background", "clouds", "islands", "ships", "back", "middle", "game_back", "game", "game_front", "front",
                        "recycled"})
    add_layer(l)->name = l;
  // Shifts the whole game with the height of the view: with 704 and 4, a height of 704 gives 0 and
  // 800 gives 24. Things that must stand at a fixed place on the screen take this y off again, as
  // the stars do.
  y = (H - t.offset_base) / t.offset_per;
  layer("recycled")->is_visible = false;
  layer("clouds")->alpha = 0.5;
  pools_ = std::make_unique<minigame_pool::Pools>(*this, layer("recycled"), kPrefix, minigame_pool::Parking{-200, 1000});

  // 2. The clouds, then the mask over the caught items.
  load_clouds();
  const Json& m = sec(t.doc, "mask");
  auto g = layer("game");
  g->set_mask(m.value("image", std::string()));
  if (g->mask) {
    g->mask->x = CX;
    g->mask->y = m.value("y", 325.0);
    g->mask->x_scale = m.value("x_scale", 2.0);
  }
  // This layer holds caught items and explosions. It stays hidden until a touch opens the lid, and
  // is hidden again when the finger is lifted.
  g->is_visible = false;

  // 3. The world.
  if (const auto* row = minigame_scene::scene_row(kScene)) physics_running = minigame_scene::start_game_physics(*row);

  // 4. The scenery, the ship, the pet and the chest.
  {
    auto bg = picture(game_dir + sec(sc, "bg").value("image", "bg.png"), W, H, "bg_1", CX, CY);
    layer("background")->insert(bg);
    items["bg_1"] = bg;
    bg->props["type"] = "outside";
    const Json& o = sec(sec(t.doc, "static_bodies"), "outside");
    // The table holds full sizes and the fixture takes halves, so 300 by 20 goes in as 150 and 10.
    // The strip lies 400 below the picture's centre and catches what falls past everything else.
    const Json box = o.value("box", Json::array({300, 20}));
    ph::BodyDef def;
    def.type = ph::BodyType::static_body;
    world().add_body(bg, def, {ph::FixtureDef::box(box[0].get<double>() / 2, box[1].get<double>() / 2, 0, 400)});

    const Json& sb = sec(sc, "sea_back");
    auto sea_back = picture(game_dir + sb.value("image", "sea_back.png"), W, sb.value("height", 184.0), "sea_back", CX,
                            sb.value("bottom", 524.0));
    sea_back->anchor_y = 1;
    layer("background")->insert(sea_back);
    items["sea_back"] = sea_back;
  }
  init_stars_particles();
  add_island();  // the far islands, the back layer with the island, the sea front and the rings
  new_ship();
  create_character();
  {
    const Json& ch = sec(sc, "chest");
    chest = std::make_shared<d::Group>();
    chest->name = "chest";
    chest->x = CX;
    chest->y = ch.value("y", 400.0);
    // The tag item_contact tests for a catch. The body added below hangs on this group, so a
    // contact reports the group as the other node.
    chest->props["type"] = "pickup";
    for (const auto& p : ch.value("parts", Json::array())) {
      auto i = picture(game_dir + p[0].get<std::string>() + ".png", p[1].get<double>(), p[2].get<double>(), p[0].get<std::string>(),
                       0, p[3].get<double>());
      i->alpha = p[4].get<double>();
      chest->insert(i);
    }
    layer("game_back")->insert(chest);
    items["chest"] = chest;
    const Json& pk = sec(sec(t.doc, "static_bodies"), "pickup");
    const Json box = pk.value("box", Json::array({120, 4}));
    // Just the second entry is read; the strip's x is that of the chest. The body wants an offset
    // from the group, so 370 with the chest at 400 becomes -30, a thin strip 30 above the chest's
    // origin.
    const double cy = pk.value("centre", Json::array({"CX", 370}))[1].get<double>();
    ph::BodyDef def;
    def.type = ph::BodyType::static_body;
    world().add_body(chest, def, {ph::FixtureDef::box(box[0].get<double>() / 2, box[1].get<double>() / 2, 0, cy - chest->y)});
    const Json f = ch.value("front", Json::array({"chest_front", 106, 69}));
    chest_front = picture(game_dir + f[0].get<std::string>() + ".png", f[1].get<double>(), f[2].get<double>(), "chest_front", CX,
                          chest->y);
    // Goes to the bottom of its layer, so flying items pass in front of the chest, while caught
    // ones, which move to the layer beneath, drop behind it.
    layer("game_front")->insert(0, chest_front);
    items["chest_front"] = chest_front;
  }

  // 5. The per-frame update, the combo text and the spawn timer.
  listen(true);
  {
    const Json& ct = sec(t.doc, "combo_text");
    auto text = std::make_shared<d::Text>("1" + languages::get_text("mng_combo"),
                                          utils::text_field(globals().curr_lang, "font_name"), ct.value("size", 16.0));
    text->name = "combo_text";
    text->align = d::TextAlign::center;
    text->x = CX;
    text->y = CY + ct.value("dy", -50.0);
    // The text exists from the start but stays transparent until the first gold of a combo fades
    // it in.
    text->alpha = 0;
    layer("front")->insert(text);
    items["combo_text"] = text;
    combo_text = text;
  }
  schedule_spawn(t.spawn_first);

  // 6. The particles, then the touch area on top.
  init_explosion_particles();
  // An unseen rectangle over the whole view takes the touches; it is hit-testable although
  // invisible. Whatever is put into this layer later has to move the rectangle to the front again,
  // as add_item, new_sparkle and new_splash do.
  auto area = std::make_shared<d::Rect>(W, H);
  area->name = "touch";
  area->x = CX;
  area->y = CY;
  area->is_visible = false;
  area->is_hit_testable = true;
  layer("game_front")->insert(area);
  items["touch"] = area;
  touch_area = area;
  // The listener checks through a weak pointer that the game still exists before it touches any
  // member. If it does not, or it has been destroyed, the touch is simply reported as handled.
  std::weak_ptr<d::Node> self = weak_from_this();
  touch_listener_ = area->add_touch_listener([this, self](const engine::TouchEvent& e) {
    auto alive = self.lock();
    return alive && !destroyed() ? touch(e) : true;
  });
  debug("started, W " + std::to_string(W) + " H " + std::to_string(H));
}

// Removes the present listener before adding one, so turning it on twice still leaves a single
// call per frame, and turning it off twice does no harm.
void MinigameTreasureIsland::listen(bool on) {
  if (frame_listener_) rt().remove_stage(frame_listener_);
  frame_listener_ = 0;
  if (on) frame_listener_ = rt().on_stage(engine::Stage::enter_frame, guard([this](const engine::FrameInfo& f) { frame(f); }));
}

// ---- spawning ----

void MinigameTreasureIsland::schedule_spawn(double ms) {
  // The key spawn0 holds the one pending tick, so scheduling again replaces it. The burst's items
  // use spawn1 and up.
  cancel_timer(std::string("spawn0"));
  timers.set("spawn0", lib_object::timers().after(ms, guard([this](const engine::TimerEvent&) { spawn_tick(); })));
}

// The next tick is set before anything is thrown, which keeps the chain going, and its wait comes
// from the difficulty before this tick's rise. The burst size is drawn from the difficulty after
// it.
void MinigameTreasureIsland::spawn_tick() {
  const Tables& t = tables();
  const Range gap = spawn_gap(t, difficulty);
  schedule_spawn(static_cast<double>(rnd(gap.low, gap.high)));
  ++spawn_ticks;
  // Rounding to six decimals keeps repeated steps of 0.1 from gathering binary error, so the climb
  // from 10 to a cap of 25 takes exactly 150 ticks.
  if (difficulty < t.difficulty_cap) difficulty = std::round((difficulty + t.difficulty_step) * 1e6) / 1e6;
  const int n = static_cast<int>(rnd(1, burst_max(t, difficulty)));
  for (int i = 1; i <= n; ++i) {
    const std::string key = "spawn" + std::to_string(i);
    cancel_timer(key);
    // The first item has no delay and the others follow at even distances: with 40, a burst of
    // three comes at 0, 40 and 80 ms. Each has a key of its own so that it can be paused
    // separately.
    timers.set(key, lib_object::timers().after((i - 1) * t.burst_apart, guard([this](const engine::TimerEvent&) { add_item(); })));
  }
}

// Holds or releases the pending tick and the burst's timers without cancelling them, so they go on
// with the time they had left. Keys with no timer are passed over.
void MinigameTreasureIsland::pause_spawns(bool on) {
  auto& ts = lib_object::timers();
  for (int i = 0; i <= tables().burst_timers; ++i)
    if (const auto id = timers.get("spawn" + std::to_string(i))) {
      if (on) ts.pause(id);
      else ts.resume(id);
    }
}

void MinigameTreasureIsland::add_item() {
  const Tables& t = tables();
  const int draw = static_cast<int>(rnd(1, 100));
  // Counted before the decision, so the first item after a bomb is judged with 1. A bomb sets the
  // count back to 0 below.
  ++items_since_bomb;
  const bool bomb = is_bomb(t, difficulty, draw, items_since_bomb);
  // The second draw is made just for items that are no bomb. With a chance of 10 it succeeds for 1
  // to 9, that is 9 times in 100.
  const bool healing = !bomb && rnd(1, 100) < t.health_chance;
  std::string type;
  if (bomb) {
    type = "bomb";
    items_since_bomb = 0;
  } else if (healing) {
    type = "health";
  } else {
    // The type is also the pool's key and, with .png added, the picture's file name, so each gold
    // kind is pooled apart and keeps its picture.
    type = "gold" + std::to_string(rnd(1, t.gold_kinds));
  }
  // Null when no item of this type is waiting; then a new one is built with its picture and body.
  // A reused item skips all of that and is just launched again.
  auto item = std::dynamic_pointer_cast<Item>(take_from_pool(type));
  if (!item) {
    const Json& it = sec(t.doc, "items");
    item = std::make_shared<Item>();
    item->type = type;
    item->props["type"] = type;
    item->bomb = bomb;
    item->health = healing;
    item->name = type;
    if (bomb) {
      const Json& bs = sec(t.doc, "bomb_sheet");
      auto sheet = d::ImageSheet::make(std::string(kImages) + sec(it, "bomb").value("image", "bomb.png"), bs);
      auto sprite = std::make_shared<d::Sprite>(sheet, Json::array({bs["sequence"]}));
      sprite->name = "bomb_sprite";
      sprite->x = sec(it, "bomb").value("x", 8.0);
      sprite->y = sec(it, "bomb").value("y", -2.0);
      sprite->set_sequence("bomb");
      sprite->play();
      item->insert(sprite);
      item->sprite = sprite;
      item->items["sprite"] = sprite;
    } else if (healing) {
      const Json& h = sec(it, "health");
      item->insert(picture(std::string(kImages) + h.value("image", "health.png"), h.value("width", 35.0), h.value("height", 50.0),
                           "health_image"));
    } else {
      const Json& gd = sec(it, "gold");
      item->insert(picture(std::string(kImages) + type + ".png", gd.value("width", 33.0), gd.value("height", 33.0), type + "_image"));
    }
    layer("game_front")->insert(item);
    ph::BodyDef def;
    def.gravity_scale = bomb ? t.bomb_gravity_scale : 1;
    // A sensor reports contacts without being pushed by them, so items fly through the chest, the
    // sea and each other, and item_contact alone decides what a touch means.
    item->body = world().add_body(item, def, {ph::FixtureDef::circle(t.item_radius).with(0, 0, 0).sensor()});
    if (item->body) {
      // The callback is stored in the item's own body. A shared pointer captured here would make
      // the item keep itself alive, so both the item and the game are held weakly.
      std::weak_ptr<Item> wi = item;
      std::weak_ptr<d::Node> self = weak_from_this();
      item->body->collision = [this, self, wi](const ph::CollisionEvent& e) {
        auto alive = self.lock();
        auto i = wi.lock();
        if (!alive || !i || destroyed() || !e.other_node) return;
        const std::string tag = pool_type(*e.other_node);
        // The end of a contact that began before the item was thrown again is not this
        // throw's: a piece taken back at once leaves the sea only when the launch moves it.
        if (e.phase == ph::Phase::began) i->touching.insert(tag);
        else if (i->touching.erase(tag) == 0) return;
        // Runs when a contact begins and again when it ends. An item that reached the chest while
        // the lid was shut can therefore still be caught on leaving the strip, if the lid has been
        // opened meanwhile and the item is high enough.
        item_contact(i, tag);
      };
    }
    pools_->adopt(item);
    // Kept for the life of the game: the bomb's push walks this list to find what is in the air,
    // and destroy uses it to let go of the bodies.
    all_items_.push_back(item);
  }
  // The launch sets place and speed first, then the item is moved out of the hidden pool layer
  // into the playing one, above the items already there.
  launch(*item);
  layer("game_front")->insert(item);  // on top
  layer("game_front")->to_front(item.get());
  if (touch_area) layer("game_front")->to_front(touch_area.get());
}

// Chooses a side, draws a start, an angle and a target, has solve_launch find the speed and hands
// the result to the body. The item's old flight is wiped first by reset.
void MinigameTreasureIsland::launch(Item& item) {
  const Tables& t = tables();
  const auto& L = t.launch;
  item.reset();
  // Throws come from the right until that side leads by more than side_lead. Starting from equal
  // counts with 3, the first four come from the right, the fifth from the left, and from then on
  // the sides alternate.
  const bool left = left_throws - right_throws < -L.side_lead;
  if (left) ++left_throws;
  else ++right_throws;
  const double o = static_cast<double>(rnd(static_cast<long long>(L.offset_min), static_cast<long long>(L.offset_max)));
  // Taller views start the throw higher: with 3, a height of 720 takes (720 - 480) / 3 = 80 off
  // the drawn y.
  const double y0 = static_cast<double>(rnd(static_cast<long long>(L.start_y_min), static_cast<long long>(L.start_y_max))) -
                    (H - 480) / L.start_y_shift_per;
  // The farther out the start, the flatter the steepest angle allowed: with 80 and 10, an offset
  // of 50 gives 60 to 75 degrees. The upper end stays at or above a low of 60 while the offset is
  // at most 200.
  const double a = static_cast<double>(
      rnd(static_cast<long long>(L.angle_low), static_cast<long long>(std::floor(L.angle_high - o / L.angle_offset_per))));
  const auto near = static_cast<long long>(L.target_near), far = static_cast<long long>(L.target_far);
  double x0 = 0, target = 0, angle = 0, s = 0;
  if (left) {
    x0 = -o;
    // Each side aims a little past the centre as seen from where it starts, so the item is still
    // crossing the chest as it comes down.
    target = CX + static_cast<double>(rnd(near, far));
    angle = -a;
    s = L.speed;
  } else {
    x0 = W + o;
    target = CX - static_cast<double>(rnd(near, far));
    angle = a;
    s = -L.speed;
  }
  const Launch plan = solve_launch(t, x0, y0, target, angle, s);
  item.x = x0;
  item.y = y0;
  item.props["target_x"] = target;
  if (item.body) {
    // Has to be set on each launch, because return_to_pool took the weight off the waiting item.
    item.body->set_gravity_scale(item.bomb ? t.bomb_gravity_scale : 1);
    item.body->set_position(x0, y0);
    // The solver counts in steps and the body in seconds: at 45 steps per second a speed of 4.5
    // per step becomes 202.5.
    item.body->set_linear_velocity(L.steps_per_second * plan.vx, L.steps_per_second * plan.vy);
    item.body->set_awake(true);
  }
}

// ---- the lid ----

void MinigameTreasureIsland::set_lid(bool open) {
  // Both lids are always in the chest and just trade their alpha. They are found by the names the
  // table's parts list gives them, and a missing one is skipped.
  if (!chest) return;
  if (auto o = chest->find("chest_top_opened")) o->alpha = open ? 1 : 0;
  if (auto c = chest->find("chest_top_closed")) c->alpha = open ? 0 : 1;
}

bool MinigameTreasureIsland::touch(const engine::TouchEvent& e) {
  // While a bomb's lock or a pause lasts, touches are swallowed without effect. That includes
  // lifting the finger, which is why on_bomb_caught drops the touch itself.
  if (locked || paused) return true;
  if (e.phase == engine::TouchPhase::began) {
    if (touch_area) touch_area->set_focus(e.id);
    // The newest finger owns the lid. If a second one comes down, lifting the first does nothing,
    // and the lid shuts when the second is lifted or cancelled.
    touch_id_ = e.id;
    set_lid(true);
    catching = true;
    // Caught items and explosions can be seen just while the chest stands open.
    layer("game")->is_visible = true;
  } else if ((e.phase == engine::TouchPhase::ended || e.phase == engine::TouchPhase::cancelled) && touch_id_ && *touch_id_ == e.id) {
    if (touch_area) touch_area->release_focus(e.id);
    touch_id_.reset();
    set_lid(false);
    catching = false;
    layer("game")->is_visible = false;
    const auto& idle = sec(sec(tables().doc, "pet"), "idle");
    if (idle.is_array() && !idle.empty())
      pet_clip(idle[static_cast<std::size_t>(rnd(1, static_cast<long long>(idle.size())) - 1)].get<std::string>(), true, true);
  }
  return true;
}

// ---- contacts ----

void MinigameTreasureIsland::item_contact(const ItemPtr& item, const std::string& tag) {
  // Decides what a contact does to an item in flight. Items already caught or out of sight are
  // ignored, so a single throw cannot score or hurt twice, even though contacts are reported at
  // both their start and their end.
  if (!item || !item->is_visible || item->picked) return;
  const Tables& t = tables();
  const bool gold = item->type.rfind("gold", 0) == 0;
  if (tag == "pickup") {
    // The item's centre plus a margin must still be above the rim. With the front at 400, a rim of
    // 20 and a margin of 5, the line is 380, so an item at y 360 counts and one at 378 does not.
    const double line = (chest_front ? chest_front->y : 400) - t.lid_rim;
    if (!catching || item->y + t.centre_margin > line) {
      // Gold that passes a shut chest ends the combo at once. The item flies on, and its health
      // cost comes when it reaches the sea.
      if (gold) update_combo(false);
      return;
    }
    // Caught: it falls on inside the chest, out of sight under the mask.
    item->picked = true;
    layer("game")->insert(item);
    const double ix = item->x, iy = item->y;
    if (item->bomb) {
      update_combo(false);
      new_explosion(ix, iy);
      for (const auto& other : all_items_) {
        if (other == item || !other->is_visible || other->picked || other->parent() != layer("game_front").get()) continue;
        // The push is stronger for items low in the air. With 1.5, 600 and 0.5, an item 150 above
        // the bomb gets 1.5 - 0.25 = 1.25, one 300 or more above gets 1.0, and one 120 below gets
        // 1.7.
        const double f = t.push_start - std::min((iy - other->y) / t.push_per, t.push_most);
        // Sends the item away from the centre line and upwards; 1.25 with 8 and 10 becomes 0.156
        // sideways and 0.125 up. The force acts at the bomb's place and not at the item's centre.
        if (other->body) other->body->apply_force(other->x < CX ? -f / t.push_across : f / t.push_across, -f / t.push_up, ix, iy);
        std::weak_ptr<Item> wo = other;
        auto& ts = lib_object::timers();
        // A second bomb may push an item whose timer from the first is still running. The old
        // timer is cancelled so that the item is not taken away too early.
        if (auto it = keyed_.find(other.get()); it != keyed_.end()) ts.cancel(it->second);
        const auto id = ts.after(t.push_recycle, guard([this, wo](const engine::TimerEvent&) {
          if (auto o = wo.lock()) {
            // The entry goes first, so return_to_pool does not find and cancel the timer that is
            // just firing.
            keyed_.erase(o.get());
            o->is_visible = false;
            return_to_pool(o);
          }
        }));
        ts.own(id, static_cast<const d::Node*>(this));
        keyed_[other.get()] = id;
      }
      // Called after the push, since it locks the game and may end it through the health it takes.
      on_bomb_caught();
    } else if (gold) {
      // The combo rises before the points are worked out, so the first gold is already scored with
      // combo 1.
      update_combo(true);
      const auto& cs = sec(sec(t.doc, "effects"), "catch_sounds");
      if (cs.is_array() && !cs.empty()) sound(cs[static_cast<std::size_t>(rnd(1, static_cast<long long>(cs.size())) - 1)].get<std::string>());
      const int points = gold_points(t, difficulty, combo);
      score += points;
      // The score is counted whether or not a frame is there; the frame just shows it, with a
      // popup at the place of the catch.
      if (auto u = ui.lock()) {
        const Json& pp = sec(t.doc, "popup");
        minigame_lib_ui::MinigameUi::Notice n;
        n.inc_score = points;
        n.group = layer("front");
        n.x = ix;
        n.y = iy;
        n.size = pp.value("size", 15.0);
        n.fade = pp.value("fade", 175.0);
        n.distance = pp.value("distance", 20.0);
        u->set_score_text(score, n);
      }
    } else if (item->health) {
      sound(sec(sec(t.doc, "effects"), "health_sound").is_string() ? sec(sec(t.doc, "effects"), "health_sound").get<std::string>()
                                                                    : "treas_catch_health");
      // A negative amount heals; change_health keeps the result at 100 or below.
      change_health(-t.health_bonus, "health");
    }
    if (!item->bomb) new_sparkle(ix, iy + sec(sec(t.doc, "effects"), "sparkle").value("dy", 10.0));
    std::weak_ptr<Item> wi = item;
    item->cancel_timer(std::string("recycle"));
    // The caught item goes on falling behind the chest for this long before it is pooled. The
    // timer sits on the item itself, so return_to_pool can cancel it if the item goes back sooner.
    item->timers.set("recycle", lib_object::timers().after(t.recycle_caught, guard([this, wi](const engine::TimerEvent&) {
      if (auto i = wi.lock()) return_to_pool(i);
    })));
    return;
  }
  if (tag == "water") {
    if (gold) {
      // Tested before the health is taken: with 20 left and a cost of 20 this miss is the last
      // one, so the remaining pieces are cleared from the air shortly after.
      if (health - t.miss_damage <= 0) clear_flying(t.clear_after);
      change_health(t.miss_damage, "gold");
    }
    // The splash is placed by the item's x and y, so it has to come before the item goes back to
    // its pool.
    new_splash(*item);
    const auto& ss = sec(sec(t.doc, "effects"), "splash").value("sounds", Json::array());
    if (ss.is_array() && !ss.empty()) sound(ss[static_cast<std::size_t>(rnd(1, static_cast<long long>(ss.size())) - 1)].get<std::string>());
    item->is_visible = false;
    if (item->body) item->body->set_linear_velocity(0, 0);
    return_to_pool(item);
    return;
  }
  // A piece already waiting in its pool may still report this contact; it must not be given back a
  // second time.
  if (tag == "outside" && !pools_->waiting(*item)) {
    item->is_visible = false;
    return_to_pool(item);
  }
}

void MinigameTreasureIsland::clear_flying(double after_ms) {
  cancel_timer(std::string("clear_flying"));
  timers.set("clear_flying", lib_object::timers().after(after_ms, guard([this](const engine::TimerEvent&) {
    // The pieces are gathered first and returned afterwards, because going back to a pool moves a
    // piece to another layer and would change the list of children during the walk. Splashes and
    // sparkles carry a type too, so they are cleared along with the items.
    std::vector<d::NodePtr> out;
    for (const auto& c : layer("game_front")->children())
      if (c != chest_front && c != touch_area && !pool_type(*c).empty()) out.push_back(c);
    for (const auto& c : out) {
      c->is_visible = false;
      return_to_pool(c);
    }
  })));
}

// ---- combo and health ----

void MinigameTreasureIsland::update_combo(bool rise) {
  // A rise adds one, rewrites the text and makes it pulse; the fade-in runs only when the combo
  // goes from 0 to 1. A drop sets the combo to 0 but leaves the old number on the text while it
  // fades out.
  const Json& ct = sec(tables().doc, "combo_text");
  auto text = std::dynamic_pointer_cast<d::Text>(combo_text);
  const double fade = ct.value("fade", 250.0);
  if (rise) {
    ++combo;
    if (text) {
      text->text = std::to_string(combo) + languages::get_text("mng_combo");
      if (combo == 1) transitions.set("combo_fade", tween(text, {{"alpha", 1}}, fade));
      const double s = ct.value("pulse_scale", 1.2), pt = ct.value("pulse_time", 200.0);
      std::weak_ptr<d::Text> wt = text;
      // The way back starts when the way up has finished and takes over the same slot. The text is
      // held weakly and destroyed() is asked, as the tween may end after the game has gone.
      transitions.set("combo_pulse", tween(text, {{"xScale", s}, {"yScale", s}}, pt, {}, [this, wt, pt] {
                        if (auto t = wt.lock(); t && !destroyed()) transitions.set("combo_pulse", tween(t, {{"xScale", 1}, {"yScale", 1}}, pt));
                      }));
    }
    return;
  }
  if (combo <= 0) return;
  combo = 0;
  if (text) transitions.set("combo_fade", tween(text, {{"alpha", 0}}, fade));
}

// The fill's width follows the health: 45 gives a scale of 0.45. At or below 0 it is a sliver of
// 0.001, and above 100 it stops at 1.
void MinigameTreasureIsland::set_bar() {
  auto u = ui.lock();
  if (!u || !u->bar_fill) return;
  u->bar_fill->x_scale = health > 0 ? std::min(1.0, health / 100) : 0.001;
}

// A positive amount hurts and a negative one heals. The top is held at 100 but the bottom is open:
// 95 healed by 20 gives 100, while 10 hit by 25 gives -15. Running out calls death_callback once,
// because out_of_health then stays set until the player continues.
void MinigameTreasureIsland::change_health(double amount, const std::string& cause) {
  health = std::min(100.0, health - amount);
  if (health >= 0) set_bar();
  if (health <= 0 && !out_of_health) {
    // The call above is skipped below 0, so the emptied bar is drawn here.
    set_bar();
    death_callback(cause);
  }
}

// ---- the bomb ----

void MinigameTreasureIsland::on_bomb_caught() {
  const Tables& t = tables();
  const auto& hit = sec(sec(t.doc, "pet"), "hit");
  if (hit.is_array() && !hit.empty())
    pet_clip(hit[static_cast<std::size_t>(rnd(1, static_cast<long long>(hit.size())) - 1)].get<std::string>(), false);
  // Stops new throws for the time of the lock. Items already in the air go on flying, but none can
  // be caught, because catching is switched off below.
  pause_spawns(true);
  if (touch_area && touch_id_) touch_area->release_focus(static_cast<int>(*touch_id_));
  touch_id_.reset();
  locked = true;
  catching = false;
  // Comes after the lock is set, as this may start the end of the game, whose timer lifts the lock
  // again.
  change_health(t.bomb_damage, "bomb");
  cancel_timer(std::string("lose_life"));
  timers.set("lose_life", lib_object::timers().after(t.lock_time, guard([this](const engine::TimerEvent&) {
    timers.erase("lose_life");
    // The lid stays open through the lock, so the blast can be seen, and shuts when the lock ends.
    set_lid(false);
    locked = false;
    pause_spawns(false);
  })));
}

// ---- end and continue ----

void MinigameTreasureIsland::death_callback(const std::string& cause) {
  // Set at once, so further damage during the wait does not start a second ending. The wait is
  // longer after a bomb, which gives the explosion time to play.
  out_of_health = true;
  const Tables& t = tables();
  cancel_timer(std::string("show_over"));
  timers.set("show_over", lib_object::timers().after(cause == "bomb" ? t.end_after_bomb : t.end_after_gold,
                                                       guard([this](const engine::TimerEvent&) {
                                                         timers.erase("show_over");
                                                         debug("out of health");
                                                         if (auto u = ui.lock()) u->death_controller();
                                                         // The lock has to go before the pause below:
                                                         // resuming while locked is set would hold the throws
                                                         // once more.
                                                         locked = false;
                                                         if (!paused) {
                                                           pause_spawns(false);
                                                           pause_callback();
                                                           // Notes that this pause was made by the ending and
                                                           // not by the player, so continue_callback knows that
                                                           // it has to undo it.
                                                           resume = true;
                                                         }
                                                       })));
}

// Undoes the pause made at the end of health by calling the toggle once more. If the game had been
// paused already when the health ran out, no such pause was made, so just the throws are released.
void MinigameTreasureIsland::continue_callback() {
  if (resume) {
    pause_callback();
    resume = false;
  } else {
    pause_spawns(false);
  }
  out_of_health = false;
  // Always back to full health, however far the last blow took it below 0.
  health = 100;
  set_bar();
}

// A toggle: each call flips the state, so calls must come in pairs. Pausing stops the timers, the
// world, the frame listener and the flag's waving, and resuming starts them again.
void MinigameTreasureIsland::pause_callback() {
  paused = !paused;
  const double amount = sec(sec(sec(sec(tables().doc, "scenery"), "island"), "flag"), "effect").value("amount", 0.07);
  if (paused) {
    pause(true);
    world().pause();
    listen(false);
    if (flag_) flag_->effect.set("amount", 0);
    // When the health has run out the particles are left moving behind the frame; in an ordinary
    // pause they freeze.
    if (!out_of_health) kit().set_frozen(true);
  } else {
    pause(false);
    // A bomb lock still running keeps the throws waiting for its remaining time.
    if (locked) pause_spawns(true);
    world().resume();
    listen(true);
    kit().set_frozen(false);
    if (flag_) flag_->effect.set("amount", amount);
  }
  debug(paused ? "paused" : "resumed");
}

// ---- pools ----

void MinigameTreasureIsland::return_to_pool(const d::NodePtr& piece) {
  // A piece that is null or already waiting is left alone, so the contacts, the clean-up and the
  // timers may all try to return the same one. Timers kept for it are cancelled, or they would
  // later pull it out of its next flight.
  if (!piece || !pools_ || pools_->waiting(*piece)) return;
  // The game's timers kept for the piece go with it: the push after a bomb, the catch's recycle.
  auto& ts = lib_object::timers();
  if (auto it = keyed_.find(piece.get()); it != keyed_.end()) {
    ts.cancel(it->second);
    keyed_.erase(it);
  }
  if (auto o = std::dynamic_pointer_cast<lib_object::LibObject>(piece)) o->cancel_timer(std::string("recycle"));
  if (!pools_->give_back(piece)) return;
  // Waits without falling; the next launch gives it its weight back.
  if (auto b = world().body_of(piece.get())) b->set_gravity_scale(0);
}

d::NodePtr MinigameTreasureIsland::take_from_pool(const std::string& type) { return pools_ ? pools_->take(type) : nullptr; }

std::size_t MinigameTreasureIsland::pool_size(const std::string& type) const { return pools_ ? pools_->count(type) : 0; }

// ---- effects ----

void MinigameTreasureIsland::new_explosion(double x, double ex_y) {
  // The explosion is one object with two sprites and a white flash, built once and then replayed
  // from the pool, so everything the last run changed has to be set back before the new tweens
  // start.
  const Tables& t = tables();
  const Json& fx = sec(sec(t.doc, "effects"), "explosion");
  auto obj = std::dynamic_pointer_cast<lib_object::LibObject>(take_from_pool("explosion"));
  if (!obj) {
    obj = lib_object::new_object();
    obj->name = "explosion";
    obj->props["type"] = "explosion";
    auto boom_sheet = d::ImageSheet::make(std::string(kPirate) + "explosion_boom.png", sprite_sheets_def::getBombExplosionData());
    auto boom = std::make_shared<d::Sprite>(boom_sheet, sprite_sheets_def::getBombExplosionSequences());
    boom->name = "explosion_boom";
    obj->insert(boom);
    obj->items["boom"] = boom;
    auto splash_sheet = d::ImageSheet::make("images/hospital/hospital_fleas/white_splash.png", sprite_sheets_def::getFleasSplashData());
    auto splash = std::make_shared<d::Sprite>(splash_sheet, Json::array({sec(t.doc, "flash_sequence")}));
    splash->name = "flash_splash";
    splash->set_blend("add");
    obj->insert(splash);
    obj->items["splash"] = splash;
    const double extra = sec(fx, "white_flash").value("extra", 100.0);
    auto white = std::make_shared<d::Rect>(W + extra, H + extra);
    white->name = "white_flash";
    white->x = CX;
    white->y = CY;
    white->alpha = 0;
    // The flash is a child of the game and not of the explosion, so it covers the whole view and
    // neither grows with the blast nor is cut by the chest's mask. It is reached through the
    // explosion's items.
    insert(white);
    obj->items["white"] = white;
    pools_->adopt(obj);
  }
  layer("game")->insert(obj);
  obj->x = x;
  obj->y = ex_y;
  obj->alpha = sec(sec(t.doc, "effects"), "explosion").value("start_alpha", 0.75);
  // The last run left the object enlarged by its grow tween.
  obj->x_scale = obj->y_scale = 1;
  auto boom = std::dynamic_pointer_cast<d::Sprite>(obj->items["boom"]);
  auto splash = std::dynamic_pointer_cast<d::Sprite>(obj->items["splash"]);
  for (const auto& s : {boom, splash}) {
    if (!s) continue;
    s->alpha = 1;
    s->x_scale = s->y_scale = 1;
    // Setting the same sequence again and going to frame 1 starts the animation from its
    // beginning.
    if (s->sequence()) s->set_sequence(s->sequence_name());
    s->set_frame(1);
    s->play();
  }
  // The emitter is moved into the explosion at 0, 0, so the particles come from wherever the blast
  // stands.
  kit().set_group(kExplosionEmitter, obj);
  kit().set_position(kExplosionEmitter, 0, 0);
  kit().start(kExplosionEmitter);
  // The white flash: three blinks after a short wait.
  if (auto white = obj->items["white"]) {
    white->alpha = 0;
    if (white->parent()) white->parent()->to_front(white.get());
    const Json& wf = sec(fx, "white_flash");
    // All steps are started now and follow each other by their delays. With a first delay of 100
    // and steps of 50 ms they begin at 100, 150, 200 and so on.
    double at = wf.value("first_delay", 100.0);
    int n = 0;
    for (const auto& step : wf.value("steps", Json::array())) {
      obj->transitions.set("flash_" + std::to_string(++n), tween(white, {{"alpha", step[0].get<double>()}}, step[1].get<double>(), {}, {}, at));
      at += step[1].get<double>();
    }
  }
  const double ft = fx.value("fade_time", 100.0), fs = fx.value("fade_scale", 1.2);
  obj->transitions.set("grow", tween(obj, {{"alpha", 1}, {"xScale", fx.value("grow_scale", 1.5)}, {"yScale", fx.value("grow_scale", 1.5)}},
                                     fx.value("grow_time", 100.0)));
  if (splash)
    obj->transitions.set("splash", tween(splash, {{"alpha", 0}, {"xScale", fs}, {"yScale", fs}}, ft, {}, {}, fx.value("splash_fade_after", 350.0)));
  // The boom is the last of the sprites to fade with the fallback times, at 800 + 100 = 900 ms
  // against 450 for the splash, so its end is what returns the object to its pool.
  std::weak_ptr<d::Node> wo = obj;
  if (boom)
    obj->transitions.set("boom", tween(boom, {{"alpha", 0}, {"xScale", fs}, {"yScale", fs}}, ft, {},
                                       guard([this, wo] {
                                         if (auto o = wo.lock()) return_to_pool(o);
                                       }),
                                       fx.value("boom_fade_after", 800.0)));
  const auto& ss = fx.value("sounds", Json::array());
  if (ss.is_array() && !ss.empty()) sound(ss[static_cast<std::size_t>(rnd(1, static_cast<long long>(ss.size())) - 1)].get<std::string>());
}

// Shows a short glitter where something was caught. It plays at full alpha, fades after the delay
// and goes back to the pool when the fade ends, by default 850 ms after it began.
void MinigameTreasureIsland::new_sparkle(double x, double sy) {
  const Json& fx = sec(sec(tables().doc, "effects"), "sparkle");
  auto s = std::dynamic_pointer_cast<d::Sprite>(take_from_pool("sparkle"));
  if (!s) {
    auto sheet = d::ImageSheet::make("images/particles/sparkle_sparkle.png", sprite_sheets_def::getSparkleParticlesData());
    s = std::make_shared<d::Sprite>(sheet, sprite_sheets_def::getSparkleParticlesSequence());
    s->name = "sparkle";
    s->props["type"] = "sparkle";
    s->set_blend("add");
    pools_->adopt(s);
  }
  layer("game_front")->insert(s);
  // The sparkle was just put on top of the layer, and the touch area has to stay above it.
  if (touch_area) layer("game_front")->to_front(touch_area.get());
  s->x = x;
  s->y = sy;
  s->alpha = 1;
  s->is_visible = true;
  s->set_frame(1);
  s->play();
  std::weak_ptr<d::Node> ws = s;
  lib_object::set_tween_slot(*s, "transition", tween(s, {{"alpha", 0}}, fx.value("fade_time", 100.0), {}, guard([this, ws] {
                                                  if (auto p = ws.lock()) return_to_pool(p);
                                                }),
                                                fx.value("fade_after", 750.0)));
}

// The sprite stands on its bottom edge and is put at the lower edge of the item: the item's y plus
// half its height. Like the sparkle, it returns to the pool at the end of its fade.
void MinigameTreasureIsland::new_splash(const Item& item) {
  const Json& fx = sec(sec(tables().doc, "effects"), "splash");
  auto s = std::dynamic_pointer_cast<d::Sprite>(take_from_pool("splash"));
  if (!s) {
    auto sheet = d::ImageSheet::make(std::string(kPirate) + "splash_1.png", sprite_sheets_def::getWaterSplashData());
    s = std::make_shared<d::Sprite>(sheet, sprite_sheets_def::getWaterSplashSequences());
    s->name = "splash";
    s->props["type"] = "splash";
    s->anchor_y = 1;
    pools_->adopt(s);
  }
  layer("game_front")->insert(s);
  if (touch_area) layer("game_front")->to_front(touch_area.get());
  s->x = item.x;
  s->y = item.y + item.height() / 2;
  s->alpha = 1;
  s->is_visible = true;
  s->x_scale = s->y_scale = fx.value("scale", 1.5);
  s->set_frame(1);
  s->play();
  std::weak_ptr<d::Node> ws = s;
  lib_object::set_tween_slot(*s, "transition", tween(s, {{"alpha", 0}}, fx.value("fade_time", 100.0), {}, guard([this, ws] {
                                                  if (auto p = ws.lock()) return_to_pool(p);
                                                }),
                                                fx.value("fade_after", 500.0)));
}

namespace {
// The results of set_setting are not looked at here, because read_tables has tried the same
// settings and noted any that failed.
void make_type(const std::string& name, const Json& settings) {
  engine::particles::Settings s;
  for (const auto& [key, value] : settings.items()) engine::particles::set_setting(s, key, value);
  kit().create_type(name, s);
}
}  // namespace

// Prepares the emitter without starting it; new_explosion moves it into each blast and starts it
// there.
void MinigameTreasureIsland::init_explosion_particles() {
  const Json& p = sec(tables().doc, "particles");
  make_type(kExplosionType, sec(p, kExplosionType));
  const Json& e = sec(p, kExplosionEmitter);
  kit().create_emitter(kExplosionEmitter, e.value("x", 0.0), e.value("y", 0.0), 0, false, e.value("repeating", false));
  kit().attach(kExplosionEmitter, kExplosionType, e.value("rate", 100.0), e.value("duration", 100.0), e.value("delay", 1.0));
  kit().set_group(kExplosionEmitter, layer("game"));
}

void MinigameTreasureIsland::init_stars_particles() {
  const Json& p = sec(tables().doc, "particles");
  make_type(kStarsType, sec(p, kStarsType));
  // The radius depends on the width of the view, so it cannot come from the table and is set on
  // the finished type: a width of 480 gives 240.
  if (auto* s = kit().settings(kStarsType)) s->radius = W / 2;
  const Json& e = sec(p, kStarsEmitter);
  // The view y is the screen's: take the game object's offset off.
  kit().create_emitter(kStarsEmitter, CX, W / 2 - 70 - y, 0, false, e.value("repeating", true));
  kit().attach(kStarsEmitter, kStarsType, e.value("rate", 2.0), e.value("duration", 1000.0));
  kit().set_group(kStarsEmitter, layer("background"));
  kit().start(kStarsEmitter);
}

// ---- the pet ----

void MinigameTreasureIsland::create_character() {
  const Json& p = sec(tables().doc, "pet");
  dog = minigame_figure::create_character(kScene);
  // The game can be played without a pet. The later uses of dog check for null, so leaving here
  // just means no clips and no excitement timer.
  if (!dog) return;
  dog->name = "dog";
  dog->x = CX;
  dog->y = p.value("y", 388.0);
  dog->x_scale = dog->y_scale = p.value("scale", 0.8);
  layer("game_back")->insert(dog);
  items["dog"] = dog;
  const Json& ex = sec(p, "excitement");
  const Json first = ex.value("first", Json::array({2000, 4000}));
  schedule_excitement(static_cast<double>(rnd(first[0].get<long long>(), first[1].get<long long>())));
}

void MinigameTreasureIsland::schedule_excitement(double ms) {
  if (!dog) return;
  // A single timer on the pet drives its excitement, so setting a new one replaces the old.
  dog->cancel_timer(std::string("animations"));
  std::weak_ptr<d::Node> self = weak_from_this();
  dog->timers.set("animations", lib_object::timers().after(ms, guard([this](const engine::TimerEvent&) {
    const Json& p = sec(tables().doc, "pet");
    const Json& ex = sec(p, "excitement");
    const Json lo = ex.value("low", Json::array({2000, 5, 1000})), hi = ex.value("high", Json::array({4000, 10, 2500}));
    // The waits get shorter as the combo grows, down to a floor. With the fallbacks, combo 20
    // gives 1900 to 3800 ms. The low end stops at 1000 from combo 200 on, the high end at 2500
    // from 150 on.
    const auto low = static_cast<long long>(std::max(lo[0].get<double>() - lo[1].get<double>() * combo, lo[2].get<double>()));
    const auto high = static_cast<long long>(std::max(hi[2].get<double>(), hi[0].get<double>() - hi[1].get<double>() * combo));
    // The next turn is set whether or not a clip plays now, and max keeps the range in order if
    // the table gives a high end below the low one.
    schedule_excitement(static_cast<double>(rnd(low, std::max(low, high))));
    const Json& clips = sec(p, "excited");
    // A clip plays just while the chest is held open during a combo; at other times the turn
    // passes without one.
    if (catching && combo > 0 && clips.is_array() && !clips.empty())
      pet_clip(clips[static_cast<std::size_t>(rnd(1, static_cast<long long>(clips.size())) - 1)].get<std::string>(), false);
  })));
}

// ---- scenery ----

void MinigameTreasureIsland::load_clouds() {
  const Json& c = sec(sec(tables().doc, "scenery"), "clouds");
  // Drawn once for all clouds, so they drift the same way and differ just in speed.
  const double sign = rnd(1, 2) == 1 ? 1 : -1;
  const Json speed = c.value("speed", Json::array({1, 5}));
  const Json scales = c.value("scales", Json::array({0.8, 0.9, 1.0}));
  const double wrap = c.value("wrap", 250.0);
  drift_.wrap = wrap;
  drift_.at_fps = c.value("at_fps", 30.0);
  const Json jitter = c.value("high_jitter", Json::array({-4, 5}));
  drift_.high_jitter[0] = jitter[0].get<long long>();
  drift_.high_jitter[1] = jitter[1].get<long long>();
  int n = 0;
  for (const char* kind : {"low", "high"}) {
    const Json& k = sec(c, kind);
    const int count = k.value("count", 0);
    const Json& images = sec(k, "images");
    if (count <= 0 || !images.is_array() || images.empty()) continue;
    // Spreads a kind evenly over the view and the margins at both sides. With a width of 480, a
    // margin of 250 and 4 clouds, the spacing is 245 and they start at -250, -5, 240 and 485.
    const double spacing = (W + 2 * wrap) / count;
    for (int i = 1; i <= count; ++i) {
      const Json& l = images[static_cast<std::size_t>(rnd(1, static_cast<long long>(images.size())) - 1)];
      auto img = look(l, kOutside, "cloud_" + std::to_string(++n));
      img->x = -wrap + (i - 1) * spacing;
      // The remainder staggers the heights instead of letting them climb: with 340, 20 and 50 the
      // first five stand at 340, 320, 300, 330 and 310.
      img->y = c.value("first_y", 340.0) - std::fmod((i - 1) * c.value("y_step", 20.0), c.value("y_mod", 50.0));
      if (k.value("bottom_anchored", false)) img->anchor_y = 1;
      img->tint = colour(c.value("tint", Json::array({255, 172, 255})));
      const double s = scales[static_cast<std::size_t>(rnd(1, static_cast<long long>(scales.size())) - 1)].get<double>();
      img->x_scale = img->y_scale = s;
      layer("clouds")->insert(img);
      items[img->name] = img;
      // The speed is a distance per frame at the rate in at_fps: a draw of 3 with 15 gives 0.2.
      // The frame step converts it to the real rate.
      const double v = sign * static_cast<double>(rnd(speed[0].get<long long>(), speed[1].get<long long>())) / c.value("speed_per", 15.0);
      clouds_.push_back({img, v, img->y, std::string(kind) == "high"});
    }
  }
}

void MinigameTreasureIsland::add_island() {
  const Json& sc = sec(tables().doc, "scenery");
  const std::string game_dir = kImages;
  // The far islands over a second copy of the far sea.
  const Json& is = sec(sc, "islands");
  {
    const Json& sb = sec(sc, "sea_back");
    auto sea = picture(game_dir + sb.value("image", "sea_back.png"), W, sb.value("height", 184.0), "sea_islands", CX,
                       sb.value("bottom", 524.0));
    sea->anchor_y = 1;
    layer("islands")->insert(sea);
    items["sea_islands"] = sea;
    const auto& places = is.value("places", Json::array());
    const auto& kinds = is.value("kinds", Json::array());
    // Places and kinds are matched by index, so the shorter list decides how many islands there
    // are.
    for (std::size_t i = 0; i < places.size() && i < kinds.size(); ++i) {
      auto g = std::make_shared<d::Group>();
      g->name = "island_far_" + std::to_string(i + 1);
      g->x = places[i][0].get<double>();
      g->y = places[i][1].get<double>();
      g->x_scale = g->y_scale = is.value("scale", 0.5);
      auto shadow = look(kinds[i]["shadow"], kOutside, g->name + "_shadow");
      shadow->tint = colour(is.value("shadow_tint", Json::array({92, 191, 165})));
      g->insert(shadow);
      auto island = look(kinds[i]["island"], kOutside, g->name + "_image");
      island->y = kinds[i].value("y", 0.0);
      g->insert(island);
      layer("islands")->insert(g);
      items[g->name] = g;
    }
  }
  // The back layer: the sky again, the stars, the island, the near sea and the rings.
  const auto back = layer("back");
  const Json& b2 = sec(sc, "bg_2");
  auto bg2 = picture(game_dir + b2.value("image", "bg.png"), W, b2.value("height", 570.0), "bg_2", CX, CY);
  bg2->alpha = b2.value("alpha", 0.3);
  back->insert(bg2);
  items["bg_2"] = bg2;
  const Json& st = sec(sc, "stars");
  auto stars = picture(game_dir + st.value("image", "stars.png"), st.value("width", 672.0), st.value("height", 360.0), "stars", CX,
                       st.value("top_view_y", -70.0) - y);
  stars->anchor_y = 0;
  back->insert(stars);
  items["stars"] = stars;

  const Json& il = sec(sc, "island");
  auto island = std::make_shared<d::Group>();
  island->name = "island";
  island->x = CX + il.value("x", -10.0);
  island->y = il.value("y", 465.0);
  island->x_scale = island->y_scale = il.value("scale", 0.85);
  auto front = look(il["front"], kOutside, "island_front");
  front->anchor_y = 1;
  island->insert(front);
  const Json& fl = sec(il, "flag");
  auto flag_group = std::make_shared<d::Group>();
  flag_group->name = "flag_group";
  flag_group->x = fl.value("x", -67.0);
  flag_group->y = fl.value("y", -130.0);
  auto flag = look(fl["flag"], game_dir, "flag");
  flag->set_effect("filter.custom.flag_shader");
  const Json& fe = sec(fl, "effect");
  for (const char* k : {"amount", "intensity", "speed", "offset"}) flag->effect.set(k, fe.value(k, 0.0));
  // Kept so that pause_callback can still the flag by setting its amount to 0 and give it back the
  // table's value on resuming.
  flag_ = flag;
  flag_group->insert(flag);
  flag_group->insert(look(fl["stick"], game_dir, "flag_stick"));
  island->insert(flag_group);
  const Json& palm = sec(il, "palm");
  int n = 0;
  for (const auto& p : il.value("palms", Json::array())) {
    auto g = std::make_shared<d::Group>();
    g->name = "palm_" + std::to_string(++n);
    g->x = p.value("x", 0.0);
    g->y = p.value("y", 0.0);
    g->insert(look(palm["shadow"], kOutside, "palm_shadow"));
    g->insert(look(palm["trunk"], kOutside, "palm_trunk"));
    int leaf = 0;
    for (const auto& l : palm.value("leaves", Json::array())) g->insert(look(l, kOutside, "palm_leaves_" + std::to_string(++leaf)));
    g->insert(look(palm["coconuts"], kOutside, "palm_coconuts"));
    g->insert(look(p["stones"], game_dir, stem(p["stones"][0].get<std::string>())));
    island->insert(g);
  }
  back->insert(island);
  items["island"] = island;

  const Json& sf = sec(sc, "sea_front");
  auto sea_front = picture(game_dir + sf.value("image", "sea_front.png"), sf.value("width", 360.0), sf.value("height", 161.0),
                           "sea_front", CX, sf.value("bottom", 593.0));
  sea_front->anchor_y = 1;
  // The tag that item_contact takes for a miss. It is set on the picture because the body below
  // belongs to it.
  sea_front->props["type"] = "water";
  back->insert(sea_front);
  items["sea_front"] = sea_front;
  {
    const Json& w = sec(sec(tables().doc, "static_bodies"), "water");
    // Full sizes again, halved for the fixture. With the bottom at 593 and 97 above it, the strip
    // lies at 496, close to the end_y of 500 at which solve_launch measures where a throw lands.
    const Json box = w.value("box", Json::array({200, 4}));
    ph::BodyDef def;
    def.type = ph::BodyType::static_body;
    // The body stands at the image's bottom centre; the strip lies above it.
    world().add_body(sea_front, def, {ph::FixtureDef::box(box[0].get<double>() / 2, box[1].get<double>() / 2, 0,
                                                          -w.value("above_bottom", 97.0))});
  }

  const Json& wr = sec(sc, "water");
  const int rings = wr.value("rings", 3);
  for (int i = 1; i <= rings; ++i) {
    auto r = picture(game_dir + wr.value("image", "water_circle.png"), wr.value("width", 503.0), wr.value("height", 66.0),
                     "water_circle_" + std::to_string(i), CX, wr.value("bottom", 469.0));
    r->anchor_y = 1;
    r->alpha = 0;
    back->insert(r);
    items[r->name] = r;
    rings_.push_back(r);
    // The flags run parallel to rings_, one for each ring, and the two lists must keep the same
    // length.
    ring_moving_.push_back(false);
  }
  timers.set("animate_water", lib_object::timers().after(wr.value("every", 1500.0), guard([this, rings](const engine::TimerEvent&) {
                                                           // Takes the rings in turn: with three of them the
                                                           // ticks 0, 1, 2 and 3 move rings 1, 2, 3 and 1.
                                                           animate_water(water_ticks_++ % rings + 1);
                                                         }),
                                                         0));
}

// Sends one ring through its legs. Rings count from 1; a number out of range, or a ring whose last
// run has not ended, is passed over, so two runs never pull at the same picture.
void MinigameTreasureIsland::animate_water(int ring) {
  if (ring < 1 || ring > int(rings_.size()) || ring_moving_[std::size_t(ring - 1)]) return;
  const Json& wr = sec(sec(tables().doc, "scenery"), "water");
  auto r = rings_[std::size_t(ring - 1)];
  ring_moving_[std::size_t(ring - 1)] = true;
  r->y = wr.value("start_y", 464.0);
  r->alpha = 0;
  const Json delay = wr.value("delay", Json::array({1, 100}));
  // The legs start after this small random delay and are chained by their delays. With a start of
  // 40 and legs of 500 and 700 ms, the second begins at 540.
  double at = static_cast<double>(rnd(delay[0].get<long long>(), delay[1].get<long long>()));
  const auto legs = wr.value("legs", Json::array());
  for (std::size_t i = 0; i < legs.size(); ++i) {
    const Json& leg = legs[i];
    const double ms = static_cast<double>(rnd(leg["time"][0].get<long long>(), leg["time"][1].get<long long>()));
    std::function<void()> done;
    // Just the last leg frees the ring for its next run.
    if (i + 1 == legs.size())
      done = guard([this, ring] { ring_moving_[std::size_t(ring - 1)] = false; });
    transitions.set("ring_" + std::to_string(ring) + "_" + std::to_string(i + 1),
                    tween(r, {{"alpha", leg.value("alpha", 0.0)}, {"y", leg.value("y", 0.0)}}, ms, {}, done, at));
    at += ms;
  }
}

void MinigameTreasureIsland::new_ship() {
  const Json& s = sec(sec(tables().doc, "scenery"), "ship");
  ship_ = std::make_shared<d::Group>();
  ship_->name = "ship";
  // The ship starts somewhere in view and not at an edge. The max keeps the range valid for a view
  // narrower than 1.
  ship_->x = static_cast<double>(rnd(1, static_cast<long long>(std::max(1.0, W))));
  ship_->y = s.value("y", 363.0);
  const Json& mk = sec(s, "mask");
  ship_->set_mask(std::string(kPirate) + mk.value("image", "ship_sea_mask.png"));
  if (ship_->mask) {
    ship_->mask->x_scale = ship_->mask->y_scale = mk.value("scale", 0.25);
    ship_->mask->y = mk.value("y", 2.0);
  }
  // The hull's pictures are centred on the group, whose bottom edge (48 below) stands on the
  // ship's place.
  auto hull = std::make_shared<d::Group>();
  hull->name = "hull";
  hull->rotation = s.value("hull_rotation", -1.0);
  const double sc = s.value("scale", 0.5);
  hull->x_scale = hull->y_scale = sc;
  // Lifts the hull by half its scaled height, so that its lower edge stands on the group's y: a
  // back picture 192 high at scale 0.5 gives -48.
  const double half = s["back"][2].get<double>() / 2;
  hull->y = -half * sc;
  hull->insert(look(s["back"], kPirate, "ship_back"));
  for (const char* part : {"sails", "pattern", "shine"}) {
    auto i = look(s[part], kPirate, std::string("ship_") + part);
    // look() has taken the entries after the size for a place. Here they are not one, as the shine
    // keeps its alpha there, so the place is set back to the centre.
    i->x = i->y = 0;
    if (std::string(part) == "shine") {
      i->set_blend("add");
      i->alpha = s["shine"].size() > 3 ? s["shine"][3].get<double>() : 0.25;
    }
    hull->insert(i);
  }
  const Json& cn = sec(s, "cannon");
  auto cannon_group = std::make_shared<d::Group>();
  cannon_group->name = "cannon_group";
  cannon_group->y = cn.value("group_y", 26.0);
  cannon_group->set_mask(std::string(kPirate) + cn.value("mask", "e_ship1_front_mask.png"));
  // The land ship's cannon picture, shown at a third of its size on the small ship.
  const double cannon_scale = cn.value("scale", 1.0 / 3);
  auto cannon = picture(cn.value("image", "images/outside/ship/canon.png"), cn.value("width", 50.7) * cannon_scale,
                        cn.value("height", 22.1) * cannon_scale, "cannon",
                        cn.value("x", 23.0), cn.value("y", 2.0));
  cannon->anchor_x = cn.value("anchor_x", 0.2);
  cannon->rotation = cn.value("rotation", 340.0);
  cannon_group->insert(cannon);
  hull->insert(cannon_group);
  auto front = look(s["front"], kPirate, "ship_front");
  front->x = 0;
  // For the front the fourth entry is its y, which look() has put into x, so both are set anew.
  front->y = s["front"][3].get<double>();
  hull->insert(front);
  ship_->insert(hull);
  layer("ships")->insert(ship_);
  items["ship"] = ship_;
  // Has to come after the hull is in the ship, since it finds the parts by name to mirror and
  // colour them.
  reset_ship();
}

// Gives the ship a new trip: direction, speed and colours. It runs when the ship is built and each
// time it leaves the view, so the change is not seen.
void MinigameTreasureIsland::reset_ship() {
  const Tables& t = tables();
  const Json& s = sec(sec(t.doc, "scenery"), "ship");
  const double dir = rnd(1, 2) == 1 ? 1 : -1;
  const Json sp = s.value("speed", Json::array({10, 15}));
  // With 10 to 15 and 80 the ship moves 0.125 to 0.1875 per frame; the sign is its direction.
  ship_speed_ = dir * static_cast<double>(rnd(sp[0].get<long long>(), sp[1].get<long long>())) / s.value("speed_per", 80.0);
  ship_base_y_ = s.value("base_y", 362.0);
  drift_.ship_range = s.value("range", 50.0);
  const Json jitter = s.value("jitter", Json::array({-2, 2}));
  drift_.ship_jitter[0] = jitter[0].get<long long>();
  drift_.ship_jitter[1] = jitter[1].get<long long>();
  const auto n = static_cast<long long>(t.palette.size());
  // Colours count from 1, and 0 stands for none. The sails are drawn again until they differ from
  // the last trip's, which the test on n keeps from running forever with a single colour.
  int sail = last_sail_colour;
  while (n > 1 && sail == last_sail_colour) sail = static_cast<int>(rnd(1, n));
  last_sail_colour = sail;
  pattern_colour = 0;
  // With 70 a pattern appears for draws of 1 to 69. Its colour is drawn until it differs from the
  // sails, or it could not be seen on them.
  if (rnd(1, 100) < s.value("pattern_chance", 70)) {
    int p = sail;
    while (n > 1 && p == sail) p = static_cast<int>(rnd(1, n));
    pattern_colour = p;
  }
  auto hull = std::dynamic_pointer_cast<d::Group>(ship_->find("hull"));
  if (!hull) return;
  const double sc = s.value("scale", 0.5);
  // A negative x scale mirrors the hull, so the same pictures serve a ship that sails left.
  hull->x_scale = ship_speed_ < 0 ? -sc : sc;
  if (auto sails = hull->find("ship_sails"); sails && sail > 0) sails->tint = colour(t.palette[std::size_t(sail - 1)]);
  if (auto pattern = hull->find("ship_pattern")) {
    pattern->is_visible = pattern_colour > 0;
    if (pattern_colour > 0) pattern->tint = colour(t.palette[std::size_t(pattern_colour - 1)]);
  }
}

// ---- each frame ----

void MinigameTreasureIsland::frame(const engine::FrameInfo& f) {
  // Moves the pet, the clouds and the ship; the items are moved by the physics world. The listener
  // is removed during a pause, and this test covers a call that still comes through.
  if (paused) return;
  if (dog) dog->step(f.time_ms);
  const double wrap = drift_.wrap;
  // Falls back to 60 when no rate is known, so the division below never meets 0.
  const double fps = rt().fps() > 0 ? rt().fps() : 60;
  for (auto& cl : clouds_) {
    // Keeps the drift the same at any frame rate: 0.2 at 30 frames becomes 0.1 at 60.
    cl.node->x += cl.speed * drift_.at_fps / fps;
    bool wrapped = false;
    if (cl.node->x < -wrap) {
      cl.node->x = W + wrap;
      wrapped = true;
    } else if (cl.node->x > W + wrap) {
      cl.node->x = -wrap;
      wrapped = true;
    }
    // High clouds come back at a slightly different height. It is measured from base_y and not
    // from the present y, so the changes do not add up over many rounds.
    if (wrapped && cl.high) cl.node->y = cl.base_y + static_cast<double>(rnd(drift_.high_jitter[0], drift_.high_jitter[1]));
  }
  if (ship_) {
    const double range = drift_.ship_range;
    ship_->x += ship_speed_;
    bool wrapped = false;
    if (ship_->x < -range) {
      ship_->x = W + range;
      wrapped = true;
    } else if (ship_->x > W + range) {
      ship_->x = -range;
      wrapped = true;
    }
    if (wrapped) {
      // The new trip may point away from the view. The ship then crosses the limit again in the
      // next frame and is put at the other edge with another draw.
      reset_ship();
      ship_->y = ship_base_y_ + static_cast<double>(rnd(drift_.ship_jitter[0], drift_.ship_jitter[1]));
    }
  }
}

// ---- leaving ----

void MinigameTreasureIsland::destroy() {
  // A second call returns here. Otherwise the frame listener, the touch listener and the timers go
  // first, so nothing calls into the game while its parts are taken down.
  if (destroyed()) return;
  listen(false);
  if (touch_listener_ && touch_area) touch_area->remove_touch_listener(touch_listener_);
  touch_listener_ = 0;
  auto& ts = lib_object::timers();
  for (const auto& [node, id] : keyed_) ts.cancel(id);
  keyed_.clear();
  // The effects went with the scene's clean-up, which removes every type and emitter once.
  for (auto& i : all_items_) i->body.reset();
  all_items_.clear();
  clouds_.clear();
  rings_.clear();
  // The base clean-up runs while the pools still exist, and the physics is reset last, after the
  // items have let go of their bodies. It is reset only if this game started it.
  LibObject::destroy();
  pools_.reset();
  if (physics_running) minigame_scene::reset_game_physics();
  physics_running = false;
}

// Built in two steps because create uses weak_from_this, which works only once a shared_ptr owns
// the object; a constructor could not do it.
MinigameTreasureIslandPtr new_minigame_treasure_island() {
  auto g = std::make_shared<MinigameTreasureIsland>();
  g->create();
  return g;
}

// ---- the scene ----

void register_scene(engine::scene::SceneManager& composer) {
  // The row turns the view and the frame; the game object runs its own physics world.
  composer.register_scene(kScene, [] {
    // The game and the table's error are passed as functions, so neither is made or read when the
    // scene is registered, but when the scene calls for them.
    return std::make_shared<minigame_scene::SimpleGameScene<MinigameTreasureIsland>>(
        "pirate_bg_music", [] { return new_minigame_treasure_island(); }, [] { return tables().error; }, kPrefix);
  });
}

}  // namespace game::minigame_treasure_island
