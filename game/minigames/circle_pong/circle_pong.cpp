/*
 * Runs a game in which a sheep bounces inside a ring of twelve segments that the player turns by
 * holding the left or right half of the screen, while a pet circles on an orbit. The JSON tables
 * are read once, and build() makes the display objects and physics bodies from them. The first
 * touch launches the sheep, and on_sheep_contact() then sorts contacts by tag into a point, a lost
 * life or a bark. A scoring bounce may move the level on and leaves re-aiming and the new ring
 * pattern to a short timer. Score, level and pattern survive a lost life.
 */
#include "game/minigames/circle_pong/circle_pong.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/sprite.hpp"
#include "game/core/globals.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_circle_pong {

namespace {

using Json = nlohmann::json;
namespace ph = engine::physics;

constexpr const char* kScene = "minigame_circle_pong";
constexpr const char* kPrefix = "MINIGAME CIRCLE PONG";
constexpr const char* kTable = "data/minigames/minigame_circle_pong.json";
constexpr const char* kShapes = "data/minigames/minigame_circle_pong_segments.json";
constexpr const char* kImages = "images/minigames/minigame_circle_pong/";
constexpr double kPi = 3.14159265358979323846;

constexpr minigame_scene::Kit mini{kPrefix, kImages};
// Both ends can come up: new_cloud() takes rnd(1, 5) - 1 as an index into its five looks.
double rnd(long long a, long long b) { return static_cast<double>(rt().random()(a, b)); }

// A missing key counts as success and leaves out at its default; false means the key is there but
// malformed. Both entries are checked before either is written, so a bad pair never overwrites
// half of the default.
bool read_int_pair(const Json& c, const char* key, int out[2]) {
  auto it = c.find(key);
  if (it == c.end()) return true;
  if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number_integer() || !(*it)[1].is_number_integer()) return false;
  out[0] = (*it)[0].get<int>();
  out[1] = (*it)[1].get<int>();
  return true;
}

}  // namespace

// Reading goes on after most errors, so the result can hold usable rows and an error at once;
// callers must look at ok() or error. Constants that the document omits keep the defaults of the
// Constants struct.
Tables read_tables(const Json& doc, const Json& shapes) {
  Tables t;
  auto fail = [&](const std::string& file, const std::string& what) {
    // The first error is kept, because later ones are often its consequences, such as a level
    // naming a pattern from a list that failed to load.
    if (t.error.empty()) t.error = file + ": " + what;
  };
  if (!doc.is_object()) {
    fail(kTable, "not a table");
    return t;
  }
  const Json c = doc.value("constants", Json::object());
  auto num = [&](const char* key, double& out) {
    if (!c.contains(key)) return;
    if (c[key].is_number()) out = c[key].get<double>();
    else fail(kTable, std::string("constant ") + key + " is not a number");
  };
  auto whole = [&](const char* key, int& out) {
    if (!c.contains(key)) return;
    if (c[key].is_number_integer()) out = c[key].get<int>();
    else fail(kTable, std::string("constant ") + key + " is not a whole number");
  };
  Constants& k = t.k;
  num("ring_offset_y", k.ring_offset_y);
  num("segment_step", k.segment_step);
  num("segment_size", k.segment_size);
  num("sheep_radius", k.sheep_radius);
  num("sheep_density", k.sheep_density);
  num("sheep_bounce", k.sheep_bounce);
  num("launch_speed", k.launch_speed);
  num("orbit_radius", k.orbit_radius);
  num("tweak_radius", k.tweak_radius);
  num("lost_delay", k.lost_delay);
  num("death_delay", k.death_delay);
  num("last_level_speed_bonus", k.last_level_speed_bonus);
  whole("double_pet_speed_level", k.double_pet_speed_level);
  num("tweak_score", k.tweak_score);
  whole("sensor_tag", k.sensor_tag);
  whole("pet_tag", k.pet_tag);
  whole("move_channel", k.move_channel);
  if (!read_int_pair(c, "tweak_low", k.tweak_low) || !read_int_pair(c, "tweak_high", k.tweak_high))
    fail(kTable, "a turn range is not two whole numbers");

  const Json patterns = doc.value("patterns", Json());
  if (!patterns.is_array() || patterns.empty()) fail(kTable, "no patterns");
  else
    for (std::size_t r = 0; r < patterns.size(); ++r) {
      const Json& row = patterns[r];
      Pattern p{};
      bool good = row.is_array() && row.size() == kSegments;
      for (std::size_t i = 0; good && i < kSegments; ++i) {
        good = row[i].is_number_integer() && (row[i] == 0 || row[i] == 1);
        if (good) p[i] = row[i].get<int>();
      }
      if (!good) fail(kTable, "pattern " + std::to_string(r + 1) + " is not twelve flags of 0 or 1");
      // A bad row is stored as well, so that the patterns after it keep their numbers and the
      // logic of each level still points at the row it names.
      t.patterns.push_back(p);
    }
  const Json levels = doc.value("levels", Json());
  if (!levels.is_array() || levels.empty()) fail(kTable, "no levels");
  else
    for (std::size_t r = 0; r < levels.size(); ++r) {
      const Json& row = levels[r];
      const std::string where = "level " + std::to_string(r + 1);
      LevelRow l;
      if (!row.is_object() || !row.contains("score") || !row["score"].is_number() || !row.contains("rotate_speed") ||
          !row["rotate_speed"].is_number() || !row.contains("speed") || !row["speed"].is_number() ||
          !row.contains("logic") || !row["logic"].is_number_integer()) {
        fail(kTable, where + " lacks score, rotate_speed, speed or logic");
        continue;
      }
      l.score = row["score"].get<double>();
      l.rotate_speed = row["rotate_speed"].get<double>();
      l.speed = row["speed"].get<double>();
      l.reverse_logic = row.value("reverse_logic", false) == true;
      l.logic = row["logic"].get<int>();
      if (row.contains("sequence")) {
        if (row["sequence"].is_number_integer()) l.sequence = row["sequence"].get<int>();
        else fail(kTable, where + ": sequence is not a whole number");
      }
      // logic counts from 1, and ring_pattern() indexes the patterns with logic - 1 without
      // checking again. With 6 patterns, 1 to 6 pass, while 0 and 7 are reported here.
      if (l.logic < 1 || l.logic > static_cast<int>(t.patterns.size()))
        fail(kTable, where + " names pattern " + std::to_string(l.logic) + ", which the table lacks");
      t.levels.push_back(l);
    }
  t.shapes = ph::ShapeTable::from_json(shapes);
  if (!t.shapes || t.shapes->get("segment").empty()) fail(kShapes, "no body \"segment\"");
  return t;
}

