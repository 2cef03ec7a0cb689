// The ad core against simulated networks: start-up and its stagger, the settings document,
// the interstitial and video rules, the networks' answers and the full-screen state.
#include "game/lib_ads/lib_ads_v2.hpp"

#include <gtest/gtest.h>

#include "engine/display/stage.hpp"
#include "engine/display/text.hpp"
#include "engine/native/native.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/languages.hpp"
#include "game/core/lib_object.hpp"
#include "game/core/utils.hpp"
#include "game/lib_ads/fake_ad_network.hpp"
#include "game/lib_ads/lib_ads_utils.hpp"
#include "game/lib_ads/lib_cmp.hpp"
#include "game/lib_ads/lib_gdpr_notice.hpp"
#include "engine/native/ad_plugins.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::lib_ads_v2 {
namespace {

using fake_ad_network::FakeAdNetwork;

Json hook(const std::string& p, const std::string& ty, const Json& pr, Json extra = Json::object()) {
  Json h{{"p", p}, {"pid", p + "_app"}, {"sid", p + "_unit"}, {"pr", pr}, {"ty", ty}};
  h.update(extra);
  return h;
}

class AdCore : public rooms::testing::RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    g->zerilo_settings = {{"item_packs", Json::object()}, {"targetPlatform", "play"}, {"more_games_app_id", "tolvy"},
                          {"showAds", true}, {"ads_provider_mode", "config"}};
    stage = std::make_shared<engine::display::Stage>();
    stage->attach(h->rt());
    g->stage = stage;
    h->inspector().watch(stage, nullptr);
    h->rt().bus().add("rewarded_video_event", [this](Json& e) { video_events.push_back(e); });
    h->rt().bus().add("lib_ads_v2_event", [this](Json& e) { core_events.push_back(e); });
  }
  void TearDown() override {
    core.reset();
    g->lib_ads.reset();
    g->stage.reset();
    stage->detach();
    RoomsTest::TearDown();
  }
  // The cached document the start picks up (no host is set, so nothing is asked).
  void cache(const Json& hooks, Json extra = Json::object()) {
    Json doc{{"a", "tolvy"}, {"h", "minigame_exit, minigame_finished"}, {"s", {{"play", hooks}}}};
    doc.update(extra);
    ASSERT_TRUE(utils::saveTable(doc, "lib_ads_settings.json"));
  }
  // Makes the core and lets it start (1000 ms) and apply the document.
  void start() {
    core = load();
    g->lib_ads = core;
    h->advance(1001);
  }
  FakeAdNetwork* net(const std::string& p) { return dynamic_cast<FakeAdNetwork*>(core->adapters[p].get()); }
  int ended(bool success) const {
    int n = 0;
    for (const auto& e : video_events)
      if (e.value("action", "") == "playback_ended" && e.value("success", !success) == success) ++n;
    return n;
  }

  std::shared_ptr<engine::display::Stage> stage;
  std::shared_ptr<Facade> core;
  std::vector<Json> video_events, core_events;
};

const Json k_three = Json::array({hook("admob", "banner", 1), hook("admob", "panel", 1), hook("unityads", "interstitial", 1, {{"s", 1}}),
                                  hook("ironsource", "rewarded_video", 1)});

TEST_F(AdCore, ThreeNetworksStartASecondApartAndEachKindPreloadsAfterTheStaggerOnce) {
  cache(k_three);
  start();
  int pre_init = 0;
  for (const auto& e : core_events) pre_init += e.value("phase", "") == "pre_init";
  EXPECT_EQ(pre_init, 1);
  core->init();  // a second start while started does nothing
  h->advance(2100);
  std::vector<double> starts;
  for (const char* p : {"admob", "ironsource", "unityads"}) starts.push_back(net(p)->calls_of("init").at(0).time_ms);
  std::sort(starts.begin(), starts.end());
  EXPECT_NEAR(starts[1] - starts[0], 1000, 20);
  EXPECT_NEAR(starts[2] - starts[0], 2000, 20);
  const std::map<std::string, double> first{{"banner", 3}, {"interstitial", 9}, {"video", 7}, {"panel", 7}};
  EXPECT_EQ(core->PRELOAD_AFTER_TIME, first);
  // A re-start applies the same stagger to the starting values: nothing grows.
  core->restart_ads();
  EXPECT_EQ(core->PRELOAD_AFTER_TIME, first);
  // The interstitial becomes servable only 9 s after the document was applied.
  h->advance(8000);
  EXPECT_EQ(net("unityads")->call_count("load_interstitial"), 0u);
  h->advance(1100);
  EXPECT_EQ(net("unityads")->call_count("load_interstitial"), 1u);
}

