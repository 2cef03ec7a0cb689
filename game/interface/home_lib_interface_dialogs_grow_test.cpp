// The grow timer (the hen's nap, a growing food) and the planting choice: what they show, what
// each way of paying takes, and what they report to their caller.
#include <functional>

#include "game/interface/home_lib_interface_dialogs_test_support.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/items_def_grow.hpp"

namespace game::home_lib_interface {
namespace {

using testing::DialogsTest;

// Fixture for the grow timer and planting choice tests. It reads parts of the open popup by their
// item key, counts nodes by name, and keeps the analytics events sent since the test began or
// since a test last cleared them.
class GrowDialogs : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    events = record("analytics_event");
  }
  // Gives an empty string when no popup is open, the key is missing or the part is not a text, so
  // a wrong dialog fails an expectation instead of crashing. count() goes before the lookup so
  // that asking for a missing key leaves the map as it was.
  std::string text_of(const std::string& key) {
    auto d = hud->popup();
    auto t = d && d->items.count(key) ? std::dynamic_pointer_cast<engine::display::Text>(d->items[key]) : nullptr;
    return t ? t->text : "";
  }
  // Runs 20 ms first, so an event still on its way is in the record, then copies the parameters of
  // those with that name. It does not empty the record; a test that counts events per round has to
  // clear it itself.
  std::vector<Json> sent(const std::string& name) {
    h->advance(20);
    std::vector<Json> out;
    for (const Json& e : *events)
      if (e.value("log_name", "") == name) out.push_back(e.value("log_params", Json::object()));
    return out;
  }
  // A growing food of the tables with that speed-up price (the test sets it on the definition).
  Json grow_params(int food, double price) {
    // This writes into the shared food table, so the price stays for later dialogs that use the
    // same food. The wait of 600 seconds starts now, which keeps the countdown from ending during
    // a test.
    const_cast<items_def_food::FoodDef*>(items_def_food::get(food))->raw["speedup_price"] = price;
    return {{"dialog_type", "grow"}, {"item_index", food}, {"start_time", lib_stats::now()}, {"time_difference", 600}};
  }
  // Counts the node itself as well as everything below it, at any depth.
  static int count_named(const NodePtr& n, const std::string& name) {
    int c = n->name == name;
    if (n->is_group())
      for (const auto& k : static_cast<engine::display::Group&>(*n).children()) c += count_named(k, name);
    return c;
  }
  // One finger with id 0. The frame after each phase lets the dialog react before the test looks
  // at it.
  void touch(engine::TouchPhase phase, double x, double y) {
    h->touch(0, phase, x, y);
    h->frame();
  }
  std::shared_ptr<std::vector<Json>> events;
};

