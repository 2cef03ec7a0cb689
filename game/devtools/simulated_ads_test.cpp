#include "game/devtools/simulated_ads.hpp"

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/stage.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/app/app.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/utils.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"
#include "game/lib_ads/lib_ads_zerilo.hpp"
#include "game/rooms/rooms_test_support.hpp"

#if TOLVY_DEVTOOLS
namespace game::simulated_ads {
namespace {

class SimulatedAds : public rooms::testing::RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    stage = std::make_shared<engine::display::Stage>();
    stage->attach(h->rt());
    g->stage = stage;
    h->inspector().watch(stage, nullptr);
    for (const char* name : {"interstitial_event", "video_event", "rewarded_video_event", "banner_event", "interstitialClose"})
      h->rt().bus().add(name, [this, name](Json& e) {
        Json copy = e;
        copy["name"] = name;
        events.push_back(copy);
      });
  }
  void TearDown() override {
    g->lib_ads.reset();
    g->stage.reset();
    stage->detach();
    RoomsTest::TearDown();
  }
  std::vector<Json> of(const std::string& name, const std::string& action) const {
    std::vector<Json> out;
    for (const auto& e : events)
      if (e["name"] == name && e.value("action", "") == action) out.push_back(e);
    return out;
  }
  std::shared_ptr<lib_ads_v2::Facade> bare_facade() {
    auto f = std::make_shared<lib_ads_v2::Facade>();
    g->lib_ads = f;
    return f;
  }
  bool blocked() const { return bool(g->KEY_EVENT_BLOCKED); }
  bool shown(const std::string& name) {
    double x = 0, y = 0;
    return h->position_of(name, x, y);
  }

  std::shared_ptr<engine::display::Stage> stage;
  std::vector<Json> events;
};

// With the overrides in place the facade's video is ready 2000 ms after they are installed,
// not while a creative plays, and again 2000 ms after it ends; removing them gives the
// facade its own answers back.
TEST_F(SimulatedAds, TheOverriddenVideoIsReadyTwoSecondsAfterInstallAndAfterEachVideo) {
  auto facade = bare_facade();
  facade->units_off = {"banner"};
  EXPECT_FALSE(facade->ad_unit_enabled("banner"));
  EXPECT_EQ(load_simulated_ads(), std::nullopt);
  EXPECT_TRUE(facade->ad_unit_enabled("banner"));
  EXPECT_FALSE(facade->is_video_ready("x"));
  h->advance(1950);
  EXPECT_FALSE(facade->is_video_ready("x"));
  h->advance(100);
  EXPECT_TRUE(facade->is_video_ready("x"));

  facade->show_video("x");
  EXPECT_TRUE(facade->videos_shown.empty());  // the creative, not the facade's own show
  ASSERT_TRUE(shown("creative"));
  EXPECT_FALSE(facade->is_video_ready("x"));
  EXPECT_TRUE(blocked());
  h->advance(2950);
  EXPECT_TRUE(of("rewarded_video_event", "playback_ended").empty());
  h->advance(150);
  auto ended = of("rewarded_video_event", "playback_ended");
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0]["success"], true);
  EXPECT_TRUE(of("interstitial_event", "closed").empty());
  EXPECT_TRUE(of("video_event", "playback_ended").empty());
  EXPECT_FALSE(shown("creative"));
  EXPECT_FALSE(blocked());
  EXPECT_FALSE(facade->is_video_ready("x"));
  h->advance(1800);  // the video ended up to 150 ms ago
  EXPECT_FALSE(facade->is_video_ready("x"));
  h->advance(250);
  EXPECT_TRUE(facade->is_video_ready("x"));

  load_simulated_ads(false, false);
  EXPECT_FALSE(state().loaded);
  EXPECT_FALSE(facade->ad_unit_enabled("banner"));
  EXPECT_FALSE(facade->is_video_ready("x"));  // a bare facade's own answer
  facade->show_video("x");
  EXPECT_EQ(facade->videos_shown, std::vector<std::string>{"x"});
}

