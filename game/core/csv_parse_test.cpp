// The table converter: CSV sheets into the clip-id and sequence tables.
#include "game/core/csv_parse.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "game/character/lib_object_spine.hpp"
#include "game/core/core_test_support.hpp"
#include "game/core/utils.hpp"

namespace game::testing {
namespace {

// The export test needs the fixture's globals and temporary folder; the others only pass text in.
class CsvParse : public CoreTest {};

TEST_F(CsvParse, QuotedCellsCommasAndLineEndsSplitAsSpreadsheetsWriteThem) {
  // Covers CRLF, a comma and doubled quotes inside a quoted cell, an empty cell, a blank line and
  // an end without a newline. The blank line makes no row, so three remain.
  const auto rows = csv_parse::read_csv("a,b,c\r\n\"x, \"\"y\"\"\",,3\n\nlast");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"x, \"y\"", "", "3"}));
  EXPECT_EQ(rows[2], std::vector<std::string>{"last"});
}

TEST_F(CsvParse, ClipRowsStayTextAndSequenceRowsBecomeListsNumbersAndPlaces) {
  // The first row's empty note must leave the key out altogether, not store an empty text.
  const Json clips = csv_parse::animations_table("id,name,note\n1,idle_01,\n2,hop,a small hop\n");
  EXPECT_EQ(clips, Json::parse(R"([{"id":"1","name":"idle_01"},{"id":"2","name":"hop","note":"a small hop"}])"));
  const Json seqs = csv_parse::sequences_table(
      "id,name,id_animation_start,id_animation_loop,loops,must_finish,next_animations,note\n"
      "7,school_2,583-583,,,,school_2,lie down\n"
      "9,school_2,756-756-583,12,3,1,school_2-idle,\n"
      "1,sauna_rocks,63,,,,,0.5\n"
      ",,1,,,,,\n");
  // The sheet's id 7 gives way to 1, the row's place under its name, and the empty cells leave no
  // keys.
  EXPECT_EQ(seqs["school_2"][0], Json::parse(R"({"id":1,"name":"school_2","id_animation_start":[583,583],
    "next_animations":["school_2"],"note":"lie down"})"));
  // The single clip 12 still becomes an array, so readers of the table can treat every clip field
  // alike.
  EXPECT_EQ(seqs["school_2"][1], Json::parse(R"({"id":2,"name":"school_2","id_animation_start":[756,756,583],
    "id_animation_loop":[12],"loops":3,"must_finish":1,"next_animations":["school_2","idle"]})"));
  // The same column holds text in one row and a number in another, as each cell is judged by
  // itself.
  EXPECT_EQ(seqs["sauna_rocks"][0]["note"], 0.5);
  EXPECT_EQ(seqs.size(), 2u) << "a row without a name is skipped";
}

TEST_F(CsvParse, TheSheepsRoutineConvertsBothSheetsIntoTheDocumentsFolder) {
  // The sheets are read from the resource folder: point it at a folder of our own.
  g_.resource_dir = docs_ / "res";
  // The folder lies inside the test's documents folder, so the fixture's teardown removes it too.
  std::filesystem::create_directories(g_.resource_dir);
  // The unnamed stream closes at the end of the statement, so the sheet is on disk before the
  // export reads it.
  std::ofstream(g_.resource_dir / "def_animations_sheep.csv") << "id,name\n1,graze\n";
  std::ofstream(g_.resource_dir / "def_sequences_sheep.csv") << "name,id_animation_start\nidle,1-1\n";
  lib_object_spine::export_sheep_tables();
  auto a = utils::loadTable("def_animations_sheep.json");
  auto s = utils::loadTable("def_sequences_sheep.json");
  // Stops here if either table is missing, since both are dereferenced next.
  ASSERT_TRUE(a && s);
  EXPECT_EQ((*a)[0]["name"], "graze");
  EXPECT_EQ((*s)["idle"][0]["id_animation_start"], Json::array({1, 1}));
  // A missing sheet writes nothing and breaks nothing.
  csv_parse::export_tables("_none");
  EXPECT_FALSE(utils::fileExists("def_sequences_none.json"));
}

}  // namespace
}  // namespace game::testing