// The result lives in the globals' module store and is marked as loaded even when reading failed,
// so the error is logged once and later calls return the same table without touching the files
// again.
const Tables& tables() {
  struct Cached {
    bool loaded = false;
    Tables t;
  };
  auto& c = globals().module<Cached>();
  if (!c.loaded) {
    auto doc = utils::loadTable(kTable, utils::Base::resource);
    auto shapes = utils::loadTable(kShapes, utils::Base::resource);
    if (!doc) c.t.error = std::string(kTable) + ": missing or not JSON";
    else if (!shapes) c.t.error = std::string(kShapes) + ": missing or not JSON";
    else c.t = read_tables(*doc, *shapes);
    if (!c.t.ok()) engine::log::always(kPrefix, "ERROR - " + c.t.error);
    c.loaded = true;
  }
  return c.t;
}

// shifted is both input and output. On a level with reverse_logic each call flips it, so
// successive calls alternate between the plain and the rotated pattern; on other levels it stays
// as the last call left it. Calling this just to look at a pattern would therefore change the next
// one. The level is clamped to the rows of the table.
Pattern ring_pattern(const Tables& t, int level, bool& shifted) {
  const LevelRow& row = t.levels[static_cast<std::size_t>(std::clamp(level, 1, static_cast<int>(t.levels.size())) - 1)];
  const Pattern& copy = t.patterns[static_cast<std::size_t>(row.logic - 1)];
  if (row.reverse_logic) shifted = !shifted;
  if (!shifted) return copy;
  Pattern out{};
  // Adding kSegments before the second modulo brings a negative sequence into 0..11 as well: -1
  // becomes 11. With a shift of 3, segment 0 takes flag 3 and segment 9 wraps round to flag 0.
  const int s = ((row.sequence % kSegments) + kSegments) % kSegments;
  for (int j = 0; j < kSegments; ++j) out[static_cast<std::size_t>(j)] = copy[static_cast<std::size_t>((j + s) % kSegments)];
  return out;
}

// Brings the sheep's velocity towards the target speed after a contact while keeping its
// direction. The speed is rounded down first, so anything slower than 1 counts as a standstill,
// which also keeps the division below away from zero.
ph::Vec2 regulated_velocity(ph::Vec2 v, double target, std::optional<double> heading) {
  const double m = std::floor(std::hypot(v.x, v.y));
  if (m <= 0) {
    // A sheep at a standstill has no speed to scale: it takes the target speed along its heading.
    const double h = heading.value_or(180) * kPi / 180;
    // Headings are in degrees with 0 pointing up and 90 to the right, and y grows downwards, hence
    // the minus before the cosine. The fallback of 180 gives roughly (0, target), straight down.
    return {target * std::sin(h), -target * std::cos(h)};
  }
  const double factor = target / m;
  // Below the target the speed grows by 5 percent a contact instead of jumping to it.
  if (m < target) v = {v.x * 1.05, v.y * 1.05};
  else v = {v.x * factor, v.y * factor};
  // A sheep still under 250 gets the full factor on top. With a target of 300, a speed of 200
  // grows to 210, is below 250 and is multiplied by 300 / 200 to reach 315, whereas 280 just grows
  // to 294.
  if (std::floor(std::hypot(v.x, v.y)) < 250) v = {v.x * factor, v.y * factor};
  return v;
}

// ---- the game ----

MinigameCirclePong::MinigameCirclePong() { name = kScene; }

ph::World& MinigameCirclePong::world() const { return rt().single<ph::World>(); }

