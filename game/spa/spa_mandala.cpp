/*
 * Builds and runs the colouring table: SpaMandala::construct reads the saved colours, lays out a
 * Table with its menus, buttons and glitter tubes, and opens the mandala chosen last. A touch on a
 * region of the big mandala reaches Table::paint, which updates the shared ColorState, recolours
 * the region and its thumbnail, pushes an undo record and starts a burst of pooled particles. The
 * state is written to disk on switching, clearing, a confirmed exit and destruction. Mandala ids,
 * region numbers and palette ids count from 1, while the vectors behind them count from 0.
 */
#include "game/spa/spa_mandala.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/sprite.hpp"
#include "engine/widgets/button.hpp"
#include "engine/core/json_file.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/window_edges.hpp"
#include "game/core/lib_items.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/sound/sounds.hpp"

namespace game::spa::mandala {

using engine::TouchEvent;
using engine::TouchPhase;
using engine::display::Group;
using engine::display::Image;
using engine::display::NodePtr;
using engine::display::Rect;
namespace tw = engine::tween;

namespace {

// Kept as a module of the globals and filled on first use by set_data. defs and maps run in
// parallel: index 0 of both belongs to mandala 1, and maps[id - 1][region - 1] is the cell grid of
// one region.
struct SetData {
  bool loaded = false;
  std::vector<Definition> defs;
  std::vector<std::vector<ParticleMap>> maps;
  Json table;
  std::vector<std::array<double, 3>> palette;
};

Json read_json(const char* file) {
  auto text = utils::read_file(globals().resource_dir / "data/spa" / file);
  // A file that can't be read gives a null value, so set_data checks the type of what it gets
  // before using it.
  return text ? engine::native::parse_json_value(*text) : Json();
}

SetData& set_data() {
  auto& d = globals().module<SetData>();
  if (d.loaded) return d;
  // Set before the files are read, so a missing file is not looked for again on each call.
  d.loaded = true;
  const Json all = read_json("mandalas.json");
  if (all.is_object() && all.contains("mandalas") && all["mandalas"].is_array())
    for (const Json& m : all["mandalas"]) {
      Definition def;
      for (const Json& o : m.value("objects", Json::array()))
        def.objects.push_back({utils::text_field(o, "name"), utils::text_field(o, "file"), utils::number_field(o, "x"),
                               utils::number_field(o, "y"), utils::number_field(o, "width"), utils::number_field(o, "height"),
                               utils::number_field(o, "rotation")});
      d.defs.push_back(std::move(def));
    }
  const Json maps = read_json("particles_mandalas.json");
  if (maps.is_object() && maps.contains("maps") && maps["maps"].is_array())
    for (const Json& m : maps["maps"]) {
      std::vector<ParticleMap> regions;
      // A region that is not an array still gets an empty map, and a mandala that is not an array
      // an empty list, so those after it keep their numbers.
      if (m.is_array())
        for (const Json& r : m) regions.push_back(r.is_array() ? r.get<ParticleMap>() : ParticleMap{});
      d.maps.push_back(std::move(regions));
    }
  d.table = read_json("mandala.json");
  if (!d.table.is_object()) d.table = Json::object();
  const Json pal = read_json("mandala_palette.json");
  // Each slot starts white, so an id the file lacks paints white.
  d.palette.assign(kPalette, {1, 1, 1});
  if (pal.is_array())
    for (const Json& p : pal)
      if (p.is_object() && p.value("id", 0) >= 1 && p.value("id", 0) <= kPalette) {
        const auto c = utils::rgb2kel(p.value("rgb", Json::array()));
        d.palette[static_cast<std::size_t>(p["id"].get<int>() - 1)] = {c[0], c[1], c[2]};
      }
  return d;
}

const Json& table_data() { return set_data().table; }
const Json& sec(const char* k) {
  // The static empty object gives the function something lasting to refer to when the section is
  // missing or is not an object, so callers may keep the reference.
  static const Json empty = Json::object();
  const Json& t = table_data();
  return t.contains(k) && t[k].is_object() ? t[k] : empty;
}
double num(const Json& j, const char* k, double f) { return utils::number_field(j, k, f); }


NodePtr picture(Group& layer, const std::string& file, double w, double h, double x = 0, double y = 0) {
  auto img = std::make_shared<Image>(std::string(kImages) + file, w, h);
  img->x = x;
  img->y = y;
  layer.insert(img);
  return img;
}

tw::TweenId to(const NodePtr& n, tw::Props p, double ms, const std::string& easing = "", std::function<void()> done = {},
               double delay = 0) {
  tw::Params pr(ms, easing);
  pr.delay = delay;
  pr.on_complete = std::move(done);
  return lib_object::tweens().to(n, std::move(p), pr);
}

// A glitter's particle tint.
std::array<double, 3> glitter_tint(const std::string& g) {
  if (g == "glitter_gold") return {222 / 255.0, 201 / 255.0, 108 / 255.0};
  if (g == "glitter_purple") return {210 / 255.0, 40 / 255.0, 240 / 255.0};
  return {1, 1, 1};
}

}  // namespace

const std::vector<Definition>& definitions() { return set_data().defs; }

const ParticleMap* particle_map(int id, int region) {
  const auto& m = set_data().maps;
  if (id < 1 || static_cast<std::size_t>(id) > m.size()) return nullptr;
  const auto& r = m[static_cast<std::size_t>(id - 1)];
  if (region < 1 || static_cast<std::size_t>(region) > r.size()) return nullptr;
  const ParticleMap& p = r[static_cast<std::size_t>(region - 1)];
  // An empty map counts as none, so a caller that gets a pointer can rely on at least one row and
  // one column; draw_particles divides by both.
  return p.empty() || p.front().empty() ? nullptr : &p;
}

std::array<double, 3> palette_color(int id) {
  if (id < 1 || id > kPalette) return {1, 1, 1};
  return set_data().palette[static_cast<std::size_t>(id - 1)];
}

// Accepts two stored shapes: an object keyed by region number, as colors_json writes it, and an
// array in which position 0 stands for region 1. Keys that are not plain digits and values that
// are not strings are skipped.
std::map<int, std::string> glitter_of(const Json& stored) {
  std::map<int, std::string> out;
  if (stored.is_object()) {
    for (const auto& [key, value] : stored.items()) {
      if (!value.is_string() || key.empty() || !std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isdigit(c); }))
        continue;
      // Nine digits at most keep std::stoi within an int: 999999999 fits, while ten digits may
      // not, and std::stoi would throw.
      if (key.size() > 9) continue;
      out[std::stoi(key)] = value.get<std::string>();
    }
  } else if (stored.is_array()) {
    for (std::size_t n = 0; n < stored.size(); ++n)
      if (stored[n].is_string()) out[static_cast<int>(n) + 1] = stored[n].get<std::string>();
  }
  return out;
}

