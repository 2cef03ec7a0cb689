// The ad-network adapters over their stand-in networks: the shipped table, the translation of
// each network's words, the one-time start, the id checks, loads and shows end to end, and the
// networks' own rules.
#include "game/lib_ads/adapters/adapter_frame.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include <cctype>
#include <functional>
#include <sstream>
#include <tuple>

#include "engine/core/log.hpp"
#include "engine/display/stage.hpp"
#include "engine/display/text.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/utils.hpp"
#include "game/lib_ads/adapters/adapters_test_support.hpp"
#include "game/lib_ads/adapters/networks.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::lib_ads_adapters {
namespace {

// Each network's offers are squeezed into five letters, one per kind in a fixed order, and
// compared as text. Admob's "I-RdS" reads: interstitial, no skippable video, rewarded, a banner
// with destroy, system events. A letter appears only when the whole set of operations behind it is
// offered, so a load without its show counts as missing.
TEST(AdapterTable, TheShippedTableHasEveryNetworkWithTheOperationsItsNetworkOffers) {
  Globals gl;
  set_globals(&gl);
  gl.resource_dir = std::filesystem::path(TOLVY_SOURCE_DIR) / "assets";
  std::vector<std::string> errors;
  const auto nets = read_networks(read_data_table("data/lib_ads/adapters.json", "TEST"), errors);
  // The message after `<<` runs only when the check fails, so `front()` is not called on an empty
  // list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  // Interstitial, skippable video, rewarded, banner (d: with destroy), system events.
  const std::map<std::string, std::string> k_kinds = {
      {"adcolony", "I-R-S"}, {"admob", "I-RdS"},  {"applovin", "I-R--"},  {"appodeal", "I-Rb-"},
      {"avocarrot", "I-RbS"}, {"chartboost", "I-R-S"}, {"fyber", "I-RdS"}, {"huawei", "I-Rd-"},
      {"inmobi", "I-RbS"},   {"ironsource", "I-RdS"}, {"kidoz", "I-R--"}, {"mobvista", "IVR-S"},
      {"mytarget", "I-RbS"}, {"onemobile", "I--bS"}, {"smaato", "IVRbS"}, {"startapp", "I-RbS"},
      {"superawesome", "IVR--"}, {"unityads", "-VR--"}, {"vungle", "I-R-S"}};
  // The sizes are compared first because the loop below walks the expected names only; a network
  // added to the table but not listed here would otherwise pass unnoticed.
  ASSERT_EQ(nets.size(), k_kinds.size());
  for (const auto& [id, kinds] : k_kinds) {
    ASSERT_TRUE(nets.count(id)) << id;
    const auto& o = nets.at(id).offers;
    std::string got;
    got += o.count("load_interstitial") && o.count("show_interstitial") ? 'I' : '-';
    got += o.count("load_video") && o.count("show_video") ? 'V' : '-';
    // Rewarded needs three operations, not two: without a readiness question the letter stays '-'
    // even when load and show are both offered.
    got += o.count("load_rewarded_video") && o.count("show_rewarded_video") && o.count("is_rewarded_video_ready") ? 'R' : '-';
    // destroy_banner is looked at first, so 'd' wins over 'b'; for a 'd' network this line does
    // not look at load and hide. Without destroy, both load_banner and hide_banner are needed for
    // 'b'.
    got += o.count("destroy_banner") ? 'd' : o.count("load_banner") && o.count("hide_banner") ? 'b' : '-';
    got += o.count("onSystemEvent") ? 'S' : '-';
    EXPECT_EQ(got, kinds) << id;
  }
  // `gl` lives on this test's stack, so the global pointer is taken back before it goes out of
  // scope.
  set_globals(nullptr);
}

// Each document holds one network "x" with a single fault, and the whole network must vanish with
// exactly one error. One bad row therefore costs the network, not just the row.
TEST(AdapterTable, AFaultyNetworkOrRowIsLeftOutWithItsReason) {
  // The smallest rows that satisfy a network offering load_interstitial: one success and one
  // no-fill for its preload. They must stay faultless, since each case expects exactly one error
  // and any fault here would add a second.
  const Json ok_rows = Json::array({{{"type", "interstitial"}, {"status", "loaded"}, {"event", "interstitial_event"},
                                     {"action", "preload"}, {"success", true}, {"log", "interstitial_loaded"}},
                                    {{"type", "interstitial"}, {"status", "noads"}, {"event", "interstitial_event"},
                                     {"action", "preload"}, {"success", false}, {"log", "interstitial_noads"}}});
  // Works on a copy of ok_rows, so the row appended for one case is not carried into the next.
  auto with_row = [&](Json row) {
    Json rows = ok_rows;
    rows.push_back(row);
    return Json{{"networks", {{"x", {{"event", "XEvent"}, {"offers", {"init", "load_interstitial"}}, {"rows", rows}}}}}};
  };
  struct Case {
    const char* what;
    Json doc;
    const char* reason;
  };
  // "same words twice" appends the first good row again: a type and status pair may stand only
  // once. "a row doing nothing" has neither an event nor a log, while a row with a known log alone
  // is accepted, which is how clicks are written.
  const Case cases[] = {
      {"displayed with success", with_row({{"type", "interstitial"}, {"status", "opened"}, {"event", "interstitial_event"},
                                           {"action", "displayed"}, {"success", true}}), "success belongs"},
      {"banner preload", with_row({{"type", "banner"}, {"status", "loaded"}, {"event", "banner_event"}, {"action", "preload"},
                                   {"success", true}}), "cannot carry"},
      {"unknown event", with_row({{"type", "x"}, {"status", "y"}, {"event", "x_event"}, {"action", "show"}, {"success", true}}),
       "cannot carry"},
      {"same words twice", with_row(ok_rows[0]), "two rows"},
      {"unknown log", with_row({{"type", "banner"}, {"status", "clicked"}, {"log", "banner_tapped"}}), "unknown log"},
      {"a row doing nothing", with_row({{"type", "banner"}, {"status", "clicked"}}), "neither"},
      {"no answer for an offered load",
       Json{{"networks", {{"x", {{"event", "XEvent"}, {"offers", {"init", "load_banner"}}, {"rows", ok_rows}}}}}}, "no fill"},
      {"no event name", Json{{"networks", {{"x", {{"offers", {"init"}}, {"rows", ok_rows}}}}}}, "event name"},
      {"no init", Json{{"networks", {{"x", {{"event", "XEvent"}, {"offers", {"load_interstitial"}}, {"rows", ok_rows}}}}}},
       "without init"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> errors;
    // An empty result shows the network was dropped and not merely reported.
    EXPECT_TRUE(read_networks(c.doc, errors).empty()) << c.what;
    // ASSERT and not EXPECT, because the next line reads errors[0]. The count also shows that one
    // fault gives one message.
    ASSERT_EQ(errors.size(), 1u) << c.what;
    EXPECT_NE(errors[0].find(c.reason), std::string::npos) << c.what << ": " << errors[0];
  }
}

// Every row of every network: the plug-in's words in, the table's event out with the
// network's own id, `info` only where the row passes it, nothing for a click.
TEST_F(Adapters, EveryNetworkTranslatesEachRowOfItsTable) {
  for (const auto& [id, n] : networks()) {
    // Networks marked handed_listener are left out here, because this loop feeds the words in
    // through raw() under the network's event name.
    if (n.handed_listener) continue;
    auto& a = make(id);
    // The start must come before raw(), as an adapter listens only once started. All three ids are
    // given so that networks which count their start only with ids do count it.
    a.init(Json{{"pid", "p"}, {"sid", "s"}, {"tid", "t"}});
    for (const auto& row : n.rows) {
      // Cleared for each row, so the count of one below belongs to this row alone.
      events.clear();
      analytics.clear();
      raw(n.event_name, id, row.type, row.status, {{"info", "why"}});
      const std::string where = id + " " + row.type + "/" + row.status;
      // A row without an event only logs. The `continue` also keeps events[0] from being read on
      // an empty list.
      if (row.event.empty()) {
        EXPECT_TRUE(events.empty()) << where;
        continue;
      }
      ASSERT_EQ(events.size(), 1u) << where;
      const Json& e = events[0];
      EXPECT_EQ(e.value("name", ""), row.event) << where;
      EXPECT_EQ(e.value("provider", ""), id) << where;
      EXPECT_EQ(e.value("action", ""), row.action) << where;
      EXPECT_EQ(e.contains("success"), row.success.has_value()) << where;
      if (row.success) {
        // The fallback is the opposite of the expected value, so a missing key fails instead of
        // passing by luck: with true expected, an event without "success" reads as false. The
        // checks further down use the same trick.
        EXPECT_EQ(e.value("success", !*row.success), *row.success) << where;
      }
      // raw() puts `info` on every row's message, so this checks both directions: passed on where
      // the row says so, held back where it does not.
      EXPECT_EQ(e.contains("info"), row.info) << where;
      EXPECT_EQ(e["_event"].value("status", ""), row.status) << where;
    }
    made.clear();
  }
}

// A few rows read against the networks' own words, where a network differs from the rest.
TEST_F(Adapters, NetworksWithWordsOfTheirOwnGiveTheEventsTheCoreWaitsFor) {
  struct Case {
    const char* provider;
    const char* event_name;
    const char* type;
    const char* status;
    // In the form last() gives: event name, action, then the success value when the event has one.
    // "none" means that no event was sent.
    const char* expect;
  };
  // "none" has several causes here. A click has a row that only logs; "made_up" is a status no row
  // knows; Chartboost offers no banner and ONE by AOL no rewarded video. Unity Ads shows the
  // opposite case: its "finished" is handed on as the interstitial's close.
  const Case cases[] = {
      {"huawei", "HuaweiAdsEvent", "banner", "loaded", "banner_event show true"},
      {"huawei", "HuaweiAdsEvent", "banner", "noads", "banner_event show false"},
      {"fyber", "FyberEvent", "interstitial", "show_interstitial_error", "interstitial_event closed"},
      {"unityads", "UnityAdsEvent", "interstitial", "finished", "interstitial_event closed"},
      {"kidoz", "KidozEvent", "rewardedVideo", "reward", "video_event playback_ended true"},
      {"kidoz", "KidozEvent", "panelView", "loaded", "panel_event preload true"},
      {"ironsource", "IronsourceEvent", "rewardedVideo", "opened", "video_event displayed"},
      {"applovin", "ApplovinEvent", "rewardedVideo", "show_video_cancelled", "video_event playback_ended false"},
      {"superawesome", "SuperawesomeEvent", "rewardedVideo", "closed", "video_event closed"},
      {"admob", "AdmobEvent", "rewardedVideo", "closed", "none"},
      {"chartboost", "ChartboostEvent", "banner", "loaded", "none"},
      {"onemobile", "OnemobileEvent", "rewardedVideo", "loaded", "none"},
      {"admob", "AdmobEvent", "interstitial", "clicked", "none"},
      {"admob", "AdmobEvent", "interstitial", "made_up", "none"},
      {"admob", "AdmobEvent", "native_ad", "loaded", "native_ad_event preload true"},
  };
  for (const auto& c : cases) {
    made.clear();
    // last() looks at the newest event, so without this a case expecting "none" would see the
    // answer of the case before it.
    events.clear();
    make(c.provider).init(Json{{"pid", "p"}, {"sid", "s"}});
    raw(c.event_name, c.provider, c.type, c.status);
    EXPECT_EQ(last(), c.expect) << c.provider << " " << c.type << "/" << c.status;
  }
  // A click is logged all the same.
  analytics.clear();
  // This relies on the adapter made by the last case of the loop, which is still alive and
  // listening. The final case must therefore stay an admob one.
  raw("AdmobEvent", "admob", "interstitial", "clicked");
  EXPECT_EQ(analytics, std::vector<std::string>{"interstitial_clicked"});
}

// Two ways to miss are tried: the right event name with a foreign provider, and the right provider
// under another network's event name. Neither may send an event or write a log line.
TEST_F(Adapters, AnEventOfAnotherProviderIsIgnoredButKidozTakesWhatItIsHanded) {
  make("admob").init(Json{{"sid", "s"}});
  analytics.clear();
  raw("AdmobEvent", "admob_other", "interstitial", "loaded");
  raw("AdColonyEvent", "admob", "interstitial", "loaded");
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(analytics.empty());
  make("kidoz").init(Json{{"pid", "p"}, {"sid", "s"}});
  // Kidoz accepts the message although its provider is "someone", and the event still goes out
  // under the adapter's own id.
  raw("KidozEvent", "someone", "interstitial", "loaded");
  EXPECT_EQ(last(), "interstitial_event preload true");
  EXPECT_EQ(events.back().value("provider", ""), "kidoz");
}

// The start runs once; some networks count it only with their ids, some start their plug-in
// only then.
TEST_F(Adapters, TheStartRunsOnceAndTheNetworksIdsDecideWhetherItCounts) {
  // Both starts run on the same adapter, and plugin_starts counts the plug-in's init calls over
  // the two together.
  struct Case {
    const char* provider;
    Json first, second;
    bool initialized_after_first;
    int plugin_starts;
  };
  // Admob's first two cases show the rule: started without ids, the start counts at once, so the
  // "sid" of the second call comes too late and the plug-in is started 0 times; started with a
  // "sid", it is started once and "s2" is ignored. Unity Ads does not count a start without "pid",
  // so its second call is the real one.
  const Case cases[] = {
      {"admob", Json::object(), {{"sid", "s"}}, true, 0},
      {"admob", {{"sid", "s"}}, {{"sid", "s2"}}, true, 1},
      {"unityads", Json::object(), {{"pid", "p"}}, false, 1},
      {"ironsource", Json::object(), {{"pid", "p"}}, false, 1},
      {"startapp", Json::object(), {{"pid", "p"}}, true, 0},
      {"smaato", Json::object(), {{"pid", "p"}}, false, 1},
      {"kidoz", {{"pid", "p"}}, {{"pid", "p"}, {"sid", "s"}}, true, 0},
      {"vungle", {{"pid", "p"}}, {{"pid", "p"}, {"sid", Json::array({"a"})}}, true, 0},
  };
  for (const auto& c : cases) {
    made.clear();
    auto& a = make(c.provider);
    a.init(c.first);
    EXPECT_EQ(a.initialized, c.initialized_after_first) << c.provider;
    a.init(c.second);
    EXPECT_TRUE(a.initialized) << c.provider;
    // The case's first ids are printed because providers such as admob appear twice in the table.
    EXPECT_EQ(a.plugin()->call_count("init"), static_cast<std::size_t>(c.plugin_starts)) << c.provider << " " << c.first.dump();
  }
  // Listened to once, however often started.
  made.clear();
  auto& a = make("vungle");
  // If each start added a listener, the single message below would give three events.
  for (int i = 0; i < 3; ++i) a.init(Json{{"pid", "p"}, {"sid", Json::array({"a"})}});
  events.clear();
  raw("VungleEvent", "vungle", "interstitial", "loaded");
  EXPECT_EQ(events.size(), 1u);
}

// A child's game: every network hears the child flag at its start and on every load.
TEST_F(Adapters, EveryStartAndLoadCarriesTheChildFlagOfTheSession) {
  const Json ids{{"pid", "p"}, {"sid", "s"}, {"tid", "t"}};
  for (const Json& coppa : {Json(true), Json(false)}) {
    // The flag is set in the session before the adapter is made, so both the start and the loads
    // find the new value.
    g->session["coppa"] = coppa;
    for (const char* p : {"admob", "unityads", "ironsource", "vungle", "chartboost", "inmobi", "applovin"}) {
      made.clear();
      auto& a = make(p);
      a.init(ids);
      // All three loads are called on each network even where it does not offer one; the loop
      // below judges only the calls that did reach the plug-in.
      a.load_banner(ids);
      a.load_interstitial(ids);
      a.load_rewarded_video(ids);
      std::size_t seen = 0;
      for (const auto& c : a.plugin()->calls()) {
        // `rfind("load", 0) != 0` means "does not begin with load". Other calls, such as setting a
        // sticker or a debug mode, are not expected to carry the flag.
        if (c.method != "init" && c.method.rfind("load", 0) != 0) continue;
        ++seen;
        EXPECT_EQ(c.args.value("child_directed", !coppa.get<bool>()), coppa.get<bool>()) << p << " " << c.method;
      }
      // The start and at least one load must have been seen; otherwise the loop above could pass
      // without having checked anything.
      EXPECT_GE(seen, 2u) << p;
    }
  }
}

// A load whose hook lacks the network's id is answered at once, so the core moves on.
TEST_F(Adapters, AHookWithoutItsIdIsAnsweredAtOnceAsMissing) {
  struct Case {
    const char* provider;
    const char* op;
    // What the load is called with. It lacks an id this network needs, though the start before it
    // was given both.
    Json hook;
    const char* expect;
  };
  // Which id is needed differs by network: admob loads need "pid", the others here need "sid".
  // Mobvista's case shows that an empty text counts as missing. A skippable video's load is
  // answered as an interstitial.
  const Case cases[] = {
      {"admob", "load_interstitial", {{"sid", "s"}}, "interstitial_event preload false"},
      {"admob", "load_banner", {{"sid", "s"}}, "banner_event show false"},
      {"huawei", "load_banner", {{"pid", "p"}}, "banner_event show false"},
      {"vungle", "load_rewarded_video", {{"pid", "p"}}, "video_event preload false"},
      {"unityads", "load_video", {{"pid", "p"}}, "interstitial_event preload false"},
      {"mobvista", "load_video", {{"pid", "p"}, {"sid", ""}}, "interstitial_event preload false"},
  };
  for (const auto& c : cases) {
    made.clear();
    events.clear();
    auto& a = make(c.provider);
    a.init(Json{{"pid", "p"}, {"sid", "s"}});
    const std::string op = c.op;
    // The operation's name picks the adapter method here and is used again below to look for the
    // plug-in call of the same name.
    if (op == "load_interstitial") a.load_interstitial(c.hook);
    if (op == "load_banner") a.load_banner(c.hook);
    if (op == "load_rewarded_video") a.load_rewarded_video(c.hook);
    if (op == "load_video") a.load_video(c.hook);
    // The clock is not moved between the load and this check, so the answer must have been sent
    // inside the call itself.
    EXPECT_EQ(last(), c.expect) << c.provider << " " << c.op;
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().value("info", ""), "missing_id");
    EXPECT_EQ(events.back().value("provider", ""), c.provider);
    // The faulty load must not reach the plug-in as well, or a second answer could follow the one
    // already sent.
    EXPECT_EQ(a.plugin()->calls_of(op).size(), 0u) << c.provider;
  }
}

TEST_F(Adapters, ARewardedVideoLoadsPlaysToItsEndOrIsLeftEarlyOverTheStandIn) {
  auto& a = make("admob");
  a.init(Json{{"sid", "s"}});
  const Json hook{{"pid", "unit"}};
  EXPECT_FALSE(a.is_rewarded_video_ready(hook));
  a.load_rewarded_video(hook);
  EXPECT_TRUE(events.empty());  // the network answers later, not inside the call
  h->advance(600);
  EXPECT_EQ(last(), "video_event preload true");
  EXPECT_TRUE(a.is_rewarded_video_ready(hook));
  a.show_rewarded_video(hook);
  // A loaded video is good for one show: readiness drops inside the show call, before the
  // "displayed" event has arrived.
  EXPECT_FALSE(a.is_rewarded_video_ready(hook));
  h->advance(50);
  EXPECT_EQ(last(), "video_event displayed");
  ASSERT_TRUE(h->inspector().find_on_screen("ad_fullscreen"));
  EXPECT_TRUE(g->KEY_EVENT_BLOCKED);  // the back key stays with the ad
  h->advance(3000);
  // Watched to its end: it pays once and goes by itself, as a real video does.
  auto ended = [&](bool success) {
    // Counting finds a reward paid twice, which looking at the last event alone would hide. The
    // fallback `!success` makes an event without the key count for neither side.
    return std::count_if(events.begin(), events.end(), [&](const Json& e) {
      return e.value("action", "") == "playback_ended" && e.value("success", !success) == success;
    });
  };
  EXPECT_EQ(ended(true), 1);
  EXPECT_EQ(ended(false), 0);
  EXPECT_FALSE(h->inspector().find_on_screen("ad_fullscreen"));
  EXPECT_FALSE(g->KEY_EVENT_BLOCKED);

  // Left early: the network's "aborted" word, no reward.
  a.load_rewarded_video(hook);
  h->advance(600);
  a.show_rewarded_video(hook);
  // Well short of the 3000 ms that brought the first video to its end, so the close below falls in
  // the middle of play.
  h->advance(500);
  a.plugin()->close_fullscreen();
  // Checked without moving the clock: closing the ad answers before close_fullscreen returns.
  EXPECT_EQ(last(), "video_event playback_ended false");
  EXPECT_EQ(events.back()["_event"].value("status", ""), "show_video_aborted");

  // A scripted failure answers no fill with the reason as `info` for interstitials.
  a.plugin()->script_failure("load_interstitial", "timeout");
  a.load_interstitial(hook);
  h->advance(600);
  EXPECT_EQ(last(), "interstitial_event preload false");
  EXPECT_EQ(events.back().value("info", ""), "timeout");
  a.show_interstitial(hook);  // nothing loaded: nothing shows, nothing is sent
  h->advance(100);
  EXPECT_EQ(last(), "interstitial_event preload false");
}

// Two translations meet here. The adapter is called through the video operations, yet the events
// carry the interstitial's name, and Unity Ads' own word "finished" becomes the action "closed".
TEST_F(Adapters, ASkippableVideoIsLoadedAsAVideoAndAnsweredAsAnInterstitial) {
  auto& a = make("unityads");
  a.init(Json{{"pid", "game"}});
  const Json hook{{"pid", "game"}, {"sid", "skip"}};
  a.load_video(hook);
  h->advance(600);
  EXPECT_EQ(last(), "interstitial_event preload true");
  a.show_video(hook);
  h->advance(50);
  EXPECT_EQ(last(), "interstitial_event displayed");
  a.plugin()->close_fullscreen();
  EXPECT_EQ(last(), "interstitial_event closed");
  EXPECT_EQ(events.back()["_event"].value("status", ""), "finished");
}

TEST_F(Adapters, WithoutAPlugInEveryOperationIsSafeAndNothingAnswers) {
  // With this setting off the adapters made afterwards get no plug-in, so it has to be changed
  // before make().
  g->zerilo_settings["vantorEnterprise"] = false;
  for (const auto& [id, n] : networks()) {
    auto& a = make(id);
    // Appodeal's published plug-in is there on every build.
    EXPECT_EQ(a.plugin() == nullptr, id != "appodeal") << id;
    const Json hook{{"pid", "p"}, {"sid", "s"}, {"tid", "t"}};
    a.init(hook);
    a.load_interstitial(hook);
    a.load_video(hook);
    a.load_rewarded_video(hook);
    a.load_banner(hook);
    a.show_interstitial(hook);
    a.show_rewarded_video(hook);
    a.hide_banner(hook);
    a.destroy_banner(hook);
    a.onSystemEvent("applicationResume");
    EXPECT_FALSE(a.is_rewarded_video_ready(hook)) << id;
  }
  // Long enough for any delayed answer to turn up before the events are looked at.
  h->advance(5000);
  // Appodeal's load answers from its cache at once (empty without its plug-in), Chartboost's
  // rewarded load with a no-fill of its own making; no other.
  for (const auto& e : events) {
    const std::string p = e.value("provider", "");
    // The fallback true keeps a Chartboost event without "success" from being taken for its
    // no-fill.
    EXPECT_TRUE(p == "appodeal" || (p == "chartboost" && e.value("name", "") == "video_event" && e.value("success", true) == false))
        << e.dump();
  }
}

TEST_F(Adapters, TheWindowsPathServesAdmobChartboostAndFyberOnly) {
  // Set before the adapters are made. Appodeal still has its plug-in here but is not on the
  // Windows path, which is why the two checks below differ by that one network.
  g->zerilo_settings["targetPlatform"] = "windows";
  for (const auto& [id, n] : networks()) {
    auto& a = make(id);
    const bool windows = id == "admob" || id == "chartboost" || id == "fyber";
    EXPECT_EQ(a.plugin() != nullptr, windows || id == "appodeal") << id;
    EXPECT_EQ(a.windows_path(), windows) << id;
  }
  // AdMob's Windows resume asks the module again whether a video is loaded.
  made.clear();
  auto& a = make("admob");
  a.init(Json{{"sid", "s"}});
  a.load_rewarded_video(Json{{"pid", "u"}});
  h->advance(600);
  // Makes the adapter's flag stale on purpose while the module still holds the video, so only the
  // answer to the resume can turn it back on.
  a.rewarded_video_preloaded = false;
  a.onSystemEvent("applicationResume");
  EXPECT_EQ(a.plugin()->call_count("on_resume"), 1u);
  EXPECT_FALSE(a.is_rewarded_video_ready(Json::object()));  // until the module answers
  h->advance(50);
  EXPECT_TRUE(a.is_rewarded_video_ready(Json::object()));
}

// Three loads show what is filled in: a missing edge becomes "top", a missing size becomes
// "BANNER", and a CUSTOM size without numbers becomes as wide as the screen and 50 high.
TEST_F(Adapters, AdmobBannerLoadsCarryTheHooksSizeEdgeAndTheSafeAreaOffset) {
  auto& a = make("admob");
  a.init(Json{{"sid", "s"}});
  a.load_banner(Json{{"pid", "b"}, {"banner_size", "MEDIUM_RECTANGLE"}, {"yAlign", "bottom"}});
  a.load_banner(Json{{"pid", "b"}, {"banner_size", "CUSTOM"}});
  // The width comes as text and the height as a number; both forms must be understood.
  a.load_banner(Json{{"pid", "b"}, {"banner_width", "300"}, {"banner_height", 90}});
  const auto calls = a.plugin()->calls_of("load_banner");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].args.value("size", ""), "MEDIUM_RECTANGLE");
  EXPECT_EQ(calls[0].args.value("yAlign", ""), "bottom");
  EXPECT_EQ(calls[1].args.value("yAlign", ""), "top");
  // The origin is taken off once for each side. With a made-up content width of 480 and an origin
  // of -40, the banner would be 560 wide.
  EXPECT_EQ(calls[1].args.value("width", 0.0), h->rt().screen().content_width() - 2 * h->rt().screen().screen_origin_x());
  EXPECT_EQ(calls[1].args.value("height", 0.0), 50);
  EXPECT_EQ(calls[2].args.value("size", ""), "BANNER");
  EXPECT_EQ(calls[2].args.value("width", 0.0), 300);
  EXPECT_EQ(calls[2].args.value("height", 0.0), 90);
  h->advance(600);
  EXPECT_EQ(last(), "banner_event show true");
  EXPECT_TRUE(h->inspector().find_on_screen("ad_banner"));
  // The offset is the height divided by the scale, rounded up: 10.5 / 0.5 gives 21, and 10.6 / 0.5
  // gives 21.2, so 22. For "itunes" it is 0 with the same numbers.
  EXPECT_EQ(safe_area_offset("itunes", 10.5, 0.5), 0);
  EXPECT_EQ(safe_area_offset("play", 10.5, 0.5), 21);
  EXPECT_EQ(safe_area_offset("play", 10.6, 0.5), 22);
  // The sticker: on with image 2 by default, off with image 0.
  EXPECT_EQ(a.plugin()->calls_of("set_auto_banner_sticker")[0].args, (Json{{"on", true}, {"image", 2}}));
  made.clear();
  g->zerilo_settings["banner_sticker"] = 0;
  auto& b = make("admob");
  b.init(Json::object());
  EXPECT_EQ(b.plugin()->calls_of("set_auto_banner_sticker")[0].args, (Json{{"on", false}, {"image", 0}}));
}

