#include <filesystem>

#include "game/core/core_test_support.hpp"
#include "game/core/utils.hpp"

namespace game {
namespace {

namespace fs = std::filesystem;
using testing::CoreTest;

class UtilsFiles : public CoreTest {};

TEST_F(UtilsFiles, SaveThenLoadGivesAnEqualMapAndLeavesNoTemporaryFile) {
  Json v = {{"name", "Rex"}, {"coins", 12}, {"ratio", 0.25}, {"on", true},
            {"nested", {{"list", {1, "two", false}}, {"empty", Json::object()}}}};
  ASSERT_TRUE(utils::saveTable(v, "state.json"));
  auto back = utils::loadTable("state.json");
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, v);
  EXPECT_FALSE(fs::exists(docs_ / "state.json.tmp"));
}

TEST_F(UtilsFiles, SaveIntoAMissingFolderAnswersFalseAndCreatesNothing) {
  EXPECT_FALSE(utils::saveTable(Json{{"a", 1}}, "cache/ads.json"));
  EXPECT_FALSE(fs::exists(docs_ / "cache"));
}

TEST_F(UtilsFiles, AFailedSaveKeepsTheOldContent) {
  ASSERT_TRUE(utils::saveTable(Json{{"a", 1}}, "keep.json"));
  fs::create_directory(docs_ / "keep.json.tmp");  // the temporary file cannot be made
  EXPECT_FALSE(utils::saveTable(Json{{"a", 2}}, "keep.json"));
  EXPECT_EQ(*utils::loadTable("keep.json"), (Json{{"a", 1}}));
}

TEST_F(UtilsFiles, LoadOfMissingFilesAnswersNothingAndCreatesNoFile) {
  EXPECT_FALSE(utils::loadTable("nope.json"));
  EXPECT_FALSE(fs::exists(docs_ / "nope.json"));
  EXPECT_FALSE(utils::loadTable("nope.json", utils::Base::resource));
}

// A table that does not decode is moved aside, never overwritten, and only its newest broken
// copy is kept (with those of earlier runs' numbered copies gone), so a source that writes it
// broken at every start leaves one copy; a document of the game's save keeps every version.
TEST_F(UtilsFiles, AnUndecodableFileIsMovedAsideNeverOverwritten) {
  write("broken.json.broken.2", "an earlier run's copy");
  for (const char* text : {"", "{not json", "[1, 2"}) {
    write("broken.json", text);
    EXPECT_FALSE(utils::loadTable("broken.json")) << text;
    EXPECT_FALSE(fs::exists(docs_ / "broken.json"));
    ASSERT_TRUE(utils::saveTable(Json::object(), "broken.json"));
    write("saved.json", text);
    EXPECT_EQ(utils::load_document("saved.json").status, utils::Document::broken) << text;
  }
  EXPECT_EQ(*utils::read_file(docs_ / "broken.json.broken"), "[1, 2");
  EXPECT_FALSE(fs::exists(docs_ / "broken.json.broken.2"));
  EXPECT_FALSE(fs::exists(docs_ / "broken.json.broken.3"));
  // Each broken version of the document is kept under its own name.
  EXPECT_EQ(*utils::read_file(docs_ / "saved.json.broken"), "");
  EXPECT_EQ(*utils::read_file(docs_ / "saved.json.broken.2"), "{not json");
  EXPECT_EQ(*utils::read_file(docs_ / "saved.json.broken.3"), "[1, 2");
}

TEST_F(UtilsFiles, FileExistsAndItsMissingName) {
  write("empty.txt", "");
  EXPECT_TRUE(utils::fileExists("empty.txt"));
  EXPECT_FALSE(utils::fileExists("absent.txt"));
  EXPECT_TRUE(utils::fileExists("languages/languages.json", utils::Base::resource));
  std::string reported;
  rt_->set_error_handler([&](const std::string& m) { reported = m; });
  EXPECT_FALSE(utils::fileExists(""));
  EXPECT_EQ(reported, "fileName is missing");
}

TEST_F(UtilsFiles, CopyTableSharesNothingWithItsSource) {
  Json shared = {{"x", 1}};
  Json src = {{"a", shared}, {"b", shared}};
  Json copy = utils::copy_table(src);
  copy["a"]["x"] = 2;
  EXPECT_EQ(copy["b"]["x"], 1);
  EXPECT_EQ(src["a"]["x"], 1);
  EXPECT_EQ(utils::copy_table(Json("text")), "text");
  EXPECT_TRUE(utils::testNetworkConnection());
}

TEST_F(UtilsFiles, SaveSessionWritesTheWholeRecordUnderItsSetting) {
  g_.session = {{"music", false}, {"language_index", 2}};
  utils::saveSession();
  EXPECT_EQ(*utils::loadTable("session.dat"), g_.session);
}

// Names from data (settings, the platform name, a backup's file name) never leave the folder.
TEST_F(UtilsFiles, NamesThatLeaveTheFolderAreRefused) {
  const fs::path outside = docs_.parent_path() / (docs_.filename().string() + "-outside.json");
  for (const std::string& name : {outside.string(), "../" + outside.filename().string(), std::string("a/../../x.json"),
                                  std::string("/etc/passwd"), std::string("")}) {
    EXPECT_TRUE(utils::path_for(name).empty()) << name;
    EXPECT_FALSE(utils::saveTable(Json{{"x", 1}}, name)) << name;
    EXPECT_FALSE(utils::loadTable(name)) << name;
    EXPECT_FALSE(utils::fileExists(name)) << name;
  }
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_FALSE(utils::loadTable("../../../../../../etc/passwd", utils::Base::resource));
  // A sub-folder inside is fine.
  EXPECT_EQ(utils::path_for("a/../b.json"), docs_ / "a/../b.json");
}

// A document nested deeper than 64 levels does not parse: it is kept aside, never loaded.
TEST_F(UtilsFiles, ADocumentNestedTooDeepIsKeptAside) {
  write("deep.json", std::string(65, '[') + std::string(65, ']'));
  write("fine.json", std::string(64, '[') + std::string(64, ']'));
  EXPECT_FALSE(utils::loadTable("deep.json"));
  EXPECT_TRUE(fs::exists(docs_ / "deep.json.broken"));
  EXPECT_TRUE(utils::loadTable("fine.json"));
  write("huge.json", std::string(100000, '[') + std::string(100000, ']'));
  auto d = utils::load_document("huge.json", false);
  EXPECT_EQ(d.status, utils::Document::broken);
  EXPECT_EQ(d.kept.filename(), "huge.json.broken");
}

}  // namespace
}  // namespace game
