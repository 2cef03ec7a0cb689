// AdMob's adapter over its stand-in: native ads, the plug-in variants, and the Windows
// module's commands and callbacks.
#include "game/lib_ads/adapters/admob_adapter.hpp"

#include <gtest/gtest.h>

#include "game/lib_ads/adapters/adapters_test_support.hpp"

namespace game::lib_ads_adapters {
namespace {

class Admob : public AdapterLines {
 protected:
  // Each call makes a new adapter under the current settings, so a test sets the platform first,
  // calls this once and keeps the reference. The reference lives until `made` is cleared.
  AdmobAdapter& admob() { return as<AdmobAdapter>("admob"); }
};

TEST_F(Admob, NativeAdsLoadShowAndAnswerOnTheirOwnEvent) {
  g->zerilo_settings["child_directed"] = true;
  auto& a = admob();
  a.init(Json{{"sid", "s"}});
  a.load_native_ad(Json{{"pid", "native"}, {"yAlign", "bottom"}});
  const auto calls = a.plugin()->calls_of("load_native_ad");
  ASSERT_EQ(calls.size(), 1u);
  // The whole argument object is compared, so a size, width or safe area leaking in from the
  // banner branch would fail here too.
  EXPECT_EQ(calls[0].args, (Json{{"pid", "native"}, {"test_mode", false}, {"child_directed", true}, {"dff", false},
                                 {"yAlign", "bottom"}, {"orientation", "portrait"}}));
  h->advance(600);
  EXPECT_EQ(last(), "native_ad_event preload true");
  EXPECT_EQ(events.back()["_event"].value("type", ""), "native_ad");
  a.show_native_ad();
  h->advance(50);
  EXPECT_EQ(last(), "native_ad_event displayed");
  a.plugin()->close_fullscreen();
  EXPECT_EQ(last(), "native_ad_event closed");
  // A scripted failure comes back with its reason; a hook without its unit at once.
  a.plugin()->script_failure("load_native_ad", "no inventory");
  a.load_native_ad(Json{{"pid", "native"}});
  h->advance(600);
  EXPECT_EQ(last(), "native_ad_event preload false");
  EXPECT_EQ(events.back().value("info", ""), "no inventory");
  a.load_native_ad(Json{{"sid", "s"}});
  EXPECT_EQ(events.back().value("info", ""), "missing_id");
  // Two calls, the successful load and the scripted failure; the hook without a pid never reached
  // the plug-in.
  EXPECT_EQ(a.plugin()->call_count("load_native_ad"), 2u);
}

// A plug-in without a function, or the Windows module, answers with a debug line and calls nothing.
TEST_F(Admob, WhatTheBackEndLacksEndsInADebugLine) {
  struct Case {
    const char* platform;
    std::set<std::string> lacks;
    const char* op;
    const char* line;
  };
  const Case cases[] = {
      {"play", {"load_native_ad"}, "load_native_ad", "load_native_ad: no native ads implementation"},
      {"play", {"show_native_ad"}, "show_native_ad", "show_native_ad: no native ads implementation"},
      {"windows", {}, "load_native_ad", "load_native_ad: no native ads implementation"},
      {"play", {"destroy_banner"}, "destroy_banner", "admob.destroy_banner not implemented"},
  };
  for (const auto& c : cases) {
    made.clear();
    // Lines of an earlier case must go, since two rows expect the same text and an old line would
    // satisfy the check.
    lines.clear();
    build(c.platform);
    auto& a = admob();
    // Set before init, as after_init() already asks the plug-in what it has.
    a.plugin()->lacks = c.lacks;
    a.init(Json{{"sid", "s"}});
    const std::string op = c.op;
    if (op == "load_native_ad") a.load_native_ad(Json{{"pid", "n"}});
    if (op == "show_native_ad") a.show_native_ad();
    if (op == "destroy_banner") a.destroy_banner(Json{{"pid", "b"}});
    EXPECT_TRUE(printed(c.line)) << c.platform << " " << c.op;
    EXPECT_EQ(a.plugin()->call_count(op), 0u) << c.platform << " " << c.op;
  }
}

// Both the setting and the "play" platform are needed: the rows with the setting on but another
// store still expect the plain plug-in and a false flag.
TEST_F(Admob, TheMediationVariantIsAPlugInOfItsOwnOnPlayBuildsOnly) {
  struct Case {
    const char* platform;
    bool setting;
    const char* plugin;
    bool flag;
  };
  const Case cases[] = {
      {"play", true, "admob_mediation", true},
      {"play", false, "admob", false},
      {"amazon", true, "admob", false},
      {"huawei", true, "admob", false},
      {"itunes", true, "admob", false},
  };
  for (const auto& c : cases) {
    made.clear();
    events.clear();
    build(c.platform);
    // Has to precede admob(), because the constructor picks the plug-in by this setting.
    g->zerilo_settings["admob_mediation"] = c.setting;
    auto& a = admob();
    ASSERT_NE(a.plugin(), nullptr) << c.platform;
    EXPECT_EQ(a.plugin()->plugin_name(), c.plugin) << c.platform;
    EXPECT_EQ(a.plugin()->state_path().filename(), "ad_network_" + std::string(c.plugin) + ".json");
    a.init(Json{{"sid", "s"}});
    // The fallback is the opposite of the expected flag, so a missing field fails as well: if true
    // is expected, an absent `mediation` reads as false.
    EXPECT_EQ(a.plugin()->calls_of("init").at(0).args.value("mediation", !c.flag), c.flag) << c.platform;
    // Either plug-in reports as AdMob.
    a.load_interstitial(Json{{"pid", "i"}});
    h->advance(600);
    EXPECT_EQ(last(), "interstitial_event preload true") << c.platform;
  }
}

TEST_F(Admob, SystemEventsPauseResumeAndReleaseOnlyTheWindowsModule) {
  for (const char* platform : {"windows", "play"}) {
    made.clear();
    build(platform);
    const bool windows = std::string(platform) == "windows";
    auto& a = admob();
    a.init(Json{{"sid", "s"}});
    // The Windows module is never sent an init command, although the adapter counts as started.
    EXPECT_EQ(a.plugin()->call_count("init"), windows ? 0u : 1u) << platform;
    for (const char* type : {"applicationStart", "applicationSuspend", "applicationResume", "applicationExit"})
      a.onSystemEvent(type);
    std::vector<std::string> sent;
    // Keeps only the lifecycle commands, found by their `on_` prefix, and the readiness question;
    // loads and setup calls would blur the order being checked.
    for (const auto& c : a.plugin()->calls())
      if (c.method.rfind("on_", 0) == 0 || c.method == "isVideoLoaded") sent.push_back(c.method);
    // The order matters: resume comes before the question, and applicationStart adds nothing. On
    // "play" the list stays empty, since the plug-in is asked through is_loaded() instead.
    const std::vector<std::string> expect =
        windows ? std::vector<std::string>{"on_pause", "on_resume", "isVideoLoaded", "on_destroy"} : std::vector<std::string>{};
    EXPECT_EQ(sent, expect) << platform;
  }
}

// The Windows module answers readiness later, through a callback; until then the flag keeps
// its value. A plug-in is asked at once.
TEST_F(Admob, TheReadinessRefreshFollowsTheBackEndsAnswer) {
  build("windows");
  auto& w = admob();
  w.init(Json::object());
  w.load_rewarded_video(Json{{"pid", "u"}});
  h->advance(600);
  EXPECT_TRUE(w.is_rewarded_video_ready(Json::object()));
  // Cleared by hand, so that a later true can only come from the module's answer and not from the
  // load above.
  w.rewarded_video_preloaded = false;
  w.is_rewarded_video_ready_check_async();
  EXPECT_FALSE(w.rewarded_video_preloaded);
  h->advance(50);
  EXPECT_TRUE(w.rewarded_video_preloaded);
  EXPECT_TRUE(printed("is_rewarded_video_ready_check_native: true"));
  // A Windows rewarded load forgets the last answer at once.
  w.load_rewarded_video(Json{{"pid", "u"}});
  EXPECT_FALSE(w.rewarded_video_preloaded);

  made.clear();
  build("play");
  auto& p = admob();
  p.init(Json{{"sid", "s"}});
  p.load_rewarded_video(Json{{"pid", "u"}});
  h->advance(600);
  p.rewarded_video_preloaded = false;
  p.is_rewarded_video_ready_check_async();
  // No time has passed since the refresh, which shows that the plug-in's answer is taken within
  // the call.
  EXPECT_TRUE(p.rewarded_video_preloaded);
}

// Covers the word arguments of the Windows module and the two-step show, in which the question
// goes out first and the ad is shown only on a yes.
TEST_F(Admob, TheWindowsModuleGetsItsWordsAndShowsAnInterstitialOnceItSaysOneIsLoaded) {
  build("windows");
  g->zerilo_settings["ads_test_mode"] = true;
  auto& a = admob();
  a.init(Json::object());
  a.load_interstitial(Json{{"pid", "i"}});
  a.load_banner(Json{{"pid", "b"}, {"yAlign", "bottom"}});
  // With child-directed off, the same setting gives an empty word for the interstitial here and
  // "no" for the banner below. `yAlign` is expected on the banner alone.
  EXPECT_EQ(a.plugin()->calls_of("load_interstitial").at(0).args,
            (Json{{"pid", "i"}, {"mode", "test"}, {"child", ""}, {"families", ""}}));
  EXPECT_EQ(a.plugin()->calls_of("load_banner").at(0).args,
            (Json{{"pid", "b"}, {"mode", "test"}, {"child", "no"}, {"families", ""}, {"yAlign", "bottom"}}));
  h->advance(600);
  // Drops the preload answers, so the last event checked below belongs to the show.
  events.clear();
  a.show_interstitial(Json::object());
  EXPECT_EQ(a.plugin()->call_count("show_interstitial"), 0u);  // asked first, shown on the answer
  h->advance(50);
  EXPECT_EQ(a.plugin()->call_count("isLoaded"), 1u);
  EXPECT_EQ(a.plugin()->call_count("show_interstitial"), 1u);
  h->advance(50);
  EXPECT_EQ(last(), "interstitial_event displayed");
  // Nothing loaded: the answer is no, and nothing is shown.
  a.plugin()->close_fullscreen();
  // The ad loaded earlier has been shown and closed, so this second question gets a no and the
  // show count stays at 1.
  a.show_interstitial(Json::object());
  h->advance(100);
  EXPECT_EQ(a.plugin()->call_count("show_interstitial"), 1u);
  EXPECT_TRUE(printed("is loaded: false"));
}

}  // namespace
}  // namespace game::lib_ads_adapters
