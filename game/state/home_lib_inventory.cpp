/*
 * Loads the item catalogue and the room particle presets on first use, answers lookups in them and
 * builds display objects from such records. Both tables, the screen values and the image cache sit
 * in one state object in the globals. `init_particles` expands a preset into emitters and types of
 * the global particle kit, while `new_preloader` and `new_spiderweb` turn records into images
 * inside display groups. A data file that cannot be read leaves an empty table, and failed lookups
 * answer with null JSON. The screen values stay as first taken until `refresh_shared` runs again.
 */
#include "game/state/home_lib_inventory.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/particles/kit.hpp"
#include "engine/particles/settings.hpp"
#include "engine/core/json_file.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/utils.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/state/constants.hpp"

namespace game::home_lib_inventory {
namespace {

// Each ready flag marks its neighbour as filled, even when the read failed and left an empty
// object, so a missing file is reported once and not read again.
struct State {
  bool shared_ready = false;
  Shared shared;
  bool catalogue_ready = false;
  Json catalogue = Json::object();
  bool presets_ready = false;
  Json presets = Json::object();
  Json cache = Json::object();
};
State& state() { return globals().module<State>(); }

// One static null lets the lookups below return a reference even when they find nothing.
const Json& null_json() {
  static const Json n;
  return n;
}

// The table under key, or an empty one: a reference that outlives the loop over it.
const Json& table_at(const Json& j, const char* key) {
  static const Json empty = Json::object();
  if (!j.is_object()) return empty;
  auto it = j.find(key);
  return it != j.end() && it->is_object() ? *it : empty;
}

Json read_json(const std::string& relative, const char* what) {
  auto text = utils::read_file(globals().resource_dir / relative);
  if (!text) {
    engine::log::always("HOME_LIB_INVENTORY", std::string("ERROR - ") + what + " " + relative + " is missing");
    return Json::object();
  }
  Json j = engine::native::parse_json_value(*text);
  // A file whose top level is a list or a plain value is refused here too, because the callers
  // look entries up by key.
  if (!j.is_object()) {
    engine::log::always("HOME_LIB_INVENTORY", std::string("ERROR - ") + what + " " + relative + " does not parse");
    return Json::object();
  }
  return j;
}

}  // namespace

// Overwrites the values in place, so a reference obtained from `shared` shows the new ones. The
// runtime must be set before this runs, as its frame rate is read here.
void refresh_shared() {
  State& st = state();
  Shared& s = st.shared;
  auto& g = globals();
  const auto v = lib_overlay::visible_area();
  s.screen_left = v.left;
  s.screen_top = v.top;
  s.screen_right = v.right;
  s.screen_bottom = v.bottom;
  s.center_x = lib_dimensions::center_x();
  s.center_y = lib_dimensions::center_y();
  s.visible_width = v.width();
  s.safe_offset = utils::get_safe_offset();
  // Scales steps tuned for 30 frames a second: 1 at 30 fps, 0.5 at 60. The lower bound of 1 keeps
  // a frame rate of 0 from dividing by zero.
  s.frame_factor = 30.0 / std::max(1, g.rt->fps());
  s.debug = utils::is_true(g.zerilo_settings, "debug");
  s.font = utils::text_field(g.curr_lang, "font_name");
  s.dirt_time_level_1 = constants::num("dirt_time_level_1", 43200);
  s.dirt_time_level_2 = constants::num("dirt_time_level_2", 129600);
  s.watch_video_reward = constants::num("watch_video_reward", 1);
  st.shared_ready = true;
}

const Shared& shared() {
  if (!state().shared_ready) refresh_shared();
  return state().shared;
}

std::string log_line(const std::string& message) {
  const long long secs = static_cast<long long>(std::floor(globals().rt->device_clock().seconds()));
  return "HOME_LIB_INVENTORY (" + std::to_string(secs) + "): " + message;
}

void log(const std::string& message) {
  if (!utils::is_true(globals().zerilo_settings, "debug")) return;
  // The tag is empty because `log_line` already puts the module name and the clock's whole seconds
  // in front.
  engine::log::always("", log_line(message));
}

const Json& inventory_items() {
  State& st = state();
  if (!st.catalogue_ready) {
    st.catalogue = read_json("data/home_lib_inventory_def.json", "catalogue");
    // Removed so that a walk over the catalogue does not meet this key as if it were an item list.
    st.catalogue.erase("_about");
    st.catalogue_ready = true;
  }
  return st.catalogue;
}

Json& mutable_inventory_items() {
  // Forces the load first; otherwise the first later read would replace the caller's edits with
  // the file's content.
  inventory_items();
  return state().catalogue;
}

// An object passed as `def` is searched instead of the catalogue, with no second look in the
// catalogue when the name is absent. The result may refer into `def`, so `def` has to outlive it.
const Json& def_list(const std::string& def_name, const Json& def) {
  if (def.is_object()) {
    auto it = def.find(def_name);
    return it != def.end() ? *it : null_json();
  }
  const Json& c = inventory_items();
  auto it = c.find(def_name);
  return it != c.end() ? *it : null_json();
}

// Ids count from 1, so id 2 is list[1]; 0, negative ids and ids past the end give null.
const Json& variant_row(const Json& list, int id) {
  if (!list.is_array() || id < 1 || static_cast<std::size_t>(id) > list.size()) return null_json();
  return list[static_cast<std::size_t>(id - 1)];
}

const Json& cooking_boxes_def() {
  static const Json boxes = [] {
    Json b = Json::object();
    for (const char* key : {"pancake", "pie", "pizza"})
      b[key] = {{"image", std::string("images/home/kitchen/boxes/cooking_") + key + ".png"},
                {"width", 56}, {"height", 27}, {"x", 0}, {"y", -10}, {"anchor_y", 1}, {"scale", 1}};
    return b;
  }();
  return boxes;
}

Json& image_cache() { return state().cache; }
// Drops only the cached entries. References to values inside the cache end here, while the tables
// and screen values stay loaded.
void release_assets() { state().cache = Json::object(); }

// Draws one id among the rows a friend may have. With three rows of which the second has
// exclude_friend, the candidates are 1 and 3. The fallback, or 1 when none is given, is returned
// if the list is no array or no row qualifies.
int pick_def_id(const Json& list, std::optional<int> fallback) {
  int result = fallback.value_or(1);
  if (!list.is_array()) return result;
  const Json& packs = globals().zerilo_settings.value("item_packs", Json::object());
  std::vector<int> ids;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& row = list[i];
    if (!row.is_object() || utils::is_true(row, "exclude_friend")) continue;
    const std::string pack = utils::text_field(row, "pack");
    // A row without a pack is open to all; one with a pack counts only when the settings switch
    // that pack on.
    if (!pack.empty() && !(packs.is_object() && utils::is_true(packs, pack))) continue;
    ids.push_back(static_cast<int>(i + 1));
  }
  // The draw is one-based, hence the minus one before indexing.
  if (!ids.empty()) result = ids[static_cast<std::size_t>(globals().rt->random()(static_cast<long long>(ids.size())) - 1)];
  return result;
}