TEST_F(Adapters, IronsourceFlagsFollowItsModeAndImpressionsReachAttributionAndAnalytics) {
  struct Case {
    Json settings;
    bool mediation, demand_only, banners;
  };
  // With no settings, ironSource runs demand-only and without banners. Mediation wins when both
  // modes are asked for, as the second case shows. Banners need mediation and must not be switched
  // off by banners_disabled.
  const Case cases[] = {
      {Json::object(), false, true, false},
      {{{"ironsource_mediation", true}, {"ironsource_demandOnly", true}}, true, false, true},
      {{{"ironsource_demandOnly", false}}, false, false, false},
      {{{"ironsource_mediation", true}, {"banners_disabled", true}}, true, false, false},
  };
  for (const auto& c : cases) {
    made.clear();
    // update() only adds or overwrites, so the three keys are removed first; otherwise mediation
    // from one case would still be on in the next.
    for (const char* k : {"ironsource_mediation", "ironsource_demandOnly", "banners_disabled"}) g->zerilo_settings.erase(k);
    g->zerilo_settings.update(c.settings);
    auto& a = make("ironsource");
    a.init(Json{{"pid", "key"}});
    const auto& calls = a.plugin()->calls();
    // Gives the place of the first call of that name, or -1 when there is none.
    auto at = [&](const std::string& m) {
      for (std::size_t i = 0; i < calls.size(); ++i)
        if (calls[i].method == m) return static_cast<int>(i);
      return -1;
    };
    // Needed before the comparison of places: a call that was not made gives -1, which would also
    // be "before" the start.
    ASSERT_GE(at("set_banners_enabled"), 0);
    EXPECT_LT(at("set_banners_enabled"), at("init"));
    const Json args = a.plugin()->calls_of("init")[0].args;
    EXPECT_EQ(args.value("mediation", !c.mediation), c.mediation) << c.settings.dump();
    EXPECT_EQ(args.value("demand_only", !c.demand_only), c.demand_only) << c.settings.dump();
    EXPECT_EQ(a.plugin()->calls_of("set_banners_enabled")[0].args.value("on", !c.banners), c.banners);
    events.clear();
    a.load_banner(Json{{"pid", "key"}, {"sid", "b"}});
    h->advance(600);
    EXPECT_EQ(last(), c.banners ? "banner_event show true" : "none") << c.settings.dump();
  }
  // Impressions are listened to only when a start finds one of their switches on.
  made.clear();
  g->zerilo_settings["ironsource_impressions_log_firebase"] = true;
  make("ironsource").init(Json{{"pid", "key"}});
  analytics.clear();
  // The record travels as JSON text inside the event. The second post holds text that cannot be
  // parsed and must be dropped quietly, so exactly one impression is logged.
  Json rec{{"adNetwork", "n"}, {"adUnit", "rewarded_video"}, {"instanceName", "i"}, {"revenue", 0.02}};
  h->rt().bus().post("IronsourceImpressionEvent", Json{{"impressionData", rec.dump()}});
  h->rt().bus().post("IronsourceImpressionEvent", Json{{"impressionData", "not json"}});
  EXPECT_EQ(analytics, std::vector<std::string>{"ad_impression"});
}

