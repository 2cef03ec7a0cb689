/*
 * Runs a tapping game in which fleas are thrown upward through five layers of hair and popped for
 * points. build_game sets up the hair, the walls outside the view and the particle emitters, then
 * calls spawn_wave, which re-arms itself by timer for as long as the game runs. A flea ends in
 * smash, blast_kill or wall_kill, and its gone flag keeps a second ending from running. Points
 * raise the progress and, through level_check, change the spawn time that paces the waves. Tuning
 * comes from the "fleas" table, with fallback values in the code.
 */
#include "game/hospital/hospital_fleas.hpp"

#include "game/hospital/treatment_internal.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/display/shapes.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/osd.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::hospital {

namespace ph = engine::physics;

namespace {

using detail::world;

const Json& fleas_table() { return sec(treatment_data(), "fleas"); }
// A range [a, b] of the table; the fallbacks when missing.
long long draw(const Json& j, const char* key, long long a, long long b) {
  auto it = j.find(key);
  if (it != j.end() && it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number()) {
    a = (*it)[0].get<long long>();
    b = (*it)[1].get<long long>();
  }
  return rnd(a, b);
}
// Pads to match numbered sound names: 7 gives "07" and 11 gives "11". snprintf cuts longer text to
// fit the 8-byte buffer.
std::string two_digits(long long n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02lld", n);
  return b;
}
const char* kFolder = "images/hospital/hospital_fleas/";

}  // namespace

// Takes a 1-based index; anything out of range gives the first kind. The list is filled on the
// first call and not changed afterwards, so the returned reference stays good as long as the
// module data lives.
const FleaKind& flea_kind(int index) {
  struct Data {
    std::vector<FleaKind> kinds;
  };
  auto& d = globals().module<Data>();
  if (d.kinds.empty()) {
    for (const Json& k : fleas_table().value("kinds", Json::array()))
      d.kinds.push_back({utils::text_field(k, "name"), k.value("is_bomb", false), k.value("is_queen", false), num(k, "density", 1)});
    // Guarantees at least one entry, because the index fallback below reads element 0 without
    // another check.
    if (d.kinds.empty()) d.kinds.push_back({"violet", false, false, 0.75});
  }
  if (index < 1 || index > int(d.kinds.size())) index = 1;
  return d.kinds[std::size_t(index - 1)];
}

// Maps the stored color to a 1-based tint row from 1 to 10. Only whole numbers in range pass: 3
// gives 3, while 3.5, 11, null or a non-number gives 1. Callers may therefore subtract 1 without
// going negative.
int fur_row(const Json* color) {
  if (!color || !color->is_number()) return 1;
  const double v = color->get<double>();
  if (!std::isfinite(v) || v != std::floor(v) || v < 1 || v > 10) return 1;
  return int(v);
}

// ---------------------------------------------------------------- a flea

void Flea::splash() {
  // Turns a live flea into its splat: the jump animation stops, then the body and the touch
  // listener go, so it can neither move by physics nor be tapped again. The node itself stays
  // until the timer set in smash destroys it.
  if (jump_sprite) {
    jump_sprite->is_visible = false;
    jump_sprite->pause();
  }
  if (body && !body->removed()) world().remove_body(body);
  body.reset();
  if (touch_listener) remove_touch_listener(touch_listener);
  touch_listener = 0;
  const Json sheets = sprite_sheets_def::getFleasSheetData();
  const Json seqs = sprite_sheets_def::getFleasSequencesData();
  // Kinds count from 1 and the sheet arrays from 0. An index of 0 would wrap to a huge value,
  // which the size check below rejects.
  const std::size_t k = std::size_t(index - 1);
  const Json& layout = sheets.value("splat", Json::array());
  if (layout.is_array() && k < layout.size()) {
    auto sheet = engine::display::ImageSheet::make(std::string(kFolder) + "f" + std::to_string(index) + "_splat_f" +
                                                       std::to_string(index) + ".png",
                                                   layout[k]);
    const Json& sq = seqs.value("splat", Json::array());
    auto s = std::make_shared<engine::display::Sprite>(sheet, sq.is_array() && k < sq.size() ? sq[k] : Json());
    s->name = "splash_sprite";
    insert(s);
    items["splash_sprite"] = s;
    s->play();
  }
  // The white flash is shared by all kinds and does not depend on the splat sheet above, so it
  // plays even if a kind has no splat layout.
  const Json& sp = sec(fleas_table(), "splash");
  auto white = engine::display::ImageSheet::make(std::string(kFolder) + "white_splash.png", sprite_sheets_def::getFleasSplashData());
  auto w = std::make_shared<engine::display::Sprite>(
      white, Json{{"name", "splash"}, {"frames", sp.value("frames", Json::array({4, 2, 1, 5, 3}))}, {"time", num(sp, "time", 325)},
                  {"loopCount", 1}});
  w->name = "white_splash";
  w->set_blend("add");
  insert(w);
  items["white_splash"] = w;
  w->play();
}

