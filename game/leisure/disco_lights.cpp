/*
 * Drives the lights of a disco room: floor, wall glows, console meters, light wall and reflector
 * beams. Colours come from a palette read once from the data table; most lamps step through it by
 * an index that starts at 1 and wraps. Floor, wall and beams keep themselves going, as the end of
 * one change starts the next, and stopping replaces or cancels the pending change in its slot or
 * timer. The console instead waits for "beat" messages on the bus.
 */
#include "game/leisure/disco_lights.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"

namespace game::disco_lights {

using engine::display::Image;
using engine::display::NodePtr;
using Json = nlohmann::json;

namespace {

const std::string kArt = "images/interiors/disco/";

// Returns a reference, so the fallback is static: it must outlive the call. A missing or malformed
// section reads as an empty object, and callers then use their defaults.
const Json& lights_table() {
  static const Json empty = Json::object();
  const Json& t = data_table("data/leisure/disco.json", "HOME_DISCO");
  auto it = t.is_object() ? t.find("lights") : t.end();
  return it != t.end() && it->is_object() ? *it : empty;
}

// Anything that is not an array of at least three values becomes white.
Color colour_of(const Json& rgb) {
  if (!rgb.is_array() || rgb.size() < 3) return Color{1, 1, 1, 1};
  auto k = utils::rgb2kel(rgb);
  return Color{float(k[0]), float(k[1]), float(k[2]), 1};
}

// Inserts at once, so the order of calls decides the order of the pictures in the parent.
std::shared_ptr<Image> image(const std::string& file, double w, double h, engine::display::Group& parent, double x = 0,
                             double y = 0, const std::string& name = {}) {
  auto i = std::make_shared<Image>(kArt + file, w, h);
  i->x = x;
  i->y = y;
  i->name = name;
  parent.insert(i);
  return i;
}

// A fixed colour wins over an index. Indexes count from 1, so index 1 reads pal[0]; an index
// outside the palette, or a paint with neither, gives white.
Color paint_colour(const Paint& p) {
  if (p.colour) return *p.colour;
  const auto& pal = palette();
  if (p.index && *p.index >= 1 && std::size_t(*p.index) <= pal.size()) return pal[std::size_t(*p.index - 1)];
  return Color{1, 1, 1, 1};
}

engine::tween::Params tween_params(double ms, const char* easing, double delay = 0) {
  engine::tween::Params p(ms, easing);
  p.delay = delay;
  return p;
}

int random_int(int a, int b) { return int(rt().random()(a, b)); }

}  // namespace

// Built on first use and kept, so later changes to the table are not seen. It is never empty,
// which makes index 1 valid at all times.
const std::vector<Color>& palette() {
  static const std::vector<Color> p = [] {
    std::vector<Color> out;
    for (const Json& c : lights_table().value("palette", Json::array())) out.push_back(colour_of(c));
    if (out.empty()) {
      engine::log::always("DISCO", "the light palette is missing; the lights stay white");
      out.push_back(Color{1, 1, 1, 1});
    }
    return out;
  }();
  return p;
}

Color off_colour() { return colour_of(lights_table().value("off_colour", Json::array({50, 13, 94}))); }

// With four colours: none gives 1, 3 gives 4, and 4 gives 1 again. An index outside the palette
// also starts over at 1.
int next_index(std::optional<int> current) {
  const int n = int(palette().size());
  return !current || *current >= n || *current < 1 ? 1 : *current + 1;
}

double step_ms() { return utils::number_field(lights_table(), "step_ms", 150); }

// Built once and never empty, so callers may pick a pattern from 1 to size() without checking.
const std::vector<WavePattern>& wave_patterns() {
  static const std::vector<WavePattern> p = [] {
    std::vector<WavePattern> out;
    for (const Json& row : lights_table().value("wave_patterns", Json::array())) {
      WavePattern w;
      w.name = row.value("name", std::string());
      const Json steps = row.value("steps", Json::array());
      // A row is taken only as a full 6 by 6 table; the first bad line clears ok and ends both
      // loops.
      bool ok = steps.is_array() && steps.size() == 6;
      for (int r = 0; ok && r < 6; ++r) {
        ok = steps[std::size_t(r)].is_array() && steps[std::size_t(r)].size() == 6;
        for (int c = 0; ok && c < 6; ++c) w.steps[r][c] = steps[std::size_t(r)][std::size_t(c)].get<int>();
      }
      const Json next = row.value("next", Json::array());
      if (next.is_array() && next.size() == 2) {
        // Clamped to the grid, so some lamp always matches and hands on to the next wave. Without
        // a valid pair the struct's own values stay.
        w.next_r = std::clamp(next[0].get<int>(), 1, 6);
        w.next_c = std::clamp(next[1].get<int>(), 1, 6);
      }
      if (ok) out.push_back(w);
      else engine::log::always("DISCO", "a light wave without its 6 by 6 steps is left out: " + w.name);
    }
    if (out.empty()) {
      WavePattern w;  // one plain wave, so the wall still changes colour
      w.name = "all";
      out.push_back(w);
    }
    return out;
  }();
  return p;
}

// Fades red, green and blue and leaves the alpha alone. Without time and delay the tint is set at
// once and done runs before this returns; otherwise done runs when the tween ends.
void tint_to(const lib_object::ObjectPtr& owner, const std::string& slot, const NodePtr& node, Color c, double time,
             double delay, std::function<void()> done) {
  owner->cancel_transition(slot);
  if (time <= 0 && delay <= 0) {
    node->tint = Color{c.r, c.g, c.b, node->tint.a};
    if (done) done();
    return;
  }
  engine::tween::FieldTarget target;
  std::weak_ptr<engine::display::Node> w = node;
  // Builds the getter and setter for one channel, picked by a member pointer. Both hold the node
  // weakly: once it is gone, reads give 0 and writes do nothing.
  auto field = [w](float Color::*channel, float to) {
    return engine::tween::Field{[w, channel] {
                                  auto n = w.lock();
                                  return n ? double(n->tint.*channel) : 0.0;
                                },
                                [w, channel](double v) {
                                  if (auto n = w.lock()) n->tint.*channel = float(v);
                                },
                                double(to)};
  };
  // Moved in one by one: a braced list would copy each field's two functions again.
  target.fields.reserve(3);
  target.fields.push_back(field(&Color::r, c.r));
  target.fields.push_back(field(&Color::g, c.g));
  target.fields.push_back(field(&Color::b, c.b));
  target.key = node.get();
  target.owner = std::weak_ptr<const void>(node);
  auto p = tween_params(time, "inSine", delay);
  if (done) p.on_complete = owner->guard([done] { done(); });
  owner->transitions.set(slot, lib_object::tweens().to(std::move(target), p));
}

// ---- floor ----

namespace {
const char* const kFloorImages[3] = {"lights_color", "lights_gradient", "lights_circle"};
}

FloorLights::FloorLights() {
  name = "floor_lights";
  auto color = image("disco_floor_color.png", 580, 150, *this, 0, 0, "lights_color");
  auto gradient = image("disco_floor_gradient.png", 580, 150, *this, 0, 0, "lights_gradient");
  for (auto& i : {color, gradient}) {
    // Corners 2 and 3 are shifted by 300 in opposite directions, so the 580 wide picture is no
    // longer a rectangle.
    i->anchor_y = 1;
    i->path.x2 = -300;
    i->path.x3 = 300;
  }
  auto circle = image("disco_floor_gradient_center.png", 1160, 150, *this, 20, -80, "lights_circle");
  items["lights_color"] = color;
  items["lights_gradient"] = gradient;
  items["lights_circle"] = circle;
  // Must be the instant form: fading goes through set_color, whose shared_from_this has no owner
  // to find while the constructor runs.
  turn_off(false);
}

// Only works out the next index; set_color is what records it.
Paint FloorLights::next_color(const std::string& img) {
  auto it = curr_col_id.find(img);
  return Paint{next_index(it == curr_col_id.end() ? std::nullopt : std::optional<int>(it->second)), std::nullopt};
}

// Changes one picture and, unless stopped, calls itself with the next palette colour when the
// change ends. Each picture's name is also its slot, so the three run independently. An unknown
// name does nothing, and done is not called.
void FloorLights::set_color(const std::string& img, std::optional<Paint> paint, double delay, std::function<void()> done,
                            double time) {
  auto it = items.find(img);
  if (it == items.end()) return;
  const Paint p = paint ? *paint : next_color(img);
  // The off colour has no index, so it leaves the count alone and the next start goes on from the
  // last palette colour.
  if (p.index) curr_col_id[img] = *p.index;
  auto self = std::static_pointer_cast<FloorLights>(shared_from_this());
  std::weak_ptr<FloorLights> weak = self;
  // done goes first, and stopped is read after it, so a stop inside done also ends the chain. The
  // follow-up has no delay and keeps the same time.
  tint_to(self, img, it->second, paint_colour(p), time, delay, [weak, img, done, time] {
    if (done) done();
    auto s = weak.lock();
    if (s && !s->stopped) s->set_color(img, std::nullopt, 0, nullptr, time);
  });
}

void FloorLights::start(bool on) {
  if (!on) {
    turn_off(true);
    is_on = false;
    return;
  }
  stopped = false;
  is_on = true;
  std::weak_ptr<FloorLights> weak = std::static_pointer_cast<FloorLights>(shared_from_this());
  // The pictures join one after another, each started by the first change of the one before. The
  // gradient changes from 100 to 250 ms, the colour from 600 to 750 and the circle from 1200 to
  // 1350, while those already started keep cycling.
  set_color("lights_gradient", std::nullopt, 100, [weak] {
    auto s = weak.lock();
    if (!s) return;
    s->set_color("lights_color", std::nullopt, 350, [weak] {
      if (auto t = weak.lock()) t->set_color("lights_circle", std::nullopt, 450, nullptr, 150);
    }, 150);
  }, 150);
}

void FloorLights::turn_off(bool fade) {
  // Set before the fades begin, because their completions read it; otherwise each picture would go
  // back to the palette after turning off.
  stopped = true;
  const Paint off{std::nullopt, off_colour()};
  if (!fade) {
    for (const char* n : kFloorImages) {
      cancel_transition(n);
      auto it = items.find(n);
      if (it != items.end()) it->second->tint = Color{off.colour->r, off.colour->g, off.colour->b, 1};
    }
    return;
  }
  // Each fade cancels the running change in its picture's slot. They end after 1000, 1250 and 1500
  // ms.
  set_color("lights_gradient", off, 0, nullptr, 1000);
  set_color("lights_color", off, 250, nullptr, 1000);
  set_color("lights_circle", off, 500, nullptr, 1000);
}

std::shared_ptr<FloorLights> add_floor_light_functions(lib_object::LibObject& floor) {
  auto lights = std::make_shared<FloorLights>();
  // The lights go in at position 0 of the floor and are also filed in items, where they can be
  // found by name.
  floor.insert(0, lights);
  floor.items["floor_lights"] = lights;
  return lights;
}

// ---- walls ----

void add_wall_glow_functions(lib_object::LibObject& wall, const Json& extras) {
  // Uses the wall's front layer if it has one, so calling this does not add a second.
  auto front = wall.layers.count("front") ? wall.layers["front"] : wall.add_layer("front");
  front->name = "front";
  // The glows lean on the side walls, their outer edges on the room's sides.
  auto r = image("disco_wall_glow_r.png", 332, 227, *front, 415 - 166 + 40, 90, "glow_r");
  // Mirrors the right glow: -415 + 166 - 40 is -289, half the picture's width in from the side,
  // then 40 back out.
  auto l = image("disco_wall_glow_l.png", 332, 227, *front, -415 + 166 - 40, 90, "glow_l");
  r->blend = l->blend = engine::display::BlendMode::add;
  wall.items["glow_r"] = r;
  wall.items["glow_l"] = l;
  // The extras may be the row itself or a list whose first entry is the row. Anything else adds no
  // ceiling pieces.
  const Json& row = extras.is_array() && !extras.empty() ? extras[0] : extras;
  for (const char* side : {"ceiling_left", "ceiling_right"}) {
    if (!row.is_object() || !row.contains(side)) continue;
    const Json& e = row[side];
    auto i = std::make_shared<Image>(e.value("image", std::string()), utils::number_field(e, "width", 200),
                                     utils::number_field(e, "height", 40));
    const bool left = std::string(side) == "ceiling_left";
    // Each piece is anchored at its outer edge and placed on the room's side, so a wider picture
    // grows inwards.
    i->anchor_x = left ? 0 : 1;
    i->anchor_y = 0;
    i->x = left ? -415 : 415;
    i->y = 0;
    i->name = side;
    front->insert(i);
    wall.items[side] = i;
  }
}

// ---- console ----

EqMeter::EqMeter()
    : Sprite(engine::display::ImageSheet::make(kArt + "equalizer_e.png", [] {
               Json frames = Json::array();
               // Ten frames stand in one column, 53 apart: y runs from 2 to 479, and 479 + 49
               // gives the sheet's height of 528.
               for (int f = 1; f <= 10; ++f) frames.push_back({{"x", 2}, {"y", 2 + 53 * (f - 1)}, {"width", 29}, {"height", 49}});
               return Json{{"frames", frames}, {"sheetContentWidth", 31}, {"sheetContentHeight", 528}};
             }()),
             [] {
               Json seqs = Json::array();
               for (int n = 0; n <= 9; ++n) {
                 Json frames = Json::array();
                 // Sequence n counts down from frame n + 1 to frame 1. Sequence "3" shows 4, 3, 2,
                 // 1 with a time of 200, and all of them end on the frame that "0" shows at rest.
                 for (int f = n + 1; f >= 1; --f) frames.push_back(f);
                 seqs.push_back({{"name", std::to_string(n)}, {"frames", frames}, {"time", 50 * (n + 1)}, {"loopCount", 1}});
               }
               return seqs;
             }()) {
  anchor_y = 1;
  set_width(29);
  set_height(49);
  set_sequence("0");
}

void EqMeter::bounce(bool on) {
  if (!on) {
    set_sequence("0");
    return;
  }
  // Picks one of the longer sequences, so each meter jumps high and by its own amount, then runs
  // down once.
  set_sequence(std::to_string(random_int(5, 9)));
  play();
}

void EqMeter::start_play(bool on) { bounce(on); }

// Places four meters at x -72, -44, -16 and 12. A desk without a microphone or shadow is allowed:
// the pointer stays empty and bounce_mic skips that part.
DjConsole::DjConsole(lib_object::LibObject& desk) {
  name = "meters";
  for (int k = 0; k < 4; ++k) {
    auto m = std::make_shared<EqMeter>();
    m->x = -72 + 28 * k;
    m->y = -60;
    m->name = "meter_" + std::to_string(k + 1);
    insert(m);
    meters.push_back(m);
  }
  if (auto it = desk.items.find("mic"); it != desk.items.end()) mic_ = it->second;
  if (auto it = desk.items.find("mic_shadow"); it != desk.items.end()) shadow_ = it->second;
}

// A console dropped without its destroy leaves a listener that finds nothing and does nothing.
DjConsole::~DjConsole() = default;

// Repeated calls with the same value add no second listener and remove nothing twice. The listener
// holds the console weakly, so the bus does not keep it alive.
void DjConsole::start(bool on) {
  if (on && !listener_) {
    std::weak_ptr<engine::display::Node> w = weak_from_this();
    listener_ = rt().bus().add("beat", [w](Json&) {
      if (auto s = std::static_pointer_cast<DjConsole>(w.lock())) s->beat();
    });
  } else if (!on && listener_) {
    rt().bus().remove(listener_);
    listener_ = 0;
  }
  is_on = is_playing = on;
}

void DjConsole::beat() {
  if (!is_on) return;
  for (auto& m : meters) m->bounce(true);
  bounce_mic();
}

// Affects the meters only: the listener and is_on stay as they are, so a console that is on
// bounces again at the next beat.
void DjConsole::start_play(bool on) {
  is_playing = on;
  for (auto& m : meters) m->start_play(on);
}

void DjConsole::bounce_mic() {
  auto mic = mic_.lock();
  auto shadow = shadow_.lock();
  auto& tw = lib_object::tweens();
  if (mic) {
    // The rest height is stored at the first bounce. Reading it each time would go wrong when a
    // beat lands during a bounce: a microphone at rest at 100 and caught at 97 would settle there
    // and creep upwards.
    if (!mic_y) mic_y = mic->y;
    cancel_transition("mic");
    std::weak_ptr<engine::display::Node> wm = mic;
    const double rest = *mic_y;
    auto p = tween_params(50, "outSine");
    p.on_complete = guard([this, wm, rest] {
      if (auto m = wm.lock()) transitions.set("mic", lib_object::tweens().to(m, {{"y", rest}, {"yScale", 1}}, tween_params(250, "outBounce")));
    });
    // Up by 3 and stretched in 50 ms, then back to rest in 250 ms by the completion above, in the
    // same slot.
    transitions.set("mic", tw.to(mic, {{"y", rest - 3}, {"yScale", 1.1}}, p));
  }
  if (shadow) {
    cancel_transition("mic_shadow");
    std::weak_ptr<engine::display::Node> ws = shadow;
    auto p = tween_params(50, "outSine");
    p.on_complete = guard([this, ws] {
      if (auto s = ws.lock())
        transitions.set("mic_shadow", lib_object::tweens().to(s, {{"xScale", 1}, {"yScale", 1}}, tween_params(250, "outBounce")));
    });
    // The shadow shrinks as the microphone rises, then returns to a scale of 1, not to a stored
    // one.
    transitions.set("mic_shadow", tw.to(shadow, {{"xScale", 0.8}, {"yScale", 0.8}}, p));
  }
}

void DjConsole::destroy() {
  // Takes the listener off the bus before the base class tears the object down.
  start(false);
  LibObject::destroy();
}

std::shared_ptr<DjConsole> add_dj_desk_functions(lib_object::LibObject& desk) {
  auto c = std::make_shared<DjConsole>(desk);
  auto layer = desk.add_layer("meters");
  layer->insert(c);
  desk.items["meters"] = c;
  return c;
}

// ---- light wall ----

namespace {
// The wall is 211.25 wide, six lamps to a row, so a cell is about 35.2. Half the wall, 105.625, is
// the edge used for the glowing frame.
constexpr double kCell = 211.25 / 6;
}

// Two copies of one picture: the lower keeps the off colour, and only the upper is repainted
// later. The index and the tint both start at 2 and must agree.
WallLight::WallLight(double size) {
  auto base = image("disco_dj_light_back.png", size, size, *this);
  base->tint = off_colour();
  light = image("disco_dj_light_back.png", size, size, *this);
  curr_col_id = 2;
  light->tint = paint_colour(Paint{2, std::nullopt});
}

// A lamp has at most one pending change: a new call drops the waiting one together with its done.
// Without delay the colour is set and done runs before this returns.
void WallLight::set_color(Paint paint, double delay, std::function<void()> done) {
  cancel_timer("set_color");
  auto apply = guard([this, paint, done] {
    if (paint.index) curr_col_id = paint.index;
    const Color c = paint_colour(paint);
    light->tint = Color{c.r, c.g, c.b, 1};
    if (done) done();
  });
  if (delay <= 0) {
    apply();
    return;
  }
  timers.set("set_color", lib_object::timers().after(delay, [apply](const engine::TimerEvent&) { apply(); }));
}

LightWall::LightWall() {
  name = "light_wall";
  auto back = add_layer("back");
  auto front = add_layer("front");
  auto grid = add_layer("grid");
  // The glowing frame around the lamps.
  auto corner_l = image("disco_dj_glow_angle.png", 50, 50, *back, -105.625 - 25, 25);
  auto corner_r = image("disco_dj_glow_angle.png", 50, 50, *back, 105.625 + 25, 25);
  corner_r->x_scale = -1;
  auto bottom = image("disco_dj_glow_side.png", 50, 156, *back, 0, 25);
  bottom->rotation = 90;
  auto side_l = image("disco_dj_glow_side.png", 50, 186, *back, -105.625 - 25, -93);
  side_l->rotation = 180;
  image("disco_dj_glow_side.png", 50, 186, *back, 105.625 + 25, -93);
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= 6; ++c) {
      auto cell = std::make_shared<WallLight>(kCell);
      // The origin is the middle of the bottom edge. Columns run from x -88.0 to 88.0, and row 1
      // is the lowest, at y -17.6, with row 6 at -193.6.
      cell->x = (c - 3.5) * kCell;
      cell->y = -(r - 0.5) * kCell;
      cell->name = "light_" + std::to_string(r) + "_" + std::to_string(c);
      front->insert(cell);
      // The name, row first and then column, is the key that cell() builds to find the lamp.
      items[cell->name] = cell;
    }
  auto overlay = std::make_shared<engine::display::Rect>(210, 210);
  overlay->anchor_y = 1;
  overlay->image_fill = engine::display::ImageFill{kArt + "disco_dj_light_front.png", true, 1.0 / 18, 1.0 / 18, 0.5, 0.5, 0};
  overlay->set_effect("filter.colorChannelOffset");
  overlay->set_number("effect.xTexels", 1);
  overlay->set_number("effect.yTexels", 1);
  overlay->name = "grid";
  grid->insert(overlay);
}