TEST_F(Adapters, VungleOnIosAnswersALoadThatHearsNothingAfterFifteenSeconds) {
  g->zerilo_settings["targetPlatform"] = "itunes";
  auto& a = make("vungle");
  a.init(Json{{"pid", "app"}, {"sid", Json::array({"z"})}});
  // Answered by the network: no check follows.
  a.load_interstitial(Json{{"sid", "z"}});
  // Past the fifteen seconds, so a check still waiting after the network's answer would have shown
  // up as a second event.
  h->advance(16000);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(last(), "interstitial_event preload true");
  // The network stays silent: the check answers from the loaded state, without `_event`.
  events.clear();
  // The network's own answer is put off to 60 seconds, far behind the check, so the event seen
  // below can only come from the check.
  a.plugin()->script_delay("load_rewarded_video", 60000);
  a.load_rewarded_video(Json{{"sid", "z"}});
  h->advance(5000);
  // A new load of the same kind starts the fifteen seconds again. The first load would be due at
  // 15000 ms, but after 5000 + 14900 = 19900 nothing has come; the second is due at 20000, and the
  // further 200 ms bring exactly one answer.
  a.load_rewarded_video(Json{{"sid", "z"}});
  h->advance(14900);
  EXPECT_TRUE(events.empty());
  h->advance(200);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(last(), "video_event preload false");
  EXPECT_FALSE(events.back().contains("_event"));
  // Application exit drops a pending check.
  events.clear();
  a.load_rewarded_video(Json{{"sid", "z"}});
  a.onSystemEvent("applicationExit");
  // The network's answer is still put off at this point, so silence here means the check itself
  // was dropped.
  h->advance(16000);
  EXPECT_TRUE(events.empty());
}

