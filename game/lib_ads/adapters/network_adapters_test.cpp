// The rules of AdColony, AppLovin, Vungle, Unity Ads, Huawei, InMobi, Mobvista and Kidoz
// over their stand-in networks.
#include "game/lib_ads/adapters/network_adapters.hpp"

#include <gtest/gtest.h>

#include "game/lib_ads/adapters/adapters_test_support.hpp"

namespace game::lib_ads_adapters {
namespace {

using OwnNetworks = AdapterLines;

// With nothing loaded: some networks ask their plug-in first and show nothing, the others
// leave it to the plug-in; a show without the network's id asks nothing.
TEST_F(OwnNetworks, ShowsAskThePlugInFirstOnlyWhereTheNetworkDoes) {
  struct Case {
    const char* provider;
    const char* op;
    Json hook;
    std::size_t plugin_shows;
  };
  // Carries all three ids, so a case that uses it can't fail for want of one. The hooks written
  // out in the table leave out the id under test: Vungle gets only `pid` and InMobi only `sid`,
  // and both expect 0.
  const Json all{{"pid", "p"}, {"sid", "s"}, {"tid", "t"}};
  const Case cases[] = {
      {"adcolony", "show_interstitial", all, 1},  {"applovin", "show_interstitial", all, 1},
      {"vungle", "show_interstitial", all, 1},    {"vungle", "show_interstitial", {{"pid", "p"}}, 0},
      {"inmobi", "show_interstitial", all, 1},    {"inmobi", "show_interstitial", {{"sid", "s"}}, 0},
      {"mobvista", "show_interstitial", all, 1},  {"mobvista", "show_video", all, 1},
      {"kidoz", "show_interstitial", all, 1},     {"admob", "show_interstitial", all, 0},
      {"huawei", "show_interstitial", all, 0},    {"unityads", "show_video", all, 0},
  };
  for (const auto& c : cases) {
    // Starting afresh for every row keeps one network's recorded shows out of the next row's
    // count.
    made.clear();
    auto& a = make(c.provider);
    a.init(all);
    const std::string op = c.op;
    if (op == "show_interstitial") a.show_interstitial(c.hook);
    if (op == "show_video") a.show_video(c.hook);
    EXPECT_EQ(a.plugin()->call_count(op == "show_video" ? "show_video" : "show_interstitial"), c.plugin_shows)
        << c.provider << " " << c.op << " " << c.hook.dump();
  }
}

// Readiness and the rewarded show need the network's ids; the show's answer where the network gives one.
TEST_F(OwnNetworks, RewardedReadinessAndShowsFollowTheNetworksIds) {
  struct Case {
    const char* provider;
    Json hook;
    // The three results are kept apart because they can differ: Mobvista without `tid` is ready
    // (true), yet its plug-in gets no show (false) and the caller is told false.
    bool ready;
    bool shown;
    bool answer;  // what the show returns
  };
  const Case cases[] = {
      {"unityads", {{"sid", "s"}}, true, true, true},
      {"unityads", {{"pid", "p"}}, false, false, false},
      {"vungle", {{"pid", "p"}}, false, false, false},
      {"inmobi", {{"sid", "s"}}, false, false, false},
      {"inmobi", {{"pid", "p"}}, true, true, true},
      {"mobvista", {{"sid", "s"}}, true, false, false},  // no `tid`: ready, never shown
      {"mobvista", {{"sid", "s"}, {"tid", "t"}}, true, true, true},
      {"adcolony", {{"pid", "p"}}, true, false, false},  // ready without a zone, shown only with one
      {"kidoz", Json::object(), true, true, true},
  };
  for (const auto& c : cases) {
    made.clear();
    auto& a = make(c.provider);
    // Start and load get both ids in every row, so a false further down comes from the hook handed
    // to the readiness check and the show, not from a load that never happened.
    a.init(Json{{"pid", "p"}, {"sid", "s"}});
    a.load_rewarded_video(Json{{"pid", "p"}, {"sid", "s"}});
    h->advance(600);
    const std::string where = std::string(c.provider) + " " + c.hook.dump();
    EXPECT_EQ(a.is_rewarded_video_ready(c.hook), c.ready) << where;
    EXPECT_EQ(a.show_rewarded(c.hook), c.answer) << where;
    EXPECT_EQ(a.plugin()->call_count("show_rewarded"), c.shown ? 1u : 0u) << where;
    // Takes down the video that a successful row left playing, which also gives back its hold on
    // the back key. In rows that showed nothing there is no kind on screen and the call reports
    // nothing.
    a.plugin()->close_fullscreen();
  }
  // Nothing loaded: Unity Ads answers false; Kidoz and Mobvista's skippable show answer
  // that their plug-in is there.
  made.clear();
  EXPECT_FALSE(make("unityads").show_rewarded(Json{{"sid", "s"}}));
  EXPECT_TRUE(make("kidoz").show_rewarded(Json::object()));
  EXPECT_TRUE(make("mobvista").show_skippable(Json{{"sid", "s"}}));
  // Adapters made after this setting is off have no plug-in, which turns the same two calls from
  // true to false.
  g->zerilo_settings["vantorEnterprise"] = false;
  EXPECT_FALSE(make("kidoz").show_rewarded(Json::object()));
  EXPECT_FALSE(make("mobvista").show_skippable(Json{{"sid", "s"}}));
}

// Takes one function away from the plug-in per row and expects two things: a log line in its place
// and no recorded call. InMobi's line says the function is not implemented, while Huawei's is just
// the function's name.
TEST_F(OwnNetworks, PlugInsWithoutAFunctionGetADebugLineInItsPlace) {
  struct Case {
    const char* provider;
    const char* lacks;
    const char* line;
  };
  const Case cases[] = {
      {"inmobi", "load_banner", "load_banner not implemented"},
      {"inmobi", "show_banner", "show_banner not implemented"},
      {"inmobi", "hide_banner", "hide_banner not implemented"},
      {"huawei", "hide_banner", "hide_banner"},
      {"huawei", "destroy_banner", "destroy_banner"},
  };
  for (const auto& c : cases) {
    made.clear();
    lines.clear();
    auto& a = make(c.provider);
    // Assigned before the start and as a whole set, so has() answers false for this one function
    // and true for any other name.
    a.plugin()->lacks = {c.lacks};
    a.init(Json::object());
    const std::string op = c.lacks;
    const Json hook{{"pid", "p"}, {"sid", "s"}};
    if (op == "load_banner") a.load_banner(hook);
    if (op == "show_banner") a.show_banner(hook);
    if (op == "hide_banner") a.hide_banner(hook);
    if (op == "destroy_banner") a.destroy_banner(hook);
    EXPECT_TRUE(printed(c.line)) << c.provider << " " << op;
    EXPECT_EQ(a.plugin()->call_count(op), 0u) << c.provider << " " << op;
  }
  h->advance(600);
  EXPECT_TRUE(events.empty());
}

// A null `refresh` stands for a missing setting and must send 60; a setting of 30 must be sent as
// 30. The rating part checks that clearing sends no code at all rather than an empty one.
TEST_F(OwnNetworks, HuaweiStartsWithItsRefreshTimeAndRatesItsContent) {
  for (const Json& refresh : {Json(), Json(30)}) {
    made.clear();
    if (refresh.is_null()) g->zerilo_settings.erase("huawei_banner_refresh_time");
    else g->zerilo_settings["huawei_banner_refresh_time"] = refresh;
    auto& a = as<HuaweiAdapter>("huawei");
    a.init(Json::object());
    // The second start must change nothing: the record still ends with one "init" followed by one
    // "set_banner_refresh_time". The order matters too, as the refresh time is sent after the
    // start.
    a.init(Json::object());
    const auto& calls = a.plugin()->calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 2].method, "init");
    EXPECT_EQ(calls.back().method, "set_banner_refresh_time");
    EXPECT_EQ(calls.back().args.value("value", Json()), refresh.is_null() ? Json(60) : refresh);
    EXPECT_EQ(a.plugin()->call_count("set_banner_refresh_time"), 1u);
  }
  auto& a = as<HuaweiAdapter>("huawei");
  a.set_content_rating("PI");
  a.set_content_rating("");
  const auto ratings = a.plugin()->calls_of("set_content_rating");
  ASSERT_EQ(ratings.size(), 2u);
  EXPECT_EQ(ratings[0].args, (Json{{"code", "PI"}}));
  // An empty rating reaches the plug-in as an empty object without `code`, and the log names it
  // UNKNOWN.
  EXPECT_EQ(ratings[1].args, Json::object());
  EXPECT_TRUE(printed("Set ad content rating: PI"));
  EXPECT_TRUE(printed("Set ad content rating: UNKNOWN"));
}

