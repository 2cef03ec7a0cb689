// The wardrobe: its rules (the rentable draw, the list order, the costume rule), the opening,
// the bar and the arrows, the mannequins, and buying, renting and wearing.
#include "game/interface/shop_wardrobe.hpp"

#include <set>

#include "game/character/items_def_wardrobe.hpp"
#include "game/interface/home_lib_interface_dialogs_test_support.hpp"
#include "game/interface/shop_wardrobe_rules.hpp"
#include "game/state/store_defs.hpp"

namespace game::home_lib_interface {
namespace {

namespace rules = shop_wardrobe_rules;
using testing::DialogsTest;

// The fixture drives a real WardrobeShop through the handlers a touch would call, then reads the
// result back from three places: the shop's own maps of shown objects, its display list, and the
// looks and stats in lib_stats. Two kinds of number must be kept apart: an array index names an
// item of the record, while a position is its place in the sorted display list. current_item holds
// positions; active_index and item_index hold array indexes.
class WardrobeTest : public DialogsTest {
 protected:
  // Level 6 is the base the prices and locks below count on: clothes 3 is within it and costs
  // coins, clothes 5 lies above it. Erasing the rentable items makes each test start without a
  // draw, so a test that needs a certain one sets it itself.
  void SetUp() override {
    DialogsTest::SetUp();
    lib_stats::set_stats_data("level", 6);
    lib_stats::state().scratch.erase("rentable_items");
  }
  // Whatever the opening is to see, such as a wish, worn looks, coins or a rentable item, has to
  // be set before this call, because build() runs here.
  std::shared_ptr<WardrobeShop> open_shop() {
    auto shop = std::make_shared<WardrobeShop>();
    scenes->root()->insert(shop);
    shop->build();
    return shop;
  }
  // Switches the bar to a category as a touch on its button does.
  static void page(WardrobeShop& shop, const std::string& category) {
    auto& b = shop.category_buttons.at(category);
    // The button is flipped before on_category runs, as a real touch leaves it. On the category
    // already open this turns the button off, and the shop has to turn it on again.
    b->setState(!b->state, false);
    shop.on_category(category);
  }
  // Gives the array index shown on mannequin k, or 0 when it shows nothing; positions in a list
  // start at 1, so 0 cannot be mistaken for an item.
  static int shown(const WardrobeShop& shop, int k) {
    auto it = shop.items.find("item_" + std::to_string(k));
    return it == shop.items.end() ? 0 : it->second->props.value("item_index", 0);
  }
  static std::vector<int> page_items(const WardrobeShop& shop) { return {shown(shop, 1), shown(shop, 2), shown(shop, 3)}; }
  // An empty string means no icon, and "?" an object that is not an image, so an object of the
  // wrong type cannot pass for a missing icon.
  static std::string icon(const WardrobeShop& shop, int k) {
    auto it = shop.items.find("item_lock_" + std::to_string(k));
    if (it == shop.items.end()) return "";
    auto* i = dynamic_cast<engine::display::Image*>(it->second.get());
    return i ? i->file : "?";
  }
  // Writes the draw's result straight into the scratch state, so the test knows which item is
  // rentable. Call it before the list is built, since the list is sorted with this item first.
  static void rentable(const std::string& category, int position) { lib_stats::state().scratch["rentable_items"][category] = position; }
  // The display-list position (from 1) of an array index.
  static int position(const WardrobeShop& shop, int index) {
    // The loop counts from 0 and current_item from 1, hence the added 1. An item left out of the
    // list, say one of a pack that is off, gives 0.
    for (std::size_t p = 0; p < shop.list.size(); ++p)
      if (shop.list[p].value("array_index", -1) == index) return int(p) + 1;
    return 0;
  }
  // Opens the category's page with the item on mannequin 1 and chooses it.
  void choose(WardrobeShop& shop, const std::string& category, int index) {
    h->advance(300);  // an earlier choice's bounce is over
    // Paging to the open category would count as a second touch on its button, which clears the
    // choice, so it is skipped.
    if (shop.active_button != category) page(shop, category);
    // The position must be set before the menu is made: the page is laid out from it, which puts
    // the wanted item on mannequin 1 for the touch that follows.
    shop.current_item[category] = position(shop, index);
    shop.create_wardrobe_menu(category, false);
    shop.on_item_touch(1);
  }
  // A tap at the centre of the shown object of that name, as a script's `tap @name`.
  bool tap_named(const std::string& name) {
    // An object that is not on screen gives false instead of a tap at a meaningless place, so
    // callers assert the result.
    auto n = h->inspector().find_on_screen(name);
    if (!n) return false;
    double x = 0, y = 0;
    engine::testing::Inspector::centre(*n, x, y);
    h->tap(x, y);
    return true;
  }
  void use_switch(WardrobeShop& shop, bool on) {
    // The event carries only the button's name, so the new state must already be on the switch
    // when the handler runs.
    shop.price_button->use_switch->set_selected(on);
    TapEvent e;
    e.target = {{"name", "use_switch_button"}};
    shop.on_price_touch(e);
  }
};

// ---- rules ----

TEST_F(WardrobeTest, TheShippedWardrobeRecordGivesTheShopWhatItReads) {
  const std::string art = std::string(TOLVY_SOURCE_DIR) + "/assets/art/images/shop/wardrobe";
  const Json record = store_defs::load_data("items_def_wardrobe", Json());
  // Comparing with an empty list, rather than asking whether it is empty, prints the fault
  // messages when the test fails.
  EXPECT_EQ(rules::validate_shop_rows(record, art), std::vector<std::string>{});
  // A bad row is named by its list and position.
  Json bad = record;
  // Json rows count from 0 and the messages from 1, so hats[1] is reported as "hats 2". A level of
  // 0 on a row with a price breaks the rule that priced rows need at least level 1.
  bad["hats"][1]["locked"] = 0;
  bad["hats"][1]["price"] = 10;
  bad["costume"][2].erase("images");
  bad["clothes"][0]["img"] = "no_such_picture";
  const auto faults = rules::validate_shop_rows(bad, art);
  // rfind(where, 0) == 0 asks whether a message begins with the text. Any match will do, so one
  // broken row may also cause further messages.
  for (const char* where : {"hats 2: priced", "costume 3: a costume lists no images", "clothes 1: no drawing"})
    EXPECT_TRUE(std::any_of(faults.begin(), faults.end(), [&](const std::string& f) { return f.rfind(where, 0) == 0; })) << where;
}

TEST_F(WardrobeTest, TheRentDrawFavoursItemsAboveTheLevelOnlyWhileTenOrMoreRemain) {
  g->session["show_video"] = true;
  const auto& rows = items_def_wardrobe::list("costume");
  // Works out the allowed positions apart from the code under test: priced rows without a pack,
  // split by level. An item locked at exactly the current level belongs to the lower group. The
  // result counts from 1, like the drawn positions.
  auto candidates = [&](double level, bool upper) {
    std::set<int> out;
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].price > 0 && rows[i].pack.empty() && (rows[i].locked > level) == upper) out.insert(int(i) + 1);
    return out;
  };
  lib_stats::set_stats_data("level", 5);
  // With ten or more items above the level, the draw must stay within that upper group. The check
  // also guarantees candidates, so taking the value of the optional below is sound.
  ASSERT_GE(candidates(5, true).size(), 10u);
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(candidates(5, true).count(*rules::pick_rentable_item("costume")));
  lib_stats::set_stats_data("level", 27);
  // Nine is one short of the limit, the nearest case on the other side. If the record gains or
  // loses a costume above level 27, this level has to be chosen again.
  ASSERT_EQ(candidates(27, true).size(), 9u) << "the data keep nine costumes above level 27";
  std::set<int> drawn;
  // The draw is random, so it is repeated until a candidate is hardly ever missed: with 40 equally
  // likely ones, a given item stays away 800 times with a chance of about 2 in a billion.
  for (int i = 0; i < 800; ++i) drawn.insert(*rules::pick_rentable_item("costume"));
  std::set<int> all = candidates(27, true);
  for (int p : candidates(27, false)) all.insert(p);
  // Equal sets prove both directions: nothing outside the candidates was drawn, and the lower
  // group is reached as well.
  EXPECT_EQ(drawn, all) << "nine above: every candidate may come";
  // Owned, rented, free and packed-off rows never come.
  const int owned = *candidates(27, true).begin(), rented = *candidates(27, false).begin();
  // One item comes from each group. Owning one leaves eight above the level, so the draw still
  // covers both groups and either item could turn up if it were not excluded.
  lib_stats::save_owned_item("wardrobe", "costume", owned);
  lib_stats::save_rented_item("wardrobe", "costume", rented);
  for (int i = 0; i < 300; ++i) {
    const int p = *rules::pick_rentable_item("costume");
    EXPECT_NE(p, owned);
    EXPECT_NE(p, rented);
    // Drawn positions count from 1, the rows from 0.
    EXPECT_GT(rows[std::size_t(p - 1)].price, 0);
    EXPECT_TRUE(rows[std::size_t(p - 1)].pack.empty());
  }
}