// Also records the name in sounds_played, dropping the oldest entry beyond 64 so that the list
// stays bounded during a long game.
void MinigameCirclePong::sound(const std::string& name, int channel, int loops) {
  sounds_played.push_back(name);
  if (sounds_played.size() > 64) sounds_played.erase(sounds_played.begin());
  sounds::play_sound(name, std::nullopt, loops, channel);
}

// Separate from the constructor because build() uses shared_from_this() and weak_from_this(),
// which work only once a shared pointer owns the object. Frames are listened to last, when
// everything frame() touches exists.
void MinigameCirclePong::create() {
  build();
  listen_frames(true);
}

// The order of the steps matters: the touch halves must be in items before they are laid out and
// given listeners, ring_x and ring_y must be set before the ring and the orbit are placed, and the
// cloud group must exist before new_cloud() inserts into it.
void MinigameCirclePong::build() {
  const Tables& t = tables();
  const Constants& k = t.k;
  const auto b = minigame_scene::screen_bounds();
  ring_x = b.cx;
  ring_y = b.cy + k.ring_offset_y;
  auto& w = world();

  // 1. The layers and the background.
  for (const char* l : {"back", "game", "front", "interface"}) add_layer(l)->name = l;
  auto bg = std::make_shared<engine::display::Image>(mini.img("bg"), 704, 360);
  bg->name = "bg";
  bg->x = b.cx;
  bg->y = b.cy;
  layers["back"]->insert(bg);
  items["bg"] = bg;

  // 2. The two halves of the screen that turn the ring, each half of the view whatever shape the
  // window takes; a finger held on one keeps turning the ring through the change.
  for (const char* side : {"left", "right"}) {
    auto area = std::make_shared<engine::display::Rect>(b.W / 2, b.H);
    area->name = std::string("touch_") + side;
    area->fill = {1, 1, 1, 1};
    area->alpha = 0.01;
    area->props["type"] = side;
    layers["back"]->insert(area);
    items[area->name] = area;
  }
  lay_out_halves();
  window_edges::follow(shared_from_this(), [this] { lay_out_halves(); });
  add_touch_listeners();

  // 3. The clouds, passing over the ring.
  cloud_group_ = std::make_shared<engine::display::Group>();
  cloud_group_->name = "clouds";
  layers["front"]->insert(cloud_group_);
  const int cloud_count = static_cast<int>(rnd(4, 5));
  for (int i = 1; i <= cloud_count; ++i) clouds.push_back(new_cloud(i, true));

  // 4. The ring, closed until the first scoring bounce.
  const auto fixtures = t.shapes ? t.shapes->get("segment") : std::vector<ph::FixtureDef>{};
  for (int i = 1; i <= kSegments; ++i) {
    auto seg = std::make_shared<engine::display::Image>(mini.img("seg"), k.segment_size, k.segment_size);
    seg->name = "seg_" + std::to_string(i);
    seg->x = ring_x;
    seg->y = ring_y;
    // The segments share the ring's centre as their position and differ only in rotation, so
    // turning the ring means adding the same angle to each of them.
    seg->rotation = k.segment_step * (i - 1);
    // Contacts are told apart by this number, so sensor_tag and pet_tag must lie outside 1 to
    // kSegments. Those two are compared first, and an equal segment would be taken for an edge or
    // for the pet.
    seg->props["tag"] = i;
    layers["game"]->insert(seg);
    items[seg->name] = seg;
    segments[static_cast<std::size_t>(i - 1)] = seg;
    ph::BodyDef def;
    def.type = ph::BodyType::static_body;
    segment_bodies[static_cast<std::size_t>(i - 1)] = w.add_body(seg, def, fixtures);
  }

  // 5. The edge sensors, 100 units beyond the visible area, kept there (with the turn buttons
  // below) when the window takes another shape.
  window_edges::Objects by_edges;
  struct Edge {
    const char* name;
    double x, y, w, h;
  };
  for (const Edge& e : {Edge{"platform_top", b.cx, b.top - 100, 2 * b.W, 20}, Edge{"platform_bottom", b.cx, b.bottom + 100, 2 * b.W, 20},
                        Edge{"platform_left", b.left - 100, b.cy, 20, 2 * b.H},
                        Edge{"platform_right", b.right + 100, b.cy, 20, 2 * b.H}}) {
    auto r = std::make_shared<engine::display::Rect>(e.w, e.h);
    r->name = e.name;
    r->x = e.x;
    r->y = e.y;
    // The rectangle is there to carry a body. Being a sensor, it reports the sheep's arrival
    // without pushing it back.
    r->is_visible = false;
    r->props["tag"] = k.sensor_tag;
    layers["game"]->insert(r);
    items[e.name] = r;
    ph::BodyDef def;
    def.type = ph::BodyType::static_body;
    w.add_body(r, def, {ph::FixtureDef::box(e.w / 2, e.h / 2).sensor()});
    by_edges.moved.push_back(r);
  }

  // 6. The sheep, waiting at the centre.
  Json frames = Json::array();
  // Seventeen 50 by 50 frames stand in one column, 54 apart: the last starts at 2 + 54 * 16 = 866
  // and ends at 916, the sheet height given below.
  for (int f = 1; f <= 17; ++f) frames.push_back({{"x", 2}, {"y", 2 + 54 * (f - 1)}, {"width", 50}, {"height", 50}});
  auto sheet = engine::display::ImageSheet::make(mini.img("sheep"), Json{{"frames", frames}, {"sheetContentWidth", 52}, {"sheetContentHeight", 916}});
  sheep = std::make_shared<engine::display::Sprite>(sheet, Json{{"name", "walk"}, {"start", 1}, {"count", 17}, {"time", 425}});
  sheep->name = "sheep";
  sheep->x = ring_x;
  sheep->y = ring_y;
  sheep->rotation = -90;
  layers["game"]->insert(sheep);
  items["sheep"] = sheep;
  ph::BodyDef sheep_def;
  sheep_def.is_bullet = true;
  sheep_body = w.add_body(sheep, sheep_def, {ph::FixtureDef::circle(k.sheep_radius).with(k.sheep_density, 0, k.sheep_bounce)});
  if (sheep_body) {
    // A strong reference inside the body's callback would keep the game alive for as long as the
    // body holds it, and the game holds the body. The locked pointer also keeps the game alive
    // until the handler returns.
    std::weak_ptr<Node> self = weak_from_this();
    sheep_body->collision = [this, self](const ph::CollisionEvent& e) {
      if (auto alive = self.lock(); alive && !destroyed()) on_sheep_contact(e);
    };
  }

  // 7. The pet, at the orbit's first point, in its fur colour's sequences.
  int colour = 1;
  if (const Json* c = lib_stats::get_character_data("color"); c && c->is_number_integer()) colour = c->get<int>();
  Json sets = sprite_sheets_def::getCrossyPlayerSequences();
  // Without usable sequences the pet gets a single idle frame, so set_sequence("idle") below still
  // has a sequence to find.
  if (!sets.is_array() || sets.empty()) sets = Json::array({Json::array({{{"name", "idle"}, {"start", 1}, {"count", 1}}})});
  // Colours count from 1; one that has no sequence set falls back to the first.
  if (colour < 1 || colour > static_cast<int>(sets.size())) colour = 1;
  auto top_view = engine::display::ImageSheet::make("images/minigames/minigame_surf_race/character_top_top_view.png",
                                                    sprite_sheets_def::getTopViewData());
  dog = std::make_shared<engine::display::Sprite>(top_view, sets[static_cast<std::size_t>(colour - 1)]);
  dog->name = "dog";
  dog->set_sequence("idle");
  dog->play();
  dog->props["tag"] = k.pet_tag;
  layers["game"]->insert(dog);
  items["dog"] = dog;

  // 8. The orbit: 2 degrees a frame at 30 frames a second, 1 at 60.
  const int step = rt().fps() >= 60 ? 1 : 2;
  // This gives 180 points at 30 frames a second and 360 at 60, so one lap takes about six seconds
  // at either rate.
  for (int a = 0; a < 360; a += step) {
    const double r = a * kPi / 180;
    // Angle 0 is the leftmost point and 90 the top, so the orbit runs clockwise. The angle serves
    // as the heading too: at the leftmost point the pet moves up, which is rotation 0.
    path.push_back({ring_x - k.orbit_radius * std::cos(r), ring_y - k.orbit_radius * std::sin(r), static_cast<double>(a)});
  }
  dog->x = path[0].x;
  dog->y = path[0].y;
  ph::BodyDef dog_def;
  dog_def.type = ph::BodyType::static_body;
  dog_body = w.add_body(dog, dog_def, {ph::FixtureDef::box(8, 14, 0, -3).with(2000, 0.3, 0.95)});

  // The ring, the sheep and the pet stand about the view's middle, which moves on its own beside
  // a band when the window takes another shape: the bodies are placed in the world from their
  // owners, and the ring's centre and the orbit move with them.
  window_edges::Objects::List about_the_middle{bg, sheep, dog};
  about_the_middle.insert(about_the_middle.end(), segments.begin(), segments.end());
  window_edges::keep_at_middle(shared_from_this(), std::move(about_the_middle));
  minigame_scene::follow_view(shared_from_this(), b, [this](const auto& was, const auto& now) {
    const double dx = now.cx - was.cx, dy = now.cy - was.cy;
    ring_x += dx;
    ring_y += dy;
    // frame() places the pet from these points, so without this shift the next frame would put it
    // back on the old orbit.
    for (auto& p : path) p.x += dx, p.y += dy;
  });

  // 9. The sheep calls.
  schedule_sheep_call(true);

  // 10. The turn buttons, the left pair mirrored.
  const double inset = utils::get_safe_offset();
  // The safe inset counts only when it exceeds 10 and the view is wider than 480. An inset of 44
  // on a wide view puts the left button at b.left + 74; otherwise it sits at b.left + 40.
  const double margin = inset > 10 && b.W > 480 ? inset : 10;
  for (const char* side : {"left", "right"})
    for (const char* st : {"off", "on"}) {
      auto btn = std::make_shared<engine::display::Image>(std::string("images/minigames/ui_minigames/ui_rotate_") + st + ".png", 56, 56);
      btn->name = std::string("button_") + side + "_" + st;
      const bool left = std::string(side) == "left";
      btn->x = left ? b.left + 30 + margin : b.right - 30 - margin;
      btn->y = b.bottom - 40;
      if (left) btn->x_scale = -1;
      btn->is_visible = std::string(st) == "off";
      layers["interface"]->insert(btn);
      items[btn->name] = btn;
      by_edges.moved.push_back(btn);
    }
  // They stay in the view's lower corners when the window takes another shape.
  window_edges::keep(shared_from_this(), std::move(by_edges));

  // 11. The state starts as a new game.
  lives = 3;
  score = 0;
  level = 1;
  // The fallbacks keep build() from reading a first row that an empty table does not have.
  target_speed = t.levels.empty() ? 200 : t.levels[0].speed;
  turn_step = t.levels.empty() ? 5 : t.levels[0].rotate_speed;
  launched = paused = sheep_animating = pattern_shifted = false;
  pet_direction = 1;
  // Positions on the orbit count from 1 to path.size(); frame() subtracts one when it indexes.
  pet_index = 1;
  sheep->pause();
}

