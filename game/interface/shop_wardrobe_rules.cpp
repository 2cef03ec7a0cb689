// The wardrobe's rules: categories, merged rows, display lists, the rentable draw and the
// costume rules, over the wardrobe record, the owned and rented records and the pet's looks.
#include "game/interface/shop_wardrobe_rules.hpp"

#include <algorithm>
#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "game/character/items_def_wardrobe.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"
#include "game/state/store_defs.hpp"

namespace game::shop_wardrobe_rules {
namespace {
engine::log::Logger LOG{"SHOP-WARDROBE"};

// A missing key and a value of another type both give the fallback, so a malformed row sorts,
// prices and unlocks as if the field were 0.
double number(const Json& r, const char* key, double fallback = 0) {
  auto it = r.find(key);
  return it != r.end() && it->is_number() ? it->get<double>() : fallback;
}
// Callers treat both ends as inclusive. With no runtime set the draw is not random: it yields lo,
// so a pick falls on the first candidate.
long long random_int(long long lo, long long hi) {
  auto* rt = game::globals().rt;
  return rt ? rt->random()(lo, hi) : lo;
}
// Picks live in the shared scratch record, keyed by category name. Anything there that is not an
// object is replaced, so callers can index the result directly; even a mere lookup creates the
// table.
Json& rentable_table() {
  Json& scratch = lib_stats::state().scratch;
  if (!scratch.contains("rentable_items") || !scratch["rentable_items"].is_object()) scratch["rentable_items"] = Json::object();
  return scratch["rentable_items"];
}
}  // namespace

// Built once, on the first call, so the kept data must be loaded by then: an empty table would
// stay empty for the rest of the run. Rows without a name are dropped.
const std::vector<Category>& categories() {
  static const std::vector<Category> table = [] {
    std::vector<Category> out;
    const Json& data = store_defs::kept_data("shop_wardrobe", Json::object());
    const Json& rows = data.value("categories", Json::array());
    for (const Json& r : rows.is_array() ? rows : Json::array()) {
      Category c;
      c.name = utils::text_field(r, "name");
      const Json& arrays = r.value("arrays", Json::array());
      // Only the first entry of "arrays" counts; without one the category's own name serves as the
      // list name.
      c.list = arrays.is_array() && !arrays.empty() && arrays[0].is_string() ? arrays[0].get<std::string>() : c.name;
      c.icon_index = int(number(r, "icon_index"));
      c.looks_key = utils::text_field(r, "looks_key", c.name);
      if (!c.name.empty()) out.push_back(c);
    }
    if (out.empty()) LOG("the wardrobe's category table is missing");
    return out;
  }();
  return table;
}

// The pointer leads into the static table and stays valid, since that table never changes after it
// is built.
const Category* category(const std::string& name) {
  for (const auto& c : categories())
    if (c.name == name) return &c;
  return nullptr;
}

const std::vector<std::string>& clothing_keys() {
  static const std::vector<std::string> keys = {"clothes", "bottoms", "hat",  "shoes", "glasses",
                                                "earings", "necklace", "neck", "wings", "costume"};
  return keys;
}

// Returns copies, so display marks added later don't reach the item definitions. An unknown
// category gives no rows.
std::vector<Json> merged_rows(const std::string& name) {
  std::vector<Json> rows;
  const Category* c = category(name);
  if (!c) return rows;
  int p = 0;
  for (const auto& item : items_def_wardrobe::list(c->list)) {
    // A malformed entry becomes an empty row instead of being skipped; otherwise each later
    // real_index would shift by one.
    Json row = item.row.is_object() ? item.row : Json::object();
    row["real_index"] = ++p;
    row["array_name"] = c->list;
    rows.push_back(row);
  }
  return rows;
}

int array_index(const Json& row, int position) {
  auto it = row.find("def_id");
  return it != row.end() && it->is_number_integer() ? it->get<int>() : position;
}

// A row without a pack is always on. A named pack needs an explicit true in the settings; a
// missing or non-boolean switch counts as off.
bool pack_on(const Json& row) {
  const std::string pack = utils::text_field(row, "pack");
  if (pack.empty()) return true;
  const Json& packs = game::globals().zerilo_settings.value("item_packs", Json::object());
  auto it = packs.find(pack);
  return it != packs.end() && it->is_boolean() && it->get<bool>();
}

std::vector<Json> build_wardrobe_list(const std::string& name) {
  std::vector<Json> list = merged_rows(name);
  const double now = lib_stats::now();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const int p = int(i) + 1;
    list[i]["array_index"] = array_index(list[i], p);
    // Rentals are looked up by the 1-based list position, not by array_index.
    const double end = lib_stats::rented_item_end_time("wardrobe", name, p);
    // A rental with 3600 seconds left gets -3600, which puts it ahead of rows with a sort_index of
    // 0 or more; more time left means further forward.
    if (end > 0) list[i]["sort_index"] = now - end;
  }
  if (utils::is_true(game::globals().session, "show_video")) {
    refresh_rentable_items();
    // The pick is a position in the unsorted list, so it has to be marked before the sort and the
    // removal below. The range check guards against a pick beyond the list's end.
    if (auto r = rentable_item(name); r && *r >= 1 && *r <= int(list.size())) {
      Json& row = list[std::size_t(*r - 1)];
      row["rentable"] = true;
      // With the default 12 hours this is -43201, one below the -43200 of a fresh full-length
      // rental, so the offered row comes first.
      row["sort_index"] = -(constants::num("clothes_rent_duration", 12) * 3600) - 1;
    }
  }
  // Stable, so rows with equal sort_index keep their order from the definitions.
  std::stable_sort(list.begin(), list.end(),
                   [](const Json& a, const Json& b) { return number(a, "sort_index") < number(b, "sort_index"); });
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const Json& e) {
                              // A row of a switched-off pack stays visible to a player who owns
                              // it.
                              return !pack_on(e) && !lib_stats::is_item_owned("wardrobe", name, e.value("array_index", 0));
                            }),
             list.end());
  return list;
}