TEST_F(WardrobeTest, TheListPutsTheRentableItemFirstThenRentsByTimeLeftAndHidesPacksOff) {
  g->session["show_video"] = true;
  lib_stats::save_rented_item("wardrobe", "clothes", 5);
  // A rent lasts 12 hours. Item 5 is rented 7 hours before item 4 and both then age 2 hours, which
  // leaves 12 - 9 = 3 hours on 5 and 12 - 2 = 10 on 4.
  h->jump_device_clock(7 * 3600);
  lib_stats::save_rented_item("wardrobe", "clothes", 4);
  h->jump_device_clock(2 * 3600);  // 3 h left on 5, 10 h on 4
  rentable("clothes", 7);
  const auto list = rules::build_wardrobe_list("clothes");
  std::vector<int> head;
  for (std::size_t i = 0; i < 4; ++i) head.push_back(list[i].value("array_index", 0));
  // The rentable item 7 leads, the rents follow with the longest time left first, and item 1 opens
  // the remaining rows.
  EXPECT_EQ(head, (std::vector<int>{7, 4, 5, 1}));
  EXPECT_TRUE(utils::is_true(list[0], "rentable"));
  // A full rent is 12 * 3600 = 43200 seconds. One below its negative keeps the rentable item ahead
  // of even a rent that has just begun.
  EXPECT_EQ(list[0].value("sort_index", 0.0), -43201);
  // The christmas hat shows only with its pack on, or once owned.
  auto has_hat7 = [] {
    for (const Json& e : rules::build_wardrobe_list("hats"))
      if (e.value("array_index", 0) == 7) return true;
    return false;
  };
  EXPECT_FALSE(has_hat7());
  lib_stats::save_owned_item("wardrobe", "hats", 7);
  EXPECT_TRUE(has_hat7());
}

