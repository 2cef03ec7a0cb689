/*
 * Exercises the key-value format from both ends: the splitter on plain strings, the writer by the
 * exact text it leaves in the file, and the reader on hand-written text. The file tests share the
 * fixture's documents folder and mostly reuse one file name, so each Save replaces what an earlier
 * step wrote. Refusals are checked through Save's answer, the log lines and what a later Load
 * returns.
 */
#include "game/core/core_test_support.hpp"
#include "game/core/load_save.hpp"

namespace game {
namespace {

using testing::CoreTest;
using Pieces = std::vector<std::string>;

class LoadSave : public CoreTest {
 protected:
  // Dereferences the loaded map without a check, so it is meant for maps whose file can be opened
  // after the Save.
  Json round_trip(const Json& map) {
    load_save::Save(map, "t.data");
    return *load_save::Load("t.data");
  }
};

TEST(LoadSaveSplit, Cases) {
  struct Case {
    const char* text;
    const char* sep;
    Pieces want;
  };
  // One empty piece is dropped at the start and one at the end, but inner ones stay: "~a" gives
  // just "a", while "~~a" keeps one empty piece before it. "a<=>" yields the key alone, which is
  // why an empty value cannot survive a round trip.
  for (const Case& c : {Case{"a~b~", "~", {"a", "b"}}, Case{"a~~b", "~", {"a", "", "b"}}, Case{"~a", "~", {"a"}},
                        Case{"~~a", "~", {"", "a"}}, Case{"", "~", {}}, Case{"one two", " ", {"one", "two"}},
                        Case{"k<=>v", "<=>", {"k", "v"}}, Case{"a<=>", "<=>", {"a"}}}) {
    EXPECT_EQ(load_save::split(c.text, c.sep), c.want) << c.text;
  }
}

// Write then read gives back what was written, or the writer refuses it (answers false and
// logs): a text that would come back as a number or a boolean, an empty value, a list with
// a hole, a map keyed 1..n (it would come back as a list).
TEST_F(LoadSave, WhatIsWrittenComesBackOrIsRefused) {
  struct Case {
    const char* name;
    Json map;
    bool carried;
  };
  const Case cases[] = {
      {"plain values", {{"a", true}, {"d", 0.5}, {"e", "text"}, {"n", -3}}, true},
      {"every digit of a double", {{"third", 1.0 / 3}, {"big", 123456789012345678.0}, {"tiny", 5e-324}}, true},
      {"a list of maps", Json::array({{{"app_id", "y"}}, {{"app_id", "z"}, {"n", 2}}}), true},
      {"a map of lists", {{"ids", Json::array({"x", "y"})}}, true},
      {"keys that are not 1..n", {{"2", {{"x", 1}}}, {"5", 7}}, true},
      {"an empty map", Json::object(), true},
      {"an empty value", {{"a", ""}}, false},
      {"a list ending in an empty text", {{"l", Json::array({"x", ""})}}, false},
      {"a list starting with an empty text", Json::array({"", "y"}), false},
      {"a map keyed 1", {{"1", "x"}}, false},
      {"an inner map keyed 1..2", {{"m", {{"1", "a"}, {"2", "b"}}}}, false},
      {"text that reads as a boolean", {{"b", "false"}}, false},
      {"text that reads as a number", {{"c", "007"}}, false},
      {"a key that reads back otherwise", {{"01", 1}}, false},
      {"a list with a hole", Json::array({"x", nullptr, "y"}), false},
      {"an empty list", Json::array(), false},
      {"an empty inner map", {{"m", Json::object()}}, false},
  };
  for (const Case& c : cases) {
    // Without this, a refused case that writes nothing would read back the file of the case before
    // it.
    std::filesystem::remove(docs_ / "t.data");
    const bool ok = load_save::Save(c.map, "t.data");
    EXPECT_EQ(ok, c.carried) << c.name;
    auto back = load_save::Load("t.data");
    if (c.carried) {
      ASSERT_TRUE(back) << c.name;
      EXPECT_EQ(*back, c.map) << c.name;
    } else if (back) {
      EXPECT_NE(*back, c.map) << c.name;  // what was left out is gone; nothing else changed
    }
  }
  // A refused list or map writes nothing: the old file stays whole.
  load_save::Save({{"keep", 1}}, "t.data");
  EXPECT_FALSE(load_save::Save(Json::array({"", "y"}), "t.data"));
  EXPECT_EQ(*load_save::Load("t.data"), (Json{{"keep", 1}}));
}

// The default nlohmann object keeps its keys sorted, so the expected text has a fixed record order
// whatever the order in the initializer.
TEST_F(LoadSave, TheWrittenLineMatchesTheFormat) {
  load_save::Save({{"rate_dialog_choice", 2}, {"rate_dialog_first_show_date", 600}}, "options.data");
  EXPECT_EQ(*utils::read_file(docs_ / "options.data"), "rate_dialog_choice<=>2~rate_dialog_first_show_date<=>600~");
  load_save::Save(Json::array({{{"app_id", "y"}}}), "crossPromo.data");
  EXPECT_EQ(*utils::read_file(docs_ / "crossPromo.data"), "1:app_id<=>y~");
}

TEST_F(LoadSave, NumericOuterKeysComeBackAsAList) {
  EXPECT_EQ(round_trip(Json::array({{{"x", "y"}}})), Json::array({{{"x", "y"}}}));
  // A lone key 2 does not start at 1, so the map keeps it as the text key "2".
  EXPECT_EQ(round_trip({{"2", {{"x", 1}}}}), (Json{{"2", {{"x", 1}}}}));  // not 1..n: a map
}

TEST_F(LoadSave, OlderFilesThatBreakTheFormatAreReadAsBefore) {
  struct Case {
    const char* file;
    Json want;
  };
  // The colon is looked for before the arrow. "t<=>12:30" therefore becomes the outer key "t<=>12"
  // with an inner part "30" that has no value, leaving an empty object. In "1:t<=>12:30" the third
  // piece is ignored, so t is 12 and the outer key 1 makes a list. A record without an arrow is
  // skipped.
  for (const Case& c : {Case{"t<=>12:30~", Json{{"t<=>12", Json::object()}}},
                        Case{"1:t<=>12:30~", Json::array({{{"t", 12}}})},
                        Case{"~", Json::object()},
                        Case{"novalue~k<=>v~", Json{{"k", "v"}}}}) {
    write("old.data", c.file);
    EXPECT_EQ(*load_save::Load("old.data"), c.want) << c.file;
  }
}

TEST_F(LoadSave, TheWriterRefusesRecordsHoldingSeparators) {
  // Four records are refused: the values of time and url hold a colon, the key "a~b" a record
  // separator, and arrow's value the key separator. The refusal is per record, so id survives
  // although its neighbour url in the same inner map is dropped.
  Json map = {{"ok", 1}, {"time", "12:30"}, {"a~b", 2}, {"arrow", "x<=>y"}, {"g", {{"url", "http://x"}, {"id", 3}}}};
  EXPECT_FALSE(load_save::Save(map, "t.data"));
  EXPECT_EQ(*load_save::Load("t.data"), (Json{{"ok", 1}, {"g", {{"id", 3}}}}));
  EXPECT_EQ(lines_with("left out the record"), 4);
  // An earlier refusal leaves no trace: the next map is judged on its own.
  EXPECT_TRUE(load_save::Save({{"fine", "yes"}}, "t.data"));
}

TEST_F(LoadSave, AMissingFileAnswersNothing) {
  EXPECT_FALSE(load_save::Load("absent.data"));
  EXPECT_EQ(lines_with("No data to load yet."), 1);
}

}  // namespace
}  // namespace game
