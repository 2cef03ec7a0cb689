/*
 * Runs the backup functions against a temporary game and checks what ends up in memory, in the
 * documents folder and in the rows of "tolvy.db". The fixture adds a saved session and a scene
 * manager with two rooms to the common store, since restart and reset pass through a scene. Most
 * tests export a document, change the game or the document, import it and compare. The clock and
 * the timers move only when a test jumps or advances them, so delays are traced exactly. An import
 * leaves the needs tick stopped, and only the restart and reset tests go on to a running game.
 */
#include "game/state/lib_backup.hpp"

#include <gtest/gtest.h>

#include "engine/core/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/tween/tween.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_popups.hpp"
#include "game/interface/lib_restore_backup.hpp"
#include "game/state/lib_stats.hpp"
#include "game/state/store_test_fixture.hpp"

using game::lib_stats::Json;
namespace fs = std::filesystem;

namespace {

// A scene that counts its create phases.
struct Room : engine::scene::Scene {
  explicit Room(int& creates) : creates_(creates) {}
  void create(const engine::scene::SceneEvent&) override { ++creates_; }
  // Refers to the fixture's counter, so the count is shared by both rooms and survives the scene
  // objects.
  int& creates_;
};

class Backup : public Store {
 protected:
  void SetUp() override {
    Store::SetUp();
    // Set before saveSession below, because the tests read the session back as "session.dat".
    g->zerilo_settings = Json{{"session_data_file", "session.dat"}, {"targetPlatform", "play"}};
    g->session = Json{{"music", true}, {"welcome_time", 1}, {"achievements_completed", {"a"}}, {"coppa", false}};
    game::utils::saveSession();
    // The scene manager takes a reference to the tweens, so they are built first and, in TearDown,
    // released last.
    tweens = std::make_unique<engine::tween::Tweens>(h->rt());
    scenes = std::make_unique<engine::scene::SceneManager>(h->rt(), *tweens);
    // The rooms are only registered here. A test that needs a current scene enters one with
    // goto_scene.
    for (const char* n : {"home_kitchen", "home_livingroom"})
      scenes->register_scene(n, [this] { return std::make_shared<Room>(creates); });
    g->composer = scenes.get();
    game::lib_stats::init();
  }
  // The globals hold a plain pointer to the scene manager, so it is cleared before the manager
  // goes, and all of this happens before the store beneath is torn down.
  void TearDown() override {
    g->composer = nullptr;
    scenes.reset();
    tweens.reset();
    Store::TearDown();
  }
  void write(const std::string& name, const Json& v) { ASSERT_TRUE(game::utils::saveTable(v, name)); }
  // Answers null when the table cannot be loaded, so a comparison with an expected value fails
  // instead of reading an empty optional.
  Json read(const std::string& name) { return game::utils::loadTable(name).value_or(Json()); }
  bool exists(const std::string& name) { return fs::exists(docs / name); }

  std::unique_ptr<engine::tween::Tweens> tweens;
  std::unique_ptr<engine::scene::SceneManager> scenes;
  int creates = 0;
};

// The stored times that an import moves forward by the time passed since the export. "cow_sleep"
// is the odd one: its time sits in the field "t" of an object.
const char* const kShifted[] = {"last_shower",         "cow_sleep",           "last_visit_bedroom", "last_visit_kitchen",
                                "last_visit_bathroom", "last_visit_livingroom", "hidden_item_time"};

}  // namespace