TEST_F(WardrobeTest, WithoutVideosNothingIsRentable) {
  g->session["show_video"] = false;
  for (const auto& c : rules::categories())
    for (const Json& e : rules::build_wardrobe_list(c.name)) EXPECT_FALSE(utils::is_true(e, "rentable")) << c.name;
  // Building the lists must not store a draw either: SetUp erased the key, and it has to be still
  // absent or empty.
  EXPECT_EQ(lib_stats::state().scratch.value("rentable_items", Json::object()), Json::object());
}

// Each case names the key just set and only the values worth checking after it. A hat removes the
// costume but leaves the clothes; a costume clears the clothing and spares eyelashes and fur
// colour.
TEST_F(WardrobeTest, TheCostumeRuleAndThePreviewRule) {
  struct Case {
    std::string key;
    std::map<std::string, int> after;
  };
  for (const Case& c : std::vector<Case>{{"hat", {{"costume", 0}, {"clothes", 2}}},
                                         {"eyes_color", {{"costume", 3}, {"clothes", 2}}},
                                         {"color", {{"costume", 3}}},
                                         {"costume", {{"costume", 3}, {"clothes", 0}, {"hat", 0}, {"wings", 0}, {"eyelashes", 1}, {"color", 4}}}}) {
    // All six looks are set again for every case, because the rule changes them and one case would
    // otherwise start from the last one's result.
    for (auto [k, v] : std::map<std::string, int>{{"costume", 3}, {"clothes", 2}, {"hat", 1}, {"wings", 1}, {"eyelashes", 1}, {"color", 4}})
      lib_stats::set_character_data(k, v);
    rules::apply_costume_rule(c.key);
    for (auto [k, v] : c.after) EXPECT_EQ(rules::looks(k), v) << c.key << " then " << k;
  }
  lib_stats::set_character_data("costume", 3);
  // With costume 3 worn, a shirt's preview has to take the costume off to be seen. Fur is seen
  // together with the costume, and a costume simply replaces it, so those two add nothing.
  EXPECT_EQ(rules::preview_override("clothes", 2), (Json{{"clothes", 2}, {"costume", 0}}));
  EXPECT_EQ(rules::preview_override("skins", 2), (Json{{"skins", 2}}));
  EXPECT_EQ(rules::preview_override("costume", 5), (Json{{"costume", 5}}));
}

// ---- opening, bar and arrows ----

TEST_F(WardrobeTest, OpeningWithoutAWishShowsFurAtTheStartWithNothingChosen) {
  auto shop = open_shop();
  EXPECT_EQ(shop->active_button, "skins");
  EXPECT_EQ(shop->current_item["skins"], 1);
  EXPECT_FALSE(shop->active_index);
  // Before any choice the price button may not exist at all, so a null pointer counts as hidden.
  EXPECT_TRUE(!shop->price_button || !shop->price_button->is_visible);
  EXPECT_FALSE(shop->gender_button->is_visible);
  for (const auto& c : rules::categories()) EXPECT_TRUE(shop->items.count("button_" + c.name)) << c.name;
  for (const char* k : {"arrow_left", "arrow_right", "body_group_1", "body_group_2", "body_group_3", "pet", "remove_clothes_button"})
    EXPECT_TRUE(shop->items.count(k)) << k;
  EXPECT_LT(shop->items["arrow_left"]->x_scale, 0) << "the left arrow is mirrored";
}