// Entry k of the result belongs to mandala k + 1. Saved entries come first, in file order, and
// mandalas the file does not reach are appended uncoloured: with three saved entries and five
// definitions, entries 3 and 4 are new.
ColorState read_colors() {
  ColorState state;
  const Json file = utils::loadTable(kColorsFile).value_or(Json::array());
  if (file.is_array())
    for (const Json& e : file) {
      Entry entry;
      // A value that is not an integer becomes white and is not skipped, so the colours after it
      // stay with their regions.
      if (e.is_object() && e.contains("colors") && e["colors"].is_array())
        for (const Json& c : e["colors"]) entry.colors.push_back(c.is_number_integer() ? c.get<int>() : kWhite);
      if (e.is_object() && e.contains("glitter")) entry.glitter = glitter_of(e["glitter"]);
      state.push_back(std::move(entry));
    }
  const auto& defs = definitions();
  // Glitter only on regions the mandala has.
  for (std::size_t k = 0; k < state.size() && k < defs.size(); ++k)
    std::erase_if(state[k].glitter, [n = defs[k].region_count()](const auto& g) { return g.first < 1 || g.first > n; });
  for (std::size_t k = state.size(); k < defs.size(); ++k)
    state.push_back(Entry{std::vector<int>(static_cast<std::size_t>(defs[k].region_count()), kWhite), {}});
  return state;
}

Json colors_json(const ColorState& state) {
  Json out = Json::array();
  for (const Entry& e : state) {
    // Regions without glitter are left out, so one golden region 3 is written as {"3":
    // "glitter_gold"}.
    Json g = Json::object();
    for (const auto& [region, name] : e.glitter) g[std::to_string(region)] = name;
    out.push_back(Json{{"colors", e.colors}, {"glitter", g}});
  }
  return out;
}

bool write_colors(const ColorState& state) { return utils::saveTable(colors_json(state), kColorsFile); }

void fill_glitter(engine::display::Shape& overlay, const std::string& name) {
  if (name.empty()) {
    overlay.image_fill.reset();
    // Alpha 0 hides the overlay, and the region's own colour shows through.
    overlay.fill = {1, 1, 1, 0};
    return;
  }
  // A name other than gold or purple gets the white pattern.
  const std::string file = name == "glitter_gold" ? "glitter_gold_pattern.png" : name == "glitter_purple" ? "glitter_purple_pattern.png"
                                                                                                          : "glitter_white_pattern.png";
  engine::display::ImageFill f;
  f.file = std::string("images/spa/reception/") + file;
  f.repeat = true;
  // The scale shrinks as the region grows: a width of 128 gives 0.5 and one of 32 gives 2. A size
  // of zero gives 1, which avoids the division.
  f.scale_x = overlay.width() > 0 ? 64 / overlay.width() : 1;
  f.scale_y = overlay.height() > 0 ? 64 / overlay.height() : 1;
  // Offset and angle are drawn anew on each call, so neighbouring regions don't repeat one
  // picture; the same region also looks different on its thumbnail and after a repaint.
  f.x = static_cast<double>(rnd(0, 9999)) / 10000.0;
  f.y = static_cast<double>(rnd(0, 9999)) / 10000.0;
  f.rotation = static_cast<double>(rnd(1, 360));
  overlay.image_fill = f;
  overlay.fill = {1, 1, 1, 1};
}

void fill_color(engine::display::Shape& region, int id) {
  const auto c = palette_color(id);
  region.fill = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), 1};
}

// ---- the mandala object ----

void Mandala::set_color(int region, int color) {
  // Changes the picture alone; the stored colour is the caller's business. A number without a
  // region, such as that of the line drawing, is ignored.
  auto it = items.find("img_" + std::to_string(region));
  if (it == items.end()) return;
  if (auto r = std::dynamic_pointer_cast<Rect>(it->second)) fill_color(*r, color);
}

void Mandala::set_glitter(int region, const std::string& name) {
  auto it = items.find("glitter_" + std::to_string(region));
  if (it == items.end()) return;
  if (auto r = std::dynamic_pointer_cast<Rect>(it->second)) fill_glitter(*r, name);
}