TEST_F(Adapters, HuaweiTestModeSendsItsTwoTestSlotsInTurn) {
  g->zerilo_settings["huawei_ads_test_ids"] = true;
  auto& a = make("huawei");
  a.init(Json::object());
  // Three loads are needed to see the turn come round: the third sends the first slot again. The
  // hook's own id "mine" is not sent in this mode.
  for (int i = 0; i < 3; ++i) a.load_interstitial(Json{{"pid", "mine"}});
  const auto calls = a.plugin()->calls_of("load_interstitial");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].args.value("slot", ""), "teste9ih9j0rc3");
  EXPECT_EQ(calls[1].args.value("slot", ""), "testb4znbuh3n2");
  EXPECT_EQ(calls[2].args.value("slot", ""), "teste9ih9j0rc3");
  // A width that is not a number falls back to 320 and does not stop the load.
  a.load_banner(Json{{"pid", "b"}, {"sid", "s"}, {"banner_width", "abc"}});
  EXPECT_EQ(a.plugin()->calls_of("load_banner")[0].args.value("width", 0.0), 320);
}

TEST_F(Adapters, AppodealAnswersLoadsBeforeReturningFromWhatItHasCached) {
  auto& a = make("appodeal");
  a.init(Json{{"pid", "key"}, {"interstitial", true}, {"rewarded_video", true}});
  // The list of ad types is made from the hook's switches that are true, with rewarded_video
  // renamed to rewardedVideo.
  EXPECT_EQ(a.plugin()->calls_of("init")[0].args["ad_types"], Json::array({"interstitial", "rewardedVideo"}));
  // Unlike the other networks, the answer is there without moving the clock, and it tells only
  // what the cache holds at that moment.
  a.load_interstitial(Json::object());
  EXPECT_EQ(last(), "interstitial_event preload false");  // nothing cached yet
  h->advance(600);                                        // the plug-in caches by itself
  events.clear();
  a.load_rewarded_video(Json::object());
  EXPECT_EQ(last(), "video_event preload true");
  EXPECT_TRUE(a.is_rewarded_video_ready(Json::object()));
  a.show_rewarded_video(Json::object());
  h->advance(3100);
  EXPECT_EQ(last(), "video_event playback_ended true");
  EXPECT_EQ(events.back()["_event"].value("status", ""), "playback_finished");
  // Gone from the cache once shown, and cached again by the plug-in after the close.
  EXPECT_FALSE(a.is_rewarded_video_ready(Json::object()));
  a.plugin()->close_fullscreen();
  h->advance(600);
  EXPECT_TRUE(a.is_rewarded_video_ready(Json::object()));
  // A banner hook's edge goes with the banner's show: cached by the plug-in at the top edge, the
  // banner stands at the lower one.
  ASSERT_TRUE(a.plugin()->banner());
  // The place is kept before the show so that the banner's move to the lower edge can be measured;
  // the margin of 100 rules out a small shift.
  const double cached_y = a.plugin()->banner()->y;
  a.load_banner(Json{{"yAlign", "bottom"}});
  EXPECT_EQ(last(), "banner_event show true");
  EXPECT_GT(a.plugin()->banner()->y, cached_y + 100);
  EXPECT_EQ(a.plugin()->calls_of("show_banner")[0].args.value("yAlign", ""), "bottom");
  // Its raw events are dumped between two lines of dashes.
  g->zerilo_settings["debug"] = true;
  engine::testing::LogCapture log;
  a.on_adsRequest(Json{{"type", "interstitial"}, {"status", "cached"}});
  // Starts as "not found", one past the last line. The loop runs backwards without stopping, so it
  // ends on the earliest caption.
  std::size_t caption = log.lines.size();
  for (std::size_t i = log.lines.size(); i-- > 0;)
    if (log.lines[i].find("APPODEAL ADS EVENT:") != std::string::npos) caption = i;
  ASSERT_LT(caption, log.lines.size());
  // Guards the `caption - 1` below, which would wrap round to a huge index for an unsigned 0.
  ASSERT_GT(caption, 0u);
  EXPECT_NE(log.lines[caption - 1].find("----------"), std::string::npos);
  EXPECT_EQ(log.count("----------"), 2);
}

TEST_F(Adapters, NetworkRulesAtTheStart) {
  // SuperAwesome asks for its parental gate only while the game's gate is on.
  auto& sa = make("superawesome");
  sa.init(Json{{"pid", "p"}});
  // The first adapter shows the call is left out by default; the second is made anew because a
  // start runs once per adapter.
  EXPECT_EQ(sa.plugin()->call_count("set_parental_gate_mode"), 0u);
  made.clear();
  g->zerilo_settings["parental_gate"] = true;
  auto& sb = make("superawesome");
  sb.init(Json{{"pid", "p"}});
  EXPECT_EQ(sb.plugin()->call_count("set_parental_gate_mode"), 1u);
  // AdColony cuts a text of zones into its list.
  auto& ac = make("adcolony");
  // Empty pieces between commas are dropped, so "z1,,z2" gives two zones and not three.
  ac.init(Json{{"pid", "app"}, {"sid", "z1,,z2"}});
  EXPECT_EQ(ac.plugin()->calls_of("init")[0].args["sid"], Json::array({"z1", "z2"}));
  // InMobi's account id and Mobvista's key reach the plug-ins only as "set".
  g->zerilo_settings["inmobi_account_id"] = "0123456789abcdef0123456789abcdef";
  auto& im = make("inmobi");
  // The start works with an empty hook, as the account id comes from the settings.
  im.init(Json::object());
  const Json args = im.plugin()->calls_of("init")[0].args;
  EXPECT_EQ(args.value("account_id", ""), "(set)");
  // The fallback -1 tells a missing key from a real 0.
  EXPECT_EQ(args.value("gdpr_request", -1), 0);
  // Looks for the first half of the id only, so even a shortened form of it in the plug-in's
  // recorded state would be found.
  EXPECT_EQ(im.plugin()->state().dump().find("0123456789abcdef"), std::string::npos);
}