// ---------------------------------------------------------------- the game

FleasGame::FleasGame() : TreatmentOverlay(pair_params("fleas")) {}

std::string FleasGame::background_image() const { return std::string(kFolder) + "bg.png"; }

// Returns null when the layer group does not exist, so callers test the result before inserting
// into it.
GroupPtr FleasGame::hair_group(int layer) const {
  auto it = groups.find("hair_" + std::to_string(layer));
  return it == groups.end() ? nullptr : it->second;
}

// The items map also holds walls, hair images and blast nodes; the dynamic cast gives null for
// those as well as for an unknown name.
FleaPtr FleasGame::flea(const std::string& name) const {
  auto it = items.find(name);
  return it == items.end() ? nullptr : std::dynamic_pointer_cast<Flea>(it->second);
}

// Builds the scene, then starts play. Walls, bursts and the opening spawn time must be in place
// before spawn_wave, since that call puts fleas in the scene at once.
void FleasGame::build_game() {
  const Json& d = fleas_table();
  const int f = fur_row(lib_stats::get_character_data("color"));
  const Json& tints = d.value("fur_tints", Json::array());
  const Json& hair = d.value("hair_layers", Json::array());
  const double cx = lib_dimensions::center_x(), cy = lib_dimensions::center_y();
  window_edges::Objects::List at_middle;
  // Groups are created from 5 down to 1, so their order inside "middle" is the reverse of their
  // numbers. Changing the loop direction changes the stacking of the hair.
  for (int i = 5; i >= 1; --i) {
    auto g = add_group("hair_" + std::to_string(i), std::string("middle"));
    g->name = "hair_" + std::to_string(i);
    // One arm of the conditional is a temporary, so the result is a copy, kept alive by the const
    // reference until the end of the loop body.
    const Json& row = hair.is_array() && std::size_t(i) <= hair.size() ? hair[std::size_t(i - 1)] : Json::object();
    auto img = std::make_shared<Image>(std::string(kFolder) + "layer" + std::to_string(i) + ".png", num(d, "hair_width", 704),
                                       num(row, "h", 150));
    img->name = "layer" + std::to_string(i);
    img->x = cx;
    img->y = cy + num(row, "off_y", 0);
    // Tints are looked up by fur row, then by hair layer, as three channels from 0 to 255.
    // Dividing by 255 brings them to 0..1, so 51 becomes 0.2. A missing or malformed entry leaves
    // the image's tint untouched.
    if (tints.is_array() && std::size_t(f) <= tints.size()) {
      const Json& c = tints[std::size_t(f - 1)];
      if (c.is_array() && std::size_t(i) <= c.size() && c[std::size_t(i - 1)].is_array() && c[std::size_t(i - 1)].size() == 3)
        img->tint = {c[std::size_t(i - 1)][0].get<float>() / 255.f, c[std::size_t(i - 1)][1].get<float>() / 255.f,
                     c[std::size_t(i - 1)][2].get<float>() / 255.f, 1};
    }
    g->insert(img);
    items[img->name] = img;
    animate_hair(img);
    at_middle.push_back(img);
  }
  window_edges::keep_at_middle(shared_from_this(), std::move(at_middle));
  points_total = int(num(sec(d, "start"), "points", 1));
  flea_counter = 0;
  current_level = int(num(sec(d, "start"), "level", 1));
  const Json& levels = d.value("levels", Json::array());
  if (levels.is_array() && !levels.empty()) {
    current_spawn_time = num(levels[0], "max_spawn_time", 1800);
    current_threshold = int(num(levels[0], "max_points", 30));
  }
  osd::init();
  add_walls();
  init_bursts();
  spawn_wave();
}

