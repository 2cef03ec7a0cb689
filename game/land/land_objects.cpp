#include "game/land/land_objects.hpp"

#include "engine/core/runtime.hpp"
#include "engine/display/sprite.hpp"
#include "game/core/globals.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::land {

namespace {

double visible_width() {
  const auto& s = rt().screen();
  return s.content_width() - 2 * s.screen_origin_x();
}

const char* const kNightParts[] = {"night", "night_1", "night_2", "night_3", "night_4"};

engine::display::GroupPtr night_part(LibObject& o, const std::string& name) {
  if (auto it = o.layers.find(name); it != o.layers.end()) return it->second;
  if (auto it = o.groups.find(name); it != o.groups.end()) return it->second;
  return nullptr;
}

NodePtr add_named_image(const Json& spec, engine::display::Group* parent, const std::string& name) {
  auto made = LibObject::add_image(spec, parent);
  if (made.object) made.object->name = name;
  return made.object;
}

}  // namespace

void add_darkness_functions(LandObject& object) {
  if (object.set_darkness) return;
  std::weak_ptr<engine::display::Node> w = object.weak_from_this();
  object.set_darkness = [w](bool night, bool instant) {
    auto o = std::static_pointer_cast<LandObject>(w.lock());
    if (!o || o->destroyed()) return;
    if (!o->is_visible) instant = true;
    const double target = night ? 1 : 0;
    for (const char* name : kNightParts) {
      auto part = night_part(*o, name);
      if (!part) continue;
      const std::string slot = std::string("set_darkness_") + name;
      o->cancel_transition(slot);
      if (instant) {
        part->alpha = target;
      } else {
        engine::tween::Params p(1000, night ? "inQuad" : "outSine");
        o->transitions.set(slot, lib_object::tweens().to(part, {{"alpha", target}}, p));
      }
    }
    for (auto& [key, item] : o->items)
      if (auto land = std::dynamic_pointer_cast<LandObject>(item); land && land->set_darkness) land->set_darkness(night, instant);
    o->is_night = night;
    if (o->on_set_darkness) o->on_set_darkness(night, instant);
  };
}

bool MapObject::touch(const engine::TouchEvent& e, const std::string& part) {
  if (!enabled) return false;
  if (is_locked && part != "button_lock") return false;
  if (e.phase == engine::TouchPhase::began) touched_part = part;
  if (e.phase == engine::TouchPhase::began && on_touch) return on_touch(*this, e, part);
  return true;
}

MapObjectPtr new_map_object(const std::string& id, const std::string& name, const Json& looks) {
  auto o = std::make_shared<MapObject>();
  o->name = name;
  o->idx = name;
  o->map_id = id;
  const auto& t = tables();
  auto it = t.templates.find(id);
  if (it == t.templates.end()) return o;
  int place = 0;
  std::weak_ptr<engine::display::Node> w = o->weak_from_this();
  for (const Json& row : it->second) {
    ++place;
    const std::string part = row.value("name", "image_" + std::to_string(place));
    // A preset house shows only the parts its look names, the decor included.
    if (looks.is_object() && part == "decor" && !looks.contains("decor")) continue;
    engine::display::Group* parent = o.get();
    if (row.contains("layer")) parent = o->add_layer(row["layer"].get<std::string>()).get();
    if (row.contains("group")) {
      const std::string g = row["group"].get<std::string>();
      auto grp = o->groups.count(g) ? o->groups[g]
                                    : o->add_group(g, row.contains("layer") ? std::optional<std::string>(row["layer"].get<std::string>())
                                                                            : std::nullopt);
      grp->name = g;
      parent = grp.get();
    }
    NodePtr node;
    if (row.value("empty", false) || !row.contains("image")) {
      auto g = std::make_shared<engine::display::Group>();
      g->x = row.value("x", 0.0);
      g->y = row.value("y", 0.0);
      g->name = part;
      parent->insert(g);
      node = g;
    } else {
      node = add_named_image(row, parent, part);
    }
    if (!node) continue;
    o->items[part] = node;
    if (row.value("touchable", false)) {
      node->add_touch_listener([w, part](const engine::TouchEvent& e) {
        auto self = std::static_pointer_cast<MapObject>(w.lock());
        return self && !self->destroyed() && self->touch(e, part);
      });
    }
  }
  for (auto& [key, layer] : o->layers) layer->name = key;
  return o;
}

namespace {

LandObjectPtr day_night_object(const Json& day, const std::vector<Json>& night, const std::string& day_name,
                               const std::vector<std::string>& night_names, double x, double y) {
  auto o = std::make_shared<LandObject>();
  o->x = x;
  o->y = y;
  auto d = o->add_layer("day");
  d->name = "day";
  auto n = o->add_layer("night");
  n->name = "night";
  o->items[day_name] = add_named_image(day, d.get(), day_name);
  for (std::size_t i = 0; i < night.size(); ++i) o->items[night_names[i]] = add_named_image(night[i], n.get(), night_names[i]);
  add_darkness_functions(*o);
  return o;
}

}  // namespace