TEST_F(GrowDialogs, TheTimerShowsTheHenOrTheFoodWithItsCountdownAndPrice) {
  struct Case {
    Json params;
    std::string title, image, above, below;
    bool effects, video;
  };
  const auto* carrot = items_def_food::get(21);
  ASSERT_TRUE(carrot);
  Json names = Json::array();
  // The loop counts from 1 because a row's name_index is 1-based. Only the carrot's own entry gets
  // a telling name, so a title taken from a wrong index would read "FOOD" and fail.
  for (int i = 1; i <= 30; ++i) names.push_back(i == carrot->raw.value("name_index", 0) ? "Carrot" : "food");
  g->curr_lang["food_names"] = names;
  // The hen has slept 100 of 225 seconds and offers the video; the carrot has just been planted
  // for an hour and offers diamonds only.
  const std::vector<Case> cases = {
      {{{"dialog_type", "milk"}, {"item_index", 6}, {"start_time", lib_stats::now() - 100}, {"time_difference", 225}, {"can_pay_with_video", true}},
       dialog_text("intf_milk_cow").text, "images/minigames/minigame_choose_menu/hen.png", "intf_wake_time", "intf_play_now", false, true},
      {{{"dialog_type", "grow"}, {"item_index", 21}, {"start_time", lib_stats::now()}, {"time_difference", 3600}},
       "CARROT", "images/shop/food/items/carrot.png", "intf_complete_time", "intf_finish_now", true, false},
  };
  for (const auto& c : cases) {
    hud->show_grow_timer_dialog(true, c.params, nullptr);
    h->advance(kTapGuardMs + 10);  // bounced in, the countdown not a second on
    auto d = hud->popup();
    ASSERT_TRUE(d && d->name == "grow_timer_dialog");
    EXPECT_EQ(text_of("title"), c.title);
    auto image = std::dynamic_pointer_cast<engine::display::Image>(d->items["item_image"]);
    ASSERT_TRUE(image) << c.title;
    EXPECT_EQ(image->file, c.image);
    EXPECT_EQ(text_of("time_line"), dialog_text(c.above).text);
    EXPECT_EQ(text_of("offer_line"), dialog_text(c.below).text);
    auto timer = std::dynamic_pointer_cast<ProgressTimer>(d->items["progress_timer"]);
    ASSERT_TRUE(timer);
    // The hen has 225 - 100 = 125 seconds left, which is 2 minutes 5 seconds; the carrot has its
    // full 3600 seconds.
    EXPECT_EQ(timer->text->text, c.title == "CARROT" ? "01:00:00" : "00:02:05");
    EXPECT_EQ(d->items.count("video_button") > 0, c.video) << c.title;
    // The price is the record's whole speed-up price, however little of the wait is left.
    auto price = std::dynamic_pointer_cast<Price>(d->items["price_button"]);
    ASSERT_TRUE(price);
    EXPECT_EQ(price->currency, "diamonds");
    // The carrot's price comes from its table row, while the hen's is expected to be 10 whatever
    // its item index.
    const double speedup = c.title == "CARROT" ? carrot->raw.value("speedup_price", 0.0) : 10;
    EXPECT_EQ(price->price->text, " " + utils::number_text(speedup) + " ");
    // The food's effects lie across its picture: one icon and "+n%" per need.
    EXPECT_EQ(count_named(open()->front, "effect_icon"), c.effects ? int(carrot->effects.size()) : 0) << c.title;
    if (c.video) {
      auto video = std::dynamic_pointer_cast<Price>(d->items["video_button"]);
      EXPECT_EQ(video->currency, "video");
      EXPECT_LT(video->content_bounds().x_max, price->content_bounds().x_min) << "the video button is left of the price";
    }
  }
}

// A wide value ("+100%") would run under the next need's icon at the usual spacing: the pairs
// move apart for it.
TEST_F(GrowDialogs, EffectValuesStayClearOfTheNextIcon) {
  auto* carrot = const_cast<items_def_food::FoodDef*>(items_def_food::get(21));
  ASSERT_TRUE(carrot);
  // With 3 the usual spacing is enough; 100 has two more digits and needs the pairs moved apart.
  for (int wide : {3, 100}) {
    carrot->raw["effects"] = Json::array({{{"name", "food"}, {"value", wide}}, {{"name", "health"}, {"value", 4}},
                                          {{"name", "fun"}, {"value", 10}}});
    hud->show_grow_timer_dialog(true, grow_params(21, 2), nullptr);
    settle();
    std::vector<engine::display::Node::Bounds> icons, values;
    // A std::function, because the lambda has to call itself for nested groups. Icons and values
    // are collected in the same walk, so the same index in both lists belongs to the same need.
    std::function<void(const NodePtr&)> walk = [&](const NodePtr& n) {
      if (n->name == "effect_icon") icons.push_back(n->content_bounds());
      if (n->name == "effect_value") values.push_back(n->content_bounds());
      if (n->is_group())
        for (const auto& k : static_cast<engine::display::Group&>(*n).children()) walk(k);
    };
    walk(open()->front);
    ASSERT_EQ(icons.size(), 3u);
    ASSERT_EQ(values.size(), 3u);
    // Compares a value's right edge with the next icon's left edge. The last value has no
    // neighbour, and writing the bound as i + 1 avoids subtracting from an unsigned size.
    for (std::size_t i = 0; i + 1 < icons.size(); ++i) {
      EXPECT_LT(values[i].x_max, icons[i + 1].x_min) << wide;
    }
    // Closed before the next round, so the walk there finds only that round's icons.
    hud->show_grow_timer_dialog(false, nullptr, nullptr);
    settle();
  }
}