// Readiness follows the events heard: "loaded" turns it on and a show turns it off, although no
// load was ever asked of the plug-in here.
TEST_F(Adapters, FyberAnswersReadinessFromWhatItsNetworkReported) {
  auto& a = make("fyber");
  a.init(Json{{"pid", "p"}, {"sid", "s"}});
  EXPECT_FALSE(a.is_rewarded_video_ready(Json::object()));
  raw("FyberEvent", "fyber", "rewardedVideo", "loaded");
  EXPECT_TRUE(a.is_rewarded_video_ready(Json::object()));
  a.show_rewarded_video(Json::object());
  EXPECT_FALSE(a.is_rewarded_video_ready(Json::object()));
}

// Avocarrot's readiness refresh waits for its plug-in's answer and sends nothing.
TEST_F(AdapterLines, AvocarrotRefreshesReadinessFromItsPlugInsLaterAnswer) {
  g->zerilo_settings["debug"] = true;
  auto& a = make("avocarrot");
  a.init(Json{{"pid", "p"}});
  a.load_rewarded_video(Json{{"pid", "p"}});
  h->advance(600);
  // Makes sure the plug-in does hold a video. Without this the flag could stay false for a reason
  // that has nothing to do with the refresh.
  ASSERT_TRUE(a.plugin()->is_loaded("rewarded"));
  a.rewarded_video_preloaded = false;
  events.clear();
  a.is_rewarded_video_ready_check_async();
  // Still false right after the question, since the answer comes in a later step; a caller cannot
  // use the flag at once.
  EXPECT_FALSE(a.rewarded_video_preloaded);
  h->advance(50);
  EXPECT_TRUE(a.rewarded_video_preloaded);
  EXPECT_TRUE(printed("is_rewarded_video_ready_check_native: true"));
  EXPECT_TRUE(events.empty());
}

// The core with the shipped networks: a rewarded video of the ironSource hook, served by
// its adapter over the stand-in, pays once.
TEST_F(Adapters, TheCoreServesARewardedVideoThroughARealAdapter) {
  // The app id in this setting is the same as the one in the saved document below.
  g->zerilo_settings.update({{"more_games_app_id", "tolvy"}, {"showAds", true}, {"ads_provider_mode", "config"}});
  register_all();
  Json doc{{"a", "tolvy"},
           {"s", {{"play", Json::array({{{"p", "ironsource"}, {"pid", "app"}, {"sid", "rv"}, {"pr", 1}, {"ty", "rewarded_video"}}})}}}};
  // Saved before load(), so the core finds the document when it starts.
  ASSERT_TRUE(utils::saveTable(doc, "lib_ads_settings.json"));
  std::vector<Json> rewarded;
  h->rt().bus().add("rewarded_video_event", [&](Json& e) { rewarded.push_back(e); });
  auto core = lib_ads_v2::load();
  g->lib_ads = core;
  // Waits up to 100 steps of 200 ms, 20 seconds of game time, and stops as soon as the video is
  // ready. The check after the loop tells a timeout from success.
  for (int i = 0; i < 100 && !core->check_is_video_ready("gift_box_video"); ++i) h->advance(200);
  ASSERT_TRUE(core->check_is_video_ready("gift_box_video"));
  // Proves that the core holds one of the real adapters and not some other implementation.
  EXPECT_NE(dynamic_cast<NetworkAdapter*>(core->adapters["ironsource"].get()), nullptr);
  core->show_video("gift_box_video");
  h->advance(3500);
  int paid = 0;
  // A comparison adds 0 or 1, so this counts the paying events; one watched video must give
  // exactly 1.
  for (const auto& e : rewarded) paid += e.value("action", "") == "playback_ended" && e.value("success", false);
  EXPECT_EQ(paid, 1);
  // Takes the core out of the globals again, so it is not left there for whatever runs next.
  g->lib_ads.reset();
}

// ironSource's start in the order its plug-in needs, with the debug lines a developer reads.
TEST_F(Adapters, IronsourceSetsItsOptionsBeforeItsStartAndChecksItsIntegrationInMediation) {
  std::vector<std::string> lines;
  // The sink writes into the local `lines`, so it has to be removed before they go out of scope.
  // It is in place before the start, whose lines are wanted.
  engine::log::set_sink([&](const std::string& l) { lines.push_back(l); });
  g->zerilo_settings.update(Json{{"ironsource_mediation", true}, {"ironsource_rv_manual_mode", true},
                                 {"ironsource_level_play_listeners", false}, {"ironsource_impressions_log_singular", true},
                                 {"ironsource_test_suite", true}, {"banner_sticker", 0}});
  auto& a = make("ironsource");
  a.init(Json{{"pid", "key"}});
  // The repeated start must change nothing: the order below still has each call once.
  a.init(Json{{"pid", "key"}});
  engine::log::set_sink(nullptr);
  std::vector<std::string> order;
  // The debug switch is filtered out, so the list holds only the calls whose order is checked.
  for (const auto& c : a.plugin()->calls())
    if (c.method != "SetDebugMode") order.push_back(c.method);
  // The options come before "init", and the sticker and the integration check after it. Comparing
  // the whole list also catches a call that is added or doubled.
  EXPECT_EQ(order, (std::vector<std::string>{"set_rv_manual_mode", "set_level_play_listeners", "set_banners_enabled",
                                             "enable_impression_listener", "enable_test_suite", "init",
                                             "set_auto_banner_sticker", "get_auto_banner_sticker", "check_integration"}));
  EXPECT_EQ(a.plugin()->calls_of("init")[0].args.value("fifth", false), true);
  EXPECT_EQ(a.plugin()->calls_of("set_auto_banner_sticker")[0].args, (Json{{"on", false}, {"image", 0}}));
  // The text counts only in a line that begins with the network's own prefix, so the same words
  // from elsewhere do not pass.
  auto said = [&](const std::string& text) {
    for (const auto& l : lines)
      if (l.find("LIB_ADS_IRONSOURCE (") == 0 && l.find(text) != std::string::npos) return true;
    return false;
  };
  for (const char* text : {"init (demandOnly_mode = false, mediation = true)", "Set ironsource rv_manual_mode to: true",
                           "Set ironsource level_play_listeners to: false", "Set ironsource banners_enabled to: true",
                           "auto_banner_sticker: false"})
    EXPECT_TRUE(said(text)) << text;
  // The test-suite button stands at the foot of the screen and opens the network's suite.
  ASSERT_TRUE(h->tap("adapter_test_is_test_suite"));
  EXPECT_EQ(a.plugin()->call_count("launch_test_suite"), 1u);
  // Without the plug-in the start logs on every call and never counts.
  made.clear();
  g->zerilo_settings["vantorEnterprise"] = false;
  auto& none = make("ironsource");
  none.init(Json{{"pid", "key"}});
  none.init(Json{{"pid", "key"}});
  EXPECT_FALSE(none.initialized);
}

TEST_F(Adapters, IronsourceBannersOffOrWithoutTheirSwitchOnlySaySoAndBannerLoadsFillTheirSize) {
  std::vector<std::string> lines;
  engine::log::set_sink([&](const std::string& l) { lines.push_back(l); });
  auto& off = make("ironsource");
  off.init(Json{{"pid", "key"}});
  off.load_banner(Json{{"sid", "b"}});
  off.hide_banner(Json::object());
  off.show_banner(Json::object());
  off.destroy_banner(Json::object());
  engine::log::set_sink(nullptr);
  // Each of the four banner calls must write its own line, so a call that returns silently makes
  // the sum too small.
  int disabled = 0;
  for (const auto& l : lines) disabled += l.find("banners disabled") != std::string::npos;
  EXPECT_EQ(disabled, 4);
  EXPECT_EQ(off.plugin()->call_count("load_banner") + off.plugin()->call_count("hide_banner"), 0u);
  made.clear();
  // Banners come on with mediation, so the same kind of load now reaches the plug-in.
  g->zerilo_settings["ironsource_mediation"] = true;
  auto& on = make("ironsource");
  on.init(Json{{"pid", "key"}});
  on.load_banner(Json{{"sid", "b"}, {"banner_width", "abc"}});
  const Json args = on.plugin()->calls_of("load_banner")[0].args;
  // The whole argument object is compared, so an extra key fails too. The unreadable width "abc"
  // becomes 320, and the missing height, edge and size get their defaults.
  EXPECT_EQ(args, (Json{{"sid", "b"}, {"yAlign", "top"}, {"size", "BANNER"}, {"width", 320}, {"height", 50},
                        {"child_directed", false}}));
}

// Networks whose plug-ins lack a call, or that answer in a way of their own.
TEST_F(Adapters, ChartboostWithoutARewardedVideoAnswersANoFillOfItsOwnBeforeTheLoadReturns) {
  // On a phone with a plug-in the rewarded load goes to the network.
  auto& phone = make("chartboost");
  phone.init(Json{{"pid", "p"}, {"sid", "s"}});
  phone.load_rewarded_video(Json::object());
  EXPECT_EQ(last(), "none");
  h->advance(600);
  EXPECT_EQ(last(), "video_event preload true");
  EXPECT_TRUE(phone.is_rewarded_video_ready(Json::object()));
  // The Windows module has no rewarded video.
  made.clear();
  events.clear();
  g->zerilo_settings["targetPlatform"] = "windows";
  // Turned off as well, to show that the Windows module does not depend on this setting: the
  // adapter still has a plugin() to ask below.
  g->zerilo_settings["vantorEnterprise"] = false;
  auto& cb = make("chartboost");
  ASSERT_TRUE(cb.windows_path());
  cb.load_rewarded_video(Json::object());
  EXPECT_EQ(last(), "none");  // nobody listens before the start
  cb.init(Json{{"pid", "p"}, {"sid", "s"}});
  EXPECT_EQ(cb.plugin()->call_count("init"), 0u);  // the Windows module has no start
  cb.load_rewarded_video(Json::object());
  // No time has passed since the load, so this answer is the adapter's own.
  EXPECT_EQ(last(), "video_event preload false");
  EXPECT_EQ(events.back().value("provider", ""), "chartboost");
  EXPECT_FALSE(cb.is_rewarded_video_ready(Json::object()));
  for (const char* e : {"applicationSuspend", "applicationResume", "applicationExit"}) cb.onSystemEvent(e);
  std::vector<std::string> sent;
  for (const auto& c : cb.plugin()->calls()) sent.push_back(c.method);
  // Suspend, resume and exit become on_pause, on_resume and destroy. The full list also shows that
  // neither the start nor the two rewarded loads reached the module.
  EXPECT_EQ(sent, (std::vector<std::string>{"on_pause", "on_resume", "destroy"}));
}

