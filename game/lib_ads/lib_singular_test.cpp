// The attribution wrapper over its stand-in plug-in: the first start, the milestones, the
// forwarded events and the impressions.
#include "game/lib_ads/lib_singular.hpp"

#include <gtest/gtest.h>

#include "engine/native/paths.hpp"
#include "engine/native/remote_services_stand_in.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::lib_singular {
namespace {

class Singular : public rooms::testing::RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    // Must come before `set_plugin`, which reads the forwarded list for the one and only time.
    g->zerilo_settings.update({{"singular_enabled", true}, {"vantorEnterprise", true}, {"singular_api_key", "k"},
                               {"singular_secret", "s"}, {"singular_forwarded_events", {"level_up"}}});
    engine::native::PathOptions o;
    o.documents = docs;
    stand_in = std::make_shared<engine::native::SingularStandIn>(h->rt(), engine::native::Paths(o));
    set_plugin(stand_in);
  }
  std::vector<std::string> sent() const {
    std::vector<std::string> out;
    for (const auto& c : stand_in->calls_of("log_event")) out.push_back(c.args.value("name", ""));
    return out;
  }
  // Goes through the bus, so it has an effect only while the wrapper's listeners are attached.
  void displayed(const std::string& provider = "admob", const char* kind = "interstitial_event") {
    h->rt().bus().post(kind, Json{{"action", "displayed"}, {"provider", provider}});
  }
  std::shared_ptr<engine::native::SingularStandIn> stand_in;
};

TEST_F(Singular, TheFirstStartIsReportedOnceWithItsTime) {
  init();
  ASSERT_EQ(sent(), std::vector<std::string>{"first_open"});
  const Json file = *utils::loadTable("singular.json");
  const Json data = Json::parse(stand_in->calls_of("log_event")[0].args["data"].get<std::string>());
  // The event and the file must carry the same time, not two readings of the clock.
  EXPECT_EQ(data["_timestamp"], file["first_open"]);
  const auto init_call = stand_in->calls_of("init").at(0).args;
  EXPECT_EQ(init_call["limit_data_sharing"], "true");
  EXPECT_EQ(init_call["api_key"], "(set)");  // never the key itself
  // A second start in the same installation sends none, and the listeners are not doubled.
  stand_in->clear_calls();
  // The file written by the first `init` now exists, which is what keeps first_open from being
  // sent again.
  init();
  start(true);
  EXPECT_TRUE(sent().empty());
  displayed();
  // A doubled listener would count the ad twice and send "ad_displayed" twice.
  EXPECT_EQ(sent(), (std::vector<std::string>{"ads_displayed_01", "ad_displayed"}));
}

TEST_F(Singular, TwentyAdsReachFourMilestonesAndAFailedSendIsRetried) {
  init();
  // Drops first_open, leaving only what the ads cause.
  stand_in->clear_calls();
  std::vector<std::string> milestones;
  for (int i = 1; i <= 25; ++i) {
    // The milestone is sent before "ad_displayed", so the single failure falls on the milestone.
    if (i == 10) stand_in->fail_log_events = 1;  // the tenth ad's milestone does not go through
    const auto before = stand_in->calls_of("log_event").size();
    displayed();
    const auto calls = stand_in->calls_of("log_event");
    // Looks only at the calls this ad caused and labels them with its number. The failed try is
    // recorded as well, hence both "10:" and "11:" for the same milestone.
    for (auto k = before; k < calls.size(); ++k) {
      const std::string n = calls[k].args.value("name", "");
      if (n.rfind("ads_displayed_", 0) == 0) milestones.push_back(std::to_string(i) + ":" + n);
    }
  }
  EXPECT_EQ(milestones, (std::vector<std::string>{"1:ads_displayed_01", "5:ads_displayed_05", "10:ads_displayed_10",
                                                  "11:ads_displayed_10", "20:ads_displayed_20"}));
  EXPECT_EQ((*singular_data())["ads_counter"]["cnt"], 25);
}