TEST_F(AdCore, TheLeastTimeBetweenAdsComesFromTheSettingThenTheDocumentThenSixty) {
  struct Case {
    Json tba, setting;
    double want;
  };
  const Case cases[] = {{nullptr, nullptr, 60}, {90, nullptr, 90}, {90, 30, 30}, {"0", nullptr, 60},
                        {nullptr, "0", 60},     {nullptr, "x", 60}, {-5, "90", 90}};
  for (const auto& c : cases) {
    Json extra = Json::object();
    if (!c.tba.is_null()) extra["tba"] = c.tba;
    if (c.setting.is_null()) g->zerilo_settings.erase("time_between_ads");
    else g->zerilo_settings["time_between_ads"] = c.setting;
    cache(k_three, extra);
    Facade f;
    f.live = true;
    f.load_settings();
    f.on_settings_updated();
    EXPECT_EQ(f.MIN_TIME_BETWEEN_ADS, c.want) << c.tba << " " << c.setting;
  }
}

TEST_F(AdCore, TheDocumentIsParsedIntoProviderRecordsAndOrderedRoadMaps) {
  g->zerilo_settings["ads_provider_mode"] = "config";
  Facade f;
  f.live = true;
  f.provider_set = {{"admob", "a"}, {"adcolony", "b"}, {"mobvista", "c"}, {"zerilo", "d"}, {"chartboost", "e"}, {"appodeal", "f"}};
  f.settings = Json{{"a", "tolvy"},
                    {"h", " minigame_exit ,, exit_shop "},
                    {"eu", "1"},
                    {"s",
                     {{"play", Json::array({hook("admob", "interstitial", "3"), hook("admob", "banner", 9),
                                            hook("adcolony", "interstitial", 1, {{"sid", "z1"}}),
                                            hook("adcolony", "rewarded_video", 2, {{"sid", "z2"}}),
                                            hook("mobvista", "interstitial", 2), hook("mobvista3", "interstitial", 2),
                                            hook("chartboost", "interstitial", 4, {{"tid", "house1"}}),
                                            hook("chartboost", "banner", 1),
                                            hook("appodeal", "banner", 5), hook("appodeal", "rewarded_video", 6),
                                            hook("admob", "native", 1),
                                            hook("admob", "rewarded_video", 1, {{"pid", "own"}, {"par", "{\"yAlign\":\"bottom\",\"pid\":\"other\"}"}})})}}}};
  ASSERT_TRUE(f.validate_settings(f.settings));
  f.parse_settings();
  EXPECT_TRUE(f.is_eu);
  EXPECT_TRUE(lib_ads_utils::state().gdpr_request);
  EXPECT_EQ(f.hook_names, (std::set<std::string>{"minigame_exit", "exit_shop"}));
  std::vector<std::string> order;
  for (const auto& x : f.road_map["interstitial"]["hooks"]) order.push_back(x["p"].get<std::string>() + "@" + utils::number_text(x["pr"]));
  // mobvista is always dropped, mobvista3 plays as mobvista, chartboost with a tid is a house ad.
  EXPECT_EQ(order, (std::vector<std::string>{"adcolony@1", "mobvista@2", "admob@3", "zerilo@4"}));
  EXPECT_EQ(f.road_map["interstitial"]["hooks"][3]["pid"], "house1");
  EXPECT_EQ(f.providers_data["adcolony"]["init_params"]["sid"], Json::array({"z1", "z2"}));
  EXPECT_EQ(f.providers_data["appodeal"]["init_params"]["banner"], true);
  EXPECT_EQ(f.providers_data["appodeal"]["init_params"]["rewarded_video"], true);
  // The admob interstitial's ids are the start's, whatever came first.
  EXPECT_EQ(f.providers_data["admob"]["init_params"]["pid"], "admob_app");
  const Json& video = f.road_map["video"]["hooks"][0];
  EXPECT_EQ(video["pid"], "own");
  EXPECT_EQ(video["yAlign"], "bottom");
  EXPECT_EQ(f.road_map["banner"]["hooks"][0]["p"], "chartboost");
  EXPECT_FALSE(f.road_map.contains("native"));
  // With ads off and rewarded videos forced on, only rewarded hooks stay.
  g->zerilo_settings["showAds"] = false;
  f.show_rewarded = true;
  f.parse_settings();
  EXPECT_TRUE(f.interstitials_disabled);
  EXPECT_EQ(f.road_map.size(), 1u);
  EXPECT_TRUE(f.ad_unit_enabled("video"));
  EXPECT_FALSE(f.ad_unit_enabled("banner"));
}

