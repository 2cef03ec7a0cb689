/*
 * Runs the start of the game in a test harness whose time the test advances, and checks what it
 * leaves behind: the first scene, the session and settings, the ad facade and the listeners. A
 * test prepares its case with settings overrides or files in the documents folder, then calls
 * start(), which builds a new harness and app and lets time run. The folder outlives a second
 * start() within a test, so what one run saves is the input of the next. After that the tests call
 * the startup functions directly or send keys and events through the harness.
 */
#include "game/app/startup.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/scene/scene_manager.hpp"
#include "engine/testing/harness.hpp"
#include "game/app/app.hpp"
#include "game/core/game_scene.hpp"
#include "game/core/utils.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"
#include "game/lib_ads/lib_crosspromo_icon.hpp"
#include "game/lib_ads/lib_firebase.hpp"
#include "game/services/lib_daily_challenge_def.hpp"
#include "game/state/lib_stats.hpp"

namespace game {
namespace {

namespace fs = std::filesystem;

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep test processes that run side by side out of each
    // other's folders.
    docs = fs::temp_directory_path() /
           ("tolvy-start-" + std::to_string(::getpid()) + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(docs);
    fs::create_directories(docs);
  }
  void TearDown() override {
    // The app goes before the harness because it was built on the harness's runtime; the folder
    // goes last, when nothing is left to write to it.
    app.reset();
    h.reset();
    fs::remove_all(docs);
  }
  // A start of the program up to its first scene (or up to `ms`).
  void start(Json overrides = Json::object(), double ms = 1000) {
    // A second start() in a test must end the old app before its harness is replaced on the next
    // line. The documents folder is deliberately left alone here.
    app.reset();
    h = std::make_unique<engine::testing::Harness>();
    game::AppOptions o;
    o.documents = docs;
    o.seed = 5;
    // Set after the caller's overrides, so a test cannot switch it on through them.
    overrides["debug"] = false;
    o.settings_overrides = overrides;
    app = std::make_unique<game::App>(h->rt(), nullptr, o);
    app->launch();
    // The default 1000 ms covers the two pauses, 500 + 250 = 750 ms, with 250 ms to spare for the
    // first scene.
    h->advance(ms);
  }
  // Asks the current app on every call, since start() replaces it.
  game::Globals& g() { return app->globals(); }
  Json read(const std::string& name) {
    std::ifstream in(docs / name);
    // With exceptions off, a missing or malformed file gives a discarded value, for which
    // is_object() is false; check that before reading keys from it.
    return Json::parse(in, nullptr, false);
  }

  fs::path docs;
  std::unique_ptr<engine::testing::Harness> h;
  // Declared after the harness, so it is also destroyed before it if TearDown does not run.
  std::unique_ptr<game::App> app;
};

// A scene that records what the startup listeners pass on to the current scene: a count of back
// presses and the application events by name, in order.
class BackScene : public game::GameScene {
 public:
  int backs = 0;
  std::vector<std::string> events;
  BackScene() {
    // Both hooks capture this, so the object must stay where it was made; a copy would go on
    // counting in the first one.
    onBackButtonPressed = [this] { ++backs; };
    onApplicationEvent = [this](const std::string& e) { events.push_back(e); };
  }
};

}  // namespace

TEST_F(Startup, AFirstRunReachesTheLivingRoomWithANewSession) {
  start();
  EXPECT_EQ(g().composer->current_name(), "home_livingroom");
  Json session = read(g().zerilo_settings.value("session_data_file", "session.dat"));
  ASSERT_TRUE(session.is_object());
  EXPECT_TRUE(session.value("music", false));
  EXPECT_TRUE(session.value("sound", false));
  EXPECT_TRUE(session.contains("first_run"));
  EXPECT_TRUE(fs::exists(docs / "tolvy.db"));
  EXPECT_EQ(g().effect_next, "crossFade");
  EXPECT_EQ(g().effect_time, 100);
  // Either outcome of the ad policy passes, but a facade that exists must have its exit-shop
  // operation installed.
  EXPECT_TRUE(g().lib_ads == nullptr || g().lib_ads->show_exit_shop_ad);
}