// Glitter on a white region counts as colouring too. The loop covers the regions that colors
// reaches, so colors must be long enough for a region with glitter; paint and undo lengthen it
// before they store one.
bool Mandala::is_colored() {
  const Entry& e = entry();
  for (std::size_t r = 0; r < e.colors.size(); ++r)
    if (e.colors[r] != kWhite || e.glitter.count(static_cast<int>(r) + 1)) return true;
  return false;
}

// Goes through content coordinates, so the shifted layers and the mandala's own offset and scale
// are counted in. The result is in the table's coordinates, where the particles are placed; it is
// (0, 0) when the region or the table is gone.
std::pair<double, double> Mandala::region_centre(int region) const {
  auto it = items.find("img_" + std::to_string(region));
  auto t = table.lock();
  if (it == items.end() || !t || !it->second->parent()) return {0, 0};
  double cx = 0, cy = 0, lx = 0, ly = 0;
  it->second->parent()->local_to_content(it->second->x, it->second->y, cx, cy);
  t->content_to_local(cx, cy, lx, ly);
  return {lx, ly};
}

// Builds the big mandala or a thumbnail from the same definition and hands both the same state, so
// what paint stores is what a later build shows. The table must already be held by a shared_ptr,
// because the mandala keeps a weak pointer to it.
std::shared_ptr<Mandala> Table::new_mandala(int id, bool thumb) {
  auto m = std::make_shared<Mandala>();
  m->id = id;
  m->thumbnail = thumb;
  m->state = state;
  m->table = std::static_pointer_cast<Table>(shared_from_this());
  m->name = thumb ? "mandala_" + std::to_string(id) : "mandala";
  if (id >= 1 && static_cast<std::size_t>(id) <= definitions().size()) m->def = definitions()[static_cast<std::size_t>(id - 1)];
  for (const char* l : {"shadow", "regions", "lines"}) m->add_layer(l)->name = l;
  if (thumb) {
    auto sh = picture(*m->layers["shadow"], "paper_small_shadow.png", 260, 260, 0, 13);
    sh->blend = engine::display::BlendMode::multiply;
  }
  double lx = 0, ly = 0;
  std::weak_ptr<Mandala> wm = m;
  int n = 0;
  for (const Object& o : m->def.objects) {
    // Counts the line drawing as well, so a region's number is its position in the definition: if
    // the lines come third, there is no region 3. draw_particles depends on this when it looks up
    // objects[region - 1].
    ++n;
    if (o.is_lines()) {
      auto img = picture(*m->layers["lines"], o.file, o.width, o.height, o.x, o.y);
      img->name = "lines";
      m->items["lines"] = img;
      lx = o.x;
      ly = o.y;
      continue;
    }
    // Drops the last four characters, the extension: "leaf.png" gives the mask name "leaf".
    const std::string mask = std::string(kImages) + (o.file.size() > 4 ? o.file.substr(0, o.file.size() - 4) : o.file);
    const Entry& e = m->entry();
    // The glitter rectangle is inserted after the colour one with the same mask and place, so it
    // lies over it.
    for (const char* kind : {"img_", "glitter_"}) {
      auto r = std::make_shared<Rect>(o.width, o.height);
      const std::string key = kind + std::to_string(n);
      r->name = (thumb ? "thumb_" : "") + key;
      r->x = o.x;
      r->y = o.y;
      r->rotation = o.rotation;
      utils::set_thumb_mask(r.get(), mask);
      r->props["region"] = n;
      m->layers["regions"]->insert(r);
      m->items[key] = r;
    }
    m->set_color(n, static_cast<std::size_t>(n) <= e.colors.size() ? e.colors[static_cast<std::size_t>(n - 1)] : kWhite);
    auto g = e.glitter.find(n);
    m->set_glitter(n, g == e.glitter.end() ? "" : g->second);
    // Thumbnails get no listener here; painting is for the big mandala. The listener sits on the
    // colour rectangle and holds the mandala weakly, since the mandala owns that rectangle and a
    // strong pointer would keep both alive.
    if (!thumb) {
      auto shape = m->items["img_" + std::to_string(n)];
      shape->hit.by_mask = true;
      shape->add_touch_listener([wm, n](const TouchEvent& ev) {
        auto s = wm.lock();
        auto t = s ? s->table.lock() : nullptr;
        if (!t) return false;
        // The start of a touch paints, unless the table is busy; later phases are still taken but
        // do nothing.
        if (ev.phase == TouchPhase::began && !t->is_busy) t->paint(n);
        return true;
      });
    }
  }
  // Shifts the regions and the lines by the same amount, so the line drawing ends at the mandala's
  // origin: with lines at (120, 80), a region at (150, 80) appears at (30, 0).
  for (const char* l : {"regions", "lines"}) {
    m->layers[l]->x = -lx;
    m->layers[l]->y = -ly;
  }
  return m;
}

// Null when there is no menu or no such thumbnail, as may happen while the table is being built,
// so callers test the result.
std::shared_ptr<Mandala> Table::thumbnail(int id) const {
  if (!mandalas_menu) return nullptr;
  auto it = mandalas_menu->items.find("mandala_" + std::to_string(id));
  return it == mandalas_menu->items.end() ? nullptr : std::dynamic_pointer_cast<Mandala>(it->second);
}

// ---- painting, undo, clear, switching, saving ----

