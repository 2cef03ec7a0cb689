// The currency exchange shop: tile order, the exchange, the amounts, the falling video reward,
// the greyed video tile and the scene's events.
#include "game/interface/shop_inapps.hpp"

#include "game/interface/home_lib_interface_dialogs_test_support.hpp"
#include "game/state/constants.hpp"

namespace game::home_lib_interface {
namespace {

using testing::DialogsTest;

// Opens real shops in the test scene and puts changed constants back afterwards.
class InappShopTest : public DialogsTest {
 protected:
  // The constants outlive a single test, so they are restored here before the base fixture goes
  // down.
  void TearDown() override {
    for (auto& [k, v] : saved_) constants::set(k, v);
    DialogsTest::TearDown();
  }
  void set_constant(const std::string& k, const Json& v) {
    // Keeps just the first value seen for a key, so a test that sets the same constant several
    // times still gets its starting value back.
    if (!saved_.count(k)) saved_[k] = constants::get(k);
    constants::set(k, v);
  }
  std::shared_ptr<InappShop> open_shop() {
    auto shop = std::make_shared<InappShop>();
    scenes->root()->insert(shop);
    shop->build();
    return shop;
  }
  // Reads the order from the group names, which end in the def_id.
  static std::vector<std::string> order(const InappShop& s) {
    std::vector<std::string> out;
    for (const auto& t : s.tiles) out.push_back(t.group->name);
    return out;
  }
  std::map<std::string, Json> saved_;
};

TEST_F(InappShopTest, TilesComeInTheirOrderAndTheVideoTileOnlyWithVideos) {
  struct Case {
    bool rv_first, show_video;
    std::vector<std::string> tiles;
  };
  for (const Case& c : std::vector<Case>{{true, true, {"inapp_group_15", "inapp_group_14"}},
                                         {false, true, {"inapp_group_14", "inapp_group_15"}},
                                         {true, false, {"inapp_group_14"}}}) {
    set_constant("iap_shop_show_rv_first", c.rv_first);
    g->session["show_video"] = c.show_video;
    auto shop = open_shop();
    EXPECT_EQ(order(*shop), c.tiles) << c.rv_first << c.show_video;
    // 20 / 0.91 + 77.5 is about 99.48. It holds for whichever tile comes first, also when the
    // video tile is left out.
    EXPECT_NEAR(shop->tiles.front().group->x, 20 / 0.91 + 77.5, 0.01) << "the first tile takes the first place";
    // Takes this shop's listener off the bus before the next case opens another.
    shop->destroy();
  }
  ads->units_off = {"video"};
  // Videos are allowed again here, so the switched-off unit alone accounts for the missing tile.
  g->session["show_video"] = true;
  EXPECT_EQ(order(*open_shop()), (std::vector<std::string>{"inapp_group_14"})) << "the ad unit is off";
}

TEST_F(InappShopTest, TheExchangeTakesTenOwnDiamondsForAThousandCoins) {
  auto shop = open_shop();
  auto* tile = shop->tile(14);
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->amount->text, "1 000");
  EXPECT_EQ(tile->price_label->price->text, " 10 ");
  // Exactly the price, to test the lower edge of what is enough.
  lib_stats::set_stats_data("diamonds", 10, true);
  lib_stats::set_stats_data("coins", 5, true);
  shop->press(14);
  // 400 ms covers the 210 ms bounce that delays the exchange.
  h->advance(400);  // after the bounce
  EXPECT_EQ(lib_stats::stat("diamonds", true), 0);
  EXPECT_EQ(lib_stats::stat("coins", true), 1005);
  // One diamond short: both balances must stay as they are.
  lib_stats::set_stats_data("diamonds", 9, true);
  shop->press(14);
  h->advance(400);
  EXPECT_EQ(lib_stats::stat("diamonds", true), 9);
  EXPECT_EQ(lib_stats::stat("coins", true), 1005);
  EXPECT_NE(open_name(), "") << "the buy-more dialog for diamonds";
}

TEST_F(InappShopTest, TheFallingRewardRuns50_25_10AndComesBackAfterItsPeriod) {
  set_constant("iap_shop_video_reward_decrease", true);
  // Opens a fresh shop and reads its "increase", which is what a player would be offered on the
  // next visit.
  auto shown = [&] { return open_shop()->tile(15)->row.value("increase", 0.0); };
  EXPECT_EQ(shown(), 50);
  auto shop = open_shop();
  // Stands in for press(), which stores the offered amount before the dialog reports back.
  shop->video_reward = 50;
  shop->dialog_callback("give_reward", false);
  EXPECT_EQ(shop->tile(15)->amount->text, "25");
  EXPECT_FALSE(g->session.contains("last_video_time")) << "only a 25-coin reward starts the period";
  // The session now holds 25 but no time, so the next opening still starts at 50.
  EXPECT_EQ(shown(), 50);
  shop->video_reward = 25;
  shop->dialog_callback("give_reward", false);
  EXPECT_EQ(shop->tile(15)->amount->text, "10");
  EXPECT_EQ(g->session.value("last_video_time", 0.0), lib_stats::now());
  // One short of the period keeps 10; the single step after it reaches exactly 86400 and brings 50
  // back.
  h->jump_device_clock(86399);
  EXPECT_EQ(shown(), 10);
  h->jump_device_clock(1);
  EXPECT_EQ(shown(), 50);
  // A stored amount out of its range counts as missing.
  g->session["last_video_time"] = lib_stats::now();
  // The time was just set, so the period is running and the check of the stored amount decides
  // alone: a string, one below 10, one above 50, and null.
  for (const Json& bad : {Json("25"), Json(9), Json(51), Json()}) {
    g->session["video_reward_amount"] = bad;
    EXPECT_EQ(inapp_video_amount(), 50) << bad.dump();
  }
}

TEST_F(InappShopTest, WithTheDefaultsEveryVideoGives25AndTheGreyTileIgnoresTouches) {
  auto shop = open_shop();
  auto* tile = shop->tile(15);
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->amount->text, "25");
  lib_stats::set_stats_data("coins", 0, true);
  shop->video_reward = 25;
  shop->dialog_callback("give_reward", true);
  EXPECT_EQ(lib_stats::stat("coins", true), 25);
  // With the falling reward off, a payment leaves the session's amount untouched.
  EXPECT_FALSE(g->session.contains("video_reward_amount"));
  EXPECT_TRUE(utils::is_true(tile->group->props, "grayscale")) << "the re-check greys it: no video is ready";
  // A press on the grey tile must open no dialog.
  shop->press(15);
  h->advance(50);
  EXPECT_EQ(open_name(), "");
  ads->ready_videos = {"shop_video"};
  // Goes through the bus and not the method, so the listener added in build() is tested too.
  h->rt().bus().post("rewarded_video_event", Json{{"action", "preload"}});
  EXPECT_FALSE(utils::is_true(tile->group->props, "grayscale"));
  shop->press(15);
  h->advance(50);
  EXPECT_NE(open_name(), "") << "the watch-video dialog";
}