// With test ids on, the caller's own slot "mine" must not reach the plug-in: the rewarded video
// and the banner each get a test slot of their kind. With banners off, all four banner calls must
// stop in the adapter.
TEST_F(OwnNetworks, HuaweiTestModeHasASlotForEveryKindAndBannersCanBeOff) {
  g->zerilo_settings["huawei_ads_test_ids"] = true;
  auto& a = as<HuaweiAdapter>("huawei");
  a.init(Json::object());
  a.load_rewarded_video(Json{{"pid", "mine"}});
  a.load_banner(Json{{"pid", "mine"}, {"sid", "s"}});
  EXPECT_EQ(a.plugin()->calls_of("load_rewarded_video").at(0).args.value("slot", ""), "testx9dtjwj8hp");
  EXPECT_EQ(a.plugin()->calls_of("load_banner").at(0).args.value("slot", ""), "testw6vs28auh3");
  EXPECT_TRUE(printed("Warning: using test id for banner - testw6vs28auh3"));
  EXPECT_EQ(a.test_pid_index, 0);  // only interstitials take turns

  made.clear();
  g->zerilo_settings["banners_disabled"] = true;
  auto& off = as<HuaweiAdapter>("huawei");
  off.init(Json::object());
  const Json hook{{"pid", "b"}, {"sid", "s"}};
  off.load_banner(hook);
  off.show_banner(hook);
  off.hide_banner(hook);
  off.destroy_banner(hook);
  // The plug-in has all four functions here, so the zero counts come from the setting and not from
  // `lacks`.
  for (const char* m : {"load_banner", "show_banner", "hide_banner", "destroy_banner"})
    EXPECT_EQ(off.plugin()->call_count(m), 0u) << m;
  EXPECT_TRUE(printed("banners disabled"));
}

