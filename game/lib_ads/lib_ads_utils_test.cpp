// The ad events that reach analytics, the test-device lists and the advertising-id file.
#include "game/lib_ads/lib_ads_utils.hpp"

#include <gtest/gtest.h>

#include "game/core/utils.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::lib_ads_utils {
namespace {

class AdUtils : public rooms::testing::RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    g->zerilo_settings["targetPlatform"] = "play";
    g->zerilo_settings["ads_test_devices"] = {{"play", {"A1"}}, {"itunes", {"b2"}}};
    // Flattens each event to its name and its parameters as text. The JSON library sorts keys, so
    // "ad_type" stands before "network" in the expected strings.
    h->rt().bus().add("analytics_event", [this](Json& e) { sent.push_back(e.value("log_name", "") + " " + e["log_params"].dump()); });
  }
  std::vector<std::string> sent;
};

// The cases cover a network's display (two events), a house ad's display (one), a click (one), an
// action outside the filter and an event without a category (none).
TEST_F(AdUtils, OnlyDisplaysAndClicksReachAnalyticsAndHouseAdsCountNoAdDisplayed) {
  struct Case {
    Json event;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {{{"category", "ads_admob"}, {"action", "interstitial_displayed"}},
       {"interstitial_displayed {\"network\":\"ads_admob\"}", "ad_displayed {\"ad_type\":\"interstitial\",\"network\":\"ads_admob\"}"}},
      {{{"category", "ads_zerilo"}, {"action", "interstitial_displayed"}}, {"interstitial_displayed {\"network\":\"ads_zerilo\"}"}},
      {{{"category", "ads_unityads"}, {"action", "rewarded_clicked"}}, {"rewarded_clicked {\"network\":\"ads_unityads\"}"}},
      {{{"category", "ads_admob"}, {"action", "init"}}, {}},
      {{{"action", "rewarded_displayed"}}, {}},
  };
  for (const auto& c : cases) {
    sent.clear();
    lib_ads_utils::log(c.event);
    EXPECT_EQ(sent, c.want) << c.event;
  }
}

TEST_F(AdUtils, LoggingSwitchedOffSendsNothing) {
  // Set before the first log call of the test, because load() reads the settings once and keeps
  // them.
  g->zerilo_settings["lib_ads_logging_disabled"] = true;
  lib_ads_utils::log({{"category", "ads_admob"}, {"action", "rewarded_displayed"}});
  EXPECT_TRUE(sent.empty());
}

TEST_F(AdUtils, TestDevicesByStoreAndTheAdvertisingIdFile) {
  // "huawei" is looked up under "play", and so is the default, as targetPlatform is "play" here.
  // "windows" has no list, which gives none and not an empty array.
  EXPECT_EQ(get_test_devices("huawei"), Json::array({"A1"}));
  EXPECT_EQ(get_test_devices(), Json::array({"A1"}));
  EXPECT_FALSE(get_test_devices("windows"));
  EXPECT_FALSE(load_adid());
  utils::saveTable(Json{{"uuid", true}}, "adid.json");
  EXPECT_FALSE(load_adid());  // a file without an id gives none
  // Replaces the file without an id written above; the second argument ends up in its "uuid"
  // field, which is read back below.
  save_adid("1234-abcd", true);
  EXPECT_EQ(load_adid(), "1234-abcd");
  EXPECT_EQ((*utils::loadTable("adid.json"))["uuid"], true);
  delete_adid();
  EXPECT_FALSE(load_adid());
}

}  // namespace
}  // namespace game::lib_ads_utils