// Each layer draws its own wave values, so the five layers need not sway in step. The table holds
// whole numbers, hence the divisor: with the fallbacks, 35 to 45 becomes 0.0035 to 0.0045.
void FleasGame::animate_hair(const NodePtr& layer) {
  const Json& w = sec(fleas_table(), "hair_wave");
  layer->set_effect("filter.custom.flag_shader");
  layer->effect.set("amount", double(draw(w, "amount", 35, 45)) / num(w, "amount_divisor", 10000));
  layer->effect.set("intensity", double(draw(w, "intensity", 15, 18)));
  layer->effect.set("speed", double(draw(w, "speed", 3, 5)));
  layer->effect.set("offset", double(draw(w, "offset", 0, 50)));
}

// Places four hidden static bars beyond the screen edges, 100 units out by default, so a flea is
// removed only after leaving the view. The "wall" kind in props is what the flea's collision
// handler looks for.
void FleasGame::add_walls() {
  const Json& w = sec(fleas_table(), "walls");
  const Json& filter = sec(fleas_table(), "wall_filter");
  const double t = num(w, "thickness", 20), beyond = num(w, "beyond", 100);
  const double W = lib_dimensions::W(), H = lib_dimensions::H();
  struct Side {
    const char* name;
    double x, y, w, h;
  };
  const Side sides[] = {
      {"wall_top", lib_dimensions::center_x(), lib_dimensions::min_y() - beyond, 2 * W, t},
      {"wall_bottom", lib_dimensions::center_x(), lib_dimensions::max_y() + beyond, 2 * W, t},
      {"wall_left", lib_dimensions::min_x() - beyond, lib_dimensions::center_y(), t, 2 * H},
      {"wall_right", lib_dimensions::max_x() + beyond, lib_dimensions::center_y(), t, 2 * H},
  };
  for (const Side& s : sides) {
    auto r = std::make_shared<engine::display::Rect>(s.w, s.h);
    r->name = s.name;
    r->x = s.x;
    r->y = s.y;
    r->is_visible = false;
    r->props["kind"] = "wall";
    layers["back"]->insert(r);
    items[s.name] = r;
    ph::BodyDef bd;
    bd.type = ph::BodyType::static_body;
    // Filter fallbacks are category 2, mask 3 for walls and category 1, mask 6 for fleas. Both
    // tests pass for a wall and a flea (3 & 1 and 6 & 2 are non-zero), while two fleas ignore each
    // other because 6 & 1 is 0.
    ph::FixtureDef fd = ph::FixtureDef::polygon({-s.w / 2, -s.h / 2, s.w / 2, -s.h / 2, s.w / 2, s.h / 2, -s.w / 2, s.h / 2})
                            .with(num(w, "density", 1), num(w, "friction", 1), num(w, "bounce", 0))
                            .with_filter({std::uint16_t(num(filter, "category", 2)), std::uint16_t(num(filter, "mask", 3)), 0});
    world().add_body(r, bd, {fd});
  }
}

