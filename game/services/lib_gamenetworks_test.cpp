#include "game/services/lib_gamenetworks.hpp"

#include <gtest/gtest.h>

#include "engine/core/runtime.hpp"
#include "engine/display/text.hpp"
#include "engine/native/gpgs_stand_in.hpp"
#include "engine/native/icloud_stand_in.hpp"
#include "engine/core/json_file.hpp"
#include "game/core/core_test_support.hpp"
#include "game/core/lib_object.hpp"
#include "game/core/utils.hpp"
#include "game/services/lib_gpgs_local.hpp"
#include "game/services/lib_gpgs_v3.hpp"
#include "game/services/lib_icloud.hpp"
#include "game/state/lib_stats.hpp"

namespace game {
namespace {

namespace gn = lib_gamenetworks;

// Sets up a small table of achievements, an event and a leaderboard, each with a store identifier
// that differs from its key, so a test can tell which of the two was used. The facade is not
// created in SetUp(), which leaves a test free to change settings or files before start().
class GameServicesTest : public testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    g_.zerilo_settings.update({{"is_gpgs_platform", true},
                               {"game_services_enabled", true},
                               {"vantorEnterprise", true},
                               {"local_game_services", false},
                               {"achievements",
                                {{"achievement_pet_vet", {{"play", "ach_vet"}, {"max_steps", 10}, {"reward", 5}}},
                                 {"achievement_hygienist", {{"play", "ach_wash"}, {"max_steps", 5}, {"reward", 5}}}}},
                               {"events", {{"event_spend_coins", {{"play", "ev_spend"}}}}},
                               {"leaderboards", {{"minigame_archer", {{"play", "lb_archer"}}}}}});
    lib_stats::init();
    // Completion is also seen through analytics: each "unlock_achievement" event is kept, so a
    // second completion would show up as an extra entry.
    rt_->bus().add("analytics_event", [this](Json& e) {
      if (e["log_name"] == "unlock_achievement") unlocks.push_back(e["log_params"]);
    });
  }
  void TearDown() override {
    // The facade goes first, while the database and the runtime it uses are still there.
    services.reset();
    lib_stats::close_database();
    CoreTest::TearDown();
  }
  void start(bool local = false) {
    g_.zerilo_settings["local_game_services"] = local;
    services = gn::load();
    run_for(200);  // the backend starts after 100 ms; the plug-in answers a frame later
  }
  // Usable only after start() with the store's services. With the device's services the cast gives
  // null and this would dereference it.
  engine::native::GpgsStandIn& plugin() {
    return *dynamic_cast<lib_gpgs_v3::Backend*>(services->backend())->plugin();
  }
  // Signs in as the player would. An ASSERT in a helper leaves only the helper, not the test that
  // called it.
  void sign_in() {
    bool ok = false;
    services->user_signin([&](bool r) { ok = r; });
    run_for(50);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(services->is_initialized());
    // Gives the work that follows a sign-in, such as the replay of the buffer, time to finish.
    run_for(50);
  }
  // Returns -1 for a missing or non-numeric value, so that it cannot be mistaken for a stored 0.
  double stored(const std::string& key) {
    const Json* v = lib_stats::get_game_data(key, true);
    return v && v->is_number() ? v->get<double>() : -1;
  }
  // Counts repeats in the session's list, so completing the same achievement twice gives 2.
  int completions(const std::string& key) {
    int n = 0;
    for (const auto& k : g_.session.value("achievements_completed", Json::array())) n += k == key;
    return n;
  }
  // A file that is missing or cannot be read gives null, which differs from the empty object of a
  // buffer that has been emptied.
  Json buffer_file() { return engine::native::read_json(docs_ / gn::kBufferFile).value_or(Json()); }

  std::shared_ptr<gn::GameServices> services;
  std::vector<Json> unlocks;
};

