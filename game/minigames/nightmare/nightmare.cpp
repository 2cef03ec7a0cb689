#include "game/minigames/nightmare/nightmare.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/stage.hpp"
#include "engine/particles/kit.hpp"
#include "engine/tween/tween.hpp"
#include "game/character/lib_object_spine.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/tween.hpp"
#include "game/sound/sounds.hpp"

namespace game::minigame_nightmare {

using engine::display::Image;
using Json = nlohmann::json;
namespace sk = engine::skeleton;

namespace {
constexpr const char* kScene = "minigame_nightmare";
constexpr const char* kPrefix = "MINIGAME NIGHTMARE";
constexpr const char* kTable = "data/minigames/minigame_nightmare.json";
constexpr const char* kImages = "images/minigames/minigame_nightmare/";
constexpr const char* kVan = "images/minigames/minigame_nightmare/spine_van/van_skeleton";
constexpr const char* kVanParts = "images/minigames/minigame_nightmare/spine_van/";
constexpr const char* kStarSheet = "images/minigames/minigame_golf/sprite_star_star.png";
constexpr const char* kShadow = "images/tolvy_spine/shadow.png";

constexpr minigame_scene::Kit mini{kPrefix, kImages};

using minigame_scene::tween;

double number(const Json& j, const char* key, double fallback, std::string& error) {
  return table_number(j, key, fallback, error, std::string(kTable) + ": ");
}

std::vector<Kind> kinds(const Json& list, const char* what, bool sounds, std::string& error) {
  std::vector<Kind> out;
  if (!list.is_array() || list.size() != 3) {
    if (error.empty()) error = std::string(kTable) + ": " + what + " are not three kinds";
    return out;
  }
  for (const auto& k : list) {
    Kind kind;
    kind.image = utils::text_field(k, "image");
    kind.width = number(k, "width", 0, error);
    kind.height = number(k, "height", 0, error);
    if (sounds) kind.sound = utils::text_field(k, "sound");
    if ((kind.image.empty() || (sounds && kind.sound.empty())) && error.empty())
      error = std::string(kTable) + ": a kind of " + what + " has no image or sound";
    out.push_back(kind);
  }
  return out;
}
}  // namespace

Tables read_tables(const Json& doc) {
  Tables t;
  std::string& e = t.error;
  if (!doc.is_object()) {
    e = std::string(kTable) + ": missing or not an object";
    return t;
  }
  t.wave_points = number(doc, "wave_points", 5, e);
  const Json sv = doc.value("star_value", Json::object());
  t.star_first = number(sv, "first", 5, e);
  t.star_step = number(sv, "step", 5, e);
  t.star_every = std::max(1, static_cast<int>(number(sv, "every", 3, e)));
  const Json rs = doc.value("run_speed", Json::object());
  t.speed_start = number(rs, "start", 4, e);
  t.speed_per_wave = number(rs, "per_wave", 0.04, e);
  const Json pf = doc.value("per_frame", Json::object());
  t.progress_step = number(pf, "progress", t.progress_step, e);
  t.ground = number(pf, "ground", t.ground, e);
  t.skyscraper_speed = number(pf, "skyscrapers", t.skyscraper_speed, e);
  auto pair = [&](const char* key, double& a, double& b) {
    const Json v = pf.value(key, Json());
    if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
      a = v[0].get<double>();
      b = v[1].get<double>();
    } else if (e.empty()) {
      e = std::string(kTable) + ": per_frame " + key + " is not two numbers";
    }
  };
  pair("moon", t.moon_dx, t.moon_dy);
  pair("sun", t.sun_dx, t.sun_dy);
  const Json px = doc.value("parallax", Json::object());
  t.parallax_stars = number(px, "stars", t.parallax_stars, e);
  t.parallax_far = number(px, "far", t.parallax_far, e);
  const Json pr = doc.value("progress", Json::object());
  t.last_wave = number(pr, "last_wave", t.last_wave, e);
  t.win = number(pr, "win", t.win, e);
  const Json road = doc.value("road", Json::object());
  t.road_dy = number(road, "centre_dy", t.road_dy, e);
  t.road_half = number(road, "half_height", t.road_half, e);
  const Json edges = road.value("lane_edges", Json());
  if (edges.is_array() && edges.size() == 2 && edges[0].is_number() && edges[1].is_number())
    t.lane_edges = {edges[0].get<double>(), edges[1].get<double>()};
  else if (e.empty())
    e = std::string(kTable) + ": road lane_edges is not two numbers";
  const Json lanes = doc.value("lanes", Json());
  if (!lanes.is_array() || lanes.size() != 3) {
    if (e.empty()) e = std::string(kTable) + ": lanes is not three lanes";
  } else {
    for (std::size_t i = 0; i < 3; ++i)
      t.lanes[i] = {number(lanes[i], "scale", 1, e), number(lanes[i], "offset_y", 0, e), number(lanes[i], "shadow_y", 0, e)};
  }
  t.obstacles = kinds(doc.value("obstacles", Json()), "obstacles", true, e);
  t.bushes = kinds(doc.value("bushes", Json()), "bushes", false, e);
  const Json sk = doc.value("skyscrapers", Json::object());
  t.skyscraper_height = number(sk, "height", 62, e);
  for (const auto& w : sk.value("widths", Json::array()))
    if (w.is_number()) t.skyscraper_widths.push_back(w.get<double>());
  if (t.skyscraper_widths.size() != 7 && e.empty()) e = std::string(kTable) + ": skyscrapers need seven widths";
  t.skyscrapers_first = static_cast<int>(number(sk, "first", 13, e));
  const Json gap = sk.value("gap", Json());
  if (gap.is_array() && gap.size() == 2 && gap[0].is_number() && gap[1].is_number()) {
    t.skyscraper_gap_min = gap[0].get<double>();
    t.skyscraper_gap_max = gap[1].get<double>();
  }
  for (const auto& seq : doc.value("run_sequences", Json::array())) {
    std::array<int, 4> s{};
    bool ok = seq.is_array() && seq.size() == 4;
    for (std::size_t i = 0; ok && i < 4; ++i) {
      ok = seq[i].is_number_integer() && seq[i].get<int>() >= 1 && seq[i].get<int>() <= 6;
      if (ok) s[i] = seq[i].get<int>();
    }
    if (!ok) {
      if (e.empty()) e = std::string(kTable) + ": a run sequence is not four clips 1 to 6";
      continue;
    }
    t.run_sequences.push_back(s);
  }
  if (t.run_sequences.empty() && e.empty()) e = std::string(kTable) + ": no run sequences";
  const Json pools = doc.value("pools", Json::object());
  t.pool_each = std::max(1, static_cast<int>(number(pools, "each", 4, e)));
  t.search_steps = std::max(1, static_cast<int>(number(pools, "search_steps", 24, e)));
  t.net = doc.value("net", Json::object());
  t.star = doc.value("star", Json::object());
  t.scenery = doc.value("scenery", Json::object());
  t.star_pickup = doc.value("star_pickup", Json::object());
  if (!t.scenery.contains("edges") && e.empty()) e = std::string(kTable) + ": scenery has no road edges";
  return t;
}