void Table::paint(int region) {
  // With a colour tool the region takes the colour and loses its glitter; with a glitter tool it
  // gains glitter and keeps its colour. Particles and sound play even when the stored value stays
  // the same.
  if (!mandala) return;
  Entry& e = mandala->entry();
  if (region < 1) return;
  // Must come before the reference to the stored colour is taken, because growing the vector can
  // move its elements.
  if (e.colors.size() < static_cast<std::size_t>(region)) e.colors.resize(static_cast<std::size_t>(region), kWhite);
  auto thumb = thumbnail(mandala->id);
  const auto old_glitter = e.glitter.find(region);
  // A copy, because the map entry may be erased or overwritten below while the old name is still
  // needed.
  const std::string stored_glitter = old_glitter == e.glitter.end() ? "" : old_glitter->second;
  int& stored = e.colors[static_cast<std::size_t>(region - 1)];
  if (tool.glitter.empty()) {
    const int c = tool.color;
    mandala->set_color(region, c);
    if (thumb) thumb->set_color(region, c);
    if (stored != c || !stored_glitter.empty()) {
      // Holds both old values: region 4 with colour 5 and gold glitter, painted with colour 9,
      // leaves the record {4, 5, "glitter_gold"}.
      undo_stack.push_back({{UndoRecord{region, stored, stored_glitter}}, false});
      stored = c;
      changed = true;
      set_buttons(true, true);
    }
    // Comes after the new colour is stored, since the burst takes its tint from the entry.
    mandala->draw_particles(region, false, false);
    const long long k = mandala->last_sound_id ? utils::different_random(1, 3, *mandala->last_sound_id) : rnd(1, 3);
    mandala->last_sound_id = k;
    sounds::play_sound("brush_paint_" + std::to_string(k));
    if (!stored_glitter.empty()) {
      e.glitter.erase(region);
      mandala->set_glitter(region, "");
      if (thumb) thumb->set_glitter(region, "");
    }
    return;
  }
  const std::string g = tool.glitter;
  mandala->set_glitter(region, g);
  if (thumb) thumb->set_glitter(region, g);
  if (stored_glitter != g) {
    // No colour in the record: glitter leaves the colour alone, so undo has none to put back.
    undo_stack.push_back({{UndoRecord{region, std::nullopt, stored_glitter}}, false});
    e.glitter[region] = g;
    changed = true;
    set_buttons(true, true);
  }
  // Two bursts, one tinted like the glitter and one of white sparkles. The first reads its tint
  // from the entry, so the new name has to be stored by now.
  mandala->draw_particles(region, true, false);
  mandala->draw_particles(region, false, true);
  sounds::play_sound("glitters_add_" + std::to_string(rnd(1, 2)));
}

// Takes back one step, which may cover many regions after a clear. It need not set changed:
// whatever is on the stack was pushed together with changed = true, and save does not reset the
// flag.
void Table::undo() {
  if (undo_stack.empty() || !mandala) return;
  const UndoEntry u = undo_stack.back();
  undo_stack.pop_back();
  Entry& e = mandala->entry();
  auto thumb = thumbnail(mandala->id);
  for (const UndoRecord& r : u.records) {
    if (r.region < 1) continue;
    if (e.colors.size() < static_cast<std::size_t>(r.region)) e.colors.resize(static_cast<std::size_t>(r.region), kWhite);
    // A record without a colour came from glitter alone, so the region's present colour stays.
    if (r.color) {
      e.colors[static_cast<std::size_t>(r.region - 1)] = *r.color;
      mandala->set_color(r.region, *r.color);
      if (thumb) thumb->set_color(r.region, *r.color);
    }
    if (r.glitter.empty()) e.glitter.erase(r.region);
    else e.glitter[r.region] = r.glitter;
    mandala->set_glitter(r.region, r.glitter);
    if (thumb) thumb->set_glitter(r.region, r.glitter);
  }
  set_buttons(!undo_stack.empty(), mandala->is_colored());
}

// Collects the old values of the coloured regions in a single entry, so one undo brings the whole
// drawing back.
void Table::clear() {
  if (!mandala) return;
  Entry& e = mandala->entry();
  auto thumb = thumbnail(mandala->id);
  UndoEntry u{{}, true};
  for (std::size_t i = 0; i < e.colors.size(); ++i) {
    const int region = static_cast<int>(i) + 1;
    // Skips the number that the line drawing takes up and numbers beyond the definition.
    if (!mandala->items.count("img_" + std::to_string(region))) continue;
    auto g = e.glitter.find(region);
    const std::string glitter = g == e.glitter.end() ? "" : g->second;
    // A coloured region is recorded with its glitter, a white one with glitter by the glitter
    // alone, and a plain white one not at all.
    if (e.colors[i] != kWhite) u.records.push_back({region, e.colors[i], glitter});
    else if (!glitter.empty()) u.records.push_back({region, std::nullopt, glitter});
    e.colors[i] = kWhite;
    e.glitter.erase(region);
    for (auto* m : {mandala.get(), thumb.get()})
      if (m) {
        m->set_color(region, kWhite);
        m->set_glitter(region, "");
      }
  }
  if (!u.records.empty()) {
    undo_stack.push_back(std::move(u));
    changed = true;
  }
  save(false);
  set_buttons(true, false);
}

void Table::load_mandala(std::optional<int> id_in) {
  const int id = id_in.value_or(1);
  // Choosing the mandala already shown changes nothing, so its undo steps survive.
  if (mandala && mandala->id == id) return;
  globals().session["choosen_mandala"] = id;
  utils::saveSession();
  save(true);
  if (mandala) mandala->destroy();
  mandala.reset();
  // An id outside the state leaves the table without a mandala; paint, undo and clear then return
  // at once.
  if (id >= 1 && static_cast<std::size_t>(id) <= state->size()) {
    mandala = new_mandala(id, false);
    mandala->y = num(table_data(), "mandala_dy", -10);
    layers["mandala"]->insert(mandala);
    items["mandala"] = mandala;
  }
  // Records carry region numbers but no mandala id, so old ones would be applied to the new
  // mandala.
  undo_stack.clear();
  set_buttons(false, mandala && mandala->is_colored());
}