TEST_F(AdCore, ADocumentIsValidOnlyForThisAppAndStoreWithWholeHooks) {
  Facade f;
  struct Case {
    Json doc;
    bool valid;
  };
  const Json good = Json::array({hook("admob", "banner", "2")});
  const Case cases[] = {{Json{{"a", "tolvy"}, {"s", {{"play", good}}}}, true},
                        {Json{{"a", "tolvy"}, {"s", {{"play", Json::array()}}}}, true},
                        {Json{{"a", "other"}, {"s", {{"play", good}}}}, false},
                        {Json{{"a", "tolvy"}, {"s", {{"itunes", good}}}}, false},
                        {Json{{"a", "tolvy"}, {"s", {{"play", Json::array({{{"p", "admob"}, {"pr", 1}, {"ty", "banner"}}})}}}}, false},
                        {Json{{"a", "tolvy"}, {"s", {{"play", Json::array({hook("admob", "banner", "soon")})}}}}, false},
                        {Json::array(), false}};
  for (auto c : cases) EXPECT_EQ(f.validate_settings(c.doc), c.valid) << c.doc;
  // The number 123 is not the text "123".
  g->zerilo_settings["more_games_app_id"] = "123";
  Json numeric{{"a", 123}, {"s", {{"play", good}}}};
  EXPECT_FALSE(f.validate_settings(numeric));
  // A priority sent as text is kept as a number.
  g->zerilo_settings["more_games_app_id"] = "tolvy";
  Json doc{{"a", "tolvy"}, {"s", {{"play", good}}}};
  ASSERT_TRUE(f.validate_settings(doc));
  EXPECT_TRUE(doc["s"]["play"][0]["pr"].is_number());
}

TEST_F(AdCore, TheRequestCarriesItsKeysInOrderEncodedAndAsOnlyForAnExplicitFalseCoppa) {
  Facade f;
  EXPECT_FALSE(f.settings_request_url());  // no host: no request
  g->zerilo_settings["ads_server_host"] = "ads.example.com";
  g->zerilo_settings["app_version"] = "1.2 b+";
  struct Case {
    Json coppa;
    const char* as;
  };
  for (const Case& c : {Case{nullptr, "0"}, Case{true, "0"}, Case{false, "1"}}) {
    if (c.coppa.is_null()) g->session.erase("coppa");
    else g->session["coppa"] = c.coppa;
    const std::string url = *f.settings_request_url();
    EXPECT_EQ(url.rfind("https://ads.example.com/ads/get_settings_v3.php?app=tolvy&store=play&version=0&app_version=1.2%20b%2B&", 0), 0u) << url;
    EXPECT_NE(url.find(std::string("&as=") + c.as), std::string::npos) << url;
    EXPECT_EQ(url.find("&med="), std::string::npos);
  }
  // Plain http only for this machine.
  g->zerilo_settings["network_mode"] = "http://";
  EXPECT_EQ(f.settings_request_url()->rfind("https://", 0), 0u);
  g->zerilo_settings["ads_server_host"] = "127.0.0.1:8080";
  EXPECT_EQ(f.settings_request_url()->rfind("http://127.0.0.1:8080/", 0), 0u);
}

