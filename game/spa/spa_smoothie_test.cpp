// The smoothie bar: the colour rule, where a fruit enters the jar, the road from two fruits to
// the falling glass, the decorating tools (cream, sprinkles, candies, straws), the hand-off
// reset on entry (only a smoothie picture is deleted) and a save that cannot be made handing
// nothing on.
#include "game/spa/spa_smoothie.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using game::Json;
namespace ls = game::lib_stats;
namespace sp = game::spa;

// Equal counts are settled by which fruits are tied, not by the order they went in: 1 and 2 give 1
// both ways round, 2 and 3 give 2, and one of each gives 3. In the seven-fruit row the oldest 3
// drops out of the window, leaving two of each fruit, so it is again the three-way tie that gives
// 3.
TEST(SmoothieColour, TheSixNewestFruitsDecide) {
  struct Case {
    std::vector<int> fruits;
    int expected;
  } cases[] = {
      {{1, 2}, 1},                       // strawberry, apple
      {{2, 1}, 1},                       // apple, strawberry
      {{2, 1, 3}, 3},                    // apple, strawberry, orange
      {{3, 2, 2, 1, 1, 3, 3}, 3},        // banana, kiwi, kiwi, strawberry, strawberry, orange, orange
      {{1, 3, 1, 2, 2, 2, 2, 2, 2}, 2},  // six kiwis after others
      {{3}, 3},
      {{2, 3}, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(sp::smoothie_color(c.fruits), c.expected) << ::testing::PrintToString(c.fruits);
}

// The entry point is held within a narrow band around 0. With 101 as the second argument the band
// ends at 4.65 on both sides, so -60 and 50 land on its edges while 2 passes through unchanged.
TEST(SmoothieColour, ABananaEntersNearTheMiddle) {
  EXPECT_NEAR(sp::fruit_entry_x(-60, 101), -4.65, 1e-9);
  EXPECT_NEAR(sp::fruit_entry_x(50, 101), 4.65, 1e-9);
  EXPECT_NEAR(sp::fruit_entry_x(2, 101), 2, 1e-9);
}

// Launches the app anew for each test and leaves it settled in the reception, so that entering the
// bar is a real scene change. Time moves through the harness's advance, in milliseconds, and the
// waits in the tests are there to let animations and falls finish before anything is checked.
class SpaSmoothieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The running test's name is part of the start name, which keeps the tests' names apart.
    game_.start("spa-smoothie-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Tutorial mode is switched off both through the game data call and in the live state, so
    // neither can bring tutorial steps into the touches below.
    ls::set_game_data("tutorial_mode", false, true);
    ls::state().tutorial_mode = false;
    ASSERT_TRUE(composer().goto_scene("spa_reception"));
    game_.harness->advance(600);
    // A popup left open over the reception would be in the way of the scene, and the interface
    // pointer may be empty, hence the check.
    if (auto& hud = game::home_lib_interface::main_interface()) hud->destroy_popup(false);
  }
  void TearDown() override { game_.stop(); }
  engine::scene::SceneManager& composer() { return game_.app->composer(); }
  // Returns null when the scene is not there or is of another type, so callers assert on the
  // result first. The scene change is checked with EXPECT because ASSERT cannot be used in a
  // function that returns a value.
  std::shared_ptr<sp::SmoothieBar> enter() {
    EXPECT_TRUE(composer().goto_scene("spa_smoothie"));
    game_.harness->advance(600);
    auto* s = dynamic_cast<sp::SpaSmoothie*>(composer().get_scene("spa_smoothie"));
    return s ? s->bar() : nullptr;
  }
  // Carries the fruit of plate i into the jar.
  void fruit_into_jar(const std::shared_ptr<sp::SmoothieBar>& bar, int i) {
    double x = 0, y = 0;
    // A failed ASSERT here leaves this helper but not the test that called it, which goes on and
    // fails at its own checks.
    ASSERT_TRUE(game_.harness->position_of("plate_" + std::to_string(i), x, y));
    auto b = bar->blender();
    double jx = 0, jy = 0;
    // The target is 140 units above the blender's origin, since y grows downwards, turned into
    // content coordinates because the harness's touches use those.
    b->local_to_content(0, -140, jx, jy);
    game_.harness->drag(x, y - 12, jx, jy, 300);
    // The fruit still has to fall into the jar after the drag ends, and the count is read right
    // after this helper.
    game_.harness->advance(900);
  }
  game::testing::LaunchedGame game_;
};

TEST_F(SpaSmoothieTest, TwoFruitsAndTheButtonBringTheGlass) {
  auto bar = enter();
  ASSERT_TRUE(bar);
  auto b = bar->blender();
  fruit_into_jar(bar, 1);
  EXPECT_EQ(b->fruit_count, 1);
  EXPECT_FALSE(b->mix_enabled);
  game_.harness->tap("blender_button");
  game_.harness->advance(200);
  EXPECT_FALSE(b->is_mixing) << "one fruit never arms the button";
  fruit_into_jar(bar, 2);
  EXPECT_EQ(b->fruit_count, 2);
  EXPECT_TRUE(b->mix_enabled);
  EXPECT_TRUE(bar->items.count("plate_1"));
  game_.harness->tap("blender_button");
  EXPECT_TRUE(b->is_mixing);
  // Fruits 1 and 2 mix to colour 1, as in the first row of the colour table.
  EXPECT_EQ(b->color_id, 1);
  game_.harness->advance(9000);
  auto g = bar->glass();
  EXPECT_TRUE(g->is_visible);
  EXPECT_TRUE(g->can_pour);
  EXPECT_TRUE(b->carryable);
}

// Turns and holds the jar by setting the bar's state directly instead of by touch, so that
// pouring, stopping, filling up and letting go can be checked one at a time.
TEST_F(SpaSmoothieTest, PouringFillsTheGlassAndTheBlenderLeavesOnlyWhenLetGo) {
  auto bar = enter();
  ASSERT_TRUE(bar);
  auto b = bar->blender();
  fruit_into_jar(bar, 1);
  fruit_into_jar(bar, 2);
  game_.harness->tap("blender_button");
  game_.harness->advance(9000);
  auto g = bar->glass();
  ASSERT_TRUE(g->can_pour);
  // The spout held over the glass's mouth.
  double gx = 0, gy = 0;
  // The glass's x and y are in its parent's coordinates, so it is the parent that converts them.
  g->parent()->local_to_content(g->x, g->y, gx, gy);
  auto jar = b->items.at("jar");
  const auto [sx, sy] = b->spout();
  // The jar is shifted by the gap between the wanted spout point and the present one. With the
  // glass at 100 and the spout at 80 it moves 25, which brings the spout to 105, 5 right of the
  // glass's origin; in height the target is 175 above it.
  jar->x += gx + 5 - sx;
  jar->y += gy - 175 - sy;
  // Stands in for a finger on the jar, as no touch is made here. The later check that a full glass
  // does not send the blender away depends on it.
  bar->blender_released = false;
  b->rotate(true);
  game_.harness->advance(1200);
  b->rotate(false);
  // Drops already in the air still land after the jar is straightened, so the level is read once
  // they are down.
  game_.harness->advance(1000);
  auto level = g->items.at("smoothie_picture");
  const double y = level->y;
  EXPECT_LT(y, 54) << "the smoothie has risen";
  game_.harness->advance(500);
  EXPECT_DOUBLE_EQ(level->y, y) << "no drop lands, the rise stays stopped";
  // Nothing in the test turns the jar back after this, so the straight jar below can come only
  // from the glass having filled.
  b->rotate(true);
  game_.harness->advance(5000);
  EXPECT_TRUE(g->is_done);
  EXPECT_FALSE(b->rotated) << "a full glass straightens the jar";
  EXPECT_FALSE(bar->blender_hided) << "the jar is still held";
  // Letting go is the one thing changed between the two checks of blender_hided, which shows that
  // the blender's leaving waits for it.
  bar->blender_released = true;
  game_.harness->advance(2000);
  EXPECT_TRUE(bar->blender_hided);
  EXPECT_TRUE(bar->items.at("next")->is_visible);
}

TEST_F(SpaSmoothieTest, ACandyOnTheRimStaysAndItsSlotRefillsAndOffTheGlassItFalls) {
  auto bar = enter();
  ASSERT_TRUE(bar);
  auto g = bar->glass();
  // Mixing and pouring are skipped: the glass is shown by hand and sending the blender away brings
  // on the decorating step.
  g->is_visible = true;
  bar->hide_blender();
  game_.harness->advance(2500);
  auto plate = bar->items.at("decoration_plate");
  ASSERT_TRUE(plate->is_visible);
  EXPECT_TRUE(bar->items.at("next")->is_visible);
  double rx = 0, ry = 0;
  g->local_to_content(20, -150, rx, ry);
  double cx = 0, cy = 0;
  ASSERT_TRUE(game_.harness->position_of("decoration_2", cx, cy));
  game_.harness->drag(cx, cy, rx, ry, 300);
  game_.harness->advance(600);
  // On the glass the candy goes under a new name, numbered by the order of placing, whatever slot
  // it came from: decoration_2 becomes cup_decoration_1.
  ASSERT_TRUE(g->items.count("cup_decoration_1"));
  auto candy = g->items.at("cup_decoration_1");
  EXPECT_EQ(candy->parent(), g->layers.at("middle").get());
  EXPECT_TRUE(game_.harness->position_of("decoration_2", cx, cy)) << "the slot is filled again";
  // A candy let go far from the glass was on the plate: it goes back to its slot.
  ASSERT_TRUE(game_.harness->position_of("decoration_4", cx, cy));
  game_.harness->drag(cx, cy, 20, 40, 300);
  game_.harness->advance(600);
  // The count still stands at the first candy, so one that went back to its slot was not counted.
  EXPECT_EQ(g->cup_decoration_count, 1);
  // The placed one carried off the glass falls out of the screen and is gone.
  double px = 0, py = 0;
  // The candy now hangs in the glass's middle layer, so its position has to be converted from
  // there before a touch can find it.
  candy->parent()->local_to_content(candy->x, candy->y, px, py);
  game_.harness->drag(px, py, 20, 40, 300);
  game_.harness->advance(1000);
  EXPECT_FALSE(g->items.count("cup_decoration_1"));
}

// The bar at the decorating step: the glass in the middle, the tools landed.
class SpaSmoothieDecorTest : public SpaSmoothieTest {
 protected:
  // Shortcut to the decorating step without fruits, mixing or pouring. It passes on the null from
  // enter, and the long wait lets the tools land, since their positions are measured straight
  // afterwards.
  std::shared_ptr<sp::SmoothieBar> decorate() {
    auto bar = enter();
    if (!bar) return nullptr;
    bar->glass()->is_visible = true;
    bar->hide_plates();
    bar->hide_blender();
    game_.harness->advance(3000);
    return bar;
  }
  // Carries the bag so that its tip comes dy below (or above) the point (0, y) of the glass.
  void pipe(const std::shared_ptr<sp::SmoothieBar>& bar, const std::string& bag, double y, double miss = 0) {
    auto b = bar->items.at(bag);
    // High up on the bag, clear of the other bag in front of it.
    double x0 = 0, y0 = 0;
    b->local_to_content(-53.2, -55.4, x0, y0);
    // The 5 and 10 added here are taken off again in each touch below, so the finger goes down
    // exactly on the converted point.
    x0 += 5;
    y0 += 10;
    game_.harness->touch(3, engine::TouchPhase::began, x0 - 5, y0 - 10);
    game_.harness->advance(400);
    double tx = 0, ty = 0, gx = 0, gy = 0;
    // The tip is measured after the pick-up has had time to finish, so any shift of the bag under
    // the finger is already included. Moving the finger by target minus tip then carries the tip
    // onto the target.
    b->local_to_content(-72, -27, tx, ty);
    // A positive miss puts the tip lower than the target: y -155 with miss 16 aims at -139.
    bar->glass()->local_to_content(0, y + miss, gx, gy);
    game_.harness->touch(3, engine::TouchPhase::moved, x0 - 5 + gx - tx, y0 - 10 + gy - ty);
    game_.harness->advance(600);
    game_.harness->touch(3, engine::TouchPhase::ended, x0 - 5 + gx - tx, y0 - 10 + gy - ty);
    game_.harness->advance(400);
  }
};

TEST_F(SpaSmoothieDecorTest, CreamIsPipedAtItsThreeHeightsAndAFourthSwirlTakesTheThirdsPlace) {
  auto bar = decorate();
  ASSERT_TRUE(bar);
  auto g = bar->glass();
  ASSERT_TRUE(bar->items.at("bag_strawberry")->is_visible);
  pipe(bar, "bag_strawberry", -155, 16);
  EXPECT_EQ(g->cream_cnt, 0) << "16 units off the target pipes nothing";
  // Together with the try before it this brackets the tolerance: 14 units off still pipes, 16 does
  // not.
  pipe(bar, "bag_strawberry", -155, 14);
  ASSERT_EQ(g->cream_cnt, 1);
  EXPECT_NEAR(g->items.at("cream_1")->y, -133, 1e-6);
  EXPECT_NEAR(g->items.at("cream_1")->y_scale, 1, 1e-6);
  // The height that took the first swirl is now 20 units below the one for the second, which is
  // outside the tolerance.
  pipe(bar, "bag_chocolate", -155);
  EXPECT_EQ(g->cream_cnt, 1) << "the second swirl is piped higher up";
  pipe(bar, "bag_chocolate", -175);
  ASSERT_EQ(g->cream_cnt, 2);
  // The step up depends on the flavour piped and shrinks with the swirl's place: -133 - 24.65
  // gives -157.65 here, and the strawberry third goes 26.6 higher, to -184.25.
  EXPECT_NEAR(g->items.at("cream_2")->y, -133 - 29 * 0.85, 1e-6) << "chocolate on strawberry";
  pipe(bar, "bag_strawberry", -195);
  ASSERT_EQ(g->cream_cnt, 3);
  EXPECT_NEAR(g->items.at("cream_3")->y, g->items.at("cream_2")->y - 38 * 0.7, 1e-6) << "strawberry on chocolate";
  pipe(bar, "bag_chocolate", -195);
  // The counter goes on rising past three and gives the new swirl its name, so it is not the
  // number of swirls on the glass.
  EXPECT_EQ(g->cream_cnt, 4);
  EXPECT_FALSE(g->items.count("cream_3")) << "the fourth swirl takes the third's place";
  ASSERT_TRUE(g->items.count("cream_4"));
  // Measured from the second swirl, because the third is gone: -157.65 - 20.3 gives -177.95.
  EXPECT_NEAR(g->items.at("cream_4")->y, g->items.at("cream_2")->y - 29 * 0.7, 1e-6);
  int shown = 0;
  // Finding the prefix at position 0 means the name starts with it; the comparison adds 1 or 0.
  for (auto& c : g->layers.at("middle")->children()) shown += c->name.rfind("cream_", 0) == 0;
  EXPECT_EQ(shown, 3);
  // The cream test: the outline counts, the bounds alone do not, and over the first swirl only
  // when the point 10 units lower is inside too.
  const auto b1 = g->items.at("cream_1")->content_bounds();
  const double cx = (b1.x_min + b1.x_max) / 2, cy = (b1.y_min + b1.y_max) / 2;
  // The point 20 below the middle passes because the one 30 below it is still inside the outline
  // too.
  EXPECT_TRUE(g->check_in_cream(cx, cy + 20));
  EXPECT_FALSE(g->check_in_cream(cx, cy + 32)) << "10 lower is below the first swirl";
  EXPECT_FALSE(g->check_in_cream(b1.x_max - 2, b1.y_min + 2)) << "inside the bounds, outside the outline";
}

TEST(SmoothieDecor, TheDrawOrderKeepsHeightsAndTimesAndSetsSprinklesAmongThem) {
  using K = sp::DrawKey;
  // The expected order lists indices into keys from back to front. In the fourth row the
  // decoration at -160 goes behind the one at -150 although it came later, and the sprinkle of
  // time 2 follows the decoration of time 1; the sprinkles' height of 0 plays no part.
  struct Case {
    std::vector<K> keys;
    std::vector<std::size_t> order;
  } cases[] = {
      {{{false, -140, 1}, {false, -150, 2}}, {1, 0}},                  // the higher end behind
      {{{false, -140, 2}, {false, -140, 1}}, {1, 0}},                  // equal ends: the earlier behind
      {{{true, 0, 3}, {true, 0, 1}}, {1, 0}},                          // sprinkles by time
      {{{false, -150, 1}, {true, 0, 2}, {false, -160, 3}}, {2, 0, 1}},  // a later decoration higher up
      {{{true, 0, 1}, {false, -140, 2}}, {0, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(sp::draw_order(c.keys), c.order);
  const Json square = Json::array({Json::array({-1, -1}), Json::array({1, -1}), Json::array({1, 1}), Json::array({-1, 1})});
  EXPECT_TRUE(sp::inside_outline(square, 0, 0));
  EXPECT_FALSE(sp::inside_outline(square, 1.5, 0));
}

TEST_F(SpaSmoothieDecorTest, SprinklesStickAfterTheirFirstTenthOfASecondAndNoCellHoldsMoreThanThree) {
  auto bar = decorate();
  ASSERT_TRUE(bar);
  auto g = bar->glass();
  // Five pictures stuck into one cell: the two oldest go.
  for (int i = 0; i < 5; ++i) {
    // All five share one position, which is what puts them in the same cell.
    auto img = std::make_shared<engine::display::Image>("images/spa/smoothie/sprinkle.png", 5, 5);
    img->x = 1;
    img->y = -150;
    g->stick_sprinkle(img, i);
  }
  // The counter includes the pictures already removed, so the names run on to particle_5 while
  // three remain.
  EXPECT_EQ(g->particles_cnt, 5);
  EXPECT_FALSE(g->items.count("particle_1"));
  EXPECT_FALSE(g->items.count("particle_2"));
  EXPECT_TRUE(g->items.count("particle_5"));
  // Shaking long with the opening over the glass's top.
  auto shaker = std::static_pointer_cast<game::lib_object::LibObject>(bar->items.at("sprinkler_red"));
  const auto sb = shaker->content_bounds();
  const double x0 = (sb.x_min + sb.x_max) / 2, y0 = (sb.y_min + sb.y_max) / 2;
  game_.harness->touch(4, engine::TouchPhase::began, x0, y0);
  game_.harness->advance(400);
  double ox = 0, oy = 0, mx = 0, my = 0;
  // As with the bags, the opening is measured after the pick-up, and the finger then moves by the
  // gap between it and a point 200 above the glass's origin.
  shaker->items.at("opening")->parent()->local_to_content(shaker->items.at("opening")->x, shaker->items.at("opening")->y, ox, oy);
  g->local_to_content(0, -200, mx, my);
  game_.harness->touch(4, engine::TouchPhase::moved, x0 + mx - ox, y0 + my - oy);
  game_.harness->advance(100);
  EXPECT_EQ(g->particles_cnt, 5) << "none stick within their first 100 ms";
  game_.harness->advance(6000);
  game_.harness->touch(4, engine::TouchPhase::ended, x0 + mx - ox, y0 + my - oy);
  game_.harness->advance(500);
  EXPECT_GT(g->particles_cnt, 5) << "sprinkles stuck to the top";
  // The limit has to hold in every cell after the long shake, not just in the one filled by hand.
  for (const auto& [cell, list] : g->particles_grid) EXPECT_LE(list.size(), 3u);
  EXPECT_TRUE(bar->stop_chance.empty() || bar->stop_chance.size() < 200u);
}

TEST_F(SpaSmoothieDecorTest, AStrawLeansAtMostTwentySinksAtLeastFiveAndComesOffTheGlassForGood) {
  auto bar = decorate();
  ASSERT_TRUE(bar);
  auto g = bar->glass();
  auto cup = std::static_pointer_cast<game::lib_object::LibObject>(bar->items.at("decoration_cup"));
  // The straw is held by pointer from the start, since its slot is refilled under the same name
  // and the later checks are about this very one.
  auto straw = std::static_pointer_cast<game::lib_object::LibObject>(cup->items.at("decoration_1"));
  double sx = 0, sy = 0;
  straw->parent()->local_to_content(straw->x, straw->y, sx, sy);
  game_.harness->touch(5, engine::TouchPhase::began, sx - 23, sy - 70);
  game_.harness->advance(400);
  double gx = 0, gy = 0;
  g->local_to_content(0, -150, gx, gy);
  // Far to the right of the glass it leans its top away, held at 20 degrees.
  game_.harness->touch(5, engine::TouchPhase::moved, gx + 95, gy - 40);
  game_.harness->advance(1500);
  // The lean is on the inner decoration object, not on the straw itself, so the tests read the
  // rotation there.
  EXPECT_NEAR(straw->items.at("decoration")->rotation, 20, 1e-6);
  game_.harness->touch(5, engine::TouchPhase::moved, gx, gy);
  game_.harness->advance(1500);
  EXPECT_LE(std::abs(straw->items.at("decoration")->rotation), 20);
  game_.harness->touch(5, engine::TouchPhase::ended, gx, gy);
  game_.harness->advance(1000);
  ASSERT_TRUE(g->items.count("cup_decoration_1"));
  EXPECT_EQ(g->items.at("cup_decoration_1").get(), straw.get());
  EXPECT_EQ(straw->parent(), g->layers.at("middle").get());
  EXPECT_NEAR(straw->items.at("decoration")->y, 5, 1e-6) << "let go 5 above its end height, it still sinks 5";
  EXPECT_TRUE(straw->mask.has_value());
  EXPECT_TRUE(cup->items.count("decoration_1")) << "the slot is filled again";
  // Picked up again it loses its mask and offset, and carried off it falls away.
  straw->parent()->local_to_content(straw->x + straw->items.at("decoration")->x, straw->y + 5, sx, sy);
  game_.harness->touch(6, engine::TouchPhase::began, sx, sy - 20);
  game_.harness->advance(50);
  EXPECT_FALSE(straw->mask.has_value());
  EXPECT_DOUBLE_EQ(straw->items.at("decoration")->y, 0);
  game_.harness->touch(6, engine::TouchPhase::moved, 60, 100);
  game_.harness->advance(300);
  game_.harness->touch(6, engine::TouchPhase::ended, 60, 100);
  game_.harness->advance(1500);
  EXPECT_FALSE(g->items.count("cup_decoration_1"));
  // The count is not lowered when a placed decoration leaves, unlike the glass's items, where its
  // entry is gone.
  EXPECT_EQ(g->cup_decoration_count, 1);
}

TEST_F(SpaSmoothieDecorTest, ACandyOnTheCreamStaysWhereItWasLetGoAboveTheCream) {
  auto bar = decorate();
  ASSERT_TRUE(bar);
  auto g = bar->glass();
  pipe(bar, "bag_strawberry", -155);
  ASSERT_EQ(g->cream_cnt, 1);
  const auto b1 = g->items.at("cream_1")->content_bounds();
  const double cx = (b1.x_min + b1.x_max) / 2, cy = (b1.y_min + b1.y_max) / 2;
  double x = 0, y = 0;
  ASSERT_TRUE(game_.harness->position_of("decoration_2", x, y));
  auto plate = std::static_pointer_cast<game::lib_object::LibObject>(bar->items.at("decoration_plate"));
  // Taken before the touch, so that the check below can tell this candy from the one that refills
  // its slot.
  auto candy = plate->items.at("decoration_2");
  game_.harness->touch(7, engine::TouchPhase::began, x, y);
  game_.harness->advance(400);
  // The finger moved so that the candy's point comes onto the swirl's middle.
  double ax = 0, ay = 0;
  // The finger's point and the candy's differ, so the finger is moved by the gap between candy and
  // swirl instead of to the swirl itself.
  candy->parent()->local_to_content(candy->x, candy->y, ax, ay);
  game_.harness->touch(7, engine::TouchPhase::moved, x + cx - ax, y + cy - ay);
  game_.harness->advance(50);
  game_.harness->touch(7, engine::TouchPhase::ended, x + cx - ax, y + cy - ay);
  game_.harness->advance(500);
  ASSERT_TRUE(g->items.count("cup_decoration_1"));
  EXPECT_EQ(g->items.at("cup_decoration_1").get(), candy.get());
  // A candy on the rim goes into the middle layer instead, where the swirls are.
  EXPECT_EQ(candy->parent(), g->layers.at("decorations").get()) << "drawn above the cream";
  EXPECT_TRUE(candy->props.value("in_cream", false));
  candy->parent()->local_to_content(candy->x, candy->y, ax, ay);
  EXPECT_NEAR(ax, cx, 1e-6) << "it stays where it was let go, not snapped to the rim";
  EXPECT_NEAR(ay, cy, 1e-6);
}

TEST_F(SpaSmoothieTest, EnteringResetsTheHandOffAndDeletesOnlyASmoothiePicture) {
  const auto docs = game::globals().documents_dir;
  {
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete on disk before the scene is entered.
    std::ofstream(docs / "spa_smoothie_123.5.png") << "x";
    std::ofstream(docs / "keep.png") << "x";
  }
  game::globals().session["last_smoothie_image"] = "spa_smoothie_123.5.png";
  // The picture's name is handed on in two places, the session and this scene variable, and
  // entering has to clear both: the session entry is removed, the variable becomes false.
  composer().set_variable("spa_smoothie", "spa_smoothie_123.5.png");
  ASSERT_TRUE(enter());
  EXPECT_FALSE(std::filesystem::exists(docs / "spa_smoothie_123.5.png"));
  EXPECT_FALSE(game::globals().session.contains("last_smoothie_image"));
  EXPECT_EQ(composer().get_variable("spa_smoothie"), Json(false));
  // Going back to the reception makes the next enter a fresh entry, which is when the reset runs.
  ASSERT_TRUE(composer().goto_scene("spa_reception"));
  game_.harness->advance(600);
  // A name that is not a smoothie picture's is still forgotten, but no file is deleted for it.
  game::globals().session["last_smoothie_image"] = "../keep.png";
  ASSERT_TRUE(enter());
  EXPECT_TRUE(std::filesystem::exists(docs / "keep.png"));
  EXPECT_FALSE(game::globals().session.contains("last_smoothie_image"));
}

TEST_F(SpaSmoothieTest, ASaveThatCannotBeMadeHandsNothingOnAndLeaves) {
  auto bar = enter();
  ASSERT_TRUE(bar);
  // Headless tests draw nothing, so the glass's picture cannot be read back.
  bar->show_next();
  game_.harness->tap("next");
  game_.harness->advance(800);
  // The player is taken back to the reception even though the save failed, instead of being stuck
  // at the bar.
  EXPECT_EQ(composer().current_name(), "spa_reception");
  EXPECT_FALSE(game::globals().session.contains("last_smoothie_image"));
  EXPECT_EQ(composer().get_variable("spa_smoothie"), Json(false));
  // With a start position of 0 rfind can match nowhere but at the beginning, so npos means the
  // file's name does not start with the prefix and no partial picture was left behind.
  for (const auto& f : std::filesystem::directory_iterator(game::globals().documents_dir))
    EXPECT_EQ(f.path().filename().string().rfind("spa_smoothie_", 0), std::string::npos) << f.path();
}

}  // namespace