// ---- room particle presets ----

namespace {

using engine::particles::Kit;

Kit& kit() { return Kit::global(*globals().rt); }

const Json& presets() {
  State& st = state();
  if (!st.presets_ready) {
    st.presets = read_json("data/room_particles.json", "preset table");
    st.presets_ready = true;
  }
  return st.presets;
}

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement that itself contains the
  // placeholder cannot loop forever.
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  return s;
}

// The option that fills "{name}" or "{kind}" in the emitter and type names.
std::string named(const Json& def, const Json& p, std::string text) {
  // The options table maps a caller's option to its role. With {"who": "name"} in the preset and
  // {"who": "cat"} from the caller, "{name}_dust" becomes "cat_dust". Creating and destroying must
  // pass the same naming options, or the names will not match.
  const Json& opts = table_at(def, "options");
  for (auto& [option, role] : opts.items()) {
    if (role == "name") text = replace_all(text, "{name}", utils::text_field(p, option));
    if (role == "kind") text = replace_all(text, "{kind}", utils::text_field(p, option, utils::text_field(def, "kind_default")));
  }
  return text;
}

std::string image_path(const std::string& name) {
  // A bare file name is taken from the common particle folder; one with a slash is used as a full
  // path.
  return name.find('/') == std::string::npos ? std::string(kParticleImages) + name : name;
}