// Resizes the existing rectangles rather than making new ones, so their listeners and a held
// finger's focus stay in place. The centres lie at a quarter and three quarters of the width: in a
// view 480 wide starting at 0, at 120 and 360, each 240 wide.
void MinigameCirclePong::lay_out_halves() {
  const auto b = minigame_scene::screen_bounds();
  for (const char* side : {"left", "right"}) {
    auto it = items.find(std::string("touch_") + side);
    if (it == items.end()) continue;
    auto& area = *it->second;
    area.set_width(b.W / 2);
    area.set_height(b.H);
    area.x = b.left + (std::string(side) == "left" ? 1 : 3) * b.W / 4;
    area.y = (b.top + b.bottom) / 2;
  }
}

void MinigameCirclePong::add_touch_listeners() {
  // Removing first makes a repeated call harmless: otherwise the ids of the old listeners would be
  // overwritten and one touch would be handled twice.
  remove_touch_listeners();
  std::weak_ptr<Node> self = weak_from_this();
  int i = 0;
  for (const char* side : {"left", "right"}) {
    auto area = items[std::string("touch_") + side];
    const std::string s = side;
    touch_ids_[static_cast<std::size_t>(i++)] = area->add_touch_listener([this, self, s](const engine::TouchEvent& e) {
      auto alive = self.lock();
      if (!alive || destroyed()) return false;
      return on_touch(s, e);
    });
  }
}