TEST_F(Adapters, NetworksSayWhatTheyLackOrWhyTheyShowNothing) {
  struct Case {
    const char* provider;
    const char* lacks;  // a plug-in function taken away, or none
    std::function<void(NetworkAdapter&)> act;
    const char* says;
  };
  const Json hook{{"pid", "p"}, {"sid", "s"}};
  const Case cases[] = {
      {"mytarget", "load_banner", [&](NetworkAdapter& a) { a.load_banner(hook); }, "load_banner not implemented"},
      {"mytarget", "show_banner", [&](NetworkAdapter& a) { a.show_banner(hook); }, "show_banner not implemented"},
      {"mytarget", "hide_banner", [&](NetworkAdapter& a) { a.hide_banner(hook); }, "hide_banner not implemented"},
      {"superawesome", nullptr, [&](NetworkAdapter& a) { a.show_rewarded_video(hook); }, "Rewarded not ready p"},
      {"chartboost", nullptr, [&](NetworkAdapter& a) { a.show_interstitial(hook); }, "show_interstitial false"},
      {"fyber", nullptr, [&](NetworkAdapter& a) { a.onSystemEvent("applicationExit"); }, "destroy_fyber_banner"},
      {"chartboost", nullptr, [&](NetworkAdapter& a) { a.onSystemEvent("applicationSuspend"); }, "pause_chartboost true"},
  };
  for (const auto& c : cases) {
    made.clear();
    events.clear();
    auto& a = make(c.provider);
    // Taken away before the start, so the adapter meets a plug-in without that function from its
    // first call on.
    if (c.lacks) a.plugin()->lacks.insert(c.lacks);
    a.init(hook);
    std::vector<std::string> lines;
    engine::log::set_sink([&](const std::string& l) { lines.push_back(l); });
    c.act(a);
    // The sink goes before the clock moves: the line has to be written during the call, not by
    // something later.
    engine::log::set_sink(nullptr);
    h->advance(600);
    bool said = false;
    for (const auto& l : lines) said = said || l.find(c.says) != std::string::npos;
    EXPECT_TRUE(said) << c.provider << ": " << c.says;
    // After another 600 ms a late answer would have arrived. Saying why is all these calls do; no
    // event may follow.
    EXPECT_EQ(last(), "none") << c.provider << ": " << c.says;
  }
}

// The start and load rules of the smaller networks, against their stand-ins.
TEST_F(Adapters, SmallNetworksStartAndLoadWithTheIdsTheirNetworksTake) {
  struct Case {
    const char* provider;
    // Exact argument objects, so an id sent where the network does not take one fails as well.
    Json init, load;  // what reaches the plug-in's start and its interstitial load
    Json hook;
  };
  // StartApp takes its "pid" at the start and nothing at the load, though the hook holds both ids;
  // Smaato wants "pid" at the start and both at the load.
  const Case cases[] = {
      {"avocarrot", {{"test_mode", false}}, {{"pid", "p"}}, {{"pid", "p"}}},
      {"mytarget", {{"gdpr_consent", false}, {"gdpr_request", false}}, {{"sid", "s"}}, {{"sid", "s"}}},
      {"smaato", {{"pid", "p"}}, {{"pid", "p"}, {"sid", "s"}}, {{"pid", "p"}, {"sid", "s"}}},
      {"startapp", {{"pid", "p"}}, Json::object(), {{"pid", "p"}, {"sid", "s"}}},
      {"fyber", {{"pid", "p"}, {"sid", "s"}}, Json::object(), {{"pid", "p"}, {"sid", "s"}}},
      {"superawesome", Json::object(), {{"pid", "p"}}, {{"pid", "p"}}},
  };
  for (const auto& c : cases) {
    made.clear();
    auto& a = make(c.provider);
    a.init(Json{{"pid", "p"}, {"sid", "s"}});
    // Every start and load also carries the child flag (off here).
    Json init = c.init, load = c.load;
    init["child_directed"] = load["child_directed"] = false;
    // ASSERT, since the next line reads the first recorded call.
    ASSERT_EQ(a.plugin()->call_count("init"), 1u) << c.provider;
    EXPECT_EQ(a.plugin()->calls_of("init")[0].args, init) << c.provider;
    a.load_interstitial(c.hook);
    ASSERT_EQ(a.plugin()->call_count("load_interstitial"), 1u) << c.provider;
    EXPECT_EQ(a.plugin()->calls_of("load_interstitial")[0].args, load) << c.provider;
  }
  // ONE by AOL and Smaato need both ids; a hook with one is answered as missing at once.
  auto& one = make("onemobile");
  one.init(Json{{"pid", "p"}});
  events.clear();
  // The start had only "pid" and the hook brings only "sid"; the id from the start does not fill
  // the gap in the hook.
  one.load_interstitial(Json{{"sid", "s"}});
  EXPECT_EQ(last(), "interstitial_event preload false");
  EXPECT_EQ(one.plugin()->call_count("load_interstitial"), 0u);
  // SuperAwesome's start sets its test mode.
  made.clear();
  auto& sa = make("superawesome");
  sa.init(Json::object());
  EXPECT_EQ(sa.plugin()->call_count("set_test_mode"), 1u);
}

}  // namespace
}  // namespace game::lib_ads_adapters

#if TOLVY_DEVTOOLS

#include "game/app/app.hpp"
#include "game/lib_ads/adapters/adapter_panel.hpp"

