// The potion shop: the stored video potions, the shelves, the effect tags, buying, the tap
// window, the bag's lock and a video that ends after the shop closed.
#include "game/interface/shop_potions.hpp"

#include "game/interface/home_lib_interface_dialogs_test_support.hpp"
#include "game/interface/shop_food.hpp"

namespace game::home_lib_interface {
namespace {

using testing::DialogsTest;

Json potion(int id, const std::string& type, Json extra = Json::object()) {
  Json e = {{"array_index", id}, {"type", type}, {"name", "p" + std::to_string(id)}, {"price", 10}, {"currency", "coins"},
            {"image", "images/potions/potion_sleep.png"}, {"width", 48}, {"height", 48}, {"sort_index", id}};
  e.update(extra);
  return e;
}

class PotionShopTest : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    g->zerilo_settings["showAds"] = true;
    ads->ready_videos = {"shop_potions_video"};
  }
  std::shared_ptr<PotionShop> open_shop() {
    auto shop = std::make_shared<PotionShop>();
    scenes->root()->insert(shop);
    shop->build();
    shop->start();
    h->advance(2100);  // the bag has arrived: the shelves are live
    return shop;
  }
  // A shop with only the back layers and the given list on one shelf.
  std::shared_ptr<PotionShop> shelf_of(int shelf, std::vector<Json> list) {
    auto shop = std::make_shared<PotionShop>();
    scenes->root()->insert(shop);
    shop->add_layer("middle");
    shop->video_on = potion_video_offers_on();
    shop->init_potions_scroll(shelf, list);
    return shop;
  }
  static std::vector<std::string> keys(const PotionShop& s) {
    std::vector<std::string> out;
    for (const auto& [k, v] : s.shown) out.push_back(k);
    return out;
  }
  Json record() const {
    const Json* r = lib_stats::get_stats_data("shop_potions_rv", true);
    return r ? *r : Json();
  }
};

TEST_F(PotionShopTest, EachShelfKeepsItsVideoPotionForTheReloadTimeAndThenDrawsAnother) {
  const double t0 = lib_stats::now();
  auto first = open_shop();
  const Json kept = record();
  ASSERT_TRUE(kept.is_object()) << kept.dump();
  for (const char* k : {"time_1", "time_2"}) EXPECT_EQ(kept.value(k, 0.0), t0) << k;
  for (const char* k : {"row_1", "row_2"}) ASSERT_TRUE(kept.contains(k)) << kept.dump();
  // Each video potion stands twice on its shelf: first as the video copy, again at its own place.
  for (int shelf : {1, 2}) {
    const int id = kept.value("row_" + std::to_string(shelf), 0);
    int copies = 0;
    for (const auto& [k, item] : first->shown) copies += item.def_index == id;
    EXPECT_EQ(copies, 2) << "food " << id;
  }
  h->jump_device_clock(t0 + 28799 - lib_stats::now());
  open_shop();
  EXPECT_EQ(record(), kept) << "still within the reload time: nothing is rewritten";
  h->jump_device_clock(t0 + 28800 - lib_stats::now());
  open_shop();
  EXPECT_NE(record().value("row_1", 0), kept.value("row_1", 0)) << "expired at 28800 s: never the same potion twice in a row";
  EXPECT_NE(record().value("row_2", 0), kept.value("row_2", 0));
}

TEST_F(PotionShopTest, TheDrawSkipsFoodFiveNewSpecialsAndTheStoredOneAndBadRecordsCountAsEmpty) {
  const std::vector<Json> list = {potion(5, "potion_small"), potion(6, "potion_special_new"), potion(7, "potion_big"), potion(8, "potion_big")};
  for (const Json& bad : {Json("broken"), Json::array({1}), Json{{"time_1", lib_stats::now()}, {"row_1", 99}}}) {
    lib_stats::set_stats_data("shop_potions_rv", bad, true);
    auto pick = choose_potion_video(list, 1);
    ASSERT_TRUE(pick) << bad.dump();
    const int id = pick->value("array_index", 0);
    EXPECT_TRUE(id == 7 || id == 8) << bad.dump() << " drew " << id;
    EXPECT_EQ(record().value("row_1", 0), id) << "a new draw is stored";
  }
  // The stored potion as the only candidate: once it expires, no video potion and nothing stored.
  const std::vector<Json> only = {potion(7, "potion_big")};
  lib_stats::set_stats_data("shop_potions_rv", Json{{"time_1", lib_stats::now() - 28800}, {"row_1", 7}}, true);
  EXPECT_FALSE(choose_potion_video(only, 1));
  EXPECT_EQ(record().value("time_1", 0.0), lib_stats::now() - 28800);
}