// A new hat marks its category's button; the mark stays on the button when the window takes
// another shape and the row of buttons moves with the view's left edge.
TEST_F(WardrobeTest, ANewItemsMarkStaysOnItsButtonAfterAChangeOfShape) {
  set_breadcrumbs({{"action", "load"}});
  // The hat is added before the shop opens, so its mark is there as soon as the bar is built.
  set_breadcrumbs({{"action", "add"}, {"category", "hat_box"}, {"items", {{{"id", 3}}}}});
  auto shop = open_shop();
  const auto& button = shop->category_buttons.at("hats");
  ASSERT_TRUE(shop->items.count("mark_icon_hats"));
  // One wide and one tall window, so the view's left edge moves each time.
  for (auto [w, hh] : {std::pair{1138, 640}, std::pair{600, 700}}) {
    SCOPED_TRACE(std::to_string(w) + " by " + std::to_string(hh));
    const double was = button->x;
    h->resize_window(w, hh);
    h->rt().bus().post("window_resized");
    h->advance(100);
    // If the button had stayed in place, the two checks below would also pass for a mark that
    // never moves.
    ASSERT_NE(button->x, was) << "the row moved with the left edge";
    const auto& mark = shop->items.at("mark_icon_hats");
    // The mark sits 10 to the right of the button's position and 10 above it, as y grows
    // downwards.
    EXPECT_DOUBLE_EQ(mark->x, button->x + 10);
    EXPECT_DOUBLE_EQ(mark->y, button->y - 10);
  }
}

TEST_F(WardrobeTest, AWishOpensItsCategoryOnTheItemChosenAndClearsBothGlobals) {
  // Hat 7 belongs to this pack; with the pack off it would be missing from the list and the wish
  // could not be met.
  g->zerilo_settings["item_packs"]["christmas"] = true;
  g->active_wardrobe = "hats";
  g->active_wardrobe_index = 7;
  auto shop = open_shop();
  EXPECT_EQ(shop->active_button, "hats");
  EXPECT_EQ(shown(*shop, 1), 7);
  EXPECT_EQ(shop->active_index.value_or(0), 7);
  ASSERT_TRUE(shop->price_button);
  EXPECT_TRUE(shop->price_button->is_visible);
  EXPECT_EQ(g->active_wardrobe, "");
  EXPECT_EQ(g->active_wardrobe_index, 0);
  // A wish not in the list chooses whatever the first mannequin shows.
  g->active_wardrobe = "eyes";
  g->active_wardrobe_index = 99;
  auto other = open_shop();
  // Position 99 is not in the eyes list, yet the opening must still end with a choice, namely the
  // item the first mannequin shows.
  EXPECT_EQ(other->active_index.value_or(0), shown(*other, 1));
  EXPECT_TRUE(other->gender_button->is_visible) << "the eyes show the eyelash switch at once";
}

TEST_F(WardrobeTest, TheActiveButtonAgainKeepsThePageAndClearsTheChoice) {
  auto shop = open_shop();
  // With position 4 on the first mannequin, touching the second chooses position 5. The later
  // check for 4 shows that the page start, not the choice, is what is kept.
  shop->current_item["skins"] = 4;
  shop->create_wardrobe_menu("skins", false);
  shop->on_item_touch(2);
  ASSERT_TRUE(shop->active_index);
  page(*shop, "skins");
  // page() has switched the button off, so a true state here means on_category switched it back
  // on.
  EXPECT_TRUE(shop->category_buttons["skins"]->state);
  EXPECT_FALSE(shop->active_index);
  EXPECT_EQ(shop->current_item["skins"], 4);
  EXPECT_FALSE(shop->price_button->is_visible);
}

TEST_F(WardrobeTest, ArrowsMoveThreePlacesWithWrapAround) {
  auto shop = open_shop();
  page(*shop, "hats");  // every hat but one of a pack that is off
  const int n = int(items_def_wardrobe::list("hats").size()) - 1;
  ASSERT_EQ(int(shop->list.size()), n);
  // Turns a display position into an array index; the position must lie between 1 and the list's
  // length.
  auto at = [&](int p) { return shop->list[std::size_t(p - 1)].value("array_index", 0); };
  // The page begins at the last but one and shows n - 1, n and 1. Three places on, it begins at 2.
  shop->current_item["hats"] = n - 1;
  shop->on_arrow_touch(true);
  EXPECT_EQ(page_items(*shop), (std::vector<int>{at(2), at(3), at(4)}));
  shop->current_item["hats"] = 6;
  shop->on_arrow_touch(false);
  EXPECT_EQ(page_items(*shop), (std::vector<int>{at(3), at(4), at(5)}));
  // Two items have to fill three mannequins, so the row wraps and the third shows the same item as
  // the first. The arrow left current_item at 3, and making the menu must bring it back to 1 or 2,
  // or at() would read past the list.
  shop->list.resize(2);
  shop->create_wardrobe_menu("hats", false);
  EXPECT_EQ(page_items(*shop), (std::vector<int>{at(shop->current_item["hats"]), shown(*shop, 2), shown(*shop, 1)}));
  EXPECT_NE(shown(*shop, 1), shown(*shop, 2));
  // An empty list: the arrows do nothing and no item can be chosen.
  shop->list.clear();
  shop->create_wardrobe_menu("hats", false);
  shop->on_arrow_touch(true);
  shop->on_item_touch(1);
  EXPECT_EQ(page_items(*shop), (std::vector<int>{0, 0, 0}));
  EXPECT_FALSE(shop->active_index);
}