// An id of 0 means that no listener is set. The sides are walked in the same order as when adding,
// since that order alone ties an id to its area.
void MinigameCirclePong::remove_touch_listeners() {
  int i = 0;
  for (const char* side : {"left", "right"}) {
    auto& id = touch_ids_[static_cast<std::size_t>(i++)];
    if (!id) continue;
    if (auto it = items.find(std::string("touch_") + side); it != items.end()) it->second->remove_touch_listener(id);
    id = 0;
  }
}

// The finger that began the touch owns the turning until it ends or is cancelled, and other
// fingers are ignored meanwhile. The first touch after a start, a lost life or a continue also
// launches the sheep, so the same press both launches and turns.
bool MinigameCirclePong::on_touch(const std::string& side, const engine::TouchEvent& e) {
  const Constants& k = tables().k;
  auto area = items["touch_" + side];
  if (e.phase == engine::TouchPhase::began) {
    if (focus_touch_ >= 0 && focus_touch_ != e.id) return true;  // one finger at a time
    area->set_focus(e.id);
    focus_touch_ = e.id;
    focus_side_ = side;
    if (!launched && sheep_body) {
      sheep_body->set_linear_velocity(0, k.launch_speed);
      launched = true;
      sheep_animating = true;
      sheep->play();
    }
    sound("shep_move_loop", k.move_channel, -1);
    cancel_timer("rotation");
    const double dir = side == "left" ? -1 : 1;
    // The timer repeats until stop_turning() cancels it, and any earlier one was cancelled above,
    // so two can never add up their turns.
    timers.set("rotation", lib_object::timers().after(
                               globals().frame_time, guard([this, dir](const engine::TimerEvent&) {
                                 for (auto& seg : segments) {
                                   // Each tick turns by half of turn_step: a step of 5 gives 2.5
                                   // degrees. The two checks below keep the angle in 0 to 360, for
                                   // example 359 + 2.5 becomes 1.5; one correction is enough while
                                   // a tick turns by less than 360.
                                   double r = seg->rotation + dir * turn_step * 0.5;
                                   if (r >= 360) r -= 360;
                                   if (r < 0) r += 360;
                                   seg->rotation = r;
                                 }
                               }),
                               0));
    show_buttons(side);
  } else if ((e.phase == engine::TouchPhase::ended || e.phase == engine::TouchPhase::cancelled) && e.id == focus_touch_) {
    stop_turning(e.id);
    show_buttons("");
  }
  return true;
}

// Ends the turning whether or not a finger is down. With -1, the value of focus_touch_ when nobody
// touches, the sound and the timer are still stopped but no focus is released.
void MinigameCirclePong::stop_turning(int touch_id) {
  sounds::stop(tables().k.move_channel);
  cancel_timer("rotation");
  if (touch_id >= 0 && !focus_side_.empty())
    if (auto it = items.find("touch_" + focus_side_); it != items.end()) it->second->release_focus(touch_id);
  focus_touch_ = -1;
  focus_side_.clear();
}

