#pragma once
// The mandala table, "spa_mandala": a colouring book. A mandala menu on the left picks the
// mandala, a colours menu of 30 brushes on the right and three glitter tubes pick the tool, a
// touch on a region fills it; undo and clear take changes back. Every mandala's colours live in
// the documents file "spa_mandala_colors", which the reception's corner shows too. The mandala
// set is assets/data/spa/mandalas.json with its particle maps (tools/art/mandala_art.py makes
// both with the art); the scene's numbers are assets/data/spa/mandala.json.
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/shapes.hpp"
#include "game/spa/spa_frame.hpp"

namespace game::spa::mandala {

inline constexpr const char* kColorsFile = "spa_mandala_colors";
inline constexpr const char* kImages = "images/spa/mandala/";
inline constexpr int kWhite = 30;    // unpainted
inline constexpr int kPalette = 30;  // colours 1 to 30

// ---- the mandala set ----

struct Object {
  std::string name, file;
  double x = 0, y = 0, width = 0, height = 0, rotation = 0;
  bool is_lines() const { return name == "stroke"; }
};
struct Definition {
  std::vector<Object> objects;  // regions 1 to n - 1, the line art last
  int region_count() const { return objects.empty() ? 0 : static_cast<int>(objects.size()) - 1; }
};
// The definitions by id from 1 (element id - 1); empty when the file is missing.
const std::vector<Definition>& definitions();
// Rows of cells, 1 where a particle may start; none for a region without a map.
using ParticleMap = std::vector<std::vector<int>>;
const ParticleMap* particle_map(int id, int region);
// A palette colour, components 0 to 1; white for an id outside the palette.
std::array<double, 3> palette_color(int id);

// ---- the colour state and its file ----

struct Entry {
  std::vector<int> colors;                // region r at r - 1
  std::map<int, std::string> glitter;     // region -> glitter name
};
using ColorState = std::vector<Entry>;    // mandala id at id - 1
// A stored "glitter": an object keyed by region numbers, or an array whose element n is
// region n's name or null; keys by their numeric value; anything else is no glitter.
std::map<int, std::string> glitter_of(const Json& stored);
// The file's state completed for every definition (missing mandalas appended unpainted).
ColorState read_colors();
Json colors_json(const ColorState& state);
bool write_colors(const ColorState& state);

// The glitter overlay's fill: the pattern of the glitter name repeating every 64 units at a
// random offset and turn, or white at alpha 0 without a name. Shared with the reception's corner.
void fill_glitter(engine::display::Shape& overlay, const std::string& name);
void fill_color(engine::display::Shape& region, int id);

// ---- the scene ----

class Table;

// The undo record of one region: its previous colour, when the change replaced it, and its
// previous glitter (none: no glitter).
struct UndoRecord {
  int region = 0;
  std::optional<int> color;
  std::string glitter;
};
// One entry of the undo stack: a paint's one record, or a clear's list.
struct UndoEntry {
  std::vector<UndoRecord> records;
  bool is_clear = false;
};

// The selected tool: a palette colour, or a glitter when `glitter` is set.
struct Tool {
  int color = 5;
  std::string glitter;
  bool operator==(const Tool& o) const { return color == o.color && glitter == o.glitter; }
};

class Mandala : public lib_object::LibObject {
 public:
  int id = 0;
  bool thumbnail = false;
  Definition def;
  std::shared_ptr<ColorState> state;
  std::optional<long long> last_sound_id;
  std::weak_ptr<Table> table;
  Entry& entry() { return (*state)[static_cast<std::size_t>(id - 1)]; }
  void set_color(int region, int color);
  void set_glitter(int region, const std::string& name);
  bool is_colored();
  // The paint burst over a region: colour mode with neither flag.
  void draw_particles(int region, bool glitter_mode, bool sparkle_mode);
  // The region's centre in the table's coordinates.
  std::pair<double, double> region_centre(int region) const;
  void destroy() override;
  // The particles of its bursts still in flight, each with the end that sends it back.
  struct InFlight {
    std::shared_ptr<bool> done;
    std::function<void()> end;
  };
  std::vector<InFlight> in_flight;
};

class GlitterTube : public lib_object::LibObject {
 public:
  std::string color, touch_sound;
  bool active = false;
  std::weak_ptr<Table> table;
  void activate(bool on);
  void float_step(bool out);
};

// A slide of the mandala menu or a brush of the colours menu.
struct Slide {
  std::shared_ptr<engine::display::Group> node;
  int id = 0, index = 0, touch_index = 0;
  double shown_y = 0, y = 0;
};

class Menu : public lib_object::LibObject {
 public:
  std::weak_ptr<Table> table;
  std::vector<std::shared_ptr<Slide>> slides;  // layout order
  std::shared_ptr<Slide> target;               // the glide target
  std::uint64_t glide_frame = 0;
  void stop_glide();
  void start_glide(const std::shared_ptr<Slide>& s);
  void destroy() override;
};

class MandalaMenu : public Menu {
 public:
  void layout(const Slide* ref, double o);
  std::shared_ptr<Slide> slide_of(int id) const;
  void glide_step();
};

class ColorsMenu : public Menu {
 public:
  std::vector<std::pair<double, double>> samples;  // time, y
  void rescale_items(const Slide* ref, double o);
  std::shared_ptr<Slide> brush_of(int id) const;
  void glide_step();
};

class Table : public lib_object::LibObject {
 public:
  std::shared_ptr<ColorState> state = std::make_shared<ColorState>();
  Tool tool;
  std::vector<UndoEntry> undo_stack;
  bool changed = false;
  bool is_busy = false;
  std::shared_ptr<Mandala> mandala;
  std::shared_ptr<MandalaMenu> mandalas_menu;
  std::shared_ptr<ColorsMenu> colors_menu;
  std::map<std::string, std::shared_ptr<GlitterTube>> tubes;
  std::shared_ptr<engine::display::Group> particles;
  std::deque<engine::display::NodePtr> smoke_pool, sparkle_pool;
  int particles_made = 0;  // particles made because a pool ran dry

