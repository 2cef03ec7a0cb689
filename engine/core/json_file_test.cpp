#include "engine/core/json_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/write_refusals.hpp"
#include "engine/testing/harness.hpp"

namespace fs = std::filesystem;

namespace {

std::string bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class AtomicWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tolvy-writer-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "victim") << "keep me";
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

}  // namespace

// Whatever stands at the name and is not a plain file stays as it is, and the write says so.
TEST_F(AtomicWriter, RefusesATargetThatIsNotAPlainFile) {
  struct Case {
    const char* name;
    void (*make)(const fs::path& at, const fs::path& victim);
    fs::file_type stays;
  } cases[] = {
      {"fifo", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, fs::file_type::fifo},
      {"link", [](const fs::path& at, const fs::path& victim) { fs::create_symlink(victim, at); }, fs::file_type::symlink},
      {"dangling link", [](const fs::path& at, const fs::path&) { fs::create_symlink("/nonexistent/x", at); },
       fs::file_type::symlink},
      {"folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }, fs::file_type::directory},
  };
  for (const auto& c : cases) {
    const fs::path at = dir / c.name;
    c.make(at, dir / "victim");
    EXPECT_FALSE(engine::native::write_file_atomic(at, "new")) << c.name;
    EXPECT_EQ(fs::symlink_status(at).type(), c.stays) << c.name;
    EXPECT_FALSE(fs::exists(fs::symlink_status(at.string() + ".tmp"))) << c.name;
  }
  EXPECT_EQ(bytes_of(dir / "victim"), "keep me");
}

TEST_F(AtomicWriter, ReplacesAPlainFileAndNeverWritesThroughALeftoverTemporaryLink) {
  const fs::path at = dir / "save.json";
  std::ofstream(at) << "old";
  fs::create_symlink(dir / "victim", at.string() + ".tmp");
  ASSERT_TRUE(engine::native::write_file_atomic(at, "new"));
  EXPECT_EQ(bytes_of(at), "new");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at)));
  EXPECT_EQ(bytes_of(dir / "victim"), "keep me");
}

// A durable write waits for the disk before it replaces the file, and a refused sync keeps the
// old content; a cached one never waits for the disk.
TEST_F(AtomicWriter, WaitsForTheDiskOnlyForADurableWrite) {
  int syncs = 0;
  bool refuse = false;
  engine::native::set_disk_sync([&](int) {
    ++syncs;
    errno = EIO;
    return refuse ? -1 : 0;
  });
  using engine::native::Sync;
  const fs::path at = dir / "file.json";
  std::ofstream(at) << "old";
  struct Case {
    Sync sync;
    bool refuse;
    const char* text;
    bool written;
    int syncs;
    const char* holds;
  } cases[] = {
      {Sync::durable, false, "durable", true, 1, "durable"},
      {Sync::durable, true, "unsynced", false, 1, "durable"},
      {Sync::cached, true, "cached", true, 0, "cached"},
  };
  for (const auto& c : cases) {
    syncs = 0;
    refuse = c.refuse;
    EXPECT_EQ(engine::native::write_file_atomic(at, c.text, c.sync), c.written) << c.text;
    EXPECT_EQ(syncs, c.syncs) << c.text;
    EXPECT_EQ(bytes_of(at), c.holds) << c.text;
    EXPECT_FALSE(fs::exists(at.string() + ".tmp")) << c.text;
  }
  engine::native::set_disk_sync(nullptr);
}

// A file that cannot be written again and again (a full disk) logs its first refusal and
// then the count, once it is written again or at the end of the run.
TEST_F(AtomicWriter, LogsTheFirstRefusalOfAFileAndThenTheCount) {
  engine::testing::LogCapture log;
  const fs::path gone = dir / "gone", at = gone / "notes.json", other = gone / "other.json";
  for (int i = 0; i < 36; ++i) EXPECT_FALSE(engine::native::write_file_atomic(at, "x"));
  EXPECT_FALSE(engine::native::write_file_atomic(other, "x"));
  EXPECT_EQ(log.count("cannot write"), 2);
  fs::create_directory(gone);
  ASSERT_TRUE(engine::native::write_file_atomic(at, "x"));
  EXPECT_EQ(log.count("35 more write(s) of " + at.string() + " were refused"), 1);
  EXPECT_FALSE(engine::native::write_file_atomic(gone / "x" / "y", "x"));
  EXPECT_FALSE(engine::native::write_file_atomic(gone / "x" / "y", "x"));
  engine::native::report_refused_writes();
  EXPECT_EQ(log.count("1 more write(s) of " + (gone / "x" / "y").string()), 1);
  EXPECT_EQ(log.count("more write(s) of " + other.string()), 0) << "a file refused once has no count";
  EXPECT_EQ(log.count("cannot write"), 3);
}

// Text that holds more than one value, or a value cut short by a NUL byte, is refused, as is
// one nested past the limit; a value at the limit and white space around it are read.
TEST(JsonReader, RefusesTrailingBytesAndDeepNesting) {
  using engine::native::kMaxJsonDepth;
  using engine::native::parse_json;
  auto nested = [](int depth) { return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']'); };
  const struct {
    std::string text;
    bool read;
  } cases[] = {
      {"123", true},
      {std::string("123\0", 4), false},
      {std::string("123\0garbage", 11), false},
      {std::string("\0", 1), false},
      {std::string("\"a\0b\"", 5), false},
      {"123 456", false},
      {"{} x", false},
      {" \n{\"a\": [1, 2]}\t ", true},
      {nested(kMaxJsonDepth), true},
      {nested(kMaxJsonDepth + 1), false},
      {nested(100000), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_json(c.text).has_value(), c.read) << c.text.substr(0, 40);
    EXPECT_EQ(engine::native::parse_json_value(c.text).is_discarded(), !c.read) << c.text.substr(0, 40);
  }
}