// An empty side matches neither half, so both pairs show their off image.
void MinigameCirclePong::show_buttons(const std::string& on_side) {
  for (const char* side : {"left", "right"}) {
    const bool on = on_side == side;
    items[std::string("button_") + side + "_on"]->is_visible = on;
    items[std::string("button_") + side + "_off"]->is_visible = !on;
  }
}

void MinigameCirclePong::on_sheep_contact(const ph::CollisionEvent& e) {
  // sheep_lost() clears launched, so a sheep that crosses two edge sensors near a corner loses one
  // life and not two.
  if (!launched || lives < 1) return;
  const Constants& k = tables().k;
  auto other = e.other_node;
  if (!other || !other->props.contains("tag")) return;
  const int tag = other->props["tag"].get<int>();
  if (e.phase == ph::Phase::began) {
    if (tag == k.sensor_tag) return sheep_lost();
    if (tag == k.pet_tag) return sound("shep_dog_0" + std::to_string(static_cast<int>(rnd(1, 3))));
    // has_collided stays set until the after_bounce timer runs, so touching two neighbouring
    // segments in one bounce gives one point.
    if (tag >= 1 && tag <= kSegments && !has_collided) scoring_bounce();
    return;
  }
  if (tag == k.pet_tag || (tag >= 1 && tag <= kSegments)) {
    if (!sheep_body) return;
    // Past the began phase the bounce has given the sheep its new velocity, which is corrected
    // here for the pet and the segments. The heading is passed only when a scoring bounce has set
    // one since the last reset; without it a sheep at a standstill is sent straight down.
    const auto v = regulated_velocity(sheep_body->linear_velocity(), target_speed,
                                      has_angle ? std::optional<double>(current_angle) : std::nullopt);
    sheep_body->set_linear_velocity(v.x, v.y);
  }
}

// Score and level change at once, while the sheep's direction and the ring follow in the timer. As
// level_step() runs first, the pattern applied there already belongs to the new level.
void MinigameCirclePong::scoring_bounce() {
  has_collided = true;
  sound("shep_bounce_0" + std::to_string(static_cast<int>(rnd(1, 5))));
  ++score;
  if (auto u = ui.lock()) u->set_score_text(score);
  // The heading it came in on: contacts arrive after the step has already bounced the sheep.
  const auto v = incoming_;
  // Adding 90 turns the mathematical angle into a heading with 0 pointing up: a sheep falling with
  // (0, 200) has an angle of 90 and so a heading of 180.
  current_angle = std::ceil(std::atan2(v.y, v.x) * 180 / kPi) + 90;
  has_angle = true;
  level_step();
  // Bodies are switched and the sheep re-aimed outside the step that reported the contact.
  cancel_timer("after_bounce");
  timers.set("after_bounce", lib_object::timers().after(1, guard([this](const engine::TimerEvent&) {
                                                          timers.erase("after_bounce");
                                                          has_collided = false;
                                                          const auto p = sheep_body ? sheep_body->position() : ph::Vec2{ring_x, ring_y};
                                                          // Only a sheep still within tweak_radius of the
                                                          // ring's centre is re-aimed; one farther out keeps
                                                          // the direction the bounce gave it.
                                                          if (std::hypot(p.x - ring_x, p.y - ring_y) < tables().k.tweak_radius)
                                                            direction_tweak();
                                                          apply_pattern();
                                                        })));
}

// Sends the sheep back the way it came, turned by a random number of degrees, at unchanged speed.
// A sheep that came in heading 180, straight down, with a draw of 10 leaves at 370 modulo 360 =
// 10, almost straight up.
void MinigameCirclePong::direction_tweak() {
  const Constants& k = tables().k;
  const int* range = score > k.tweak_score ? k.tweak_high : k.tweak_low;
  const double r = rnd(range[0], range[1]);
  const double h = std::fmod(current_angle + 180 + r, 360.0);
  const auto v = sheep_body->linear_velocity();
  const double speed = std::hypot(v.x, v.y);
  const double rad = h * kPi / 180;
  sheep_body->set_linear_velocity(speed * std::sin(rad), -speed * std::cos(rad));
  // The picture's rotation lags the heading by 270: a heading of 180 gives -90, the rotation the
  // sheep also has while it waits at the centre.
  sheep_body->set_rotation(h - 270);
}

// Meant to run once per scoring bounce, because ring_pattern() may flip pattern_shifted at each
// call. Image and body are switched together; a hidden segment with an active body would bounce
// the sheep off empty space.
void MinigameCirclePong::apply_pattern() {
  const Tables& t = tables();
  const Pattern p = ring_pattern(t, level, pattern_shifted);
  for (std::size_t i = 0; i < kSegments; ++i) {
    const bool on = p[i] == 1;
    segments[i]->is_visible = on;
    if (segment_bodies[i]) segment_bodies[i]->set_active(on);
  }
}