// A time keeps its age across the gap: "last_shower" is exported as t0 - 100, the import comes
// 3600 seconds later, and it is read back as t0 + 3500, still 100 seconds old.
TEST_F(Backup, ExportThenImportAnHourLaterShiftsTheStoredTimes) {
  const double t0 = game::lib_stats::now();
  for (const char* k : kShifted) game::lib_stats::set_game_data(k, t0 - 100, true);
  // Replaces the plain number the loop has just stored under this key with the object form.
  game::lib_stats::set_game_data("cow_sleep", Json{{"t", t0 - 50}}, true);
  game::lib_stats::set_game_data("last_visit_gym", t0 - 10, true);
  game::lib_stats::set_stats_data("food", 42, true);
  write("selfie.json", Json{{"x", 1}});
  const Json text = game::lib_backup::export_data(Json{{"encoded", true}, {"info", ""}});
  ASSERT_TRUE(text.is_string());
  const Json doc = Json::parse(text.get<std::string>());
  EXPECT_EQ(doc["metadata"]["timestamp"], (long long)t0);
  EXPECT_EQ(doc["metadata"]["level"], 1);
  EXPECT_EQ(doc["selfie.json"], Json({{"x", 1}}));
  EXPECT_TRUE(doc.contains("lib_stats_owned.json"));
  // A saved file that does not exist gets no key in the document, and a missing key is what makes
  // an import delete that file.
  EXPECT_FALSE(doc.contains("scores.dat"));

  h->jump_device_clock(3600);
  // Moves the running game away from the exported 42, so that finding 42 again can only come from
  // the document.
  game::lib_stats::set_stats_data("food", 5, true);
  ASSERT_TRUE(game::lib_backup::import_data(Json{{"data", text}, {"encoded", true}}));
  const double t1 = game::lib_stats::now();
  ASSERT_EQ(t1 - t0, 3600);
  for (const char* k : kShifted) {
    // Holds an object, on which get<double> would throw. It is checked on its own below.
    if (std::string(k) == "cow_sleep") continue;
    EXPECT_EQ(game::lib_stats::get_game_data(k, true)->get<double>(), t0 - 100 + (t1 - t0)) << k;
  }
  EXPECT_EQ((*game::lib_stats::get_game_data("cow_sleep", true))["t"].get<double>(), t0 - 50 + (t1 - t0));
  EXPECT_EQ(game::lib_stats::get_game_data("last_visit_gym", true)->get<double>(), t0 - 10);  // other rooms stay
  EXPECT_EQ(game::lib_stats::get_game_data("stats_update_timer", true)->get<double>(), t1);
  EXPECT_EQ(game::lib_stats::stat("food", true), 42);
  EXPECT_FALSE(game::lib_stats::state().is_updating);
  // The session keeps its keys; only the welcome time and the popup queue change.
  Json session = read("session.dat");
  EXPECT_EQ(session["welcome_time"], t1);
  EXPECT_FALSE(session.contains("achievements_completed"));
  EXPECT_EQ(session["coppa"], false);
  // The stored game is the imported one.
  Json stored = decode(rows(docs / "tolvy.db").back().second);
  // The last row is the newest save. The import has written it itself, without waiting for a later
  // save.
  EXPECT_EQ(stored["stats"]["food"], 42);
  // With no restart, the needs stand still.
  h->advance(2000);
  EXPECT_EQ(game::lib_stats::stat("food", true), 42);
}

// "selfie.json" is written after the export, so the document lacks it and the import removes it,
// while "scores.dat" goes from 10 to the document's 99. The session is the exception: without its
// key the one in memory stays as it was, welcome time included.
TEST_F(Backup, FilesTheDocumentLacksAreDeletedAndSessionIsLeftAlone) {
  Json doc = game::lib_backup::export_data();
  EXPECT_FALSE(doc["metadata"].contains("info"));
  EXPECT_FALSE(exists("backup.json"));
  doc.erase("session.dat");
  write("selfie.json", Json{{"x", 2}});
  write("scores.dat", Json{{"crossy", 10}});
  doc["scores.dat"] = Json{{"crossy", 99}};
  const Json session_before = g->session;
  ASSERT_TRUE(game::lib_backup::import_data(Json{{"data", doc}}));
  EXPECT_FALSE(exists("selfie.json"));
  EXPECT_EQ(read("scores.dat")["crossy"], 99);
  EXPECT_EQ(g->session, session_before);
}