TEST_F(AdCore, TheDocumentIsAskedForAgainAfterItsHoursOnEitherSideOfTheClock) {
  Facade f;
  f.settings = Json{{"uh", 24}};
  const double now = std::floor(h->rt().device_clock().seconds());
  struct Case {
    double hours_ago;
    bool update;
  };
  for (const Case& c : {Case{23, false}, Case{25, true}, Case{-30, true}, Case{-23, false}}) {
    f.data["last_update"] = now - c.hours_ago * 3600;
    EXPECT_EQ(f.should_update_settings(), c.update) << c.hours_ago;
  }
  f.data.erase("last_update");
  EXPECT_TRUE(f.should_update_settings());
}


TEST_F(AdCore, TheNetworksStartOnlyOnceTheConsentManagerHasAnsweredAndCarryItsAnswer) {
  g->zerilo_settings.update({{"show_cmp", true}, {"vantorEnterprise", true}, {"cmp_sfbx_appkey", "key-from-the-secrets-file"}});
  g->session["coppa"] = true;
  auto* plugin = lib_cmp::plugin();
  ASSERT_TRUE(plugin);
  plugin->state()["subject"] = true;
  plugin->state()["consent"] = true;
  cache(k_three);
  start();
  h->advance(5000);
  EXPECT_EQ(net("admob")->call_count("init"), 0u);
  lib_cmp::InitOptions o;
  o.display_consent = true;
  lib_cmp::init(o);
  h->advance(2100);
  ASSERT_EQ(net("admob")->call_count("init"), 1u);
  const Json args = net("admob")->calls_of("init")[0].args;
  EXPECT_EQ(args["gdpr_consent"], true);
  EXPECT_EQ(args["child_directed"], true);
  EXPECT_EQ(plugin->call_count("display_consent"), 1u);
  // The key never reaches a recorded call.
  EXPECT_EQ(plugin->calls_of("init")[0].args.dump().find("key-from"), std::string::npos);
}

// ---- serving ----

class AdServing : public AdCore {
 protected:
  // Starts the core on a document and lets every kind load once (the last kind opens 9 s
  // after the document, and a network fills 500 ms after it is asked).
  void serve(const Json& hooks, Json extra = Json::object()) {
    cache(hooks, extra);
    start();
    h->advance(10000);
  }
};

TEST_F(AdServing, APlayerWatchesARewardedVideoAndGetsOneAnswer) {
  serve(k_three);
  ASSERT_TRUE(core->check_is_video_ready("gift_box_video"));
  core->show_video("gift_box_video");
  EXPECT_TRUE(core->fullscreen_adverisment_mode);
  EXPECT_EQ(core->fullscreen_adverisment_type, "rewarded");
  h->advance(100);
  EXPECT_TRUE(h->inspector().find_on_screen("ad_fullscreen"));
  EXPECT_TRUE(h->tap("ad_fullscreen_back"));  // the game beneath gets nothing
  h->advance(3000);
  EXPECT_EQ(ended(true), 1);
  EXPECT_FALSE(core->fullscreen_adverisment_mode);
  EXPECT_TRUE(h->tap("ad_close"));
  h->advance(100);
  EXPECT_FALSE(h->inspector().find_on_screen("ad_fullscreen"));
  EXPECT_EQ(ended(true) + ended(false), 1);
  // Between the show and the next pass the position is 0; then the next video loads.
  EXPECT_EQ(core->data["gift_box_video"].size(), 1u);
  h->advance(1000);
  EXPECT_TRUE(core->check_is_video_ready("gift_box_video"));
}