// Draws a 1-based position among rows that are neither owned nor rented, have a price and belong
// to an active pack. Nothing is stored here; refresh_rentable_items does that.
std::optional<int> pick_rentable_item(const std::string& name) {
  const Category* c = category(name);
  if (!c) return std::nullopt;
  const auto& rows = items_def_wardrobe::list(c->list);
  if (rows.empty()) return std::nullopt;
  const double level = lib_stats::stat("level", true);
  std::vector<int> upper, lower;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int p = int(i) + 1;
    const Json& row = rows[i].row;
    if (lib_stats::is_item_owned("wardrobe", name, p) || lib_stats::is_item_rented("wardrobe", name, p)) continue;
    if (number(row, "price") == 0 || !pack_on(row)) continue;
    (number(row, "locked") > level ? upper : lower).push_back(p);
  }
  const std::size_t u = upper.size(), all = u + lower.size();
  if (all == 0) return std::nullopt;
  // With ten or more candidates above the player's level, the lower ones are left out of the draw.
  if (u >= 10) return upper[std::size_t(random_int(1, (long long)u) - 1)];
  const std::size_t r = std::size_t(random_int(1, (long long)all));
  // One draw covers both groups laid end to end. With 3 upper and 5 lower rows, r = 5 gives
  // lower[5 - 3 - 1], the second lower row.
  return r <= u ? upper[r - 1] : lower[r - u - 1];
}

void refresh_rentable_items(const std::string& name) {
  Json& table = rentable_table();
  if (!utils::is_true(game::globals().session, "show_video")) return;
  for (const auto& c : categories()) {
    // An existing pick is kept, so offers don't change each time a list is built; only the named
    // category is drawn again.
    if (table.contains(c.name) && table[c.name].is_number_integer() && c.name != name) continue;
    if (auto p = pick_rentable_item(c.name)) table[c.name] = *p;
    else table.erase(c.name);
  }
}