// Every hat of a page sits on its mannequin's head: above the head's middle, its lower edge
// over the head's top half, never down at the chin.
TEST_F(WardrobeTest, HatsSitOnTheMannequinsHeads) {
  auto shop = open_shop();
  page(*shop, "hats");
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    auto head = shop->items["body_part_" + std::to_string(k) + "_head"];
    auto hat = shop->items["item_" + std::to_string(k)];
    ASSERT_TRUE(head && hat);
    const auto hb = head->content_bounds(), b = hat->content_bounds();
    // y grows downwards, so a smaller value is higher up. For a head from 0 to 100 the middle is
    // 50: the hat's middle must lie above 25 and its lower edge above 50.
    const double head_mid = (hb.y_min + hb.y_max) / 2;
    EXPECT_LT((b.y_min + b.y_max) / 2, hb.y_min + (head_mid - hb.y_min) / 2) << "the hat's middle";
    EXPECT_LT(b.y_max, head_mid) << "the hat's lower edge";
  }
}

TEST_F(WardrobeTest, AChoiceInTheFirstSecondStopsTheWave) {
  auto waves = [](const WardrobeShop& s) { return s.pet->current_clip().rfind("wave_", 0) == 0; };
  // This shop is the control: left alone, it waves by 1100 ms. The second gets the same 500 + 600
  // ms with a choice in between, so only the choice can explain a missing wave.
  auto quiet = open_shop();
  h->advance(1100);
  EXPECT_TRUE(waves(*quiet)) << quiet->pet->current_clip();
  auto shop = open_shop();
  h->advance(500);
  shop->on_item_touch(2);
  h->advance(600);
  EXPECT_FALSE(waves(*shop)) << shop->pet->current_clip();
}

// Choosing only changes the preview pet. The stored looks must keep costume 3 and no shirt, so
// leaving the shop without buying changes nothing.
TEST_F(WardrobeTest, APreviewedShirtLeavesTheLooksAlone) {
  lib_stats::set_character_data("costume", 3);
  auto shop = open_shop();
  choose(*shop, "clothes", 3);
  EXPECT_EQ(shop->active_index.value_or(0), 3);
  EXPECT_EQ(rules::looks("costume"), 3);
  EXPECT_EQ(rules::looks("clothes"), 0);
}

// ---- mannequins ----

TEST_F(WardrobeTest, PagesShowBodiesHeadsOrFurModels) {
  auto shop = open_shop();
  auto body = shop->items["body_group_1"];
  // The height on the fur page is the base: the hats page sets the body 27 lower, and the clothes
  // page must return to exactly this value rather than add another shift.
  const double y0 = body->y;
  // The fur page: no mannequin parts, a fur model per mannequin.
  for (const char* p : {"body", "head", "leg_l"}) EXPECT_FALSE(shop->items["body_part_1_" + std::string(p)]->is_visible) << p;
  int models = 0;
  // Counts the visible fur models; inside these loops g is a model's group, not the fixture's g.
  for (auto& [f, g] : shop->skin_groups) models += g->is_visible;
  EXPECT_EQ(models, 3);
  page(*shop, "hats");
  EXPECT_EQ(body->y, y0 + 27);
  EXPECT_TRUE(shop->items["body_part_1_head"]->is_visible);
  EXPECT_TRUE(shop->items["body_part_1_ears"]->is_visible);
  EXPECT_FALSE(shop->items["body_part_1_body"]->is_visible);
  for (auto& [f, g] : shop->skin_groups) EXPECT_FALSE(g->is_visible) << f;
  page(*shop, "clothes");
  EXPECT_EQ(body->y, y0);
  EXPECT_TRUE(shop->items["body_part_1_body"]->is_visible);
  // A costume without its left leg, and the leg back on the next page.
  page(*shop, "costume");
  int hide_leg = 0;
  // Looks the costume up in the data instead of fixing its number; if several lack the leg, the
  // last one in the list is used.
  for (const Json& e : shop->list)
    if (utils::is_true(e, "hide_leg")) hide_leg = e.value("array_index", 0);
  ASSERT_NE(hide_leg, 0) << "the data have a costume without its left leg";
  shop->current_item["costume"] = position(*shop, hide_leg);
  shop->create_wardrobe_menu("costume", false);
  EXPECT_FALSE(shop->items["body_part_1_leg_l"]->is_visible);
  EXPECT_TRUE(shop->items["body_part_1_leg_r"]->is_visible);
  // The mannequins are reused from page to page, so a leg hidden for one costume has to be shown
  // again for the next.
  shop->on_arrow_touch(true);
  EXPECT_TRUE(shop->items["body_part_1_leg_l"]->is_visible);
  // One model per fur colour: a colour twice on a page stands at its last place.
  page(*shop, "skins");
  shop->list.resize(2);
  shop->current_item["skins"] = 1;
  shop->create_wardrobe_menu("skins", false);
  const int first = shop->list[0].value("array_index", 0);
  // Two colours on three places give first, second, first. The first colour has a single model,
  // which cannot stand twice, so it ends at place 3.
  EXPECT_EQ(shop->skin_groups[first]->props.value("index", 0), 3);
}

