#include "engine/core/json_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