const Tables& tables() {
  return minigame_scene::cached_tables<Tables>(kTable, kPrefix, [](const Json& doc) { return read_tables(doc); });
}

int pick_slot(const std::vector<bool>& hidden, int start, int steps) {
  const int n = static_cast<int>(hidden.size());
  if (n == 0) return -1;
  int slot = ((start % n) + n) % n;
  for (int i = 1; i <= steps; ++i) {
    if (hidden[static_cast<std::size_t>(slot)]) return slot;
    if (i == steps) break;
    slot = (slot + 1) % n;
  }
  return slot;
}

double star_worth(const Tables& t, int n) { return t.star_first + t.star_step * std::floor(n / double(t.star_every)); }

MinigameNightmare::MinigameNightmare() { name = kScene; }

double MinigameNightmare::frame_amount(double per_frame_60) const {
  return rt().fps() >= 60 ? per_frame_60 : per_frame_60 * 2;
}

std::shared_ptr<Image> MinigameNightmare::scenery(const std::string& file, double w, double h, double x, double y,
                                                   double anchor_y, const std::string& folder) {
  auto img = std::make_shared<Image>(folder.empty() ? mini.img(file) : folder + file + ".png", w, h);
  img->name = file;
  img->x = x;
  img->y = y;
  img->anchor_y = anchor_y;
  layers["back"]->insert(img);
  items[file] = img;
  return img;
}

void MinigameNightmare::place_lanes(double bottom) {
  const Tables& t = tables();
  const double R = road_top_, e1 = R + t.lane_edges[0], e2 = R + t.lane_edges[1];
  const std::array<double, 3> was = lane_pos_y_;
  lane_pos_y_ = {(R + e1) / 2 + t.lanes[0].offset_y, (e1 + e2) / 2 + t.lanes[1].offset_y, (e2 + bottom) / 2 + t.lanes[2].offset_y};
  // What runs in a lane that reaches the view's lower edge moves with it.
  const double dy = lane_pos_y_[2] - was[2];
  if (dy == 0) return;
  for (auto* pool : {&obstacles, &bushes})
    for (auto& p : *pool)
      if (p.lane == 3) p.image->y += dy;
  if (star && star_lane == 3) star->y += dy;
  if (tolvy && tolvy_lane == 3 && tolvy->parent() == groups["lane_3"].get()) tolvy->y += dy;
}