TEST_F(GameServicesTest, IncrementsFollowTheGuardAndCompleteOnce) {
  start();
  sign_in();
  plugin().clear_calls();
  // Neither zero steps nor a key without a record may reach the plug-in.
  services->increment_achievement("achievement_pet_vet", 0);
  services->increment_achievement("achievement_unknown", 3);
  run_for(50);
  EXPECT_EQ(plugin().call_count("achievements_increment"), 0u);

  // 8 stored, a success of 5 stores 10 and completes once; a later success changes nothing.
  lib_stats::set_game_data("achievement_pet_vet", 8, true);
  services->increment_achievement("achievement_pet_vet", 5);
  run_for(50);
  EXPECT_EQ(stored("achievement_pet_vet"), 10);
  services->increment_achievement("achievement_pet_vet", 1);
  run_for(50);
  // Both increments were sent: the limit is 10 * 1.1 = 11, and the 10 stored before the second
  // call does not exceed it. Sending and counting are separate, so the stored value still stays at
  // 10.
  EXPECT_EQ(plugin().call_count("achievements_increment"), 2u);
  EXPECT_EQ(stored("achievement_pet_vet"), 10);
  EXPECT_EQ(completions("achievement_pet_vet"), 1);
  ASSERT_EQ(unlocks.size(), 1u);
  EXPECT_EQ(unlocks[0]["achievement_id"], (Json{{"value", "ach_vet"}, {"kind", "string"}}));

  // Remote progress of 12 of 10 completes at once and stops the sends; 11 still sends.
  lib_stats::set_game_data("achievement_pet_vet", 0, true);
  // The completed mark has to be cleared together with the steps, or the achievement would not
  // complete a second time.
  lib_stats::set_game_data("achievement_pet_vet_completed", false, true);
  // Remote progress is keyed by the store's identifier, not by the game's key. The 12 is stored as
  // it comes, without being cut to max_steps.
  services->set_local_achievement(R"({"ach_vet": 12})");
  EXPECT_EQ(stored("achievement_pet_vet"), 12);
  EXPECT_EQ(completions("achievement_pet_vet"), 2);
  plugin().clear_calls();
  services->increment_achievement("achievement_pet_vet", 1);
  EXPECT_EQ(plugin().call_count("achievements_increment"), 0u);
  // Exactly at the limit: 11 does not exceed 11, so the increment goes out, but neither the stored
  // value nor the completion count changes.
  lib_stats::set_game_data("achievement_pet_vet", 11, true);
  services->increment_achievement("achievement_pet_vet", 1);
  run_for(50);
  EXPECT_EQ(plugin().call_count("achievements_increment"), 1u);
  EXPECT_EQ(stored("achievement_pet_vet"), 11);
  EXPECT_EQ(completions("achievement_pet_vet"), 2);
}

TEST_F(GameServicesTest, RefusedOperationsWaitSummedAndAreReplayedOnceAtSignIn) {
  start();
  // Started but not signed in: every operation is refused and buffered.
  services->increment_achievement("achievement_pet_vet", 3);
  services->increment_achievement("achievement_pet_vet", 4);
  services->submit_score("minigame_archer", 120);
  services->submit_score("minigame_archer", 90);
  services->submit_event("event_spend_coins", 40);  // the store's services take no events
  // Increments add up, 3 + 4 = 7, while of the scores 120 and 90 the higher one stays. The event
  // leaves no entry.
  const Json want{{"achievement", {{"achievement_pet_vet", {{"action", "increment"}, {"value", 7}}}}},
                  {"leaderboard", {{"minigame_archer", {{"action", "submit_score"}, {"value", 120}}}}}};
  EXPECT_EQ(services->buffer(), want);
  EXPECT_EQ(buffer_file(), want);

  sign_in();
  const auto incs = plugin().calls_of("achievements_increment");
  // One call with 7 steps, not one of 3 and one of 4.
  ASSERT_EQ(incs.size(), 1u);
  EXPECT_EQ(incs[0].args["steps"], 7);
  const auto scores = plugin().calls_of("leaderboards_submit");
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ(scores[0].args["score"], 120);
  EXPECT_EQ(buffer_file(), Json::object());
  // The steps count once, on the replay. Had the refused calls been counted as well, the value
  // would be above 7.
  EXPECT_EQ(stored("achievement_pet_vet"), 7);
}