TEST_F(Startup, TheFirstSceneFollowsWhereThePetSleeps) {
  struct Case {
    Json game;
    const char* scene;
  } cases[] = {
      {Json::object(), "home_livingroom"},
      {{{"room", "home_kitchen"}}, "home_kitchen"},
      {{{"room", "home_kitchen"}, {"char_sleeping", 1}}, "home_bedroom"},
      {{{"room", "home_kitchen"}, {"char_sleeping", 1}, {"hammock_sleep", 1}}, "home_tolvyland"},
      {{{"room", "home_bathroom"}, {"char_sleeping", 1}, {"dog_house_sleep", 1}}, "home_tolvyland"},
      {{{"room", "home_kitchen"}, {"char_sleeping", 0}, {"hammock_sleep", 1}}, "home_kitchen"},
  };
  start();
  for (const auto& c : cases) {
    // All four keys are written for every case, null where the case names none, so nothing carries
    // over. The fifth case, for example, clears the fourth's hammock_sleep and so reaches
    // home_tolvyland through dog_house_sleep alone.
    for (const char* k : {"room", "char_sleeping", "hammock_sleep", "dog_house_sleep"})
      lib_stats::set_game_data(k, c.game.contains(k) ? c.game[k] : Json(), true);
    EXPECT_EQ(game::startup::first_scene_name(), c.scene) << c.game.dump();
  }
}

TEST_F(Startup, TheBackKeyFollowsTheBlockingFlags) {
  start();
  g().composer->register_scene("back_scene", [] { return std::make_shared<BackScene>(); });
  g().composer->goto_scene("back_scene");
  h->advance(100);
  auto* scene = dynamic_cast<BackScene*>(g().composer->current());
  ASSERT_TRUE(scene);
  using engine::KeyEvent;
  using engine::KeyPhase;
  struct Case {
    bool blocked, handled, loading;
    KeyEvent key;
    bool answer;
    int backs;
  } cases[] = {
      {false, false, false, {"back", KeyPhase::down}, true, 1},
      {false, false, false, {"back", KeyPhase::up}, true, 0},
      {true, false, false, {"back", KeyPhase::down}, false, 0},   // the full-screen view handles it
      {false, true, false, {"back", KeyPhase::down}, true, 0},    // swallowed
      {false, true, false, {"volumeup", KeyPhase::down}, true, 0},
      {false, false, true, {"back", KeyPhase::down}, true, 0},    // loading screen up
      {false, false, false, {"a", KeyPhase::down}, false, 0},
  };
  for (const auto& c : cases) {
    g().KEY_EVENT_BLOCKED = c.blocked;
    g().KEY_EVENT_BLOCKED_HANDELED = c.handled;
    // The picture's presence is what blocks the key, so an empty group will do.
    g().utils.loading_img = c.loading ? std::make_shared<engine::display::Group>() : nullptr;
    // The same scene serves every row, so each row is judged by the difference and not by the
    // total.
    const int before = scene->backs;
    EXPECT_EQ(game::startup::on_key_event(c.key), c.answer) << c.key.key_name;
    EXPECT_EQ(scene->backs - before, c.backs) << c.key.key_name;
  }
  g().KEY_EVENT_BLOCKED = g().KEY_EVENT_BLOCKED_HANDELED = false;
  g().utils.loading_img = nullptr;
  h->key("back");  // through the real key listener
  // The first row of the table left the count at 1, so reaching 2 takes a press that came through
  // the listener.
  EXPECT_GE(scene->backs, 2);
  h->suspend_for(10);
  EXPECT_EQ(scene->events, (std::vector<std::string>{"suspend", "resume"}));
}