TEST_F(PotionShopTest, ShelvesLeaveOutDisabledPotionsAndWithoutVideosNothingIsDrawn) {
  lib_stats::set_stats_data("shop_potions_rv", Json{{"time_1", lib_stats::now()}, {"row_1", 7}}, true);
  auto shop = shelf_of(1, {potion(7, "potion_big", {{"disabled", true}}), potion(8, "potion_small"), potion(9, "potion_bad")});
  EXPECT_EQ(keys(*shop), (std::vector<std::string>{"potion_small_8"})) << "the stored video potion is disabled: no copy either";
  g->session["show_video"] = false;
  lib_stats::set_stats_data("shop_potions_rv", Json::object(), true);
  auto off = open_shop();
  for (const auto& [k, item] : off->shown) EXPECT_FALSE(item.is_video) << k;
  EXPECT_EQ(record(), Json::object());
  // Nobody listens for readiness: a preload leaves the shop as it is.
  h->rt().bus().post("rewarded_video_event", Json{{"action", "preload"}});
}

TEST_F(PotionShopTest, EffectTagsLabelAndColourEachNeed) {
  for (auto [v, text] : std::vector<std::pair<double, std::string>>{{20, "+20%"}, {-10, "-10%"}, {100, "100%"}, {-15, "-15%"}})
    EXPECT_EQ(potion_effect_label(v), text);
  auto images_under = [](const NodePtr& n) {
    std::vector<std::string> out;
    std::function<void(const NodePtr&)> walk = [&](const NodePtr& x) {
      if (auto* i = dynamic_cast<engine::display::Image*>(x.get())) out.push_back(i->file);
      if (x->is_group())
        for (const auto& c : static_cast<engine::display::Group&>(*x).children()) walk(c);
    };
    walk(n);
    return out;
  };
  g->session["show_video"] = false;
  auto shop = shelf_of(2, {potion(9, "potion_bad", {{"effects", Json::array({{{"name", "health"}, {"value", -10}}})}}),
                           potion(10, "potion_special", {{"cloud_size", 4}, {"effects", Json::array({{{"name", "all"}, {"value", 20}}})}}),
                           potion(11, "potion_bad", {{"effects", Json::array({{{"name", "wc"}, {"value", -100}}})}}),
                           potion(12, "potion_bad", {{"effects", Json::array({{{"name", "heal"}, {"value", 1}}})}})});
  std::vector<std::string> all;
  int tags = 0;
  for (const auto& n : shop->scroll_menu->content()->children())
    if (n->name == "effect_tag") {
      ++tags;
      for (const auto& p : images_under(n)) all.push_back(p);
    }
  EXPECT_EQ(tags, 3) << "a potion that does nothing the tag can show has no tag, not an empty one";
  auto has = [&](const std::string& s) { return std::count(all.begin(), all.end(), s); };
  EXPECT_EQ(has("images/shop/ui/p_mini_icon_health_red.png"), 1) << "a single need on shelf 2 is red";
  EXPECT_EQ(has("images/shop/ui/p_mini_icon_health.png"), 1) << "'all' shows the four plain icons";
  EXPECT_EQ(has("images/shop/ui/p_mini_icon_sleep.png"), 1);
  EXPECT_EQ(has("images/shop/ui/ui_status_right_24.png"), 1);
  EXPECT_EQ(has("images/shop/ui/p_mini_icon_wc_red.png"), 1) << "the toilet potion shows what it serves";
}

TEST_F(PotionShopTest, BuyingTakesTheOwnBalanceAndShortMoneyOpensTheBuyMoreDialog) {
  auto shop = open_shop();
  const auto& item = shop->shown.at("potion_small_5");
  const double price = item.def.value("price", 0.0);
  lib_stats::set_stats_data("coins", price, true);
  const double qty = lib_stats::get_food_qty(5);
  shop->press("potion_small_5");
  EXPECT_EQ(lib_stats::stat("coins", true), 0) << "exactly enough";
  EXPECT_EQ(lib_stats::get_food_qty(5), qty + 1);
  EXPECT_EQ(shop->bag_counter, 1);
  shop->press("potion_small_5");
  EXPECT_EQ(lib_stats::get_food_qty(5), qty + 1) << "nothing is taken or added";
  h->advance(50);
  EXPECT_NE(open_name(), "") << "the buy-more dialog";
}

