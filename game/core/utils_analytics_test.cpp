/*
 * Checks what the analytics functions hand to each service against what they post on the bus. The
 * fixture switches Firebase on and collects the bus events, so a test logs something and then
 * compares the newest recorded call with the newest bus event. Other tests cover the switches that
 * start each service, the record files with their rotation, and the debug print. They work on the
 * recorders' own lists and on files in the test's documents folder.
 */
#include "game/core/analytics_recorder.hpp"
#include "game/core/core_test_support.hpp"
#include "game/core/utils.hpp"

namespace game {
namespace {

using testing::CoreTest;

// Starts each test with a Firebase recorder in place and a listener on the bus; Google Analytics
// and GameAnalytics are left for the tests that need them.
class Analytics : public CoreTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first, because the lines below use its globals and runtime.
    CoreTest::SetUp();
    g_.zerilo_settings["google_firebase"] = true;
    g_.zerilo_settings["vantorEnterprise"] = true;
    ASSERT_TRUE(utils::init_firebase_analytics());
    // Checked apart from the answer above, since the set-up also answers true when it leaves the
    // slot empty.
    ASSERT_TRUE(g_.utils.firebase_analytics);
    rt_->bus().add("analytics_event", [this](Json& e) { bus_.push_back(e); });
  }
  // The set-up already records an "init" call, so there is a last call even before a test logs
  // anything.
  const Json& last() const { return g_.utils.firebase_analytics->calls().back(); }
  std::vector<Json> bus_;
};

TEST_F(Analytics, FirebaseCutsKeysAndTextsButTheBusCarriesThemWhole) {
  // Five bytes over the key limit of 40 and fifty over the value limit of 100, so both cuts show.
  std::string long_key(45, 'k');
  std::string long_value(150, 'v');
  Json params = {{long_key, long_value}, {"lines", "one\ntwo"}, {"n", 3}, {"flag", true}};
  ASSERT_TRUE(utils::logEvent("shopping", params));
  const Json& p = last()["params"];
  EXPECT_EQ(last()["call"], "event");
  EXPECT_EQ(p[std::string(40, 'k')], std::string(100, 'v'));
  EXPECT_EQ(p["lines"], "one two");
  EXPECT_EQ(p["n"], 3);
  EXPECT_EQ(p["flag"], true);
  ASSERT_EQ(bus_.size(), 1u);
  EXPECT_EQ(bus_[0]["log_name"], "shopping");
  // The whole map is compared, which fails if the long key, the long value or the line break was
  // altered on the way to the bus.
  EXPECT_EQ(bus_[0]["log_params"], params);
}

TEST_F(Analytics, CutsCountBytesNotCharacters) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "\xC3\xA9";  // 60 characters, 120 bytes
  utils::logEvent("e", {{"t", text}});
  // 100 bytes are 50 of these two-byte characters; a cut by characters would have kept all 120
  // bytes.
  EXPECT_EQ(last()["params"]["t"].get<std::string>().size(), 100u);
}

TEST_F(Analytics, ATypedPairMakesATypedEvent) {
  Json value = {{"value", 0.0125}, {"kind", "double"}};
  utils::logEvent("ad_impression", {{"value", value}, {"ad_source", std::string(120, 's')}});
  EXPECT_EQ(last()["call"], "typed_event");
  EXPECT_EQ(last()["params"]["value"], value);
  // The long text next to the typed pair is still cut, from 120 bytes to 100.
  EXPECT_EQ(last()["params"]["ad_source"].get<std::string>().size(), 100u);
}

TEST_F(Analytics, TheOtherForms) {
  utils::logEvent("welcome_back", "time", std::string("3600"));
  EXPECT_EQ(last()["params"], (Json{{"time", "3600"}}));
  utils::logEvent("welcome_back", "time");
  EXPECT_EQ(last()["params"], (Json{{"time", "not_set"}}));
  utils::logEvent("errors", "report text");
  EXPECT_EQ(last()["call"], "error");
  EXPECT_EQ(last()["text"], "report text");
  // An empty map counts as present, unlike the null in the next test.
  utils::logEvent("tutorial_complete", Json::object());
  EXPECT_EQ(last()["params"], Json::object());
  EXPECT_EQ(bus_.back()["log_params"], Json::object());
}

TEST_F(Analytics, AbsentArgumentsSendNothing) {
  // The count is compared instead of expecting zero, because "init" is already in the list.
  auto before = g_.utils.firebase_analytics->calls().size();
  EXPECT_FALSE(utils::logEvent("name", nullptr));
  EXPECT_FALSE(utils::logEvent("", Json::object()));
  EXPECT_FALSE(utils::logScreen(""));
  EXPECT_EQ(g_.utils.firebase_analytics->calls().size(), before);
  EXPECT_TRUE(bus_.empty());
  EXPECT_TRUE(utils::logScreen("home_kitchen"));
  // The listener sees "name" beside the two posted fields; it holds the name the event was posted
  // under.
  EXPECT_EQ(bus_.back(), (Json{{"name", "analytics_event"}, {"log_name", "screen_view"},
                               {"log_params", {{"screen_name", "home_kitchen"}}}}));
}