// The refusals of load_simulated_ads and their lines, in order of the tests it makes.
TEST_F(SimulatedAds, LoadingTheOverridesRefusesWithItsMessages) {
  std::vector<std::string> lines;
  engine::log::set_sink([&](const std::string& l) { lines.push_back(l); });
  auto last_has = [&](const std::string& text) { return !lines.empty() && lines.back().find(text) != std::string::npos; };

  g->zerilo_settings["debug"] = false;
  EXPECT_EQ(load_simulated_ads(true), std::optional<bool>(false));
  EXPECT_TRUE(last_has("SIMULATED ADS NOT ALLOWED IN PRODUCTION MODE"));
  EXPECT_EQ(load_simulated_ads(true, false), std::optional<bool>(false));
  g->zerilo_settings["debug"] = true;

  state().allow_simulated_ads = false;
  EXPECT_EQ(load_simulated_ads(), std::nullopt);
  EXPECT_TRUE(last_has("SIMULATED ADS DISABLED"));
  EXPECT_EQ(load_simulated_ads(true), std::nullopt);
  EXPECT_TRUE(last_has("lib_ads not found"));
  EXPECT_FALSE(state().loaded);

  bare_facade();
  EXPECT_EQ(load_simulated_ads(true, false), std::nullopt);
  EXPECT_TRUE(last_has("simulated ads not loaded"));
  load_simulated_ads(true);
  EXPECT_TRUE(state().loaded);
  EXPECT_TRUE(lines.back().rfind("SIMULATED_ADS (", 0) == 0) << lines.back();
  load_simulated_ads(true);
  EXPECT_TRUE(last_has("simulated ads already loaded"));
  engine::log::set_sink(nullptr);
}

// A video creative ends by its countdown with success, by its close mark at once without,
// and by the developers' event as the event says; none of them sends a closed event.
TEST_F(SimulatedAds, AVideoEndsByItsCountdownItsCloseMarkOrTheDeveloperEvent) {
  struct Case {
    const char* how;
    double end_ms;
    bool success;
  } cases[] = {{"alone", 3000, true}, {"close", 0, false}, {"event_finished", 0, true}, {"event_bare", 0, false}};
  SimulatedProvider net(Json{{"provider", "admob"}});
  for (const auto& c : cases) {
    events.clear();
    net.show_rewarded_video({});
    ASSERT_TRUE(shown("creative")) << c.how;
    ASSERT_EQ(of("video_event", "displayed").size(), 1u) << c.how;
    EXPECT_EQ(of("video_event", "displayed")[0]["provider"], "admob");
    const std::string how = c.how;
    if (how == "close") {
      EXPECT_TRUE(h->tap("close"));
    }
    if (how == "event_finished") h->rt().bus().post("debug_close_creative", Json{{"finished", true}});
    if (how == "event_bare") h->rt().bus().post("debug_close_creative", Json::object());
    if (c.end_ms > 0) {
      h->advance(c.end_ms - 50);
      EXPECT_TRUE(of("video_event", "playback_ended").empty()) << c.how;
      h->advance(200);
    }
    auto ended = of("video_event", "playback_ended");
    ASSERT_EQ(ended.size(), 1u) << c.how;
    EXPECT_EQ(ended[0]["success"], c.success) << c.how;
    EXPECT_FALSE(ended[0].contains("provider")) << c.how;
    EXPECT_TRUE(of("interstitial_event", "closed").empty()) << c.how;
    EXPECT_FALSE(shown("creative")) << c.how;
    EXPECT_FALSE(blocked()) << c.how;
    // The creative's listener went with it: a later event finishes nothing.
    h->rt().bus().post("debug_close_creative", Json{{"finished", true}});
    EXPECT_EQ(of("video_event", "playback_ended").size(), 1u) << c.how;
  }
}