// Collects the settings in rising priority: the row's own, then the screen area with its margin,
// then the caller's options, so a later source overrides an earlier one.
void create_type(const Json& def, const Json& p, const Json& row, const std::string& type,
                 const engine::display::GroupPtr& parent) {
  engine::particles::Settings s;
  for (auto& [key, value] : table_at(row, "settings").items()) {
    if (key == "images") {
      for (const auto& im : value)
        if (im.is_string()) s.images.push_back(image_path(im.get<std::string>()));
    } else {
      engine::particles::set_setting(s, key, value);
    }
  }
  if (row.contains("area_margin")) {
    const Shared& sh = shared();
    const double m = utils::number_field(row, "area_margin", 0);
    // A positive margin widens the area beyond the visible screen: with 50 and a left edge of 0,
    // it starts at -50.
    engine::particles::set_setting(s, "area", Json::array({sh.screen_left - m, sh.screen_top - m, sh.screen_right + m, sh.screen_bottom + m}));
  }
  for (auto& [option, role] : table_at(def, "options").items()) {
    if (!p.contains(option)) continue;
    const std::string r = role.get<std::string>();
    // The roles left out here are no particle settings: they are handled by `named`, by the draw
    // group step below or by `init_particles`. Any other role is used directly as the setting's
    // key.
    if (r == "area" && p[option].is_array()) engine::particles::set_setting(s, "area", p[option]);
    else if (r != "draw_group" && r != "name" && r != "kind" && r != "emission_rate" && r != "direction" && p[option].is_number())
      engine::particles::set_setting(s, r, p[option]);
  }
  kit().create_type(type, s);
  for (auto& [option, role] : table_at(def, "options").items())
    if (role == "draw_group" && parent) kit().set_draw_group(type, parent);
}

void add_death_hooks(const Json& def, const std::string& emitter) {
  if (def.contains("death_sound")) {
    const std::string type = utils::text_field(def["death_sound"], "type");
    const std::string sound = utils::text_field(def["death_sound"], "sound");
    // An emitter can carry several types, so the type is compared before the sound plays. The
    // strings are captured by value because the listener runs after this function has returned.
    kit().set_death_listener(emitter, [type, sound](const engine::particles::DeathNotice& n) {
      if (n.type == type) rooms::play(sound);
    });
  }
  if (def.contains("pop")) {
    const Json pop = def["pop"];
    kit().set_death_listener(emitter, [pop](const engine::particles::DeathNotice& n) {
      if (n.type != utils::text_field(pop, "type")) return;
      const std::string sparks = utils::text_field(pop, "sparks");
      Kit& k = kit();
      if (k.has_emitter(sparks)) {
        // Position and radius are set before the start, so the burst appears where the particle
        // died and in its size. With the default size and factor, a scale of 0.5 gives 0.5 * 61 *
        // 0.3 = 9.15.
        k.set_position(sparks, n.x, n.y);
        k.set(utils::text_field(pop, "spark_type"), "radius",
              n.scale * utils::number_field(pop, "size", 61) * utils::number_field(pop, "factor", 0.3));
        k.start(sparks, true);
      }
      const long long count = static_cast<long long>(utils::number_field(pop, "sounds", 6));
      // The drawn number is appended to the base name, which picks one of several numbered sounds.
      rooms::play(utils::text_field(pop, "sound") + std::to_string(globals().rt->random()(count)));
    });
  }
}

}  // namespace

// Gives the name `init_particles` uses for the emitter at a zero-based index, provided the same
// options are passed. It does not check that the emitter exists; an unknown preset or an index
// past the end gives an empty string.
std::string preset_emitter(const std::string& preset, const Json& p, std::size_t index) {
  const Json& def = presets().value(preset, Json::object());
  const Json& emitters = def.value("emitters", Json::array());
  if (index >= emitters.size()) return "";
  return named(def, p, utils::text_field(emitters[index], "name"));
}