void MinigameNightmare::create() {
  const Tables& t = tables();
  const auto b = minigame_scene::view_bounds(false);
  cx_ = b.cx;
  cy_ = b.cy;
  left_ = b.left;
  right_ = b.right;
  const double W = b.W;
  road_top_ = cy_ + t.road_dy - t.road_half;
  const double R = road_top_;
  run_speed = t.speed_start;
  star_value = t.star_first;
  // Every sound is read now: read at its first play, an obstacle's would hold up its frame.
  for (const auto& name : sound_names()) sounds::load_sound(name);

  // 1. Layers, the lanes and their bushes.
  for (const char* l : {"back", "game", "front"}) add_layer(l)->name = l;
  for (const char* g : {"lane_1", "bushes_1", "lane_2", "bushes_2", "lane_3", "bushes_3"}) add_group(g, "game")->name = g;

  // 2. The scenery, back to front.
  const Json& sc = t.scenery;
  const double strip = sc.value("strip_width", 704.0);
  const Json base = sc.value("road_base", Json::array({704, 265}));
  scenery("road_base_gr", base[0].get<double>(), base[1].get<double>(), cx_, cy_ + t.road_dy, 0.5);
  const double sky_h = sc.value("sky_height", 95.0);
  scenery("sky_night_gr", W + 14, sky_h, cx_, R - 1, 1);
  spanning_ = {"sky_night_gr", "sky_day_gr", "sky_day_shine", "road_base_top_gr"};
  strips_.clear();
  for (int i = 0; i < 2; ++i) {
    auto s = std::make_shared<Image>(mini.img("stars"), strip, sky_h);
    s->name = "stars";
    s->x = cx_ + i * strip;
    s->y = R - 1;
    s->anchor_y = 1;
    s->props["factor"] = t.parallax_stars;
    layers["back"]->insert(s);
    items["stars_" + std::to_string(i + 1)] = s;
    strips_.push_back(s);
  }
  scenery("sky_day_gr", W + 14, sky_h, cx_, R - 1, 1)->alpha = 0;
  const Json moon = sc.value("moon", Json::object()), sun = sc.value("sun", Json::object());
  const Json moon_at = moon.value("at", Json::array({160, -160})), sun_at = sun.value("at", Json::array({450, -100}));
  scenery("moon", moon.value("size", 19.6), moon.value("size", 19.6), cx_ + moon_at[0].get<double>(),
          cy_ + moon_at[1].get<double>(), 0.5, "images/outside/");
  scenery("sun", sun.value("size", 39.9), sun.value("size", 39.9), cx_ + sun_at[0].get<double>(), cy_ + sun_at[1].get<double>(),
          0.5, "images/outside/");
  const double far_h = sc.value("far_height", 57.0);
  for (int i = 0; i < 2; ++i) {
    auto s = std::make_shared<Image>(mini.img("parallax"), strip, far_h);
    s->name = "parallax";
    s->x = cx_ + i * strip;
    s->y = R;
    s->anchor_y = 1;
    s->props["factor"] = t.parallax_far;
    layers["back"]->insert(s);
    items["parallax_" + std::to_string(i + 1)] = s;
    strips_.push_back(s);
  }
  auto towers = add_group("skyscrapers", "back");
  towers->name = "skyscrapers";
  towers->y = R - 3;
  auto shine = scenery("sky_day_shine", W + 14, sky_h, cx_, R + 14, 1);
  shine->blend = engine::display::BlendMode::add;
  shine->alpha = 0;
  scenery("road_base_top_gr", W + 14, sc.value("road_top_height", 120.0), cx_, R, 0);

  // 3. The road edges, one in each lane group.
  int lane = 1;
  for (const auto& edge : sc.value("edges", Json::array())) {
    const std::string file = utils::text_field(edge, "image");
    auto img = std::make_shared<Image>(mini.img(file), W + 14, edge.value("height", 7.0));
    img->name = file;
    img->x = cx_;
    img->y = R + edge.value("dy", 0.0);
    img->anchor_y = 0;
    groups["lane_" + std::to_string(lane)]->insert(img);
    items[file] = img;
    spanning_.push_back(file);
    if (++lane > 3) break;
  }

  // 4. The lanes' places, the pet and the van in lane 2.
  place_lanes(b.bottom);
  create_character();
  create_van();
  // 5. The star, hidden.
  create_star();
  // 6. The swipe area over the whole screen.
  auto rect = std::make_shared<engine::display::Rect>(b.W, b.H);
  rect->name = "touch_rect";
  rect->x = cx_;
  rect->y = cy_;
  rect->is_visible = false;
  rect->is_hit_testable = true;
  layers["back"]->insert(rect);
  items["touch_rect"] = rect;
  std::weak_ptr<Node> self = weak_from_this();
  rect->add_touch_listener([this, self](const engine::TouchEvent& e) {
    auto alive = self.lock();
    if (!alive || destroyed()) return true;
    return swipe(e);
  });
  // The road and all on it stand about the view's middle, which moves on its own beside a band
  // when the window takes another shape: their layers move with it, so that everything laid,
  // run and flown in them keeps its place in their units. The view's side edges are taken in
  // those units, and the skyline, laid from the left one, moves with it; the sky, the road's top
  // and its edges span the view, the swipe area covers it.
  window_edges::keep_at_middle(shared_from_this(), {layers["back"], layers["game"]});
  window_edges::follow(shared_from_this(), [this] {
    const auto now = minigame_scene::view_bounds(false);
    const double dx = now.cx - cx_, dy = now.cy - cy_;
    for (int s : skyscrapers_array) skyscrapers[static_cast<std::size_t>(s)].image->x += now.left - dx - left_;
    left_ = now.left - dx;
    right_ = now.right - dx;
    for (const auto& key : spanning_)
      if (auto it = items.find(key); it != items.end()) it->second->set_width(now.W + 14);
    if (auto it = items.find("touch_rect"); it != items.end()) {
      it->second->set_width(now.W);
      it->second->set_height(now.H);
    }
    place_lanes(now.bottom - dy);
  });
  // 7. The pools, the first skyscrapers, the start values and the star burst.
  preload_planet_parts(true);
  add_skyscrapers(true);
  obstacles_array.clear();
  bushes_array.clear();
  paused = run_over = false;
  score = 0;
  world_moving = true;
  init_star_particles();
  // 8. Every frame from now.
  listen_frames(true);
  // 9. The van drops back and is gone.
  if (van)
    transitions.set("van_drop", tween(van, {{"x", left_ - 150}}, 5000, "inOutSine", guard([this] {
                                        transitions.erase("van_drop");
                                        if (van) van->is_visible = false;
                                      }),
                                      1000));
  // 10. The first wave after 3.5 s, and the bushes with it.
  timers.set("spawn_delay", lib_object::timers().after(3500, guard([this](const engine::TimerEvent&) {
                                                         timers.erase("spawn_delay");
                                                         spawn_obstacles();
                                                         spawn_bushes();
                                                       })));
  // 11. The car dies away.
  loop_sound = sounds::play_sound("nightmare_car_loop", std::nullopt, -1);
  if (loop_sound > 0)
    if (auto* a = sounds::audio()) a->fade_out(loop_sound, 6000);
  mini.debug("created");
}

std::vector<std::string> MinigameNightmare::sound_names() {
  std::vector<std::string> names{"nightmare_car_loop", "crossy_star", "nightmare_whoosh", "nightmare_catch"};
  for (const Kind& k : tables().obstacles)
    if (!k.sound.empty() && std::find(names.begin(), names.end(), k.sound) == names.end()) names.push_back(k.sound);
  return names;
}