TEST_F(GameServicesTest, ABufferFileThatDoesNotParseIsKeptAsideAndBadValuesAreDropped) {
  write(gn::kBufferFile, "{not json");
  start();
  // The first refused operation makes the facade read the file, so the damaged text is met here
  // and not at load.
  services->increment_achievement("achievement_pet_vet", 2);
  EXPECT_EQ(services->buffer()["achievement"]["achievement_pet_vet"]["value"], 2);
  bool aside = false;
  // The kept copy has a name that begins with the buffer's name but is not equal to it.
  for (const auto& f : std::filesystem::directory_iterator(docs_))
    aside |= f.path().filename().string() != gn::kBufferFile &&
             f.path().filename().string().rfind(gn::kBufferFile, 0) == 0;
  EXPECT_TRUE(aside);

  // A facade reads the file only once, so a new one is needed to pick up the second file.
  services.reset();
  write(gn::kBufferFile, R"({"achievement": {"achievement_pet_vet": {"action": "increment", "value": "x"},
                                              "achievement_hygienist": {"action": "increment", "value": 2}}})");
  start();
  services->unlock_achievement("achievement_pet_vet");  // refused: reads the buffer first
  // The entry with the value "x" was dropped, so the unlock stands alone, without a value; the
  // sound entry beside it keeps its 2.
  EXPECT_EQ(services->buffer()["achievement"]["achievement_pet_vet"], (Json{{"action", "unlock"}}));
  EXPECT_EQ(services->buffer()["achievement"]["achievement_hygienist"]["value"], 2);
  EXPECT_GE(lines_with("not a number"), 1);
}

TEST_F(GameServicesTest, AFailedSilentSignInClearsTheAutomaticSignIn) {
  // This switch has to be on before start(), since the silent sign-in is tried while the backend
  // starts.
  g_.session["gpgs"] = true;
  start();  // "initialized" starts a silent sign-in; the stand-in knows no account yet
  run_for(100);
  EXPECT_EQ(plugin().call_count("sign_in"), 1u);
  // The failure turns the switch off, so the next start does not try again by itself.
  EXPECT_EQ(g_.session["gpgs"], false);
  EXPECT_FALSE(services->is_initialized());
}

TEST_F(GameServicesTest, DeviceServicesCountAtOnceAndKeepNoBuffer) {
  start(true);
  services->increment_achievement("achievement_hygienist", 3);
  EXPECT_EQ(stored("achievement_hygienist"), 3);
  services->increment_achievement("achievement_hygienist", 3);
  // 3 + 3 = 6 is cut to the achievement's max_steps of 5. No run_for() is needed between call and
  // check, since the device's services answer at once.
  EXPECT_EQ(stored("achievement_hygienist"), 5);
  EXPECT_EQ(completions("achievement_hygienist"), 1);
  services->submit_score("minigame_archer", 50);
  services->flush_local_buffer();
  EXPECT_FALSE(std::filesystem::exists(docs_ / gn::kBufferFile));
}

}  // namespace
}  // namespace game

namespace game {
namespace {

namespace gn = lib_gamenetworks;

// Adds a record of the snapshot results on the bus, for tests that call a backend directly instead
// of going through the facade.
class SnapshotBackends : public GameServicesTest {
 protected:
  std::vector<Json> results;
  // Call it after the sign-in, so that `results` starts empty; other actions are filtered out in
  // any case.
  void listen() {
    rt_->bus().add("gameServicesEvent", [this](Json& e) {
      const std::string a = e.value("action", "");
      if (a == "save_game" || a == "load_game" || a == "check_load_game" || a == "load_silent") results.push_back(e);
    });
  }
  // Builds the smallest backup text a backend can read a level from.
  static std::string saved_at(int level) {
    return Json{{"metadata", {{"level", level}, {"time", "then"}}}, {"stats", Json::object()}}.dump();
  }
};

TEST_F(SnapshotBackends, AnAutoSaveNeverWritesOverAHigherLevel) {
  start();
  sign_in();
  listen();
  auto* b = services->backend();
  struct Case {
    std::string stored;
    int level;
    bool written;
  };
  // The stored level is compared with the running game's: 12 against 11 is left alone, 12 against
  // 12 or 13 is overwritten, and an empty snapshot holds no level to protect.
  for (const Case& c : {Case{saved_at(12), 11, false}, {saved_at(12), 12, true}, {saved_at(12), 13, true}, {"", 1, true}}) {
    plugin().state()["snapshots"]["save"] = {{"contents", c.stored}, {"description", ""}};
    lib_stats::set_stats_data("level", c.level, true);
    b->save_snapshot("save", "new", "", true);
    run_for(100);
    EXPECT_EQ(plugin().state()["snapshots"]["save"]["contents"] == "new", c.written) << c.level;
  }
  EXPECT_TRUE(results.empty()) << "an auto-save reports nothing";

  // No snapshot yet: a save creates it, a read answers that it is not there.
  plugin().state()["snapshots"] = Json::object();
  // Both requests go out before any frame runs. The read still answers first and finds nothing,
  // although the save after it creates the snapshot.
  b->open_snapshot("other", false, 0, false);
  b->save_snapshot("other", "x", "", false);
  run_for(100);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0]["action"], "load_game");
  EXPECT_EQ(results[0]["status"], "false");
  EXPECT_EQ(results[0]["real_name"], "SNAPSHOT_NOT_FOUND");
  EXPECT_EQ(results[1]["action"], "save_game");
  EXPECT_EQ(results[1]["status"], "true");
  EXPECT_EQ(plugin().state()["snapshots"]["other"]["contents"], "x");
}