// May be called again at any time: particle types are created only if absent, whereas emitters are
// deleted and rebuilt. The type must exist before attach links it to the emitter.
void FleasGame::init_bursts() {
  auto& kit = lib_particles::particles();
  for (const auto& [key, b] : sec(fleas_table(), "bursts").items()) {
    const std::string type = utils::text_field(b, "type"), emitter = utils::text_field(b, "emitter");
    if (!kit.has_type(type)) {
      kit.create_type(type);
      for (const auto& [k, v] : sec(b, "settings").items()) kit.set(type, k, v);
      // A starting image only; burst replaces the list with the parts of the flea being smashed.
      if (key == "limbs") kit.set(type, "images", Json::array({std::string(kFolder) + "f1_p1.png"}));
    }
    if (kit.has_emitter(emitter)) kit.delete_emitter(emitter);
    kit.create_emitter(emitter, 0, 0);
    kit.attach(emitter, type, num(b, "rate", 25), num(b, "duration", 100));
  }
}

// Bounds are floored because rnd works on integers. The drawn delay is also kept in
// last_wave_delay.
double FleasGame::wave_delay(double lo, double hi) {
  last_wave_delay = double(rnd((long long)std::floor(lo), (long long)std::floor(hi)));
  return last_wave_delay;
}

// Spawns one wave and schedules the next. Both timer slots are cleared first, so a direct call
// cannot leave two chains of waves running side by side.
void FleasGame::spawn_wave() {
  cancel_timer("spawn_timer");
  cancel_timer("spawn_logic_timer");
  const double T = current_spawn_time;
  auto later = [this](const char* slot, double ms, std::function<void()> fn) {
    // Negative delays are raised to 0, which matters once the spawn time is small: with T at 1000,
    // T - 1600 is -600. The slot is erased before fn runs because fn may be spawn_wave, which
    // stores a new timer under the same name; erasing afterwards would lose it.
    timers.set(slot, lib_object::timers().after(std::max(0.0, ms), guard([this, slot, fn](const engine::TimerEvent&) {
                                                  timers.erase(slot);
                                                  fn();
                                                })));
  };
  double next = 0;
  // Four of the ten values lead to a side wave: one flea from side 2, 3 or 4. For 3 or 4, the
  // opposite one follows within a second. With T at 1800 the next wave comes after 200 to 1200 ms.
  if (rnd(1, 10) > 6) {
    const int S = int(rnd(2, 4));
    spawn(S);
    if (S == 3 || S == 4) {
      const int other = S == 3 ? 4 : 3;
      later("spawn_timer", double(rnd(0, 1000)), [this, other] { spawn(other); });
    }
    next = wave_delay(T - 1600, T - 600);
  } else {
    // The other waves throw one to four fleas together from side 1, and in two of three draws a
    // side flea follows later. With T at 1800 that flea comes after 500 to 1500 ms and the next
    // wave after 800 to 1800 ms.
    const int n = int(rnd(1, 4));
    for (int i = 0; i < n; ++i) spawn(1);
    if (rnd(1, 3) > 1) {
      const int side = int(rnd(3, 4));
      later("spawn_timer", double(rnd((long long)(T - 1300), (long long)(T - 300))), [this, side] { spawn(side); });
    }
    next = wave_delay(T - 1000, T);
  }
  later("spawn_logic_timer", next, [this] { spawn_wave(); });
}

// Values 1 to 6 lead to a second draw among kinds 1 to 3. With even draws each of those has a
// chance of 1/4, and kinds 4 and 5 have 1/8 each.
int FleasGame::draw_kind() {
  const long long r = rnd(1, 8);
  if (r == 7) return 4;
  if (r == 8) return 5;
  return int(rnd(1, 3));
}

