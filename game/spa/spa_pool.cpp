#include "game/spa/spa_pool.hpp"

#include <algorithm>

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/display/shapes.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/rooms/room_sounds.hpp"
#include "game/spa/reception_props.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/lib_stats.hpp"

namespace game::spa {

using engine::TouchEvent;
using engine::TouchPhase;
using engine::display::Image;

namespace {
constexpr const char* kPool = "images/spa/pool/";
double num(const Json& j, const char* k, double f) { return utils::number_field(j, k, f); }
double idx(const Json& j, const char* k, std::size_t i, double f) {
  if (j.contains(k) && j[k].is_array() && j[k].size() > i && j[k][i].is_number()) return j[k][i].get<double>();
  return f;
}
NodePtr pool_picture(const engine::display::GroupPtr& layer, const std::string& name, const std::string& file, double w, double h,
                     double x = 0, double y = 0) {
  auto img = std::make_shared<Image>(std::string(kPool) + file, w, h);
  img->name = name;
  img->x = x;
  img->y = y;
  layer->insert(img);
  return img;
}
}  // namespace

const Json& pool_data() { return data_table("data/spa/pool.json", "SPA_POOL"); }

// ---- candles ----

void PoolCandle::glow(bool on, bool instant) {
  is_on = on;
  auto fire = layers["fire"];
  const Json& fl = pool_data().value("flame", Json::object());
  cancel_transition("switch");
  const double a = on ? 1 : 0, s = on ? 1 : 0.1;
  if (instant) {
    fire->alpha = a;
    fire->x_scale = fire->y_scale = s;
  } else {
    transitions.set("switch", lib_object::tweens().to(fire, {{"alpha", a}, {"xScale", s}, {"yScale", s}},
                                                      engine::tween::Params(num(fl, "switch_ms", 250), "outSine")));
  }
  for (const char* part : {"flame", "glow"}) {
    auto n = items[part];
    if (on) {
      n->set_effect("flag_shader_h");
      n->set_number("effect.amount", std::string(part) == "glow" ? 0.025 : 0.005);
      n->set_number("effect.offset", std::string(part) == "glow" ? 0 : 1);
      n->set_number("effect.intensity", 4);
      n->set_number("effect.speed", 10 + static_cast<double>(rt().random()(-1, 1)));
    } else {
      n->set_effect("");
    }
  }
  if (instant) return;
  if (!on) {
    lib_particles::Options o;
    o.x = fire->x;
    o.y = fire->y;
    o.group = layers["candle"];
    o.play = true;
    o.one_shot = true;
    lib_particles::spa_candle_smoke_particles(o);
  }
  rooms::play(on ? "candle_on" : "candle_off");
  if (changed) changed();
}

std::shared_ptr<PoolCandle> new_candle(const Json& row) {
  auto c = std::make_shared<PoolCandle>();
  c->id = static_cast<int>(num(row, "candle", 0));
  c->name = "candle_" + std::to_string(c->id);
  const double w = num(row, "w", 30), h = num(row, "h", 40);
  auto base = c->add_layer("candle");
  auto fire = c->add_layer("fire");
  auto shadow = pool_picture(base, "shadow", "floor_shadow.png", w + 10, 8, 0, 0);
  shadow->set_blend("multiply");
  pool_picture(base, "candle", utils::text_field(row, "image"), w, h, 0, -h / 2);
  const Json& fl = pool_data().value("flame", Json::object());
  fire->y = -h - num(fl, "h", 36) / 2 + 6;
  auto glow = pool_picture(fire, "glow", utils::text_field(fl, "glow"), num(fl, "glow_w", 38), num(fl, "glow_h", 38));
  glow->alpha = num(fl, "glow_alpha", 0.5);
  glow->set_blend("add");
  c->items["glow"] = glow;
  c->items["flame"] = pool_picture(fire, "flame", utils::text_field(fl, "image"), num(fl, "w", 25), num(fl, "h", 36));
  auto area = std::make_shared<engine::display::Circle>((w - 4) / 2);
  area->y_scale = (h - 5) / (w - 4);
  area->name = "touch_area";
  area->y = -(h - 5) / 2;
  area->is_visible = false;
  area->is_hit_testable = true;
  c->insert(area);
  std::weak_ptr<PoolCandle> wc = c;
  area->add_touch_listener([wc](const TouchEvent& e) {
    auto s = wc.lock();
    if (s && e.phase == TouchPhase::began) s->glow(!s->is_on, false);
    return true;
  });
  c->glow(false, true);
  return c;
}

// ---- the room ----

std::shared_ptr<lib_character::Character> PoolRoom::get_character() const {
  auto it = items.find("pool");
  if (it == items.end()) return nullptr;
  auto pool = std::static_pointer_cast<LibObject>(it->second);
  auto c = pool->items.find("character");
  return c == pool->items.end() ? nullptr : std::dynamic_pointer_cast<lib_character::Character>(c->second);
}

std::shared_ptr<PoolCandle> PoolRoom::candle(int id) const {
  auto it = items.find("candle_" + std::to_string(id));
  return it == items.end() ? nullptr : std::dynamic_pointer_cast<PoolCandle>(it->second);
}

void PoolRoom::set_character_animation(const std::string& name, bool force) {
  const std::string action = name.empty() ? "pool_idle" : name;
  if (block_animations || !get_character()) return;
  if (action == curr_animation && !force) return;
  std::weak_ptr<PoolRoom> w = std::static_pointer_cast<PoolRoom>(shared_from_this());
  Json e{{"action", action}};
  if (action == "pool_idle") {
    e["anim_callback"] = event_callbacks::add([w](Json&) {
      auto s = w.lock();
      if (!s || s->destroyed()) return;
      const long long n = rt().random()(1, 100);
      s->set_character_animation(n <= num(pool_data().value("idle", Json::object()), "touch_below", 33) ? "pool_touch" : "pool_random", true);
    });
  } else if (action != "pool_open_mouth" && action != "pool_water_bowl_start" && action != "pool_water_bowl") {
    if (action == "pool_tea") block_animations = true;
    e["anim_callback"] = event_callbacks::add([w](Json&) {
      auto s = w.lock();
      if (!s || s->destroyed()) return;
      s->block_animations = false;
      s->set_character_animation("pool_idle");
    });
  }
  curr_animation = action;
  rt().bus().post("stats_update", e);
}

void PoolRoom::check_candle_filter() {
  int lit = 0;
  for (int i = 1; i <= 9; ++i)
    if (auto c = candle(i); c && c->is_on) ++lit;
  const Json& f = pool_data().value("filter", Json::object());
  const double target = std::clamp(num(f, "alpha", 0.4) - num(f, "step", 0.1) * lit, 0.0, 1.0);
  cancel_transition("dark_filter");
  if (items.count("filter"))
    transitions.set("dark_filter", lib_object::tweens().to(items["filter"], {{"alpha", target}}, engine::tween::Params(num(f, "ms", 250))));
}

SpaPool::SpaPool() : SpaScene("spa_pool") {}

lib_object::ObjectPtr SpaPool::construct() {
  print("New spa pool");
  auto room = std::make_shared<PoolRoom>();
  room->name = "pool_room";
  const Json& d = pool_data();
  for (const Json& l : d.value("layers", Json::array()))
    if (l.is_string()) room->add_layer(l.get<std::string>())->name = l.get<std::string>();
  room->props["ambient_channel"] = rooms::play("pool_bg_sound", -1);
  const double cx = lib_dimensions::center_x(), cy = lib_dimensions::center_y();
  const Json& hall = d.value("hall", Json::object());
  pool_picture(room->layers["background"], "hall", utils::text_field(hall, "image"), num(hall, "width", 704), num(hall, "height", 360), cx, cy);
  // The pool and the pet in it.
  const Json& pd = d.value("pool", Json::object());
  auto pool = std::make_shared<LibObject>();
  pool->name = "pool";
  pool->x = cx;
  pool->y = cy + num(pd, "dy", 3);
  for (const Json& l : d.value("pool_layers", Json::array()))
    if (l.is_string()) pool->add_layer(l.get<std::string>())->name = l.get<std::string>();
  const double pw = num(pd, "width", 402), ph = num(pd, "height", 219);
  pool_picture(pool->layers["back"], "pool_back", "pool_back_nowater.png", pw, ph);
  auto water = pool_picture(pool->layers["water"], "water", "pool_back_water.png", pw, ph);
  water->tint = {static_cast<float>(idx(pd, "water_tint", 0, 148) / 255), static_cast<float>(idx(pd, "water_tint", 1, 251) / 255),
                 static_cast<float>(idx(pd, "water_tint", 2, 255) / 255), 1};
  pool_picture(pool->layers["after_water"], "edge", "pool_back_edge.png", pw, ph);
  pool_picture(pool->layers["after_water"], "fence", "pool_fence.png", pw, ph);
  auto pipe = pool_picture(pool->layers["after_water"], "pipe", "pipe.png", 40, 40, idx(pd, "pipe", 0, -86), idx(pd, "pipe", 1, -57));
  pool->items["pipe"] = pipe;
  pool_picture(pool->layers["front"], "pool_front", "pool_front.png", pw, ph);
  room->layers["middle"]->insert(pool);
  room->items["pool"] = pool;
  lib_stats::wake_up_character();
  lib_character::Options o;
  o.follow_eyes = true;
  o.cant_talk = true;
  o.cant_walk = true;
  o.char_touch = true;
  o.char_flip = false;
  o.fully_naked = true;
  o.speech_group = room->layers["interface"];
  o.is_dirty = false;
  o.hide_tail = true;
  auto pet = lib_character::new_character(o);
  pet->name = "character";
  pet->current_state = "floor";
  pet->x = idx(pd, "pet", 0, 15);
  pet->y = idx(pd, "pet", 1, 80);
  pet->custom_clothes = Json{{"costume", 0}};
  std::weak_ptr<PoolRoom> wr = room;
  pet->touch_override = [wr](const TouchEvent& e) {
    auto s = wr.lock();
    if (s && e.phase == TouchPhase::began) s->set_character_animation("pool_touch", true);
    return true;
  };
  pool->layers["character"]->insert(pet);
  pool->items["character"] = pet;
  // The candles.
  const double tall = (lib_dimensions::H() - 320) / 2;
  for (const Json& row : d.value("candles", Json::array())) {
    auto c = new_candle(row);
    c->x = num(row, "x", 0);
    c->y = num(row, "y", 0) + (row.value("tall_screen", false) ? tall : 0);
    const std::string layer = utils::text_field(row, "layer", "middle");
    room->layers[room->layers.count(layer) ? layer : "middle"]->insert(c);
    room->items[c->name] = c;
    c->changed = [wr] {
      auto s = wr.lock();
      if (!s) return;
      s->check_candle_filter();
      s->set_character_animation("pool_candle");
    };
  }
  // The darkness.
  const Json& f = d.value("filter", Json::object());
  auto filter = pool_picture(room->layers["overlay"], "filter", utils::text_field(f, "image"), lib_dimensions::W() + 4, num(f, "height", 360), cx, cy);
  filter->set_blend("multiply");
  filter->alpha = num(f, "alpha", 0.4);
  room->items["filter"] = filter;
  room->on_destroy = [wr] {
    auto s = wr.lock();
    if (!s) return;
    if (s->props.contains("ambient_channel")) rooms::stop_channel(s->props["ambient_channel"].get<int>());
    lib_particles::Options o;
    o.destroy = true;
    lib_particles::spa_candle_smoke_particles(o);
  };
  scene_object = room;
  add_home_button(home_button_x(), home_button_y(), room->layers["interface"]);
  room->set_character_animation("pool_idle");
  return room;
}

void register_pool(engine::scene::SceneManager& composer) {
  if (!composer.has_scene("spa_pool")) composer.register_scene("spa_pool", [] { return std::make_shared<SpaPool>(); });
}

}  // namespace game::spa
