#pragma once
// The rooms' module: the values every room prop shares, the furniture catalogue, the room
// particle presets, the image-list preloader, the spider web and the variant picker. The props
// themselves live in props.hpp (furniture), structure.hpp (floor and walls), trash.hpp and
// room.hpp (the room object).
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "game/core/lib_object.hpp"

namespace game::home_lib_inventory {

using Json = nlohmann::json;

// Values computed once per game from the screen, the settings and the tuning table.
struct Shared {
  double screen_left = 0, screen_top = 0, screen_right = 0, screen_bottom = 0;
  double center_x = 0, center_y = 0;
  double visible_width = 0;
  double safe_offset = 0;
  double frame_factor = 0.5;  // 30 / frames per second: the camera's step scale
  bool debug = false;
  std::string font;
  double dirt_time_level_1 = 43200, dirt_time_level_2 = 129600, watch_video_reward = 1;
};
const Shared& shared();
// Reads the screen and the settings again (after the screen changed).
void refresh_shared();

// Asset folders.
inline constexpr const char* kHomeImages = "images/home/";
inline constexpr const char* kInterfaceImages = "images/interface/";
inline constexpr const char* kParticleImages = "images/particles/";

// The module's debug line: "HOME_LIB_INVENTORY (seconds): message", printed in debug builds.
std::string log_line(const std::string& message);
void log(const std::string& message);

// The furniture catalogue (def name -> variant list, or a room def set of lists). A missing or
// broken file is named in one log line and gives an empty catalogue.
const Json& inventory_items();
// The same catalogue, to be changed until the app restarts (developer tools).
Json& mutable_inventory_items();
// The list `def_name` of the room def set `def` when given, else of the catalogue; null when absent.
const Json& def_list(const std::string& def_name, const Json& def = nullptr);
// Row `id` (from 1) of a variant list; null when there is none.
const Json& variant_row(const Json& list, int id);

// The recipe boxes of the kitchen's upper drawers, by dish.
const Json& cooking_boxes_def();

// The image cache that release_assets empties.
Json& image_cache();
void release_assets();

// A random id among the rows of `list` that friend homes may show, else `fallback` (1 when missing).
int pick_def_id(const Json& list, std::optional<int> fallback = std::nullopt);

// ---- room particle presets ----
// Creates (or with "destroy" removes) the named preset's emitters and types: "smell",
// "waterdrops", "toiletpaper", "steam", "steam_2", "fishsplash", "waterdrip", "dust",
// "feather", "notes", "box_diamond", "zzz", "smoke", "potions_eat", "bubbles", "heart",
// "window_snow". Unknown names log and do nothing.
// `parent` is the option "parent": the types' draw group.
void init_particles(const std::string& preset, const Json& p = Json::object(),
                    const engine::display::GroupPtr& parent = nullptr);
// The emitter names a preset's call would make with these options.
std::string preset_emitter(const std::string& preset, const Json& p = Json::object(), std::size_t index = 0);
#define HOME_LIB_INVENTORY_PRESET(name) \
  inline void init_##name##_particles(const Json& p = Json::object(), const engine::display::GroupPtr& parent = nullptr) { \
    init_particles(#name, p, parent);                                                                                 \
  }
HOME_LIB_INVENTORY_PRESET(smell)
HOME_LIB_INVENTORY_PRESET(waterdrops)
HOME_LIB_INVENTORY_PRESET(toiletpaper)
HOME_LIB_INVENTORY_PRESET(steam)
HOME_LIB_INVENTORY_PRESET(steam_2)
HOME_LIB_INVENTORY_PRESET(fishsplash)
HOME_LIB_INVENTORY_PRESET(waterdrip)
HOME_LIB_INVENTORY_PRESET(dust)
HOME_LIB_INVENTORY_PRESET(feather)
HOME_LIB_INVENTORY_PRESET(notes)
HOME_LIB_INVENTORY_PRESET(box_diamond)
HOME_LIB_INVENTORY_PRESET(zzz)
HOME_LIB_INVENTORY_PRESET(smoke)
HOME_LIB_INVENTORY_PRESET(potions_eat)
HOME_LIB_INVENTORY_PRESET(bubbles)
HOME_LIB_INVENTORY_PRESET(heart)
HOME_LIB_INVENTORY_PRESET(window_snow)
#undef HOME_LIB_INVENTORY_PRESET

// ---- preloader ----
// Images from a spec list, in named layers and groups; an entry named "_control" gives its
// fields to the preloader itself.
class Preloader : public lib_object::LibObject {
 public:
  explicit Preloader(Json params);
  bool enabled = false;
  Json fields = Json::object();  // what the "_control" entry gave
  std::function<void(bool on)> on_enable;
  std::function<void(const engine::TouchEvent&)> callback;
  void enable(bool on);
  bool touch(const engine::TouchEvent& e);
};
// params: data (required), x, y, group (a display group), callback.
std::shared_ptr<Preloader> new_preloader(Json params, engine::display::Group* group = nullptr,
                                         std::function<void(const engine::TouchEvent&)> callback = nullptr);

// ---- spider web ----
class Spiderweb : public lib_object::LibObject {
 public:
  std::string kind = "dirt", dirt_type = "spiderweb";
  int id = 1;
  Json row;
  void set_web_scale(double s);
};
// params: pos ("bottom_left", "bottom_right", "top_left", "top_right"), alpha, scale, x, y.
std::shared_ptr<Spiderweb> new_spiderweb(const Json& params, engine::display::Group* group = nullptr);

}  // namespace game::home_lib_inventory
