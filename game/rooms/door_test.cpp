// The room door: mirrored sides, opening and shutting itself, touches, and the house rooms' doors.
#include "game/rooms/door.hpp"

#include "engine/display/shapes.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::rooms::testing {
namespace {

// Doors get raw group pointers, so the fixture owns both groups for the whole test. They are made
// on first use and shared by all doors of that test.
class Doors : public RoomsTest {
 protected:
  inv::DoorPtr make(const std::string& kind, std::function<void(bool)> cb = nullptr) {
    if (!back) back = std::make_shared<engine::display::Group>();
    if (!front) front = std::make_shared<engine::display::Group>();
    return inv::new_door(Json{{"kind", kind}, {"x", 100}, {"y", 300}}, back.get(), front.get(), std::move(cb));
  }
  // Calls touch() directly, without hit testing, so it works whichever touch shape is active. The
  // ended phase must not toggle again: one press is one toggle.
  static void press(const inv::DoorPtr& d) {
    d->touch({0, engine::TouchPhase::began, 0, 0});
    d->touch({0, engine::TouchPhase::ended, 0, 0});
  }
  std::shared_ptr<engine::display::Group> back, front;
};

// Both doors use the same default variant, so their images can be compared directly: equal x
// offsets with opposite signs, and x_scale of opposite signs.
TEST_F(Doors, ARightDoorIsTheMirrorOfALeftOne) {
  auto left = make("left");
  auto right = make("right");
  EXPECT_EQ(left->side, 1);
  EXPECT_EQ(right->side, -1);
  auto lp = std::dynamic_pointer_cast<engine::display::Polygon>(left->items["touch_closed"]);
  auto rp = std::dynamic_pointer_cast<engine::display::Polygon>(right->items["touch_closed"]);
  ASSERT_TRUE(lp && rp);
  EXPECT_EQ(rp->x, 15);  // the box of (-25..55) is centred at 15
  EXPECT_EQ(lp->x, -15);
  EXPECT_EQ(lp->y, rp->y);
  EXPECT_EQ(left->items["touch_opened"]->x, 6);
  EXPECT_EQ(right->items["touch_opened"]->x, -6);
  EXPECT_EQ(right->items["touch_opened"]->width(), 108);
  EXPECT_EQ(right->items["touch_opened"]->height(), 235);
  EXPECT_LT(right->items["closed"]->x_scale, 0);
  EXPECT_GT(left->items["closed"]->x_scale, 0);
  EXPECT_EQ(right->items["closed"]->x, -left->items["closed"]->x);
  // The open leaf draws in the other group, at the door's place.
  EXPECT_EQ(left->layers["opened"]->parent(), front.get());
  EXPECT_EQ(left->layers["opened"]->x, 100);
  EXPECT_FALSE(left->layers["opened"]->is_visible);
}

TEST_F(Doors, OpeningForAWhileShutsItselfUnlessATouchShutsItFirst) {
  auto door = make("left");
  door->open(true, 1500);
  EXPECT_TRUE(door->opened);
  EXPECT_TRUE(door->layers["opened"]->is_visible);
  EXPECT_EQ(played("door_open"), 1);
  // Just past the 1500 ms delay, so the timer has fired once.
  h->advance(1600);
  EXPECT_FALSE(door->opened);
  EXPECT_EQ(played("door_close"), 1);

  std::vector<bool> calls;
  auto touched = make("right", [&](bool opened) { calls.push_back(opened); });
  // Opening from code does not call the callback, so the single false in calls comes from the
  // press.
  touched->open(true, 1500);
  press(touched);
  EXPECT_FALSE(touched->opened);
  EXPECT_EQ(calls, std::vector<bool>{false});
  // Runs well past the 1500 ms of the first opening. A timer left pending would raise the count to
  // 3, because a shut from the timer plays its sound even on a shut door.
  h->advance(2000);
  EXPECT_EQ(played("door_close"), 2);  // the touch's only: the pending close was cancelled
  EXPECT_TRUE(touched->items["touch_closed"]->is_hit_testable);
  EXPECT_FALSE(touched->items["touch_opened"]->is_hit_testable);
}

// Returning false is what lets a touch pass on to objects behind a disabled door.
TEST_F(Doors, ADisabledDoorLetsTheTouchThroughAndSetShutsItSilently) {
  auto door = make("left");
  door->enable(false);
  EXPECT_FALSE(door->touch({0, engine::TouchPhase::began, 0, 0}));
  EXPECT_FALSE(door->opened);
  door->enable(true);
  press(door);
  EXPECT_TRUE(door->opened);
  // set() shuts the open door with the silent flag, hence no "door_close", and ends by enabling
  // it.
  door->set(2);
  EXPECT_FALSE(door->opened);
  EXPECT_EQ(played("door_close"), 0);
  EXPECT_TRUE(door->enabled);
}

// The leaf is a child of front and not of the door, so it would stay on screen if destroy() did
// not take it back first.
TEST_F(Doors, DestroyingTheDoorTakesItsLeafAlong) {
  auto door = make("left");
  ASSERT_EQ(front->num_children(), 1u);
  door->destroy();
  EXPECT_EQ(front->num_children(), 0u);
}

// Checks the wiring made by build_home_room, not the door alone: the room's back layer holds the
// door and its front layer holds the open leaf.
TEST_F(Doors, AHouseRoomsDoorLeadsToTheNeighbourAndCountsForTheChallenge) {
  auto room = inv::new_room(inv::RoomParams{"kitchen", 970, std::nullopt, std::nullopt});
  build_home_room(*room, [](const std::string&) { return 1; });
  room->on_create();
  std::vector<std::string> pressed;
  // Replaces the room's own button handling, so the test records which button the door presses
  // instead of leaving the kitchen.
  room->press_button = [&](const Json& t) { pressed.push_back(t.value("name", "")); };
  auto challenges = record("daily_challenge");
  auto left = std::dynamic_pointer_cast<inv::Door>(room->items["door_left"]);
  auto right = std::dynamic_pointer_cast<inv::Door>(room->items["door_right"]);
  ASSERT_TRUE(left && right);
  EXPECT_EQ(left->parent(), room->layers["back"].get());
  EXPECT_EQ(left->layers["opened"]->parent(), room->layers["front"].get());
  EXPECT_EQ(left->name, "door_left");
  press(left);
  h->advance(150);
  EXPECT_EQ(pressed, std::vector<std::string>{"button_prev"});
  // The press sent two touch phases, yet one opening counts once.
  ASSERT_EQ(challenges->size(), 1u);
  EXPECT_EQ((*challenges)[0]["task"], "open_doors");
  EXPECT_EQ((*challenges)[0]["subtask"], "kitchen_doors");
}

}  // namespace
}  // namespace game::rooms::testing