std::shared_ptr<WallLight> LightWall::cell(int r, int c) const {
  auto it = items.find("light_" + std::to_string(r) + "_" + std::to_string(c));
  return it == items.end() ? nullptr : std::static_pointer_cast<WallLight>(it->second);
}

Paint LightWall::next_color() { return Paint{next_index(curr_col_id), std::nullopt}; }

void LightWall::waterfall(std::optional<Paint> paint, std::optional<int> pattern) {
  if (stopped) return;
  const Paint p = paint ? *paint : next_color();
  const int n = int(wave_patterns().size());
  // A pattern outside 1 to n counts as none, and one is drawn at random.
  const int pat = pattern && *pattern >= 1 && *pattern <= n ? *pattern : random_int(1, n);
  // Passes on the caller's pattern beside the chosen one: a fixed pattern repeats wave after wave,
  // while none means a new draw for each wave.
  wave(p, pat, pattern, false);
}

// Sends one colour over the wall by giving each lamp its own delay. The pattern must lie between 1
// and the number of patterns, as it is used to index without a check.
void LightWall::wave(Paint paint, int pattern, std::optional<int> pattern_arg, bool last_wave) {
  if (paint.index) curr_col_id = paint.index;
  const WavePattern& w = wave_patterns()[std::size_t(pattern - 1)];
  std::weak_ptr<LightWall> weak = std::static_pointer_cast<LightWall>(shared_from_this());
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= 6; ++c) {
      auto l = cell(r, c);
      if (!l) continue;
      std::function<void()> done;
      // Just one lamp of the pattern starts the next wave, at the moment it changes colour. Lamps
      // with a later step are then still waiting, and the new wave replaces their change.
      if (!last_wave && r == w.next_r && c == w.next_c)
        done = [weak, pattern_arg] {
          if (auto s = weak.lock()) s->waterfall(std::nullopt, pattern_arg);
        };
      // A step of 3 at 150 ms per step changes the lamp after 450 ms.
      l->set_color(paint, w.steps[r - 1][c - 1] * step_ms(), done);
    }
}