// Makes the flea and its running jump sprite only. Registering it in items, choosing a layer and
// adding a body are left to spawn.
FleaPtr FleasGame::add_new_flea(const std::string& name, int kind) {
  auto f = std::make_shared<Flea>();
  f->name = name;
  f->index = kind;
  const Json sheets = sprite_sheets_def::getFleasSheetData();
  const Json seqs = sprite_sheets_def::getFleasSequencesData();
  const std::size_t k = std::size_t(kind - 1);
  const Json& layout = sheets.value("jump", Json::array());
  Json seq = seqs.value("jump", Json::array());
  Json mine = seq.is_array() && k < seq.size() ? seq[k] : Json::array();
  // A kind's sequence may be a single object or an array; wrapping the object lets the code below
  // treat both as an array. The jitter then varies the animation time, by default 400 to 600
  // around 500, and never lets it fall below 1.
  if (mine.is_object()) mine = Json::array({mine});
  if (mine.is_array() && !mine.empty() && mine[0].is_object()) {
    const double t = utils::number_field(mine[0], "time", 500) + double(draw(sec(fleas_table(), "spawn"), "jump_time_jitter", -100, 100));
    mine[0]["time"] = std::max(1.0, t);
  }
  auto sheet = engine::display::ImageSheet::make(std::string(kFolder) + "f" + std::to_string(kind) + "_f" + std::to_string(kind) + ".png",
                                                 layout.is_array() && k < layout.size() ? layout[k] : Json::object());
  auto s = std::make_shared<engine::display::Sprite>(sheet, mine);
  s->name = "jump_sprite";
  f->insert(s);
  f->items["jump_sprite"] = s;
  f->jump_sprite = s;
  s->play();
  return f;
}

