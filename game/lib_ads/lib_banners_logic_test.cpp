// The banner policy over a real scene manager: which moments show or hide the banner, the
// settings overlay that leaves it alone, and the logged shown and hidden times.
#include "game/lib_ads/lib_banners_logic.hpp"

#include <gtest/gtest.h>

#include "engine/scene/scene_manager.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"
#include "game/rooms/rooms_test_support.hpp"
#include "game/state/lib_stats.hpp"

namespace game::lib_banners_logic {
namespace {

// Runs the policy over a real scene manager and ads core, so the tests steer it with scene changes
// and read the result from the core. `logged` keeps only the two banner events from the bus, in
// order.
class BannerPolicy : public rooms::testing::RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    tweens = std::make_unique<engine::tween::Tweens>(h->rt());
    scenes = std::make_unique<engine::scene::SceneManager>(h->rt(), *tweens);
    for (const char* n : {"home_livingroom", "home_kitchen", "minigame_ludo", "scene_settings", "scene_achievements"})
      scenes->register_scene(n, [] { return std::make_shared<engine::scene::Scene>(); });
    stage = show_scenes(*scenes);
    // With the tutorial on, nearly every moment would hide the banner.
    lib_stats::state().tutorial_mode = false;
    core = std::make_shared<lib_ads_v2::Facade>();
    g->lib_ads = core;
    // Comes after the scene manager is in place, since load() adds scene hooks only when there is
    // a composer, and before the first go(), since scenes get their listener on creation.
    load();
    h->rt().bus().add("analytics_event", [this](Json& e) {
      const std::string n = e.value("log_name", "");
      if (n == "banner_show" || n == "banner_hide") logged.push_back(e);
    });
  }
  void TearDown() override {
    g->lib_ads.reset();
    // The globals let go of the scene manager before it is destroyed, and it goes before the
    // tweens it was built with.
    g->composer = nullptr;
    g->stage.reset();
    stage->detach();
    scenes.reset();
    tweens.reset();
    RoomsTest::TearDown();
  }
  void go(const std::string& scene) {
    scenes->goto_scene(scene);
    // Long enough for the scene change to reach "did", the phase in which home scenes show the
    // banner.
    h->advance(600);
  }
  std::unique_ptr<engine::tween::Tweens> tweens;
  std::unique_ptr<engine::scene::SceneManager> scenes;
  std::shared_ptr<engine::display::Stage> stage;
  std::shared_ptr<lib_ads_v2::Facade> core;
  std::vector<Json> logged;
};

// The settings overlay returns before any decision both when it opens and when it is hidden, the
// second time through the name given by the hook.
TEST_F(BannerPolicy, TheSettingsOverlayKeepsTheBannerOtherOverlaysAndGamesHideIt) {
  go("home_livingroom");
  EXPECT_TRUE(core->is_banner_shown());
  scenes->show_overlay("scene_settings");
  h->advance(600);
  EXPECT_TRUE(core->is_banner_shown());
  scenes->hide_overlay();
  h->advance(600);
  EXPECT_TRUE(core->is_banner_shown());
  scenes->show_overlay("scene_achievements");
  h->advance(600);
  EXPECT_FALSE(core->is_banner_shown());
  EXPECT_EQ(logged.back()["log_params"]["reason"], "Show overlay scene_achievements");
  scenes->hide_overlay();
  h->advance(600);
  EXPECT_TRUE(core->is_banner_shown());
  go("minigame_ludo");
  EXPECT_FALSE(core->is_banner_shown());
  EXPECT_EQ(logged.back()["log_params"]["reason"], "Show scene minigame_ludo");
  go("home_kitchen");
  EXPECT_TRUE(core->is_banner_shown());
}

TEST_F(BannerPolicy, TheTutorialHidesEverythingButTheCarouselsClose) {
  go("home_kitchen");
  lib_stats::state().tutorial_mode = true;
  check_show_banner("show", "did");
  EXPECT_FALSE(core->is_banner_shown());
  EXPECT_EQ(logged.back()["log_params"]["reason"], "Tutorial popup");
  // Two blocking modes are on at once here, and the carousel's close still wins because its reason
  // is checked before both.
  home_lib_interface::fields().shop_mode = true;
  check_show_banner("crosspromo", "close");
  EXPECT_TRUE(core->is_banner_shown());
  home_lib_interface::fields().shop_mode = false;
  // Two hides in a row ask the core twice and log once.
  const auto before = logged.size();
  check_show_banner("crosspromo", "open");
  check_show_banner("crosspromo", "open");
  EXPECT_EQ(logged.size(), before + 1);
  EXPECT_TRUE(core->keep_banner_hidden);
}

TEST_F(BannerPolicy, ShownAndHiddenTimesAreLoggedInBuckets) {
  go("home_kitchen");
  struct Case {
    double ms;
    double time;
    const char* bucket;
  };
  // The hidden time runs from the carousel's opening to the last call, about c.ms - 1: 119999 ms
  // rounds to 120 and lands in ">120". The opening show of each round logs nothing, as the policy
  // already counts the banner as shown.
  for (const Case& c : {Case{4400, 4, "<5"}, Case{4600, 5, "5-10"}, Case{75000, 75, "60-90"}, Case{120000, 120, ">120"}}) {
    check_show_banner("show", "did");
    h->advance(1);
    check_show_banner("crosspromo", "open");  // starts the hidden time
    h->advance(c.ms - 1);
    check_show_banner("show", "did");
    const Json& p = logged.back()["log_params"];
    EXPECT_EQ(logged.back()["log_name"], "banner_show");
    EXPECT_NEAR(p["time"].get<double>(), c.time, 0.5) << c.ms;
    EXPECT_EQ(p["time_string"], c.bucket) << c.ms;
  }
  // One second under a bound stays in the lower bucket, and a value on the bound opens the upper
  // one.
  EXPECT_EQ(time_string(119), "90-120");
  EXPECT_EQ(time_string(15), "15-20");
}

}  // namespace
}  // namespace game::lib_banners_logic
