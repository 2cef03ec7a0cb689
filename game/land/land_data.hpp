#pragma once
// The land's data tables, read once: the map layout (entries and control sections), the
// map-object templates, the house looks, the clouds, the night tints, the ambience regions and
// the shared constants, with the per-frame speeds rescaled to the frame rate.
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace game::land {

using Json = nlohmann::json;

// A test of the pet that a control section may carry.
struct Condition {
  std::optional<double> y_above, y_below;  // the pet's y lies strictly above / below
  bool no_wc = false;                      // no urgent toilet need
  bool no_disease = false;                 // no disease
  bool empty() const { return !y_above && !y_below && !no_wc && !no_disease; }
};

// One record of the layout: a map entry or (name "_CONTROL_") a control section. `x` is the
// world position the world computes; the layout itself leaves it 0.
struct Record {
  std::string name, id;
  double x_offset = 0, y_offset = 0, x = 0;
  bool y_at_screen_bottom = false;  // the y offset that puts the anchor on the screen's bottom
  std::string layer;                // empty: "map_objects"
  std::optional<double> spawn_offset, speed_factor, scale, scale_x;
  std::string tag, kind, value, state;
  bool editable = false, preload = false;
  Json properties, looks, action;
  // Control sections.
  double x_start = 0, x_end = 0;
  std::optional<Condition> condition;
  double section_y_offset = 0;
  std::optional<double> change_dist;
  std::string linked_obj_idx;
  std::string idx;  // the item a manual section belongs to
  bool is_control() const { return name == "_CONTROL_"; }
};

struct Constants {
  double land_line = 340, strip_height = 106, strip_top = 234, screen_bottom_offset = 86;
  double cloud_height_reference = 270;
  double walk_speed = 2, run_speed = 5, sail_speed = 3, swim_speed = 1.5, spin_factor = 12, camera_speed = 5;
  double cloud_margin = 150, spawn_margin = 150, world_tail = 290, land_pet_scale = 0.8;
  int max_flying_birds_default = 3, max_grounded_birds_default = 2;
};

struct AmbientRegion {
  std::string day, night;
  std::vector<std::string> day_effects, night_effects;
};

struct Tables {
  std::vector<Record> layout;
  std::map<std::string, Json> templates;  // id -> list of parts
  std::vector<Json> house_looks;          // 1-based look n at [n - 1]
  std::vector<Json> low_clouds, high_clouds;
  int low_count = 3, high_count = 5;
  Json night_tint = Json::array({131, 89, 255, 51});
  Json night_tint_opaque = Json::array({131, 89, 255});
  std::map<std::string, AmbientRegion> ambient_regions;
  Constants constants;  // rescaled for `fps`
  int fps = 30;
};

// The tables for the game's frame rate (read once a run, rescaled for the first rate asked).
const Tables& tables();
// Reads the three files of a folder ("land/" under the data tables) for the given frame rate.
Tables read_tables(const Json& layout, const Json& templates, const Json& land, int fps, bool debug);
Record read_record(const Json& row);

// The ids the world builds without a template.
bool built_without_template(const std::string& id);

}  // namespace game::land
