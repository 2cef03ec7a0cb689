// The hall's shipped data: the doors table and the rows of the catalogue and the food table
// that the reception reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "engine/testing/harness.hpp"
#include "game/core/globals.hpp"
#include "game/character/items_def_wardrobe.hpp"
#include "game/core/utils.hpp"
#include "game/hospital/home_hospital_reception.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/state/items_def_food.hpp"

namespace {

using game::Json;
namespace inv = game::home_lib_inventory;

// Runs the tests on the real assets folder, so a change to the shipped tables can fail them
// without any change in code.
class ReceptionData : public ::testing::Test {
 protected:
  void SetUp() override {
    h = std::make_unique<engine::testing::Harness>();
    g = std::make_unique<game::Globals>();
    // The globals only borrow the harness's runtime, so the harness is made first and, in
    // TearDown, destroyed last.
    g->rt = &h->rt();
    g->resource_dir = std::filesystem::path(TOLVY_SOURCE_DIR) / "assets";
    game::set_globals(g.get());
  }
  void TearDown() override {
    // The global pointer is cleared before its object goes, so nothing can reach freed globals
    // between tests.
    game::set_globals(nullptr);
    g.reset();
    h.reset();
  }
  std::unique_ptr<engine::testing::Harness> h;
  std::unique_ptr<game::Globals> g;
};

TEST_F(ReceptionData, TheDoorsTableLeadsEachCurableDiseaseToItsRoom) {
  const auto& doors = game::hospital::doors_table();
  // Stops here on a wrong count, since the checks below assume five doors.
  ASSERT_EQ(doors.size(), 5u);
  std::set<int> diseases;
  for (const auto& d : doors) {
    EXPECT_EQ(d.name, "ordination_" + std::to_string(d.sign_id)) << d.index;
    EXPECT_EQ(d.disease_id, d.sign_id) << d.name;
    // The belly is the one disease whose scene is named differently: it leads to
    // "hospital_stomach_room", while the others put their own name in the middle.
    EXPECT_EQ(d.scene_name, "hospital_" + std::string(d.disease_name == "belly" ? "stomach" : d.disease_name) + "_room");
    EXPECT_NE(d.disease_id, 4) << "the nose has no door";
    diseases.insert(d.disease_id);
    // The door's sick potion gives the dialog its visit-the-doctor form and its disease.
    const auto* potion = game::items_def_food::get(d.potion_id);
    ASSERT_TRUE(potion) << d.name;
    EXPECT_EQ(potion->type.value_or(""), "potion_special") << d.name;
    EXPECT_FALSE(potion->effects.empty()) << d.name;
  }
  // Five different ids over five doors prove that no two doors treat the same disease.
  EXPECT_EQ(diseases.size(), 5u);
  // Potion 3 is also the reception code's fallback for heal_potion_id, so it has to exist and
  // carry a "heal" effect.
  const auto* heal = game::items_def_food::get(3);
  ASSERT_TRUE(heal);
  bool cures = false;
  for (const auto& e : heal->effects) cures = cures || e.name == "heal";
  EXPECT_TRUE(cures);
  // Every layer the props stand in exists.
  std::set<std::string> layers;
  // A set counts different names, so a duplicated layer name would bring the total below 13.
  for (const Json& l : game::hospital::reception_data()["layers"]) layers.insert(l.value("name", ""));
  EXPECT_EQ(layers.size(), 13u);
  for (const Json& p : game::hospital::reception_data()["props"]) EXPECT_TRUE(layers.count(p.value("layer", ""))) << p.dump();
}

TEST_F(ReceptionData, TheCatalogueHasEveryRowTheHallReads) {
  const Json& set = inv::def_list("hospital_reception");
  ASSERT_TRUE(set.is_object());
  for (const char* list : {"floor", "wall", "entrance", "ordination_doors", "clock", "water_tank"})
    EXPECT_TRUE(set.contains(list) && set[list].is_array() && !set[list].empty()) << list;
  // These are lower bounds: the catalogue may grow without breaking the test, but not shrink below
  // what is listed here.
  EXPECT_GE(set["ordination_signs"].size(), 6u);
  EXPECT_GE(set["decorations"].size(), 8u);
  EXPECT_GE(set["flower"].size(), 3u);
  // Collects the part names of one catalogue row; a part without a name goes in as an empty
  // string.
  auto names_of = [](const Json& row) {
    std::set<std::string> out;
    for (const Json& e : row) out.insert(e.value("name", ""));
    return out;
  };
  for (const Json& f : set["flower"]) EXPECT_TRUE(names_of(f).count("flower"));
  const auto desk = names_of(set["desk"][0]);
  for (const char* part : {"computer", "computer_on", "pencils", "pencils_shadow", "books", "book_shadow", "pencil", "pencil_shadow",
                           "calendar", "calendar_shadow"})
    EXPECT_TRUE(desk.count(part)) << part;
  // Each desk item needs two parts in the first desk's row, its picture and its shadow.
  for (const Json& item : game::hospital::reception_data()["desk_items"]) {
    EXPECT_TRUE(desk.count(item.value("name", ""))) << item.dump();
    EXPECT_TRUE(desk.count(item.value("shadow", ""))) << item.dump();
  }
  EXPECT_TRUE(names_of(set["potion_shelf"][0]).count("shelf"));
}

// The looks the staff wear at each door: colour, eyes, costume, glasses and eyelashes.
TEST_F(ReceptionData, TheStaffLooksByDoor) {
  // Indexed by door, then doctor (0) or nurse (1), then the keys below in order. The nurse at door
  // 1 is {8, 4, 31, 11, 1}: colour 8, eyes 4, costume 31, glasses 11, eyelashes 1.
  const int want[5][2][5] = {{{3, 2, 30, 11, 0}, {8, 4, 31, 11, 1}},
                             {{2, 6, 30, 16, 0}, {1, 1, 31, 17, 1}},
                             {{6, 3, 30, 0, 0}, {5, 2, 31, 12, 1}},
                             {{7, 6, 30, 2, 0}, {9, 9, 31, 0, 1}},
                             {{5, 3, 30, 26, 0}, {4, 8, 31, 14, 1}}};
  const char* keys[] = {"color", "eyes_color", "costume", "glasses", "eyelashes"};
  const Json& looks = game::hospital::reception_data()["staff_looks"];
  ASSERT_EQ(looks.size(), 5u);
  // A missing key reads as -1, which no expected value equals, so it fails instead of passing as
  // 0.
  for (std::size_t door = 0; door < 5; ++door)
    for (int who = 0; who < 2; ++who)
      for (int k = 0; k < 5; ++k)
        EXPECT_EQ(looks[door][who ? "nurse" : "doctor"].value(keys[k], -1), want[door][who][k])
            << "door " << door + 1 << (who ? " nurse " : " doctor ") << keys[k];
}

// Every look the staff wear names drawn wardrobe items: a number past a list's end is drawn
// as the list's first item and logged.
TEST_F(ReceptionData, TheStaffLooksNameItemsOfTheWardrobe) {
  namespace wardrobe = game::items_def_wardrobe;
  ASSERT_TRUE(wardrobe::loaded());
  // Pairs each key of a look with the wardrobe category its number is looked up in; the two differ
  // for the colour and the eyes.
  const std::pair<const char*, const char*> keys[] = {
      {"color", "skins"}, {"eyes_color", "eyes"}, {"costume", "costume"}, {"glasses", "glasses"}, {"eyelashes", "eyelashes"}};
  const Json& looks = game::hospital::reception_data()["staff_looks"];
  ASSERT_EQ(looks.size(), 5u);
  for (std::size_t door = 0; door < looks.size(); ++door)
    for (const char* who : {"doctor", "nurse"})
      for (const auto& [key, category] : keys) {
        // 0 means nothing is worn, as with the glasses of the doctor at door 3, and passes without
        // a lookup. A missing key counts the same here; the test above catches that case.
        const int index = looks[door][who].value(key, 0);
        EXPECT_TRUE(index == 0 || wardrobe::item(category, index)) << "door " << door + 1 << " " << who << " " << key << " " << index;
      }
}

}  // namespace
