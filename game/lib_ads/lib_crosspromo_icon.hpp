#pragma once
// Cross-promotion of the maker's other games. Their data comes from the cross-promotion
// service (setting `crosspromo_host`; none: only what is cached), kept as
// "crosspromo_icon.json" with its pictures in "crosspromo/" under plain picture names; the
// data is given out once every picture is on disk. Opening the view is recorded and sets
// the key-blocking flag while it is open.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input.hpp"
#include "game/core/lib_object.hpp"

namespace engine::native {
class Http;
}

namespace game::lib_crosspromo_icon {

// The icon button the HUD places ("button_crosspromo"): it shows one promoted game's icon at a
// time and moves on after that game's `display_time`; a tap opens the carousel at the game
// shown. It stays hidden until the data and pictures are ready and the settings allow it.
class IconButton : public game::lib_object::LibObject {
 public:
  explicit IconButton(double icon_scale);
  bool enabled = true;
  double icon_scale = 1;
  int icon_id = 0;  // 1-based index of the icon shown
  bool icons_loaded = false, reload_on_icon_change = false, can_be_visible = false;
  void load_icons();
  void change_crosspromo_icon();
  void show(bool no_bounce);
  void show_crosspromo_icon(const nlohmann::json& e);
  void remote_config_event(const nlohmann::json& e);
  bool touch(engine::display::Node& icon, const engine::TouchEvent& e);
  std::vector<std::uint64_t> listeners;
};
std::shared_ptr<IconButton> new_crosspromo_button(const nlohmann::json& params = nullptr);

// The full-screen carousel: one page per promoted game, paged by drags, flicks and arrows,
// each page with a pulsing download button behind the parental gate.
class Carousel : public game::lib_object::LibObject {
 public:
  Carousel();
  std::optional<bool> enabled;  // unset until the fade-in ends
  bool arrows_disabled = false;
  double start_time = 0;
  nlohmann::json data;  // the games data as it stood at opening
  std::vector<std::shared_ptr<game::lib_object::LibObject>> pages;
  std::shared_ptr<engine::display::Group> middle;
  double page_width = 0;
  // The page nearest the centre (1-based) and the side it leans to; 0 without pages.
  std::pair<int, std::string> get_middle_creative() const;
  void fix_middles_neighbours(std::optional<int> index = {}, std::optional<std::string> side = {}, std::optional<double> x = {});
  void set_dot(int k);
  bool touch(const engine::TouchEvent& e);
  bool arrow_touch(int direction, const engine::TouchEvent& e, bool swipe);
  bool key(const engine::KeyEvent& e);
  void fade_out();
  // Lays the carousel out for the screen as it is: when it opens and whenever the window takes
  // another shape.
  void lay_out();
  bool input_on() const { return enabled.value_or(false); }

 private:
  friend std::shared_ptr<Carousel> new_crosspromo(const std::optional<std::string>& sku);
  void turn(int direction);
  double last_x_ = 0, start_x_ = 0, start_y_ = 0;
  bool dragging_ = false;
  std::uint64_t key_listener_ = 0;
};

bool initialized();
// Reloads what is on disk; the first call of a run also asks the service (a first load, or
// a refresh once a day) and fetches missing pictures.
void init();
bool all_data_ready();
bool check_images_downloaded();
void download_images();
void download_creatives_data(bool refresh);
void show_icon(bool no_bounce);
// The HTTP client of the requests (default: the game's own).
void set_http(engine::native::Http* http);
// The live data record; its list `assets_data` holds entries with `app_sku`.
const nlohmann::json& get_games_data();
// Opens the carousel at a store id (or at its first page); closing it tells the banner policy.
std::shared_ptr<Carousel> new_crosspromo(const std::optional<std::string>& sku);
// Destroys the carousel the icon button opened, at once.
void destroy();
// The icon button now alive and the carousel it opened, when there are.
std::shared_ptr<IconButton> crosspromo_button_obj();
std::shared_ptr<Carousel> crosspromo_obj();
// The store ids the view was opened at, in order ("" for none).
const std::vector<std::string>& opened();
// Gives the module its data (tests, or a fresh download).
void set_games_data(const nlohmann::json& data);

}  // namespace game::lib_crosspromo_icon