std::optional<int> rentable_item(const std::string& name) {
  const Json& table = rentable_table();
  auto it = table.find(name);
  if (it == table.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<int>();
}

// A missing or non-numeric look reads as 0, the value the costume rules use for nothing worn.
int looks(const std::string& key) {
  const Json* v = lib_stats::get_character_data(key);
  return v && v->is_number() ? int(v->get<double>()) : 0;
}

// A costume and separate clothes exclude each other: choosing a costume zeroes the other clothing
// keys, choosing a garment zeroes the costume. The chosen key itself isn't written here.
void apply_costume_rule(const std::string& key) {
  if (key == "color" || key == "eyes_color" || key == "eyelashes") return;
  if (key == "costume") {
    for (const auto& k : clothing_keys())
      if (k != "costume") lib_stats::set_character_data(k, 0);
  } else if (looks("costume") != 0) {
    lib_stats::set_character_data("costume", 0);
  }
}

// Applies the same exclusion to a preview without touching the stored looks. With costume 3 worn,
// hat 5 gives {"hat": 5, "costume": 0}.
Json preview_override(const std::string& list, int real_index) {
  Json o = {{list, real_index}};
  if (list != "costume" && list != "skins" && list != "eyes" && looks("costume") != 0) o["costume"] = 0;
  return o;
}

// Collects every problem instead of stopping at the first; an empty result means the record
// passed. Only a record that is no object ends the check early.
std::vector<std::string> validate_shop_rows(const Json& record, const std::string& art_dir) {
  std::vector<std::string> out;
  if (!record.is_object()) return {"the wardrobe record is not an object"};
  auto drawn = [&](const std::string& img) { return std::filesystem::exists(art_dir + "/" + img + ".svg"); };
  bool ten_above = false;
  int christmas = 0;
  for (const auto& c : categories()) {
    const Json& rows = record.value(c.list, Json());
    if (!rows.is_array()) {
      out.push_back(c.list + ": missing");
      continue;
    }
    // The count restarts for each list, so the ten rows above level 5 must sit in a single list,
    // while christmas rows add up across lists.
    int pos = 0, above = 0;
    for (const Json& r : rows) {
      const std::string where = c.list + " " + std::to_string(++pos);
      if (!r.is_object()) {
        out.push_back(where + ": not a row");
        continue;
      }
      for (const char* k : {"w", "h", "price", "locked", "sort_index", "name_index"})
        if (!r.contains(k) || !r[k].is_number()) out.push_back(where + ": " + k + " is not a number");
      for (const char* k : {"img", "name_array"})
        if (utils::text_field(r, k).empty()) out.push_back(where + ": no " + k);
      if (number(r, "price") > 0 && number(r, "locked") < 1) out.push_back(where + ": priced but locked below 1 (counts as free)");
      above += number(r, "locked") > 5;
      christmas += utils::text_field(r, "pack") == "christmas";
      std::vector<std::string> pictures;
      for (const char* k : {"img", "sleeve", "mid", "mid2", "bot", "bot2", "boot", "back", "img2"})
        if (!utils::text_field(r, k).empty()) pictures.push_back(utils::text_field(r, k));
      const Json& images = r.value("images", Json());
      if (c.name == "costume" && (!images.is_array() || images.empty())) out.push_back(where + ": a costume lists no images");
      // An image entry without "img" adds an empty name on purpose, which the loop below reports
      // as a missing drawing.
      for (const Json& im : images.is_array() ? images : Json::array()) pictures.push_back(utils::text_field(im, "img"));
      for (const auto& pic : pictures)
        if (pic.empty() || !drawn(pic)) out.push_back(where + ": no drawing of \"" + pic + "\"");
    }
    ten_above = ten_above || above >= 10;
  }
  if (!ten_above) out.push_back("no list has ten rows above level 5");
  if (christmas < 2) out.push_back("fewer than two rows of the christmas pack");
  return out;
}

}  // namespace game::shop_wardrobe_rules
