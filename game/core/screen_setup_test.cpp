#include "engine/display/node.hpp"
#include "game/core/core_test_support.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/lib_object_position.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/lib_system_ui.hpp"

namespace game {
namespace {

using engine::display::Rect;
using testing::CoreTest;

class ScreenSetup : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // A new stage for each test, so the child counts below start from zero.
    g_.stage = std::make_shared<engine::display::Group>();
  }
  // Takes pixels. Call it before the library's load(), as the tests here do, since the bars are
  // sized from the window.
  void window(int w, int h) {
    rt_->screen().window_width = w;
    rt_->screen().window_height = h;
  }
  // Null when the stage has no child of that name or the child is no Rect. The stage owns the
  // node, so the pointer is good only while the node stays there.
  const Rect* bar(const char* name) const { return dynamic_cast<const Rect*>(g_.stage->find(name).get()); }
};

TEST_F(ScreenSetup, ExactContentShapeHasNoBarsAndNoLimit) {
  window(960, 640);
  lib_overlay::load();
  EXPECT_EQ(g_.stage->num_children(), 0u);
  EXPECT_EQ(lib_overlay::screen_origin_x(), 0);
  EXPECT_EQ(lib_overlay::screen_origin_y(), 0);
}

TEST_F(ScreenSetup, LongPhoneGetsBarsLeftAndRight) {
  // 1080 pixels over 320 units is a scale of 3.375, and 2340 / 3.375 gives the 693.3.
  window(2340, 1080);  // visible area 693.3 by 320
  lib_overlay::load();
  EXPECT_NEAR(rt_->screen().screen_origin_x(), -(2340 / 3.375 - 480) / 2, 1e-9);
  EXPECT_EQ(lib_overlay::screen_origin_x(), -45);  // a panel at the origin sits 45 left of the content
  EXPECT_EQ(lib_overlay::screen_origin_y(), 0);
  // What is left on each side of the 570 units of the design area: (693.33 - 570) / 2, about
  // 61.67.
  double s = (2340 / 3.375 - 570) / 2;
  const Rect* left = bar("design_bar_left");
  const Rect* right = bar("design_bar_right");
  ASSERT_TRUE(left && right);
  EXPECT_EQ(g_.stage->num_children(), 2u);
  EXPECT_DOUBLE_EQ(left->width(), s);
  EXPECT_DOUBLE_EQ(left->height(), 320);
  EXPECT_DOUBLE_EQ(left->content_bounds().x_max, -45);
  // The right bar begins where the design area ends: -45 + 570 = 525.
  EXPECT_DOUBLE_EQ(right->content_bounds().x_min, 525);
  EXPECT_DOUBLE_EQ(left->y, 160);
  EXPECT_EQ(left->fill, (engine::display::Color{0, 0, 0, 1}));
  // The bars only cover; touches on them must find no listener of their own.
  EXPECT_FALSE(left->has_touch_listeners());
}

// The visible area's edges as the game reads them stop at the design area, where the bars begin.
TEST_F(ScreenSetup, TheVisibleEdgesStopAtTheDesignArea) {
  window(2340, 1080);  // visible area 693.3 by 320
  lib_overlay::load();
  EXPECT_EQ(lib_dimensions::min_x(), -45);
  EXPECT_EQ(lib_dimensions::max_x(), 525);
  EXPECT_EQ(lib_dimensions::W(), 570);
  EXPECT_EQ(lib_dimensions::min_y(), 0);
  EXPECT_EQ(lib_dimensions::H(), 320);
}

TEST_F(ScreenSetup, SquarerTabletGetsBarsAboveAndBelow) {
  // The width decides the scale here: 1500 / 480 = 3.125, and 1200 / 3.125 = 384. That leaves 32
  // units above the content, of which the design area takes 20 and the bar the other 12.
  window(1500, 1200);  // visible area 480 by 384
  lib_overlay::load();
  EXPECT_EQ(lib_overlay::screen_origin_y(), -20);
  EXPECT_NEAR(lib_overlay::screen_origin_x(), 0, 1e-9);
  const Rect* top = bar("design_bar_top");
  const Rect* bottom = bar("design_bar_bottom");
  ASSERT_TRUE(top && bottom);
  EXPECT_NEAR(top->height(), 12, 1e-9);
  EXPECT_NEAR(top->width(), 480, 1e-9);
  EXPECT_NEAR(top->content_bounds().y_max, -20, 1e-9);
  // The lower bar starts at -20 + 360 = 340.
  EXPECT_NEAR(bottom->content_bounds().y_min, 340, 1e-9);
  EXPECT_DOUBLE_EQ(top->x, 240);
}