// The consent strip over the real core: the banner goes while the strip stands (the banner
// timer brings nothing back meanwhile) and comes back with it.
TEST_F(AdServing, TheConsentStripHidesTheBannerUntilItGoes) {
  serve(k_three);
  ASSERT_TRUE(core->banner_strip());
  EXPECT_TRUE(h->inspector().find_on_screen("ad_banner"));
  lib_gdpr_notice::Options o;
  o.text = "We use identifiers";
  auto strip = lib_gdpr_notice::show_notice(o);
  EXPECT_TRUE(core->keep_banner_hidden);
  EXPECT_FALSE(core->banner_strip());
  h->advance(50000);
  EXPECT_FALSE(core->banner_strip());
  EXPECT_FALSE(h->inspector().find_on_screen("ad_banner"));
  strip->destroy();
  h->advance(1000);
  EXPECT_FALSE(core->keep_banner_hidden);
  ASSERT_TRUE(core->banner_strip());
  EXPECT_TRUE(h->inspector().find_on_screen("ad_banner"));
  // The strip the HUD clears: the banner's height at the visible area's top.
  EXPECT_DOUBLE_EQ(core->banner_strip()->bottom - core->banner_strip()->top, 50);
  lib_gdpr_notice::destroy();
}

// A banner that stays up while the player picks another language speaks the new one at the
// next frame, not after a restart.
TEST_F(AdServing, TheBannerFollowsTheLanguageTheSettingsPick) {
  serve(k_three);
  ASSERT_TRUE(h->inspector().find_on_screen("ad_banner"));
  const auto text = [&](const char* name) {
    auto t = std::dynamic_pointer_cast<engine::display::Text>(h->inspector().find_on_screen(name));
    return t ? t->text : std::string("(no text)");
  };
  EXPECT_EQ(text("ad_banner_title"), languages::get_text("ads_house_banner_title"));
  languages::set_language(3);  // Français
  const std::string title = languages::get_text("ads_house_banner_title"), play = languages::get_text("ads_house_play");
  ASSERT_EQ(title, "Un nouveau jeu gratuit");
  h->frame();
  EXPECT_EQ(text("ad_banner_title"), title);
  EXPECT_EQ(text("ad_banner_button_text"), play);
}

// On iOS the end of an ad lets the particles skip the frame the game stood still in, at once,
// while the sound comes back a second later.
TEST_F(AdCore, AnIosAdsEndLetsTheParticlesSkipOneFrame) {
  g->zerilo_settings["targetPlatform"] = "itunes";
  Facade f;
  auto& kit = engine::particles::Kit::global(h->rt());
  f.on_ios_ads_event({{"name", "ios_ads_event"}, {"mode", true}});
  EXPECT_TRUE(kit.frozen());
  h->advance(20);
  EXPECT_FALSE(kit.frozen());
  // Not on other stores.
  g->zerilo_settings["targetPlatform"] = "play";
  f.on_ios_ads_event({{"name", "ios_ads_event"}, {"mode", true}});
  EXPECT_FALSE(kit.frozen());
}

TEST_F(AdServing, ANetworkThatNeverReportsGivesTheScreenBackAfterAMinuteWithOneAnswer) {
  serve(k_three);
  net("ironsource")->silent_shows = true;
  core->show_video("gift_box_video");
  h->advance(59000);
  EXPECT_TRUE(core->fullscreen_adverisment_mode);
  h->advance(1100);
  EXPECT_FALSE(core->fullscreen_adverisment_mode);
  EXPECT_EQ(ended(false), 1);
  // A late end from the network is not a second answer.
  h->rt().bus().post("video_event", {{"provider", "ironsource"}, {"action", "playback_ended"}, {"success", true}});
  EXPECT_EQ(ended(true), 0);
}

TEST_F(AdServing, AVideoClosedBeforeItsEndAnswersOnceWithoutSuccess) {
  serve(k_three);
  core->show_video("gift_box_video");
  h->advance(1000);
  net("ironsource")->close_fullscreen();
  h->advance(3000);
  EXPECT_EQ(ended(false), 1);
  EXPECT_EQ(ended(true), 0);
}