TEST_F(SnapshotBackends, ICloudRecordsAnswerNotFoundNetworkAndUpdates) {
  // With the Play Games switch off and the platform "itunes", load() sets up the iCloud backend
  // and not the store's.
  g_.zerilo_settings.update({{"is_gpgs_platform", false}, {"targetPlatform", "itunes"}});
  services = gn::load();
  run_for(200);  // started, and the account answered
  auto* b = dynamic_cast<lib_icloud::Backend*>(services->icloud());
  ASSERT_TRUE(b && b->is_connected());
  listen();
  std::vector<Json> answers;
  auto keep = [&](const Json& r) { answers.push_back(r); };
  // The read is asked for before the first save and so finds no record. That save creates it
  // (is_update false), and the save after the first run_for() changes it (is_update true).
  b->load_record("owned_items", keep);
  b->save_record("owned_items_rec", "owned_items", {{"contents", "{}"}}, keep);
  run_for(100);
  b->save_record("owned_items_rec", "owned_items", {{"contents", "{\"a\":1}"}}, keep);
  run_for(100);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0]["data"]["error_code"], lib_icloud::ERROR_CODE_RECORD_NOT_FOUND);
  EXPECT_EQ(answers[1]["data"]["is_update"], false);
  EXPECT_EQ(answers[2]["data"]["is_update"], true);

  // The failing fetch also fails the save, which shows that a manual save reads the record before
  // writing.
  b->plugin()->script_failure("fetch", "3");
  b->save_snapshot("save", "data", "", false);
  b->load_record("owned_items", keep);
  run_for(100);
  // Only the snapshot save reports on the bus; load_record() answers just the function it was
  // given.
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]["status"], "false");
  EXPECT_EQ(results[0]["real_name"], "network_unavailable");
  EXPECT_EQ(answers.back()["data"]["info"], "network_unavailable");
}

#if TOLVY_DEVTOOLS
TEST_F(SnapshotBackends, TheICloudPanelSavesDeletesAndKeepsTheOwnedItemsRecord) {
  g_.zerilo_settings.update({{"is_gpgs_platform", false}, {"targetPlatform", "itunes"}, {"snapshot_file_name", "save"}});
  services = gn::load();
  run_for(200);
  auto* b = dynamic_cast<lib_icloud::Backend*>(services->icloud());
  ASSERT_TRUE(b && b->is_connected());
  auto panel = b->test(0, 0);
  // Finds a button by its visible label and sends it the end of a touch, then lets the request
  // complete. It returns false when no label matches, so the ASSERT around it also catches a
  // renamed button.
  auto press = [&](const std::string& label) {
    for (const auto& child : panel->children()) {
      auto button = std::static_pointer_cast<engine::display::Group>(child);
      auto text = std::static_pointer_cast<engine::display::Text>(button->find("label"));
      if (text && text->text == label) {
        engine::TouchEvent e;
        e.phase = engine::TouchPhase::ended;
        button->dispatch_touch(e);
        run_for(100);
        return true;
      }
    }
    return false;
  };
  const auto& records = b->plugin()->state()["records"];
  ASSERT_TRUE(press("Save game"));
  EXPECT_TRUE(records.contains("save"));
  ASSERT_TRUE(press("Delete saved game"));
  EXPECT_FALSE(records.contains("save"));
  ASSERT_TRUE(press("Save owned items"));
  ASSERT_TRUE(records.contains("owned_items"));
  // The record is stored under its name, with the type kept inside it as a field.
  EXPECT_EQ(records["owned_items"].value("type", ""), "owned_items_rec");
  ASSERT_TRUE(press("Delete owned items"));
  EXPECT_FALSE(records.contains("owned_items"));
  std::static_pointer_cast<lib_object::LibObject>(panel)->destroy();
}
#endif

}  // namespace
}  // namespace game