bool Table::save(bool force) {
  // Without force nothing is written until something has changed. The flag stays set after a
  // write, so later calls write again.
  if (!force && !changed) return false;
  return write_colors(*state);
}

// The visibility of the lit image is the button's state: button_active reads it back, and there is
// no separate flag.
void Table::set_buttons(bool undo_on, bool clear_on) {
  for (auto [key, on] : {std::pair<const char*, bool>{"undo_button", undo_on}, {"clear_button", clear_on}}) {
    auto it = items.find(std::string(key) + "_on");
    if (it != items.end()) it->second->is_visible = on;
  }
}

bool Table::button_active(const std::string& key) const {
  auto it = items.find(key + "_on");
  return it != items.end() && it->second->is_visible;
}

// ---- tools and glitter tubes ----

void Table::select_tool(const Tool& t) {
  // A tool holds a colour and a glitter name, and a name that is not empty decides. Picking the
  // current tool again returns here, so its brush or tube does not restart its animation.
  if (t == tool) return;
  if (tool.glitter.empty()) {
    if (auto b = colors_menu ? colors_menu->brush_of(tool.color) : nullptr)
      to(b->node->children().empty() ? nullptr : b->node->children().front(), {{"x", 0}}, 250, "outSine");
  } else if (auto it = tubes.find(tool.glitter); it != tubes.end()) {
    it->second->activate(false);
  }
  // The old brush or tube is put back before this line, because it is found through the old value.
  tool = t;
  if (tool.glitter.empty()) {
    if (auto b = colors_menu ? colors_menu->brush_of(tool.color) : nullptr) {
      // The chosen brush slides 20 to the left in 250 ms and comes to the front; the one before
      // slid back to 0.
      to(b->node->children().empty() ? nullptr : b->node->children().front(), {{"x", -20}}, 250, "outSine");
      colors_menu->to_front(b->node.get());
    }
  } else if (auto it = tubes.find(tool.glitter); it != tubes.end()) {
    it->second->activate(true);
  }
}

std::shared_ptr<GlitterTube> Table::new_glitter_tube(const std::string& name) {
  auto t = std::make_shared<GlitterTube>();
  t->name = "tube_" + name;
  t->color = name;
  t->table = std::static_pointer_cast<Table>(shared_from_this());
  auto sh = picture(*t, "glitter_shadow_mltply.png", 45, 85);
  sh->blend = engine::display::BlendMode::multiply;
  sh->alpha = 0.6;
  auto img = picture(*t, name + ".png", 45, 85);
  utils::set_thumb_mask(img.get(), std::string(kImages) + "glitter_mask");
  img->hit.by_mask = true;
  t->items["image"] = img;
  std::weak_ptr<GlitterTube> wt = t;
  img->add_touch_listener([wt](const TouchEvent& e) {
    auto s = wt.lock();
    auto tb = s ? s->table.lock() : nullptr;
    if (!tb) return false;
    auto im = s->items["image"];
    if (e.phase == TouchPhase::began) {
      if (tb->is_busy) return false;
      // Focus keeps the later phases of this touch coming to the tube even when the finger leaves
      // its picture.
      im->set_focus(e.id);
      s->props["touched"] = true;
      return true;
    }
    // Ignores phases of a touch that did not begin on this tube.
    if (!s->props.value("touched", false)) return false;
    if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
      im->release_focus(e.id);
      s->props["touched"] = false;
      // Less than 5 units of movement counts as a tap: a shift of (3, 3) is about 4.2 and selects,
      // while (3, 4) is exactly 5 and does not. The colour is kept in the new tool beside the
      // glitter.
      if (std::hypot(e.x - e.x_start, e.y - e.y_start) < 5) {
        sounds::play_sound(s->touch_sound);
        tb->select_tool(Tool{tb->tool.color, s->color});
      }
    }
    return true;
  });
  return t;
}

// The old transition is cancelled first, so growing and shrinking don't pull at the same scale.
// The flag is set before that and stops a floating chain from starting its next step.
void GlitterTube::activate(bool on) {
  active = on;
  cancel_transition();
  auto self = std::static_pointer_cast<GlitterTube>(shared_from_this());
  if (on) {
    if (auto* p = parent()) p->to_front(this);
    std::weak_ptr<GlitterTube> w = self;
    transitions.set("scale", to(self, {{"xScale", 1.1}, {"yScale", 1.1}}, 500, "outSine", [w] {
                      if (auto s = w.lock(); s && s->active) s->float_step(true);
                    }));
  } else {
    transitions.set("scale", to(self, {{"xScale", 1}, {"yScale", 1}}, 250, "outSine"));
  }
}

// One half of an endless swing between 1.1 and the slightly smaller 1.075 by 1.05. The end of each
// step starts the opposite one, until the tube is put down or gone.
void GlitterTube::float_step(bool out) {
  auto self = std::static_pointer_cast<GlitterTube>(shared_from_this());
  std::weak_ptr<GlitterTube> w = self;
  transitions.set("scale", to(self, {{"xScale", out ? 1.075 : 1.1}, {"yScale", out ? 1.05 : 1.1}}, 750, "", [w, out] {
                    if (auto s = w.lock(); s && s->active) s->float_step(!out);
                  }));
}

// ---- paint particles ----

