// Every look the game puts on a pet names items the wardrobe holds: the looks written in the
// data tables (the disco's DJ and guard, the hospital's staff, the spa's receptionist, the new
// pet's own), the land's named characters and the friends' generated looks. A look that names
// an item the table lacks draws nothing there, so the figure appears half dressed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/native/paths.hpp"
#include "game/app/app_test_support.hpp"
#include "game/character/items_def_wardrobe.hpp"
#include "game/land/objects/land_character.hpp"
#include "game/rooms/friend_visits.hpp"

namespace game {
namespace {

using Json = nlohmann::json;

// The look keys and the wardrobe list each indexes (0: nothing worn).
const std::map<std::string, std::string>& categories() {
  static const std::map<std::string, std::string> m = {
      {"color", "skins"},        {"eyes_color", "eyes"}, {"clothes", "clothes"}, {"costume", "costume"},
      {"hat", "hats"},           {"neck", "neck"},       {"wings", "wings"},     {"necklace", "necklace"},
      {"glasses", "glasses"},    {"shoes", "shoes"},     {"bottoms", "bottoms"}, {"earings", "earings"},
      {"eyelashes", "eyelashes"}};
  return m;
}

// The items of a look the wardrobe lacks, as "where: key index".
void missing(const Json& look, const std::string& where, std::vector<std::string>& out) {
  for (const auto& [key, list] : categories()) {
    auto it = look.find(key);
    if (it == look.end() || !it->is_number()) continue;
    const int index = int(it->get<double>());
    if (index != 0 && !items_def_wardrobe::item(list, index))
      out.push_back(where + ": " + key + " " + std::to_string(index) + " (" + list + " holds " +
                    std::to_string(items_def_wardrobe::list(list).size()) + ")");
  }
}

// A look in a data table: an object with a fur and an eye colour.
void looks_in(const Json& doc, const std::string& where, std::vector<std::string>& out) {
  if (doc.is_object()) {
    if (doc.contains("color") && doc.contains("eyes_color")) missing(doc, where, out);
    for (auto& [k, v] : doc.items()) looks_in(v, where + "/" + k, out);
  } else if (doc.is_array()) {
    for (std::size_t i = 0; i < doc.size(); ++i) looks_in(doc[i], where + "/" + std::to_string(i), out);
  }
}

struct LooksInWardrobe : ::testing::Test, game::testing::LaunchedGame {
  void SetUp() override { start("looks"); }
  void TearDown() override { stop(); }
};

TEST_F(LooksInWardrobe, EveryLookNamesItemsTheWardrobeHolds) {
  ASSERT_TRUE(items_def_wardrobe::loaded());
  std::vector<std::string> out;
  const auto data = engine::native::Paths{}.resources() / "data";
  int tables = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(data)) {
    if (e.path().extension() != ".json") continue;
    std::ifstream in(e.path());
    const Json doc = Json::parse(in, nullptr, false);
    if (doc.is_discarded()) continue;
    ++tables;
    looks_in(doc, std::filesystem::relative(e.path(), data).string(), out);
  }
  EXPECT_GT(tables, 10);
  for (const auto& l : land::character_looks()) missing(l.skin, "the land's " + l.name, out);
  EXPECT_FALSE(land::character_looks().empty());
  // The friends' looks are drawn from the wardrobe's own lists.
  for (int i = 0; i < 200; ++i) missing(home_lib_inventory::generate_friends_looks(), "a friend's look", out);
  for (const auto& m : out) ADD_FAILURE() << m;
}

}  // namespace
}  // namespace game