TEST_F(WardrobeTest, StatusIconsFollowOwnedRentedRentableLockedAndNew) {
  g->session["show_video"] = true;
  lib_stats::set_stats_data("level", 6);
  lib_stats::save_owned_item("wardrobe", "clothes", 8);   // above the level, owned: no icon
  lib_stats::save_rented_item("wardrobe", "clothes", 7);  // rented: the clock
  rentable("clothes", 6);                                  // rentable above the level: the video icon
  auto shop = open_shop();
  page(*shop, "clothes");
  // Puts the item on mannequin 1 and reads that mannequin's icon. The cases show which state wins:
  // owned, rented and rentable all come before the lock.
  auto icon_of = [&](int index) {
    shop->current_item["clothes"] = position(*shop, index);
    shop->create_wardrobe_menu("clothes", false);
    return icon(*shop, 1);
  };
  EXPECT_EQ(icon_of(8), "");
  EXPECT_EQ(icon_of(7), "images/interface/ui_clock.png");
  EXPECT_EQ(icon_of(6), "images/interface/video_icon.png");
  EXPECT_EQ(icon_of(5), "images/interface/ui_icon_locked.png");
  EXPECT_EQ(icon_of(3), "images/interface/ui_icon_new.png");
  EXPECT_EQ(icon_of(1), "");
}

// ---- buying, renting, wearing ----

TEST_F(WardrobeTest, BuyingAShirtOverACostumeWithExactlyTheCoins) {
  lib_stats::set_character_data("costume", 3);
  // Exactly the price, to show that equal coins are enough. The last argument means the player's
  // own stats, which matters during a visit to a friend.
  lib_stats::set_stats_data("coins", 125, true);
  auto shop = open_shop();
  choose(*shop, "clothes", 3);  // 125 coins at level 6
  TapEvent buy;
  buy.target = {{"name", "buy_item_button"}};
  shop->on_price_touch(buy);
  EXPECT_EQ(lib_stats::stat("coins", true), 0);
  EXPECT_TRUE(lib_stats::is_item_owned("wardrobe", "clothes", 3));
  EXPECT_EQ(rules::looks("clothes"), 3);
  // Buying also puts the shirt on, and a worn shirt takes the costume off.
  EXPECT_EQ(rules::looks("costume"), 0);
  // Short of coins: nothing bought, the buy-more dialog.
  choose(*shop, "clothes", 4);
  shop->on_price_touch(buy);
  EXPECT_FALSE(lib_stats::is_item_owned("wardrobe", "clothes", 4));
  h->advance(50);
  EXPECT_NE(open_name(), "");
}

// An item within the level priced in diamonds is paid in diamonds, as its price shows: the coins
// stay, and too few diamonds open the buy-more dialog for diamonds.
TEST_F(WardrobeTest, AnItemPricedInDiamondsIsPaidInDiamonds) {
  lib_stats::set_stats_data("level", 10);
  lib_stats::set_stats_data("coins", 500, true);
  lib_stats::set_stats_data("diamonds", 10, true);
  // The dialog's title is put together from these two texts, so they are set here to make the
  // expected words certain.
  g->curr_lang["intf_diamonds"] = {{"text", "diamonds"}};
  g->curr_lang["intf_out_of"] = {{"text", "Out of "}};
  auto shop = open_shop();
  choose(*shop, "wings", 4);  // 7 diamonds from level 8
  // Rules out the other way to a diamond price, the one for items above the level: here the row
  // itself is priced in diamonds.
  ASSERT_FALSE(shop->active_locked);
  EXPECT_EQ(shop->price_button->buy_item_button->currency, "diamonds");
  EXPECT_EQ(shop->price_button->buy_item_button->price->text, "7");
  TapEvent buy;
  buy.target = {{"name", "buy_item_button"}};
  shop->on_price_touch(buy);
  EXPECT_TRUE(lib_stats::is_item_owned("wardrobe", "wings", 4));
  // 10 - 7 leaves 3, which is too few for the 8 of the next item; the 500 coins must not step in
  // for them.
  EXPECT_EQ(lib_stats::stat("diamonds", true), 3);
  EXPECT_EQ(lib_stats::stat("coins", true), 500);
  choose(*shop, "clothes", 22);  // 8 diamonds from level 8
  EXPECT_EQ(shop->price_button->buy_item_button->currency, "diamonds");
  shop->on_price_touch(buy);
  EXPECT_FALSE(lib_stats::is_item_owned("wardrobe", "clothes", 22));
  EXPECT_EQ(lib_stats::stat("diamonds", true), 3);
  EXPECT_EQ(lib_stats::stat("coins", true), 500);
  h->advance(50);
  ASSERT_EQ(open_name(), "buy_more_dialog");
  EXPECT_EQ(std::static_pointer_cast<engine::display::Text>(open()->items["title"])->text, "Out of diamonds!");
}