// The cases share one game, which works because each must leave it untouched: the data in memory,
// the rows, the files and also the running needs tick, which a successful import would have
// stopped.
TEST_F(Backup, BadSourcesChangeNothing) {
  write("selfie.json", Json{{"x", 3}});
  game::lib_stats::set_stats_data("coins", 555, true);
  const Json before = game::lib_stats::state().data;
  const auto stored_before = rows(docs / "tolvy.db");
  Json good = game::lib_backup::export_data();
  Json no_rooms = good;
  no_rooms["stats"].erase("rooms");
  // A JSON string holding a perfectly good document. It is refused only because `encoded` is not
  // given.
  Json text_unencoded = Json(good.dump());
  struct Case {
    const char* what;
    Json params;
  } cases[] = {{"no source", Json::object()},
               {"no stats", Json{{"data", Json{{"metadata", good["metadata"]}}}}},
               {"invalid game state", Json{{"data", no_rooms}}},
               {"text without encoded", Json{{"data", text_unencoded}}},
               {"missing file", Json{{"filename", "none.json"}}},
               {"broken text", Json{{"data", "{"}, {"encoded", true}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(game::lib_backup::import_data(c.params));
    EXPECT_EQ(game::lib_stats::state().data, before);
    EXPECT_TRUE(game::lib_stats::state().is_updating);
    EXPECT_TRUE(exists("selfie.json"));
    EXPECT_EQ(rows(docs / "tolvy.db"), stored_before);
  }
}

// The document lacks "selfie.json", so a successful import would delete it. It must survive here,
// which fixes the order: the files are written first, and nothing is deleted once a write has
// failed. The non-empty folder named "scores.dat" provokes that failure.
TEST_F(Backup, AFailedFileWriteDeletesNothing) {
  Json doc = game::lib_backup::export_data();
  doc["scores.dat"] = Json{{"crossy", 1}};
  write("selfie.json", Json{{"x", 4}});
  fs::create_directories(docs / "scores.dat" / "blocked");  // the file cannot be replaced
  EXPECT_FALSE(game::lib_backup::import_data(Json{{"data", doc}}));
  EXPECT_TRUE(exists("selfie.json"));
}

// Without the export time there is no gap to add, so the value stays 1000 and does not become
// 4600.
TEST_F(Backup, MissingTimestampShiftsNothing) {
  game::lib_stats::set_game_data("last_shower", 1000, true);
  Json doc = game::lib_backup::export_data();
  doc["metadata"].erase("timestamp");
  h->jump_device_clock(3600);
  ASSERT_TRUE(game::lib_backup::import_data(Json{{"data", doc}}));
  EXPECT_EQ(game::lib_stats::get_game_data("last_shower", true)->get<double>(), 1000);
}

TEST_F(Backup, FileSourceAndSummary) {
  game::lib_stats::set_stats_data("level", 7, true);
  game::lib_backup::export_data(Json{{"filename", "backup.json"}, {"info", "cloud"}});
  const Json info = game::lib_backup::get_info(Json{{"filename", "backup.json"}});
  EXPECT_EQ(info["level"], 7);
  EXPECT_EQ(info["info"], "cloud");
  EXPECT_TRUE(info["time"].is_string());
  // The two empty answers differ: false means that no source was named, null that a source was
  // given but yielded no metadata.
  EXPECT_EQ(game::lib_backup::get_info(Json::object()), false);
  EXPECT_TRUE(game::lib_backup::get_info(Json{{"data", Json{{"stats", Json::object()}}}}).is_null());
  EXPECT_TRUE(game::lib_backup::get_info(Json{{"data", Json("{\"metadata\":{}}")}}).is_null());  // not decoded
  game::lib_stats::set_stats_data("level", 2, true);
  // filename wins over data
  ASSERT_TRUE(game::lib_backup::import_data(Json{{"filename", "backup.json"}, {"data", Json::object()}}));
  EXPECT_EQ(game::lib_stats::stat("level", true), 7);
  // A backup file of the wrong shape or outside the folder changes nothing; the first is kept aside.
  write("list.json", Json::array({1, 2, 3}));
  EXPECT_FALSE(game::lib_backup::import_data(Json{{"filename", "list.json"}}));
  EXPECT_TRUE(exists("list.json.broken"));
  EXPECT_FALSE(game::lib_backup::import_data(Json{{"filename", "../backup.json"}}));
  // This names a file that exists and was imported a moment ago, so the refusal comes from the
  // form of the path and not from a missing file.
  EXPECT_FALSE(game::lib_backup::import_data(Json{{"filename", (docs / "backup.json").string()}}));
  EXPECT_EQ(game::lib_stats::stat("level", true), 7);
}

// Food 3 keeps its local quantity 2 against the cloud's 5 but becomes unlocked. Food 7 exists only
// in the cloud, so its flag is taken over and its quantity is not. Bed 1 stays owned although the
// cloud says false.
TEST_F(Backup, MergeKeepsOwnedFlags) {
  const Json local = Json::parse(R"({"food": {"3": {"qty": 2, "unlocked": false}}, "furniture": {"bed": {"1": {"owned": true}}}})");
  const Json cloud = Json::parse(
      R"({"food": {"3": {"qty": 5, "unlocked": true}, "7": {"qty": 1, "unlocked": true}},
          "furniture": {"bed": {"1": {"owned": false}, "2": {"owned": true}}}})");
  const Json m = game::lib_backup::merge_owned_items(local, cloud);
  EXPECT_EQ(m["food"]["3"], Json::parse(R"({"qty": 2, "unlocked": true})"));
  EXPECT_EQ(m["food"]["7"], Json::parse(R"({"unlocked": true})"));
  EXPECT_EQ(m["furniture"]["bed"]["1"]["owned"], true);
  EXPECT_EQ(m["furniture"]["bed"]["2"]["owned"], true);
  // At a leaf that is not a flag the local value wins.
  EXPECT_EQ(game::lib_backup::merge_owned_items(Json(3), Json(5), "qty"), 3);
}

TEST_F(Backup, RestartReturnsToTheRoomFromStorage) {
  scenes->goto_scene("home_kitchen");
  ASSERT_EQ(creates, 1);
  game::lib_stats::set_stats_data("coins", 1234, true);
  const Json doc = game::lib_backup::export_data();
  game::lib_stats::set_stats_data("coins", 1, true);
  ASSERT_TRUE(game::lib_backup::import_data(Json{{"data", doc}}));
  game::lib_stats::set_stats_data("coins", 2, true);  // in memory only: the restart reads storage
  game::home_lib_interface::new_interface();
  // The second pass restarts a game whose transit scene has already been used and is gone, and
  // which has no interface left to take down.
  for (int i = 0; i < 2; ++i) {
    game::lib_backup::restart_game();
    h->advance(500);
    EXPECT_EQ(scenes->current_name(), "home_kitchen");
    EXPECT_EQ(scenes->get_scene("scene_restart"), nullptr);
    EXPECT_EQ(game::lib_stats::stat("coins", true), 1234);
    EXPECT_TRUE(game::lib_stats::state().is_updating);
    EXPECT_FALSE(game::home_lib_interface::main_interface());
  }
}

TEST_F(Backup, ResetStartsANewGameAndShowsTheStartupDialog) {
  scenes->goto_scene("home_kitchen");
  game::lib_stats::set_stats_data("coins", 999, true);
  // Both this and the coins are set away from a new game's values, so the checks below can only
  // pass through the reset.
  game::lib_stats::set_game_data("tutorial_mode", false, true);
  game::lib_stats::save();
  write("selfie.json", Json{{"x", 1}});
  write("cache_ads.json", Json::object());
  game::lib_backup::reset_game();
  EXPECT_EQ(g->session.size(), 10u);
  EXPECT_EQ(read("session.dat"), g->session);
  EXPECT_EQ(g->session["language_index"], 1);
  EXPECT_FALSE(exists("selfie.json"));
  EXPECT_FALSE(exists("cache_ads.json"));
  EXPECT_EQ(game::lib_stats::stat("coins", true), 100);
  EXPECT_TRUE(game::lib_stats::state().tutorial_mode);

  h->advance(1000);
  EXPECT_EQ(scenes->current_name(), "home_kitchen");
  // The dialog needs an interface to appear in. None exists until now, so the reset has to wait
  // for one.
  auto hud = game::home_lib_interface::new_interface();
  h->advance(300);
  ASSERT_TRUE(hud->popup("startup_dialog"));
  // Kept to compare identity: a second build would put another object in its place.
  const auto* dialog = hud->popup("startup_dialog").get();
  h->advance(1000);
  EXPECT_EQ(hud->popup("startup_dialog").get(), dialog);  // built once
}

TEST_F(Backup, AfterAResetTheNextStartOffersTheRestoredGame) {
  game::lib_backup::reset_game();
  EXPECT_TRUE(game::lib_restore_backup::is_first_run());
  // Quit before any tick has saved: the stored row already carries the restore mark.
  g->composer = nullptr;
  // Both were built on the current runtime, so they are released before it is restarted.
  scenes.reset();
  tweens.reset();
  restart();
  g->zerilo_settings = Json{{"targetPlatform", "play"}};
  EXPECT_TRUE(game::lib_restore_backup::read_stored_document().value("is_autobackup_mode", false));
  int calls = 0;
  game::lib_restore_backup::check([&] { ++calls; });
  // The callback is held back while the popup waits for the player's choice.
  EXPECT_EQ(calls, 0);
  EXPECT_NE(game::lib_restore_backup::state().popup, nullptr);
}

TEST_F(Backup, ResetStopsWaitingForTheHud) {
  game::lib_backup::reset_game();
  h->advance(70000);
  auto hud = game::home_lib_interface::new_interface();
  h->advance(1000);
  // The wait runs on a timer of this name. After 70 seconds without an interface, and one more
  // with it, none may be left.
  for (const auto& t : h->rt().timers().list()) EXPECT_NE(t.name, "startup dialog wait");
}

// The flag is no part of the ten keys a reset writes; it follows within 2.1 seconds as the
// eleventh. With no hook registered the cloud counts as not connected, hence false.
TEST_F(Backup, ResetOnIosStoresTheCloudFlagLater) {
  g->zerilo_settings["targetPlatform"] = "itunes";
  game::lib_backup::reset_game();
  EXPECT_FALSE(g->session.contains("icloud_connected"));
  h->advance(2100);
  EXPECT_EQ(g->session["icloud_connected"], false);
  EXPECT_EQ(g->session.size(), 11u);
}
