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

namespace engine::native {
class Http;
}
namespace game::lib_object {
class LibObject;
}

namespace game::lib_crosspromo_icon {

// The cross-promotion button the HUD places: it takes its own touches (a release inside
// opens the carousel) and shows itself only while the setting `show_crosspromo_icon` is not
// false; the HUD only positions it.
std::shared_ptr<game::lib_object::LibObject> new_crosspromo_button();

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
// Opens the carousel at a store id (or none); closing it tells the banner policy.
void new_crosspromo(const std::optional<std::string>& sku);
void close_crosspromo();
// The store ids the view was opened at, in order ("" for none).
const std::vector<std::string>& opened();
// Gives the module its data (tests, or a fresh download).
void set_games_data(const nlohmann::json& data);

}  // namespace game::lib_crosspromo_icon
