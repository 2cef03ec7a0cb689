#pragma once
// The wardrobe's rules apart from its display: the twelve categories and the looks key each
// one sets, the merged rows, the display list of a category (rent order, rentable item, pack
// visibility), the draw of the item each category lends for a video, and the costume rules.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace game::shop_wardrobe_rules {

using Json = nlohmann::json;

struct Category {
  std::string name;        // "skins", "eyes", ...
  std::string list;        // its definitions list (named like the category)
  int icon_index = 0;      // the bar icon clothes_<n>_on/off
  std::string looks_key;   // the key of the pet's looks it sets
};
// In bar order; read once from assets/data/shop_wardrobe.json.
const std::vector<Category>& categories();
const Category* category(const std::string& name);
// The ten keys of the looks that hold clothing.
const std::vector<std::string>& clothing_keys();

// Deep copies of a category's rows, each with real_index (its position, from 1) and array_name.
std::vector<Json> merged_rows(const std::string& category);
// A row's array index: its def_id when it has one, else its position.
int array_index(const Json& row, int position);
// Whether the row's pack is on in the setting item_packs (rows without a pack always are).
bool pack_on(const Json& row);

// The display list: entries with array_index, rent-time sort keys, the rentable item first
// (while videos are on), sorted by sort_index, rows of switched-off packs left out unless owned.
std::vector<Json> build_wardrobe_list(const std::string& category);
// The position of a row to lend for a video, or none (see the 10-candidate rule).
std::optional<int> pick_rentable_item(const std::string& category);
// Fills the missing rentable items of every category (and draws the given one anew), only
// while the session's show_video is on.
void refresh_rentable_items(const std::string& category = "");
// The category's rentable position, or none.
std::optional<int> rentable_item(const std::string& category);

// After looks key `key` is set to a worn item: a costume clears the nine other clothing keys;
// any other clothing takes the costume off; fur and eye colours change nothing.
void apply_costume_rule(const std::string& key);
// The preview pet's override for an item of the list: {list: real_index}, with costume 0 when
// a costume is worn and the item is neither a costume nor a fur or eye colour.
Json preview_override(const std::string& list, int real_index);

// What the shop needs of the wardrobe record, one message per fault naming its list and
// position: the fields every row has, a drawing under `art_dir` for each picture, a level of at
// least 1 on every priced row, every costume's pictures, ten rows of one list above level 5
// (so the rent draw's upper group can be reached) and a few rows of the "christmas" pack.
std::vector<std::string> validate_shop_rows(const Json& record, const std::string& art_dir);

// The looks' value of a key (0 when absent).
int looks(const std::string& key);

}  // namespace game::shop_wardrobe_rules
