/*
 * Turns a preset name and a set of options into calls on the shared particle kit. Control goes
 * through run, which finds the preset's row, bundles it with the options into a Call, and then
 * either tears the preset down or drives its emitters through creation, options and start. The
 * rows are read and checked once, on first use, and the later code relies on those checks when it
 * reads fields by type or position. Creation first asks the kit what exists, so nothing about live
 * emitters is stored here and a wipe is made good by the next call.
 */
#include "game/effects/lib_particles.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/core/log.hpp"
#include "engine/core/json_file.hpp"
#include "engine/core/runtime.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"

namespace game::lib_particles {

namespace {

using engine::particles::DeathNotice;
using engine::particles::Kit;
using engine::particles::Settings;
namespace display = engine::display;

const engine::log::Logger LOG{"LIB_PARTICLES"};
const char* const k_folder = "images/particles/";
// Both files go into one object in this order, so a preset named in both takes its row from the
// later file if that row passes the checks.
const char* const k_tables[] = {"data/particles.json", "data/particles_spa.json"};

struct State {
  SoundHooks hooks;
  Json defs = Json::object();  // preset name -> its table row
  // Set before the files are read, so a missing or broken table is reported once and not tried
  // again on each call.
  bool loaded = false;
};

State& state() { return globals().module<State>(); }

// What a preset's row holds that the code below reads as it is, or "" when it fits: the
// fields it reads by type have that type, and what it reads by position is there.
std::string row_fault(const Json& row) {
  // An absent key passes, because the readers supply a default for it. A key that is present but
  // null fails like any other wrong type.
  auto has_wrong = [](const Json& o, const char* key, bool (Json::*is)() const) {
    auto it = o.find(key);
    return it != o.end() && !((*it).*is)();
  };
  auto numbers = [&](const Json& o, std::initializer_list<const char*> keys) -> std::string {
    for (const char* k : keys)
      if (has_wrong(o, k, &Json::is_number)) return std::string("\"") + k + "\" is not a number";
    return "";
  };
  // The settings must be a record because create_type walks them as key and value pairs.
  auto type_row = [&](const Json& t, const char* key) -> std::string {
    if (!t.is_object()) return std::string("a row of \"") + key + "\" is not a record";
    if (auto f = numbers(t, {"rate", "duration", "delay"}); !f.empty()) return f;
    if (has_wrong(t, "settings", &Json::is_object)) return "\"settings\" is not a record";
    return "";
  };
  // The list check has to come first: the loop below would otherwise walk whatever kind of value
  // is there.
  auto type_rows = [&](const Json& o, const char* key) -> std::string {
    if (has_wrong(o, key, &Json::is_array)) return std::string("\"") + key + "\" is not a list";
    for (const auto& t : o.value(key, Json::array()))
      if (auto f = type_row(t, key); !f.empty()) return f;
    return "";
  };
  // value returns a new Json, and binding it to a const reference keeps it alive until the
  // function returns.
  const Json& emitters = row.value("emitters", Json());
  if (!emitters.is_array() || emitters.empty()) return "no list of emitters";
  for (const auto& e : emitters) {
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string()) return "an emitter without a name";
    if (auto f = numbers(e, {"x", "y", "dir"}); !f.empty()) return f;
    if (has_wrong(e, "repeating", &Json::is_boolean)) return "\"repeating\" is not true or false";
    if (auto f = type_rows(e, "types"); !f.empty()) return f;
  }
  if (auto f = type_rows(row, "sparkle_types"); !f.empty()) return f;
  const Json& options = row.value("options", Json::object());
  if (!options.is_object()) return "\"options\" is not a record";
  if (auto f = numbers(options, {"y_offset", "r_factor", "ring_one_shot"}); !f.empty()) return f;
  // run takes emitters[0] as the splash and emitters[1] as the rings without looking at the list's
  // size again.
  if (utils::is_true(options, "jump") && emitters.size() < 2) return "a jump splash with fewer than two emitters";
  // cauldron_options and destroy_preset index bubble_type on a const record, which is undefined in
  // nlohmann::json when the key is missing.
  if (utils::is_true(options, "cauldron") && !row.contains("bubble_type")) return "a cauldron without its bubble type";
  if (row.contains("bubble_type"))
    if (auto f = type_row(row["bubble_type"], "bubble_type"); !f.empty()) return f;
  // destroy_preset walks the colour words to find out which colours still have an emitter.
  if (utils::is_true(options, "pool_sparks") && !(row.contains("colour_words") && row["colour_words"].is_object()))
    return "pool sparks without colour words";
  for (const char* k : {"suffix", "colour_words", "sparks", "sheets", "path"})
    if (has_wrong(row, k, &Json::is_object)) return std::string("\"") + k + "\" is not a record";
  const Json sheets = row.value("sheets", Json::object());
  for (const auto& sheet : sheets)
    if (!sheet.is_object()) return "a sheet that is not a record";
  // The loop above has already refused a path that is not a record, and value throws on anything
  // else, so this order matters.
  if (row.contains("path")) {
    const Json& path = row["path"];
    if (has_wrong(path, "least_used", &Json::is_boolean)) return "\"least_used\" is not true or false";
    const Json& segments = path.value("segments", Json::array());
    if (!segments.is_array()) return "\"segments\" is not a list";
    for (const auto& sg : segments)
      if (!sg.is_array() || sg.size() != 2 || !sg[0].is_number() || !sg[1].is_number())
        return "a path segment that is not two numbers";
  }
  return "";
}

// Loads the tables on the first call and returns the same object from then on. Rows are written
// only during that load, so references to them, such as the one a Call holds, stay good
// afterwards.
const Json& defs() {
  State& s = state();
  if (!s.loaded) {
    s.loaded = true;
    const std::vector<std::string> presets = preset_names();
    for (const char* file : k_tables) {
      std::ifstream in(globals().resource_dir / file);
      // A file that cannot be opened and text that does not parse both end as a null Json, so the
      // single check below covers them along with a table that is not a record.
      Json table = in ? engine::native::parse_json(std::string(std::istreambuf_iterator<char>(in), {})).value_or(Json())
                      : Json();
      if (!table.is_object()) {
        LOG.always(std::string("preset table missing or broken: ") + file);
        continue;
      }
      // Only the presets' rows (the tables hold other rows the mini-games read), each checked
      // once here: a row the calls cannot read is refused with one line, and the rest load.
      for (auto& [name, row] : table.items()) {
        // Skipped before row_fault is asked, so rows meant for other readers are neither judged by
        // these rules nor logged.
        if (std::find(presets.begin(), presets.end(), name) == presets.end()) continue;
        const std::string fault = row.is_object() ? row_fault(row) : "not a record";
        if (fault.empty()) s.defs[name] = row;
        else LOG.always("particle preset " + name + " in " + file + " refused: " + fault);
      }
    }
  }
  return s.defs;
}

// The search goes on behind the inserted value, so a value that contains the key is not expanded
// again. The key must not be empty, since an empty one matches at every position and the loop
// would not end. For example "P_{s}" with "{s}" and "7" gives "P_7".
std::string replace_all(std::string text, const std::string& key, const std::string& value) {
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
    text.replace(at, key.size(), value);
  return text;
}

// A name that already starts with "images/" is kept as a full path; "bubble_3.png" becomes
// "images/particles/bubble_3.png".
std::string image_path(const std::string& name) {
  return name.rfind("images/", 0) == 0 ? name : std::string(k_folder) + name;
}

// One call of a preset: its row, the options, and the texts put into names and images.
struct Call {
  // The row and the options are held by reference, so a Call must not outlive the run that made
  // it. What a death listener needs later is copied into the listener instead.
  const Json& def;
  const Options& p;
  Kit& kit;
  std::string suffix;  // "{s}" in names
  std::string word;    // "{w}" in images: the colour word of a bath-bomb colour