TEST_F(Startup, TheExitShopCycleTakesItsTurnsInOrder) {
  // The age gate must be off, because a fresh install with it on gets no ad facade. With counts of
  // 1 and 2 the four turns below run promotion, interstitial, interstitial, promotion: two of
  // each. Interstitials first would give three requests and one promotion.
  start({{"showAds", true}, {"show_age_gate", false}, {"exit_shop_crosspromo_cnt", 1}, {"exit_shop_interstitial_cnt", 2}});
  ASSERT_TRUE(g().lib_ads);
  auto* facade = dynamic_cast<lib_ads_v2::Facade*>(g().lib_ads.get());
  ASSERT_TRUE(facade);
  lib_crosspromo_icon::set_games_data({{"assets_data", {{{"app_sku", "game.a"}}, {{"app_sku", "game.b"}}}}});
  for (int i = 0; i < 4; ++i) g().lib_ads->show_exit_shop_ad();
  EXPECT_EQ(lib_crosspromo_icon::opened().size(), 2u);
  EXPECT_EQ(facade->requests, (std::vector<std::string>{"exit_shop (forced)", "exit_shop (forced)"}));
  // Every game is shown once before any again.
  EXPECT_NE(lib_crosspromo_icon::opened()[0], lib_crosspromo_icon::opened()[1]);

  g().zerilo_settings["exit_shop_crosspromo_cnt"] = 0;
  g().zerilo_settings["exit_shop_interstitial_cnt"] = 0;
  // Starts the cycle afresh. With both counts at zero a turn opens nothing, so the two lists,
  // which are never cleared here, keep their two entries.
  facade->int_cnt = facade->cpr_cnt = 0;
  g().lib_ads->show_exit_shop_ad();
  EXPECT_EQ(lib_crosspromo_icon::opened().size(), 2u);
  EXPECT_EQ(facade->requests.size(), 2u);
}

TEST_F(Startup, AFreshInstallWithTheAgeGateHasNoAdFacade) {
  start({{"show_age_gate", true}});
  EXPECT_EQ(g().lib_ads, nullptr);
  // Once the tutorial is over the next start loads it, with the exit-shop operation.
  lib_stats::set_game_data("tutorial_mode", false, true);
  // The next start builds a new app that knows this one only by its files, so the change has to be
  // saved first.
  lib_stats::save();
  start({{"show_age_gate", true}});
  ASSERT_NE(g().lib_ads, nullptr);
  EXPECT_TRUE(g().lib_ads->show_exit_shop_ad);
}

TEST_F(Startup, RemoteValuesThatFailTheirTestChangeNothing) {
  // The temporary stream closes at the end of the statement, so the file is complete before
  // start() reads it. The order is JSON text inside a string: it parses, but to an object where a
  // list is wanted.
  std::ofstream(docs / "firebase_remote_config.json")
      << R"({"level_xp_factor": 0, "minigame_coins_factor": "lots", "time_between_ads": "x",
            "minigames_order": "{\"not\": \"a list\"}"})";
  start({{"firebase_remote_config", true}, {"level_xp_factor", 1.5}, {"minigame_coins_factor", 2}});
  EXPECT_EQ(g().zerilo_settings["level_xp_factor"], 1.5);
  EXPECT_EQ(g().zerilo_settings["minigame_coins_factor"], 2);
  EXPECT_FALSE(g().session.contains("minigames_order"));
  EXPECT_EQ(lib_daily_challenge_def::fixes(), 0);

  std::ofstream(docs / "firebase_remote_config.json")
      << R"({"level_xp_factor": "2.5", "time_between_ads": 45, "minigames_order": "[\"minigame_golf\", \"minigame_ludo\"]"})";
  // The earlier overrides are left out, so 2.5 can only come from the remote text "2.5", which is
  // accepted as a number.
  start({{"firebase_remote_config", true}});
  EXPECT_EQ(g().zerilo_settings["level_xp_factor"], 2.5);
  EXPECT_EQ(g().zerilo_settings["time_between_ads"], 45);
  EXPECT_EQ(g().session["minigames_order"], Json::array({"minigame_golf", "minigame_ludo"}));
  EXPECT_EQ(g().composer->get_variable("refresh_minigames_order"), true);
  EXPECT_EQ(lib_daily_challenge_def::fixes(), 1);
}

