// Hidden prizes: hiding at home, finding by the exact part, trash instead of a prize, the
// jump to the floor, collecting, and laying found prizes out again after a restart.
#include "game/rooms/prizes.hpp"

#include <cmath>

#include "game/rooms/room_scene.hpp"
#include "game/rooms/rooms_test_support.hpp"
#include "game/state/items_def_food.hpp"

namespace game::rooms::testing {
namespace {

// Builds home rooms and posts nosing events by hand, then checks the saved tables and the room's
// items, so each test runs through the same event path as a touch in the game.
class Prizes : public RoomsTest {
 protected:
  inv::RoomPtr make(const std::string& name) {
    frame = std::make_shared<engine::display::Group>();
    // The frame's offset and the room's cancel out, so a point in the room has the same numbers on
    // the screen and the tests can compare positions directly.
    frame->x = 240;
    frame->y = 160;
    auto room = inv::new_room(inv::RoomParams{name, 970, std::nullopt, std::nullopt});
    build_home_room(*room, [](const std::string&) { return 1; });
    room->on_create();
    room->x = -240;
    room->y = -160;
    frame->insert(room);
    return room;
  }
  // Returns a copy, so a table held by a test does not change when the game writes a new one; a
  // key that is not stored gives null.
  static Json data(const std::string& key) {
    const Json* v = lib_stats::get_game_data(key);
    return v ? *v : Json();
  }
  // Posts straight to the bus without send_nosing, so the remembered prop does not match and the
  // room has to find it by item name.
  static void nose(const std::string& item, const std::string& part) {
    globals().rt->bus().post("nosing", Json{{"target", part}, {"item", item}, {"spawn_offset_x", 0}, {"spawn_offset_y", 0}});
  }
  // A whole prop counts as one spot and an object as one per part; a room left as {} adds nothing.
  static int spots(const Json& locations) {
    int n = 0;
    for (auto& [room, items] : locations.items())
      for (auto& [item, v] : items.items()) n += v.is_object() ? static_cast<int>(v.size()) : 1;
    return n;
  }
  // Keeps the latest room's parent alive; the next make replaces it.
  std::shared_ptr<engine::display::Group> frame;
};

TEST_F(Prizes, AtHomeOneSpotIsHiddenAndTheNextOnlyOnceFoundAndTheTimeoutPassed) {
  auto room = make("kitchen");
  // Making the room hides the first spot, as no time is stored yet and nothing is pending.
  const Json first = data("prize_locations");
  EXPECT_EQ(spots(first), 1);
  EXPECT_TRUE(data("hidden_item_time").is_number());
  // Pending: another room leaves it as it is.
  make("bedroom");
  EXPECT_EQ(data("prize_locations"), first);
  // Found, but too soon: nothing new.
  lib_stats::set_game_data("prize_locations", Json{{"kitchen", Json::object()}});
  make("bathroom");
  EXPECT_EQ(spots(data("prize_locations")), 0);
  // Lands exactly on the timeout of 180; the check uses >=, so the wait is over.
  h->jump_device_clock(180);
  make("bathroom");
  EXPECT_EQ(spots(data("prize_locations")), 1);
}

TEST_F(Prizes, PickingDrawsEverySpotOnceAndCapsTheCount) {
  // 40 is more than the 36 spots in the data, so the count is capped and each spot comes up once.
  const Json all = inv::pick_prize_locations(40, 40);
  EXPECT_EQ(spots(all), 36);
  EXPECT_EQ(all["livingroom"]["bookshelf"].size(), 5u);
  EXPECT_EQ(all["kitchen"]["oven"], true);
  EXPECT_EQ(spots(inv::pick_prize_locations(3, 3)), 3);
}

TEST_F(Prizes, OnlyTheExactPartFindsThePrize) {
  auto room = make("livingroom");
  lib_stats::set_game_data("last_trash_found", std::floor(h->device_clock().seconds()));  // never trash
  lib_stats::set_game_data("prize_locations", Json{{"livingroom", {{"bookshelf", {{"decor_3", true}}}}}});
  // One touch names the wrong part of the right prop, the other a prop that hides nothing. Neither
  // may create the found_prizes table.
  nose("bookshelf", "decor_2");
  nose("hifi", "");
  EXPECT_TRUE(data("found_prizes").is_null());
  nose("bookshelf", "decor_3");
  const Json found = data("found_prizes");
  ASSERT_TRUE(found.contains("found_prize_1"));
  EXPECT_EQ(found["found_prize_1"]["room"], "livingroom");
  // Character height 305, less the offset of 10, plus 10.
  EXPECT_EQ(found["found_prize_1"]["y"], 305);
  EXPECT_EQ(spots(data("prize_locations")), 0);
  ASSERT_TRUE(room->items.count("found_prize_1"));
  // The goodies layer is preferred to the front one when the room has both.
  EXPECT_EQ(room->items["found_prize_1"]->parent(), room->layers["goodies"].get());
  // A second touch of the cleared spot gives nothing more.
  nose("bookshelf", "decor_3");
  EXPECT_EQ(data("found_prizes").size(), 1u);
}

TEST_F(Prizes, AFindIsTrashOnlyOnceTheTrashTimeoutPassed) {
  auto room = make("kitchen");
  auto hide_and_find = [&] {
    lib_stats::set_game_data("prize_locations", Json{{"kitchen", {{"oven", true}}}});
    nose("oven", "");
  };
  // 100 seconds is short of the wait of 120 and the clock stands still in the loop, so none of the
  // 30 finds even rolls for trash.
  lib_stats::set_game_data("last_trash_found", std::floor(h->device_clock().seconds()) - 100);
  for (int i = 0; i < 30; ++i) hide_and_find();
  EXPECT_EQ(data("found_prizes").size(), 30u);
  EXPECT_EQ(room->trash_cnt, 0);
  // Long enough ago (or never): about one find in four turns into trash, which restarts the wait.
  int trash = 0;
  for (int i = 0; i < 40; ++i) {
    // Each round adds the full wait, so a roll takes place whether or not the round before gave
    // trash.
    h->jump_device_clock(120);
    const int before = room->trash_cnt;
    hide_and_find();
    trash += room->trash_cnt > before;
  }
  // A quarter of 40 finds is 10 on average; the bounds leave wide room for chance on both sides.
  EXPECT_GT(trash, 2);
  EXPECT_LT(trash, 25);
  EXPECT_TRUE(data("last_trash_found").is_number());
}

TEST_F(Prizes, APrizeJumpsOutLandsWithBouncesAndIsCollectedIntoThePantry) {
  auto room = make("kitchen");
  lib_stats::set_game_data("last_trash_found", std::floor(h->device_clock().seconds()));
  // A list with a single id makes the draw certain and must end up empty.
  lib_stats::set_game_data("prizes", Json::array({3}));
  lib_stats::set_game_data("prize_locations", Json{{"kitchen", {{"oven", true}}}});
  auto challenges = record("daily_challenge");
  nose("oven", "");
  EXPECT_TRUE(data("prizes").empty());
  auto prize = std::dynamic_pointer_cast<inv::FoundPrize>(room->items["found_prize_1"]);
  ASSERT_TRUE(prize);
  EXPECT_EQ(prize->prize["item_id"], 3);
  EXPECT_FALSE(prize->shadow->is_visible);
  EXPECT_EQ(played("present_find"), 1);
  // Not collectable in the air.
  room->collect_prize("found_prize_1");
  EXPECT_TRUE(data("found_prizes").contains("found_prize_1"));
  // Rise and fall together take 1500 ms, so the prize has landed by now and its shadow is back.
  h->advance(1600);
  EXPECT_TRUE(prize->shadow->is_visible);
  EXPECT_GE(played("present_fall"), 1);
  EXPECT_NEAR(prize->y, 305, 1e-6);
  const double before = lib_stats::get_food_qty(3);
  room->collect_prize("found_prize_1");
  // Falls back to 1 as collect_prize does when the row names no quantity.
  EXPECT_EQ(lib_stats::get_food_qty(3), before + items_def_food::get(3)->raw.value("qty", 1.0));
  EXPECT_FALSE(data("found_prizes").contains("found_prize_1"));
  EXPECT_EQ(played("present_pick"), 1);
  ASSERT_EQ(challenges->size(), 1u);
  EXPECT_EQ((*challenges)[0]["task"], "hidden_item_home");
  room->collect_prize("found_prize_1");  // a second touch pays nothing
  EXPECT_EQ(lib_stats::get_food_qty(3), before + items_def_food::get(3)->raw.value("qty", 1.0));
  // Longer than the flight of 300 ms, at whose end the item is destroyed.
  h->advance(400);
  EXPECT_FALSE(room->items.count("found_prize_1"));
}

TEST_F(Prizes, AListOfDisabledRowsStillGivesAPrizeWithAType) {
  int disabled = 0;
  for (const auto& row : items_def_food::all())
    if (row.disabled) disabled = row.id;
  auto room = make("kitchen");
  lib_stats::set_game_data("last_trash_found", std::floor(h->device_clock().seconds()));
  // Without a disabled row in the data, an unknown id takes its place: both leave the definition
  // null and lead to the draw from the whole food table.
  lib_stats::set_game_data("prizes", disabled ? Json::array({disabled}) : Json::array({9999}));
  lib_stats::set_game_data("prize_locations", Json{{"kitchen", {{"sink", true}}}});
  nose("sink", "");
  const Json found = data("found_prizes");
  ASSERT_TRUE(found.contains("found_prize_1"));
  const auto* row = items_def_food::get(found["found_prize_1"]["item_id"].get<int>());
  ASSERT_TRUE(row);
  EXPECT_FALSE(row->disabled);
  EXPECT_TRUE(row->type.has_value());
}

TEST_F(Prizes, FoundPrizesAreRenumberedAndLaidOutAgainInTheirOwnRoom) {
  // Two of the four entries are unusable: 99999 has no food row and "far" is no number. Of the
  // others, 7 comes before 12 by number, so the kitchen's becomes 1 and the bedroom's 2.
  lib_stats::set_game_data("found_prizes",
                           Json{{"found_prize_7", {{"item_id", 3}, {"x", 100}, {"y", 305}, {"room", "kitchen"}}},
                                {"found_prize_12", {{"item_id", 4}, {"x", 200}, {"y", 305}, {"room", "bedroom"}}},
                                {"found_prize_9", {{"item_id", 99999}, {"x", 1}, {"y", 1}, {"room", "kitchen"}}},
                                {"found_prize_10", {{"item_id", 3}, {"x", "far"}, {"y", 305}, {"room", "kitchen"}}}});
  auto room = make("kitchen");
  const Json found = data("found_prizes");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found["found_prize_1"]["room"], "kitchen");
  EXPECT_EQ(found["found_prize_2"]["room"], "bedroom");
  EXPECT_EQ(room->found_prizes_cnt, 2);
  ASSERT_TRUE(room->items.count("found_prize_1"));
  // The bedroom's prize keeps its entry and number but gets no object in the kitchen.
  EXPECT_FALSE(room->items.count("found_prize_2"));
  EXPECT_EQ(room->items["found_prize_1"]->x, 100);
  EXPECT_EQ(lines_with("skipping stored prize"), 2);
  // Ready at once: a touch collects it.
  room->collect_prize("found_prize_1");
  // The bedroom's entry is the one that remains.
  EXPECT_EQ(data("found_prizes").size(), 1u);
}

}  // namespace
}  // namespace game::rooms::testing