TEST_F(PotionShopTest, InAFriendsHomeThePlayersOwnBalancePaysForThePlayersPotion) {
  lib_stats::visit_friend(true);
  lib_stats::state().friend_data = Json{{"game", Json::object()}, {"stats", {{"coins", 999}, {"diamonds", 999}}}};
  auto shop = open_shop();
  const double price = shop->shown.at("potion_small_5").def.value("price", 0.0);
  lib_stats::set_stats_data("coins", price, true);
  const double qty = lib_stats::get_food_qty(5);
  shop->press("potion_small_5");
  EXPECT_EQ(lib_stats::stat("coins", true), 0);
  EXPECT_EQ(lib_stats::stat("coins"), 999) << "the friend's coins stay";
  EXPECT_EQ(lib_stats::get_food_qty(5), qty + 1);
  shop->press("potion_small_5");
  EXPECT_EQ(lib_stats::get_food_qty(5), qty + 1) << "the friend's coins never pay";
  lib_stats::visit_friend(false);
}

TEST_F(PotionShopTest, TapsCountNearThePictureAndDragsScrollTheShelves) {
  lib_stats::set_stats_data("coins", 1000, true);
  auto shop = std::make_shared<PotionShop>();
  scenes->root()->insert(shop);
  shop->build();
  shop->start();
  NodePtr pic;  // a priced potion well inside the screen
  for (const auto& [k, item] : shop->shown) {
    const double px = item.picture->x + shop->scroll_menu->x;
    if (!item.is_video && px > 120 && px < 360) pic = item.picture;
  }
  ASSERT_TRUE(pic);
  auto centre = [&] {
    auto b = pic->content_bounds();
    return std::pair<double, double>{(b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2};
  };
  h->advance(300);
  auto [x0, y0] = centre();
  h->tap(x0, y0);
  EXPECT_EQ(shop->bag_counter, 0) << "swallowed until the shelves are live";
  h->advance(1800);
  auto [x, y] = centre();
  h->touch(0, engine::TouchPhase::began, x, y);
  h->advance(20);
  h->touch(0, engine::TouchPhase::ended, x + 20, y + 21);  // 29 units away
  h->advance(20);
  EXPECT_EQ(shop->bag_counter, 1);
  h->touch(0, engine::TouchPhase::began, x, y);
  h->advance(20);
  h->touch(0, engine::TouchPhase::ended, x + 18, y + 24);  // 30 units away
  h->advance(20);
  EXPECT_EQ(shop->bag_counter, 1);
  const double before = shop->scroll_menu->content_x();
  h->drag(x, y, x - 60, y, 200);
  h->advance(100);
  EXPECT_EQ(shop->bag_counter, 1) << "a sideways drag buys nothing";
  EXPECT_LT(shop->scroll_menu->content_x(), before) << "it scrolls the shelves";
}

TEST_F(PotionShopTest, TwoQuickPurchasesKeepTheBagLockedUntilTheLastLands) {
  lib_stats::set_stats_data("coins", 1000, true);
  lib_stats::set_stats_data("diamonds", 100, true);
  auto shop = open_shop();
  // The far potion's flight is longer, the near one's shorter and started later.
  std::string far, near;
  for (const auto& [k, item] : shop->shown) {
    if (item.is_video) continue;
    if (far.empty() || item.picture->y < shop->shown.at(far).picture->y) far = k;
  }
  for (const auto& [k, item] : shop->shown)
    if (!item.is_video && k != far && item.picture->y > shop->shown.at(far).picture->y) near = k;
  ASSERT_FALSE(far.empty() || near.empty());
  shop->press(far);
  h->advance(30);
  shop->press(near);
  EXPECT_FALSE(shop->bag_free);
  for (int i = 0; i < 200 && !shop->bag_free; ++i) h->advance(10);
  EXPECT_TRUE(shop->bag_free);
  EXPECT_EQ(shop->bag_counter, 2);
}

TEST_F(PotionShopTest, APotionVideoEndingAfterTheShopClosedGivesNothing) {
  auto shop = open_shop();
  std::string video;
  for (const auto& [k, item] : shop->shown)
    if (item.is_video) video = k;
  ASSERT_FALSE(video.empty());
  const int id = shop->shown.at(video).def_index;
  const double qty = lib_stats::get_food_qty(id);
  ads->hold_video_results = true;
  shop->press(video);
  ASSERT_EQ(open_name(), "reward_for_video_dialog");
  settle();
  ASSERT_TRUE(tap_part("start_video"));
  h->advance(50);
  ASSERT_TRUE(hud->video_callback.fn) << "the shop handed its reward to the HUD";
  shop->destroy();
  EXPECT_TRUE(hud->video_callback.on_destroy_nil);
  post_video(true);
  h->advance(50);
  EXPECT_EQ(lib_stats::get_food_qty(id), qty);
}

}  // namespace
}  // namespace game::home_lib_interface