TEST_F(Startup, ARemoteAnswerWithoutXmasTurnsTheSeasonalPackOff) {
  start({{"item_packs", {{"christmas", true}}}});
  g().session["xmas_enabled"] = true;
  Json answer{{"success", true}, {"t", 123}};
  auto& s = game::startup::state();
  // Without a configuration host no answer came, so start-up still listens for its first one.
  if (s.remote_listener) h->rt().bus().remove(s.remote_listener);
  // The handler receives just the event, so the new id goes into the shared state, where the start
  // keeps its own.
  s.remote_listener = h->rt().bus().add("remote_config_event", [](Json& e) { game::startup::on_remote_config_event(e); });
  h->rt().bus().post("remote_config_event", Json{{"status", "refresh"}, {"response", answer}});
  EXPECT_EQ(g().session["xmas_enabled"], false);
  EXPECT_EQ(g().zerilo_settings["item_packs"]["christmas"], false);
  // The listener went with its first event: a later answer changes nothing.
  h->rt().bus().post("remote_config_event", Json{{"status", "refresh"}, {"response", {{"xmas", "1"}}}});
  EXPECT_EQ(g().session["xmas_enabled"], false);
}

TEST_F(Startup, AnOldSessionFileIsFilledAndSavedAtEveryStart) {
  start();
  const std::string file = g().zerilo_settings.value("session_data_file", "session.dat");
  std::ofstream(docs / file) << R"({"music": false, "sound": true, "music_volume": 0.2})";
  start();
  // Read back from disk, which shows that the filled-in keys were saved and not just held in
  // memory.
  Json session = read(file);
  EXPECT_EQ(session["music"], false);
  EXPECT_EQ(session["music_volume"], 0.2);
  EXPECT_TRUE(session.contains("gpgs"));
  EXPECT_TRUE(session.contains("language_index"));
  EXPECT_FALSE(session.contains("show_video"));  // other missing keys stay missing
}

TEST_F(Startup, ACorruptSessionFileNeitherStopsTheStartNorIsLost) {
  start();
  const std::string file = g().zerilo_settings.value("session_data_file", "session.dat");
  std::ofstream(docs / file) << "{ this is not json";
  start();
  EXPECT_EQ(g().composer->current_name(), "home_livingroom");
  bool kept = false;
  for (auto& e : fs::directory_iterator(docs))
    if (e.path().filename().string().rfind(file + ".broken", 0) == 0) kept = true;
  EXPECT_TRUE(kept);
  EXPECT_TRUE(read(file).is_object());
}

}  // namespace game

namespace game {

TEST_F(Startup, OnIosTheCloudSwitchTakesTheAccountStateTwoSecondsAfterTheStartOnce) {
  struct Case {
    const char* platform;
    const char* account;  // the stand-in's account state, or none
    const char* session;  // a session file already there, or none
    Json expected;        // the key after 2 s; null: absent
  };
  // A connected account is the default; no_account turns the switch off, a stored false wins over
  // the account state, and the "play" build never gets the key.
  const Case cases[] = {
      {"itunes", nullptr, nullptr, true},
      {"itunes", "no_account", nullptr, false},
      {"itunes", nullptr, R"({"icloud_connected": false})", false},
      {"play", nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.platform) + " " + (c.account ? c.account : "-") + " " + (c.session ? c.session : "-"));
    // A session file left by the row before would already hold the key: the first row's true would
    // decide the second.
    fs::remove_all(docs);
    fs::create_directories(docs / "stand_ins");
    if (c.account) std::ofstream(docs / "stand_ins" / "icloud.json") << Json{{"account", c.account}}.dump();
    if (c.session) std::ofstream(docs / "session.dat") << c.session;
    start({{"targetPlatform", c.platform}, {"is_gpgs_platform", false}}, 1500);
    // At 1.5 s the two seconds have not passed, so only a stored value can be there. The second
    // look, at 3 s, falls after them even when they count from the deferred start at 500 ms, which
    // makes 2.5 s.
    EXPECT_EQ(g().session.value("icloud_connected", Json()), c.session ? Json(false) : Json());
    h->advance(1500);
    const std::string file = g().zerilo_settings.value("session_data_file", "session.dat");
    EXPECT_EQ(g().session.value("icloud_connected", Json()), c.expected);
    EXPECT_EQ(read(file).value("icloud_connected", Json()), c.expected);
  }
}

}  // namespace game