TEST_F(AdServing, RewardedPlacementCapsCountTheLastDayAndHour) {
  const Json caps{{"gift", {{"shows_per_day", 3}, {"shows_per_hour", 1}}},
                  {"five", {{"shows_per_day", 5}}},
                  {"off", {{"shows_per_hour", "0"}}},
                  {"day1", {{"shows_per_day", 1}}},
                  {"hour1", {{"shows_per_hour", 1}}}};
  Json hooks = k_three;
  hooks[3].update(caps);
  serve(hooks);
  const double now = std::floor(h->rt().device_clock().seconds());
  struct Case {
    const char* placement;
    std::vector<double> ago;
    bool ready;
    const char* reason;
    std::size_t kept;
  };
  const Case cases[] = {
      {"gift", {1800}, false, "hour_cap_reached", 1},
      {"gift", {23 * 3600, 22 * 3600, 7200}, false, "day_cap_reached", 3},
      {"gift", {25 * 3600, 22 * 3600, 7200}, true, "", 2},
      {"five", {10, 20, 30, 40}, true, "", 4},
      {"off", {}, false, "hookname_disabled", 0},
      {"day1", {86400}, false, "day_cap_reached", 1},
      {"hour1", {3600}, true, "", 1},
      {"nocaps", {1, 2, 3}, true, "", 3},
  };
  for (const auto& c : cases) {
    Json list = Json::array();
    for (double a : c.ago) list.push_back(now - a);
    core->data[c.placement] = list;
    const auto r = core->video_readiness(c.placement, true);
    EXPECT_EQ(r.ready, c.ready) << c.placement;
    if (!c.ready) {
      EXPECT_EQ(r.reason, c.reason) << c.placement;
    }
    EXPECT_EQ(core->data[c.placement].size(), c.kept) << c.placement;
  }
  // The data file is written only when the log lost entries.
  std::filesystem::remove(docs / "lib_ads_data.json");
  core->data["gift"] = Json::array({now - 7200});
  core->check_is_video_ready("gift");
  EXPECT_FALSE(std::filesystem::exists(docs / "lib_ads_data.json"));
  core->data["gift"] = Json::array({now - 90000, now - 7200});
  core->check_is_video_ready("gift");
  EXPECT_TRUE(std::filesystem::exists(docs / "lib_ads_data.json"));
}

TEST_F(AdServing, InterstitialsWaitForTheFirstOpenDelayTheInitialShowAndTheTimeBetweenAds) {
  struct Case {
    double fo_delay, first_run_ago;
    int s;
    bool first_check;
  };
  for (const Case& c : {Case{600, 300, 1, false}, Case{0, 0, 1, true}, Case{0, 0, 0, false}}) {
    g->zerilo_settings["fo_delay_interstitial"] = c.fo_delay;
    g->session["first_run"] = std::floor(h->rt().device_clock().seconds()) - c.first_run_ago;
    Json hooks = k_three;
    hooks[2]["s"] = c.s;
    serve(hooks);
    EXPECT_EQ(core->check_will_show_interstitial("minigame_exit"), c.first_check) << c.fo_delay << " " << c.s;
    EXPECT_FALSE(core->check_will_show_interstitial("not_a_placement"));
    if (c.first_check) {
      EXPECT_TRUE(core->show_interstitial("minigame_exit", false));
      EXPECT_EQ(core->fullscreen_adverisment_type, "interstitial");
      h->advance(100);
      EXPECT_TRUE(h->tap("ad_close"));
      EXPECT_FALSE(core->fullscreen_adverisment_mode);
      // The next one waits the time between ads, counted from the close.
      h->advance(2000);
      EXPECT_FALSE(core->check_will_show_interstitial("minigame_exit"));
      h->advance(60000);
      EXPECT_TRUE(core->check_will_show_interstitial("minigame_exit"));
    } else if (c.fo_delay == 0) {
      // A refused initial show is used up; the time between ads then counts from the start.
      h->advance(51000);
      EXPECT_TRUE(core->check_will_show_interstitial("minigame_exit"));
    }
    // A forced show skips every rule.
    EXPECT_TRUE(core->show_interstitial("minigame_exit", true));
    core.reset();
    g->lib_ads.reset();
  }
}

TEST_F(AdServing, TheSeventhSceneChangeShowsAnInterstitialAndCountingStartsAgain) {
  Json extra{{"h", "change_scene"}};
  serve(k_three, extra);
  core->was_tried_before = true;
  core->global_last_ad_shown = 0;
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(core->change_scene("change_scene"), false) << i;
  EXPECT_EQ(core->change_scene("change_scene"), true);
  EXPECT_TRUE(core->fullscreen_adverisment_mode);
  EXPECT_EQ(core->change_scene_counter, 0);
  EXPECT_EQ(core->change_scene("change_scene"), false);
  EXPECT_EQ(core->change_scene_counter, 1);
}