void MinigameCirclePong::level_step() {
  const Tables& t = tables();
  const int last = static_cast<int>(t.levels.size());
  const LevelRow& row = t.levels[static_cast<std::size_t>(level - 1)];
  // An exact match is enough because the score rises by one a bounce and this runs after each
  // rise, so no value is skipped. The speeds come from the row whose score was reached, read
  // before level moves on.
  if (score == static_cast<int>(row.score)) {
    turn_step = row.rotate_speed;
    target_speed = row.speed;
    if (level < last) ++level;
    if (auto u = ui.lock()) u->increase_game_level();
    mini.debug("level " + std::to_string(level));
  }
  // Set from the table and not added to the running value, so the bonus does not pile up with
  // every bounce on the last level.
  if (level == last) target_speed = t.levels.back().speed + t.k.last_level_speed_bonus;
}

// Takes the sheep out of play and stops input until the delay is over. Score, level, speeds and
// the ring's current gaps are left alone, so the next life goes on from the same state.
void MinigameCirclePong::sheep_lost() {
  const Constants& k = tables().k;
  sound("shep_dog_0" + std::to_string(static_cast<int>(rnd(1, 3))));
  launched = false;
  sheep_animating = false;
  remove_touch_listeners();
  // The listeners are gone by now, so the end of a touch still held would not reach on_touch();
  // the loop sound, the timer and the focus have to be ended here.
  stop_turning(focus_touch_);
  sheep->pause();
  show_buttons("");
  sheep->is_visible = false;
  if (sheep_body) sheep_body->set_linear_velocity(0, 0);
  has_collided = false;
  current_angle = 0;
  has_angle = false;
  // The interface is given the count before the loss: losing the first of three lives passes 3.
  if (auto u = ui.lock()) u->decrease_lives(lives);
  --lives;
  if (lives > 0) {
    timers.set("life_lost_delay", lib_object::timers().after(k.lost_delay, guard([this](const engine::TimerEvent&) {
                                                               timers.erase("life_lost_delay");
                                                               // The sheep goes back to the centre before touches
                                                               // are accepted again, since a touch launches it from
                                                               // wherever it stands. The pet then runs the other
                                                               // way round, which happens after each life lost
                                                               // except the last.
                                                               reset_sheep();
                                                               add_touch_listeners();
                                                               pet_direction = -pet_direction;
                                                             })));
  } else {
    death_callback();
  }
}

// Sets body and picture separately, so the sheep is back at the centre in its starting pose even
// when there is no body. It does not launch; the next touch does that.
void MinigameCirclePong::reset_sheep() {
  if (sheep_body) {
    sheep_body->set_linear_velocity(0, 0);
    sheep_body->set_position(ring_x, ring_y);
    sheep_body->set_rotation(-90);
  }
  sheep->x = ring_x;
  sheep->y = ring_y;
  sheep->rotation = -90;
  sheep->is_visible = true;
  sheep->set_sequence("walk");
  sheep->set_frame(1);
}

// Each call plays once and then schedules the next with a fresh wait, so the intervals vary: 2000
// to 5000 for the first, 5000 to 10000 after that.
void MinigameCirclePong::schedule_sheep_call(bool first) {
  const double wait = first ? rnd(2000, 5000) : rnd(5000, 10000);
  timers.set("sheep_sound", lib_object::timers().after(wait, guard([this](const engine::TimerEvent&) {
                                                         sound("shep_bee_0" + std::to_string(static_cast<int>(rnd(1, 2))));
                                                         schedule_sheep_call(false);
                                                       })));
}

// Makes a cloud beyond the upper right corner that drifts down and left along the view's diagonal.
// The velocity is stored in the object's data, where frame() reads it.
lib_object::ObjectPtr MinigameCirclePong::new_cloud(int index, bool pre_advanced) {
  const auto b = minigame_scene::screen_bounds();
  struct Look {
    int n;
    double w, h;
  };
  static constexpr Look looks[] = {{1, 129, 70}, {2, 60, 35}, {3, 64, 31}, {4, 61, 39}, {5, 46, 34}};
  const Look& look = looks[static_cast<std::size_t>(rnd(1, 5)) - 1];
  auto cloud = lib_object::new_object();
  cloud->name = "cloud_" + std::to_string(index);
  const std::string file = "images/minigames/minigame_ludo/cloud" + std::to_string(look.n) + ".png";
  auto shadow = std::make_shared<engine::display::Image>(file, look.w, look.h);
  shadow->name = "shadow";
  shadow->tint = {0, 0, 0, 1};
  shadow->blend = engine::display::BlendMode::multiply;
  shadow->alpha = 0.2;
  shadow->x = -0.35 * look.w;
  shadow->y = 0.3 * look.h;
  // Inserted before the cloud's own picture, so the shadow is drawn beneath it.
  cloud->insert(shadow);
  cloud->items["shadow"] = shadow;
  auto img = std::make_shared<engine::display::Image>(file, look.w, look.h);
  img->name = "cloud";
  cloud->insert(img);
  cloud->items["cloud"] = img;
  if (rnd(1, 2) == 1) {
    cloud->x = b.right + rnd(100, 150);
    cloud->y = b.top + rnd(-100, 200);
  } else {
    cloud->x = b.right + rnd(-225, 100);
    cloud->y = b.top - rnd(100, 150);
  }
  // This is 0.125 to 0.25 units a frame, halved at 60 frames a second so that the clouds cover the
  // same distance per second at both rates.
  double k = 2.5 * rnd(50, 100) / 1000;
  if (rt().fps() >= 60) k /= 2;
  double alpha = std::atan2(b.top - b.bottom, b.right - b.left) * 180 / kPi;
  if (alpha < 0) alpha += 360;
  // alpha points from the lower left to the upper right corner, and the minus signs reverse it.
  // For a 480 by 320 view it is about 326.3 degrees, giving roughly (-0.83k, 0.55k), left and
  // down, and a rotation of -33.7.
  const double vx = -k * std::cos(alpha * kPi / 180), vy = -k * std::sin(alpha * kPi / 180);
  cloud->rotation = alpha - 360;
  cloud->data["index"] = index;
  cloud->data["velocity_x"] = vx;
  cloud->data["velocity_y"] = vy;
  // The first clouds are moved on by 500 to 1500 frames of travel, so that they do not all start
  // out near the corner.
  if (pre_advanced) {
    const double frames = rnd(500, 1500);
    cloud->x += vx * frames;
    cloud->y += vy * frames;
  }
  if (cloud_group_) cloud_group_->insert(cloud);
  return cloud;
}