// Over 1000 seeded interstitial loads nine in ten fill; videos always do. Each answer comes
// 2000 ms later under its event name, with the provider; a rewarded one twice.
TEST_F(SimulatedAds, LoadsAnswerAfterTwoSecondsAndInterstitialsFillNineInTen) {
  h->rt().random().seed(11);
  SimulatedProvider net(Json{{"provider", "unityads"}});
  for (int i = 0; i < 1000; ++i) net.load_interstitial({});
  net.load_video({});
  net.load_rewarded_video({});
  h->advance(1950);
  EXPECT_TRUE(events.empty());
  h->advance(100);
  auto pre = of("interstitial_event", "preload");
  ASSERT_EQ(pre.size(), 1001u);
  int filled = 0;
  for (std::size_t i = 0; i < 1000; ++i) filled += pre[i]["success"] == true;
  EXPECT_GT(filled, 870);
  EXPECT_LT(filled, 930);
  EXPECT_EQ(pre[1000]["success"], true);  // the skippable video, named as an interstitial
  EXPECT_EQ(pre[1000]["provider"], "unityads");
  EXPECT_TRUE(state().interstitial_video_ready);
  const auto rewarded = of("rewarded_video_event", "preload"), video = of("video_event", "preload");
  ASSERT_EQ(rewarded.size(), 1u);
  ASSERT_EQ(video.size(), 1u);
  EXPECT_EQ(rewarded[0]["success"], true);
  EXPECT_EQ(video[0]["provider"], "unityads");
  // Every simulated network reads the same flag.
  SimulatedProvider other(Json::object());
  EXPECT_EQ(other.provider_id(), "SimulatedAds");
  EXPECT_TRUE(other.is_rewarded_video_ready({}));
}

TEST_F(SimulatedAds, TheHouseAdsKeepTheirRealAdapter) {
  auto house = get_lib_ads_simulated_plugin(Json{{"provider", "zerilo"}});
  EXPECT_TRUE(std::dynamic_pointer_cast<lib_ads_zerilo::HouseAds>(house));
  auto admob = get_lib_ads_simulated_plugin(Json{{"provider", "admob"}});
  ASSERT_TRUE(std::dynamic_pointer_cast<SimulatedProvider>(admob));
  EXPECT_EQ(admob->provider_id(), "admob");
  EXPECT_TRUE(admob->offers("load_video"));
  EXPECT_FALSE(admob->offers("load_panel"));
  EXPECT_FALSE(admob->offers("onSystemEvent"));
}

// Each creative holds the keys while it is open: the first one closing leaves them with the
// second.
TEST_F(SimulatedAds, TwoCreativesKeepTheKeysBlockedUntilBothClose) {
  auto first = show_creative("interstitial", std::string("admob"));
  auto second = show_creative("interstitial_video");
  EXPECT_EQ(g->KEY_EVENT_BLOCKED.depth(), 2);
  first->finish(false);
  EXPECT_TRUE(blocked());
  second->finish(true);
  EXPECT_FALSE(blocked());
  EXPECT_EQ(of("interstitial_event", "closed").size(), 2u);
  EXPECT_TRUE(of("interstitialClose", "").empty());  // only with the overrides in place
  EXPECT_FALSE(of("interstitial_event", "displayed")[1].contains("provider"));
}