TEST_F(ScreenSetup, DesignAreaIsLandscapeWhateverTheWindowShape) {
  // The rule table's fallback size is 360 by 570, upright. The expected area has the longer side
  // across for both windows, so the window's own shape must not turn it.
  for (auto [w, h] : {std::pair{960, 640}, std::pair{640, 960}}) {
    window(w, h);
    auto a = lib_overlay::design_area(g_.zerilo_settings, rt_->screen());
    EXPECT_EQ(a.width, 570);
    EXPECT_EQ(a.height, 360);
    EXPECT_EQ(a.x0, -45);
    EXPECT_EQ(a.y0, -20);
  }
}

// Lets a test switch the banner's visibility and its strip separately; an empty strip with `shown`
// true means a banner that covers no part of the screen.
class DummyAds : public AdFacade {
 public:
  bool shown = true;
  std::optional<BannerStrip> strip;
  bool is_banner_shown() const override { return shown; }
  std::optional<BannerStrip> banner_strip() const override { return strip; }
};

class BannerPushDown : public ScreenSetup {
 protected:
  void SetUp() override {
    ScreenSetup::SetUp();
    // 960 / 480 gives the 2 pixels per unit. The view is then 440 units high, 120 more than the
    // content, half of it above: -60.
    window(960, 880);  // 2 pixels per unit, screen top at -60
    lib_object_position::load();
    lib_object_position::listen_to_banner_changes(true);
    lib_object_position::listen_to_banner_changes(true);  // never listens twice
    g_.zerilo_settings["showAds"] = true;
    ads_ = std::make_shared<DummyAds>();
    ads_->strip = AdFacade::BannerStrip{-60, -10, false};  // a banner over the screen's top
    // Shared with the fixture, so a test can change `ads_` after this and the library sees it.
    g_.lib_ads = ads_;
  }
  void banner(Json e) { rt_->bus().post("banner_event", e); }
  std::shared_ptr<DummyAds> ads_;
};

TEST_F(BannerPushDown, TheStripFollowsTheBannerEvents) {
  // No event has come yet, so this is the starting offset, equal to the fallback of `ads_offset`.
  EXPECT_EQ(g_.utils.banner_drag_offset, 50);
  // The event's height is in pixels: 150 / 2 = 75 units.
  banner({{"action", "show"}, {"success", true}, {"_event", {{"pixel_height", 150}}}});
  EXPECT_EQ(g_.utils.banner_drag_offset, 75);
  EXPECT_EQ(g_.object_position.banner_drag_offset, 75);
  // A shown banner that reports no height brings the offset back to 50.
  banner({{"action", "show"}, {"success", true}, {"_event", Json::object()}});
  EXPECT_EQ(g_.utils.banner_drag_offset, 50);
  // A failed show must not use its height, otherwise the offset would be 75 here.
  banner({{"action", "show"}, {"success", false}, {"_event", {{"pixel_height", 150}}}});
  EXPECT_EQ(g_.utils.banner_drag_offset, 50);
  banner({{"action", 3}, {"success", "yes"}, {"_event", "odd"}});  // odd payloads change nothing
  EXPECT_EQ(g_.utils.banner_drag_offset, 50);
  // One listener although SetUp asked twice; a second would handle each event twice.
  EXPECT_EQ(rt_->bus().listener_count("banner_event"), 1u);
  EXPECT_FALSE(g_.stage->find("dbg_drag_limit"));
  g_.object_position.dbg_show_drag_limit = true;
  g_.zerilo_settings["debug"] = true;
  banner({{"action", "show"}, {"success", true}, {"_event", {{"pixel_height", 100}}}});
  // The same event again must replace or reuse the marker, not add another; the child count below
  // proves it. The marker stands at -60 + 100 / 2 = -10.
  banner({{"action", "show"}, {"success", true}, {"_event", {{"pixel_height", 100}}}});
  ASSERT_TRUE(g_.stage->find("dbg_drag_limit"));
  EXPECT_EQ(g_.stage->find("dbg_drag_limit")->y, -10);
  EXPECT_EQ(g_.stage->num_children(), 1u);
  lib_object_position::listen_to_banner_changes(false);
  EXPECT_EQ(rt_->bus().listener_count("banner_event"), 0u);
}