void MinigameCirclePong::listen_frames(bool on) {
  minigame_scene::listen_frame(*this, frame_listener_, on, [this](const engine::FrameInfo&) {
    if (!paused) frame();
  });
}

void MinigameCirclePong::frame() {
  // Kept for scoring_bounce(), which needs the velocity from before the bounce; by the time a
  // contact is reported the body already has the new one.
  if (sheep_body) incoming_ = sheep_body->linear_velocity();
  const int n = static_cast<int>(path.size());
  if (pet_index >= 1 && pet_index <= n && dog) {
    const PathPoint& p = path[static_cast<std::size_t>(pet_index - 1)];
    dog->x = p.x;
    dog->y = p.y;
    dog->rotation = p.heading + (pet_direction == -1 ? 180 : 0);
    // From double_pet_speed_level on the pet skips every other point. The index may step past
    // either end; the next frame then leaves the pet where it is and sets the index to the
    // opposite end. With 360 points, 361 becomes 1 when running forwards, and 0 becomes 360 when
    // running backwards.
    pet_index += pet_direction * (level >= tables().k.double_pet_speed_level ? 2 : 1);
  } else {
    pet_index = pet_direction > 0 ? 1 : n;
  }
  const auto b = minigame_scene::screen_bounds();
  for (auto& c : clouds) {
    c->x += c->data.value("velocity_x", 0.0);
    c->y += c->data.value("velocity_y", 0.0);
    if (c->x <= b.left - 100 || c->y > b.bottom + 100) {
      // The index is read before the cloud is destroyed. The new cloud takes the same slot in the
      // list, so the number of clouds stays constant.
      const int index = c->data.value("index", 1);
      c->destroy();
      c = new_cloud(index, false);
    }
  }
}

void MinigameCirclePong::pause_callback() {
  mini.toggle_pause(*this, paused, {.world = true, .listen = [this](bool on) { listen_frames(on); }});
  // A sheep that has not been launched must not start its walk when the game resumes, so it is
  // held again here.
  if (!paused && !sheep_animating) sheep->pause();
}

void MinigameCirclePong::death_callback() {
  minigame_scene::end_after(*this, "show_over", tables().k.death_delay);
}

// Acts only when no lives are left, so a repeated call cannot add a second one. Play goes on with
// one life and the score, level, speeds and ring as they were, and the sheep waits at the centre
// for a touch.
void MinigameCirclePong::continue_callback() {
  if (lives >= 1) return;
  lives = 1;
  if (paused) pause_callback();
  launched = false;
  has_collided = false;
  current_angle = 0;
  has_angle = false;
  reset_sheep();
  add_touch_listeners();
  listen_frames(true);
}

// Can be called again without effect. The touch listeners are removed before the base class tears
// the object down, because they are found through items; the body references are dropped last.
void MinigameCirclePong::destroy() {
  if (destroyed()) return;
  listen_frames(false);
  remove_touch_listeners();
  sounds::stop(tables().k.move_channel);
  clouds.clear();
  LibObject::destroy();
  sheep_body.reset();
  dog_body.reset();
  segment_bodies = {};
}

// The game must be owned by a shared pointer before create() runs, so use this rather than
// constructing one directly.
MinigameCirclePongPtr new_minigame_circle_pong() {
  auto g = std::make_shared<MinigameCirclePong>();
  g->create();
  return g;
}

// ---- the scene ----

void register_scene(engine::scene::SceneManager& composer) {
  // The scene's row runs the physics world without gravity from create to destroy.
  composer.register_scene(kScene, [] {
    // The game and the table error are passed as functions, so they are evaluated when the scene
    // calls them.
    return std::make_shared<minigame_scene::SimpleGameScene<MinigameCirclePong>>(
        "shep_bg_music", [] { return new_minigame_circle_pong(); }, [] { return tables().error; }, kPrefix);
  });
}

}  // namespace game::minigame_circle_pong