void LightWall::start(bool on) {
  is_on = on;
  if (on) {
    stopped = false;
    waterfall(std::nullopt, std::nullopt);
    return;
  }
  // A wall that is already off, or still fading, does not send the last wave again.
  if (stopped) return;
  // One last wave in the off colour; it replaces every pending change and starts nothing.
  stopped = true;
  // Pattern 10 if there are that many, else the last one: with four patterns it is 4.
  const int snake = std::min<int>(10, int(wave_patterns().size()));
  wave(Paint{std::nullopt, off_colour()}, snake, std::nullopt, true);
}

std::shared_ptr<LightWall> new_light_wall() { return std::make_shared<LightWall>(); }

// ---- reflectors ----

double beam_scale(double angle, double light_height, double beam_length) {
  // Lengthens the beam so that its end reaches the same height at any tilt. For 60 degrees, height
  // 200 and length 100, the result is 200 / 0.5 / 100 = 4. Holding the angle within 89 degrees
  // keeps the cosine above zero, and the result stays between 0.01 and 10.
  const double a = std::clamp(angle, -89.0, 89.0) * M_PI / 180;
  if (beam_length <= 0) return 10;
  return std::clamp(light_height / std::cos(a) / beam_length, 0.01, 10.0);
}

LightBeam::LightBeam(BeamParams p) : params_(p) {
  const int n = std::max(1, p.beams_cnt);
  for (int i = 1; i <= n; ++i) {
    auto b = image("disco_light_beam.png", 28.5, 169, *this, 0, 0, "beam_" + std::to_string(i));
    b->anchor_y = 0;
    b->blend = engine::display::BlendMode::add;
    // Spreads the beams from min_r in steps of the span divided by n, so the last stops short of
    // the far end: three beams over -30 to 30 stand at -30, -10 and 10.
    b->rotation = std::clamp(p.min_r + (i - 1) * std::abs(p.max_r - p.min_r) / n, -89.0, 89.0);
    items[b->name] = b;
    beams.push_back(BeamState{b, std::nullopt});
    // Must follow the push_back, because set_color ignores an index beyond the beams already
    // listed.
    set_color(i, Paint{p.color_id ? *p.color_id : random_int(1, int(palette().size())), std::nullopt});
  }
}