TEST_F(GrowDialogs, DiamondsPayTheWholePriceOnceAndTheVideoIsTheCallersToPlay) {
  struct Case {
    double price, diamonds;
    std::string item_name, logged;
    bool paid;
  };
  // Paying 1 of 5 leaves 4 and logs the singular "1 diamond"; paying 3 of 5 leaves 2 and logs the
  // plural; 3 with only 2 in hand must be refused.
  for (const Case& c : {Case{1, 5, "apple_tree", "1 diamond", true}, Case{3, 5, "", "3 diamonds", true}, Case{3, 2, "apple_tree", "", false}}) {
    lib_stats::set_stats_data("diamonds", c.diamonds, true);
    Json params = grow_params(24, c.price);
    // The field is left out rather than set empty, since the log is expected to carry speedup_item
    // only when the caller named an item.
    if (!c.item_name.empty()) params["item_name"] = c.item_name;
    std::vector<std::string> got;
    hud->show_grow_timer_dialog(true, params, [&](const Json& target) { got.push_back(target.value("currency", "")); });
    // Cleared after the dialog was asked for and before the tap, so the size check below counts
    // only what this round's payment sent.
    events->clear();
    settle();
    ASSERT_TRUE(tap_part("price_button"));
    const auto logged = sent("grow_speedup_diamonds");
    if (c.paid) {
      EXPECT_EQ(lib_stats::stat("diamonds", true), c.diamonds - c.price);
      EXPECT_EQ(got, std::vector<std::string>{"diamonds"});
      ASSERT_EQ(logged.size(), 1u);
      EXPECT_EQ(logged[0]["speedup_price"], c.logged);
      EXPECT_EQ(logged[0].contains("speedup_item"), !c.item_name.empty());
      EXPECT_EQ(open_name(), "");
    } else {
      EXPECT_EQ(lib_stats::stat("diamonds", true), c.diamonds) << "nothing is taken";
      EXPECT_TRUE(got.empty());
      EXPECT_EQ(open_name(), "buy_more_dialog");
    }
  }
  // The video button hands its press on and takes nothing; a second press does nothing.
  lib_stats::set_stats_data("diamonds", 50, true);
  Json params = grow_params(24, 3);
  params["can_pay_with_video"] = true;
  std::vector<std::string> got;
  hud->show_grow_timer_dialog(true, params, [&](const Json& target) { got.push_back(target.value("currency", "")); });
  settle();
  ASSERT_TRUE(tap_part("video_button"));
  ASSERT_TRUE(tap_part("price_button"));
  // Both taps reached their button, yet only the first is reported. The balance of 50 then shows
  // that the price press after it took nothing either.
  EXPECT_EQ(got, std::vector<std::string>{"video"});
  EXPECT_EQ(lib_stats::stat("diamonds", true), 50);
}

TEST_F(GrowDialogs, TheCountdownsEndClosesTheTimerWithoutTheCallback) {
  int called = 0;
  hud->show_grow_timer_dialog(true, {{"dialog_type", "milk"}, {"item_index", 6}, {"start_time", lib_stats::now()}, {"time_difference", 2}},
                              [&](const Json&) { ++called; });
  // Moves the clock past the 2 second wait without running timers, so the dialog cannot have
  // noticed the end yet.
  h->jump_device_clock(3);
  h->advance(1100);  // the next tick finds the end
  // The tick at 1000 ms found nothing left and set the closing timer, which needs another 1000 ms;
  // at 1100 ms the dialog is therefore still open.
  EXPECT_EQ(open_name(), "grow_timer_dialog");
  h->advance(1000);
  EXPECT_EQ(open_name(), "");
  // The callback reports a way of paying, so a wait that simply runs out must not call it.
  EXPECT_EQ(called, 0);
}

