// The ad banner's band: kept while ads run for a grown-up's game, whether a banner is loaded
// or not; none in a child's game or with banners off; an absurd reported height keeps 50.
#include "game/lib_ads/ad_band.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "game/core/core_test_support.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"

namespace game {
namespace {

class AdBand : public testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    rt_->screen().window_width = 640;
    rt_->screen().window_height = 416;
    g_.zerilo_settings["showAds"] = true;
    g_.lib_ads = std::make_shared<lib_ads_v2::Facade>();
  }
};

TEST_F(AdBand, StandsWhileAdsRunForAGrownUpsGame) {
  struct Case {
    const char* what;
    bool ads, banners_disabled, child, facade, band;
  } cases[] = {
      {"ads run, no banner loaded yet", true, false, false, true, true},
      {"ads off", false, false, false, true, false},
      {"banners disabled", true, true, false, true, false},
      {"a child's game", true, false, true, true, false},
      {"the age not known yet (no facade)", true, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_.zerilo_settings["showAds"] = c.ads;
    g_.zerilo_settings["banners_disabled"] = c.banners_disabled;
    g_.session["coppa"] = c.child;
    auto facade = g_.lib_ads;
    if (!c.facade) g_.lib_ads.reset();
    ad_band::follow();
    EXPECT_EQ(lib_overlay::band().shown, c.band);
    if (c.band) {
      EXPECT_TRUE(lib_overlay::band().top);  // the top unless the banner's hook says "bottom"
      EXPECT_DOUBLE_EQ(rt_->screen().band_height, 50);
      EXPECT_NEAR(rt_->screen().actual_content_height(), 320, 1e-9);
    }
    g_.lib_ads = facade;
  }
}

TEST_F(AdBand, AnAbsurdHeightKeepsTheDefaultWithOneLogLine) {
  EXPECT_DOUBLE_EQ(ad_band::checked_height(60), 60);
  EXPECT_DOUBLE_EQ(ad_band::checked_height(160), 160);  // a third of the window: still taken
  for (double bad : {0.0, -20.0, 161.0, 1e9, std::nan("")}) {
    const int before = lines_with("AD_BAND");
    EXPECT_DOUBLE_EQ(ad_band::checked_height(bad), 50) << bad;
    EXPECT_DOUBLE_EQ(ad_band::checked_height(bad), 50) << bad;
    EXPECT_EQ(lines_with("AD_BAND"), before + 1) << bad;  // once for a repeat
  }
  // The band follows the banner's report, as the strip height does.
  g_.utils.banner_drag_offset = 75;
  ad_band::follow();
  EXPECT_DOUBLE_EQ(rt_->screen().band_height, 75);
  g_.utils.banner_drag_offset = -3;
  ad_band::follow();
  EXPECT_DOUBLE_EQ(rt_->screen().band_height, 50);
}

TEST_F(AdBand, TheBannerBorderFollowsABandThatComesLater) {
  g_.stage = std::make_shared<engine::display::Group>();
  auto facade = std::static_pointer_cast<lib_ads_v2::Facade>(g_.lib_ads);
  facade->banner_border_enabled = true;
  // Shown before the band exists: on the visible screen's top edge.
  facade->show_banner_border(true, Json{{"yAlign", "top"}});
  ASSERT_TRUE(facade->banner_bg);
  EXPECT_EQ(facade->banner_bg->parent(), g_.stage.get());
  // The band comes (as the window's follower tells when the shape changes): the border
  // stands in it, on the band's outer edge.
  ad_band::follow();
  ASSERT_TRUE(lib_overlay::band().shown);
  rt_->bus().post("window_resized");
  frame();
  EXPECT_EQ(facade->banner_bg->parent(), lib_overlay::band_layer());
  EXPECT_NEAR(facade->banner_bg->y, lib_overlay::band().y_top + facade->banner_border_offset, 1e-9);
  // A taller band later: the border keeps to its edge.
  g_.utils.banner_drag_offset = 90;
  ad_band::follow();
  rt_->bus().post("window_resized");
  frame();
  EXPECT_NEAR(facade->banner_bg->y, lib_overlay::band().y_top + facade->banner_border_offset, 1e-9);
  facade->shut_down();
}

}  // namespace
}  // namespace game