namespace game::lib_ads_adapters {
namespace {

// The y of the first button of each group, in order: a new group begins 50 below the button
// before it, a button of the same group 25 below.
std::vector<double> group_starts(const engine::display::Group& panel) {
  std::vector<double> out;
  // Far above any button, so the first one always opens a group.
  double last = -1000;
  for (const auto& c : panel.children()) {
    if (c->y - last > 30) out.push_back(c->y);
    last = c->y;
  }
  return out;
}

class AdapterPanel : public Adapters {
 protected:
  // test() only builds the panel; it can be tapped once it has been inserted into the stage.
  std::shared_ptr<engine::display::Group> open(NetworkAdapter& a) {
    auto p = test(a, 20, 0);
    stage->insert(p);
    return p;
  }
  bool press(const std::string& label) {
    std::string name = "adapter_test_";
    // "Show banner (CUSTOM)" becomes "adapter_test_show_banner__custom_": space and bracket each
    // give one "_". The cast is needed because isalnum and tolower are undefined for negative char
    // values.
    for (char c : label) name += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
    return h->tap(name);
  }
};

TEST_F(AdapterPanel, TheAdmobPanelKeepsItsGroupsAndItsBannerButtonsChangeOnlyACopy) {
  auto& a = make("admob");
  auto panel = open(a);
  EXPECT_EQ(group_starts(*panel), (std::vector<double>{15, 65, 365, 490, 590, 690, 790}));
  // A banner-size button loads its copy of the test hook; the next button gets the hook as it was.
  ASSERT_TRUE(press("Init"));
  panel->y = -200;  // the size buttons further down come into the window
  ASSERT_TRUE(press("Show banner (CUSTOM)"));
  panel->y = 0;
  // Comes right after the CUSTOM button on purpose. Had that button written its size into the
  // shared hook, this load would be CUSTOM too and not "BANNER".
  ASSERT_TRUE(press("Show banner top"));
  const auto loads = a.plugin()->calls_of("load_banner");
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[0].args.value("size", ""), "CUSTOM");
  EXPECT_EQ(loads[0].args.value("width", 0.0), 300);
  EXPECT_EQ(loads[0].args.value("height", 0.0), 40);
  EXPECT_EQ(loads[1].args.value("size", ""), "BANNER");
  // Each of the two show buttons destroys the standing banner before it loads.
  EXPECT_EQ(a.plugin()->call_count("destroy_banner"), 2u);
  // The sticker button flips its label and tells the plug-in.
  panel->y = -300;
  // Finds the button by its name, which stays the same while the text changes; that is also why it
  // can be pressed again after a flip. The text is the button's last child.
  auto sticker = [&] {
    for (const auto& c : panel->children())
      if (auto* b = dynamic_cast<engine::display::Group*>(c.get()); b && b->name == "adapter_test_banner_sticker")
        return dynamic_cast<engine::display::Text&>(*b->children().back()).text;
    return std::string();
  };
  EXPECT_EQ(sticker(), "Banner sticker: ON");
  ASSERT_TRUE(press("Banner sticker"));
  EXPECT_EQ(sticker(), "Banner sticker: OFF");
  EXPECT_EQ(a.plugin()->calls_of("set_auto_banner_sticker").back().args.value("on", true), false);
  // The single inspector button only in debug builds or when forced.
  g->zerilo_settings["debug"] = false;
  EXPECT_EQ(generate_ad_inspector_button(a, Json::object(), false), nullptr);
  // Forced, the button is built even though debug is off, and a missing "y" is no obstacle.
  EXPECT_NE(generate_ad_inspector_button(a, Json{{"x", 10}}, true), nullptr);
}

TEST_F(AdapterPanel, AppLovinRowsFollowItsMaxSettingAndReadyButtonsReportWithoutAPlugIn) {
  g->zerilo_settings["vantorEnterprise"] = false;
  std::vector<Json> infos;
  h->rt().bus().add("info_event", [&](Json& e) { infos.push_back(e); });
  auto& a = make("applovin");
  auto off = open(a);
  EXPECT_EQ(group_starts(*off), (std::vector<double>{0, 50, 150, 200, 300}));
  ASSERT_TRUE(press("is Interstitial Ready"));
  ASSERT_EQ(infos.size(), 1u);
  // Without a plug-in the answer is the text "nil", which keeps "nothing to ask" apart from
  // "false".
  EXPECT_EQ(infos[0].value("interstitial_ready", ""), "nil");
  // The old panel has to go first, since the new one has buttons of the same names and a tap could
  // land on the wrong panel.
  off->remove_self();
  g->zerilo_settings["applovin_max"] = true;
  auto on = open(a);
  // With the setting on, one group fewer is left: the zone-less rewarded button is gone and a
  // debugger button is there.
  EXPECT_EQ(group_starts(*on), (std::vector<double>{0, 50, 150, 250}));
  EXPECT_TRUE(press("Mediation Debugger"));
  EXPECT_FALSE(press("Load Rewarded NO zone"));
  // Every panel can be built and pressed without a plug-in.
  for (const auto& [id, n] : networks()) {
    // The panel is only built, not put on the stage; a panel without buttons would mean the
    // network offers nothing to press.
    auto p = test(make(id), 0, 0);
    EXPECT_FALSE(p->children().empty()) << id;
  }
}

// The labels of a panel's buttons, top to bottom, as built.
std::string labels(const engine::display::Group& panel) {
  // Joins the texts with "|", which no label contains. Children that are not groups, or whose last
  // child is no text, are passed over.
  std::string out;
  for (const auto& c : panel.children())
    if (auto* b = dynamic_cast<engine::display::Group*>(c.get()); b && !b->children().empty())
      if (auto* t = dynamic_cast<engine::display::Text*>(b->children().back().get())) out += (out.empty() ? "" : "|") + t->text;
  return out;
}

// Every other network's panel: its buttons as its network gives them, in their groups.
TEST_F(AdapterPanel, EachNetworksPanelHasItsOwnButtonsInItsGroups) {
  struct Case {
    const char* provider;
    Json settings;
    const char* lacks;  // plug-in functions taken away, comma-separated
    std::vector<double> starts;
    std::string labels;
  };
  const char* const rewarded = "Load Rewarded|Show Rewarded|Rewarded Ready";
  const std::string is = std::string("Init|Load interstitial|Show interstitial|Interstitial Ready|Load Rewarded|Show Rewarded|") +
                         "Rewarded Ready|Check integration|";
  const std::string hw = "Load interstitial image|Load interstitial video|Show interstitial|is Interstitial Ready|"
                         "Load Rewarded|Show Rewarded|is Rewarded Ready|Set Content W|Set Content PI|Set Content J|"
                         "Set Content A|Clear Content Rating";
  const std::string one = "Init|Show banner|Hide banner|Load interstitial|Show interstitial";
  const std::string vungle = std::string("Init|Init - restrict ID|Load interstitial|Show interstitial|Interstitial ready|") + rewarded;
  // Vungle appears twice: without its logging and consent functions the three buttons for them go,
  // and with them the groups at 275 and 325. Huawei with banners_disabled loses its nine banner
  // buttons, and the groups below move up.
  const Case cases[] = {
      {"ironsource", Json::object(), "", {15, 65, 165, 265, 315, 415, 540},
       (is + "Int Load: inst 1|Int Show: inst 1|Int Ready: inst 1|Int Load: inst 2|Int Show: inst 2|Int Ready: inst 2|"
             "RV Load: inst 1|RV Show: inst 1|RV Ready: inst 1")},
      {"ironsource", {{"ironsource_mediation", true}, {"ironsource_test_suite", true}}, "", {15, 65, 165, 265, 340, 371.25, 502.5},
       (is + "IS Test Suite|Banner pos: top|Show banner|Show banner LARGE|Show banner RECT|Show banner SMART|"
             "Show banner CUSTOM|Hide banner|Unhide banner|Destroy banner|Banner sticker: ON")},
      {"vungle", Json::object(), "", {0, 75, 175, 275, 325},
       (vungle + "|Logging toggle|Get GDPR Status|GDPR Status Toggle")},
      {"vungle", Json::object(), "SetSDKLogging,get_gdpr_status,set_gdpr_status", {0, 75, 175}, vungle},
      {"unityads", Json::object(), "", {15, 65, 165, 265},
       "Init|Load video|Show video|is Video Ready|Load Rewarded|Show Rewarded|is Rewarded Ready|Enable API debug"},
      {"huawei", Json::object(), "", {15, 65, 240, 340, 465, 565},
       ("Init|Banner pos: top|Show banner|Show banner LARGE|Show banner RECT|Show banner SMART|Show banner CUSTOM|"
        "Hide banner|Unhide banner|Destroy banner|" + hw)},
      {"huawei", {{"banners_disabled", true}}, "", {15, 65, 190, 290}, ("Init|" + hw)},
      {"inmobi", Json::object(), "", {15, 65, 165, 265},
       "Init|Load interstitial|Show interstitial|Interstitial ready|Load interstitial 2|Show interstitial 2|"
       "Interstitial ready 2|Load Rewarded|Show Rewarded|Rewarded Ready"},
      {"mobvista", Json::object(), "", {15, 65, 165, 265},
       "Init|Load interstitial|Show interstitial|Interstitial Ready|Load Video|Show Video|Video Ready|Load Rewarded|"
       "Show Rewarded|Rewarded Ready"},
      {"kidoz", Json::object(), "", {15, 65, 165},
       "Kidoz Init|Load interstitial|Show interstitial|Interstitial ready|Load Rewarded|Show Rewarded|is Rewarded Ready"},
      {"appodeal", Json::object(), "", {15, 65, 190, 290},
       "Init|Load banner|Show banner|Hide banner|Banner ready|Load interstitial|Show interstitial|Interstitial ready|"
       "Load rewarded|Show rewarded|Rewarded ready"},
      {"avocarrot", Json::object(), "", {15, 65, 140, 215, 315},
       "Init|Show banner|Hide banner|Load interstitial|Show interstitial|Load Rewarded|Show Rewarded|Rewarded Ready|"
       "Set Test Devices|List Test Devices|Clear Test Devices"},
      {"chartboost", Json::object(), "", {15, 65, 140, 240},
       "Init|Load interstitial|Show interstitial|Load Rewarded|Show Rewarded|Rewarded Ready|SDK logging"},
      {"fyber", Json::object(), "", {15, 65, 140, 215},
       "Init|Show banner|Hide banner|Load interstitial|Show interstitial|Load rewarded|Show rewarded|Rewarded ready"},
      {"mytarget", Json::object(), "", {15, 65, 140, 215}, (one + "|" + rewarded)},
      {"onemobile", Json::object(), "", {15, 65, 140}, one},
      {"smaato", Json::object(), "", {15, 65, 140, 215, 290}, (one + "|Load video|Show video|" + rewarded)},
      {"startapp", Json::object(), "", {15, 65, 140, 240},
       "Init|Show banner|Hide banner|Load interstitial|Show interstitial|Interstitial ready|Load Rewarded|Show Rewarded|"
       "Rewarded Ready"},
      {"superawesome", Json::object(), "", {15, 65, 165, 265, 365, 440, 515},
       "Init|Load interstitial|Show interstitial|Interstitial ready|Load video|Show video|Video ready|Load rewarded|"
       "Show rewarded|Rewarded ready|Parental gate on|Parental gate off|Test mode on|Test mode off|Check webview|"
       "Enable webview chk"},
  };
  const Json base = g->zerilo_settings;
  for (const auto& c : cases) {
    made.clear();
    // Back to the starting settings before each case, so ironSource's mediation or Huawei's
    // banners_disabled does not reach the networks after them.
    g->zerilo_settings = base;
    g->zerilo_settings.update(c.settings);
    auto& a = make(c.provider);
    std::stringstream lacks(c.lacks);
    // An empty text yields no pieces, so nothing is taken away.
    for (std::string fn; std::getline(lacks, fn, ',');) a.plugin()->lacks.insert(fn);
    auto p = test(a, 0, 0);
    EXPECT_EQ(labels(*p), c.labels) << c.provider << " " << c.settings.dump();
    // Every label fits inside its button.
    for (const auto& child : p->children()) {
      auto* button = dynamic_cast<engine::display::Group*>(child.get());
      ASSERT_NE(button, nullptr);
      const auto& parts = button->children();
      // The first child is the button's body and the last its text; the text must leave more than
      // 4 of the width free.
      EXPECT_LT(parts.back()->width(), parts.front()->width() - 4) << c.provider << " " << button->name;
    }
    EXPECT_EQ(group_starts(*p), c.starts) << c.provider << " " << c.settings.dump();
  }
}

// What the buttons of the networks' own kinds do: switches that relabel themselves, the
// banner edge and sizes, plug-in calls, ready answers as info events.
TEST_F(AdapterPanel, PanelButtonsDriveTheirNetworkAndRelabelThemselves) {
  std::vector<Json> infos;
  h->rt().bus().add("info_event", [&](Json& e) { infos.push_back(e); });
  std::shared_ptr<engine::display::Group> panel;
  // Brings the button into the window and taps it.
  auto tap = [&](const std::string& label) {
    std::string name = "adapter_test_";
    for (char c : label) name += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
    // Moves the whole panel so that the wanted button stands at y 160: a button at 365 puts the
    // panel at -205. When no child has the name, the panel stays put and the tap below reports
    // false.
    for (const auto& c : panel->children())
      if (c->name == name) panel->y = 160 - c->y;
    return h->tap(name);
  };
  // Gives the first label that begins with `start`, or an empty text. A relabelled button can so
  // be read by the part that does not change.
  auto label_of = [&](const std::string& start) {
    std::stringstream in(labels(*panel));
    for (std::string l; std::getline(in, l, '|');)
      if (l.rfind(start, 0) == 0) return l;
    return std::string();
  };
  // The settings are merged into those of earlier networks, so a key that must not carry over has
  // to be erased by hand between two calls. The return type is written out because a plain lambda
  // would try to return a copy.
  auto open_for = [&](const char* id, Json settings) -> NetworkAdapter& {
    made.clear();
    if (panel) panel->remove_self();
    g->zerilo_settings.update(settings);
    auto& a = make(id);
    panel = open(a);
    return a;
  };

  auto& is = open_for("ironsource", {{"ironsource_mediation", true}});
  ASSERT_TRUE(tap("Banner pos"));
  EXPECT_EQ(label_of("Banner pos"), "Banner pos: bottom");
  ASSERT_TRUE(tap("Show banner LARGE"));
  EXPECT_EQ(is.plugin()->call_count("destroy_banner"), 1u);
  EXPECT_EQ(is.plugin()->call_count("load_banner"), 0u);  // 100 ms after the destroy
  // 150 ms passes the 100 ms between destroy and load, so the LARGE load is out before the CUSTOM
  // button is pressed.
  h->advance(150);
  ASSERT_TRUE(tap("Show banner CUSTOM"));
  h->advance(150);
  const auto loads = is.plugin()->calls_of("load_banner");
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[0].args.value("size", ""), "LARGE");
  // The edge chosen with "Banner pos" is kept and goes with the later loads.
  EXPECT_EQ(loads[0].args.value("yAlign", ""), "bottom");
  EXPECT_EQ(loads[1].args.value("width", 0.0), 400);
  EXPECT_EQ(loads[1].args.value("height", 0.0), 40);
  ASSERT_TRUE(tap("Banner sticker"));
  EXPECT_EQ(label_of("Banner sticker"), "Banner sticker: OFF");
  EXPECT_EQ(is.plugin()->calls_of("show_banner_sticker").back().args, (Json{{"on", false}}));
  ASSERT_TRUE(tap("Interstitial Ready"));
  ASSERT_FALSE(infos.empty());
  // ironSource reports readiness as the text "false"; Huawei's button further down reports a real
  // boolean.
  EXPECT_EQ(infos.back(), (Json{{"name", "info_event"}, {"provider", "ironsource"}, {"interstitial_ready", "false"}}));