void MinigameNightmare::create_character() {
  tolvy = minigame_figure::create_character(kScene);
  const Tables& t = tables();
  start_x_ = cx_ - 75;
  if (!tolvy) {
    // A pet without its skeleton still runs as an empty figure, so the game goes on.
    mini.debug("ERROR - the pet's figure could not be built");
    tolvy = std::make_shared<minigame_figure::MinigameFigure>(minigame_figure::Options{});
  }
  tolvy->name = "tolvy";
  tolvy->x = start_x_;
  tolvy->y = lane_y(2);
  tolvy->x_scale = tolvy->y_scale = lane_row(2).scale;
  tolvy_lane = 2;
  tolvy->set_divisor(1000 - 10 * run_speed);
  // The shadow lies under the pet's feet, behind it.
  if (auto it = tolvy->items.find("tolvy_shadow"); it != tolvy->items.end()) tolvy->to_back(it->second.get());
  std::weak_ptr<Node> self = weak_from_this();
  tolvy->on_complete = [this, self](int, int) {
    auto alive = self.lock();
    if (alive && !destroyed() && !run_over) next_run_clip();
  };
  groups["lane_2"]->insert(tolvy);
  items["tolvy"] = tolvy;
  if (!t.run_sequences.empty()) {
    sequence_ = static_cast<int>(rnd(1, static_cast<long long>(t.run_sequences.size()))) - 1;
    sequence_entry_ = 0;
    tolvy->play_clip(0, "runner_0" + std::to_string(t.run_sequences[static_cast<std::size_t>(sequence_)][0]), false);
  }
}

void MinigameNightmare::next_run_clip() {
  const Tables& t = tables();
  if (t.run_sequences.empty() || !tolvy) return;
  if (++sequence_entry_ >= 4) {
    sequence_ = static_cast<int>(rnd(1, static_cast<long long>(t.run_sequences.size()))) - 1;
    sequence_entry_ = 0;
  }
  const int clip = t.run_sequences[static_cast<std::size_t>(sequence_)][static_cast<std::size_t>(sequence_entry_)];
  tolvy->play_clip(0, "runner_0" + std::to_string(clip), false);
}

void MinigameNightmare::create_van() {
  auto v = lib_object::new_object();
  v->name = "van";
  sk::SkeletonDataPtr data;
  if (auto doc = lib_object_spine::data_module(kVan)) data = sk::SkeletonData::read(*doc, 0.25);
  if (data) {
    van_skeleton = std::make_shared<sk::Skeleton>(data, kVanParts);
    van_skeleton->group()->name = "van_skeleton";
    v->insert(van_skeleton->group());
    van_skeleton->set_to_setup_pose();
    van_state = std::make_shared<sk::AnimationState>(data);
    van_state->set_animation(0, "animation", true);
    van_state->update(0);
    van_state->apply(*van_skeleton);
    van_skeleton->update_world_transform();
  } else {
    mini.debug("ERROR - the van has no skeleton");
  }
  std::weak_ptr<MinigameNightmare> w = std::static_pointer_cast<MinigameNightmare>(shared_from_this());
  v->on_destroy = [w] {
    if (auto g = w.lock()) {
      g->van_state.reset();
      g->van_skeleton.reset();
    }
  };
  v->x = cx_ - 275;
  v->y = lane_y(2);
  v->x_scale = v->y_scale = 0.8;
  van_lane = 2;
  layers["game"]->insert(v);
  van = v;
  items["van"] = v;
}

void MinigameNightmare::create_star() {
  const Tables& t = tables();
  auto s = lib_object::new_object();
  s->name = "star";
  auto shadow_size = t.star.value("shadow", Json::array({34, 4.55}));
  auto shadow = std::make_shared<Image>(kShadow, shadow_size[0].get<double>(), shadow_size[1].get<double>());
  shadow->name = "star_shadow";
  s->insert(shadow);
  s->items["shadow"] = shadow;
  auto sheet = engine::display::ImageSheet::make(kStarSheet, sprite_sheets_def::getStarSpriteSheetData());
  auto sprite = std::make_shared<engine::display::Sprite>(
      sheet, Json{{"name", "star"}, {"start", 1}, {"count", t.star.value("sheet_frames", 6)}, {"time", t.star.value("time", 720.0)}});
  sprite->name = "star_sprite";
  sprite->x_scale = sprite->y_scale = 0.5;
  sprite->play();
  s->insert(sprite);
  s->items["sprite"] = sprite;
  s->is_visible = false;
  layers["game"]->insert(s);
  star = s;
  items["star"] = s;
}

void MinigameNightmare::create_net() {
  const Tables& t = tables();
  const Json& n = t.net;
  auto net_obj = lib_object::new_object();
  net_obj->name = "net";
  Json frames = Json::array();
  for (const auto& f : n.value("sheet", Json::object()).value("frames", Json::array()))
    frames.push_back({{"x", f[0]}, {"y", f[1]}, {"width", f[2]}, {"height", f[3]}});
  const Json sheet_row = n.value("sheet", Json::object());
  auto sheet = engine::display::ImageSheet::make(
      mini.img("net_flying"), Json{{"frames", frames}, {"sheetContentWidth", sheet_row.value("width", 146)}, {"sheetContentHeight", sheet_row.value("height", 169)}});
  const Json seq = n.value("sequence", Json::object());
  auto flying = std::make_shared<engine::display::Sprite>(
      sheet, Json{{"name", seq.value("name", "1")}, {"frames", seq.value("frames", Json::array({1, 2, 3, 2}))}, {"time", seq.value("time", 400)}});
  flying->name = "net_flying";
  flying->play();
  net_obj->insert(flying);
  net_obj->items["net_flying"] = flying;
  const double hw = n.value("half_width", 166.25), hh = n.value("half_height", 132.5), hy = n.value("half_y", 55.0);
  for (const char* half : {"net_rear", "net_front"}) {
    auto img = std::make_shared<Image>(mini.img(half), hw, hh);
    img->name = half;
    img->y = hy;
    img->is_visible = false;
    net_obj->insert(img);
    net_obj->items[half] = img;
  }
  layers["game"]->insert(net_obj);
  net = net_obj;
  items["net"] = net_obj;
}

