// The food shop: the shelves' video offers, buying, unlocking, the tap window and the bag.
#include "game/interface/shop_food.hpp"

#include "game/interface/home_lib_interface_dialogs_test_support.hpp"
#include "game/state/items_def_food.hpp"

namespace game::home_lib_interface {
namespace {

using testing::DialogsTest;

class FoodShopTest : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    g->zerilo_settings["showAds"] = true;
    lib_stats::set_stats_data("level", 2);
  }
  std::shared_ptr<FoodShop> open_shop() {
    auto shop = std::make_shared<FoodShop>();
    scenes->root()->insert(shop);
    shop->build();
    shop->start();
    h->advance(2100);  // the bag has arrived
    return shop;
  }
  // The first item of the shop whose food matches.
  FoodShop::ShopItem* find(FoodShop& shop, const std::function<bool(const FoodShop::ShopItem&)>& fn) {
    for (auto& [k, item] : shop.shop_items)
      if (fn(item)) return &item;
    return nullptr;
  }
  void tap_at(const NodePtr& n, double fy) {
    auto b = n->content_bounds();
    h->tap((b.x_min + b.x_max) / 2, b.y_min + (b.y_max - b.y_min) * fy);
  }
};

TEST_F(FoodShopTest, AnOfferStaysForItsReloadTimeAcrossVisitsAndPrefersLockedFoods) {
  const auto list = food_shop_list();
  for (std::size_t i = 1; i < list.size(); ++i) EXPECT_LE(list[i - 1].value("sort_index", 0.0), list[i].value("sort_index", 0.0));
  auto first = choose_food_video_offer(list, 1, 2);
  ASSERT_TRUE(first);
  h->jump_device_clock(28000);
  EXPECT_EQ(choose_food_video_offer(list, 1, 2)->value("array_index", 0), first->value("array_index", 0));
  h->jump_device_clock(1000);
  auto second = choose_food_video_offer(list, 1, 2);
  ASSERT_TRUE(second);
  EXPECT_NE(second->value("array_index", 0), first->value("array_index", 0));
  // At level 1 row 1 has at least three locked foods priced 5 or more: the offer is one of them.
  for (int i = 0; i < 10; ++i) {
    lib_stats::set_stats_data("shop_food_rv", "broken", true);  // a malformed record counts as empty
    auto offer = choose_food_video_offer(list, 1, 1);
    ASSERT_TRUE(offer);
    EXPECT_GT(offer->value("locked", 0), 1) << offer->dump();
    EXPECT_GE(offer->value("price", 0), 5);
  }
}

TEST_F(FoodShopTest, WithoutVideosNoShelfHasAnOfferAndTheStoredOfferIsUntouched) {
  g->session["show_video"] = false;
  lib_stats::set_stats_data("shop_food_rv", Json::object(), true);
  auto shop = open_shop();
  EXPECT_FALSE(find(*shop, [](const FoodShop::ShopItem& i) { return i.is_video; }));
  EXPECT_EQ(*lib_stats::get_stats_data("shop_food_rv", true), Json::object());
  g->session["show_video"] = true;
  auto again = open_shop();
  EXPECT_TRUE(find(*again, [](const FoodShop::ShopItem& i) { return i.is_video; }));
}

TEST_F(FoodShopTest, BuyingUnlockingAndTheNewMark) {
  auto shop = open_shop();
  // A food of the pet's level never bought carries the mark; buying removes it and flies one unit in.
  auto* fresh = find(*shop, [](const FoodShop::ShopItem& i) { return !i.is_video && !i.is_locked && i.def.value("locked", 0) == 2; });
  ASSERT_TRUE(fresh && fresh->mark);
  lib_stats::set_stats_data("coins", 1000, true);
  const double qty = lib_stats::get_food_qty(fresh->def_index);
  shop->press(*fresh);
  EXPECT_EQ(lib_stats::get_food_qty(fresh->def_index), qty + 1);
  EXPECT_EQ(lib_stats::stat("coins", true), 1000 - fresh->price);
  EXPECT_FALSE(fresh->mark);
  EXPECT_FALSE(shop->bag_draggable) << "a food is flying";
  h->advance(2000);
  EXPECT_TRUE(shop->bag_draggable);
  // Too few coins: nothing taken, the buy-more dialog.
  lib_stats::set_stats_data("coins", 0, true);
  shop->press(*fresh);
  EXPECT_EQ(open_name(), "buy_more_dialog");
  EXPECT_EQ(lib_stats::get_food_qty(fresh->def_index), qty + 1);
  hud->destroy_popup();
  // A locked food: the locked dialog for ceil(price x 2.5 / 20) diamonds, then it sells for coins.
  auto* locked = find(*shop, [](const FoodShop::ShopItem& i) { return !i.is_video && i.is_locked; });
  ASSERT_TRUE(locked);
  shop->press(*locked);
  ASSERT_EQ(open_name(), "locked_dialog");
  const double diamonds = std::ceil(locked->price * 2.5 / 20);
  EXPECT_EQ(hud->popup()->data["price"], diamonds);
  lib_stats::set_stats_data("diamonds", diamonds, true);
  hud->popup()->press("price_button");
  EXPECT_EQ(lib_stats::stat("diamonds", true), 0);
  EXPECT_FALSE(locked->is_locked);
  EXPECT_TRUE(locked->price_tag->is_visible);
  EXPECT_TRUE(lib_stats::is_food_owned(locked->def_index));
  auto later = open_shop();
  EXPECT_FALSE(later->shop_items[locked->key].is_locked) << "unlocked also on later visits";
}

