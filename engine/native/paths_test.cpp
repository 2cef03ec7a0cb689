/*
 * Tests how folders are chosen, how names are checked, listing and deleting, and the JSON file
 * helpers. Tests that write files do so under the fixture's scratch folder and build Paths with a
 * documents folder there, so the user's own documents are not involved.
 */
#include "engine/native/paths.hpp"

#include <fstream>

#include "engine/core/json_file.hpp"
#include "engine/native/test_support.hpp"

using namespace engine;
using namespace engine::native;

class PathsTest : public test_support::NativeFixture {
 protected:
  void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the text can be read back by
    // the next one.
    std::ofstream(p) << text;
  }
};

TEST_F(PathsTest, FoldersFromFlagsWithDefaults) {
  // Covers both forms of a flag, with an unknown flag and its value in between that must be
  // skipped.
  auto o = path_options_from_args({"--documents", "/d", "--other", "x", "--temp=/t"});
  EXPECT_EQ(o.documents, "/d");
  EXPECT_EQ(o.temporary, "/t");
  EXPECT_TRUE(o.resources.empty());
  Paths p(o);
  EXPECT_EQ(p.documents(), "/d");
  EXPECT_EQ(p.temporary(), "/t");
  EXPECT_EQ(p.resources(), fs::path(SOURCE_ROOT_DIR) / "assets");
  EXPECT_EQ(p.folder(BaseFolder::resources), p.resources());
  Paths defaults({}, AppIdentity{"Pet", "pet_app"});
  EXPECT_FALSE(defaults.documents().empty());
  // This needs XDG_DATA_HOME or HOME to be set, since the last fallback ends in "documents"
  // instead.
  EXPECT_EQ(defaults.documents().filename(), "pet_app");
  EXPECT_EQ(defaults.temporary().filename(), "pet_app");
}

TEST_F(PathsTest, NamesStayInsideTheirFolder) {
  Paths p({scratch / "docs", scratch / "res", {}});
  EXPECT_EQ(p.path_for("a/b.json"), scratch / "docs" / "a/b.json");
  EXPECT_EQ(p.path_for("x.png", BaseFolder::resources), scratch / "res" / "x.png");
  EXPECT_EQ(p.path_for("a/../b.json"), scratch / "docs" / "a/../b.json");  // stays inside
  // One name for each way to be refused: empty, absolute, climbing at once, and climbing only
  // after "a/.." cancels out.
  for (const char* bad : {"", "/etc/passwd", "../x", "a/../../x"}) EXPECT_FALSE(p.path_for(bad)) << bad;
}

TEST_F(PathsTest, MissingDocumentsFolderIsCreatedAndOneThatCannotBeIsReported) {
  Paths p({scratch / "new" / "docs", {}, {}});
  // Listing must cope with the missing folder before anything has made it.
  EXPECT_TRUE(p.list_documents().empty());
  EXPECT_TRUE(p.ensure_documents());
  EXPECT_TRUE(fs::is_directory(scratch / "new" / "docs"));

  // A plain file in the place of a parent folder makes creation fail whatever the user's rights
  // are.
  write(scratch / "a_file", "x");
  Paths blocked({scratch / "a_file" / "docs", {}, {}});
  // Drops earlier lines so that the count below covers this one call.
  log_lines.clear();
  EXPECT_FALSE(blocked.ensure_documents());
  ASSERT_EQ(log_lines.size(), 1u);
  EXPECT_NE(log_lines[0].find("cannot create the documents folder"), std::string::npos);
}

TEST_F(PathsTest, ListAndDeleteDocuments) {
  Paths p({scratch / "docs", {}, {}});
  write(scratch / "docs" / "pet.db", "db");
  write(scratch / "docs" / "app_state.json", "{}");
  write(scratch / "docs" / "cache" / "crossPromo.data", "k<=>v~");
  write(scratch / "outside.txt", "keep");
  EXPECT_EQ(p.list_documents(), (std::vector<std::string>{"app_state.json", "cache/crossPromo.data", "pet.db"}));

  EXPECT_TRUE(p.delete_document("cache/crossPromo.data"));
  EXPECT_FALSE(p.delete_document("cache/crossPromo.data"));
  EXPECT_FALSE(p.delete_document("cache"));  // a folder is not a file
  EXPECT_FALSE(p.delete_document("../outside.txt"));
  EXPECT_TRUE(fs::exists(scratch / "outside.txt"));

  // Two files are left, app_state.json and pet.db. The cache folder is already empty; it is
  // removed too but not counted.
  EXPECT_EQ(p.delete_all_documents(), 2);
  EXPECT_TRUE(p.list_documents().empty());
  EXPECT_TRUE(fs::is_directory(scratch / "docs"));
  EXPECT_FALSE(fs::exists(scratch / "docs" / "cache"));
  EXPECT_TRUE(fs::exists(scratch / "outside.txt"));
}

TEST_F(PathsTest, JsonFilesRoundTripAndReplaceWhole) {
  const auto file = scratch / "state.json";
  const Json value = {{"name", "Rex"}, {"coins", 120}, {"happy", true}, {"owned", {1, 2, 3}}, {"room", {{"id", "kitchen"}}}};
  ASSERT_TRUE(write_json(file, value));
  EXPECT_EQ(read_json(file), value);
  ASSERT_TRUE(write_json(file, Json::array()));
  EXPECT_EQ(read_json(file), Json::array());
  // The single entry in scratch shows that writing twice left no temporary file beside state.json.
  EXPECT_EQ(std::vector<std::string>{"state.json"}.size(),
            static_cast<std::size_t>(std::distance(fs::directory_iterator(scratch), fs::directory_iterator{})));

  // A folder that does not exist: false, nothing created, and the old file untouched elsewhere.
  EXPECT_FALSE(write_json(scratch / "no" / "file.json", value));
  EXPECT_FALSE(fs::exists(scratch / "no"));
  EXPECT_FALSE(write_json(file, Json(std::string("\xFF"))));  // text that is not UTF-8
  // The refused write must leave the earlier empty array in place.
  EXPECT_EQ(read_json(file), Json::array());
}

TEST_F(PathsTest, UnreadableJsonIsNoneAndCanBeMovedAside) {
  EXPECT_FALSE(read_json(scratch / "missing.json"));
  EXPECT_FALSE(fs::exists(scratch / "missing.json"));
  write(scratch / "empty.json", "");
  EXPECT_FALSE(read_json(scratch / "empty.json"));
  write(scratch / "bad.json", "{\"a\": ");
  EXPECT_FALSE(read_json(scratch / "bad.json"));
  // The answer holds the file's new path, so its content is kept under another name.
  auto moved = move_aside(scratch / "bad.json");
  ASSERT_TRUE(moved);
  EXPECT_FALSE(fs::exists(scratch / "bad.json"));
  EXPECT_TRUE(fs::exists(*moved));
}