  bool opt(const char* key) const { return def.contains("options") && utils::is_true(def["options"], key); }
  // Gives the raw value, so a present 0 or false is told apart from a missing option, which gives
  // null. The pointer leads into the loaded row.
  const Json* opt_value(const char* key) const {
    if (!def.contains("options")) return nullptr;
    auto it = def["options"].find(key);
    return it == def["options"].end() ? nullptr : &*it;
  }
  std::string name(const Json& row) const { return replace_all(utils::text_field(row, "name"), "{s}", suffix); }
  bool burst() const { return utils::text_field(def, "start") == "burst"; }
};

// The suffix is settled first because the colour word is looked up by it. The option the row names
// replaces the default only if the caller gave it: with "id" and an id of 2 the suffix is "2". As
// names are built from the suffix, a destroy call must carry the same option as the call that
// created the emitter.
Call make_call(const Json& def, const Options& p) {
  Call c{def, p, particles(), "", ""};
  if (def.contains("suffix")) {
    const Json& sfx = def["suffix"];
    const std::string option = utils::text_field(sfx, "option");
    Json value = sfx.value("default", Json(""));
    if (option == "emitter_id" && !p.emitter_id.empty()) value = p.emitter_id;
    if (option == "color" && !p.color.is_null()) value = p.color;
    if (option == "id" && p.id) value = *p.id;
    c.suffix = utils::to_text(value);
  }
  if (def.contains("colour_words")) c.word = utils::text_field(def["colour_words"], c.suffix);
  return c;
}

// The visible screen widened by margins (left, top, right, bottom), as [left, top, right, bottom].
Json visible_area(const Json& margin) {
  const engine::Screen& s = globals().rt->screen();
  // A margin that is missing, too short or not a number counts as 0 for that side.
  auto m = [&](std::size_t i) { return margin.is_array() && i < margin.size() && margin[i].is_number() ? margin[i].get<double>() : 0.0; };
  const double ox = s.screen_origin_x(), oy = s.screen_origin_y();
  // The origin is subtracted on both sides, so a negative one widens both. With an origin x of
  // -20, a content width of 320 and margins of 10, left is -30 and right is 350.
  return Json::array({ox - m(0), oy - m(1), s.content_width() - ox + m(2), s.content_height() - oy + m(3)});
}

// Replaces the whole list. Entries that are not text are dropped, and the placeholders are filled
// in before the folder is put in front.
void set_images(Settings& s, const Json& images, const Call& c, const std::string& n = "") {
  s.images.clear();
  for (const auto& im : images)
    if (im.is_string()) s.images.push_back(image_path(replace_all(replace_all(im.get<std::string>(), "{w}", c.word), "{n}", n)));
}

// Creates a type from its row, with the values that options give at creation.
void create_type(const Call& c, const Json& row, const std::string& type, const std::string& n = "") {
  // The row's settings go in first and the values from options after them, so the options win. All
  // of this happens once per type: while the type exists, later calls with another size, radius or
  // id do not change it.
  Settings s;
  const Json& settings = row.contains("settings") ? row["settings"] : Json::object();
  for (auto& [key, value] : settings.items()) {
    if (key == "images") set_images(s, value, c, n);
    else engine::particles::set_setting(s, key, value);
  }
  // Measured from the screen as it is at this moment and kept with the type.
  if (row.contains("area_margin")) engine::particles::set_setting(s, "area", visible_area(row["area_margin"]));
  // A missing radius becomes 1 whatever the row says, while a missing width or height below keeps
  // the row's value.
  if (c.opt("radius")) s.radius = c.p.radius.value_or(1);
  if (c.opt("size")) {
    s.width = c.p.width.value_or(s.width);
    s.height = c.p.height.value_or(s.height);
  }
  // Replaces the images from the row. The text is used as a full path, without the particle
  // folder, and a missing id counts as 1.
  if (const Json* tpl = c.opt_value("image_by_id"); tpl && tpl->is_string())
    s.images = {replace_all(tpl->get<std::string>(), "{id}", std::to_string(c.p.id.value_or(1)))};
  if (c.opt("sprinkler") && c.def.contains("sheets")) {
    // A suffix without a sheet gives an empty record, so the factor is 1 and the sizes stay as
    // they were. With "s" at 0.6 the scale is 0.24, the spread 0.12 and the cap 0.6.
    const Json& sheet = c.def["sheets"].value(c.suffix, Json::object());
    const double f = utils::number_field(sheet, "s", 1);
    s.sheet = utils::text_field(sheet, "sheet");
    engine::particles::set_setting(s, "sheet_frames", sheet.value("frames", Json::array()));
    s.width = utils::number_field(sheet, "width", s.width);
    s.height = utils::number_field(sheet, "height", s.height);
    s.scale = 0.4 * f;
    s.scale_spread = 0.2 * f;
    s.scale_cap = f;
  }
  State& st = state();
  // Birth sounds are loaded here, when the type is made, so they are asked for before its first
  // particle can appear.
  if (st.hooks.load)
    for (const auto& sound : s.sounds) st.hooks.load(sound);
  c.kit.create_type(type, s);
  if (c.opt("draw_group") && c.p.drawParent) c.kit.set_draw_group(type, c.p.drawParent);
}

// Creates the emitter when missing and attaches each of its types not yet attached.
void create_once(const Call& c, const Json& erow) {
  // Emitter, type and attachment are each tested on their own because each can be missing alone.
  // After detach_all, for instance, the emitter and the types still exist and only the attachment
  // is made again, with the row's rate.
  const std::string e = c.name(erow);
  if (!c.kit.has_emitter(e)) {
    if (globals().stage) c.kit.set_stage(globals().stage);
    // For a preset with the "loop" option the caller's flag replaces the row's "repeating"
    // altogether, even when the caller left it false. It counts only when the emitter is created.
    const bool repeating = c.opt("loop") ? c.p.loop : erow.value("repeating", false);
    c.kit.create_emitter(e, erow.value("x", 0.0), erow.value("y", 0.0), erow.value("dir", 0.0), false, repeating);
    if (c.def.contains("path")) {
      std::vector<engine::particles::Segment> segs;
      for (const auto& sg : c.def["path"].value("segments", Json::array()))
        if (sg.is_array() && sg.size() == 2) segs.push_back({sg[0].get<double>(), sg[1].get<double>()});
      engine::particles::PathOptions po;
      po.least_used = c.def["path"].value("least_used", false);
      c.kit.set_path(e, std::move(segs), po);
    }
  }
  for (const auto& row : erow.value("types", Json::array())) {
    const std::string t = c.name(row);
    if (c.kit.has_attachment(e, t)) continue;
    if (!c.kit.has_type(t)) create_type(c, row, t);
    c.kit.attach(e, t, row.value("rate", 0.0), row.value("duration", 0.0), row.value("delay", 0.0));
  }
}

// ---- pop sparks ----

struct Sparks {
  std::string emitter, type;
};

Sparks sparks_of(const Call& c) {
  const Json& sp = c.def["sparks"];
  return {utils::text_field(sp, "emitter"), utils::text_field(sp, "type")};
}

void create_sparks(const Call& c) {
  const Sparks sp = sparks_of(c);
  // The starting position does not matter, because pop_listener moves the emitter before each
  // burst.
  if (!c.kit.has_emitter(sp.emitter)) c.kit.create_emitter(sp.emitter, 0, 0, 0, false, false);
  if (!c.kit.has_type(sp.type)) {
    Settings s;
    const Json table = spark_settings(utils::number_field(c.def["sparks"], "height", 5));
    for (auto& [key, value] : table.items()) engine::particles::set_setting(s, key, value);
    c.kit.create_type(sp.type, s);
    if (c.opt("draw_group") && c.p.drawParent) c.kit.set_draw_group(sp.type, c.p.drawParent);
  }
  // The rate of 10 is what one pop gives: the listener starts this emitter as a one-shot, which
  // emits ten sparks.
  if (!c.kit.has_attachment(sp.emitter, sp.type)) c.kit.attach(sp.emitter, sp.type, 10, 0);
}

// Turns the node's raw parent pointer into the shared pointer that set_group takes. Null means the
// emitter has no node or is in no group.
display::GroupPtr holder(Kit& kit, const std::string& emitter) {
  auto node = kit.emitter_node(emitter);
  display::Group* g = node ? node->parent() : nullptr;
  return g ? std::static_pointer_cast<display::Group>(g->shared_from_this()) : nullptr;
}

// The death listener of a bubble emitter: a burst of sparks where each of its bubbles dies, and
// a pop sound. A listener whose spark emitter is gone (its preset destroyed) does nothing. With
// `from_screen` the bubble's position is taken as a screen position and converted into the group
// holding the bubble emitter, and the spark scale is widened by the bubble type's drawn width / 20.
engine::particles::DeathListener pop_listener(const std::string& bubbles, Sparks sp, bool from_screen,
                                              std::string bubble_type) {
  // Everything is captured by value and the kit is fetched at each pop, because the listener stays
  // in the kit long after the call that made it.
  return [bubbles, sp, from_screen, bubble_type](const DeathNotice& n) {
    if (n.emitter != bubbles) return;
    Kit& kit = particles();
    if (!kit.has_emitter(sp.emitter) || !kit.has_emitter(bubbles)) return;
    double x = n.x, y = n.y, scale = n.scale;
    auto group = holder(kit, bubbles);
    // Without a group the sparks stay in the group they had and the notice's position is used
    // unconverted.
    if (group) {
      if (from_screen) group->content_to_local(n.x, n.y, x, y);
      kit.set_group(sp.emitter, group);
    }
    if (from_screen) {
      // The width is read at the time of the pop, so a later change to the type counts. A width of
      // 25 multiplies the scale by 1.25 and a width of 10 by 0.5; a type that is gone is taken as
      // 25 wide.
      const Settings* s = kit.settings(bubble_type);
      scale *= (s ? s->width : 25.0) / 20.0;
    }
    // x and y are in the coordinates of the group set above.
    kit.set_position(sp.emitter, x, y);
    kit.set_scale(sp.emitter, scale);
    kit.start(sp.emitter, true);
    play_sound(random_bubble_sound());
  };
}

// ---- the call ----

void destroy_type(const Call& c, const std::string& t, bool log) {
  if (!c.kit.has_type(t)) return;
  c.kit.delete_type(t);
  if (log) utils::debug_print("LIB_PARTICLES", "destroy particle " + t, true);
}

// Clearing takes the live particles away while the emitter can still be named, so none are left in
// flight after the deletion.
void destroy_emitter(Kit& kit, const std::string& e) {
  kit.stop(e);
  kit.clear(e);
  kit.delete_emitter(e);
}

// Type names are only collected while the emitters go, and the types are deleted afterwards. An
// emitter that does not exist is passed over together with its types.
void destroy_preset(const Call& c) {
  const bool log = c.opt("log_destroy") || c.opt("cauldron");
  std::vector<std::string> types;
  for (const auto& erow : c.def.value("emitters", Json::array())) {
    const std::string e = c.name(erow);
    if (!c.kit.has_emitter(e)) continue;
    destroy_emitter(c.kit, e);
    for (const auto& row : erow.value("types", Json::array())) types.push_back(c.name(row));
    if (c.opt("cauldron")) {
      // Bubble types are made on demand by number and no list of them is kept, so each number from
      // 1 to 15 is tried; destroy_type ignores those that were not made.
      for (int n = 1; n <= 15; ++n)
        types.push_back(replace_all(utils::text_field(c.def["bubble_type"], "name"), "{n}", std::to_string(n)));
      for (const auto& row : c.def.value("sparkle_types", Json::array())) types.push_back(c.name(row));
    }
  }
  // Jump splash: both emitters go first, then both types.
  for (const auto& t : types) destroy_type(c, t, log);
  if (!c.def.contains("sparks")) return;
  // The spark pair is shared by the bath-bomb colours: it goes with the last colour's emitter.
  if (c.opt("pool_sparks")) {
    const std::string tpl = utils::text_field(c.def["emitters"][0], "name");
    for (const auto& [colour, word] : c.def["colour_words"].items())
      if (c.kit.has_emitter(replace_all(tpl, "{s}", colour))) return;
  }
  const Sparks sp = sparks_of(c);
  if (c.kit.has_emitter(sp.emitter)) destroy_emitter(c.kit, sp.emitter);
  if (c.kit.has_type(sp.type)) c.kit.delete_type(sp.type);
}

// A record goes to all the types, while a list is matched by position, and surplus tables or types
// are left alone. The default null properties change nothing.
void apply_properties(const Call& c, const std::vector<std::string>& types) {
  const Json& props = c.p.properties;
  auto set_all = [&](const std::string& t, const Json& table) {
    if (!table.is_object()) return;
    for (auto& [key, value] : table.items()) c.kit.set(t, key, value);
  };
  if (props.is_object())
    for (const auto& t : types) set_all(t, props);
  else if (props.is_array())
    for (std::size_t i = 0; i < props.size() && i < types.size(); ++i) set_all(types[i], props[i]);
}

void cauldron_options(const Call& c, const std::string& e) {
  // Detaching comes before adding, so a call with both clear and particles_id leaves just the new
  // bubble type attached at its row's rate.
  if (c.p.clear) c.kit.detach_all(e);
  if (c.p.particles_id) {
    const Json& row = c.def["bubble_type"];
    const std::string n = std::to_string(*c.p.particles_id);
    const std::string t = replace_all(utils::text_field(row, "name"), "{n}", n);
    // Adding a number that is already attached makes its bubbles more frequent: a type attached at
    // 5 per second goes to 10 on the second call.
    if (c.kit.has_attachment(e, t)) {
      c.kit.set_rate(e, t, get_emission_rate(e, t) + 5);
    } else {
      if (!c.kit.has_type(t)) create_type(c, row, t, n);
      c.kit.attach(e, t, row.value("rate", 5.0), row.value("duration", 1000.0));
    }
  }
  if (c.p.add_sparkles)
    for (const auto& row : c.def.value("sparkle_types", Json::array())) {
      const std::string t = c.name(row);
      // Unlike the numbered bubbles, sparkles that are already attached keep their rate.
      if (c.kit.has_attachment(e, t)) continue;
      if (!c.kit.has_type(t)) create_type(c, row, t);
      c.kit.attach(e, t, row.value("rate", 5.0), row.value("duration", 1000.0));
    }
}

// Steps 3 to 5 for one emitter of a preset.
std::string drive(const Call& c, const Json& erow, bool first) {
  const Options& p = c.p;
  Kit& kit = c.kit;
  // Has to come first, because everything below addresses the emitter and its types by name.
  create_once(c, erow);
  const std::string e = c.name(erow);
  std::vector<std::string> types;
  for (const auto& row : erow.value("types", Json::array())) types.push_back(c.name(row));
  // Tested on each call, since the spark pair can be shared with other emitters and may have been
  // destroyed with one of them.
  if (c.def.contains("sparks") && !kit.has_emitter(sparks_of(c).emitter)) create_sparks(c);
  if (c.def.contains("sparks") && first) {
    const bool pool = c.opt("pool_sparks");
    // Set before play, so the bubbles of this start already have their listener.
    kit.set_death_listener(e, pop_listener(e, sparks_of(c), pool, types.empty() ? "" : types[0]));
  }

  if (p.stop && kit.is_running(e)) kit.stop(e);
  if (p.clear && c.opt("clear")) kit.clear(e);
  auto node = kit.emitter_node(e);
  // The second emitter of a jump sits 10 above the given y: 200 becomes 190. The offset takes
  // effect only together with a y from the caller.
  const double y_offset = (c.opt_value("y_offset") ? c.opt_value("y_offset")->get<double>() : 0) +
                          (c.opt("jump") && !first ? -10 : 0);
  // Either coordinate can be given alone, the other being read back from the node. Since x is an
  // optional, 0 is a real position.
  if (p.x && node) kit.set_position(e, *p.x, node->y);
  if (p.y && node) kit.set_position(e, node->x, *p.y + y_offset);
  if (c.opt("r") && p.r) kit.set_direction(e, *p.r);
  // Applied on each call, with a missing r counting as 1. A factor of -85 and an r of -1 turn the
  // emitter to 85.
  if (const Json* f = c.opt_value("r_factor")) kit.set_direction(e, p.r.value_or(1) * f->get<double>());
  if (p.group) kit.set_group(e, p.group);

  if (c.opt("jump") && p.clear) kit.clear(e);
  if (c.opt("properties")) apply_properties(c, types);
  // Changes the first type's rate only, and the new rate lasts until the attachment is removed.
  // The scale below goes back to 1 when a call leaves it out.
  if (c.opt("emission_rate") && p.emission_rate && !types.empty()) kit.set_rate(e, types[0], *p.emission_rate);
  if (c.opt("scale")) kit.set_scale(e, p.scale.value_or(1));
  if (c.opt("direction")) {
    kit.set_direction(e, p.direction.value_or(0));
    for (const auto& t : types) kit.set(t, "rotation", p.direction.value_or(0));
  }
  if (c.opt("color_word") && p.color.is_string()) {
    // i keeps step with types, which was filled from these same rows in the same order.
    std::size_t i = 0;
    for (const auto& row : erow.value("types", Json::array())) {
      // A row word of "bubble_" and the colour "pink" give "images/particles/bubble_pink.png".
      const std::string im = image_path(utils::text_field(row, "image_word") + p.color.get<std::string>() + ".png");
      kit.set(types[i++], "images", Json::array({im}));
    }
  }
  if (c.opt("feather_id") && p.feather_id) {
    const std::string folder = "images/minigames/minigame_globe_trotters/bird/" + std::to_string(*p.feather_id) + "/";
    for (const auto& t : types) kit.set(t, "images", Json::array({folder + "tuft.png", folder + "tail.png"}));
  }
  if (c.opt("cauldron")) cauldron_options(c, e);
  if (c.opt("target") && p.target)
    kit.follow(e, p.target, p.target_rotation, p.target_rotation_offset, p.target_offset_x, p.target_offset_y);
  // This comes after the direction options, so the rotation negated here is the one this call has
  // set.
  if (c.opt("level_target") && p.target)
    kit.follow(e, p.target, true, node ? -node->rotation : 0, p.target_x, p.target_y);

  // Start comes last, so the first particles already have this call's position, rate and images.
  if (p.play) {
    bool one_shot = c.burst() || (c.opt("one_shot_burst") && p.one_shot);
    if (const Json* ring = c.opt_value("ring_one_shot")) {
      // The rate is written on each play, so the 1 of an earlier one-shot does not stay for a
      // normal start.
      for (const auto& t : types) kit.set_rate(e, t, p.one_shot ? 1 : ring->get<double>());
      one_shot = p.one_shot;
    }
    // The dive sound belongs to the splash, the first emitter. It plays on each such call, even if
    // the emitter is still running, and is skipped with no_splash.
    if (c.opt("jump") && first) {
      play_sound("tolvy_in_water");
      one_shot = true;
    }
    if (!kit.is_running(e)) {
      kit.start(e, one_shot);
      // Puts out the first particles within this call instead of leaving them to the next update.
      if (c.opt("emit_now")) kit.emit_now();
    }
  }
  return e;
}

Result run(const std::string& preset, const Options& p) {
  const Json& all = defs();
  auto it = all.find(preset);
  // A preset whose row was refused at load is not in the table either, so it ends here too.
  if (it == all.end()) {
    LOG.always("unknown particle preset " + preset);
    return {};
  }
  Call c = make_call(*it, p);
  if (p.destroy) {
    destroy_preset(c);
    return {};
  }
  const Json& emitters = (*it)["emitters"];
  Result r;
  if (c.opt("jump")) {
    if (!p.no_splash) r.emitter = drive(c, emitters[0], true);
    if (!p.no_rings) r.second = drive(c, emitters[1], false);
    return r;
  }
  bool first = true;
  for (const auto& erow : emitters) {
    std::string e = drive(c, erow, first);
    // Only the first emitter's name is returned, although all of them are driven.
    if (first) r.emitter = e;
    first = false;
  }
  return r;
}

}  // namespace