// Creates, clears or destroys the emitters of a preset, depending on the options. Destroy is
// tested first, so it wins when clear is set as well. Errors go through `log` and therefore show
// only in debug mode.
void init_particles(const std::string& preset, const Json& options, const engine::display::GroupPtr& parent) {
  const Json p = options.is_object() ? options : Json::object();
  const Json& all = presets();
  auto it = all.find(preset);
  // The preset table is kept as read, unlike the catalogue, so its "_about" key has to be refused
  // by name.
  if (it == all.end() || preset == "_about") {
    log("ERROR - no room particle preset " + preset);
    return;
  }
  const Json& def = *it;
  if (def.contains("required") && !p.contains(utils::text_field(def, "required"))) {
    log("ERROR - init_" + preset + "_particles needs " + utils::text_field(def, "required"));
    return;
  }
  Kit& k = kit();
  const Json& emitters = def.value("emitters", Json::array());
  if (utils::is_true(p, "destroy")) {
    for (const auto& erow : emitters) {
      const std::string e = named(def, p, utils::text_field(erow, "name"));
      if (!k.has_emitter(e)) continue;
      k.stop(e);
      k.clear(e);
      k.delete_emitter(e);
      // The types go after their emitter has been stopped, emptied and deleted, so it is not left
      // running with types that are gone.
      for (const auto& trow : erow.value("types", Json::array())) k.delete_type(named(def, p, utils::text_field(trow, "name")));
    }
    return;
  }
  // Clearing keeps the emitter and its types. A later plain call therefore finds the emitter and
  // leaves it as it is, stopped; destroy it first to have new options take effect.
  if (utils::is_true(p, "clear")) {
    for (const auto& erow : emitters) {
      const std::string e = named(def, p, utils::text_field(erow, "name"));
      if (k.has_emitter(e)) {
        k.stop(e);
        k.clear(e);
      }
    }
    return;
  }
  if (globals().stage) k.set_stage(globals().stage);
  for (const auto& erow : emitters) {
    const std::string e = named(def, p, utils::text_field(erow, "name"));
    if (k.has_emitter(e)) continue;  // made once: a second call changes nothing
    double dir = utils::number_field(erow, "dir", 0);
    for (auto& [option, role] : table_at(def, "options").items())
      if (role == "direction" && p.contains(option) && p[option].is_number()) dir = p[option].get<double>();
    k.create_emitter(e, utils::number_field(erow, "x", 0), utils::number_field(erow, "y", 0), dir, false,
                     utils::is_true(erow, "repeating"));
    k.set_marker(e, false);
    for (const auto& trow : erow.value("types", Json::array())) {
      const std::string t = named(def, p, utils::text_field(trow, "name"));
      // A type name that already exists is reused with its settings unchanged, so of two emitters
      // naming the same type the first decides how it looks.
      if (!k.has_type(t)) create_type(def, p, trow, t, parent);
      double rate = utils::number_field(trow, "rate", 0);
      for (auto& [option, role] : table_at(def, "options").items())
        if (role == "emission_rate" && p.contains(option) && p[option].is_number()) rate = p[option].get<double>();
      // Applied last, so it beats both the row's rate and the caller's. With a row rate of 5, an
      // option of 8 and a random_rate of [2, 4], the rate comes from the draw on 2 and 4.
      if (def.contains("random_rate") && def["random_rate"].is_array() && def["random_rate"].size() == 2)
        rate = static_cast<double>(globals().rt->random()(def["random_rate"][0].get<long long>(), def["random_rate"][1].get<long long>()));
      k.attach(e, t, rate, utils::number_field(trow, "duration", 0), 0);
    }
    add_death_hooks(def, e);
  }
}

// ---- preloader ----

Preloader::Preloader(Json p) { params = std::move(p); }

void Preloader::enable(bool on) {
  // The hook runs before the field changes, so while it runs `enabled` still holds the old value.
  if (on_enable) on_enable(on);
  enabled = on;
}

bool Preloader::touch(const engine::TouchEvent& e) {
  if (!enabled) return false;
  // Only the start of a touch reaches the callback, but every phase returns true while enabled, so
  // one press triggers it once.
  if (e.phase == engine::TouchPhase::began && callback) callback(e);
  return true;
}