void MinigameNightmare::init_star_particles() {
  auto& kit = lib_particles::particles();
  const Json& spec = tables().star_pickup;
  const std::string emitter = spec.value("emitter", "StarPickupEmmiter");
  if (kit.has_emitter(emitter)) kit.delete_emitter(emitter);
  if (kit.has_type("StarPickup")) kit.delete_type("StarPickup");
  engine::particles::Settings s;
  const Json settings = spec.value("settings", Json::object());
  for (const auto& [key, v] : settings.items()) engine::particles::set_setting(s, key, v);
  kit.create_type("StarPickup", s);
  kit.create_emitter(emitter, 0, 0);
  kit.set_group(emitter, layers["front"]);
  kit.attach(emitter, "StarPickup", spec.value("rate", 20.0), spec.value("duration", 300.0), 0);
}

void MinigameNightmare::preload_planet_parts(bool on) {
  const Tables& t = tables();
  auto clear = [](std::vector<Piece>& pool) {
    for (auto& p : pool)
      if (p.image) p.image->remove_self();
    pool.clear();
  };
  clear(obstacles);
  clear(bushes);
  clear(skyscrapers);
  if (!on) return;
  auto fill = [&](std::vector<Piece>& pool, const std::vector<Kind>& ks) {
    for (std::size_t k = 0; k < ks.size(); ++k)
      for (int i = 0; i < t.pool_each; ++i) {
        Piece p;
        p.kind = static_cast<int>(k) + 1;
        p.image = std::make_shared<Image>(mini.img(ks[k].image), ks[k].width, ks[k].height);
        p.image->name = ks[k].image;
        p.image->anchor_x = p.image->anchor_y = 1;
        p.image->is_visible = false;
        p.image->props["type"] = p.kind;
        layers["game"]->insert(p.image);
        pool.push_back(p);
      }
  };
  fill(obstacles, t.obstacles);
  fill(bushes, t.bushes);
  std::vector<Kind> towers;
  for (std::size_t i = 0; i < t.skyscraper_widths.size(); ++i)
    towers.push_back({"skyscraper" + std::to_string(i + 1), t.skyscraper_widths[i], t.skyscraper_height, ""});
  fill(skyscrapers, towers);
  for (auto& p : skyscrapers) groups["skyscrapers"]->insert(p.image);
}

int MinigameNightmare::get_item_index(std::vector<Piece>& pool) {
  if (pool.empty()) return -1;
  std::vector<bool> hidden;
  hidden.reserve(pool.size());
  for (const auto& p : pool) hidden.push_back(!p.image->is_visible);
  const int start = static_cast<int>(rnd(1, static_cast<long long>(pool.size()))) - 1;
  return pick_slot(hidden, start, tables().search_steps);
}

void MinigameNightmare::add_obstacle(int lane) {
  const int slot = get_item_index(obstacles);
  if (slot < 0) return;
  Piece& p = obstacles[static_cast<std::size_t>(slot)];
  const LaneRow& row = lane_row(lane);
  p.image->is_visible = true;
  p.image->x = right_ + 250;
  p.image->y = lane_y(lane) + row.offset_y;
  p.image->x_scale = p.image->y_scale = row.scale;
  p.lane = lane;
  groups["lane_" + std::to_string(lane)]->insert(p.image);
  obstacles_array.erase(std::remove(obstacles_array.begin(), obstacles_array.end(), slot), obstacles_array.end());
  obstacles_array.push_back(slot);
  // The pet runs in front of everything in its own lane.
  if (tolvy && tolvy->parent()) tolvy->parent()->to_front(tolvy.get());
}

void MinigameNightmare::add_bush(int lane) {
  const int slot = get_item_index(bushes);
  if (slot < 0) return;
  Piece& p = bushes[static_cast<std::size_t>(slot)];
  const LaneRow& row = lane_row(lane);
  p.image->is_visible = true;
  p.image->x = right_ + 250;
  p.image->y = lane_y(lane) + 2 * row.offset_y;
  p.image->x_scale = p.image->y_scale = row.scale;
  p.lane = lane;
  groups["bushes_" + std::to_string(lane)]->insert(p.image);
  bushes_array.erase(std::remove(bushes_array.begin(), bushes_array.end(), slot), bushes_array.end());
  bushes_array.push_back(slot);
}

void MinigameNightmare::add_skyscrapers(bool init, int slot) {
  const Tables& t = tables();
  auto gap = [&] { return static_cast<double>(rnd(static_cast<long long>(t.skyscraper_gap_min), static_cast<long long>(t.skyscraper_gap_max))); };
  if (init) {
    skyscrapers_array.clear();
    double x = left_;
    for (int i = 0; i < t.skyscrapers_first; ++i) {
      const int s = get_item_index(skyscrapers);
      if (s < 0) return;
      auto& img = skyscrapers[static_cast<std::size_t>(s)].image;
      img->is_visible = true;
      img->x = x + gap();
      img->y = 0;
      x = img->x + img->width();
      skyscrapers_array.push_back(s);
    }
    last_added_skyscraper = skyscrapers_array.empty() ? -1 : static_cast<int>(skyscrapers_array.size()) - 1;
    return;
  }
  // A skyscraper gone on the left: its slot takes a free image behind the last one placed.
  if (slot < 0 || slot >= static_cast<int>(skyscrapers_array.size())) return;
  auto& old = skyscrapers[static_cast<std::size_t>(skyscrapers_array[static_cast<std::size_t>(slot)])].image;
  old->is_visible = false;
  const int s = get_item_index(skyscrapers);
  if (s < 0) return;
  auto& img = skyscrapers[static_cast<std::size_t>(s)].image;
  double last_right = right_;
  if (last_added_skyscraper >= 0 && last_added_skyscraper < static_cast<int>(skyscrapers_array.size())) {
    const auto& last = skyscrapers[static_cast<std::size_t>(skyscrapers_array[static_cast<std::size_t>(last_added_skyscraper)])].image;
    last_right = last->x + last->width();
  }
  img->is_visible = true;
  img->x = std::max(last_right + gap(), right_ + img->width());
  img->y = 0;
  skyscrapers_array[static_cast<std::size_t>(slot)] = s;
  last_added_skyscraper = slot;
}

