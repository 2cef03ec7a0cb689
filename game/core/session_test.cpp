/*
 * Checks how the session is created, completed and protected on disk. Each test puts something
 * under the name session.dat, runs load_or_create() and compares the session in memory with what
 * the folder then holds. Content that can be read but not used is moved aside and replaced, while
 * a file that cannot be read at all must stay as it was, even through later saves.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "game/core/core_test_support.hpp"
#include "game/core/session.hpp"
#include "game/core/utils.hpp"

namespace game {
namespace {

namespace fs = std::filesystem;
using testing::CoreTest;

class Session : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // Without this switch, which is off by default, the device's French would not be used for the
    // language index.
    g_.zerilo_settings["use_device_language"] = true;
    g_.device.locale_language = "fr";  // entry 3 of the shipped list
  }
};

TEST_F(Session, FirstStartCreatesTheDefaultsAndSavesThem) {
  g_.zerilo_settings["push_notifications"] = true;
  session::load_or_create();
  Json expected = {{"music", true},        {"sound", true}, {"music_volume", 0.5}, {"sound_volume", 1},
                   {"music_index", 1},     {"show_video", false}, {"notifications", true}, {"gpgs", false},
                   {"language_index", 3},  {"first_run", 1'700'000'000}};
  EXPECT_EQ(g_.session, expected);
  // Reads the file back, so the defaults are proved to be on disk and not just in memory.
  EXPECT_EQ(*utils::loadTable("session.dat"), expected);
}

TEST_F(Session, RewardedVideoSwitchFollowsTheAdSettings) {
  for (const char* key : {"showAds", "force_show_rewarded"}) {
    // Switches on one key at a time and clears it again, so either setting alone must be enough.
    g_.zerilo_settings[key] = true;
    EXPECT_TRUE(session::make_new()["show_video"]) << key;
    g_.zerilo_settings[key] = false;
  }
  EXPECT_FALSE(session::make_new()["show_video"]);
}

TEST_F(Session, AnOlderFileGetsOnlyGpgsLanguageAndFirstRun) {
  write("session.dat", R"({"music": false, "sound": true})");
  session::load_or_create();
  EXPECT_EQ(g_.session, (Json{{"music", false}, {"sound", true}, {"gpgs", false}, {"language_index", 3},
                              {"first_run", 1'700'000'000}}));
  // Other missing keys are not filled in, so readers of the session must cope with their absence.
  EXPECT_FALSE(g_.session.contains("music_index"));
  EXPECT_EQ(*utils::loadTable("session.dat"), g_.session);
}

TEST_F(Session, AStoredLanguageWinsOverTheDevice) {
  // The stored 2 differs from the device's 3, so an overwrite would show.
  write("session.dat", R"({"language_index": 2, "gpgs": true, "first_run": 5})");
  session::load_or_create();
  EXPECT_EQ(g_.session, (Json{{"language_index", 2}, {"gpgs", true}, {"first_run", 5}}));
}

TEST_F(Session, ABrokenFileIsKeptAsideAndReplacedByTheDefaults) {
  struct Case {
    const char* name;
    const char* text;
  };
  // A record holding 100,000 nested lists once crashed every start in the writer.
  const std::string deep = "{\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  for (const Case& c : {Case{"empty", ""}, Case{"not json", "{\"music\": tru"}, Case{"a list", "[1, 2]"},
                        Case{"a text", "\"session\""}, Case{"nested too deep", deep.c_str()}}) {
    // Removes the copy of the previous round, so the check below can only find this round's text.
    fs::remove(docs_ / "session.dat.broken");
    write("session.dat", c.text);
    session::load_or_create();
    EXPECT_EQ(g_.session["music"], true) << c.name;
    EXPECT_EQ(*utils::read_file(docs_ / "session.dat.broken"), c.text) << c.name;
    EXPECT_EQ(*utils::loadTable("session.dat"), g_.session) << c.name;
  }
  // One log line for each of the five cases.
  EXPECT_EQ(lines_with("as session.dat.broken"), 5);
}

// A session that is there but cannot be read (here: reading it fails with an I/O error) is
// never written over; the run plays with a new session in memory and says so once.
TEST_F(Session, AnUnreadableFileIsNeverWrittenOver) {
  // On Linux this opens but a read at its start fails, because nothing is mapped at address zero.
  // That gives an I/O error which also hits root, unlike file permissions.
  fs::create_symlink("/proc/self/mem", docs_ / "session.dat");
  session::load_or_create();
  // load_or_create() has already tried to save twice; this third call proves the block lasts after
  // loading.
  utils::saveSession();
  EXPECT_EQ(g_.session["music"], true);
  // A writer that renames a new file over the name would have replaced the link.
  EXPECT_TRUE(fs::is_symlink(docs_ / "session.dat"));
  EXPECT_EQ(fs::read_symlink(docs_ / "session.dat"), "/proc/self/mem");
  EXPECT_FALSE(fs::exists(docs_ / "session.dat.broken"));
  // Three attempts to save, yet only one line.
  EXPECT_EQ(lines_with("session.dat cannot be read"), 1);
  // A pipe in its place would block a reader forever: it is not read, and not written over.
  fs::remove(docs_ / "session.dat");
  ASSERT_EQ(::mkfifo((docs_ / "session.dat").c_str(), 0644), 0);
  // A second load judges the file anew and so logs its own line, two in all.
  session::load_or_create();
  EXPECT_EQ(fs::status(docs_ / "session.dat").type(), fs::file_type::fifo);
  EXPECT_EQ(lines_with("session.dat cannot be read"), 2);
}

TEST_F(Session, AFileWithoutReadPermissionIsNeverWrittenOver) {
  if (::geteuid() == 0) GTEST_SKIP() << "running as root: a file of mode 000 is still readable";
  write("session.dat", R"({"music": false, "owned": "the player's"})");
  fs::permissions(docs_ / "session.dat", fs::perms::none);
  session::load_or_create();
  utils::saveSession();
  // Gives the test itself the right to read the file again; the text must be the one written
  // above, byte for byte.
  fs::permissions(docs_ / "session.dat", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(*utils::read_file(docs_ / "session.dat"), R"({"music": false, "owned": "the player's"})");
}

}  // namespace
}  // namespace game