TEST_F(InappShopTest, ASidewaysDragScrollsTheTilesAndExchangesNothing) {
  // Puts the exchange tile in the first place, where the touches are aimed.
  set_constant("iap_shop_show_rv_first", false);
  lib_stats::set_stats_data("diamonds", 10, true);
  auto shop = open_shop();
  h->advance(1000);  // the opening scroll is over
  auto b = shop->tile(14)->group->content_bounds();
  const double x = (b.x_min + b.x_max) / 2, y = (b.y_min + b.y_max) / 2;
  h->touch(0, engine::TouchPhase::began, x, y);
  h->advance(20);
  // Steps of 10 pass the limit of 20 at the third move, when the scroll view takes over; the later
  // moves scroll it.
  for (int dx = 10; dx <= 60; dx += 10) {
    h->touch(0, engine::TouchPhase::moved, x - dx, y);
    h->advance(20);
  }
  EXPECT_LT(shop->shop_scroll->content_x(), 0) << "the tiles follow the finger";
  // The release comes after the tile gave up the touch, so the diamonds must still be there once a
  // bounce would have ended.
  h->touch(0, engine::TouchPhase::ended, x - 60, y);
  h->advance(400);
  EXPECT_EQ(lib_stats::stat("diamonds", true), 10);
  h->advance(kSpendRestMs);  // the price takes a tap once the touches have rested
  h->tap(x, y);
  h->advance(400);
  EXPECT_EQ(lib_stats::stat("diamonds", true), 0) << "a tap on the tile exchanges";
}

TEST_F(InappShopTest, TheOverlayAnnouncesItselfAndPreloadsVideos) {
  auto scene = record("shop_inapps_scene");
  auto videos = record("rewarded_video_event");
  register_inapp_shop(*scenes);
  ASSERT_TRUE(scenes->show_overlay("shop_inapps", {}));
  // Lets the overlay change finish before the events are counted.
  h->advance(400);
  EXPECT_EQ(count_action(*videos, "preload"), 1);
  ASSERT_FALSE(scene->empty());
  EXPECT_EQ(scene->front().value("phase", ""), "show");
  scenes->hide_overlay();
  // The "hide" event is posted after the scene has gone, in a later step on the main thread, so
  // time has to pass first.
  h->advance(400);
  EXPECT_EQ(scene->back().value("phase", ""), "hide");
  // One "show" and one "hide", with no repeats.
  EXPECT_EQ(scene->size(), 2u);
}

}  // namespace
}  // namespace game::home_lib_interface
