#include "game/core/documents_lock.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(DocumentsLock, ASecondGameOnTheFolderIsRefusedUntilTheFirstEnds) {
  const fs::path dir = fs::temp_directory_path() / ("tolvy-lock-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    game::DocumentsLock first;
    ASSERT_EQ(first.take(dir), game::DocumentsLock::Result::held);
    // Another process, as a second start of the game is.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      game::DocumentsLock second;
      ::_exit(second.take(dir) == game::DocumentsLock::Result::in_use ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    game::DocumentsLock same_process;
    EXPECT_EQ(same_process.take(dir), game::DocumentsLock::Result::in_use);
  }
  game::DocumentsLock after;
  EXPECT_EQ(after.take(dir), game::DocumentsLock::Result::held);
  // A folder where the lock file cannot be made is no other game.
  game::DocumentsLock nowhere;
  EXPECT_EQ(nowhere.take(dir / "missing"), game::DocumentsLock::Result::unavailable);
  // A folder or a link at the lock file's name cannot be locked, and the reason is told.
  for (bool link : {false, true}) {
    const fs::path other = dir / (link ? "linked" : "folder");
    fs::create_directories(other);
    fs::remove_all(other / "tolvy.lock");
    if (link) fs::create_symlink(dir / "elsewhere", other / "tolvy.lock");
    else fs::create_directories(other / "tolvy.lock");
    game::DocumentsLock blocked;
    EXPECT_EQ(blocked.take(other), game::DocumentsLock::Result::unavailable) << other;
    EXPECT_FALSE(blocked.why().empty());
    EXPECT_FALSE(fs::exists(dir / "elsewhere"));
  }
  fs::remove_all(dir);
}