void MinigameNightmare::spawn_obstacles() {
  const Tables& t = tables();
  if (run_over || progress > t.last_wave) return;
  std::vector<int> free_lanes{1, 2, 3};
  auto take = [&] {
    const auto i = static_cast<std::size_t>(rnd(1, static_cast<long long>(free_lanes.size())) - 1);
    const int lane = free_lanes[i];
    free_lanes.erase(free_lanes.begin() + static_cast<std::ptrdiff_t>(i));
    return lane;
  };
  wave_lanes.clear();
  if (!double_wave && rnd(1, 10) > 5) {
    for (int k = 0; k < 2; ++k) {
      const int lane = take();
      add_obstacle(lane);
      wave_lanes.push_back(lane);
    }
    double_wave = true;
  } else {
    const int lane = take();
    add_obstacle(lane);
    wave_lanes.push_back(lane);
    double_wave = false;
  }
  star_set_position(free_lanes[static_cast<std::size_t>(rnd(1, static_cast<long long>(free_lanes.size())) - 1)]);
  gap = static_cast<double>(rnd(0, 50));
  run_speed += t.speed_per_wave;
  score += t.wave_points;
  ++waves;
  if (auto u = ui.lock()) u->set_score_text(score);
}

void MinigameNightmare::spawn_bushes() {
  const double low = 1500 - 150 * run_speed, high = 3000 - 150 * run_speed;
  const double wait = static_cast<double>(rnd(static_cast<long long>(std::max(0.0, low)), static_cast<long long>(std::max(0.0, high))));
  timers.set("bushes_spawn", lib_object::timers().after(wait, guard([this](const engine::TimerEvent&) {
                                                          timers.erase("bushes_spawn");
                                                          if (run_over) return;
                                                          spawn_bushes();
                                                          add_bush(static_cast<int>(rnd(1, 3)));
                                                        })));
}

void MinigameNightmare::star_set_position(int lane) {
  if (!star || star->is_visible) return;
  const LaneRow& row = lane_row(lane);
  star->is_visible = true;
  star->x = right_ + 220;
  star->y = lane_y(lane) - 2.35 * row.offset_y;
  star->x_scale = star->y_scale = 1.5 * row.scale;
  star_lane = lane;
  if (auto it = star->items.find("shadow"); it != star->items.end()) it->second->y = row.shadow_y;
  groups["lane_" + std::to_string(lane)]->insert(star);
}

void MinigameNightmare::star_pick_up() {
  if (!star) return;
  star->is_visible = false;
  auto& kit = lib_particles::particles();
  const std::string emitter = tables().star_pickup.value("emitter", "StarPickupEmmiter");
  double sx = 0, sy = 0, fx = 0, fy = 0;
  star->local_to_content(0, 0, sx, sy);
  auto front = layers["front"];
  front->x = 0;
  front->content_to_local(sx, sy, fx, fy);
  kit.set_position(emitter, fx, fy);
  kit.start(emitter);
  sounds::play_sound("crossy_star");
  star->transitions.set("move_particles", tween(front, {{"x", -20 * run_speed * star->x_scale}}, 750));
  ++star_count;
  if (star_count % tables().star_every == 0) star_value += tables().star_step;
  score += star_value;
  if (auto u = ui.lock()) {
    minigame_lib_ui::MinigameUi::Notice n;
    n.inc_score = star_value;
    n.x = sx + 20;
    n.y = sy;
    n.fade = 150;
    n.size = 15;
    n.distance = 15;
    u->set_score_text(score, n);
  }
}

bool MinigameNightmare::swipe(const engine::TouchEvent& e) {
  auto rect = items["touch_rect"];
  if (!rect) return true;
  if (e.phase == engine::TouchPhase::began) {
    rect->set_focus(e.id);
    touch_focus_ = e.id;
    return true;
  }
  if (e.phase == engine::TouchPhase::moved && touch_focus_ == e.id) {
    if (std::abs(e.y_start - e.y) <= 15) return true;
    int target = tolvy_lane;
    if (e.y < e.y_start && tolvy_lane > 1) target = tolvy_lane - 1;
    if (e.y > e.y_start && tolvy_lane < 3) target = tolvy_lane + 1;
    if (!run_over && target != tolvy_lane) {
      change_lane(target);
      rect->release_focus(e.id);
      touch_focus_ = -1;
      sounds::play_sound("nightmare_whoosh");
    }
    return true;
  }
  if (e.phase == engine::TouchPhase::ended || e.phase == engine::TouchPhase::cancelled) {
    if (touch_focus_ == e.id) rect->release_focus(e.id);
    touch_focus_ = -1;
  }
  return true;
}

void MinigameNightmare::change_lane(int lane) {
  if (!tolvy || lane < 1 || lane > 3) return;
  tolvy_lane = lane;
  tolvy->y = lane_y(lane);
  tolvy->x_scale = tolvy->y_scale = lane_row(lane).scale;
  groups["lane_" + std::to_string(lane)]->insert(tolvy);
}