  void load_mandala(std::optional<int> id = std::nullopt);
  void undo();
  void clear();
  bool save(bool force);
  std::shared_ptr<Mandala> new_mandala(int id, bool thumbnail);
  std::shared_ptr<GlitterTube> new_glitter_tube(const std::string& name);
  void select_tool(const Tool& t);
  void paint(int region);
  void preload_particles();
  // The mandala's thumbnail in the mandala menu.
  std::shared_ptr<Mandala> thumbnail(int id) const;
  // Sets the undo and clear buttons active or not.
  void set_buttons(bool undo_on, bool clear_on);
  bool button_active(const std::string& key) const;
  // The first idle particle of its pool, or a new one when the pool is dry.
  engine::display::NodePtr take_particle(bool smoke);
  engine::display::NodePtr make_particle(bool smoke);
  void return_particle(const engine::display::NodePtr& p, bool smoke);
  void destroy() override;
};

class SpaMandala : public SpaScene {
 public:
  SpaMandala();
  std::shared_ptr<Table> table() const { return std::dynamic_pointer_cast<Table>(scene_object); }

 protected:
  lib_object::ObjectPtr construct() override;
  void confirm_extras() override;
};

// How many brushes a flick of the colours strip carries the glide, by its speed in units per
// ms (positive upward); 0 for a release of at most 0.1.
long long flick_steps(double v);

// The two menus (spa_mandala_menus.cpp).
std::shared_ptr<MandalaMenu> add_mandala_menu(Table& t, double x, double y);
std::shared_ptr<ColorsMenu> add_colors_menu(Table& t, double x, double y);

}  // namespace game::spa::mandala

namespace game::spa {
void register_mandala(engine::scene::SceneManager& composer);
}