// Still shapes: ten, every third a square. Animated: bursts of ten alike, every third burst
// squares; a shape appears when its tween starts and goes when it ends.
TEST_F(SimulatedAds, EveryThirdShapeOrBurstIsASquare) {
  auto still = show_creative("interstitial", std::string("admob"));
  auto& layer = still->layers["content"];
  ASSERT_EQ(layer->num_children(), 10u);
  for (std::size_t i = 0; i < 10; ++i)
    EXPECT_EQ(layer->child(i)->type_name(), std::string((i + 1) % 3 == 0 ? "rect" : "circle")) << i;
  EXPECT_EQ(std::dynamic_pointer_cast<engine::display::Text>(still->items["title"])->text, "INTERSTITIAL");
  EXPECT_EQ(std::dynamic_pointer_cast<engine::display::Text>(still->items["provider"])->text, "<= admob =>");
  EXPECT_FALSE(still->items.count("timer"));
  still->finish(false);

  auto video = show_creative("rewarded_video");
  auto content = video->layers["content"];
  EXPECT_FALSE(video->items.count("provider"));
  h->advance(200);  // three or four bursts
  const std::size_t n = content->num_children();
  ASSERT_GE(n, 30u);
  ASSERT_EQ(n % 10, 0u);
  for (std::size_t i = 0; i < n; ++i)
    EXPECT_EQ(content->child(i)->type_name(), std::string((i / 10 + 1) % 3 == 0 ? "rect" : "circle")) << i;
  EXPECT_TRUE(content->child(0)->is_visible);   // its tween has started
  EXPECT_FALSE(content->child(9)->is_visible);  // starts 9/10 of its time later
  EXPECT_EQ(std::dynamic_pointer_cast<engine::display::Text>(video->items["cntr"])->text, std::to_string(n));
  EXPECT_EQ(std::dynamic_pointer_cast<engine::display::Text>(video->items["timer"])->text, "3");
  h->advance(1000);
  EXPECT_EQ(std::dynamic_pointer_cast<engine::display::Text>(video->items["timer"])->text, "2");
  video->finish(false);
  for (const auto& t : h->rt().timers().list()) EXPECT_EQ(t.name.find("creative"), std::string::npos) << t.name;
}

// One banner per network, 320 by 50 on the top edge; a second load reports nothing, and
// after a hide the next load builds and reports a new one.
TEST_F(SimulatedAds, OneBannerPerNetworkOnTheTopEdge) {
  SimulatedProvider net(Json{{"provider", "admob"}});
  net.show_banner();  // none yet: nothing
  net.hide_banner({});
  net.load_banner({});
  net.load_banner({});
  EXPECT_EQ(of("banner_event", "show").size(), 1u);
  ASSERT_TRUE(net.banner_obj);
  double left = 0, top = 0;
  net.banner_obj->local_to_content(-160, -25, left, top);
  const auto& s = h->rt().screen();
  EXPECT_NEAR(top, s.screen_origin_y(), 1e-9);
  EXPECT_NEAR(left, s.screen_origin_x() + s.actual_content_width() / 2 - 160, 1e-9);
  stage->insert(std::make_shared<engine::display::Group>());
  h->advance(120);
  EXPECT_EQ(stage->child(stage->num_children() - 1), net.banner_obj);
  net.hide_banner({});
  EXPECT_FALSE(net.banner_obj);
  net.load_banner({});
  EXPECT_EQ(of("banner_event", "show").size(), 2u);
  EXPECT_FALSE(of("banner_event", "show")[1].contains("provider"));
  // With the window's band beside the view the banner stands in the band, as every banner
  // does, and follows it when the window takes another shape.
  net.hide_banner({});
  lib_overlay::set_band(engine::BandEdge::top, 50);
  net.load_banner({});
  ASSERT_TRUE(net.banner_obj);
  EXPECT_EQ(net.banner_obj->parent(), lib_overlay::band_layer());
  for (int step = 0; step < 2; ++step) {
    const auto band = lib_overlay::band();
    net.banner_obj->local_to_content(-160, -25, left, top);
    EXPECT_NEAR(top, band.y_top, 1e-9);
    EXPECT_NEAR(left, band.centre_x() - 160, 1e-9);
    h->resize_window(640, 480);
    h->rt().bus().post("window_resized");
    h->advance(20);
  }
  lib_overlay::set_band(engine::BandEdge::none, 0);
}