void MinigameNightmare::listen_frames(bool on) {
  minigame_scene::listen_frame(*this, frame_listener_, on, [this](const engine::FrameInfo&) { frame(); });
}

void MinigameNightmare::frame() {
  const Tables& t = tables();
  if (world_moving) {
    // 1. The day comes.
    progress = std::min(t.win, progress + frame_amount(t.progress_step));
    items["sky_day_gr"]->alpha = progress;
    items["sky_day_shine"]->alpha = progress;
    if (auto u = ui.lock(); u && u->bar_fill) u->bar_fill->x_scale = std::max(progress, 0.0001);
    auto moon = items["moon"], sun = items["sun"];
    moon->x += frame_amount(t.moon_dx);
    moon->y += frame_amount(t.moon_dy);
    sun->x += frame_amount(t.sun_dx);
    sun->y += frame_amount(t.sun_dy);
    // 2. The dream is won.
    if (progress >= t.win && !run_over) {
      run_over = true;
      world_moving = false;
      win_animation();
    }
    // 3. The strips, never doubled.
    const double strip = t.scenery.value("strip_width", 704.0);
    for (auto& s : strips_) {
      s->x -= run_speed * s->props.value("factor", 0.0);
      if (s->x < cx_ - strip) s->x = cx_ + strip;
    }
    // 4. The skyscrapers.
    const double ground = frame_amount(run_speed * t.ground);
    const double far = frame_amount(run_speed * t.skyscraper_speed);
    for (int i = static_cast<int>(skyscrapers_array.size()) - 1; i >= 0; --i) {
      auto& img = skyscrapers[static_cast<std::size_t>(skyscrapers_array[static_cast<std::size_t>(i)])].image;
      img->x -= far;
      if (img->x < left_ - 50) add_skyscrapers(false, i);
    }
    // 5. The obstacles, and the collisions.
    const bool had_obstacles = !obstacles_array.empty();
    double largest = left_;
    // The pet's hit half-width: a fifth of its width on screen.
    double pet_width = 0;
    if (tolvy) {
      const auto pb = tolvy->content_bounds();  // one walk over the figure's parts
      pet_width = pb.x_max - pb.x_min;
    }
    const double hit_half = pet_width / 5;
    const double pet_x = tolvy ? tolvy->x : 0;
    for (int i = static_cast<int>(obstacles_array.size()) - 1; i >= 0; --i) {
      Piece& p = obstacles[static_cast<std::size_t>(obstacles_array[static_cast<std::size_t>(i)])];
      p.image->x -= ground;
      if (p.image->x < left_ - 50) {
        p.image->is_visible = false;
        obstacles_array.erase(obstacles_array.begin() + i);
        continue;
      }
      largest = std::max(largest, p.image->x);
      const double w = p.image->width() * p.image->x_scale;
      if (!run_over && p.lane == tolvy_lane && p.image->x - w < pet_x + hit_half && p.image->x > pet_x - hit_half + 10) {
        run_over = true;
        death_animation(p.kind);
      }
    }
    // 6. The next wave once the last one has come in past the gap.
    if (had_obstacles && largest < right_ - gap) spawn_obstacles();
    // 7. The bushes.
    for (int i = static_cast<int>(bushes_array.size()) - 1; i >= 0; --i) {
      Piece& p = bushes[static_cast<std::size_t>(bushes_array[static_cast<std::size_t>(i)])];
      p.image->x -= ground;
      if (p.image->x < left_ - 50) {
        p.image->is_visible = false;
        bushes_array.erase(bushes_array.begin() + i);
      }
    }
    // 8. The star.
    if (star && star->is_visible) {
      star->x -= ground;
      if (star->x < left_ - 50) {
        star->is_visible = false;
      } else if (star_lane == tolvy_lane && !run_over) {
        const auto sb = star->content_bounds();
        if (std::abs(pet_x - star->x) < (sb.x_max - sb.x_min) / 2 + hit_half) star_pick_up();
      }
    }
  }
  // The pet, and the van while it is seen, at the clip speed of the run.
  const double now = rt().clock().now_ms();
  if (tolvy) {
    tolvy->set_divisor(1000 - 10 * run_speed);
    tolvy->step(now);
    if (van && van->is_visible && van_state && van_skeleton) {
      van_state->update(tolvy->last_step());
      van_state->apply(*van_skeleton);
      van_skeleton->update_world_transform();
    }
  }
}