void Table::preload_particles() {
  // Makes the particles ahead of the first stroke. The particles group must exist by now, because
  // make_particle inserts into it.
  smoke_pool.clear();
  sparkle_pool.clear();
  for (int k = 0; k < 100; ++k) smoke_pool.push_back(make_particle(true));
  for (int k = 0; k < 50; ++k) sparkle_pool.push_back(make_particle(false));
}

NodePtr Table::take_particle(bool smoke) {
  auto& pool = smoke ? smoke_pool : sparkle_pool;
  // A large burst may empty the pool; the extra particle joins it when it is returned, so the pool
  // grows to what was needed.
  if (pool.empty()) {
    ++particles_made;
    return make_particle(smoke);
  }
  NodePtr p = pool.front();
  pool.pop_front();
  return p;
}

// A new particle of its kind, invisible, drawn above every layer.
NodePtr Table::make_particle(bool smoke) {
  NodePtr p;
  if (smoke) {
    p = std::make_shared<Image>("images/particles/smoke.png", 55, 50);
  } else {
    // The mandala's own sheet of eight frames (the mini-games keep theirs).
    const Json& sp = table_data().value("sparkle", Json::object());
    p = std::make_shared<engine::display::Sprite>(
        engine::display::ImageSheet::make(std::string(kImages) + utils::text_field(sp, "image"), sp.value("sheet", Json::object())),
        sp.value("sequence", Json::object()));
  }
  p->name = smoke ? "smoke" : "sparkle";
  p->alpha = 0;
  if (particles) particles->insert(p);
  return p;
}

void Table::return_particle(const NodePtr& p, bool smoke) {
  // The particle stays in its group, invisible, and waits for its next use.
  p->alpha = 0;
  (smoke ? smoke_pool : sparkle_pool).push_back(p);
}

// Scatters particles over the cells of the region's map that hold 1. Without either mode they are
// smoke for a brush stroke; both modes use the sparkle sprites, glitter_mode tinted by the
// region's glitter and sparkle_mode white.
void Mandala::draw_particles(int region, bool glitter_mode, bool sparkle_mode) {
  auto t = table.lock();
  const ParticleMap* map = particle_map(id, region);
  if (!t || !map) return;
  const Object& o = def.objects[static_cast<std::size_t>(region - 1)];
  const int cols = static_cast<int>(map->front().size()), rows = static_cast<int>(map->size());
  const double cw = o.width / cols, ch = o.height / rows;
  int count = 0;
  for (const auto& row : *map)
    for (int c : row) count += c == 1;
  // A cell is drawn when a number from 1 to U falls below T, so bursts grow with the root of the
  // area: 100 cells give U = 100 and, at T = 20, about 19 particles; 400 cells give U = 200 and
  // about 38.
  const long long U = static_cast<long long>(std::floor(10 * std::sqrt(count)));
  // Reached when the map has no cell holding 1; a single cell already gives U = 10.
  if (U < 1) return;
  const Entry& e = entry();
  const int color = static_cast<std::size_t>(region) <= e.colors.size() ? e.colors[static_cast<std::size_t>(region - 1)] : kWhite;
  const bool white = color == kWhite;
  const bool smoke = !glitter_mode && !sparkle_mode;
  const int T = smoke ? (white ? 40 : 20) : glitter_mode ? 40 : 15;
  const int G = smoke ? 10 : glitter_mode ? 5 : 3;
  const int s_lo = smoke ? 30 : glitter_mode ? 40 : 60, s_hi = smoke ? 50 : glitter_mode ? 60 : 90;
  std::array<double, 3> tint{1, 1, 1};
  if (smoke) tint = palette_color(color);
  else if (glitter_mode) {
    auto g = e.glitter.find(region);
    tint = glitter_tint(g == e.glitter.end() ? "" : g->second);
  }
  auto blend = engine::display::BlendMode::normal;
  // On a white region the blend stays normal for all three kinds.
  if (!white) blend = smoke ? engine::display::BlendMode::multiply : sparkle_mode ? engine::display::BlendMode::add : blend;
  const auto [cx, cy] = region_centre(region);
  const double scale = x_scale;  // the big mandala is drawn at its own size
  int stagger = 0;
  std::weak_ptr<Mandala> wm = std::static_pointer_cast<Mandala>(shared_from_this());
  std::weak_ptr<Table> wt = t;
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) {
      if ((*map)[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] != 1) continue;
      if (rnd(1, U) >= T) continue;
      NodePtr p = t->take_particle(smoke);
      // Measures from the region's centre to the centre of the cell: with 4 columns 10 wide,
      // column 1 lies at -15 and column 4 at +15.
      const double px = cx + (j - (cols / 2.0 + 0.5)) * cw * scale, py = cy + (i - (rows / 2.0 + 0.5)) * ch * scale;
      // Half a cell, so the random shift keeps the particle around its own cell.
      const long long hx = static_cast<long long>(cw * scale / 2), hy = static_cast<long long>(ch * scale / 2);
      p->x = px + static_cast<double>(rnd(-hx, hx));
      p->y = py + static_cast<double>(rnd(-hy, hy));
      if (!smoke) {
        auto sp = std::static_pointer_cast<engine::display::Sprite>(p);
        sp->set_frame(static_cast<int>(rnd(1, 8)));
        sp->play();
      }
      p->tint = {static_cast<float>(tint[0]), static_cast<float>(tint[1]), static_cast<float>(tint[2]), 1};
      p->blend = blend;
      const double s = static_cast<double>(rnd(s_lo, s_hi)) / 100.0;
      p->x_scale = p->y_scale = 0.75 * s;
      p->rotation = static_cast<double>(rnd(1, 360));
      p->alpha = 0;
      if (p->parent()) p->parent()->to_front(p.get());
      // Counts 1 to G and starts again, and the delay is that number times 1 to 50 ms. Smoke thus
      // starts within 500 ms, glitter within 250 and sparkles within 150.
      stagger = stagger % G + 1;
      const double delay = stagger * static_cast<double>(rnd(1, 50));
      const double tx = smoke ? px + 10 * utils::random_sign() : px, ty = smoke ? py + 10 * utils::random_sign() : py;
      // Growth is set for 1000 ms, but the particle fades in for 250, waits 250 and fades out for
      // 250, so finish cuts the growth short after about 750.
      const tw::TweenId grow = to(p, {{"xScale", s}, {"yScale", s}, {"x", tx}, {"y", ty}}, 1000, "", {}, delay);
      // Shared by the ways a particle can end: fade completed, fade cancelled, mandala destroyed.
      // The first one returns it; a second return would put it into the pool twice and let two
      // bursts use it at once.
      auto done = std::make_shared<bool>(false);
      std::weak_ptr<engine::display::Node> wp = p;
      auto finish = [wp, wt, grow, smoke, done] {
        if (*done) return;
        *done = true;
        lib_object::tweens().cancel(grow);
        auto n = wp.lock();
        auto tb = wt.lock();
        if (n && tb) tb->return_particle(n, smoke);
      };
      tw::Params in(250);
      in.delay = delay;
      in.on_cancel = finish;
      in.on_complete = [wp, finish] {
        auto n = wp.lock();
        if (!n) return;
        tw::Params out(250);
        out.delay = 250;
        out.on_complete = finish;
        out.on_cancel = finish;
        lib_object::tweens().to(n, {{"alpha", 0}}, out);
      };
      lib_object::tweens().to(p, {{"alpha", 1}}, in);
      // The mandala holds its bursts: removing it ends them and its particles go back.
      std::erase_if(in_flight, [](const InFlight& f) { return *f.done; });
      engine::display::Node* node = p.get();
      // Cancelling the particle's tweens may already run finish through on_cancel; the direct call
      // then does nothing.
      in_flight.push_back({done, [node, finish, done] {
                             if (*done) return;
                             lib_object::tweens().cancel_target(node);
                             finish();
                           }});
    }
}