// Creates, places and launches one flea. Side 0 is a baby at the given x and y; side 1 picks zone
// 1 or 2, side 2 picks zone 3 or 4, side 3 is zone 3 and other values are zone 4. Returns null
// once cured, so later waves add nothing.
FleaPtr FleasGame::spawn(int side, double x, double y) {
  if (is_cured()) return nullptr;
  const Json& sp = sec(fleas_table(), "spawn");
  // The counter only grows, so names are not reused within a game. Items and the splash and blast
  // timer slots are keyed by these names.
  ++flea_counter;
  const std::string name = "flea_" + std::to_string(flea_counter);
  const int kind = draw_kind();
  auto f = add_new_flea(name, kind);
  items[name] = f;
  const int L = int(rnd(1, 5));
  f->layer = L;
  if (auto g = hair_group(L)) g->insert(f);
  const FleaKind& fk = flea_kind(kind);
  double s = 1;
  // Scales are drawn as percentages, so 80 to 110 becomes 0.8 to 1.1. Being a baby takes
  // precedence for size, but its kind is drawn like any other, so a baby can also carry the bomb
  // or queen flag.
  if (side == 0) {
    s = double(draw(sp, "baby_scale", 50, 60)) / 100;
    f->is_kid = true;
  } else if (fk.is_bomb || fk.is_queen) {
    s = double(draw(sp, "big_scale", 100, 120)) / 100;
  } else {
    s = double(draw(sp, "scale", 80, 110)) / 100;
  }
  f->x_scale = f->y_scale = s;
  f->flea_scale = s;
  f->is_bomb = fk.is_bomb;
  f->is_queen = fk.is_queen;
  double vx = 0, vy = 0;
  const double a = double(draw(sp, "push_a", -165, -150));
  // Lower-numbered layers allow a stronger extra push: layer 5 always gives -10, layer 1 anything
  // from -50 to -10. Negative is upward. With a at -160, scale 1 and b at -10, vy is -176 - 10 =
  // -186, before the impulse factor below.
  const double b = double(rnd(10 * (L - 5) - 10, -10));
  vy = a * s * num(sp, "push_factor", 1.1) + b;
  if (side == 0) {
    f->x = x;
    f->y = y;
  } else {
    int zone = side == 1 ? int(rnd(1, 2)) : side == 2 ? int(rnd(3, 4)) : side == 3 ? 3 : 4;
    const Json& zones = fleas_table().value("zones", Json::array());
    const Json& z = zones.is_array() && std::size_t(zone) <= zones.size() ? zones[std::size_t(zone - 1)] : Json::object();
    const Json& hair = fleas_table().value("hair_layers", Json::array());
    const double hair_y = lib_dimensions::center_y() +
                          (hair.is_array() && std::size_t(L) <= hair.size() ? num(hair[std::size_t(L - 1)], "off_y", 0) : 0);
    // The start height follows the chosen layer's own offset, so each flea rises from below the
    // hair it belongs to.
    f->y = hair_y + num(sp, "start_below_hair", 100);
    f->x = double(draw(z, "x", 0, 105));
    vx = double(draw(z, "vx", -20, 50));
  }
  // The body.
  const Json sheets = sprite_sheets_def::getFleasSheetData();
  const Json& jl = sheets.value("jump", Json::array());
  const double fw = jl.is_array() && std::size_t(kind) <= jl.size() ? num(jl[std::size_t(kind - 1)], "width", 64) : 64;
  const Json& filter = sec(fleas_table(), "flea_filter");
  ph::BodyDef bd;
  // The radius is half the jump frame width times the scale: width 64 at 0.8 gives 25.6. It has to
  // be scaled here because the shape is given explicitly.
  ph::FixtureDef fd = ph::FixtureDef::circle(fw / 2 * s)
                          .with(2 * fk.density, 0, 0)
                          .with_filter({std::uint16_t(num(filter, "category", 1)), std::uint16_t(num(filter, "mask", 6)), 0});
  f->body = world().add_body(f, bd, {fd});
  // Babies replace the launch speed computed above with a small hop.
  if (side == 0) {
    vx = double(draw(sp, "baby_push_x", -12, 12));
    vy = double(draw(sp, "baby_push_y", -10, -5));
  } else {
    if (!fk.is_bomb && !fk.is_queen && rnd(1, 2) == 1 && f->body) {
      double spin = double(draw(sp, "spin", 1, 500));
      if (rnd(1, 2) == 1) spin = -spin;
      f->body->apply_angular_impulse(spin);
    }
    // One sound serves all fleas spawned close together. While the timer is pending its non-zero
    // id blocks another; the callback resets it to 0 so a later spawn can sound again.
    if (!jump_sound_timer_) {
      const long long count = (long long)num(sp, "jump_sound_count", 11);
      jump_sound_timer_ = lib_object::timers().after(num(sp, "jump_sound_ms", 15), guard([this, count](const engine::TimerEvent&) {
                                                       jump_sound_timer_ = 0;
                                                       timers.erase("jump_sound");
                                                       rooms::play(utils::text_field(sec(fleas_table(), "sounds"), "jump", "fleas_jump_") +
                                                                   two_digits(rnd(1, count)));
                                                     }));
      timers.set("jump_sound", jump_sound_timer_);
    }
  }
  if (f->body) {
    const double k = num(sp, "impulse", 0.45);
    f->body->apply_linear_impulse(k * vx, k * vy, f->x, f->y);
    // The flea holds its body and the body holds this callback, so a shared pointer here would
    // form a cycle and keep the flea alive.
    std::weak_ptr<engine::display::Node> wf = f;
    f->body->collision = guard([this, wf](const ph::CollisionEvent& e) {
      auto fl = std::static_pointer_cast<Flea>(wf.lock());
      if (!fl || fl->gone || e.phase != ph::Phase::began || !e.other_node) return;
      const std::string kind_of = e.other_node->props.value("kind", "");
      if (kind_of == "wall") wall_kill(fl);
      else if (kind_of == "blast") blast_kill(fl);
    });
  }
  std::weak_ptr<engine::display::Node> wf = f;
  std::weak_ptr<engine::display::Node> wg = weak_from_this();
  // The listener also holds weak pointers and checks both ends. Only the began phase smashes;
  // other phases on a live flea just report the touch as handled.
  f->touch_listener = f->add_touch_listener([wg, wf](const engine::TouchEvent& e) {
    auto g = std::static_pointer_cast<FleasGame>(wg.lock());
    auto fl = std::static_pointer_cast<Flea>(wf.lock());
    if (!g || g->destroyed() || !fl || fl->gone) return false;
    if (e.phase == TouchPhase::began) g->smash(fl);
    return true;
  });
  return f;
}

// Removes a flea at once, without splash or score. The caller's own pointer keeps it alive after
// items lets go, which the remaining lines depend on.
void FleasGame::drop_flea(const FleaPtr& f) {
  f->gone = true;
  items.erase(f->name);
  if (f->body && !f->body->removed()) world().remove_body(f->body);
  f->body.reset();
  f->destroy();
}