void MinigameNightmare::death_animation(int kind) {
  const Tables& t = tables();
  if (kind >= 1 && kind <= static_cast<int>(t.obstacles.size()))
    sounds::play_sound(t.obstacles[static_cast<std::size_t>(kind - 1)].sound);
  // The whole game shakes.
  static const double steps[] = {-7, 6, -4, 3, -1, 0};
  std::shared_ptr<std::function<void(int)>> shake = std::make_shared<std::function<void(int)>>();
  std::weak_ptr<Node> self = weak_from_this();
  *shake = [this, self, shake_w = std::weak_ptr<std::function<void(int)>>(shake)](int i) {
    auto alive = self.lock();
    if (!alive || destroyed() || i >= 6) return;
    transitions.set("shake_transition", tween(alive, {{"x", steps[i]}}, 60, "inOutSine", guard([shake_w, i] {
                                                if (auto f = shake_w.lock()) (*f)(i + 1);
                                              })));
  };
  shake_step_ = shake;
  (*shake)(0);
  if (!tolvy) return;
  auto shadow = tolvy->items.count("tolvy_shadow") ? tolvy->items["tolvy_shadow"] : nullptr;
  if (shadow) shadow->is_visible = false;
  tolvy->play_clip(0, "runner_catch", false);
  // The hop forward.
  const double y0 = tolvy->y;
  tolvy->transitions.set("hop_x", tween(tolvy, {{"x", tolvy->x + 50}}, 600, "inOutSine", guard([this, shadow] {
                                          world_moving = false;
                                          if (shadow) shadow->is_visible = true;
                                        })));
  tolvy->transitions.set("hop_y", tween(tolvy, {{"y", y0 - 65}}, 300, "inSine", guard([this, y0] {
                                          if (tolvy) tolvy->transitions.set("hop_y", tween(tolvy, {{"y", y0}}, 300, "outSine"));
                                        })));
  // The net flies in.
  create_net();
  const double s = lane_row(tolvy_lane).scale;
  net->x_scale = net->y_scale = s;
  net->x = left_ - 100;
  const double ny = y0 - 127 * s;
  net->y = ny;
  layers["game"]->to_front(net.get());
  net->transitions.set("fly_x", tween(net, {{"x", start_x_ + 54}}, 1000, "inSine", guard([this] { catch_complete(); })));
  net->transitions.set("fly_y", tween(net, {{"y", ny - 85}}, 500, "inSine", guard([this, ny] {
                                        if (net) net->transitions.set("fly_y", tween(net, {{"y", ny}}, 500));
                                      })));
  // The result after 2 s, the game then standing still.
  timers.set("show_ui_delay", lib_object::timers().after(2000, guard([this](const engine::TimerEvent&) {
                                                           timers.erase("show_ui_delay");
                                                           if (auto u = ui.lock()) {
                                                             u->disable_pause(true);
                                                             u->death_controller();
                                                           }
                                                           if (!paused) pause_callback();
                                                         })));
  mini.debug("caught by obstacle " + std::to_string(kind));
}

void MinigameNightmare::catch_complete() {
  if (!net || !tolvy) return;
  auto flying = std::dynamic_pointer_cast<engine::display::Sprite>(net->items["net_flying"]);
  if (flying) {
    flying->pause();
    flying->is_visible = false;
  }
  // The pet goes into the net between its halves, keeping its place and size on screen.
  double px = 0, py = 0, lx = 0, ly = 0;
  tolvy->local_to_content(0, 0, px, py);
  net->content_to_local(px, py, lx, ly);
  tolvy->cancel_transition();
  auto front = net->items["net_front"];
  net->insert(tolvy);
  net->to_front(front.get());
  tolvy->x = lx;
  tolvy->y = ly;
  tolvy->x_scale = tolvy->y_scale = 1;
  const double hy = tables().net.value("half_y", 55.0);
  for (const char* half : {"net_rear", "net_front"}) {
    auto img = net->items[half];
    img->is_visible = true;
    img->y = hy;
    net->transitions.set(half, tween(img, {{"y", hy + 20}}, 250, "outSine"));
  }
  sounds::play_sound("nightmare_catch");
}

void MinigameNightmare::win_animation() {
  if (auto u = ui.lock(); u && u->progress_bar) {
    ui_effects::BounceParams p;
    p.times = {135, 135, 135, 135};
    p.scales = {1.075, 1, 1.06, 1};
    ui_effects::bounce(u->progress_bar, p);
  }
  if (tolvy) {
    tolvy->play_clip(0, "excited_05", false);
    tolvy->rotation = -7;
    if (auto it = tolvy->items.find("tolvy_shadow"); it != tolvy->items.end()) it->second->rotation = 7;
  }
  timers.set("show_ui_delay", lib_object::timers().after(1500, guard([this](const engine::TimerEvent&) {
                                                           timers.erase("show_ui_delay");
                                                           if (auto u = ui.lock()) {
                                                             u->disable_pause(true);
                                                             u->death_controller(true, settings::text("mng_game_completed"));
                                                           }
                                                         })));
  mini.debug("won with " + std::to_string(static_cast<int>(score)));
}

void MinigameNightmare::pause_callback() {
  mini.toggle_pause(*this, paused, {.listen = [this](bool on) { listen_frames(on); }});
}

void MinigameNightmare::destroy() {
  if (destroyed()) return;
  listen_frames(false);
  for (auto* list : {&obstacles_array, &bushes_array, &skyscrapers_array}) list->clear();
  preload_planet_parts(false);
  if (loop_sound > 0)
    if (auto* a = sounds::audio()) a->fade_out(loop_sound, 500);
  loop_sound = 0;
  shake_step_.reset();
  tolvy.reset();
  van.reset();
  star.reset();
  net.reset();
  LibObject::destroy();
}

MinigameNightmarePtr new_minigame_nightmare() {
  auto g = std::make_shared<MinigameNightmare>();
  g->create();
  return g;
}

// ---- the scene ----

namespace {
class NightmareScene : public minigame_scene::MinigameScene {
 public:
  NightmareScene() : MinigameScene("nightmare_bg_music") {}

 protected:
  minigame_scene::GameParts make_game(engine::display::Group& view) override {
    if (const std::string f = tables().error; !f.empty()) return minigame_scene::refuse_start(view, name(), kPrefix, f);
    game_ = new_minigame_nightmare();
    view.insert(game_);
    minigame_scene::GameParts parts;
    parts.object = game_;
    std::weak_ptr<MinigameNightmare> w = game_;
    parts.pause_callback = [w] {
      if (auto g = w.lock()) g->pause_callback();
    };
    parts.is_paused = [w] {
      auto g = w.lock();
      return g && g->paused;
    };
    return parts;
  }
  void after_frame() override {
    if (game_) game_->ui = ui();
  }

 private:
  MinigameNightmarePtr game_;
};
}  // namespace

void register_scene(engine::scene::SceneManager& composer) {
  composer.register_scene(kScene, [] { return std::make_shared<NightmareScene>(); });
}

}  // namespace game::minigame_nightmare