TEST_F(FoodShopTest, QuickPurchasesLetTheBagBeDraggedOnlyAfterTheLastLanding) {
  auto shop = open_shop();
  lib_stats::set_stats_data("coins", 1000, true);
  auto* a = find(*shop, [](const FoodShop::ShopItem& i) { return !i.is_video && !i.is_locked; });
  auto* b = find(*shop, [&](const FoodShop::ShopItem& i) { return !i.is_video && !i.is_locked && &i != a; });
  ASSERT_TRUE(a && b);
  shop->press(*a);
  h->advance(100);
  shop->press(*b);
  EXPECT_EQ(shop->flying, 2);
  bool saw_one_left = false;
  for (int i = 0; i < 60 && shop->flying > 0; ++i) {
    h->advance(50);
    if (shop->flying == 1) {
      saw_one_left = true;
      EXPECT_FALSE(shop->bag_draggable) << "one food is still in the air";
    }
  }
  EXPECT_TRUE(saw_one_left);
  EXPECT_EQ(shop->flying, 0);
  EXPECT_TRUE(shop->bag_draggable);
  EXPECT_EQ(shop->in_bag, 2);
  // The bag follows a sideways drag and stays inside the screen.
  const double x0 = shop->bag->x;
  auto bb = shop->bag_front->content_bounds();
  h->drag((bb.x_min + bb.x_max) / 2, (bb.y_min + bb.y_max) / 2 - 10, (bb.x_min + bb.x_max) / 2 - 1000, (bb.y_min + bb.y_max) / 2 - 10, 200);
  EXPECT_LT(shop->bag->x, x0);
  EXPECT_GE(shop->bag->x, h->rt().screen().screen_origin_x() + 50);
}

TEST_F(FoodShopTest, AVideoRewardLeavesTheFoodLockedAndClosingDropsALateResult) {
  lib_stats::set_stats_data("level", 1);
  auto shop = open_shop();
  auto* offer = find(*shop, [](const FoodShop::ShopItem& i) { return i.is_video; });
  ASSERT_TRUE(offer);
  ads->ready_videos = {"shop_food_video"};
  shop->rewarded_video_event({{"action", "preload"}});
  ASSERT_TRUE(offer->is_enabled);
  const int id = offer->def_index;
  const bool owned = lib_stats::is_food_owned(id);
  const double qty = lib_stats::get_food_qty(id);
  shop->press(*offer);
  ASSERT_EQ(open_name(), "reward_for_video_dialog");
  settle();
  ASSERT_TRUE(tap_part("start_video"));
  h->advance(50);
  EXPECT_EQ(lib_stats::get_food_qty(id), qty + 1);
  EXPECT_EQ(lib_stats::is_food_owned(id), owned);
  // The offer waits for the ad facade's next "preload" report before it takes a tap again.
  EXPECT_FALSE(offer->is_enabled);
  shop->press(*offer);
  EXPECT_EQ(open_name(), "");
  h->rt().bus().post("rewarded_video_event", {{"action", "preload"}});
  h->advance(20);
  ASSERT_TRUE(offer->is_enabled);
  // A video still playing when the shop closes gives nothing.
  ads->hold_video_results = true;
  shop->press(*offer);
  ASSERT_EQ(open_name(), "reward_for_video_dialog");
  settle();
  ASSERT_TRUE(tap_part("start_video"));
  h->advance(50);
  shop->destroy();
  EXPECT_TRUE(hud->video_callback.on_destroy_nil);
}

TEST_F(FoodShopTest, OnlyTheLowestQuarterOfAPictureOrTheWholePriceTagBuys) {
  auto shop = open_shop();
  lib_stats::set_stats_data("coins", 1000, true);
  auto* item = find(*shop, [](const FoodShop::ShopItem& i) {
    auto b = i.picture->content_bounds();
    return !i.is_video && !i.is_locked && b.x_min > 0 && b.x_max < 480;
  });
  ASSERT_TRUE(item);
  const double qty = lib_stats::get_food_qty(item->def_index);
  tap_at(item->picture, 0.3);
  EXPECT_EQ(lib_stats::get_food_qty(item->def_index), qty) << "the top of the picture";
  h->advance(kSpendRestMs);  // a price takes a tap once the touches have rested
  tap_at(item->picture, 0.95);
  EXPECT_EQ(lib_stats::get_food_qty(item->def_index), qty + 1);
  h->advance(kSpendRestMs);
  tap_at(item->price_tag, 0.2);
  EXPECT_EQ(lib_stats::get_food_qty(item->def_index), qty + 2);
  // A sideways drag scrolls and buys nothing.
  auto b = item->picture->content_bounds();
  const double x0 = shop->shelves->content_x();
  h->drag((b.x_min + b.x_max) / 2, b.y_max - 2, (b.x_min + b.x_max) / 2 - 80, b.y_max - 2, 200);
  h->advance(500);
  EXPECT_EQ(lib_stats::get_food_qty(item->def_index), qty + 2);
  EXPECT_NE(shop->shelves->content_x(), x0);
}

}  // namespace
}  // namespace game::home_lib_interface