TEST_F(WardrobeTest, InAFriendsHomeThePlayersOwnCoinsPay) {
  lib_stats::visit_friend(true);
  lib_stats::state().friend_data = Json{{"game", Json::object()}, {"stats", {{"coins", 999}, {"diamonds", 999}}}};
  // One coin short, while the friend has 999, so a purchase here could only come from reading the
  // wrong purse.
  lib_stats::set_stats_data("coins", 124, true);
  auto shop = open_shop();
  choose(*shop, "clothes", 3);  // 125 coins at level 6
  TapEvent buy;
  buy.target = {{"name", "buy_item_button"}};
  shop->on_price_touch(buy);
  EXPECT_FALSE(lib_stats::is_item_owned("wardrobe", "clothes", 3)) << "the friend's 999 coins never pay";
  lib_stats::set_stats_data("coins", 125, true);
  shop->on_price_touch(buy);
  EXPECT_TRUE(lib_stats::is_item_owned("wardrobe", "clothes", 3));
  EXPECT_EQ(lib_stats::stat("coins", true), 0);
  // Without the second argument stat() reads the friend's coins during a visit; they must be
  // untouched.
  EXPECT_EQ(lib_stats::stat("coins"), 999);
  // The visit is a setting of lib_stats, not of the shop, so it is ended here.
  lib_stats::visit_friend(false);
}

TEST_F(WardrobeTest, AnItemAboveTheLevelCostsItsPriceOverTwentyInDiamonds) {
  auto shop = open_shop();
  page(*shop, "clothes");
  // 1000 / 20 is 50 exactly; 30 / 20 = 1.5 becomes 2 and 150 / 20 = 7.5 becomes 8, so a half goes
  // up.
  for (auto [price, diamonds] : std::vector<std::pair<double, std::string>>{{1000, "50"}, {30, "2"}, {150, "8"}}) {
    // Row 5 is at index 4. Only the shop's own merged copy is changed, so the record keeps its
    // price.
    shop->merged["clothes"][4]["price"] = price;  // clothes 5 lies above level 6
    shop->active_index.reset();
    choose(*shop, "clothes", 5);
    ASSERT_TRUE(shop->active_locked);
    EXPECT_EQ(shop->price_button->buy_item_button->currency, "diamonds");
    EXPECT_EQ(shop->price_button->buy_item_button->price->text, diamonds) << price;
  }
}

TEST_F(WardrobeTest, TheUseSwitchNeverTakesOffFurOrEyesAndAHatOffHidesRemoveAll) {
  lib_stats::set_character_data("color", 1);
  lib_stats::set_character_data("hat", 1);
  auto shop = open_shop();
  choose(*shop, "skins", 1);
  use_switch(*shop, false);
  // Fur and eyes can be exchanged but not taken off, so the switch has to jump back to on.
  EXPECT_TRUE(shop->price_button->use_switch->is_selected);
  EXPECT_EQ(rules::looks("color"), 1);
  EXPECT_TRUE(shop->remove_clothes_button->is_visible);
  choose(*shop, "hats", 1);
  use_switch(*shop, false);
  EXPECT_EQ(rules::looks("hat"), 0);
  EXPECT_EQ(shop->pet->current_clip().rfind("angry_", 0), 0u) << shop->pet->current_clip();
  // The hat was the only clothing worn, so nothing is left for the button to remove; the fur
  // colour does not count.
  EXPECT_FALSE(shop->remove_clothes_button->is_visible);
  // When the sulk ends the pet is put back into its setup pose: a bone scale neither clip keys
  // comes back from where it was left.
  const double sulk = shop->pet->char_state->current(0)->end_time();
  // 7 serves as a marker on every bone: any bone still at 7 afterwards was not put back.
  for (auto& bone : shop->pet->char_skeleton->bones()) bone.scale_y = 7;
  h->advance(sulk * 1000 + 200);
  EXPECT_EQ(shop->pet->current_clip(), "idle_normal_01");
  int left = 0;
  for (const auto& bone : shop->pet->char_skeleton->bones()) left += bone.scale_y == 7;
  EXPECT_EQ(left, 0) << "bones left as the sulk found them";
  // Taking the hat off must keep it chosen, or the switch would have nothing to put back on.
  use_switch(*shop, true);
  EXPECT_EQ(rules::looks("hat"), 1);
}