void Mandala::destroy() {
  // The list is moved out before the end functions run, and they run before the base class tears
  // the object down.
  auto flights = std::move(in_flight);
  in_flight.clear();
  for (auto& f : flights) f.end();
  LibObject::destroy();
}

// ---- the scene ----

void Table::destroy() {
  if (destroyed()) return;
  save(false);
  // The mandala goes while the table still exists, so its particles can find their way back to the
  // pools.
  if (mandala) mandala->destroy();
  LibObject::destroy();
}

namespace {

// The undo or clear button: its plain image with the lit one over it; the lit one shows while
// the button is active. Only the beginning of a touch counts, busy or not.
void add_action_button(Table& t, const std::string& key, const std::string& image, const std::string& sound, double x, double y,
                       void (Table::*action)()) {
  const double size = num(sec("buttons"), "size", 40);
  auto b = std::make_shared<Group>();
  b->name = key;
  b->x = x;
  b->y = y;
  auto off = std::make_shared<Image>(std::string(kImages) + image + ".png", size, size);
  auto on = std::make_shared<Image>(std::string(kImages) + image + "_on.png", size, size);
  on->is_visible = false;
  b->insert(off);
  b->insert(on);
  t.layers["interface"]->insert(b);
  t.items[key] = b;
  t.items[key + "_on"] = on;
  std::weak_ptr<Table> wt = std::static_pointer_cast<Table>(t.shared_from_this());
  b->add_touch_listener([wt, key, sound, action](const TouchEvent& e) {
    auto s = wt.lock();
    if (!s) return false;
    if (e.phase != TouchPhase::began) return true;
    // An unlit button answers with the empty sound and still takes the touch.
    if (!s->button_active(key)) {
      sounds::play_sound("button_sound_empty");
      return true;
    }
    ui_effects::BounceParams p;
    p.scales = {0.9, 1.05, 1};
    p.times = {80, 100, 80};
    ui_effects::bounce(s->items[key], p);
    sounds::play_sound(sound);
    ((*s).*action)();
    return true;
  });
}

}  // namespace

SpaMandala::SpaMandala() : SpaScene("spa_mandala") {}

