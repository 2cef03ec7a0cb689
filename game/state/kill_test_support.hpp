#pragma once
// Kills a game at every write step of one change and hands over what it left on disk: the
// change runs in a child process that the database's fault hook kills at its n-th step, for
// n = 1, 2, ... until a child ends before it reaches its n-th step. The parent's game stays as
// it was before the change; its documents folder is put back after each kill.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "engine/audio/audio.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"
#include "game/state/state_db.hpp"

namespace game::state_testing {

// The newest document of tolvy.db and the records stored beside it, as a restarted game reads them.
struct OnDisk {
  nlohmann::json doc;
  std::map<std::string, nlohmann::json> items;
};

inline OnDisk on_disk(const std::filesystem::path& docs) {
  OnDisk out;
  const auto path = docs / game::state_db::kFileName;
  out.doc = game::state_db::read_file(path);
  auto o = game::state_db::open_read_only(path, 0);
  if (o.conn.db) out.items = game::state_db::read_items(o.conn.db).values;
  game::state_db::close(o.conn);
  return out;
}

// Answers how many kills were made (each one checked by `check(n)` with the disk as the
// killed game left it). `act` makes the change; it runs only in the children.
inline int kill_at_every_step(const std::filesystem::path& docs, const std::function<void()>& act,
                              const std::function<void(int n, const OnDisk& disk)>& check) {
  namespace fs = std::filesystem;
  EXPECT_TRUE(game::lib_stats::save());
  game::lib_stats::close_database();  // each child opens its own connection
  const fs::path before = docs.string() + ".before";
  fs::remove_all(before);
  fs::copy(docs, before, fs::copy_options::recursive);
  // A child inherits the sound device's locks as the mixing thread held them at the fork, and
  // that thread is not in the child: the mixing stands still while children are made.
  auto* audio = game::sounds::audio();
  if (audio) audio->hold_mixing();
  int kills = 0;
  for (int n = 1; n < 1000; ++n) {
    const pid_t pid = ::fork();
    if (pid < 0) {
      ADD_FAILURE() << "cannot fork";
      break;
    }
    if (pid == 0) {
      int seen = 0;
      game::state_db::set_fault_hook([&seen, n](const std::string&) {
        if (++seen == n) ::raise(SIGKILL);
        return true;
      });
      act();
      ::_exit(0);  // the n-th step never came; the child runs no test teardown
    }
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed at step " << n;
      break;
    }
    ++kills;
    check(n, on_disk(docs));
    fs::remove_all(docs);
    fs::copy(before, docs, fs::copy_options::recursive);
  }
  if (audio) audio->release_mixing();
  // The last child made the whole change: the folder goes back to before it too.
  fs::remove_all(docs);
  fs::copy(before, docs, fs::copy_options::recursive);
  fs::remove_all(before);
  return kills;
}

}  // namespace game::state_testing