void FleasGame::show_osd_score(int score, double x, double y) {
  const Json& o = sec(fleas_table(), "osd");
  auto p = std::make_shared<osd::Params>();
  p->text = "+" + std::to_string(score);
  p->font = utils::text_field(globals().curr_lang, "font_name", osd::k_bold_font);
  p->size = num(o, "size", 16);
  p->x = x;
  p->y = y;
  p->group = layers["interface"];
  p->delay = num(o, "play_delay", 50);
  p->scalein_time = num(o, "scalein_time", 250);
  p->fadeout_delay = num(o, "fade", 300);
  p->fadeout_time = num(o, "fadeout_time", 250);
  p->distance = num(o, "distance", 0);
  // A distance of zero, the fallback, marks the popup as fixed.
  p->fixed = p->distance == 0;
  osd::show(p);
}

// Moves up at most one level per call, and only when the points exceed the threshold: at a
// threshold of 30, 30 points stay and 31 advance. Rows count from 0, so the current level number
// indexes the next level's row. A value missing from that row keeps its present setting.
void FleasGame::level_check() {
  const Json& levels = fleas_table().value("levels", Json::array());
  if (current_level >= 5 || points_total <= current_threshold || !levels.is_array() || std::size_t(current_level) >= levels.size())
    return;
  const Json& row = levels[std::size_t(current_level)];
  ++current_level;
  current_spawn_time = num(row, "max_spawn_time", current_spawn_time);
  current_threshold = int(num(row, "max_points", current_threshold));
  debug_line(pair, "NEW LEVEL " + std::to_string(current_level));
}

// Reuses one shared emitter per burst type, moving it to the flea before each start. A missing
// type or emitter is first rebuilt through init_bursts.
void FleasGame::burst(const std::string& which, const FleaPtr& f) {
  const Json& b = sec(sec(fleas_table(), "bursts"), which.c_str());
  auto& kit = lib_particles::particles();
  const std::string type = utils::text_field(b, "type"), emitter = utils::text_field(b, "emitter");
  if (!kit.has_emitter(emitter) || !kit.has_type(type)) init_bursts();
  if (which == "limbs") {
    Json imgs = Json::array();
    for (int i = 1; i <= 3; ++i) imgs.push_back(std::string(kFolder) + "f" + std::to_string(f->index) + "_p" + std::to_string(i) + ".png");
    kit.set(type, "images", imgs);
    const double spread = num(sec(b, "settings"), "scale_spread", 0.5);
    // Sets the lower end of the scale, half the spread below 0.75 of the flea's size: scale 1 and
    // spread 0.5 give 0.5. It uses flea_scale because smash has already enlarged x_scale.
    kit.set(type, "scale", 0.75 * f->flea_scale - spread / 2);
  }
  auto g = hair_group(f->layer);
  if (g) kit.set_group(emitter, g);
  kit.set_position(emitter, f->x, f->y);
  kit.start(emitter);
}

