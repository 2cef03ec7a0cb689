/*
 * Parses the layout, template and land JSON into one Tables value, which tables() keeps in a
 * static and hands out by reference. tables() picks the frame rate and the debug flag and passes
 * them to read_tables, which sends each layout row through read_record and fills in the rest
 * itself. Numbers read through opt_number fall back to a default or stay unset when they are
 * missing or mistyped. A reload assigns over the same static value, so pointers and iterators into
 * its lists and maps must not be kept across a change of frame rate or debug setting.
 */
#include "game/land/land_data.hpp"

#include "engine/core/runtime.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"

namespace game::land {

namespace {

// A missing key and a value of the wrong type give the same result, so a number written as a
// string, such as "12", counts as absent. find() on JSON that is not an object returns end(), so a
// null row also gives nullopt.
std::optional<double> opt_number(const Json& row, const char* key) {
  auto it = row.find(key);
  if (it == row.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

std::string text(const Json& row, const char* key) {
  auto it = row.find(key);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Condition read_condition(const Json& c) {
  Condition out;
  out.y_above = opt_number(c, "y_above");
  out.y_below = opt_number(c, "y_below");
  out.no_wc = c.value("no_wc", false);
  out.no_disease = c.value("no_disease", false);
  return out;
}

}  // namespace

bool built_without_template(const std::string& id) {
  return id == "extra_character" || id == "growing_ingredient" || id == "floater_particles" || id == "debug_marker";
}

Record read_record(const Json& row) {
  Record r;
  r.name = text(row, "name");
  r.id = text(row, "id");
  r.x_offset = opt_number(row, "x_offset").value_or(0);
  // y_offset is either a number or the word "screen_bottom", which sets a flag for the world to
  // resolve. Anything else leaves the offset at 0.
  if (auto y = row.find("y_offset"); y != row.end()) {
    if (y->is_number()) r.y_offset = y->get<double>();
    else if (*y == "screen_bottom") r.y_at_screen_bottom = true;
  }
  r.layer = text(row, "layer");
  r.spawn_offset = opt_number(row, "spawn_offset");
  r.speed_factor = opt_number(row, "speed_factor");
  r.scale = opt_number(row, "scale");
  r.tag = text(row, "tag");
  r.kind = text(row, "kind");
  r.value = text(row, "value");
  r.state = text(row, "state");
  r.editable = row.value("editable", false);
  r.preload = row.value("preload", false);
  r.properties = row.value("properties", Json::object());
  r.looks = row.value("looks", Json());
  r.action = row.value("action", Json());
  r.x_start = opt_number(row, "x_start").value_or(0);
  r.x_end = opt_number(row, "x_end").value_or(0);
  if (auto c = row.find("condition"); c != row.end() && c->is_object()) r.condition = read_condition(*c);
  // Needs name and y_offset to be read already, because is_control() tests the name. y_offset
  // itself keeps its value too.
  if (r.is_control()) r.section_y_offset = r.y_offset;
  r.change_dist = opt_number(row, "change_dist");
  return r;
}

Tables read_tables(const Json& layout, const Json& templates, const Json& land, int fps, bool debug) {
  Tables t;
  // Zero or a negative rate becomes 30, which also keeps the division 30.0 / t.fps below from
  // dividing by zero.
  t.fps = fps > 0 ? fps : 30;
  for (const auto& row : layout.value("world_map_layout", Json::array()))
    if (row.is_object()) t.layout.push_back(read_record(row));
  // items() refers to the object it is called on, so the value gets a name that outlives the loop.
  const Json tpl = templates.value("map_object_templates", Json::object());
  for (const auto& [id, parts] : tpl.items())
    if (parts.is_array()) t.templates[id] = parts;
  for (const auto& look : land.value("house_looks", Json::array())) t.house_looks.push_back(look);
  const Json clouds = land.value("clouds", Json::object());
  for (const auto& c : clouds.value("low", Json::array())) t.low_clouds.push_back(c);
  for (const auto& c : clouds.value("high", Json::array())) t.high_clouds.push_back(c);
  const Json counts = land.value("cloud_counts", Json::object());
  t.low_count = counts.value("low", 3);
  t.high_count = counts.value("high", 5);
  if (land.contains("night_tint")) t.night_tint = land["night_tint"];
  if (land.contains("night_tint_opaque")) t.night_tint_opaque = land["night_tint_opaque"];
  const Json regions = land.value("ambient_regions", Json::object());
  for (const auto& [name, r] : regions.items()) {
    AmbientRegion a;
    a.day = text(r, "day");
    a.night = text(r, "night");
    for (const auto& e : r.value("day_effects", Json::array())) a.day_effects.push_back(e.get<std::string>());
    for (const auto& e : r.value("night_effects", Json::array())) a.night_effects.push_back(e.get<std::string>());
    t.ambient_regions[name] = a;
  }
  const Json k = land.value("constants", Json::object());
  auto& c = t.constants;
  // Each fallback repeats the member default in Constants, so change the two together.
  auto num = [&](const char* key, double fallback) { return opt_number(k, key).value_or(fallback); };
  c.land_line = num("land_line", 340);
  c.strip_height = num("strip_height", 106);
  c.strip_top = num("strip_top", 234);
  c.screen_bottom_offset = num("screen_bottom_offset", 86);
  c.cloud_height_reference = num("cloud_height_reference", 270);
  c.cloud_margin = num("cloud_margin", 150);
  c.spawn_margin = num("spawn_margin", 150);
  c.world_tail = num("world_tail", 290);
  c.land_pet_scale = num("land_pet_scale", 0.8);
  c.max_flying_birds_default = int(num("max_flying_birds_default", 3));
  c.max_grounded_birds_default = int(num("max_grounded_birds_default", 2));
  // Per-frame speeds are written for 30 frames a second; all but the run are rescaled once.
  const double r = 30.0 / t.fps;
  // At 60 frames a second r is 0.5, so a walk of 2 becomes 1 a frame and still covers 60 units a
  // second.
  c.walk_speed = num("walk_speed", 2) * r;
  c.run_speed = num("run_speed", 5);
  c.sail_speed = num("sail_speed", 3) * r;
  c.swim_speed = num("swim_speed", 1.5) * r;
  // The debug flag changes this factor, which is why tables() compares the flag as well as the
  // frame rate before reusing its copy.
  c.spin_factor = (debug ? num("spin_factor_debug", 40) : num("spin_factor", 12)) * r;
  c.camera_speed = num("camera_speed", 5) * r;
  return t;
}

const Tables& tables() {
  static std::optional<Tables> t;
  static bool t_debug = false;
  const int fps = globals().rt ? globals().rt->fps() : 30;
  static const std::string debug_key = "debug";  // asked every frame: the key is made once
  const bool debug = utils::is_true(globals().zerilo_settings, debug_key);
  // Read once; read again only for another frame rate or debug setting (a test's own game).
  if (!t || t->fps != fps || t_debug != debug) {
    t_debug = debug;
    t = read_tables(read_data_table("data/land/world_map_layout.json", "LAND"),
                    read_data_table("data/land/map_object_templates.json", "LAND"), read_data_table("data/land/land.json", "LAND"),
                    fps, debug);
  }
  return *t;
}

}  // namespace game::land
