#include "game/core/core_test_support.hpp"
#include "game/core/load_save.hpp"

namespace game {
namespace {

using testing::CoreTest;
using Pieces = std::vector<std::string>;

class LoadSave : public CoreTest {
 protected:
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
  for (const Case& c : {Case{"a~b~", "~", {"a", "b"}}, Case{"a~~b", "~", {"a", "", "b"}}, Case{"~a", "~", {"a"}},
                        Case{"~~a", "~", {"", "a"}}, Case{"", "~", {}}, Case{"one two", " ", {"one", "two"}},
                        Case{"k<=>v", "<=>", {"k", "v"}}, Case{"a<=>", "<=>", {"a"}}}) {
    EXPECT_EQ(load_save::split(c.text, c.sep), c.want) << c.text;
  }
}

TEST_F(LoadSave, ValuesComeBackInTheirForms) {
  EXPECT_EQ(round_trip({{"a", true}, {"b", "false"}, {"c", "007"}, {"d", 0.5}, {"e", "text"}}),
            (Json{{"a", true}, {"b", false}, {"c", 7}, {"d", 0.5}, {"e", "text"}}));
}

TEST_F(LoadSave, TheWrittenLineMatchesTheFormat) {
  load_save::Save({{"rate_dialog_choice", 2}, {"rate_dialog_first_show_date", 600}}, "options.data");
  EXPECT_EQ(*utils::read_file(docs_ / "options.data"), "rate_dialog_choice<=>2~rate_dialog_first_show_date<=>600~");
  load_save::Save(Json::array({{{"app_id", "y"}}}), "crossPromo.data");
  EXPECT_EQ(*utils::read_file(docs_ / "crossPromo.data"), "1:app_id<=>y~");
}

TEST_F(LoadSave, NumericOuterKeysComeBackAsAList) {
  EXPECT_EQ(round_trip(Json::array({{{"x", "y"}}})), Json::array({{{"x", "y"}}}));
  EXPECT_EQ(round_trip({{"2", {{"x", 1}}}}), (Json{{"2", {{"x", 1}}}}));  // not 1..n: a map
}

TEST_F(LoadSave, OlderFilesThatBreakTheFormatAreReadAsBefore) {
  struct Case {
    const char* file;
    Json want;
  };
  for (const Case& c : {Case{"t<=>12:30~", Json{{"t<=>12", Json::object()}}},
                        Case{"1:t<=>12:30~", Json::array({{{"t", 12}}})},
                        Case{"~", Json::object()},
                        Case{"novalue~k<=>v~", Json{{"k", "v"}}}}) {
    write("old.data", c.file);
    EXPECT_EQ(*load_save::Load("old.data"), c.want) << c.file;
  }
}

TEST_F(LoadSave, TheWriterRefusesRecordsHoldingSeparators) {
  Json map = {{"ok", 1}, {"time", "12:30"}, {"a~b", 2}, {"arrow", "x<=>y"}, {"g", {{"url", "http://x"}, {"id", 3}}}};
  EXPECT_FALSE(load_save::Save(map, "t.data"));
  EXPECT_EQ(*load_save::Load("t.data"), (Json{{"ok", 1}, {"g", {{"id", 3}}}}));
  EXPECT_EQ(lines_with("left out the record"), 4);
  EXPECT_TRUE(load_save::Save({{"fine", "yes"}}, "t.data"));
}

TEST_F(LoadSave, AMissingFileAnswersNothing) {
  EXPECT_FALSE(load_save::Load("absent.data"));
  EXPECT_EQ(lines_with("No data to load yet."), 1);
}

}  // namespace
}  // namespace game