// Handles a tap. The gone flag is set first so that nothing started below, such as the blast, can
// end the same flea again.
void FleasGame::smash(const FleaPtr& f) {
  if (!f || f->gone) return;
  f->gone = true;
  const Json& sm = sec(fleas_table(), "smash");
  f->x_scale *= num(sm, "scale", 1.35);
  f->y_scale *= num(sm, "scale", 1.35);
  f->splash();
  const int p = f->is_kid ? int(num(sm, "baby_points", 2)) : int(num(sm, "points", 1));
  increase_progress(double(points_total) / num(fleas_table(), "full_points", 100));
  show_osd_score(p, f->x, f->y);
  points_total += p;
  level_check();
  burst("limbs", f);
  if (f->is_bomb) {
    burst("bomb", f);
    blast(f);
    rooms::play(utils::text_field(sec(fleas_table(), "sounds"), "bomb", "fleas_bomb"));
  } else {
    burst("body", f);
  }
  if (f->is_queen) {
    // Babies appear at the queen's position, shifted sideways by each offset; the fallback makes
    // three.
    for (double dx : sm.value("baby_offsets", std::vector<double>{0, -10, 10})) spawn(0, f->x + dx, f->y);
    rooms::play(utils::text_field(sec(fleas_table(), "sounds"), "queen", "fleas_smash_queen"));
  }
  rooms::play(utils::text_field(sec(fleas_table(), "sounds"), "smash", "fleas_smash_0") + std::to_string(rnd(1, (long long)num(sm, "smash_sound_count", 7))));
  const double t = num(sec(fleas_table(), "splash"), "time", 325);
  // The smashed flea stays in items until its splash time is over. The weak pointer lets the
  // callback do nothing if the node has gone by then.
  std::weak_ptr<engine::display::Node> wf = f;
  timers.set("splash_" + f->name, lib_object::timers().after(t, guard([this, wf](const engine::TimerEvent&) {
                                                               auto fl = std::static_pointer_cast<Flea>(wf.lock());
                                                               if (!fl) return;
                                                               timers.erase("splash_" + fl->name);
                                                               items.erase(fl->name);
                                                               fl->destroy();
                                                             })));
}

// Places a short-lived static circle around the bomb. Fleas that touch it get a began contact with
// kind "blast" and go to blast_kill. It borrows the wall filter, which already meets fleas. With
// the fallback radius of 100, a scale of 1.1 reaches 110 units, whatever the size of the hidden
// rectangle.
void FleasGame::blast(const FleaPtr& bomber) {
  const Json& b = sec(fleas_table(), "blast");
  const Json& filter = sec(fleas_table(), "wall_filter");
  const double size = num(b, "size", 5);
  auto r = std::make_shared<engine::display::Rect>(size, size);
  r->name = "bomb_" + bomber->name;
  r->is_visible = false;
  r->props["kind"] = "blast";
  r->x = bomber->x;
  r->y = bomber->y;
  if (auto g = hair_group(bomber->layer)) g->insert(r);
  else layers["middle"]->insert(r);
  items[r->name] = r;
  ph::BodyDef bd;
  bd.type = ph::BodyType::static_body;
  world().add_body(r, bd,
                   {ph::FixtureDef::circle(num(b, "radius", 100) * bomber->flea_scale)
                        .with_filter({std::uint16_t(num(filter, "category", 2)), std::uint16_t(num(filter, "mask", 3)), 0})});
  // Both strings are copied into the callback, so the removal does not depend on the bomb flea
  // still existing.
  const std::string slot = "bomb_remove_" + bomber->name;
  const std::string key = r->name;
  timers.set(slot, lib_object::timers().after(num(b, "remove_ms", 100), guard([this, slot, key](const engine::TimerEvent&) {
                                               timers.erase(slot);
                                               destroy_item(key);
                                             })));
}

// Scores a flea caught in a blast and removes it directly. Since smash is not involved, a bomb hit
// this way sets off no further blast and a queen releases no babies.
void FleasGame::blast_kill(const FleaPtr& f) {
  if (!f || f->gone) return;
  const int p = f->is_kid ? int(num(sec(fleas_table(), "smash"), "baby_points", 2)) : int(num(sec(fleas_table(), "smash"), "points", 1));
  points_total += p;
  increase_progress(double(points_total) / num(fleas_table(), "full_points", 100));
  show_osd_score(p, f->x, f->y);
  drop_flea(f);
}

// A flea that escapes past the edge is removed without points.
void FleasGame::wall_kill(const FleaPtr& f) {
  if (!f || f->gone) return;
  drop_flea(f);
}

// The pending jump sound is cancelled before the base class tears down the rest, and its id is
// cleared so it cannot be cancelled twice.
void FleasGame::destroy() {
  if (jump_sound_timer_) lib_object::timers().cancel(jump_sound_timer_);
  jump_sound_timer_ = 0;
  TreatmentOverlay::destroy();
}

}  // namespace game::hospital