TEST_F(Singular, ACountWithoutMarksSendsTheMissedMilestonesTogether) {
  // An existing file means no first_open. The next ad is the eighth, which reaches 1 and 5 but not
  // 10.
  utils::saveTable(Json{{"first_open", 5}, {"ads_counter", {{"cnt", 7}}}}, "singular.json");
  init();
  // A house ad counts but sends no "ad_displayed".
  displayed("zerilo", "video_event");
  EXPECT_EQ(sent(), (std::vector<std::string>{"ads_displayed_01", "ads_displayed_05"}));
  displayed("admob", "video_event");
  const auto last = stand_in->calls_of("log_event").back().args;
  EXPECT_EQ(last["name"], "ad_displayed");
  EXPECT_EQ(Json::parse(last["data"].get<std::string>()),
            (Json{{"ad_type", "rewarded"}, {"network", "ads_admob"}}));
  const Json file = *utils::loadTable("singular.json");
  // 7 on file plus the house ad and the admob ad.
  EXPECT_EQ(file["ads_counter"]["cnt"], 9);
  EXPECT_EQ(file["ads_counter"]["ads_displayed_05"], true);
  EXPECT_FALSE(file["ads_counter"].contains("ads_displayed_10"));
}

TEST_F(Singular, ForwardedEventsTakeTheirTypedValues) {
  init();
  stand_in->clear_calls();
  // `level` comes in the typed form and must arrive as the bare 3; `pet` is a plain text and must
  // pass as it is.
  h->rt().bus().post("analytics_event", Json{{"log_name", "level_up"},
                                             {"log_params", {{"level", {{"value", 3}, {"kind", "integer"}}}, {"pet", "dog"}}}});
  // Not on the forwarded list, so it must leave no call.
  h->rt().bus().post("analytics_event", Json{{"log_name", "shop_open"}, {"log_params", {{"a", 1}}}});
  ASSERT_EQ(sent(), std::vector<std::string>{"level_up"});
  const Json data = Json::parse(stand_in->calls_of("log_event")[0].args["data"].get<std::string>());
  EXPECT_EQ(data["level"], 3);
  EXPECT_EQ(data["pet"], "dog");
  EXPECT_TRUE(data.contains("_timestamp"));
}

TEST_F(Singular, WithoutCredentialsOrPlugInNothingHappens) {
  // Erasing it after the set-up still works, because `init` reads the credentials on each call.
  g->zerilo_settings.erase("singular_secret");
  init();
  EXPECT_EQ(stand_in->call_count("init"), 0u);
  // `init` returned before loading its data, so a later start with credentials still counts as the
  // first.
  EXPECT_FALSE(utils::fileExists("singular.json"));
  // No listeners were attached either, so this post goes unheard.
  displayed();
  EXPECT_TRUE(sent().empty());
  set_plugin(nullptr);
  EXPECT_FALSE(log_event("x"));
  EXPECT_FALSE(log_impression("ironsource", Json{{"revenue", 1}}));
}

// `init` is not called: an impression needs only a plug-in, not the data file or the listeners.
TEST_F(Singular, ImpressionsGoOnlyToTheIronsourceCall) {
  EXPECT_FALSE(log_impression("admob", Json{{"revenue", 1}}));
  EXPECT_FALSE(log_impression("ironsource", nullptr));
  EXPECT_EQ(stand_in->call_count("log_impression_ironsource"), 0u);
  EXPECT_TRUE(log_impression("ironsource", Json{{"revenue", 1}}));
  // The impression is handed over as the object itself, not as JSON text like the data of
  // `log_event`.
  EXPECT_EQ(stand_in->calls_of("log_impression_ironsource").at(0).args, (Json{{"revenue", 1}}));
  // A plug-in that does not offer the call gives false, even for a valid impression.
  stand_in->offers_log_impression_ironsource = false;
  EXPECT_FALSE(log_impression("ironsource", Json{{"revenue", 1}}));
}

}  // namespace
}  // namespace game::lib_singular
