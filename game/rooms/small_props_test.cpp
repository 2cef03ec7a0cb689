// The small props: hopping ornaments, the TV's release, switches and the lamp, the clock, the
// shelf's books, the shopping bag and the oven timer.
#include "game/rooms/small_props.hpp"

#include "game/interface/home_lib_interface.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::rooms::testing {
namespace {

engine::TouchEvent touch_at(engine::TouchPhase phase, double x = 0, double y = 0) { return {0, phase, x, y, x, y}; }
const auto began = engine::TouchPhase::began;
const auto ended = engine::TouchPhase::ended;

// Takes the place of the main interface and records the button presses that reach it, so a test
// can see what the bag asked for.
class ShopHud : public home_lib_interface::Interface {
 public:
  bool _button_handler(const Json& target) override {
    presses.push_back(target);
    return true;
  }
  std::vector<Json> presses;
};

class SmallProps : public RoomsTest {};

TEST_F(SmallProps, AHoppingOrnamentIgnoresTouchesAndAVariantChangeKeepsTheOrnaments) {
  auto nosing = record("nosing");
  int decor_calls = 0;
  auto shelf = inv::new_livingroom_bookshelf(Json{{"id", 1}}, nullptr, {},
                                             [&](const engine::TouchEvent&) { ++decor_calls; });
  // The `nosing` event is expected to give this idx as its item.
  shelf->idx = "bookshelf";
  ASSERT_TRUE(shelf->items.count("camera"));
  auto duck = shelf->items["decor_4"];
  const double rest = duck->y;
  EXPECT_TRUE(shelf->touch_decor(duck, touch_at(began)));
  EXPECT_TRUE(shelf->touch_decor(duck, touch_at(began)));  // still hopping
  EXPECT_EQ(decor_calls, 1);
  ASSERT_EQ(nosing->size(), 1u);
  EXPECT_EQ((*nosing)[0]["target"], "decor_4");
  EXPECT_EQ((*nosing)[0]["item"], "bookshelf");
  // The rise takes 100 ms, so at 120 ms the duck is 20 ms into its fall and still above its rest.
  h->advance(120);
  EXPECT_LT(duck->y, rest);
  // 420 ms in total, past the 350 ms of the whole hop, so the key is free and the next touch
  // counts.
  h->advance(300);
  EXPECT_DOUBLE_EQ(duck->y, rest);
  EXPECT_TRUE(shelf->touch_decor(duck, touch_at(began)));
  EXPECT_EQ(decor_calls, 2);

  shelf->set(2);
  for (const char* key : {"decor_1", "decor_3", "decor_4", "camera"}) {
    ASSERT_TRUE(shelf->items.count(key)) << key;
    EXPECT_EQ(shelf->items[key]->parent(), shelf->layers["front"].get()) << key;
  }
  shelf->enable(false);
  // Lets the second hop finish, so the duck is at rest when the disabled shelf is touched.
  h->advance(500);
  EXPECT_FALSE(shelf->touch_decor(duck, touch_at(began)));  // a disabled shelf lets it through
  EXPECT_EQ(decor_calls, 2);
}

TEST_F(SmallProps, TheTvCallsOnlyForAReleaseOnItsScreen) {
  int calls = 0;
  auto root = std::make_shared<engine::display::Group>();
  auto tv = inv::new_livingroom_tv(Json{{"x", 200}, {"y", 100}}, root.get(), [&] { ++calls; });
  EXPECT_TRUE(tv->switched_on);
  EXPECT_TRUE(tv->items["screen_on"]->is_visible);
  tv->touch(touch_at(began, 200, 100));
  // The release is 200 units to the right of the TV's place, outside its bounds, while the later
  // one at 210, 110 is within them.
  tv->touch(touch_at(ended, 400, 100));  // slid off
  EXPECT_EQ(calls, 0);
  tv->touch(touch_at(began, 200, 100));
  tv->touch(touch_at(ended, 210, 110));
  EXPECT_EQ(calls, 1);
  tv->switch_on(false);
  EXPECT_FALSE(tv->items["screen_on"]->is_visible);
  EXPECT_TRUE(tv->items["screen_off"]->is_visible);
}

TEST_F(SmallProps, SwitchesAndTheLampReportEveryChangeWithTheSilentFlag) {
  std::vector<bool> reports;
  auto sw = inv::new_light_switch(Json{{"kind", "left"}}, nullptr, [&](bool silent) { reports.push_back(silent); });
  EXPECT_FALSE(sw->switched_on.has_value());
  ASSERT_TRUE(sw->items.count("touch"));
  EXPECT_EQ(sw->items["touch"]->width(), 30);
  sw->switch_on(false, true);
  EXPECT_FALSE(sw->items["on"]->is_visible);
  EXPECT_TRUE(sw->items["off"]->is_visible);
  rooms::clear_played();
  EXPECT_TRUE(sw->touch(touch_at(began)));
  EXPECT_TRUE(*sw->switched_on);
  EXPECT_TRUE(sw->items["on"]->is_visible);
  // The list holds the silent flags and not the states: true from the owner's quiet call, false
  // from the touch.
  EXPECT_EQ(reports, (std::vector<bool>{true, false}));
  EXPECT_EQ(played("light_switch"), 1);
  sw->touch(touch_at(began));
  EXPECT_EQ(played("light_switch_off"), 1);
  sw->enable(false);
  EXPECT_FALSE(sw->touch(touch_at(began)));

  int lamp_reports = 0;
  auto lamp = inv::new_bedroom_lamp(Json{{"id", 2}}, nullptr, [&](bool) { ++lamp_reports; });
  ASSERT_TRUE(lamp->items.count("bulb"));
  EXPECT_FALSE(lamp->items["bulb"]->is_visible);
  lamp->touch(touch_at(began));
  EXPECT_TRUE(lamp->switched_on);
  EXPECT_TRUE(lamp->items["bulb"]->is_visible);
  lamp->set(3);  // the rebuilt bulb keeps the state
  EXPECT_TRUE(lamp->items["bulb"]->is_visible);
  // One report from the touch; changing the variant rebuilds the bulb without calling the owner.
  EXPECT_EQ(lamp_reports, 1);
}

TEST_F(SmallProps, AShelfWithoutBooksOffersNothingToTouch) {
  auto nosing = record("nosing");
  int calls = 0;
  auto shelf = inv::new_bedroom_shelf(Json{{"id", 1}}, nullptr, [&](const engine::TouchEvent&) { ++calls; });
  ASSERT_TRUE(shelf->groups.count("books"));
  EXPECT_TRUE(shelf->groups["books"]->has_touch_listeners());
  shelf->touch(touch_at(began));
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(nosing->size(), 1u);
  EXPECT_EQ((*nosing)[0]["target"], "books");
  shelf->set(2);  // no books
  EXPECT_FALSE(shelf->groups.count("books"));
  // Calls the handler directly, past the listeners, so this checks that touch() itself notices the
  // missing books.
  shelf->touch(touch_at(began));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(nosing->size(), 1u);
}

TEST_F(SmallProps, TheBagSquashesOnceAndKeepsItsColourForTheRun) {
  auto hud = std::make_shared<ShopHud>();
  home_lib_interface::main_interface() = hud;
  auto bag = inv::new_bedroom_bag(Json::object());
  const int colour = bag->params["colour"];
  EXPECT_TRUE(colour == 1 || colour == 3 || colour == 5 || colour == 7);
  bag->touch(touch_at(began));
  // The first two steps last 150 + 125 = 275 ms, so at 300 ms the third is running and the next
  // touch has to be ignored.
  h->advance(300);
  bag->touch(touch_at(began));  // still squashing
  // 700 ms in total, more than the 615 ms of the squash, so the single press has arrived.
  h->advance(400);
  ASSERT_EQ(hud->presses.size(), 1u);
  EXPECT_EQ(hud->presses[0]["name"], "button_buy");
  EXPECT_EQ(hud->presses[0]["which"], "clothes");
  EXPECT_FALSE(bag->held);
  EXPECT_DOUBLE_EQ(bag->items["bag"]->y_scale, 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(inv::new_bedroom_bag(Json::object())->params["colour"], colour);
  // The interface is shared beyond this test, so it is cleared to keep the recorder out of later
  // ones.
  home_lib_interface::main_interface().reset();
}

TEST_F(SmallProps, TheOvenTimerShowsAStepPerIntervalAndClampsItsProgress) {
  auto t = inv::new_oven_timer(Json{{"id", 1}});
  ASSERT_EQ(t->steps, 5);
  // Counts the visible steps by adding up their flags; it needs all five pictures to exist.
  auto shown = [&] {
    int n = 0;
    for (int i = 1; i <= 5; ++i) n += t->items["step_" + std::to_string(i)]->is_visible;
    return n;
  };
  EXPECT_EQ(shown(), 0);
  // The row is centred on the timer.
  EXPECT_DOUBLE_EQ(t->items["step_1"]->x, -t->items["step_5"]->x);
  EXPECT_DOUBLE_EQ(t->items["step_3"]->x, 0);
  int done = 0;
  // 5000 ms over 5 steps makes one step per second; the waits below run slightly over to allow for
  // late frames.
  t->start(true, [&] { ++done; }, 5000);
  // (A timer's next firing counts from the frame it fired in: up to a frame late each time.)
  h->advance(1050);
  EXPECT_EQ(shown(), 1);
  h->advance(2050);
  EXPECT_EQ(shown(), 3);
  t->start(true, [&] { ++done; }, 5000);  // a restart begins again from none
  EXPECT_EQ(shown(), 0);
  // Four intervals have passed since the restart, so `done` must still be waiting for the fifth.
  h->advance(4100);
  EXPECT_EQ(shown(), 4);
  EXPECT_EQ(done, 0);
  h->advance(1000);
  EXPECT_EQ(shown(), 5);
  EXPECT_EQ(done, 1);
  // The timer's firings are used up, so more time must not call `done` again.
  h->advance(3000);
  EXPECT_EQ(done, 1);
  t->set_progress(9);
  EXPECT_EQ(t->curr_step, 5);
  t->set_progress(-1);
  EXPECT_EQ(shown(), 0);
}

TEST_F(SmallProps, TheClockShowsTheDeviceTimeAndBlinksItsColon) {
  const auto now = h->rt().device_clock().local();
  // Moves the clock to half a second past 23:05. From 10:20:30 that is 13 hours forward, 15
  // minutes and 30 seconds back, plus 0.5: 45870.5 seconds. The two seconds advanced below stay
  // within that minute.
  h->jump_device_clock((23 - now.hour) * 3600.0 + (5 - now.min) * 60.0 - now.sec + 0.5);
  auto clock = inv::new_bedroom_clock(Json{{"id", 1}});
  ASSERT_TRUE(clock->hours && clock->minutes && clock->colon);
  EXPECT_EQ(clock->hours->text, "23");
  EXPECT_EQ(clock->minutes->text, "05");
  EXPECT_EQ(clock->hours->y, -12.5);
  EXPECT_LT(clock->hours->color.g, 0.5f);  // variant 1 is red
  EXPECT_TRUE(clock->colon->is_visible);
  // One tick has passed, which hides the colon; the next one shows it again.
  h->advance(1010);
  EXPECT_FALSE(clock->colon->is_visible);
  h->advance(1000);
  EXPECT_TRUE(clock->colon->is_visible);
  // The labels outlive the variant change, so this shows that their red tint is taken back to
  // white.
  clock->set(2);  // no rgb: untinted
  EXPECT_FLOAT_EQ(clock->hours->color.g, 1.0f);
}

}  // namespace
}  // namespace game::rooms::testing
