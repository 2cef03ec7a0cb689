#include "game/state/lib_restore_backup.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "game/state/lib_stats.hpp"
#include "game/state/state_db.hpp"
#include "game/state/store_test_fixture.hpp"

using game::lib_stats::Json;
namespace fs = std::filesystem;

namespace {

class Restore : public Store {
 protected:
  void SetUp() override {
    Store::SetUp();
    g->zerilo_settings = Json{{"targetPlatform", "play"}};
  }
  // A database saved by a game of this version (it carries the restore mark), then closed.
  void store_game(Json stats_patch = Json::object()) {
    game::lib_stats::init();
    for (auto& [k, v] : stats_patch.items()) {
      if (v.is_null()) game::lib_stats::state().data["stats"].erase(k);
      else game::lib_stats::set_stats_data(k, v, true);
    }
    game::lib_stats::save();
    restart();
    g->zerilo_settings = Json{{"targetPlatform", "play"}};
  }
  void check() {
    calls = 0;
    game::lib_restore_backup::check([this] { ++calls; });
  }
  engine::native::Alerts* alerts() { return game::lib_restore_backup::state().alerts; }
  int calls = 0;
};

}  // namespace

TEST_F(Restore, OtherBuildsGoOnAtOnce) {
  store_game();
  g->zerilo_settings["targetPlatform"] = "itunes";
  check();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(fs::exists(docs / "app_state.json"));
  EXPECT_EQ(alerts(), nullptr);
}

TEST_F(Restore, NewAndUpdatedInstallationsWriteTheMarker) {
  check();  // no database at all
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(game::lib_restore_backup::is_first_run());
  restart();
  g->zerilo_settings = Json{{"targetPlatform", "play"}};
  // A database of an older version (no restore mark) counts as an update.
  fs::remove(docs / "app_state.json");
  game::lib_stats::init();
  game::lib_stats::state().data.erase("is_autobackup_mode");
  game::lib_stats::save();
  restart();
  g->zerilo_settings = Json{{"targetPlatform", "play"}};
  check();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(game::lib_restore_backup::is_first_run());
  EXPECT_EQ(alerts(), nullptr);
}

TEST_F(Restore, RestoredGameChoosesNewGame) {
  store_game(Json{{"coins", 4321}});
  game::utils::saveTable(Json{{"music", true}}, "session.dat");
  // What is not the game's stays where it is: a player's folder, a file kept aside.
  fs::create_directories(docs / "photos");
  { std::ofstream(docs / "photos" / "dog.png") << "png"; }
  { std::ofstream(docs / "session.dat.broken") << "{ kept"; }
  { std::ofstream(docs / "notes.txt") << "mine"; }
  check();
  EXPECT_EQ(calls, 0);
  ASSERT_NE(alerts(), nullptr);
  ASSERT_TRUE(alerts()->is_open());
  const auto* opts = alerts()->options(*alerts()->top());
  EXPECT_NE(opts->text.find("4321"), std::string::npos);
  ASSERT_EQ(opts->buttons.size(), 2u);
  EXPECT_EQ(opts->buttons[0], "NEW GAME");
  EXPECT_EQ(opts->buttons[1], "LOAD GAME");
  alerts()->press_top(1);
  h->advance(100);
  EXPECT_FALSE(fs::exists(docs / "tolvy.db"));
  EXPECT_FALSE(fs::exists(docs / "session.dat"));
  EXPECT_EQ(calls, 0);  // 250 ms after the choice
  h->advance(300);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(game::lib_restore_backup::is_first_run());
  std::set<std::string> left;
  for (auto& e : fs::directory_iterator(docs)) left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"app_state.json", "notes.txt", "photos", "replaced", "session.dat.broken"}));
  EXPECT_TRUE(fs::exists(docs / "photos" / "dog.png"));
  // The replaced game can be put back by hand: its files are in one dated folder.
  std::vector<fs::path> folders;
  for (auto& e : fs::directory_iterator(docs / "replaced")) folders.push_back(e.path());
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_TRUE(fs::exists(folders[0] / "tolvy.db"));
  EXPECT_EQ(game::state_db::read_file(folders[0] / "tolvy.db")["stats"]["coins"], 4321);
  EXPECT_TRUE(fs::exists(folders[0] / "session.dat"));
}

// A marker of the wrong shape is unreadable: kept aside, and the start counts as a first one.
TEST_F(Restore, AMarkerOfTheWrongShapeIsKeptAside) {
  { std::ofstream(docs / "app_state.json") << "[1,2,3]"; }
  EXPECT_TRUE(game::lib_restore_backup::is_first_run());
  EXPECT_TRUE(fs::exists(docs / "app_state.json.broken"));
  EXPECT_FALSE(fs::exists(docs / "app_state.json"));
}

TEST_F(Restore, RestoredGameIsKept) {
  store_game();
  check();
  ASSERT_TRUE(alerts() && alerts()->is_open());
  alerts()->press_top(2);
  h->advance(400);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(fs::exists(docs / "tolvy.db"));
  // From now on every start goes on at once.
  check();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(alerts()->is_open());
}

TEST_F(Restore, MissingFiguresShowNothingAndCheckAgain) {
  store_game(Json{{"diamonds", nullptr}});
  check();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(alerts() == nullptr || !alerts()->is_open());
  EXPECT_TRUE(game::lib_restore_backup::is_first_run());
  EXPECT_TRUE(game::lib_restore_backup::read_stored_document().is_object());
}