LandObjectPtr new_sky(double x, double y) {
  const double w = visible_width();
  auto o = day_night_object(Json{{"image", "images/outside/bg_day.png"}, {"width", w}, {"height", 360}},
                            {Json{{"image", "images/outside/bg_night.png"}, {"width", w}, {"height", 360}},
                             Json{{"image", "images/outside/stars.png"}, {"width", 672}, {"height", 360}}},
                            "sky_day", {"sky_night", "stars"}, x, y);
  o->name = "sky";
  o->idx = "sky";
  o->set_darkness(false, true);
  return o;
}

LandObjectPtr new_land_strip(double x, double y) {
  const double w = visible_width();
  auto o = day_night_object(Json{{"image", "images/outside/grass.png"}, {"width", w}, {"height", 106}, {"anchor_y", 1}},
                            {Json{{"image", "images/outside/grass_night.png"}, {"width", w}, {"height", 106}, {"anchor_y", 1}}},
                            "land_day", {"land_night"}, x, y);
  o->name = "land";
  o->idx = "land";
  o->set_darkness(false, true);
  return o;
}

std::shared_ptr<Cloud> new_cloud(const Json& def, double x, double y) {
  auto o = std::make_shared<Cloud>();
  o->x = x;
  o->y = y;
  auto d = o->add_layer("day");
  d->name = "day";
  auto n = o->add_layer("night");
  n->name = "night";
  o->items["day"] = add_named_image(def, d.get(), "day");
  Json night = def;
  night["tint"] = tables().night_tint;
  o->items["night"] = add_named_image(night, n.get(), "night");
  add_darkness_functions(*o);
  return o;
}

void SunSwitch::change(const std::string& body) {
  const bool sun = body == "sun";
  if (items.count("sun")) items["sun"]->is_visible = sun;
  if (items.count("moon")) items["moon"]->is_visible = !sun;
  lib_stats::set_game_data("night", sun ? 0 : 1);
  if (on_change && (!room_ready || room_ready())) on_change(sun ? "touch_sun" : "touch_moon");
}

void SunSwitch::swap(const std::string& current) {
  enabled = false;
  swapping = true;
  cancel_transition("swap");
  const bool to_night = current == "sun";
  if (to_night && room_darkness) room_darkness(true, false);
  rt().bus().post("daily_challenge", Json{{"task", "day_night"}});
  sounds::play_sound("sun_change");
  auto body = layers["body"];
  const double bottom = 0.75 * rt().screen().content_height();
  auto step = [this, body](double y, double ms, const char* ease, std::function<void()> next) {
    engine::tween::Params p(ms, ease);
    p.on_complete = guard(std::move(next));
    transitions.set("swap", lib_object::tweens().to(body, {{"y", y}}, p));
  };
  step(-10, 100, "outSine", [this, step, bottom, to_night, current] {
    step(bottom, 500, "inSine", [this, step, to_night, current] {
      change(to_night ? "moon" : "sun");
      if (!to_night && room_darkness) room_darkness(false, false);
      sounds::play_sound(current == "sun" ? "sun_to_moon" : "moon_to_sun");
      step(-10, 500, "outSine", [this, step] {
        step(0, 1000, "outElastic", [this] {
          swapping = false;
          transitions.erase("swap");
          if (!home_lib_interface::shop_mode()) enabled = true;
        });
      });
    });
  });
}

std::shared_ptr<SunSwitch> new_sun_switch(double x, double y) {
  auto o = std::make_shared<SunSwitch>();
  o->x = x;
  o->y = y;
  o->name = "sun_switch";
  o->idx = "sun";
  auto body = o->add_layer("body");
  body->name = "body";
  o->items["sun"] = add_named_image(Json{{"image", "images/outside/sun.png"}, {"width", 57}, {"height", 57}}, body.get(), "sun");
  o->items["moon"] = add_named_image(Json{{"image", "images/outside/moon.png"}, {"width", 28}, {"height", 28}}, body.get(), "moon");
  std::weak_ptr<engine::display::Node> w = o->weak_from_this();
  for (const char* which : {"sun", "moon"}) {
    const std::string body_name = which;
    o->items[which]->add_touch_listener([w, body_name](const engine::TouchEvent& e) {
      auto s = std::static_pointer_cast<SunSwitch>(w.lock());
      if (!s || s->destroyed()) return true;
      if (s->enabled && e.phase == engine::TouchPhase::began) s->swap(body_name);
      return true;
    });
  }
  o->enable = [w](bool on) {
    if (auto s = std::static_pointer_cast<SunSwitch>(w.lock())) s->enabled = on;
  };
  return o;
}

}  // namespace game::land