TEST_F(GrowDialogs, ThePlantingChoiceShowsThreeColumnsWithTimesPricesAndLocks) {
  const auto& ids = items_def_grow::foods("bush");
  ASSERT_GE(ids.size(), 3u);
  // Slots count from 1 as in the part names, the list of ids from 0.
  auto def = [&](int slot) { return const_cast<items_def_food::FoodDef*>(items_def_food::get(ids[std::size_t(slot - 1)])); };
  // Slot 1 grows in a quarter hour, slot 2 in two hours; slot 3 is above the pet's level and not owned.
  def(1)->raw["grow_time"] = 0.25;
  def(1)->raw["locked"] = 1;
  def(2)->raw["grow_time"] = 2;
  def(2)->raw["locked"] = 9;
  // Adding a quantity of 0 gives no stock but makes the food count as owned. That has to win over
  // its lock level of 9, which is above the pet's level of 2.
  lib_stats::inc_food_qty(ids[1], 0);  // unlocked earlier
  def(3)->raw["grow_time"] = 1.5;
  def(3)->raw["locked"] = 7;
  // The 30 coins become the diamond price of the locked food: 30 / 20 = 1.5, rounded up to 2.
  def(3)->raw["price"] = 30;
  lib_stats::set_stats_data("level", 2);
  hud->show_choose_grow_food_dialog(true, {{"dialog_type", "bush"}}, nullptr);
  ASSERT_EQ(open_name(), "choose_grow_food_dialog");
  EXPECT_EQ(text_of("title"), dialog_text("intf_bush").text);
  EXPECT_EQ(text_of("grow_time_text_1"), "15 " + dialog_text("intf_minutes").text);
  EXPECT_EQ(text_of("grow_time_text_2"), "2 " + dialog_text("intf_hours").text);
  EXPECT_EQ(text_of("grow_time_text_3"), "1.5 " + dialog_text("intf_hours").text);
  auto d = hud->popup();
  auto price = [&](int slot) { return std::dynamic_pointer_cast<Price>(d->items["price_" + std::to_string(slot)]); };
  EXPECT_EQ(price(1)->currency, "coins");
  EXPECT_EQ(price(2)->currency, "coins") << "unlocked earlier: its coin price, no lock";
  EXPECT_FALSE(d->items.count("lock_2"));
  EXPECT_EQ(price(3)->currency, "diamonds");
  EXPECT_EQ(price(3)->price->text, "2");
  EXPECT_TRUE(d->items.count("lock_3") && d->items.count("level_badge_3"));
  const double x1 = d->items["frame_1"]->x, x2 = d->items["frame_2"]->x, x3 = d->items["frame_3"]->x;
  EXPECT_DOUBLE_EQ(x2 - x1, 90);
  EXPECT_DOUBLE_EQ(x3 - x2, 90);
  // Each column's effects stand under its own frame.
  for (const std::string k : {"1", "2", "3"}) {
    ASSERT_TRUE(d->items.count("effects_" + k)) << k;
    EXPECT_DOUBLE_EQ(d->items["effects_" + k]->x, d->items["frame_" + k]->x) << k;
  }
  // The garden plants vegetables.
  hud->show_choose_grow_food_dialog(true, {{"dialog_type", "garden"}}, nullptr);
  // The garden dialog was asked for while the bush dialog was open, so this also needs the new
  // popup to have taken the old one's place.
  EXPECT_EQ(text_of("subtitle"), dialog_text("intf_vegetable_start").text);
}