// The running ad core in simulated mode: every network of the list is simulated but the
// house ads, and a rewarded video plays through the core to the game's event.
class SimulatedAdsCore : public SimulatedAds {
 protected:
  void SetUp() override {
    SimulatedAds::SetUp();
    g->zerilo_settings = {{"item_packs", Json::object()}, {"targetPlatform", "play"}, {"more_games_app_id", "tolvy"},
                          {"showAds", true},  {"ads_provider_mode", "config"},   {"debug", true},
                          {"force_simulated_ads", true}};
    auto hook = [](const std::string& p, const std::string& ty, int pr) {
      return Json{{"p", p}, {"pid", p + "_app"}, {"sid", p + "_unit"}, {"pr", pr}, {"ty", ty}};
    };
    Json doc{{"a", "tolvy"},
             {"h", "minigame_exit, minigame_finished"},
             {"s", {{"play", Json::array({hook("admob", "rewarded_video", 1), hook("zerilo", "interstitial", 1)})}}}};
    ASSERT_TRUE(utils::saveTable(doc, "lib_ads_settings.json"));
  }
  void TearDown() override {
    core.reset();
    SimulatedAds::TearDown();
  }
  std::shared_ptr<lib_ads_v2::Facade> core;
};

TEST_F(SimulatedAdsCore, TheCoreDrivesSimulatedNetworksAndKeepsTheHouseAds) {
  core = lib_ads_v2::load();
  g->lib_ads = core;
  h->advance(1001);
  EXPECT_TRUE(core->simulated_mode);
  ASSERT_TRUE(core->adapters.count("admob"));
  ASSERT_TRUE(core->adapters.count("zerilo"));
  EXPECT_TRUE(std::dynamic_pointer_cast<SimulatedProvider>(core->adapters["admob"]));
  EXPECT_TRUE(std::dynamic_pointer_cast<lib_ads_zerilo::HouseAds>(core->adapters["zerilo"]));
  h->advance(20000);
  ASSERT_TRUE(core->is_video_ready("x"));
  core->show_video("x");
  ASSERT_TRUE(shown("creative"));
  h->advance(3100);
  auto ended = of("rewarded_video_event", "playback_ended");
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0]["success"], true);
  EXPECT_FALSE(shown("creative"));
}

// Drawn over the living room: a still creative and a video one, written next to the tests
// for a look (simulated_interstitial.png, simulated_video.png).
TEST(SimulatedAdsDrawn, CreativesCoverTheScreen) {
  testing::LaunchedGame game;
  auto window = testing::LaunchedGame::drawn();
  window.window_width = 854;
  window.window_height = 480;
  game.start("simulated-ads-drawn", true, "home_livingroom", {{"force_simulated_ads", true}}, window);
  testing::LaunchedGame::past_first_run();
  auto& h = *game.harness;
  auto still = show_creative("interstitial", std::string("admob"));
  h.frame();
  EXPECT_TRUE(game.app->screenshot("simulated_interstitial.png"));
  still->finish(false);
  show_creative("rewarded_video", std::string("unityads"));
  h.advance(1200);
  EXPECT_TRUE(game.app->screenshot("simulated_video.png"));
  h.advance(2000);
  double x = 0, y = 0;
  EXPECT_FALSE(h.position_of("creative", x, y));
  game.stop();
}

}  // namespace
}  // namespace game::simulated_ads

#else
namespace game::simulated_ads {
namespace {

// A build without the developer tools: the two entry points only log, once each, and the core
// keeps its real adapters.
TEST(SimulatedAdsOff, TheEntryPointsOnlyLog) {
  engine::testing::Harness h;
  Globals g;
  g.rt = &h.rt();
  g.zerilo_settings = {{"debug", true}};
  set_globals(&g);
  std::vector<std::string> lines;
  engine::log::set_sink([&](const std::string& l) { lines.push_back(l); });
  EXPECT_EQ(load_simulated_ads(true), std::optional<bool>(false));
  EXPECT_EQ(lines.size(), 1u);
  engine::log::set_sink(nullptr);
  EXPECT_FALSE(std::dynamic_pointer_cast<lib_ads_zerilo::HouseAds>(get_lib_ads_simulated_plugin(Json{{"provider", "admob"}})));
  EXPECT_TRUE(std::dynamic_pointer_cast<lib_ads_zerilo::HouseAds>(get_lib_ads_simulated_plugin(Json{{"provider", "zerilo"}})));
  set_globals(nullptr);
}

}  // namespace
}  // namespace game::simulated_ads
#endif
