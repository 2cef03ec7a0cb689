/*
 * Builds the land world and turns its layout into things on screen. new_world runs build, which
 * adds the layers, has read_layout lay the rows out along one axis into world_map and
 * world_controls, then makes the strip, the clouds and the bird pool. load_map later walks
 * world_map and shows the entries near the screen, making their objects through create_map_object,
 * which hangs behaviours on them by name from object_mixins. Objects, strip and clouds share the
 * items map, keyed by name, and callbacks reach the world through weak pointers. The layers and
 * world_size must be ready before load_map is called.
 */
#include "game/land/land_world.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/core/minigames_def.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/land_position.hpp"
#include "game/state/lib_stats.hpp"
#include "game/core/lib_overlay.hpp"

namespace game::land {

namespace {


// build() adds the layers in this order, distant scenery first and interface last. Layout rows
// choose a layer by these names, and create_map_object sends a row with an unknown name to
// "map_objects".
const char* const kLayers[] = {"space", "clouds", "mountains", "hills", "hillocks", "birds", "land", "map_objects_back",
                               "map_objects_back_1", "map_objects_back_2", "map_objects_back_3", "map_objects",
                               "map_objects_top", "map_objects_top_1", "map_objects_top_2", "map_objects_top_3",
                               "map_objects_top_4", "shark_back", "sea_top_shark_back", "character_sea", "floaters",
                               "character", "sea_top", "sea_particles", "shark_front", "sea_top_shark_front", "ingredients",
                               "front_scenery_0", "front_scenery", "front_scenery_1", "drag", "interface", "interface_1"};

// Wraps a into the range from 0 up to m. std::fmod keeps the sign of a, so a negative remainder is
// lifted by m: modulo(-50, 4000) gives 3950. A world without size gives 0 instead of NaN.
double modulo(double a, double m) {
  if (m <= 0) return 0;
  double r = std::fmod(a, m);
  return r < 0 ? r + m : r;
}

}  // namespace

// The registries here are function-local statics, built at first use, so code that registers
// during start-up can't reach one before it exists. This one starts empty, and apply_mixins passes
// over names that aren't in it.
std::map<std::string, Mixin>& object_mixins() {
  static std::map<std::string, Mixin> m;
  return m;
}
// Adapts the world's methods to the one signature a map action can call. The two potion entries
// send action_part on as the target's idx, so it has to be set before the call.
std::map<std::string, WorldFunction>& world_functions() {
  static std::map<std::string, WorldFunction> m = {
      {"_put_character_to_dog_house", [](World& w, const engine::TouchEvent& e) { w._put_character_to_dog_house(e); }},
      {"setup_picnic_place", [](World& w, const engine::TouchEvent&) { w.setup_picnic_place(Json::object()); }},
      {"setup_potion_cooking",
       [](World& w, const engine::TouchEvent&) { w.setup_potion_cooking(Json{{"target", {{"idx", w.action_part}}}}); }},
      {"setup_potion_eating",
       [](World& w, const engine::TouchEvent&) { w.setup_potion_eating(Json{{"target", {{"idx", w.action_part}}}}); }},
  };
  return m;
}
std::map<std::string, ItemFunction>& item_functions() {
  static std::map<std::string, ItemFunction> m;
  return m;
}
BirdFactory& bird_factory() {
  static BirdFactory f;
  return f;
}
RecipeBookFactory& recipe_book_factory() {
  static RecipeBookFactory f;
  return f;
}
PlantFactory& plant_factory() {
  static PlantFactory f;
  return f;
}

void debug(const std::string& message) {
  if (!utils::is_true(globals().zerilo_settings, "debug")) return;
  const double now = globals().rt ? globals().rt->device_clock().seconds() : 0;
  engine::log::always("TOLVYLAND (" + std::to_string(static_cast<long long>(now)) + ")", message);
}

// Nothing more can be set up here: build() needs weak_from_this(), which is empty until a
// shared_ptr owns the world.
World::World() { name = "world"; idx = "world"; }

double World::screen_left() const { return lib_overlay::visible_area().left; }
double World::screen_right() const { return lib_overlay::visible_area().right; }

// Null means either that no item has this name or that the item is of another type, since items
// holds more than map objects.
MapObjectPtr World::object(const std::string& key) const {
  auto it = items.find(key);
  return it == items.end() ? nullptr : std::dynamic_pointer_cast<MapObject>(it->second);
}

// Places the rows one after another. A row with x_offset 100 lands at 100, and a next one with 50
// at 150. Control rows go to world_controls and never move the cursor. Rows are appended, so
// build() clears both lists first.
void World::read_layout(const std::vector<Record>& layout) {
  world_size = 0;  // the cursor
  for (const Record& row : layout) {
    Record e = row;
    e.x = world_size + e.x_offset;
    if (e.is_control()) {
      world_controls[e.id].push_back(e);
      continue;
    }
    if (e.id == "ship") {
      // A ship that has sailed comes back at its stored x, provided that spot still counts as
      // "can_sail". The cursor further down uses x_offset, not x, so a moved ship doesn't shift
      // the rows after it.
      if (const Json* ship = lib_stats::get_room_data(room_name, "ship_data"); ship && ship->is_object()) {
        if (auto sx = ship->find("x"); sx != ship->end() && sx->is_number() && check_control("can_sail", sx->get<double>()).first)
          e.x = sx->get<double>();
        if (auto d = ship->find("dir"); d != ship->end() && d->is_number()) e.scale_x = d->get<double>() < 0 ? -1 : 1;
      }
    }
    world_map.push_back(e);
    // One stretch of water becomes four entries at the same x: itself and three copies in layers
    // of their own, at 0, -10 and +10 from its height, so that sharks and swimmers can be drawn
    // between them. The new id makes apply_mixins treat the copies as sea too.
    if (e.id == "sea_water") {
      for (auto [suffix, layer, dy] : {std::tuple{"_front", "sea_top", 0.0}, std::tuple{"_shark_back", "sea_top_shark_back", -10.0},
                                       std::tuple{"_shark_front", "sea_top_shark_front", 10.0}}) {
        Record c = e;
        c.name = e.name + suffix;
        c.id = "sea_water_front";
        c.layer = layer;
        c.y_offset = e.y_offset + dy;
        world_map.push_back(c);
      }
    }
    if (e.tag == "floater") {
      // The copy is taken before linked_obj_idx is set, so the floater points to its particles and
      // the particles don't point to themselves. Without the cleared tag the particles would get
      // the floater's behaviour.
      Record c = e;
      c.name = e.name + "_particles";
      c.id = "floater_particles";
      c.layer = "sea_particles";
      c.tag.clear();
      world_map[world_map.size() - 1].linked_obj_idx = c.name;
      world_map.push_back(c);
    }
    // Rows with a layer of their own, or with a zero or negative offset, are placed relative to
    // the cursor without pushing later rows along.
    if (e.x_offset > 0 && e.layer.empty()) world_size += e.x_offset;
  }
  world_size += tables().constants.world_tail;
  // An entry has one object, so it must not fit the window at two places at once. A world narrower
  // than the screen and its margins would allow that, hence the minimum of two screen widths.
  const double twice = 2 * (screen_right() - screen_left());
  if (world_size < twice) world_size = twice;
}

// Counts from 1, like map_index in create_map_object; subtract 1 before indexing world_map.
std::optional<int> World::get_world_map_index(const std::string& key) const {
  for (std::size_t i = 0; i < world_map.size(); ++i)
    if (world_map[i].name == key) return int(i) + 1;
  return std::nullopt;
}

// With a position, jumps there: objects are hidden and placed afresh. Without one, visible objects
// keep their places and just the entries that have come into the window are shown, which suits
// repeated calls while scrolling.
void World::load_map(std::optional<double> position, bool preload) {
  if (world_size <= 0) return;
  // Brings the wanted world position to the screen's centre. With a size of 4000, an offset of 512
  // and position 50, world_zero is 3950 and base is 4462, wrapped to 462; the entry at x 50 then
  // stands at 512.
  if (position) world_zero = modulo(-(*position == 0 ? 1 : *position), world_size);
  double base = world_zero + world_zero_offset;
  if (base >= world_size) base -= world_size;
  const auto& k = tables().constants;
  const double top = rt().screen().screen_origin_y();
  for (std::size_t i = 0; i < world_map.size(); ++i) {
    const Record& e = world_map[i];
    auto o = object(e.name);
    if (position && o) {
      o->is_visible = false;
      if (o->on_hide) o->on_hide();
    }
    if (o && o->is_visible) continue;
    const double s = e.spawn_offset.value_or(k.spawn_margin);
    auto in_window = [&](double x) { return x > screen_left() - s && x < screen_right() + s; };
    std::optional<double> at;
    // The world is a ring, so an entry is tried at its place and one world length to the left.
    // With base 462 and size 4000, an entry at 3900 gives 4362, off screen, and then 362, on
    // screen.
    if (in_window(base + e.x)) at = base + e.x;
    else if (in_window(base + e.x - world_size)) at = base + e.x - world_size;
    bool made_hidden = false;
    if (!at) {
      // Outside the window, an entry is made only when it asks for preloading and has no object
      // yet. It stays hidden, without a position and without on_show, until a later call finds it
      // in the window.
      if (!(preload && e.preload && !o)) continue;
      made_hidden = true;
    }
    if (!o) {
      o = create_map_object(i);
      if (!o) continue;
      if (made_hidden) {
        o->is_visible = false;
        continue;
      }
    }
    o->is_visible = true;
    const double sf = o->speed_factor;
    // The window test above used the unscaled place; the parallax factor applies to the drawn x
    // alone. A factor of 0.5 puts an entry found at 600 at 300.
    o->x = sf != 1 ? *at * sf : *at;
    o->y = k.strip_top + (e.y_at_screen_bottom ? k.screen_bottom_offset - top : e.y_offset);
    o->orig_x = o->x;
    o->orig_y = o->y;
    // Runs once the position is final, so the handler can rely on x, y and their orig_ copies.
    if (o->is_visible && o->on_show) o->on_show();
  }
  check_ambient_sound();
}

// Makes the object of one world_map entry and registers it under the entry's name. The order
// matters: data and registration come first, then behaviours, then darkness, lock and layout,
// which build on them. The caller sets position and visibility.
MapObjectPtr World::create_map_object(std::size_t index) {
  const Record& e = world_map[index];
  MapObjectPtr o;
  if (e.id == "growing_ingredient" && plant_factory()) o = plant_factory()(*this, e);
  if (o) {
    o->name = e.name;
    o->idx = e.name;
    o->map_id = e.id;
  } else if (e.id == "extra_character" || e.id == "floater_particles" || e.id == "growing_ingredient") {
    // Made by the creatures' and plants' behaviours when registered; a bare object until then.
    o = std::make_shared<MapObject>();
    o->name = e.name;
    o->idx = e.name;
    o->map_id = e.id;
    if (e.id == "extra_character") {
      o->no_world_update = true;
      // The land's other dog lives in its map object, which the placeholders carry.
      if (auto it = creature_factories().find("new_character"); it != creature_factories().end())
        if (auto c = it->second(Json{{"id", "new_character"}, {"name", e.name}}, *o)) {
          // Hidden until something shows it. The factory may already have given the creature a
          // parent, so it is inserted only when it has none.
          c->is_visible = false;
          if (!c->parent()) o->insert(c);
          o->items["character"] = c;
        }
    }
  } else {
    o = new_map_object(e.id, e.name, e.looks, e.editable);
    if (auto ed = std::dynamic_pointer_cast<EditableObject>(o); ed && (e.name == "tolvy_home" || e.name == "ship")) {
      std::weak_ptr<engine::display::Node> wo = o;
      // fix_layout is looked up when the edit happens, because a behaviour may install it after
      // this point.
      ed->edit_callback = [wo](const Json&) {
        auto self = std::static_pointer_cast<MapObject>(wo.lock());
        if (self && self->fix_layout) self->fix_layout();
      };
    }
  }
  o->map_index = int(index) + 1;
  o->map_data = e;
  o->tag = e.tag;
  o->action = e.action;
  o->spawn_offset = e.spawn_offset.value_or(tables().constants.spawn_margin);
  o->speed_factor = e.speed_factor.value_or(1);
  o->obj_scale = e.scale.value_or(1);
  // A separate horizontal scale lets an entry be mirrored: read_layout gives a ship facing left a
  // scale_x of -1.
  o->obj_scale_x = e.scale_x.value_or(o->obj_scale);
  o->x_scale = o->obj_scale_x;
  o->y_scale = o->obj_scale;
  const std::string layer = e.layer.empty() ? "map_objects" : e.layer;
  (layers.count(layer) ? layers[layer] : layers["map_objects"])->insert(o);
  // Must come before set_item_lock below, which finds the object by name in items.
  items[e.name] = o;
  map_objects.push_back(e.name);
  // Layout properties only fill gaps; a value the object was made with wins.
  if (e.properties.is_object())
    for (auto& [key, value] : e.properties.items())
      if (!o->props.contains(key)) o->props[key] = value;
  // The world owns the object and the object owns this callback, so a strong pointer would be a
  // cycle that keeps both alive.
  std::weak_ptr<engine::display::Node> ww = weak_from_this();
  o->on_touch = [ww](MapObject& self, const engine::TouchEvent& ev, const std::string& part) {
    auto w = std::static_pointer_cast<World>(ww.lock());
    return w && !w->destroyed() && w->on_map_object_touch(self, ev, part);
  };
  apply_mixins(*o);
  // Checked after the mixins so that a behaviour's own set_darkness is kept. An object made at
  // night takes its night look at once, with no transition.
  const bool day_night = (o->layers.count("day") && o->layers.count("night")) || (o->groups.count("day") && o->groups.count("night"));
  if (day_night && !o->set_darkness) {
    add_darkness_functions(*o);
    o->set_darkness(is_night, true);
  }
  set_item_lock(e.name);
  if (o->fix_layout) o->fix_layout();
  return o;
}

// Picks behaviours by id first and by tag second, and the first match ends the search. A name that
// isn't registered does nothing.
void World::apply_mixins(MapObject& o) {
  // These ids would reach the same "add_..._functions" name at the end anyway; listing them makes
  // the id win over a tag. A ship tagged "floater" gets the ship's behaviour, not the floater's.
  static const char* const kById[] = {"wc_bush", "waterfall", "picnic_place", "cauldron", "island", "ship", "house",
                                      "hen_house", "bee_bush", "golf_hole", "anthill", "balloon", "river", "ladybird",
                                      "scooter", "bird_placeholder", "field", "disco", "landline", "sheep",
                                      "char_placeholder"};
  auto& m = object_mixins();
  auto run = [&](const std::string& n) {
    if (auto it = m.find(n); it != m.end()) it->second(*this, o);
  };
  const std::string& id = o.map_id;
  if (id == "sea_water" || id == "sea_water_front") {
    sea_objects.push_back(o.idx);
    return run("add_sea_functions");
  }
  if (id == "waterfall_rock") return run("add_shower_rock_functions");
  if (id == "potion_tree" || id == "potion_eat_tree") return run("add_potion_tree_functions");
  if (id == "potion_table") return run("add_potion_table_functions");
  for (const char* known : kById)
    if (id == known) return run("add_" + id + "_functions");
  if (o.tag == "floater") {
    run("add_floater_functions");
    if (id == "treasure_bottle") run("add_bottle_functions");
    return;
  }
  if (o.tag == "island" || o.tag == "sedge") {
    // The water moves their pictures sideways: the island's shadow, every part of a sedge.
    auto wave = [](const NodePtr& part, double amount, double intensity, double speed, double offset) {
      part->set_effect("filter.custom.flag_shader_h");
      part->effect.set("amount", amount);
      part->effect.set("intensity", intensity);
      part->effect.set("speed", speed);
      part->effect.set("offset", offset);
    };
    if (o.tag == "island") {
      if (auto it = o.items.find("shadow"); it != o.items.end()) wave(it->second, 0.005, 10, 4, 0);
    } else {
      // Successive parts of a sedge get the offsets 0, 1, 2 and so on, so their waves differ.
      int n = 0;
      for (auto& [key, part] : o.items) wave(part, 0.003, 4, 2, n++);
    }
    return;
  }
  if (o.tag == "block_building") return run("add_block_building_functions");
  if (o.tag == "city_skyline") return run("add_city_skyline_functions");
  run("add_" + id + "_functions");
}

// An action without a scene, an unknown scene and an owned game count as open. A game without a
// level stays locked until owned. Otherwise the level decides: one that needs 5 is locked at level
// 4 and open at 5.
bool World::is_minigame_locked(const Json& action) const {
  if (!action.is_object() || !action.contains("scene_name") || !action["scene_name"].is_string()) return false;
  const std::string scene = action["scene_name"].get<std::string>();
  const auto* def = minigames_def::find_scene(scene);
  if (!def || lib_stats::is_minigame_owned(scene)) return false;
  if (!def->locked) return true;
  return *def->locked > lib_stats::stat("level");
}

// Brings the lock in line with the current level and ownership, and can be called repeatedly: the
// icon and the unlock function are made only if absent. Objects without an action are skipped.
void World::set_item_lock(const std::string& key) {
  auto o = object(key);
  if (!o || !o->action.is_object()) return;
  if (is_minigame_locked(o->action)) {
    o->is_locked = true;
    if (!o->items.count("button_lock")) {
      auto made = LibObject::add_image(Json{{"image", "images/interface/ui_icon_locked.png"}, {"width", 25}, {"height", 25},
                                            {"x", o->action.value("lock_x", 0.0)}, {"y", o->action.value("lock_y", 0.0)}},
                                       o.get());
      if (made.object) {
        made.object->name = "button_lock";
        o->items["button_lock"] = made.object;
        std::weak_ptr<engine::display::Node> wo = o;
        // The icon covers part of the object, so its touches are passed on under the part name
        // "button_lock".
        made.object->add_touch_listener([wo](const engine::TouchEvent& e) {
          auto self = std::static_pointer_cast<MapObject>(wo.lock());
          return self && !self->destroyed() && self->touch(e, "button_lock");
        });
      }
    }
    if (!o->unlock) {
      std::weak_ptr<engine::display::Node> wo = o;
      o->unlock = [wo] {
        auto self = std::static_pointer_cast<MapObject>(wo.lock());
        if (!self) return;
        self->destroy_item("button_lock");
        self->is_locked = false;
      };
    }
  } else if (o->unlock) {
    // unlock stays set after it has run, so each later call for an open object runs it again.
    o->unlock();
  }
}

void World::level_changed() {
  for (const auto& key : map_objects) set_item_lock(key);
}

void World::load_land() {
  auto land = new_land_strip(rt().screen().content_width() / 2, tables().constants.land_line);
  layers["land"]->insert(land);
  items["land"] = land;
  std::weak_ptr<engine::display::Node> ww = weak_from_this();
  std::weak_ptr<engine::display::Node> wl = land;
  // Passes the strip along as the taker, so that the touch can be held by it through its later
  // phases.
  land->add_touch_listener([ww, wl](const engine::TouchEvent& e) {
    auto w = std::static_pointer_cast<World>(ww.lock());
    auto l = wl.lock();
    return w && l && !w->destroyed() && w->touch(e, *l);
  });
}

// Adds 0 to 55 to the base height from two rolls: 3 and 4 give 34.
double World::set_cloud_distance() {
  auto& r = rt().random();
  return tables().constants.land_line - tables().constants.cloud_height_reference + 10 * double(r(0, 5)) + double(r(0, 5));
}

void World::load_clouds() {
  auto& r = rt().random();
  const auto& t = tables();
  const int dir = r(1, 100) <= 50 ? 1 : -1;
  // Cloud speeds are meant for 30 frames a second; at 60 the factor is 0.5, so the drift per
  // second stays the same.
  clouds_speed_factor = 30.0 / rt().fps();
  clouds.clear();
  const double width = screen_right() - screen_left();
  int n = 0;
  for (const auto& [kind, count, list] : {std::tuple{std::string("low"), t.low_count, &t.low_clouds},
                                         std::tuple{std::string("high"), t.high_count, &t.high_clouds}}) {
    if (list->empty() || count <= 0) continue;
    // Spreads the clouds evenly over the screen and both margins. A width of 1024, a margin of 100
    // and 4 clouds give steps of 306, starting 100 left of the screen.
    const double spacing = (width + 2 * t.constants.cloud_margin) / count;
    for (int i = 1; i <= count; ++i) {
      const Json& def = (*list)[std::size_t(r(0, static_cast<long long>(list->size()) - 1))];
      const std::string key = "cloud_" + std::to_string(++n);
      const double x = screen_left() - t.constants.cloud_margin + (i - 1) * spacing;
      const double y = kind == "low" ? t.constants.strip_top : set_cloud_distance();
      auto c = new_cloud(def, x, y);
      c->name = key;
      c->idx = key;
      c->kind = kind;
      // All clouds share one direction, at 1/15 to 1/3 of a unit per frame before the speed
      // factor.
      c->speed = dir * double(r(1, 5)) / 15.0;
      const double s = double(r(8, 10)) * 0.1;
      c->x_scale = c->y_scale = s;
      layers["clouds"]->insert(c);
      items[key] = c;
      clouds.push_back(key);
      // Low clouds get no listener, so only high ones can be thrown.
      if (kind == "high") {
        std::weak_ptr<engine::display::Node> ww = weak_from_this(), wc = c;
        c->add_touch_listener([ww, wc](const engine::TouchEvent& e) {
          auto w = std::static_pointer_cast<World>(ww.lock());
          auto cloud = std::static_pointer_cast<Cloud>(wc.lock());
          return w && cloud && !w->destroyed() && w->fling_cloud(*cloud, e);
        });
      }
    }
  }
}

// A high cloud follows the finger; the others move along with it and then drift on at the
// speed of the throw, slowing down to their own.
bool World::fling_cloud(Cloud& c, const engine::TouchEvent& e) {
  if (!enabled) return false;
  auto pet = get_character();
  if (e.phase == engine::TouchPhase::began) {
    c.set_focus(e.id);
    // Kept as the fallback for the release. new_clouds_speed_factor starts from the same value, so
    // a tap without movement doesn't count as a throw.
    original_clouds_speed_factor = clouds_speed_factor;
    new_clouds_speed_factor = clouds_speed_factor;
    clouds_speed_factor = 0;
    c.skip_update = true;
    fling_offset_ = e.x - c.x;
    fling_dir_ = 1;
    if (pet) pet->set_eyes_target(std::static_pointer_cast<engine::display::Node>(c.shared_from_this()));
  } else if (e.phase == engine::TouchPhase::moved) {
    const double nx = e.x - fling_offset_, d = nx - c.x;
    c.x = nx;
    // The factor that would move this cloud by exactly the finger's step; the others scale with
    // their own speeds. At speed 0.2, a step of 6 gives 30, and a cloud of speed 0.1 covers 3.
    const double q = c.speed != 0 ? d / c.speed : 0;
    clouds_speed_factor = q;
    next_frame_clouds_speed_factor = 0;
    // The last step that really moved is remembered, so an event without horizontal movement
    // before the release doesn't cancel the throw.
    if (d != 0) {
      fling_dir_ = d < 0 ? -1 : 1;
      new_clouds_speed_factor = q;
    }
  } else if (e.phase == engine::TouchPhase::ended || e.phase == engine::TouchPhase::cancelled) {
    c.release_focus(e.id);
    double f = new_clouds_speed_factor.value_or(original_clouds_speed_factor.value_or(1));
    if (!std::isfinite(f)) f = original_clouds_speed_factor.value_or(1);
    if (std::fabs(f) < 1) f = fling_dir_;
    // Slow clouds give huge factors: at speed 1/15, a step of 20 gives 300, which is cut to 250.
    // Throws above 30 are also heard.
    f = std::clamp(f, -250.0, 250.0);
    if (std::fabs(f) > 30) sounds::play_sound("clouds_blow");
    next_frame_clouds_speed_factor = f;
    new_clouds_speed_factor.reset();
    c.skip_update = false;
    if (pet) {
      pet->set_eyes_target(nullptr);
      pet->reset_eyes();
    }
  }
  return true;
}

void World::build() {
  // Comes first because the strip and the clouds are inserted into these layers.
  for (const char* l : kLayers) add_layer(l)->name = l;
  world_zero_offset = rt().screen().content_width() / 2;
  sail_speed = tables().constants.sail_speed;
  world_zero = 0;
  world_size = 0;
  world_map.clear();
  world_controls.clear();
  read_layout(tables().layout);
  load_ingredients_data();
  // A starting place for a player who has no stored position yet.
  if (!lib_stats::has_tolvyland_position()) lib_stats::set_tolvyland_position(50);
  ambient = new_ambient_sound();
  load_land();
  load_clouds();
  preload_birds();
  std::weak_ptr<engine::display::Node> ww = weak_from_this();
  set_darkness = [ww](bool night, bool instant) {
    if (auto w = std::static_pointer_cast<World>(ww.lock())) w->world_set_darkness(night, instant);
  };
  // Switches the world and passes the state on to items that have an enable of their own.
  // fling_cloud refuses touches while it is off.
  enable = [ww](bool on) {
    auto w = std::static_pointer_cast<World>(ww.lock());
    if (!w) return;
    w->enabled = on;
    for (auto& [k, item] : w->items)
      if (auto land = std::dynamic_pointer_cast<LandObject>(item); land && land->enable) land->enable(on);
  };
  on_destroy = [ww] {
    if (auto w = std::static_pointer_cast<World>(ww.lock())) w->world_on_destroy();
  };
}

// The world is owned by a shared_ptr before build() runs, since the callbacks made there take weak
// pointers to it. With a null group it gets no parent, and the returned pointer is what keeps it
// alive.
WorldPtr new_world(engine::display::Group* group, double x, double y) {
  auto w = std::make_shared<World>();
  w->build();
  w->x = x;
  w->y = y;
  if (group) group->insert(w);
  return w;
}

}  // namespace game::land