// The function's name is also the text used as the key, so a preset must be spelled the same in
// the macro list and in the tables.
#define LIB_PARTICLES_DEFINE(name) \
  Result name(const Options& p) { return run(#name, p); }
LIB_PARTICLES_PRESETS(LIB_PARTICLES_DEFINE)
#undef LIB_PARTICLES_DEFINE

Result call(const std::string& preset, const Options& p) { return run(preset, p); }

// Built from the macro list that declares the functions, and used by defs to decide which rows are
// presets.
std::vector<std::string> preset_names() {
  std::vector<std::string> out;
#define LIB_PARTICLES_NAME(name) out.push_back(#name);
  LIB_PARTICLES_PRESETS(LIB_PARTICLES_NAME)
#undef LIB_PARTICLES_NAME
  return out;
}

double get_emission_rate(const std::string& emitter, const std::string& type) {
  return particles().rate(emitter, type).value_or(0);
}

bool has_particle_type(const std::string& emitter, const std::string& type) {
  return particles().has_attachment(emitter, type);
}

void set_sound_hooks(SoundHooks hooks) {
  state().hooks = std::move(hooks);
  // particles() dereferences the runtime, so without one the hooks are only stored and the kit
  // does not get the player.
  if (globals().rt) particles().set_sound_player(state().hooks.play);
}

Kit& particles() { return Kit::global(*globals().rt); }

void clean_up() {
  Kit& kit = particles();
  LOG("clean up: every particle type and emitter deleted");
  kit.wipe();
}

Json spark_settings(double height) {
  // create_sparks passes these to set_setting directly, without set_images, so the image has to
  // carry its folder here.
  return {{"images", {std::string(k_folder) + "white_pixel.png"}},
          {"width", 1},
          {"height", height},
          {"lifetime", 1000},
          {"speed", 50},
          {"speed_change", -1},
          {"faces_away", true},
          {"faces_motion", true},
          {"alpha", 0.75},
          {"fade_out", -1},
          {"fade_out_delay", 1},
          {"scale", 0.5},
          {"scale_spread", 0.5},
          {"shrink", -3},
          {"shrink_delay", 1},
          {"weight", 0.1},
          {"shape", "disc"},
          {"radius", 5},
          {"tint", {1, 1, 1}},
          {"remove_outside", true}};
}

std::string random_bubble_sound() {
  // A single digit is what the fixed 0 counts on: 3 gives "bubble_bath_03".
  return "bubble_bath_0" + std::to_string(globals().rt->random()(1, 8));
}

void play_sound(const std::string& name) {
  const State& s = state();
  if (s.hooks.play) s.hooks.play(name);
}

}  // namespace game::lib_particles
