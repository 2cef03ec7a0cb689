// The fridge's bags, the clock's hands, the utensils' swing, the spice jars, the cooking boxes of
// the wall cupboards and the variant numbers read from a save.
#include "game/rooms/kitchen_props.hpp"

#include "game/rooms/rooms_test_support.hpp"

namespace game::rooms::testing {
namespace {

using engine::TouchEvent;
using engine::TouchPhase;

// Each test hangs its props under this one bare group, so no scene or room has to be built first.
class KitchenProps : public RoomsTest {
 protected:
  std::shared_ptr<engine::display::Group> root = std::make_shared<engine::display::Group>();
  // Counts the nodes drawn under the keys bag_1 to bag_9 and not the saved list, so a test can
  // check the two against each other.
  int bags(const inv::KitchenFridgePtr& f) const {
    int n = 0;
    for (int i = 1; i <= 9; ++i) n += f->items.count("bag_" + std::to_string(i));
    return n;
  }
};

TEST_F(KitchenProps, OneBagForEveryThreeUnitsUpToNineAndBagsStayPut) {
  auto f = inv::new_kitchen_fridge(Json{{"id", 1}}, root.get());
  struct Case {
    double units;
    int bags;
  };
  // The count is the units divided by 3, rounded up: 25 gives 8.33 and so 9 bags, while 30 would
  // give 10 and stops at 9.
  for (const Case& c : std::vector<Case>{{0, 0}, {1, 1}, {3, 1}, {25, 9}, {30, 9}}) {
    // Both the saved list and the drawn bags are cleared, because bags already placed are kept and
    // would carry over into the next case.
    lib_stats::set_game_data("fridge_bags", nullptr);
    for (int i = 1; i <= 9; ++i) f->destroy_item("bag_" + std::to_string(i));
    f->set_food_bag(c.units);
    EXPECT_EQ(bags(f), c.bags) << c.units;
    // The list has nine entries even for 0 units; an empty place is an entry too.
    EXPECT_EQ(lib_stats::get_game_data("fridge_bags")->size(), 9u);
  }
  // From 7 bags to 13 units: two go, five keep their places.
  lib_stats::set_game_data("fridge_bags", Json::array({1, 1, 1, 1, 1, 1, 1, 0, 0}));
  // The last case above left nine bags drawn; without them, the drawing has to follow the list
  // just saved.
  for (int i = 1; i <= 9; ++i) f->destroy_item("bag_" + std::to_string(i));
  // 21 units need 7 bags, which the list already has, so nothing moves. 13 units need 5, so two of
  // the seven are taken out.
  f->set_food_bag(21);
  f->set_food_bag(13);
  const Json after = *lib_stats::get_game_data("fridge_bags");
  int kept = 0;
  for (int i = 0; i < 9; ++i) kept += after[i] == 1;
  EXPECT_EQ(kept, 5);
  // Places 8 and 9 were empty and stay so: bags are taken away, not dealt out afresh.
  EXPECT_EQ(after[7], 0);
  EXPECT_EQ(after[8], 0);
  EXPECT_EQ(bags(f), 5);
  // A saved list of 8 entries is rebuilt from nothing.
  lib_stats::set_game_data("fridge_bags", Json::array({1, 1, 1, 1, 1, 1, 1, 1}));
  for (int i = 1; i <= 9; ++i) f->destroy_item("bag_" + std::to_string(i));
  f->set_food_bag(3);
  EXPECT_EQ(bags(f), 1);
  // The sticker hides while the lower door is open; variant 10 stands a little lower.
  auto bottom = f->items["drawer_bottom"];
  f->touch_part(TouchEvent{0, TouchPhase::began, 0, 0}, bottom);
  EXPECT_FALSE(f->items["note"]->is_visible);
  EXPECT_DOUBLE_EQ(f->y_scale, 0.98);
  f->set(10);
  EXPECT_DOUBLE_EQ(f->y_scale, 0.96);
  f->destroy();
}

TEST_F(KitchenProps, TheClockHandsFollowTheLocalTime) {
  // The hour hand counts the minutes: (15 - 12 + 45/60) * 30 = 112.5. The minute hand leaves out
  // the seconds, 45 * 6 = 270 and not 273, and the second hand is at 30 * 6 = 180.
  const auto a = inv::KitchenClock::hand_angles(15, 45, 30);
  EXPECT_DOUBLE_EQ(a[0], 112.5);
  EXPECT_DOUBLE_EQ(a[1], 270);
  EXPECT_DOUBLE_EQ(a[2], 180);
  auto c = inv::new_kitchen_clock(Json{{"id", 2}}, root.get());
  EXPECT_TRUE(c->items.count("pointer_h"));
  c->destroy();
}

TEST_F(KitchenProps, ASecondTouchDuringASwingDoesNothingAndABouncingJarSendsNothing) {
  int calls = 0;
  auto nosing = record("nosing");
  auto tools = inv::new_kitchen_tools(Json::object(), root.get(), [&] { ++calls; });
  const TouchEvent down{0, TouchPhase::began, 0, 0};
  tools->touch(down);
  // 200 ms in, the swing is still running, so the second touch must add neither a callback nor a
  // "nosing" event.
  h->advance(200);
  tools->touch(down);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(nosing->size(), 1u);
  EXPECT_EQ((*nosing)[0]["spawn_offset_y"], 30);
  h->advance(4500);
  EXPECT_FALSE(tools->is_swinging);
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(tools->items["tool_" + std::to_string(i)]->rotation, 0, 1e-9);
  tools->destroy();

  std::vector<TouchPhase> seen;
  auto challenge = record("daily_challenge");
  auto spices = inv::new_kitchen_spices(Json::object(), root.get(), [&](const TouchEvent& e) { seen.push_back(e.phase); });
  // The "nosing" recorder from the utensils is still listening and already holds one event, so the
  // jar's own event brings it to two.
  spices->touch_jar(2, down);
  h->advance(100);
  spices->touch_jar(2, down);  // still bouncing
  // The bounce swallows a second "began" but still lets "ended" through to the callback.
  spices->touch_jar(2, TouchEvent{0, TouchPhase::ended, 0, 0});
  EXPECT_EQ(seen, (std::vector<TouchPhase>{TouchPhase::began, TouchPhase::ended}));
  ASSERT_EQ(challenge->size(), 1u);
  EXPECT_EQ((*challenge)[0]["subtask"], "spice_2");
  h->advance(400);
  EXPECT_EQ(nosing->size(), 2u);  // at the top of the hop
  spices->destroy();
}

TEST_F(KitchenProps, ACupboardReusesItsBoxUntilItsVariantChanges) {
  auto d = inv::new_kitchen_upper_drawer(Json{{"id", 1}, {"food_id", "pie"}, {"variation", "left"}, {"shadow_offset", 14}}, root.get());
  d->set_food_box(true);
  auto box = d->items["food_box"];
  ASSERT_TRUE(box);
  EXPECT_EQ(box->props["food_id"], "pie");
  // The box is moved by hand so that the check after hiding shows that its place is reset.
  box->x = 50;
  d->set_food_box(false);
  EXPECT_FALSE(box->is_visible);
  EXPECT_EQ(box->x, 0);
  d->set_food_box(true);
  // Compares pointers: showing the box again must bring back the same node, not an equal new one.
  EXPECT_EQ(d->items["food_box"], box);
  d->set(2);
  EXPECT_FALSE(d->items.count("food_box"));
  d->destroy();
}

TEST_F(KitchenProps, AVariantThatIsNotAWholeNumberFromOneCountsAsOne) {
  struct Case {
    Json value;
    int id;
  };
  // 10.0 is stored as a float but has no fraction, so it counts as 10, while 2.5 falls back to 1.
  for (const Case& c : std::vector<Case>{{3, 3}, {10.0, 10}, {Json(), 1}, {0, 1}, {-2, 1}, {2.5, 1}, {"../x", 1}, {Json::array(), 1}})
    EXPECT_EQ(inv::safe_variant(c.value, "test"), c.id) << c.value.dump();
  EXPECT_EQ(lines_with("is not a whole number from 1"), 5);
}

}  // namespace
}  // namespace game::rooms::testing
