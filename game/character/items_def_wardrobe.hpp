#pragma once
// The wardrobe record: one list of item rows per look category (fur colours, pupils, clothes,
// hats, ...). An item is named by its category and its list position, counted from 1. Read once
// from assets/data/items_def_wardrobe.json; a missing or broken file leaves every list empty,
// with one log line.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace game::items_def_wardrobe {

struct Item {
  std::string skin;         // the skeleton skin attached while worn
  std::string shower_hair;  // hats: worn in place of the hat while clothes are off
  bool always_on = false;   // worn even while clothes are off
  double locked = 0;        // the pet level from which it is offered
  double price = 0;
  std::string currency = "coins";
  std::string pack;  // content pack; empty: always offered
  bool exclude_friend = false;
  std::string name_array;
  int name_index = 0;
  double sort_index = 0;
  std::optional<int> def_id;
  nlohmann::json row;  // the whole row, for readers of the preview fields
};

// The thirteen categories, in the record's order.
const std::vector<std::string>& categories();
// The list of a category; empty for an unknown one.
const std::vector<Item>& list(const std::string& category);
// The item at a 1-based position, or null.
const Item* item(const std::string& category, int index);
// The same item, to be changed in the loaded record until the app restarts (developer tools).
Item* mutable_item(const std::string& category, int index);
// False when the file could not be read (the lists are then empty).
bool loaded();
// Checks a record against the rules the game relies on: every list present with its size,
// numbers on every row, skin names the skeleton has, a name in the language table, no two
// categories worn together drawing into the same attachment, and, when `drawn` is given, a
// picture for every image a row or its skin names (`drawn` answers for an image path).
// One message per fault.
std::vector<std::string> validate(const nlohmann::json& record, const nlohmann::json& skeleton,
                                  const nlohmann::json& language,
                                  const std::function<bool(const std::string&)>& drawn = nullptr);

}  // namespace game::items_def_wardrobe