TEST_F(BannerPushDown, ADraggedObjectStopsBelowTheBanner) {
  auto r = std::make_shared<Rect>(20, 20);
  r->y = -40;  // top at -50, the strip ends at -60 + 50 = -10
  // Goes through the hook that load() put into the globals; the calls below go to the function
  // directly.
  g_.utils.check_object_position(r.get(), Json::object());
  // The top edge is pushed to -10, and half the height of 20 puts the centre at 0.
  EXPECT_DOUBLE_EQ(r->y, 0);
  r->y = -40;
  // `offset_y` lets the object go 5 units higher: top at -15, centre at -5.
  lib_object_position::check_object_position(r.get(), {{"offset_y", 5}});
  EXPECT_DOUBLE_EQ(r->y, -5);
  // The top is at 90, already below the strip, so nothing moves.
  r->y = 100;
  lib_object_position::check_object_position(r.get());
  EXPECT_DOUBLE_EQ(r->y, 100);
  // A null object is accepted and ignored.
  lib_object_position::check_object_position(nullptr);
  // A banner at the lower edge leaves the top free.
  ads_->strip = AdFacade::BannerStrip{280, 340, true};
  r->y = -40;
  lib_object_position::check_object_position(r.get());
  EXPECT_DOUBLE_EQ(r->y, -40);
  // So does a banner in the window's band beside the view: it covers no strip of the screen.
  ads_->strip.reset();
  lib_object_position::check_object_position(r.get());
  EXPECT_DOUBLE_EQ(r->y, -40);
}

TEST_F(BannerPushDown, NoPushWithoutAShownBanner) {
  auto r = std::make_shared<Rect>(20, 20);
  // Each step takes away one condition for the push. The last one first restores the facade and
  // the shown banner, so that only the setting can stop it.
  for (int step = 0; step < 3; ++step) {
    if (step == 0) ads_->shown = false;
    if (step == 1) g_.lib_ads.reset();  // age gate pending: no facade yet
    if (step == 2) {
      g_.lib_ads = ads_;
      ads_->shown = true;
      g_.zerilo_settings["showAds"] = false;
    }
    r->y = -40;
    lib_object_position::check_object_position(r.get());
    EXPECT_DOUBLE_EQ(r->y, -40) << step;
  }
}

TEST_F(ScreenSetup, ImmersiveBarsFromTheMinimumApiLevel) {
  g_.device.android = true;
  // One below 29, the fallback of `lib_system_ui_min_api`.
  g_.device.api_level = 28;
  lib_system_ui::load();
  EXPECT_FALSE(g_.system_ui.active);
  // Inactive: an alert answers its listener and nothing more.
  int answered = 0;
  lib_system_ui::show_alert({"t", "x", {"OK"}}, [&](const engine::native::AlertAnswer& a) { answered = a.index; });
  lib_system_ui::alerts()->press_top(1);
  // The answer is looked at after a few frames of a sixtieth of a second, not right after the
  // press.
  for (int i = 0; i < 3; ++i) {
    clock_->advance(1000.0 / 60);
    rt_->frame();
  }
  EXPECT_EQ(answered, 1);
  EXPECT_EQ(g_.system_ui.immersive_applied, 0);

  g_.device.api_level = 29;
  lib_system_ui::load();
  EXPECT_EQ(g_.system_ui.immersive_applied, 1);
  // The whole trip through suspend and resume adds exactly one application of the bars.
  rt_->suspend();
  rt_->frame();
  rt_->resume();
  frame();
  EXPECT_EQ(g_.system_ui.immersive_applied, 2);
  // Every alert's listener runs first, then the bars are hidden again.
  int applied_in_listener = -1;
  lib_system_ui::show_alert({"t", "x", {"No", "Yes"}}, [&](const engine::native::AlertAnswer& a) {
    answered = a.index;
    // Keeps the count as the listener sees it: still 2 here and 3 afterwards, which proves the
    // order.
    applied_in_listener = g_.system_ui.immersive_applied;
  });
  lib_system_ui::alerts()->press_top(2);
  for (int i = 0; i < 3; ++i) {
    clock_->advance(1000.0 / 60);
    rt_->frame();
  }
  EXPECT_EQ(answered, 2);
  EXPECT_EQ(applied_in_listener, 2);
  EXPECT_EQ(g_.system_ui.immersive_applied, 3);
}

}  // namespace
}  // namespace game