// Steps depend on each other here: the layers come before what is inserted into them, the slot
// before the home button, and the particles group before the pools. Positions from the view's
// edges have the table's own (cx, cy) subtracted, since the table stands there.
lib_object::ObjectPtr SpaMandala::construct() {
  print("New spa mandala");
  auto t = std::make_shared<Table>();
  t->name = "mandala_table";
  *t->state = read_colors();
  // The table stands at the content's middle; what stands by the view's edges is laid out from
  // them and kept there.
  const double cx = lib_dimensions::content_center_x(), cy = lib_dimensions::content_center_y();
  t->x = cx;
  t->y = cy;
  add_named_layers(*t, table_data());
  t->particles = std::make_shared<Group>();
  t->particles->name = "particles";
  // Inserted after the named layers, so the particles are drawn over them.
  t->insert(t->particles);
  const Json& bg = sec("background");
  picture(*t->layers["background"], utils::text_field(bg, "image", "bg.png"), num(bg, "width", 704), num(bg, "height", 360))->name = "bg";
  // Set now, ahead of SpaScene::create, because add_home_button registers the button in
  // scene_object and ties it to the edges there.
  scene_object = t;

  // Home, undo and clear: a row along the top beside a cut-out, else a column down the left.
  const Json& bs = sec("buttons");
  const double gap = num(bs, "gap", 35);
  const bool row = utils::get_safe_width() < lib_dimensions::W();
  const double safe = utils::get_safe_offset();
  double hx = home_button_x() - cx, hy = home_button_y() - cy;
  if (row) {
    hx = lib_dimensions::min_x() - cx + (safe > 10 && lib_dimensions::W() > 480 ? num(bs, "row_left_safe", 15) + safe : num(bs, "row_left", 25));
    hy = lib_dimensions::min_y() - cy + num(bs, "row_top", 25);
  }
  add_home_button(hx, hy, t->layers["interface"]);
  // With the gap of 35, undo and clear stand 35 and 70 to the right of home in the row, or as far
  // below it in the column.
  add_action_button(*t, "undo_button", "button_undo", "rewind_button", hx + (row ? gap : 0), hy + (row ? 0 : gap), &Table::undo);
  add_action_button(*t, "clear_button", "button_trash", "trash_button", hx + (row ? 2 * gap : 0), hy + (row ? 0 : 2 * gap), &Table::clear);

  // The strip of colours stands by the right edge, about the view's middle.
  auto colors = add_colors_menu(*t, lib_dimensions::max_x() - cx - num(sec("colors_menu"), "right_inset", -30),
                                lib_dimensions::center_y() - cy);

  for (const Json& tr : table_data().value("tubes", Json::array())) {
    auto tube = t->new_glitter_tube(utils::text_field(tr, "name"));
    tube->touch_sound = utils::text_field(tr, "sound");
    // From the screen's lower left corner, so that on a narrower screen the fan keeps its
    // distance from the wheel of thumbnails at the left edge.
    tube->x = lib_dimensions::min_x() - cx + num(tr, "left", 135);
    tube->y = lib_dimensions::max_y() - cy + num(tr, "bottom", -46);
    tube->rotation = num(tr, "rotation", -60);
    t->layers["front"]->insert(tube);
    t->tubes[tube->color] = tube;
    t->items[tube->name] = tube;
  }

  const Json& mm = sec("mandala_menu");
  // Centred between its top, below the view's top edge, and the lower edge.
  const double below_top = num(mm, row ? "top_row" : "top_column", row ? 45 : 115);
  // Kept as a function because the edge follower below runs it again. With a view from 0 to 320,
  // cy = 160 and a top of 45, the menu's space runs from -115 to 160 and its middle is 22.5.
  auto menu_y = [below_top, cy] { return (lib_dimensions::min_y() - cy + below_top + lib_dimensions::max_y() - cy) / 2; };
  auto menu = add_mandala_menu(*t, lib_dimensions::min_x() - cx + num(mm, "left", 45), menu_y());
  // What stands by the view's edges stays by them at any shape the window takes (the home
  // button keeps its own place).
  window_edges::Objects edges;
  for (const char* key : {"undo_button", "clear_button"})
    if (auto it = t->items.find(key); it != t->items.end()) edges.moved.push_back(it->second);
  edges.across.push_back(menu);
  edges.across.push_back(colors);
  edges.down_by_middle.push_back(colors);
  for (const auto& [colour, tube] : t->tubes) edges.moved.push_back(tube);
  window_edges::keep(t, std::move(edges));
  window_edges::follow(t, [w = std::weak_ptr<MandalaMenu>(menu), menu_y] {
    if (auto m = w.lock()) m->y = menu_y();
  });

  int chosen = 1;
  const Json& sess = globals().session;
  if (sess.contains("choosen_mandala") && sess["choosen_mandala"].is_number_integer()) chosen = sess["choosen_mandala"].get<int>();
  // A saved choice may name a mandala that the definitions lack; the first one opens then.
  if (chosen < 1 || static_cast<std::size_t>(chosen) > definitions().size()) chosen = 1;
  // Opens the chosen mandala by sending its slide a touch that begins and ends on one spot, as a
  // tap would. The slide's position is turned into content coordinates for it.
  if (auto slide = menu->slide_of(chosen)) {
    TouchEvent e;
    double lx = 0, ly = 0;
    slide->node->parent()->local_to_content(slide->node->x, slide->node->y, lx, ly);
    e.x = e.x_start = lx;
    e.y = e.y_start = ly;
    e.id = -1;  // automatic: no select sound
    for (TouchPhase ph : {TouchPhase::began, TouchPhase::ended}) {
      e.phase = ph;
      slide->node->dispatch_touch(e);
    }
  }
  // Covers a missing slide or a touch that loaded nothing.
  if (!t->mandala) t->load_mandala(chosen);
  // The paper, the drawing and the tools stand still but for what is touched or painted: they
  // are shown from pictures between changes.
  for (const char* l : {"background", "mandala", "front"})
    if (auto it = t->layers.find(l); it != t->layers.end() && it->second) it->second->cached = true;
  t->preload_particles();
  sounds::bgMusic("amb_mandala", 1000);
  return t;
}

void SpaMandala::confirm_extras() {
  // Runs before the scene change, so the colours are written while the table still exists.
  if (auto t = table()) t->save(false);
}

}  // namespace game::spa::mandala

namespace game::spa {
void register_mandala(engine::scene::SceneManager& composer) {
  // A repeated call leaves the first registration in place.
  if (!composer.has_scene("spa_mandala"))
    composer.register_scene("spa_mandala", [] { return std::make_shared<mandala::SpaMandala>(); });
}

}  // namespace game::spa