// Counts beams from 1. Without a paint the beam takes the next palette colour after its own last
// one.
void LightBeam::set_color(int i, std::optional<Paint> paint) {
  if (i < 1 || std::size_t(i) > beams.size()) return;
  auto& b = beams[std::size_t(i - 1)];
  const Paint p = paint ? *paint : Paint{next_index(b.curr_col_id), std::nullopt};
  if (p.index) b.curr_col_id = p.index;
  const Color c = paint_colour(p);
  b.image->tint = c;
  // The alpha is copied too: palette colours have 1 and show the beam, while the off paint has 0
  // and hides it.
  b.image->alpha = c.a;
}

// Swings one beam to a random angle and, when it arrives, calls itself for the next swing.
// Cancelling the slot ends the chain, which is all that on = false does here.
void LightBeam::move_beam(int i, bool on) {
  if (i < 1 || std::size_t(i) > beams.size()) return;
  const std::string slot = "beam_" + std::to_string(i);
  cancel_transition(slot);
  if (!on) return;
  auto img = beams[std::size_t(i - 1)].image;
  // Rounds inwards to whole degrees, so -30.5 to 30.5 draws from -30 to 30. If no whole degree
  // fits, as in 10.2 to 10.8, lo is 11 and hi is 10, and the max below makes both 11.
  const int lo = int(std::ceil(std::min(params_.min_r, params_.max_r)));
  const int hi = int(std::floor(std::max(params_.min_r, params_.max_r)));
  const double a = std::clamp(double(random_int(lo, std::max(lo, hi))), -89.0, 89.0);
  const double s = beam_scale(a, params_.light_height, params_.beam_length);
  auto p = tween_params(double(random_int(500, 750)), "inOutSine");
  // The colour changes as the swing begins, which also brings back a beam hidden by an earlier
  // stop.
  p.on_start = guard([this, i] { set_color(i, std::nullopt); });
  p.on_complete = guard([this, i] { move_beam(i, true); });
  transitions.set(slot, lib_object::tweens().to(img, {{"rotation", a}, {"xScale", s}, {"yScale", s}}, p));
}

void LightBeam::start(bool on) {
  is_on = on;
  for (int i = 1; i <= int(beams.size()); ++i) {
    move_beam(i, on);
    // Comes after the swing is cancelled, so no pending start can show the beam again. The paint
    // has no index, so the beam's place in the palette is kept.
    if (!on) set_color(i, Paint{std::nullopt, Color{1, 1, 1, 0}});
  }
}

std::shared_ptr<LightBeam> new_light_beam(BeamParams p) { return std::make_shared<LightBeam>(p); }

}  // namespace game::disco_lights
