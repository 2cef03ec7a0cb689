// The ad stand-in as the game loads it: a network that fills, and a video that plays as a
// card of three seconds ending in "playback_ended".
#include "game/lib_ads/lib_ads_v2.hpp"

#include <gtest/gtest.h>

#include "engine/display/stage.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::lib_ads_v2 {
namespace {

class AdStandIn : public rooms::testing::RoomsTest {};

TEST_F(AdStandIn, AVideoIsReadyAMomentAfterAskingAndPlaysAsAThreeSecondCard) {
  auto stage = std::make_shared<engine::display::Stage>();
  stage->attach(h->rt());
  g->stage = stage;
  h->inspector().watch(stage, nullptr);
  int ended = 0;
  h->rt().bus().add("rewarded_video_event", [&](Json& e) {
    if (e.value("action", "") == "playback_ended" && e.value("success", false)) ++ended;
  });
  auto ads = load();
  EXPECT_FALSE(ads->is_video_ready("gift_box_video"));
  h->advance(1100);
  EXPECT_TRUE(ads->check_is_video_ready("gift_box_video"));
  ads->show_video("gift_box_video");
  h->advance(100);
  EXPECT_TRUE(h->inspector().find_on_screen("video_card"));
  // The card takes the touches of the game beneath it.
  EXPECT_TRUE(h->tap("video_card_shade"));
  h->advance(2800);
  EXPECT_EQ(ended, 0);
  h->advance(200);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(h->inspector().find_on_screen("video_card"));
  // Watched, the placement loads again only once it is asked for.
  h->advance(5000);
  EXPECT_FALSE(ads->check_is_video_ready("gift_box_video"));
  EXPECT_TRUE(ads->check_is_video_ready("shop_food_video"));
  EXPECT_FALSE(ads->is_video_ready("gift_box_video"));
  h->advance(1100);
  EXPECT_TRUE(ads->check_is_video_ready("gift_box_video"));
  g->stage.reset();
}

// Made bare, as tests of the callers make it, it has only what a test puts in and answers
// on the next frame.
TEST_F(AdStandIn, ABareFacadeHasOnlyWhatATestPutsIn) {
  Facade ads;
  h->advance(5000);
  EXPECT_FALSE(ads.is_video_ready("gift_box_video"));
  ads.ready_videos.push_back("gift_box_video");
  EXPECT_TRUE(ads.check_is_video_ready("gift_box_video"));
  int ended = 0;
  h->rt().bus().add("rewarded_video_event", [&](Json&) { ++ended; });
  ads.show_video("gift_box_video");
  h->advance(50);
  EXPECT_EQ(ended, 1);
}

}  // namespace
}  // namespace game::lib_ads_v2