TEST_F(WardrobeTest, RemoveAllAndTheEyelashSwitchByName) {
  for (const auto& k : rules::clothing_keys()) lib_stats::set_character_data(k, 1);
  // The fur colour is not a clothing key, so it has to survive the removal.
  lib_stats::set_character_data("color", 2);
  auto shop = open_shop();
  h->advance(50);
  // Goes through a real tap on the screen, so the button must be visible and reachable under its
  // name, not merely handled.
  ASSERT_TRUE(tap_named("remove_clothes_button"));
  h->advance(50);
  for (const auto& k : rules::clothing_keys()) EXPECT_EQ(rules::looks(k), 0) << k;
  EXPECT_EQ(rules::looks("color"), 2);
  EXPECT_FALSE(shop->remove_clothes_button->is_visible);
  ASSERT_TRUE(tap_named("button_eyes"));
  h->advance(50);
  EXPECT_TRUE(shop->gender_button->is_visible);
  ASSERT_TRUE(tap_named("gender_button"));
  h->advance(50);
  EXPECT_EQ(rules::looks("eyelashes"), 1);
}

TEST_F(WardrobeTest, TheBoughtRentableItemLandsOnTheMiddleMannequin) {
  g->session["show_video"] = true;
  lib_stats::set_stats_data("coins", 1000, true);
  rentable("clothes", 3);
  auto shop = open_shop();
  page(*shop, "clothes");
  ASSERT_EQ(shown(*shop, 1), 3) << "the rentable item comes first";
  shop->on_item_touch(1);
  TapEvent buy;
  buy.target = {{"name", "buy_item_button"}};
  shop->on_price_touch(buy);
  EXPECT_TRUE(lib_stats::is_item_owned("wardrobe", "clothes", 3));
  // value_or(3) makes a missing rentable item fail as well: 3 is the item just bought, and a new
  // one must have been drawn.
  EXPECT_NE(rules::rentable_item("clothes").value_or(3), 3) << "a new rentable item";
  // Once bought, the shirt loses its first place and the list is sorted anew. The page then starts
  // one place before it, so it stands in the middle; only at position 1, with nothing before it,
  // does it stay on the first mannequin.
  EXPECT_EQ(shown(*shop, position(*shop, 3) == 1 ? 1 : 2), 3);
  EXPECT_EQ(shop->active_index.value_or(0), 3);
}

TEST_F(WardrobeTest, ARentPutsTheItemOnForTwelveHours) {
  g->session["show_video"] = true;
  ads->ready_videos = {"rent_clothes_video"};
  lib_stats::set_character_data("costume", 3);
  rentable("clothes", 6);
  auto shop = open_shop();
  page(*shop, "clothes");
  shop->on_item_touch(1);
  ASSERT_EQ(shop->active_index.value_or(0), 6);
  TapEvent rent;
  // The video flag, not the name, tells this touch from a purchase.
  rent.target = {{"name", "buy_item_button"}, {"is_video", true}};
  shop->on_price_touch(rent);
  EXPECT_EQ(ads->videos_shown, (std::vector<std::string>{"rent_clothes_video"}));
  h->advance(100);  // the stand-in answers with success
  EXPECT_TRUE(lib_stats::is_item_rented("wardrobe", "clothes", 6));
  EXPECT_EQ(rules::looks("clothes"), 6);
  EXPECT_EQ(rules::looks("costume"), 0);
  EXPECT_EQ(shop->active_index.value_or(0), 6);
  bool clock = false;
  // The rent changes the sorting, so the item may stand on any of the three mannequins.
  for (int k = 1; k <= 3; ++k) clock = clock || (shown(*shop, k) == 6 && icon(*shop, k) == "images/interface/ui_clock.png");
  EXPECT_TRUE(clock);
  // The clock moves by the full 12 hours, after which the rent is over although the item is still
  // worn.
  h->jump_device_clock(12 * 3600);
  EXPECT_FALSE(lib_stats::is_item_rented("wardrobe", "clothes", 6));
  EXPECT_EQ(rules::looks("clothes"), 6) << "the looks keep it until the player changes it";
}

TEST_F(WardrobeTest, ARentVideoEndingAfterTheShopClosedGrantsNothing) {
  g->session["show_video"] = true;
  // The video's result is held back until post_video, which lets the shop close in between.
  ads->hold_video_results = true;
  rentable("clothes", 6);
  auto shop = open_shop();
  page(*shop, "clothes");
  shop->on_item_touch(1);
  TapEvent rent;
  rent.target = {{"is_video", true}};
  shop->on_price_touch(rent);
  shop->destroy();
  EXPECT_TRUE(hud->video_callback.on_destroy_nil);
  // The video reports success, but the shop that asked for it is gone, so neither the rent nor the
  // looks may change.
  post_video(true);
  h->advance(50);
  EXPECT_FALSE(lib_stats::is_item_rented("wardrobe", "clothes", 6));
  EXPECT_EQ(rules::looks("clothes"), 0);
}

}  // namespace
}  // namespace game::home_lib_interface