TEST_F(AdServing, HouseAdsTakeTheirPositionAndBackfillWhenTheNetworksFail) {
  ad_provider::register_adapter("zerilo", [](const std::string& p) { return std::make_shared<FakeAdNetwork>(p); });
  Json hooks = Json::array({hook("unityads", "interstitial", 1, {{"s", 1}}), hook("zerilo", "interstitial", 2),
                            hook("ironsource", "interstitial", 3)});
  serve(hooks);
  // The network at position 1 fills first; once it was displayed, the house ad's turn comes.
  auto& map = core->road_map["interstitial"];
  EXPECT_EQ(map["counter"], 1);
  EXPECT_TRUE(core->show_interstitial("minigame_exit", true));
  h->advance(100);
  EXPECT_EQ(core->xp_position_counter, 1);
  net("unityads")->close_fullscreen();
  h->advance(1700);
  EXPECT_EQ(map["counter"], 2);
  EXPECT_EQ(net("zerilo")->call_count("load_interstitial"), 1u);
  // Every network fails while the house ad is not at its position: backfill loads it.
  core->restart_ads();
  h->advance(1100);
  for (const char* p : {"unityads", "ironsource"}) net(p)->script_failure("load_interstitial", "no fill");
  h->advance(12000);
  EXPECT_EQ(core->road_map["interstitial"]["counter"], 2);
  EXPECT_EQ(core->xp_backfill_mode, true);
  EXPECT_EQ(core->road_map["interstitial"]["hooks"][1]["success"], true);
}

#if TOLVY_DEVTOOLS
TEST_F(AdServing, TheDeveloperPanelDrivesTheCoreAndThanksForAWatchedVideo) {
  engine::native::NativeSettings ns;
  ns.paths.documents = docs;
  auto native = std::make_unique<engine::native::NativeServices>(h->rt(), std::make_shared<engine::display::Group>(), ns);
  g->native = native.get();
  serve(k_three);
  auto panel = core->test(10, 10);
  stage->insert(panel);
  // The column is taller than the screen: each button is brought to the middle to be pressed.
  auto press = [&](int n) {
    panel->y = 160 - (15 + 32.0 * (n - 1));
    return h->tap("lib_ads_test_" + std::to_string(n));
  };
  auto label = [&](int n) {
    auto b = std::static_pointer_cast<engine::display::Group>(panel->find("lib_ads_test_" + std::to_string(n)));
    return std::static_pointer_cast<engine::display::Text>(b->find("label"));
  };
  // The banner toggle says its state.
  EXPECT_EQ(label(8)->text, "Keep banner hidden false");
  ASSERT_TRUE(press(8));
  EXPECT_TRUE(core->keep_banner_hidden);
  EXPECT_EQ(label(8)->text, "Keep banner hidden true");
  // Reset times: the last ad's time and every record and list of the data go.
  core->global_last_ad_shown = 99;
  core->data = {{"n", 3}, {"gift_box_video", {1, 2}}, {"ads_displayed", {{"count", 4}}}};
  ASSERT_TRUE(press(15));
  EXPECT_EQ(core->global_last_ad_shown, 0);
  EXPECT_EQ(core->data, (Json{{"n", 3}}));
  // The video button follows the readiness answers; a watched video is thanked for.
  h->rt().bus().post("rewarded_video_event", Json{{"action", "preload"}});
  h->advance(20);
  EXPECT_EQ(label(12)->text, "Show video");
  ASSERT_TRUE(press(12));
  h->advance(3100);
  ASSERT_TRUE(native->alerts.is_open());
  EXPECT_EQ(native->alerts.options(*native->alerts.top())->title, "Thanks");
  panel->remove_self();
  std::static_pointer_cast<lib_object::LibObject>(panel)->destroy();
  g->native = nullptr;
}
#endif

}  // namespace
}  // namespace game::lib_ads_v2
