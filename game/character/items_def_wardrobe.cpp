/*
 * Reads the wardrobe table into typed rows once and hands out lists and single items from that one
 * copy, which lives in the globals' module store. The lookups go through record(), so whichever is
 * called first triggers the read, and a change made through mutable_item shows up in list and item
 * afterwards. validate stands apart: it takes raw JSON documents, checks them against fixed list
 * sizes and against each other, and returns the faults as text without touching the loaded copy.
 */
#include "game/character/items_def_wardrobe.hpp"

#include <set>

#include "engine/core/log.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"

namespace game::items_def_wardrobe {
namespace {
const engine::log::Logger k_log{"ITEMS_DEF_WARDROBE"};
using Json = nlohmann::json;

// `read` marks that loading was tried and `ok` that the file held a JSON object, so a failed read
// differs from one not yet made.
struct Record {
  bool read = false;
  bool ok = false;
  std::map<std::string, std::vector<Item>> lists;
};

// Missing keys take the defaults given here; def_id stays empty unless the row holds an integer,
// so a value such as 3.0 does not set it.
Item to_item(const Json& r) {
  Item it;
  it.row = r;
  it.skin = r.value("skin", "");
  it.shower_hair = r.value("shower_hair", "");
  it.always_on = r.value("always_on", false);
  it.locked = r.value("locked", 0.0);
  it.price = r.value("price", 0.0);
  it.currency = r.value("currency", "coins");
  it.pack = r.value("pack", "");
  it.exclude_friend = r.value("exclude_friend", false);
  it.name_array = r.value("name_array", "");
  it.name_index = r.value("name_index", 0);
  it.sort_index = r.value("sort_index", 0.0);
  if (r.contains("def_id") && r["def_id"].is_number_integer()) it.def_id = r["def_id"].get<int>();
  return it;
}

Record& record() {
  Record& rec = globals().module<Record>();
  if (rec.read) return rec;
  // Set before the load, so a missing or broken file is tried and logged once, not on every
  // lookup.
  rec.read = true;
  auto doc = utils::loadTable("data/items_def_wardrobe.json", utils::Base::resource);
  if (!doc || !doc->is_object()) {
    k_log.always("data/items_def_wardrobe.json is missing or does not parse; no wardrobe items");
    return rec;
  }
  rec.ok = true;
  // Known categories alone are copied, and entries that are not objects are dropped, so positions
  // count the rows kept: of a row, a number and a row, the last becomes item 2.
  for (const auto& c : categories()) {
    auto it = doc->find(c);
    if (it == doc->end() || !it->is_array()) continue;
    for (const auto& r : *it)
      if (r.is_object()) rec.lists[c].push_back(to_item(r));
  }
  return rec;
}

// The sizes the skeleton's skins give each list.
const std::map<std::string, std::size_t>& sizes() {
  // A std::map walks its keys alphabetically, so validate goes through bottoms, clothes, costume
  // and so on, not in the order of categories().
  static const std::map<std::string, std::size_t> s = {
      {"skins", 11}, {"eyes", 9},     {"clothes", 67}, {"hats", 130},  {"glasses", 30},
      {"shoes", 32}, {"neck", 4},     {"necklace", 13}, {"earings", 8}, {"wings", 4},
      {"bottoms", 22}, {"costume", 36}, {"eyelashes", 1}};
  return s;
}
}  // namespace

const std::vector<std::string>& categories() {
  static const std::vector<std::string> c = {"skins",   "eyes",    "clothes", "bottoms", "hats",
                                             "neck",    "shoes",   "glasses", "earings", "necklace",
                                             "wings",   "costume", "eyelashes"};
  return c;
}

const std::vector<Item>& list(const std::string& category) {
  // An unknown category shares this one empty list, so the returned reference stays valid and the
  // lookup adds no key to the map.
  static const std::vector<Item> none;
  auto& l = record().lists;
  auto it = l.find(category);
  return it == l.end() ? none : it->second;
}

const Item* item(const std::string& category, int index) {
  const auto& l = list(category);
  // With 11 rows, 1 to 11 are accepted and become vector positions 0 to 10; 0 and 12 give null.
  if (index < 1 || index > int(l.size())) return nullptr;
  return &l[std::size_t(index - 1)];
}

// The pointer reaches into the loaded vector, which is not resized after the read. Changing a
// field such as price leaves the copy in `row` as it was.
Item* mutable_item(const std::string& category, int index) {
  auto& l = record().lists;
  auto it = l.find(category);
  if (it == l.end() || index < 1 || index > int(it->second.size())) return nullptr;
  return &it->second[std::size_t(index - 1)];
}

// Asking triggers the read if it has not happened yet.
bool loaded() { return record().ok; }

namespace {
// The attachments of a skin as "slot/name", and the images they draw.
void skin_entries(const Json& skeleton, const std::string& skin, std::set<std::string>& keys, std::set<std::string>& images) {
  if (!skeleton.contains("skins") || !skeleton["skins"].is_object()) return;
  auto it = skeleton["skins"].find(skin);
  if (it == skeleton["skins"].end() || !it->is_object()) return;
  for (auto& [slot, entries] : it->items()) {
    if (!entries.is_object()) continue;
    for (auto& [name, a] : entries.items()) {
      keys.insert(slot + "/" + name);
      // An attachment may name its image itself; without a text `name` the attachment's own key
      // serves as the image name.
      images.insert(a.is_object() && a.contains("name") && a["name"].is_string() ? a["name"].get<std::string>() : name);
    }
  }
}

// The categories a pet wears at the same time, each in attachments of its own.
bool worn_together(const std::string& cat) { return cat != "skins" && cat != "eyes" && cat != "costume"; }

}  // namespace

std::vector<std::string> validate(const Json& rec, const Json& skeleton, const Json& language,
                                  const std::function<bool(const std::string&)>& drawn) {
  std::vector<std::string> out;
  std::set<std::string> skins;
  std::map<std::string, std::string> owner;  // "slot/name" -> the worn-together category drawing into it
  std::set<std::string> clashes;
  if (skeleton.contains("skins") && skeleton["skins"].is_object())
    for (auto& [k, v] : skeleton["skins"].items()) skins.insert(k);
  if (!rec.is_object()) return {"the record is not an object"};
  for (const auto& [cat, size] : sizes()) {
    auto it = rec.find(cat);
    if (it == rec.end() || !it->is_array()) {
      out.push_back(cat + ": missing");
      continue;
    }
    // A wrong count is reported, yet the rows present are still checked.
    if (it->size() != size) out.push_back(cat + ": " + std::to_string(it->size()) + " rows, want " + std::to_string(size));
    int pos = 0;
    for (const auto& r : *it) {
      const std::string where = cat + " " + std::to_string(++pos);
      if (!r.is_object()) {
        out.push_back(where + ": not a row");
        continue;
      }
      for (const char* k : {"locked", "sort_index", "price", "name_index"})
        if (!r.contains(k) || !r[k].is_number()) out.push_back(where + ": " + k + " is not a number");
      if (r.contains("currency") && r["currency"] != "coins" && r["currency"] != "diamonds")
        out.push_back(where + ": unknown currency");
      const bool needs_skin = cat != "skins" && cat != "eyes";
      std::vector<std::string> worn_skins;
      if (needs_skin) {
        const std::string s = r.value("skin", "");
        if (!skins.count(s)) out.push_back(where + ": skin \"" + s + "\" is no skin of the skeleton");
        else worn_skins.push_back(s);
      }
      if (r.contains("shower_hair") && !skins.count(r.value("shower_hair", "")))
        out.push_back(where + ": shower_hair is no skin of the skeleton");
      else if (r.contains("shower_hair"))
        worn_skins.push_back(r.value("shower_hair", ""));
      std::set<std::string> keys, images;
      for (const auto& s : worn_skins) skin_entries(skeleton, s, keys, images);
      if (worn_together(cat))
        for (const auto& k : keys) {
          // emplace keeps the first owner. If bottoms already holds an attachment that clothes
          // also uses, the insert fails, the pair "bottoms/clothes" is noted and one message goes
          // out; further clashes of that pair stay quiet.
          auto [at, fresh] = owner.emplace(k, cat);
          if (!fresh && at->second != cat && clashes.insert(at->second + "/" + cat).second)
            out.push_back(where + ": draws into " + k + " as " + at->second + " does, so one hides the other");
        }
      if (drawn) {
        for (const auto& i : images)
          if (!drawn("images/tolvy_spine/" + i + ".png")) out.push_back(where + ": no drawing of " + i);
        std::vector<std::string> pictures;
        for (const char* k : {"img", "img2", "sleeve", "mid", "mid2", "bot", "bot2", "boot", "back"})
          if (r.contains(k) && r[k].is_string()) pictures.push_back(r[k]);
        if (r.contains("images") && r["images"].is_array())
          for (const auto& e : r["images"])
            if (e.is_object() && e.contains("img") && e["img"].is_string()) pictures.push_back(e["img"]);
        for (const auto& p : pictures)
          if (!drawn("images/shop/wardrobe/" + p + ".png")) out.push_back(where + ": no shop picture " + p);
      }
      if (r.contains("always_on") && cat != "costume" && cat != "hats" && cat != "earings")
        out.push_back(where + ": always_on outside costume, hats and earings");
      const std::string arr = r.value("name_array", "");
      const int ni = r.value("name_index", 0);
      const Json* texts = language.contains(arr) ? &language[arr] : nullptr;
      // name_index counts from 1: with 5 entries, 5 reads position 4, while 0 or 6 leaves `entry`
      // null and is reported.
      const Json* entry = texts && texts->is_array() && ni >= 1 && ni <= int(texts->size()) ? &(*texts)[std::size_t(ni - 1)] : nullptr;
      if (!entry || !entry->is_object() || !entry->value("text", Json()).is_string())
        out.push_back(where + ": no name in the table (" + arr + " " + std::to_string(ni) + ")");
    }
  }
  return out;
}

}  // namespace game::items_def_wardrobe
