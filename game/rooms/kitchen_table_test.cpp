// The food table: what it offers and how the carousel turns, feeding by tap and by drag, the
// refusals, the oven beside it, and the food offered for a video. Also the recycle bin.
#include "game/rooms/kitchen_table.hpp"

#include "engine/display/sprite.hpp"
#include "engine/display/stage.hpp"
#include "game/character/lib_character.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"
#include "game/rooms/kitchen_oven.hpp"
#include "game/rooms/kitchen_rv_item.hpp"
#include "game/rooms/rooms_test_support.hpp"
#include "game/rooms/trash.hpp"
#include "game/state/items_def_food.hpp"

namespace game::rooms::testing {
namespace {

using engine::TouchEvent;
using engine::TouchPhase;

// Food ids of the shipped table used below.
constexpr int kSleepPotion = 1, kSmallPotion = 5, kBigPotion = 3, kDiseasePotion = 11, kCroissant = 14, kToast = 15, kCereal = 16, kSausage = 17;

// Fixture that drives a real table through its own touch handlers. A test sets up the stock first,
// then calls make(), then seat() if a pet is needed, then show(). Ids that the table reports back
// land in `eaten` and `baked` in the order of the callbacks.
class FoodTable : public RoomsTest {
 protected:
  // Stock is taken down by adding the negative of what is there, so a food the game starts with
  // cannot turn up as an extra entry and shift the slots.
  void SetUp() override {
    RoomsTest::SetUp();
    root = std::make_shared<engine::display::Group>();
    // Nothing owned at first.
    for (const auto& d : items_def_food::all())
      if (lib_stats::get_food_qty(d.id) > 0) lib_stats::inc_food_qty(d.id, -lib_stats::get_food_qty(d.id), true);
  }
  // A test may have dropped the table already or never seated a pet, hence the null checks. The
  // table goes first because its char_obj still points at the pet.
  void TearDown() override {
    if (table) table->destroy();
    if (pet) pet->destroy();
    RoomsTest::TearDown();
  }
  void own(int id, int qty) { lib_stats::inc_food_qty(id, qty, true); }
  // Videos are on and the food table's video is ready.
  void video_ready() {
    // Call this before make(), as the tests that use it do, so the table is built with the ads
    // facade already in place.
    g->session["show_video"] = true;
    auto ads = std::make_shared<lib_ads_v2::Facade>();
    ads->ready_videos = {"shop_food_video"};
    g->lib_ads = ads;
  }
  // `extra` is merged over the default parameters, so a key given there wins over kind, x or y.
  // The previous table is not destroyed here, only its pointer is replaced. A test that makes a
  // second table therefore destroys the first one itself.
  inv::KitchenTablePtr make(const std::string& kind = "kitchen", std::shared_ptr<inv::KitchenOven> oven = nullptr,
                            Json extra = Json::object()) {
    Json p = {{"kind", kind}, {"x", 100}, {"y", 100}};
    p.update(extra);
    inv::KitchenTableCallbacks cb;
    cb.eat_callback = [this](int id) { eaten.push_back(id); };
    cb.oven_callback = [this](int id) { baked.push_back(id); };
    table = inv::new_kitchen_table(p, root.get(), cb, oven);
    return table;
  }
  // Needs the table to exist, since it writes table->char_obj. Without a seated pet there is
  // nobody at the mouth point to feed.
  void seat() {
    lib_character::Options o;
    pet = lib_character::new_character(o);
    pet->current_state = "table";
    table->char_obj = pet;
  }
  // Slots are numbered from 1. An empty slot has no node and is left out, so the result can be
  // shorter than three: two entries give two ids.
  std::vector<int> shown_ids() const {
    std::vector<int> out;
    for (int n = 1; n <= 3; ++n)
      if (table->slots[n].node) out.push_back(table->slots[n].item_id);
    return out;
  }
  // A touch on slot `slot`'s item from its place to the content point (x, y).
  void drag_item(int slot, double x, double y) {
    // The node's x and y are in its parent's space while touches are in content units, so the
    // place goes through the parent.
    double sx = 0, sy = 0;
    auto n = table->slots[slot].node;
    n->parent()->local_to_content(n->x, n->y, sx, sy);
    // The handler is called directly, without hit testing. The last two fields repeat the start
    // point in each event, so the table can measure how far the finger has travelled.
    table->item_move(slot, TouchEvent{0, TouchPhase::began, sx, sy, sx, sy});
    table->item_move(slot, TouchEvent{0, TouchPhase::moved, x, y, sx, sy});
    table->item_move(slot, TouchEvent{0, TouchPhase::ended, x, y, sx, sy});
    // The clock has to run for the item's way back, or a test would read its x while it is still
    // moving.
    h->advance(400);
  }
  // There is no moved event: the travel shows only in the end point. With travel 5 the touch ends
  // at sx + 5, which still counts as a tap, while 6 does not.
  void tap_item(int slot, double travel = 0) {
    double sx = 0, sy = 0;
    auto n = table->slots[slot].node;
    n->parent()->local_to_content(n->x, n->y, sx, sy);
    table->item_move(slot, TouchEvent{0, TouchPhase::began, sx, sy, sx, sy});
    table->item_move(slot, TouchEvent{0, TouchPhase::ended, sx + travel, sy, sx, sy});
    h->advance(400);
  }
  // The mouth point (20, 35) of the table at (100, 100), in content units.
  static constexpr double kMouthX = 120, kMouthY = 135;