// Builds images from the "data" list in order, each placed in a layer or in a named group within
// one. Layers and groups are made when first named, and the position comes from that first entry;
// later entries only join them.
std::shared_ptr<Preloader> new_preloader(Json params, engine::display::Group* group,
                                         std::function<void(const engine::TouchEvent&)> callback) {
  auto pre = std::make_shared<Preloader>(params);
  pre->callback = std::move(callback);
  const Json data = params.value("data", Json::array());
  std::size_t position = 0;
  for (const Json& source : data) {
    ++position;
    if (!source.is_object()) continue;
    Json entry = source;  // a copy: the catalogue stays as it is
    // A control entry makes no image: its other fields are copied to the preloader for the caller
    // to read.
    if (utils::text_field(entry, "name") == "_control") {
      for (auto& [k, v] : entry.items())
        if (k != "name") pre->fields[k] = v;
      continue;
    }
    // The position counts all entries, control and invalid ones included, so an unnamed image
    // after two others is "image_3". A repeated name makes a second image, but `items` then keeps
    // just the later one.
    const std::string key = entry.contains("name") ? utils::text_field(entry, "name") : "image_" + std::to_string(position);
    const std::string layer_name = utils::text_field(entry, "layer", "main");
    engine::display::GroupPtr parent;
    if (!pre->layers.count(layer_name)) {
      auto layer = pre->add_layer(layer_name);
      layer->x = utils::number_field(entry, "layer_x", 0);
      layer->y = utils::number_field(entry, "layer_y", 0);
      layer->name = layer_name;
    }
    parent = pre->layers[layer_name];
    if (const std::string gname = utils::text_field(entry, "group"); !gname.empty()) {
      if (!pre->groups.count(gname)) {
        // The group stays in the layer of the entry that first named it, even if a later entry of
        // that group gives another layer.
        auto g = pre->add_group(gname, layer_name);
        g->x = utils::number_field(entry, "group_x", 0);
        g->y = utils::number_field(entry, "group_y", 0);
        g->name = gname;
      }
      parent = pre->groups[gname];
    }
    auto made = lib_object::add_image(entry, parent.get());
    if (!made.object) continue;
    made.object->name = key;
    made.object->props["idx"] = key;
    made.object->props["item_id"] = position;
    pre->items[key] = made.object;
    if (made.sheet) pre->sprites[key] = made.sheet;
    if (pre->callback && utils::is_true(entry, "touchable")) {
      // The image is held by the preloader, so a strong pointer in its listener would form a cycle
      // and keep both alive. The lock also lets a touch after the preloader is gone return false.
      std::weak_ptr<Preloader> w = pre;
      made.object->add_touch_listener([w](const engine::TouchEvent& e) {
        auto s = w.lock();
        return s && !s->destroyed() && s->touch(e);
      });
    }
  }
  pre->x = utils::number_field(params, "x", 0);
  pre->y = utils::number_field(params, "y", 0);
  if (group) group->insert(pre);
  pre->params.erase("group");
  pre->enable(true);
  return pre;
}

// ---- spider web ----

void Spiderweb::set_web_scale(double s) {
  auto it = items.find("web");
  // Without a "web" item, as when the image could not be made, there is nothing to scale.
  if (it == items.end()) return;
  // Mirroring is stored as a negative x scale, so the sign is kept: a flipped web set to 0.8 gets
  // -0.8 across and 0.8 down.
  const double sign = it->second->x_scale < 0 ? -1 : 1;
  it->second->x_scale = sign * s;
  it->second->y_scale = s;
}

// Picks a place by name, which sets the catalogue row, anchor, mirroring, default position and
// alpha. For "top_right" that is row 1, anchored at its top middle, mirrored, at the screen's
// centre top with alpha 0.8.
std::shared_ptr<Spiderweb> new_spiderweb(const Json& params, engine::display::Group* group) {
  struct Place {
    const char* pos;
    int id;
    double ax, ay;
    bool flip;
    int where;  // 0 left-bottom, 1 right-bottom, 2 centre-top
    double alpha;
  };
  static const Place places[] = {{"bottom_left", 2, 0, 1, false, 0, 0.9},
                                 {"bottom_right", 2, 0, 1, true, 1, 0.9},
                                 {"top_left", 1, 0.5, 0, false, 2, 0.8},
                                 {"top_right", 1, 0.5, 0, true, 2, 0.8}};
  const std::string pos = utils::text_field(params, "pos", "bottom_left");
  // Stays on the first place, bottom_left, when the name matches none.
  const Place* place = &places[0];
  for (const auto& pl : places)
    if (pos == pl.pos) place = &pl;
  auto web = std::make_shared<Spiderweb>();
  web->params = params;
  web->id = place->id;
  web->row = variant_row(def_list("spiderweb"), place->id);
  const Shared& sh = shared();
  Json spec = {{"image", utils::text_field(web->row, "image")},
               {"width", utils::number_field(web->row, "width", 0)},
               {"height", utils::number_field(web->row, "height", 0)},
               {"anchor_x", place->ax},
               {"anchor_y", place->ay}};
  auto made = lib_object::add_image(spec, web.get());
  if (made.object) {
    made.object->name = "web";
    const double s = utils::number_field(params, "scale", 1);
    made.object->x_scale = place->flip ? -s : s;
    made.object->y_scale = s;
    web->items["web"] = made.object;
  }
  const double px = place->where == 0 ? sh.screen_left : place->where == 1 ? sh.screen_right : sh.center_x;
  const double py = place->where == 2 ? sh.screen_top : sh.screen_bottom;
  // The place only supplies defaults; x, y and alpha given by the caller take precedence.
  web->x = utils::number_field(params, "x", px);
  web->y = utils::number_field(params, "y", py);
  web->alpha = utils::number_field(params, "alpha", place->alpha);
  web->name = "spiderweb";
  if (group) group->insert(web);
  return web;
}

}  // namespace game::home_lib_inventory
