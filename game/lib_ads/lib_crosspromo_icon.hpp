#pragma once
// Cross-promotion of the maker's other games. The data of the games comes from a cached
// file in the documents folder ("crosspromo_icon.json"); without it there is nothing to
// promote. Opening the view is recorded and sets the key-blocking flag while it is open.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace game::lib_object {
class LibObject;
}

namespace game::lib_crosspromo_icon {

// The cross-promotion button the HUD places: it takes its own touches (a release inside
// opens the carousel) and shows itself only while the setting `show_crosspromo_icon` is not
// false; the HUD only positions it.
std::shared_ptr<game::lib_object::LibObject> new_crosspromo_button();

bool initialized();
void init();
bool all_data_ready();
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
