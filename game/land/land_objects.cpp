/*
 * Builds the land's objects from template rows and gives them their day and night behaviour.
 * new_map_object walks a template and hands each row to build_part, which resolves the catalogue
 * look, finds or makes the layer and group, and builds an image, an empty group or a nested
 * object; nested templates lead back into new_map_object. Every part built is stored by name in
 * the object's items, and set_darkness uses that map to pass a change of light down the tree. The
 * sky, the land strip, the clouds and the sun switch are put together directly, without a
 * template. Listeners and darkness functions hold weak pointers to their object, because the
 * object owns them and a strong pointer would keep it alive for good.
 */
#include "game/land/land_objects.hpp"

#include "engine/core/runtime.hpp"
#include "engine/display/sprite.hpp"
#include "game/core/globals.hpp"
#include "game/core/window_edges.hpp"
#include "engine/core/log.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/house_props.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"
#include "game/core/lib_overlay.hpp"

namespace game::land {

namespace inv = home_lib_inventory;

namespace {

double visible_width() { return lib_overlay::visible_area().width(); }

// The names a part must have to fade with the night; a part called night_5 would be left alone.
// The day part is never faded, so the night part has to cover it.
const char* const kNightParts[] = {"night", "night_1", "night_2", "night_3", "night_4"};

// A layer wins over a group of the same name.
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

// Does nothing if the object already has a set_darkness, so calling it twice is harmless and a
// custom function is kept. The object must already be held by a shared_ptr, or weak_from_this() is
// empty and the installed function never acts.
void add_darkness_functions(LandObject& object) {
  if (object.set_darkness) return;
  std::weak_ptr<engine::display::Node> w = object.weak_from_this();
  object.set_darkness = [w](bool night, bool instant) {
    auto o = std::static_pointer_cast<LandObject>(w.lock());
    if (!o || o->destroyed()) return;
    // A hidden object skips the fade. The changed flag is also what the items below receive, so
    // they switch at once too.
    if (!o->is_visible) instant = true;
    const double target = night ? 1 : 0;
    for (const char* name : kNightParts) {
      auto part = night_part(*o, name);
      if (!part) continue;
      // Each part has its own slot, such as set_darkness_night_1, so starting one fade does not
      // cancel a sibling's.
      const std::string slot = std::string("set_darkness_") + name;
      // Cancelled for an instant change as well, or a fade still running would go on to overwrite
      // the alpha set here.
      o->cancel_transition(slot);
      if (instant) {
        part->alpha = target;
      } else {
        engine::tween::Params p(1000, night ? "inQuad" : "outSine");
        o->transitions.set(slot, lib_object::tweens().to(part, {{"alpha", target}}, p));
      }
    }
    for (auto& [key, item] : o->items) {
      if (auto land = std::dynamic_pointer_cast<LandObject>(item); land && land->set_darkness) land->set_darkness(night, instant);
      else if (auto part = std::dynamic_pointer_cast<inv::HousePart>(item); part && part->set_darkness) part->set_darkness(night, instant);
    }
    // Set when the change begins, so during the one-second fade is_night already holds the new
    // state, and on_set_darkness sees it too.
    o->is_night = night;
    if (o->on_set_darkness) o->on_set_darkness(night, instant);
  };
}

// The same fade for a furniture-library part, with three differences: it replaces any set_darkness
// already there, it does not descend into items, and an empty night_state counts as day.
void add_house_part_darkness(inv::HousePart& part) {
  std::weak_ptr<engine::display::Node> w = part.weak_from_this();
  part.set_darkness = [w](std::optional<bool> night_state, bool instant) {
    auto p = std::static_pointer_cast<inv::HousePart>(w.lock());
    if (!p || p->destroyed()) return;
    const bool night = night_state.value_or(false);
    if (!p->is_visible) instant = true;
    for (const char* name : kNightParts) {
      auto layer = night_part(*p, name);
      if (!layer) continue;
      const std::string slot = std::string("set_darkness_") + name;
      p->cancel_transition(slot);
      if (instant) layer->alpha = night ? 1 : 0;
      else p->transitions.set(slot, lib_object::tweens().to(layer, {{"alpha", night ? 1 : 0}}, engine::tween::Params(1000, night ? "inQuad" : "outSine")));
    }
    p->is_night = night;
    p->on_set_darkness(night, instant);
  };
}

// An unknown key or an empty function gives a null Json, and the callback is then not invoked.
Json MapObject::call(const std::string& key, const Json& args, const std::function<void(const Json&)>& callback) {
  auto it = calls.find(key);
  return it == calls.end() || !it->second ? Json() : it->second(args, callback);
}

// A disabled object refuses every touch, and a locked one refuses all but its button_lock part.
// Otherwise on_touch decides about the began phase, while later phases, and a began with no
// on_touch set, count as taken.
bool MapObject::touch(const engine::TouchEvent& e, const std::string& part) {
  if (!enabled) return false;
  if (is_locked && part != "button_lock") return false;
  if (e.phase == engine::TouchPhase::began) touched_part = part;
  if (e.phase == engine::TouchPhase::began && on_touch) return on_touch(*this, e, part);
  return true;
}

namespace {

// The layer, and the group inside it, a row names; made on first use.
engine::display::Group* part_parent(MapObject& o, const Json& row) {
  engine::display::Group* parent = &o;
  std::optional<std::string> layer;
  if (row.contains("layer") && row["layer"].is_string()) layer = row["layer"].get<std::string>();
  if (layer) {
    // The offset comes from the row that first names the layer; layer_x and layer_y on later rows
    // have no effect.
    const bool fresh = !o.layers.count(*layer);
    auto l = o.add_layer(*layer);
    if (fresh) {
      l->x = row.value("layer_x", 0.0);
      l->y = row.value("layer_y", 0.0);
    }
    parent = l.get();
  }
  if (row.contains("group") && row["group"].is_string()) {
    const std::string g = row["group"].get<std::string>();
    const bool fresh = !o.groups.count(g);
    // Groups are found by name alone, so a later row that gives the same group another layer still
    // lands in the group made first.
    auto grp = fresh ? o.add_group(g, layer) : o.groups[g];
    grp->name = g;
    if (fresh) {
      grp->x = row.value("group_x", 0.0);
      grp->y = row.value("group_y", 0.0);
    }
    parent = grp.get();
  }
  return parent;
}

int look_id(const Json& v) { return v.is_number() ? v.get<int>() : 0; }

// The catalogue variant's fields over the row, and the tint variant's colour.
Json resolve_row(Json row) {
  // The variant's fields replace the row's own, except name, which is the key the part is stored
  // under in items.
  if (row.contains("def") && row["def"].is_string() && row.contains("def_id")) {
    const Json& v = inv::variant_row(inv::def_list(row["def"].get<std::string>()), look_id(row["def_id"]));
    if (v.is_object())
      for (auto& [k, val] : v.items())
        if (k != "name") row[k] = val;
    // A variant that gives its picture as a record gives the picture's own fields.
    if (row.contains("image") && row["image"].is_object()) {
      // Copied before the erase, which would destroy the record being read. An image of {"image":
      // "a.png", "width": 40} thus turns into a plain image name and a width on the row.
      const Json pic = row["image"];
      row.erase("image");
      for (auto& [k, val] : pic.items()) row[k] = val;
    }
  }
  // Runs after the variant's fields are merged, so a tint found here replaces one that came from
  // them.
  if (row.contains("tint_def") && row["tint_def"].is_string() && row.contains("tint_id")) {
    const Json& v = inv::variant_row(inv::def_list(row["tint_def"].get<std::string>()), look_id(row["tint_id"]));
    if (v.is_object() && v.contains("tint")) row["tint"] = v["tint"];
  }
  return row;
}

}  // namespace

// The map is made on the first call, so a maker can be registered from another file's static
// initialiser whatever the order.
std::map<std::string, PartConstructor>& creature_factories() {
  static std::map<std::string, PartConstructor> m;
  return m;
}

std::map<std::string, PartConstructor>& inventory_constructors() {
  static std::map<std::string, PartConstructor> m;
  return m;
}

namespace {

// A part that is an object: a creature, a furniture-library object or a nested map object
// of another template, with the row's turn, alpha, visibility and scale.
NodePtr build_object_part(const Json& row, engine::display::Group& parent, const std::string& part) {
  const std::string id = row["object_id"].get<std::string>();
  const std::string lib = row.value("lib", std::string());
  const double x = row.value("x", 0.0), y = row.value("y", 0.0);
  NodePtr node;
  if (lib == "constructors" || lib == "inventory") {
    auto& table = lib == "constructors" ? creature_factories() : inventory_constructors();
    auto it = table.find(id);
    if (it == table.end()) {
      engine::log::always("LAND", "no " + lib + " maker " + id + " for the part " + part);
      return nullptr;
    }
    // The two kinds of maker get different parameters: a creature gets its object id and part
    // name, an inventory object its look number and catalogue table.
    Json params{{"x", x}, {"y", y}};
    if (lib == "constructors") {
      params["id"] = id;
      params["name"] = part;
    } else {
      params["id"] = row.value("def_id", Json());
      // The catalogue table: the row's own def_name, else the table its look comes from.
      params["def_name"] = row.contains("def_name") ? row["def_name"] : row.value("def", Json());
    }
    node = it->second(params, parent);
    // A maker may insert its node itself; only a node still without a parent is inserted here.
    if (node && !node->parent()) parent.insert(node);
  } else {
    // A template that names itself, near or far, stops at a few levels.
    static int depth = 0;
    // The counter is shared by all nested builds. A template that contains itself gets four nested
    // copies, and the fifth is logged and dropped.
    if (depth >= 4) {
      engine::log::always("LAND", "the part " + part + " nests " + id + " too deep");
      return nullptr;
    }
    ++depth;
    auto nested = new_map_object(id, part);
    --depth;
    nested->x = x;
    nested->y = y;
    // Day and night must both be layers or both be groups; one of each does not count.
    const bool day_night = (nested->layers.count("day") && nested->layers.count("night")) || (nested->groups.count("day") && nested->groups.count("night"));
    if (day_night && !nested->set_darkness) add_darkness_functions(*nested);
    parent.insert(nested);
    node = nested;
  }
  if (!node) return nullptr;
  if (row.contains("rotation") && row["rotation"].is_number()) node->rotation = row["rotation"].get<double>();
  if (row.contains("alpha") && row["alpha"].is_number()) node->alpha = row["alpha"].get<double>();
  if (row.contains("visible") && row["visible"].is_boolean()) node->is_visible = row["visible"].get<bool>();
  // scale is the default for both axes and scale_x or scale_y overrides it, so scale 0.5 with
  // scale_x -0.5 gives a half-size mirrored part.
  const double s = row.value("scale", 1.0);
  node->x_scale = row.value("scale_x", s);
  node->y_scale = row.value("scale_y", s);
  // Nested templates had the same check above; this one covers nodes that came from a maker, and
  // keeps a set_darkness the maker installed.
  if (auto lo = std::dynamic_pointer_cast<LandObject>(node); lo && !lo->set_darkness && lib != "") {
    const bool dn = (lo->layers.count("day") && lo->layers.count("night")) || (lo->groups.count("day") && lo->groups.count("night"));
    if (dn) add_darkness_functions(*lo);
  }
  node->name = part;
  return node;
}

}  // namespace

// Builds one row and stores the result under its part name. Storing over an existing name does not
// take the old node off the display, so EditableObject::set removes it first. Returns null, with
// items untouched, when nothing could be made.
NodePtr build_part(MapObject& o, Json row, int place, const std::string& part) {
  // Must come first, since a variant's fields can change the layer, the group, the object_id or
  // the image that the steps below read.
  row = resolve_row(std::move(row));
  engine::display::Group* parent = part_parent(o, row);
  NodePtr node;
  // object_id is preferred to an image, and empty overrides both, leaving a bare positioned group.
  if (row.contains("object_id") && row["object_id"].is_string() && !row.value("empty", false)) {
    node = build_object_part(row, *parent, part);
  } else if (row.value("empty", false) || !row.contains("image")) {
    auto g = std::make_shared<engine::display::Group>();
    g->x = row.value("x", 0.0);
    g->y = row.value("y", 0.0);
    g->name = part;
    parent->insert(g);
    node = g;
  } else {
    node = add_named_image(row, parent, part);
  }
  if (!node) return nullptr;
  o.items[part] = node;
  if (const Json& fx = row.value("g_effect", Json()); fx.is_object() && fx.value("name", "") == "flag") {
    node->set_effect("filter.custom.flag_shader");
    node->effect.set("amount", fx.value("a", 0.03));
    node->effect.set("intensity", fx.value("i", 10.0));
    node->effect.set("speed", fx.value("s", 5.0));
    node->effect.set("offset", fx.value("o", 0.0));
  }
  // A row with both tables is listed under its tint: def_name and selected_id then come from
  // tint_def and tint_id.
  const bool tinted = row.contains("tint_def");
  node->props["idx"] = part;
  node->props["item_id"] = place;
  if (tinted || row.contains("def")) node->props["def_name"] = tinted ? row["tint_def"] : row["def"];
  const Json sel = tinted ? row.value("tint_id", Json()) : row.value("def_id", Json());
  if (!sel.is_null()) node->props["selected_id"] = sel;
  // Copied last, so a template's properties can override idx, item_id, def_name or selected_id set
  // just above.
  if (const Json& more = row.value("properties", Json()); more.is_object())
    for (auto& [k, v] : more.items()) node->props[k] = v;
  // A touchable part reports to the object, which takes the touch only with an action.
  if (row.value("touchable", false)) {
    std::weak_ptr<engine::display::Node> w = o.weak_from_this();
    node->add_touch_listener([w, part](const engine::TouchEvent& e) {
      auto self = std::static_pointer_cast<MapObject>(w.lock());
      return self && !self->destroyed() && self->touch(e, part);
    });
  }
  return node;
}

// Builds a whole object from a template. An editable object takes its looks from the saved room
// data and ignores `looks`; any other object takes them from `looks`. An id without a template
// still gives a valid object, only with no parts.
MapObjectPtr new_map_object(const std::string& id, const std::string& name, const Json& looks, bool editable) {
  MapObjectPtr o = editable ? std::make_shared<EditableObject>() : std::make_shared<MapObject>();
  o->name = name;
  o->idx = name;
  o->map_id = id;
  auto* ed = editable ? static_cast<EditableObject*>(o.get()) : nullptr;
  const auto& t = tables();
  auto it = t.templates.find(id);
  if (it == t.templates.end()) return o;
  int place = 0;
  for (const Json& template_row : it->second) {
    // Counted for every row, including a skipped decor, so item_id is always the row's 1-based
    // position in the template.
    ++place;
    Json row = template_row;
    // An unnamed row is named after its position, so the third becomes image_3. Saved looks are
    // keyed by part name, so inserting a row before an unnamed one changes the key its look is
    // found under.
    const std::string part = row.value("name", "image_" + std::to_string(place));
    // Stored before the chosen look is applied, so a later rebuild starts from the template's row.
    if (ed) ed->part_rows[part] = row;
    if (row.contains("def_id") && (row.contains("def") || row.contains("lib"))) {
      Json chosen;
      if (ed) {
        if (const Json* saved = lib_stats::get_room_data("tolvyland", ed->look_key(part))) chosen = *saved;
      } else if (looks.is_object() && looks.contains(part)) {
        chosen = looks[part];
      }
      if (!chosen.is_null()) {
        const std::string table = row.value("tint_def", row.value("def", std::string()));
        // A chosen look is used only if the catalogue still has that number; otherwise it is
        // logged and the row keeps its default.
        if (!chosen.is_number() || inv::variant_row(inv::def_list(table), look_id(chosen)).is_null())
          engine::log::always("LAND", "look " + chosen.dump() + " of " + name + "_" + part + " names no variant; the template's look stays");
        else
          row[row.contains("tint_def") ? "tint_id" : "def_id"] = chosen;
      }
    }
    // A preset house shows only the parts its look names, the decor included.
    if (!ed && looks.is_object() && part == "decor" && !looks.contains("decor")) continue;
    build_part(*o, row, place, part);
  }
  // Done after the loop, because the layers are created by build_part as rows ask for them.
  for (auto& [key, layer] : o->layers) layer->name = key;
  return o;
}

namespace {

// night and night_names run in parallel, so there must be at least one name for each night
// picture.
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
  // keep() gets the two backgrounds but not the stars, whose width stays 672.
  o->idx = "sky";
  // The day's and the night's sky span the view, and take its new width after each change of shape.
  window_edges::keep(o, window_edges::Objects({}, {o->items["sky_day"], o->items["sky_night"]}));
  // Starts in the day state at once, without a fade from the night picture.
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
  window_edges::keep(o, window_edges::Objects({}, {o->items["land_day"], o->items["land_night"]}));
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
  // The night picture is the same image with the shared night tint laid on, so one definition
  // serves both. No first set_darkness is made here, unlike for the sky, so whoever adds a cloud
  // has to bring it to the current state.
  Json night = def;
  night["tint"] = tables().night_tint;
  o->items["night"] = add_named_image(night, n.get(), "night");
  add_darkness_functions(*o);
  return o;
}

// Any name other than "sun" counts as the moon. The night flag is saved in every case, but
// on_change is held back while room_ready is set and returns false.
void SunSwitch::change(const std::string& body) {
  const bool sun = body == "sun";
  if (items.count("sun")) items["sun"]->is_visible = sun;
  if (items.count("moon")) items["moon"]->is_visible = !sun;
  lib_stats::set_game_data("night", sun ? 0 : 1);
  if (on_change && (!room_ready || room_ready())) on_change(sun ? "touch_sun" : "touch_moon");
}

// Runs the exchange as a chain of four moves in one transition slot: a hop up, a fall, a rise with
// the other body and an elastic settling, 2100 ms in all. `current` names the body that was
// touched, so the change goes to the other one.
void SunSwitch::swap(const std::string& current) {
  enabled = false;
  swapping = true;
  cancel_transition("swap");
  const bool to_night = current == "sun";
  // Going to night, the room darkens as the sun starts to fall; going to day, it brightens only
  // once the sun has replaced the moon at the bottom.
  if (to_night && room_darkness) room_darkness(true, false);
  rt().bus().post("daily_challenge", Json{{"task", "day_night"}});
  sounds::play_sound("sun_change");
  auto body = layers["body"];
  // Three quarters of the content height, so a height of 360 gives a low point of 270.
  const double bottom = 0.75 * rt().screen().content_height();
  // Captured by value in the callbacks below, since swap() returns long before they run.
  auto step = [this, body](double y, double ms, const char* ease, std::function<void()> next) {
    engine::tween::Params p(ms, ease);
    p.on_complete = guard(std::move(next));
    transitions.set("swap", lib_object::tweens().to(body, {{"y", y}}, p));
  };
  step(-10, 100, "outSine", [this, step, bottom, to_night, current] {
    step(bottom, 500, "inSine", [this, step, to_night, current] {
      // The pictures change places at the lowest point of the path, between the fall and the rise.
      change(to_night ? "moon" : "sun");
      if (!to_night && room_darkness) room_darkness(false, false);
      sounds::play_sound(current == "sun" ? "sun_to_moon" : "moon_to_sun");
      step(-10, 500, "outSine", [this, step] {
        step(0, 1000, "outElastic", [this] {
          swapping = false;
          transitions.erase("swap");
          // If shop mode has begun during the animation, touches stay off and the switch must be
          // enabled again from outside.
          if (!home_lib_interface::shop_mode()) enabled = true;
        });
      });
    });
  });
}

// Both pictures are created here and neither is hidden; change() decides which one shows, so it or
// the caller has to set the first state.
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
      // The touch counts as taken even while the switch is disabled, so a tap on the sun or moon
      // does not reach what lies behind it.
      return true;
    });
  }
  o->enable = [w](bool on) {
    if (auto s = std::static_pointer_cast<SunSwitch>(w.lock())) s->enabled = on;
  };
  return o;
}

}  // namespace game::land