TEST_F(GrowDialogs, CoinsBuyASlotAndDiamondsUnlockItWithoutChangingItsStock) {
  const auto& ids = items_def_grow::foods("tree");
  ASSERT_GE(ids.size(), 3u);
  auto* first = const_cast<items_def_food::FoodDef*>(items_def_food::get(ids[0]));
  auto* third = const_cast<items_def_food::FoodDef*>(items_def_food::get(ids[2]));
  // Fixed prices and lock levels make the sums below independent of the tables: 20 - 12 leaves 8
  // coins, and a second purchase at 12 then fails.
  first->raw["locked"] = 1;
  first->raw["price"] = 12;
  third->raw["locked"] = 30;
  third->raw["price"] = 30;
  std::vector<int> slots;
  auto report = [&](int s) { slots.push_back(s); };
  // Coins: taken once, the slot reported, the dialog closed; no experience for them.
  lib_stats::set_stats_data("coins", 20, true);
  const double xp = lib_stats::stat("progress", true);
  hud->show_choose_grow_food_dialog(true, {{"dialog_type", "tree"}}, report);
  settle();
  ASSERT_TRUE(tap_part("frame_1"));
  EXPECT_EQ(lib_stats::stat("coins", true), 8);
  EXPECT_EQ(lib_stats::stat("progress", true), xp);
  EXPECT_EQ(slots, std::vector<int>{1});
  EXPECT_EQ(open_name(), "");
  // Too few coins: nothing taken, the buy-more dialog.
  hud->show_choose_grow_food_dialog(true, {{"dialog_type", "tree"}}, report);
  settle();
  // This time the price is tapped instead of the frame; both have to lead to the same purchase.
  ASSERT_TRUE(tap_part("price_1"));
  EXPECT_EQ(lib_stats::stat("coins", true), 8);
  EXPECT_EQ(open_name(), "buy_more_dialog");
  // Diamonds: the locked dialog takes ceil(30 / 20) and the food is unlocked, its stock unchanged.
  const double qty = lib_stats::get_food_qty(ids[2]);
  // The food must not be owned yet, or the dialog would offer it for coins and the locked dialog
  // would not open.
  ASSERT_FALSE(lib_stats::is_food_owned(ids[2]));
  lib_stats::set_stats_data("diamonds", 5, true);
  hud->show_choose_grow_food_dialog(true, {{"dialog_type", "tree"}}, report);
  settle();
  ASSERT_TRUE(tap_part("frame_3"));
  ASSERT_EQ(open_name(), "locked_dialog");
  EXPECT_EQ(hud->popup()->data["price"], 2);
  // Presses the part by its name, without a touch; 5 - 2 diamonds leaves 3.
  hud->popup()->press("price_button");
  EXPECT_EQ(lib_stats::stat("diamonds", true), 3);
  EXPECT_TRUE(lib_stats::is_food_owned(ids[2]));
  EXPECT_EQ(lib_stats::get_food_qty(ids[2]), qty);
  // The purchase refused for lack of coins added no slot, and unlocking with diamonds reports slot
  // 3 just as coins reported slot 1.
  EXPECT_EQ(slots, (std::vector<int>{1, 3}));
  EXPECT_EQ(open_name(), "");
}

TEST_F(GrowDialogs, AFrameBuysOnlyWhenTheTouchEndsOverItAfterARest) {
  // Plenty of coins and a high level, set before the dialog is built, leave the touch itself as
  // what decides whether the slot is bought.
  lib_stats::set_stats_data("coins", 500, true);
  std::vector<int> slots;
  lib_stats::set_stats_data("level", 30);
  hud->show_choose_grow_food_dialog(true, {{"dialog_type", "garden"}}, [&](int s) { slots.push_back(s); });
  settle();
  auto d = hud->popup();
  auto b = d->items["frame_2"]->content_bounds();
  const double cx = (b.x_min + b.x_max) / 2, cy = (b.y_min + b.y_max) / 2;
  auto price = std::dynamic_pointer_cast<Price>(d->items["price_2"]);
  using engine::TouchPhase;
  touch(TouchPhase::began, cx, cy);
  EXPECT_TRUE(price->is_activated) << "the price button looks pressed";
  // 200 units above the centre is off the frame, so the price loses its pressed look while the
  // finger is still down.
  touch(TouchPhase::moved, cx, cy - 200);
  EXPECT_FALSE(price->is_activated);
  touch(TouchPhase::ended, cx, cy - 200);
  EXPECT_TRUE(slots.empty());
  EXPECT_EQ(open_name(), "choose_grow_food_dialog");
  // A touch begun at once after that one is a hurried finger's: the frame buys as its price
  // does, once the touches have rested.
  touch(TouchPhase::began, cx, cy);
  touch(TouchPhase::ended, cx, cy);
  EXPECT_TRUE(slots.empty());
  h->advance(kSpendRestMs + 50);
  touch(TouchPhase::began, cx, cy);
  // Sliding off and back on again counts: what matters is where the touch ends, and the price
  // looks pressed again as soon as the finger returns.
  touch(TouchPhase::moved, cx, cy - 200);
  touch(TouchPhase::moved, cx, cy);
  EXPECT_TRUE(price->is_activated);
  touch(TouchPhase::ended, cx, cy);
  EXPECT_EQ(slots, std::vector<int>{2});
}

}  // namespace
}  // namespace game::home_lib_interface