  // Mediation was merged into the settings above; without it the panel shows the buttons for
  // single instances.
  g->zerilo_settings.erase("ironsource_mediation");
  auto& demand = open_for("ironsource", Json::object());
  ASSERT_TRUE(tap("Int Load: inst 2"));
  EXPECT_EQ(demand.plugin()->calls_of("load_interstitial").back().args.value("sid", ""), "ironsource-test-do-interstitial-2");
  ASSERT_TRUE(tap("RV Ready: inst 1"));
  EXPECT_EQ(infos.back().value("rewarded_ready", ""), "false");

  auto& vu = open_for("vungle", Json::object());
  ASSERT_TRUE(tap("Logging toggle"));
  // The label names what the next press will do, so after switching logging on it offers OFF. The
  // button's name keeps the first wording, which is what tap() goes by.
  EXPECT_EQ(label_of("Turn SDK"), "Turn SDK logging OFF");
  EXPECT_EQ(vu.plugin()->calls_of("SetSDKLogging").back().args, (Json{{"on", true}}));
  ASSERT_TRUE(tap("Logging toggle"));
  EXPECT_EQ(label_of("Turn SDK"), "Turn SDK logging ON");
  ASSERT_TRUE(tap("GDPR Status Toggle"));
  EXPECT_EQ(label_of("Set GDPR"), "Set GDPR Consent to 0");
  ASSERT_TRUE(tap("GDPR Status Toggle"));
  EXPECT_EQ(label_of("Set GDPR"), "Set GDPR Consent to 1");
  EXPECT_EQ(vu.plugin()->calls_of("set_gdpr_status").back().args, (Json{{"value", 4}}));

  auto& un = open_for("unityads", Json::object());
  ASSERT_TRUE(tap("API debug"));
  EXPECT_EQ(label_of("Disable"), "Disable API debug");
  EXPECT_EQ(un.plugin()->calls_of("SetDebugMode").back().args, (Json{{"debug", true}, {"api", true}}));

  auto& hw = open_for("huawei", Json::object());
  ASSERT_TRUE(tap("Set Content PI"));
  ASSERT_TRUE(tap("Clear Content Rating"));
  const auto ratings = hw.plugin()->calls_of("set_content_rating");
  ASSERT_EQ(ratings.size(), 2u);
  EXPECT_EQ(ratings[0].args, (Json{{"code", "PI"}}));
  // Clearing uses the same plug-in call as setting, only without a code.
  EXPECT_EQ(ratings[1].args, Json::object());
  ASSERT_TRUE(tap("is Rewarded Ready"));
  EXPECT_EQ(infos.back().value("rewarded_ready", true), false);

  auto& sa = open_for("superawesome", Json::object());
  ASSERT_TRUE(tap("Webview check"));
  EXPECT_EQ(label_of("Disable webview"), "Disable webview chk");
  ASSERT_TRUE(tap("Parental gate off"));
  EXPECT_EQ(sa.plugin()->calls_of("set_parental_gate_mode").back().args, (Json{{"on", false}}));

  auto& cb = open_for("chartboost", Json::object());
  ASSERT_TRUE(tap("SDK logging"));
  // The switch is kept by the adapter itself, so its state can be read there as well as from the
  // plug-in's calls.
  EXPECT_TRUE(*cb.own_switch("sdk_logging"));
  EXPECT_EQ(cb.plugin()->calls_of("SetSDKLogging").back().args, (Json{{"on", true}}));
  panel->remove_self();
}

// The game launched in a window of the size, its first screen up, for a look at panels over it.
struct GameInAWindow {
  GameInAWindow(int width, int height, double settle_ms) {
    // Begins with an empty folder, so nothing saved by an earlier run changes the first screen.
    std::filesystem::remove_all(docs);
    std::filesystem::create_directories(docs);
    engine::testing::HarnessOptions ho;
    ho.window = true;
    ho.window_width = width;
    ho.window_height = height;
    harness = std::make_unique<engine::testing::Harness>(ho);
    AppOptions o;
    o.documents = docs;
    // A fixed seed keeps the game's random choices the same from run to run.
    o.seed = 3;
    app = std::make_unique<App>(harness->rt(), harness->window(), o);
    app->launch();
    harness->advance(settle_ms);
  }
  // The app goes first because it was built on the harness's runtime and window; the folder is
  // removed once neither can write to it.
  ~GameInAWindow() {
    app.reset();
    harness.reset();
    std::filesystem::remove_all(docs);
  }
  void shot(const std::string& file) {
    // Gives the game a moment to draw what was just inserted or changed before the picture is
    // taken.
    harness->advance(100);
    EXPECT_TRUE(app->screenshot((std::filesystem::temp_directory_path() / file).string()));
  }
  // The process id keeps test runs going on at the same time out of each other's folder. Games
  // within one run share the path, so one has to end before the next begins.
  std::filesystem::path docs = std::filesystem::temp_directory_path() / ("tolvy-adapter-panel-" + std::to_string(::getpid()));
  std::unique_ptr<engine::testing::Harness> harness;
  std::unique_ptr<App> app;
};

// The AdColony panel over the living room (written to the temporary folder).
TEST(AdapterPanelScreen, TheAdcolonyPanelOverTheGame) {
  GameInAWindow game(1138, 640, 500);
  auto a = adapter("adcolony");
  ASSERT_NE(a, nullptr);
  auto panel = test(*a, 20, 2);
  globals().stage->insert(panel);
  game.shot("tolvy-adapter-panel.png");
  // Taken off the stage while the game still stands; `game` is destroyed only at the end of the
  // test.
  panel->remove_self();
}

// Three of the networks' own panels over the living room, at 16:9 and at 4:3: all three whole
// at a small scale, then the Huawei panel's top at its own size.
TEST(AdapterPanelScreen, TheirOwnPanelsOverTheGameAtBothShapes) {
  for (const auto& [w, h, shape] : {std::tuple{1138, 640, "16x9"}, std::tuple{960, 720, "4x3"}}) {
    GameInAWindow game(w, h, 4000);
    const auto& screen = game.harness->rt().screen();
    // The visible corner is not at 0, 0 in both shapes, so the panels are placed from the screen's
    // origin.
    const double left = screen.screen_origin_x(), top = screen.screen_origin_y();
    std::vector<std::shared_ptr<engine::display::Group>> panels;
    for (const char* id : {"ironsource", "huawei", "superawesome"}) {
      auto a = adapter(id);
      ASSERT_NE(a, nullptr) << id;
      // The columns stand 150 apart: 30, 180 and 330 from the left edge, by how many panels are
      // already there.
      auto p = test(*a, left + 30 + 150 * panels.size(), top + 4);
      // Superawesome's last group starts at 515, which this scale brings to about 232, so the long
      // columns fit the screen's height.
      p->x_scale = p->y_scale = 0.45;
      globals().stage->insert(p);
      panels.push_back(p);
    }
    const std::string name = std::string("tolvy-adapter-panels-") + shape;
    game.shot(name + "-all.png");
    // The indexes follow the list of ids above: 1 is Huawei, and the other two are hidden for its
    // picture.
    panels[0]->is_visible = panels[2]->is_visible = false;
    panels[1]->x_scale = panels[1]->y_scale = 1;
    panels[1]->x = left + 60;
    game.shot(name + "-huawei.png");
    for (auto& p : panels) p->remove_self();
  }
}
}  // namespace
}  // namespace game::lib_ads_adapters
#endif