TEST_F(OwnNetworks, VungleStartsWithItsRestrictFlagAndChecksOnlyOnIos) {
  for (const Json& restrict : {Json(), Json(false)}) {
    made.clear();
    auto& a = as<VungleAdapter>("vungle");
    Json params{{"pid", "app"}, {"sid", Json::array({"a", "b", "a"})}};
    // The key is left out altogether for the null case, so the first pass tests the default (true)
    // and the second that an explicit false survives.
    if (!restrict.is_null()) params["restrict_device_id"] = restrict;
    a.init(params);
    const Json args = a.plugin()->calls_of("init").at(0).args;
    // The placement list must arrive as given, in order and with its duplicate "a".
    EXPECT_EQ(args["sid"], Json::array({"a", "b", "a"}));
    // Null is the fallback here, so an argument that was not sent fails the comparison instead of
    // passing as the expected value.
    EXPECT_EQ(args.value("restrict_device_id", Json()), restrict.is_null() ? Json(true) : restrict);
    EXPECT_EQ(args.value("flag", false), true);
  }
  // Android: no check is armed; the delay would be 10 s.
  made.clear();
  auto& android = as<VungleAdapter>("vungle");
  android.init(Json{{"pid", "app"}, {"sid", Json::array({"a"})}});
  android.load_interstitial(Json{{"sid", "a"}});
  EXPECT_FALSE(android.check_pending("interstitial"));
  EXPECT_EQ(android.check_delay_ms(), 10000);
  // A start without a placement only cancels; no kind and no start cancels all.
  android.set_loaded_check_timer(true, "rewardedVideo", "a");
  android.set_loaded_check_timer(true, "interstitial", "a");
  // Starting a kind again drops its earlier check first; with no placement nothing replaces it.
  // The interstitial check is kept per kind and stays pending.
  android.set_loaded_check_timer(true, "rewardedVideo", "");
  EXPECT_FALSE(android.check_pending("rewardedVideo"));
  EXPECT_TRUE(android.check_pending("interstitial"));
  android.set_loaded_check_timer(false, "", "");
  EXPECT_FALSE(android.check_pending("interstitial"));
  // 11 s covers both the load's answer at 500 ms and the 10 s check delay. A cancelled check that
  // still fired could add an event, so exactly one event shows that the cancelling held.
  h->advance(11000);
  EXPECT_EQ(last(), "interstitial_event preload true");  // the network's own answer only
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(OwnNetworks, UnityAdsDebugSwitchTestModeAndAStartWithoutItsPlugIn) {
  auto& a = as<UnityAdsAdapter>("unityads");
  // Read before init(), so this first call was made while the adapter was being set up. It carries
  // both switches, with the API debug switch still off.
  EXPECT_EQ(a.plugin()->calls_of("SetDebugMode").at(0).args, (Json{{"on", true}, {"api_debug", false}}));
  a.set_api_debug(true);
  EXPECT_EQ(a.plugin()->calls_of("SetDebugMode").at(1).args, (Json{{"on", true}, {"api_debug", true}}));
  a.init(Json{{"pid", "game"}});
  // The fallback is true, the opposite of what is expected, so the test fails if `test_mode` is
  // not sent.
  EXPECT_EQ(a.plugin()->calls_of("init").at(0).args.value("test_mode", true), false);
  lines.clear();
  // A banner report that the adapter can't match to an outcome ends in a log line and must not
  // reach the game as an event.
  raw("UnityAdsEvent", "unityads", "banner", "loaded");
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(printed("placement type not set yet"));

  made.clear();
  g->zerilo_settings["vantorEnterprise"] = false;
  auto& bare = as<UnityAdsAdapter>("unityads");
  // Without a plug-in the start still depends on the game id: an empty object leaves the adapter
  // uninitialized, and a `pid` makes it initialized.
  bare.init(Json::object());
  EXPECT_FALSE(bare.initialized);
  bare.init(Json{{"pid", "game"}});
  EXPECT_TRUE(bare.initialized);
  raw("UnityAdsEvent", "unityads", "rewardedVideo", "loaded");
  EXPECT_TRUE(events.empty());  // nothing listens without the plug-in
}

TEST_F(OwnNetworks, AdcolonySetsItsTestModeAtTheStartOffIosAndAgainWhenTheNetworkHasStarted) {
  for (const char* platform : {"play", "itunes"}) {
    made.clear();
    build(platform);
    auto& a = as<AdcolonyAdapter>("adcolony");
    a.init(Json{{"pid", "app"}, {"sid", "z1,,z2,z3"}});
    // Off iOS the test mode is sent once at the start and once more on the network's "init
    // success", 2 in all; on iOS the start sends none, so the total is 1.
    const std::size_t at_start = std::string(platform) == "itunes" ? 0 : 1;
    EXPECT_EQ(a.plugin()->call_count("set_test_mode"), at_start) << platform;
    raw("AdColonyEvent", "adcolony", "init", "success");
    EXPECT_EQ(a.plugin()->call_count("set_test_mode"), at_start + 1) << platform;
    a.set_test_mode(true);
    // Looks at the last call, since the number of calls before it differs between the two
    // platforms.
    EXPECT_EQ(a.plugin()->calls_of("set_test_mode").back().args.value("on", false), true);
  }
  EXPECT_TRUE(events.empty());
}

TEST_F(OwnNetworks, ApplovinStartsInTestModeAndSaysWhenARewardedVideoIsNotReady) {
  g->zerilo_settings["ads_test_mode"] = true;
  auto& a = make("applovin");
  a.init(Json::object());
  EXPECT_EQ(a.plugin()->call_count("init"), 1u);
  EXPECT_EQ(a.plugin()->calls_of("set_test_mode").at(0).args.value("on", false), true);
  // Nothing was loaded, so the adapter must log the refusal and leave the plug-in's show alone.
  a.show_rewarded_video(Json::object());
  EXPECT_TRUE(printed("Rewarded not ready"));
  EXPECT_EQ(a.plugin()->call_count("show_rewarded"), 0u);
}

TEST_F(OwnNetworks, KidozRewardThenCloseAndABannerOfItsOwnAccord) {
  auto& a = make("kidoz");
  a.init(Json{{"pid", "p"}, {"sid", "s"}});
  raw("KidozEvent", "kidoz", "rewardedVideo", "reward");
  raw("KidozEvent", "kidoz", "rewardedVideo", "closed");
  // Exactly two events: the reward becomes a successful "playback_ended", and the close that
  // follows adds only "closed", not a second, failed end.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].value("action", ""), "playback_ended");
  EXPECT_EQ(events[0].value("success", false), true);
  EXPECT_EQ(last(), "video_event closed");
  raw("KidozEvent", "kidoz", "banner", "loaded");
  EXPECT_EQ(last(), "banner_event show true");
  // The log line must not be there yet although the event has already gone out: it is written on a
  // later step, which the 20 ms below let happen.
  EXPECT_FALSE(printed("the network shows its banners itself"));
  h->advance(20);
  EXPECT_TRUE(printed("the network shows its banners itself"));
}

}  // namespace
}  // namespace game::lib_ads_adapters