TEST_F(Analytics, WithNoServiceTheBusStillGetsTheEvent) {
  g_.utils.firebase_analytics.reset();
  EXPECT_TRUE(utils::logEvent("level_up", {{"level", 2}}));
  EXPECT_EQ(bus_.size(), 1u);
  EXPECT_FALSE(utils::log({{"event_id", "server_request:crosspromo:data"}}));
}

TEST_F(Analytics, RecordsGoToAJsonLinesFile) {
  utils::logEvent("level_up", {{"level", 2}});
  auto text = utils::read_file(docs_ / "analytics_firebase_analytics.jsonl");
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\"level_up\""), std::string::npos);
}

// The log is rotated when it would pass its size, keeping one old file: it never grows
// without bound, on disk or in memory.
TEST_F(Analytics, TheLogIsRotatedKeepingOneOldFile) {
  const auto file = docs_ / "analytics_test.jsonl";
  AnalyticsRecorder rec("test", file, 1000);
  // Each line is longer than its 40 bytes of padding, so 200 of them pass 8000 bytes and force
  // several rotations at a limit of 1000.
  for (int i = 0; i < 200; ++i) rec.record("event", {{"n", i}, {"pad", std::string(40, 'x')}});
  EXPECT_LE(std::filesystem::file_size(file), 1000u);
  EXPECT_LE(std::filesystem::file_size(file.string() + ".1"), 1000u);
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".2"));
  // The newest record must be in the current file, not in the rotated one.
  EXPECT_NE(utils::read_file(file)->find("\"n\":199"), std::string::npos);
  // A new recorder over the same file goes on counting from its size.
  AnalyticsRecorder again("test", file, 1000);
  // Thirty lines hold at least 1200 bytes of padding, so this recorder has to rotate as well.
  for (int i = 0; i < 30; ++i) again.record("event", {{"pad", std::string(40, 'y')}});
  EXPECT_LE(std::filesystem::file_size(file), 1000u);
  // An empty path means no file, so only the bound on the list in memory is tested here.
  AnalyticsRecorder memory("test", {});
  for (std::size_t i = 0; i < AnalyticsRecorder::kMaxCallsKept + 10; ++i) memory.record("e");
  EXPECT_LE(memory.calls().size(), AnalyticsRecorder::kMaxCallsKept);
}

TEST_F(Analytics, ServicesStartOnlyWithTheirSwitchesAndNeverRecordTheSecret) {
  EXPECT_FALSE(utils::init_google_analytics());
  g_.zerilo_settings["google_analytics"] = true;
  g_.zerilo_settings["gaId"] = "";
  // The switch alone is not enough: an empty id is refused too.
  EXPECT_FALSE(utils::init_google_analytics());
  g_.zerilo_settings["gaId"] = "UA-1";
  EXPECT_TRUE(utils::init_google_analytics());

  g_.zerilo_settings["gameanalytics_game_key"] = "game-key";
  utils::init_gameanalytics();
  EXPECT_FALSE(g_.utils.gameanalytics);
  g_.zerilo_settings["gameanalytics_secret_key"] = "top-secret";
  utils::init_gameanalytics("composer");
  ASSERT_TRUE(g_.utils.gameanalytics);
  EXPECT_TRUE(utils::log({{"event_id", "a:b"}}));
  // The secret is looked for in the calls kept in memory and, below, in the file, as each could
  // leak it separately.
  for (const auto& c : g_.utils.gameanalytics->calls()) EXPECT_EQ(c.dump().find("top-secret"), std::string::npos);
  EXPECT_EQ(utils::read_file(docs_ / "analytics_gameanalytics.jsonl")->find("top-secret"), std::string::npos);
}

TEST_F(Analytics, PrintDebugOnlyWithItsSetting) {
  utils::print_debug("Spa pool", {"a", 5});
  EXPECT_TRUE(lines_.empty());
  g_.zerilo_settings["print_debug"] = true;
  utils::print_debug("Spa pool", {"a", 5});
  // Two blanks follow the colon: one ends the prefix and one precedes each value.
  EXPECT_EQ(lines_with("Spa pool (1700000000):  a 5"), 1);
}

TEST_F(Analytics, FirebaseNeedsTheNativeBuild) {
  g_.utils.firebase_analytics.reset();
  g_.zerilo_settings["vantorEnterprise"] = false;
  // True with an empty slot: the service is switched on but the build has no plug-in.
  EXPECT_TRUE(utils::init_firebase_analytics());
  EXPECT_FALSE(g_.utils.firebase_analytics);
  g_.zerilo_settings["google_firebase"] = false;
  EXPECT_FALSE(utils::init_firebase_analytics());
}

}  // namespace
}  // namespace game