  std::shared_ptr<engine::display::Group> root;
  inv::KitchenTablePtr table;
  lib_character::CharacterPtr pet;
  std::vector<int> eaten, baked;
};

// The stock is added as 17, 14, 3, 1, neither sorted nor grouped by kind, so the expected order
// can come only from the table. The kitchen keeps 14 and 17, the bathroom keeps the potions 1 and
// 3.
TEST_F(FoodTable, OffersOwnedFoodOfItsKindInDefinitionOrder) {
  own(kSausage, 2);
  own(kCroissant, 1);
  own(kBigPotion, 4);
  own(kSleepPotion, 1);
  make("kitchen");
  table->show(true, nullptr, true);
  ASSERT_EQ(table->food_table.size(), 2u);
  EXPECT_EQ(table->food_table[0], (inv::TableEntry{kCroissant, 1, false}));
  EXPECT_EQ(table->food_table[1], (inv::TableEntry{kSausage, 2, false}));
  // Two entries: slots 1 and 2, no arrows.
  EXPECT_EQ(shown_ids(), (std::vector<int>{kCroissant, kSausage}));
  EXPECT_FALSE(table->items["arrow_left"]->is_visible);
  EXPECT_FALSE(table->items["tag_group_3"]->is_visible);
  // Destroyed by hand because make() overwrites the pointer and the first table would stay in
  // root.
  table->destroy();
  make("bathroom");
  table->show(true, nullptr, true);
  ASSERT_EQ(table->food_table.size(), 2u);
  EXPECT_EQ(table->food_table[0].index, kSleepPotion);
  EXPECT_EQ(table->food_table[1].index, kBigPotion);
  EXPECT_FALSE(table->allow_rv_item);
}

// Four entries for three slots make the arrows appear. One step left from entry 1 wraps to 4, so
// the slots show entries 4, 1 and 2. One step right from 4 wraps back to 1. The badge is capped at
// 99 although 150 are owned.
TEST_F(FoodTable, TheCarouselWrapsAtBothEndsAndTheBadgeStopsAt99) {
  own(kCroissant, 150);
  own(kToast, 1);
  own(kCereal, 1);
  own(kSausage, 1);
  make();
  table->show(true, nullptr, true);
  EXPECT_TRUE(table->items["arrow_right"]->is_visible);
  EXPECT_EQ(shown_ids(), (std::vector<int>{kCroissant, kToast, kCereal}));
  auto badge = std::dynamic_pointer_cast<engine::display::Text>(table->items["qty_number_1"]);
  EXPECT_EQ(badge->text, "99");
  // An arrow acts on the ended phase alone, with no began event before it.
  const TouchEvent up{0, TouchPhase::ended, 0, 0};
  table->arrow_touch("left", up);
  EXPECT_EQ(table->last_index, 4);
  EXPECT_EQ(shown_ids(), (std::vector<int>{kSausage, kCroissant, kToast}));
  table->arrow_touch("right", up);
  EXPECT_EQ(table->last_index, 1);
}

TEST_F(FoodTable, ATapFeedsTheSeatedPetWithTheEventsInOrderAndAMoveOfMoreThan5IsADrag) {
  own(kCroissant, 2);
  make();
  seat();
  table->show(true, nullptr, true);
  // Recording starts after show(), so the first entries checked below are those of the tap.
  auto stats = record("stats_update");
  auto challenge = record("daily_challenge");
  tap_item(1, 5);  // 5 units is still a tap
  ASSERT_EQ(eaten, std::vector<int>{kCroissant});
  EXPECT_EQ(lib_stats::get_food_qty(kCroissant), 1);
  std::vector<std::string> actions;
  for (const auto& e : *stats) actions.push_back(e.value("action", ""));
  // Only the first two actions are pinned down. Further stats events may follow them.
  ASSERT_GE(actions.size(), 2u);
  EXPECT_EQ(actions[0], "open_mouth");
  EXPECT_EQ(actions[1], "eat");
  EXPECT_EQ((*stats)[1]["effects"].back(), (Json{{"name", "wc"}, {"value", 1}}));
  ASSERT_EQ(challenge->size(), 1u);
  EXPECT_EQ((*challenge)[0]["task"], "croissant_eat");
  EXPECT_EQ(played("suck_food"), 1);
  // Six units away from the mouth is a drag that ends off the mouth: back to the slot.
  tap_item(1, 6);
  EXPECT_EQ(eaten.size(), 1u);
  // -75 is the resting x of slot 1, so this shows that the item came back and not merely that
  // nothing was eaten.
  EXPECT_EQ(table->slots[1].node->x, -75);
  // The last unit of the only entry: the carousel starts at entry 1 of an empty list.
  drag_item(1, kMouthX, kMouthY);
  EXPECT_EQ(eaten.size(), 2u);
  EXPECT_TRUE(table->food_table.empty());
  EXPECT_FALSE(table->slots[1].node);
}

// Each round owns one potion and feeds it, which empties the stock again. That is why slot 1 holds
// the right potion in the next round.
TEST_F(FoodTable, PotionsSendTheirOwnActionsAndADiseasePotionMakesThePetSick) {
  struct Case {
    int id;
    std::vector<std::string> actions;  // after "open_mouth"
  };
  const std::vector<Case> cases = {{kBigPotion, {"eat_potion_good"}}, {kSmallPotion, {"eat_potion_bad"}},
                                   {kDiseasePotion, {"eat_potion_bad", "get_sick"}}};
  for (const auto& c : cases) {
    own(c.id, 1);
    make("bathroom", nullptr, {{"table_top_y", 85}, {"items_scale", 1}});
    seat();
    table->show(true, nullptr, true);
    auto stats = record("stats_update");
    drag_item(1, kMouthX, kMouthY);
    std::vector<std::string> got;
    // rfind with position 0 is a prefix test: "eat_potion_bad" passes, while "open_mouth" is
    // dropped, as are unrelated stats events.
    for (const auto& e : *stats)
      if (e.value("action", "").rfind("eat_potion", 0) == 0 || e.value("action", "") == "get_sick") got.push_back(e.value("action", ""));
    EXPECT_EQ(got, c.actions) << c.id;
    const bool disease = c.id == kDiseasePotion;
    for (const auto& e : *stats) {
      // A potion's eating event carries its effects, except for the disease potion, whose event
      // has none and is followed by get_sick.
      if (e.value("action", "") == c.actions[0]) { EXPECT_EQ(e.contains("effects"), !disease) << c.id; }
      if (e.value("action", "") == "get_sick") { EXPECT_EQ(e["log_event"], true); }
    }
    EXPECT_EQ(eaten.back(), c.id);
    table->destroy();
    // With the pointer cleared, TearDown skips the table that this loop has already destroyed.
    table.reset();
    pet->destroy();
  }
}

TEST_F(FoodTable, ASickPetRefusesFoodThroughTheGateAndTheItemReturns) {
  own(kCroissant, 1);
  make();
  seat();
  lib_stats::set_game_data("sick", Json{{"name", "belly"}});
  // Checks the premise first: if the sickness did not register as a health priority, the refusal
  // below would prove nothing.
  ASSERT_TRUE(lib_stats::health_priority().is_object());
  table->show(true, nullptr, true);
  auto stats = record("stats_update");
  tap_item(1);
  EXPECT_TRUE(eaten.empty());
  EXPECT_EQ(lib_stats::get_food_qty(kCroissant), 1);
  EXPECT_EQ(table->slots[1].node->x, -75);
  // The speech may come at any position among the events, so the whole record is searched.
  bool hospital = false;
  for (const auto& e : *stats) hospital = hospital || e.value("speech", "") == "hospital";
  EXPECT_TRUE(hospital);
}

// The cases build on each other and must run in this order. The first starts with nothing owned.
// The second owns each non-potion but toast, which leaves toast as the only one out of stock. The
// third adds toast, so the choice falls back to food that is in stock.
TEST_F(FoodTable, SelectRewardPrefersLockedThenNoStockAndSkipsOutsideAndCheapFood) {
  // Level 1: foods locked above level 1 and not owned are "locked".
  lib_stats::set_stats_data("level", 1);
  struct Case {
    std::string name;
    std::function<void()> setup;
    std::function<bool(int id)> expect;
  };
  auto def = [](int id) { return items_def_food::get(id); };
  std::vector<Case> cases = {
      {"locked", [] {}, [&](int id) { return def(id)->locked > 1 && !def(id)->is_potion; }},
      {"no stock when every food is owned but one",
       [&] {
         for (const auto& d : items_def_food::all())
           if (!d.is_potion && d.id != kToast) own(d.id, 1);
       },
       [](int id) { return id == kToast; }},
      {"all when everything is in stock",
       [&] {
         own(kToast, 1);
       },
       [&](int id) { return !def(id)->is_potion && !def(id)->is_outside && def(id)->price >= 5; }},
  };
  make();
  for (const auto& c : cases) {
    c.setup();
    // The pick can differ from call to call, so one draw could pass by luck. Twenty draws check
    // the rule on a wider sample.
    for (int i = 0; i < 20; ++i) {
      auto id = table->select_reward();
      ASSERT_TRUE(id) << c.name;
      EXPECT_TRUE(c.expect(*id)) << c.name << " " << *id;
      EXPECT_FALSE(def(*id)->is_outside);
      EXPECT_GE(def(*id)->price, 5);
    }
  }
}

TEST_F(FoodTable, AVideoBoxComesIntoSlot1AndARewardWithoutDefinitionGivesNothing) {
  own(kCroissant, 1);
  video_ready();
  make();
  table->show(true, nullptr, true);
  // Showing the table does not bring the box at once: slot 1 still holds food until the clock has
  // run.
  EXPECT_FALSE(std::dynamic_pointer_cast<inv::RvItem>(table->slots[1].node));
  h->advance(1100);
  auto box = std::dynamic_pointer_cast<inv::RvItem>(table->slots[1].node);
  ASSERT_TRUE(box);
  // The box pushes the food along instead of replacing it, so the croissant moves from slot 1 to
  // slot 2.
  EXPECT_EQ(table->slots[2].item_id, kCroissant);
  // Taps while it opens do nothing.
  const TouchEvent down{0, TouchPhase::began, 0, 0};
  // The touch is still reported as handled while the box is disabled.
  EXPECT_TRUE(box->touch(down));
  EXPECT_FALSE(box->is_enabled);
  h->advance(1000);
  EXPECT_TRUE(box->is_enabled);
  // No food has id 999. The table logs one error and leaves the box standing in its slot.
  table->rewarded_item_id = 999;
  table->give_reward(1, 1);
  EXPECT_EQ(lines_with("ERROR: no item found"), 1);
  EXPECT_EQ(table->slots[1].node, box);
  // A real reward: one unit in slot 1.
  table->rewarded_item_id = kToast;
  table->give_reward(1, 1);
  EXPECT_EQ(lib_stats::get_food_qty(kToast), 1);
  EXPECT_EQ(table->slots[1].item_id, kToast);
  // Two rewards were attempted but the count is 1, so the one without a definition was not
  // counted.
  EXPECT_EQ(g->session["shown_videos"], 1);
}

TEST_F(FoodTable, TheVideoBoxOpensAndClosesItsLidFromItsSheet) {
  own(kCroissant, 1);
  video_ready();
  // The sprites advance on a stage.
  auto stage = std::make_shared<engine::display::Stage>();
  stage->attach(h->rt());
  stage->insert(root);
  make();
  table->show(true, nullptr, true);
  h->advance(1100);
  auto box = std::dynamic_pointer_cast<inv::RvItem>(table->slots[1].node);
  ASSERT_TRUE(box);
  auto lid = std::dynamic_pointer_cast<engine::display::Sprite>(box->items["box"]);
  ASSERT_TRUE(lid) << "the box is a sprite of its sheet";
  EXPECT_EQ(lid->sequence_name(), "open");
  h->advance(1000);
  EXPECT_TRUE(box->is_enabled);
  EXPECT_EQ(lid->sheet_frame(), 12) << "open: the last frame of the sheet";
  // Closing plays a sequence of its own, which ends on frame 1, where opening ended on frame 12.
  box->open(false);
  h->advance(1000);
  EXPECT_EQ(lid->sequence_name(), "close");
  EXPECT_EQ(lid->sheet_frame(), 1) << "closed: back on the first frame";
  table->destroy();
  // The table goes before the stage is detached, and the cleared pointer keeps TearDown from
  // destroying it again.
  table.reset();
  stage->detach();
}

// ---- the oven beside the table ----

class KitchenOvenTest : public FoodTable {
 protected:
  inv::KitchenOvenPtr oven;
  void make_oven() {
    oven = inv::new_kitchen_oven(Json{{"id", 1}, {"x", 100}, {"y", 300}}, root.get());
  }
  // The oven is removed before the table that was given a pointer to it.
  void TearDown() override {
    if (oven) oven->destroy();
    FoodTable::TearDown();
  }
};

// Five steps of 500 ms make 2500 ms. At 2450 the dish is not done, and at 2550 it is, with the
// timer at 5.
TEST_F(KitchenOvenTest, CookingTakesStepsTimes500MsAndSteamsOncePerDish) {
  make_oven();
  auto challenge = record("daily_challenge");
  oven->add_food(kCroissant);
  bool done = false;
  oven->cook(true, [&] { done = true; });
  EXPECT_FALSE(oven->check_opened());
  oven->open(true);  // ignored while cooking
  EXPECT_FALSE(oven->check_opened());
  h->advance(2450);
  EXPECT_FALSE(done);
  h->advance(100);
  EXPECT_TRUE(done);
  EXPECT_EQ(challenge->size(), 1u);
  EXPECT_EQ(oven->timer_progress(), 5);
  EXPECT_TRUE(oven->items["green_on"]->is_visible);
  // Opened twice for the same dish, yet the steam sound is counted once.
  oven->open(true);
  oven->open(false);
  oven->open(true);
  EXPECT_EQ(played("owen_steam"), 1);
  // Across a restart the flag holds.
  oven->destroy();
  // The new oven has the same id, 1, and the dish is put back with the second argument true. The
  // sound count stays at 1, so the steam is remembered outside the oven object.
  make_oven();
  oven->add_food(kCroissant, true);
  oven->open(true);
  EXPECT_EQ(played("owen_steam"), 1);
  // Adding no food empties the oven, which also turns both lights off and resets the timer.
  oven->add_food(std::nullopt);
  EXPECT_FALSE(oven->items["green_on"]->is_visible);
  EXPECT_FALSE(oven->items["red_on"]->is_visible);
  EXPECT_EQ(oven->timer_progress(), 0);
}

TEST_F(KitchenOvenTest, FoodDroppedOnTheOvenGoesInUnlessItCooks) {
  own(kCroissant, 3);
  make_oven();
  make("kitchen", oven);
  table->show(true, nullptr, true);
  double ox = 0, oy = 0;
  // The drop point is given in the oven's own space, 30 units above its origin, and converted
  // because drag_item wants content units.
  oven->local_to_content(0, -30, ox, oy);
  oven->cook(true);
  drag_item(1, ox, oy);
  EXPECT_TRUE(baked.empty());
  EXPECT_EQ(lib_stats::get_food_qty(kCroissant), 3);
  // Together with the 400 ms inside drag_item this outlasts the 2500 ms of cooking, so the second
  // drop finds the oven free.
  h->advance(3000);
  drag_item(1, ox, oy);
  EXPECT_EQ(baked, std::vector<int>{kCroissant});
  EXPECT_EQ(lib_stats::get_food_qty(kCroissant), 2);
}

// ---- the recycle bin ----

using RecycleBinTest = RoomsTest;

// A hidden bin waits 80 units lower, at 380 for a y of 300. Hiding a hidden bin still reports
// false to the callback, while showing a shown one reports nothing, so the calls are false and
// true.
TEST_F(RecycleBinTest, ShowsElasticallyOnceAndKeepsItsPiecesWhenDestroyed) {
  auto root = std::make_shared<engine::display::Group>();
  std::vector<bool> calls;
  auto bin = inv::new_recycle_bin(Json{{"x", 150}, {"y", 300}, {"hideable", true}}, root.get(), [&](bool on) { calls.push_back(on); });
  EXPECT_FALSE(bin->is_visible);
  EXPECT_EQ(bin->y, 380);
  bin->show(false);  // hidden already
  bin->show(true);
  EXPECT_TRUE(bin->is_visible);
  bin->show(true);  // shown already: nothing new
  h->advance(1300);
  EXPECT_EQ(bin->y, 300);
  EXPECT_EQ(calls, (std::vector<bool>{false, true}));
  EXPECT_EQ(played("trash_show"), 1);
  auto piece = std::make_shared<engine::display::Group>();
  piece->name = "trash_1";
  bin->layers["trash"]->insert(piece);
  // Destroying the bin hands the piece in its trash layer over to root. Once the bin itself is
  // removed, the piece is the only child left.
  bin->destroy();
  bin->remove_self();
  ASSERT_EQ(root->children().size(), 1u);
  EXPECT_EQ(root->children()[0], piece);
}

}  // namespace
}  // namespace game::rooms::testing
