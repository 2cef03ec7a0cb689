// The hospital's doors shut themselves, the glass entrance slides, clouds cross its view at their
// pace, the water cooler drains while held and its bubbles stay under water, and the cabinets
// lay out their slots.
#include "game/rooms/hospital_props.hpp"

#include <cmath>

#include "engine/display/stage.hpp"
#include "game/effects/lib_particles.hpp"
#include "engine/particles/kit.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::home_lib_inventory {
namespace {

using engine::TouchPhase;
using rooms::testing::RoomsTest;

// Makes the def of one picture layer. Only the interior and the stand pass a size of their own;
// the other parts are checked for place, tint or visibility, so 20 by 20 does for them.
Json image(const char* file, double w = 20, double h = 20) {
  return {{"image", std::string("images/t/") + file + ".png"}, {"width", w}, {"height", h}};
}

// Gives each test a stage attached to the test runtime, one room group to put props in, and one
// def set shared by all the props. Time moves only when a test calls h->advance, so a check right
// after a touch sees the state before any timer has run.
class Hospital : public RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    stage = std::make_shared<engine::display::Stage>();
    stage->attach(h->rt());
    room = std::make_shared<engine::display::Group>();
    stage->insert(room);
    // Each key holds a list of rows, and a prop's id picks one, counted from 1. The second
    // entrance row carries only the doors and a door_offset of 40, so a test can tell a row's own
    // slide from the default 60.
    set_def = {{"ordination_doors",
                {{{"interior", image("interior", 112, 148)}, {"frame", image("frame")}, {"opened", image("opened")},
                  {"closed", image("closed")}, {"reflection_o", image("ro")}, {"reflection_c", image("rc")},
                  {"mask", {{"image", "images/t/door_mask.png"}, {"y", -70}}}}}},
               {"ordination_signs", {{{"opened", image("sign")}, {"closed", image("sign")}}}},
               {"entrance",
                {{{"outside_day", image("day")}, {"outside_night", image("night")}, {"door_l", image("door_l")},
                  {"door_r", image("door_r")}, {"reflection_l", image("rl")}, {"reflection_r", image("rr")},
                  {"frame", image("frame")}},
                 {{"door_l", image("door_l")}, {"door_r", image("door_r")}, {"door_offset", 40}}}},
               {"water_tank", {{{"stand", image("stand", 40, 80)}, {"fill", {{"image", "images/t/fill.png"}, {"width", 30},
                                                                           {"height", 60}, {"anchor_y", 1}, {"y", -20}}}}}}};
  }
  // Undoes SetUp in reverse: the props go first, while the stage and the runtime they were made on
  // are still there, then the stage, then the base.
  void TearDown() override {
    for (auto& p : made) p->destroy();
    stage->detach();
    RoomsTest::TearDown();
  }
  // Records a prop for TearDown and hands it back with its concrete type, so a test can create and
  // keep it in one expression. A prop that skips this must be destroyed by its test.
  template <class P>
  std::shared_ptr<P> keep(std::shared_ptr<P> p) {
    made.push_back(p);
    return p;
  }
  void touch(engine::display::Node& n, TouchPhase phase, double x = 0, double y = 0) {
    n.dispatch_touch({0, phase, x, y});
  }
  void tap(engine::display::Node& n) {
    touch(n, TouchPhase::began);
    touch(n, TouchPhase::ended);
  }
  std::shared_ptr<engine::display::Stage> stage;
  engine::display::GroupPtr room;
  Json set_def;
  std::vector<lib_object::ObjectPtr> made;
};

TEST_F(Hospital, ATouchedDoorOpensAndShutsItselfAfterFiveSecondsUnlessTouchedAgain) {
  int calls = 0;
  auto door = keep(new_hospital_door(Json{{"def", set_def}, {"sign_id", 1}, {"x", 100}, {"y", 200}}, room.get(),
                                     [&](HospitalDoor&, const engine::TouchEvent&) { ++calls; }));
  EXPECT_FALSE(door->opened);
  EXPECT_TRUE(door->items.count("sign_opened") && door->items.count("sign_closed"));
  EXPECT_TRUE(door->layers["interior"]->mask.has_value());
  // The leaves and their reflections follow the door; the figure's group lies between them.
  EXPECT_FALSE(door->groups["opened"]->is_visible);
  EXPECT_TRUE(door->groups["closed_back"]->is_visible);

  // The played counts add up from here to the end of the test, which is why door_close is expected
  // to be 1 and later 2.
  rooms::clear_played();
  tap(*door->layers["interior"]);
  EXPECT_TRUE(door->opened);
  EXPECT_TRUE(door->groups["opened"]->is_visible && door->groups["opened_back"]->is_visible);
  EXPECT_EQ(played("door_open"), 1);
  EXPECT_EQ(calls, 1);
  // 4900 ms and then 200 more bracket the five seconds: still open at 4900, shut by 5100.
  h->advance(4900);
  EXPECT_TRUE(door->opened);
  h->advance(200);
  EXPECT_FALSE(door->opened);
  EXPECT_EQ(played("door_close"), 1);

  // Touched again while open: shut at once, and the pending shut is gone.
  tap(*door->layers["interior"]);
  h->advance(1000);
  tap(*door->layers["interior"]);
  EXPECT_FALSE(door->opened);
  EXPECT_EQ(played("door_close"), 2);
  // The cancelled shut would have come 5000 ms after the opening. This runs to 7000 ms, so a timer
  // left behind would have had its chance to fire.
  h->advance(6000);
  EXPECT_EQ(played("door_close"), 2);

  // close(0) shuts an open door at the next frame; close() keeps it open.
  door->open(true, std::nullopt, true);
  door->close(0);
  // Even a delay of 0 goes through the timer, so the door is still open when close returns.
  EXPECT_TRUE(door->opened);
  h->advance(20);
  EXPECT_FALSE(door->opened);
  door->open(true, 500);
  door->close();
  h->advance(1000);
  EXPECT_TRUE(door->opened);

  // A disabled door lets the touch through.
  door->enable(false);
  EXPECT_FALSE(door->layers["interior"]->dispatch_touch({0, TouchPhase::began, 0, 0}));
}

TEST_F(Hospital, TheEntranceSlidesItsGlassDoorsAndShutsAfterTwoSeconds) {
  auto entrance = keep(new_hospital_entrance(Json{{"def", set_def}}, room.get()));
  auto& left = *entrance->items["door_l"];
  auto& right = *entrance->items["door_r"];
  rooms::clear_played();
  tap(*entrance->layers["back"]);
  EXPECT_EQ(played("clinic_servo_open"), 1);
  // 120 ms lands in the middle of the slide, hence the strict bounds; at 320 ms the leaf has to be
  // at its end.
  h->advance(120);
  EXPECT_GT(left.x, -60);
  EXPECT_LT(left.x, 0);
  h->advance(200);
  EXPECT_DOUBLE_EQ(left.x, -60);
  EXPECT_DOUBLE_EQ(right.x, 60);
  EXPECT_DOUBLE_EQ(entrance->items["reflection_r"]->x, 60);
  // 120 + 200 + 1800 makes 2120 ms since the tap, just past the two seconds. The opened flag has
  // changed by then, and the leaves get 300 ms more to slide back.
  h->advance(1800);
  EXPECT_FALSE(entrance->opened);
  EXPECT_EQ(played("clinic_servo_close"), 1);
  h->advance(300);
  EXPECT_DOUBLE_EQ(left.x, 0);

  // Arriving through it: open at once and silently, then shut with the sound.
  rooms::clear_played();
  entrance->open(true, 1000, true);
  // Checked without advancing time: an instant opening sets the leaves within the call. The shut
  // it schedules is an ordinary one, with slide and sound.
  EXPECT_DOUBLE_EQ(left.x, -60);
  EXPECT_TRUE(rooms::played().empty());
  h->advance(1100);
  EXPECT_FALSE(entrance->opened);
  EXPECT_EQ(played("clinic_servo_close"), 1);

  // A row's own slide.
  entrance->set(2);
  entrance->open(true, std::nullopt, true);
  EXPECT_DOUBLE_EQ(entrance->items["door_r"]->x, 40);
}

TEST_F(Hospital, AtNightTheEntranceShowsTheNightViewAndTintsItsClouds) {
  for (const Json& night : {Json(1), Json(0), Json()}) {
    // The value is set before the entrance is made, because the checks follow with no call to
    // set_daytime. The null case clears the entry and must count as day.
    if (night.is_null()) lib_stats::set_game_data("night", nullptr);
    else lib_stats::set_game_data("night", night);
    auto entrance = keep(new_hospital_entrance(Json{{"def", set_def}}, room.get()));
    const bool dark = night == Json(1);
    EXPECT_EQ(entrance->is_night, dark) << night;
    EXPECT_EQ(entrance->items["outside_night"]->is_visible, dark);
    EXPECT_EQ(entrance->items["outside_day"]->is_visible, !dark);
    // Stops the test here if the cloud is missing, since the next line dereferences the entry.
    ASSERT_TRUE(entrance->items.count("cloud_1"));
    const auto& cloud = *entrance->items["cloud_1"];
    EXPECT_EQ(cloud.alpha, dark ? 0.8 : 1.0);
    EXPECT_FLOAT_EQ(cloud.tint.g, dark ? 189.f / 255.f : 1.f);
  }
}

TEST_F(Hospital, TwoCloudsAreAlwaysUnderWayAndAllDriftTheSameWay) {
  auto entrance = keep(new_hospital_entrance(Json{{"def", set_def}}, room.get()));
  ASSERT_TRUE(entrance->items.count("cloud_1") && entrance->items.count("cloud_2"));
  const int dir = entrance->clouds_direction;
  ASSERT_TRUE(dir == 1 || dir == -1);
  auto first = entrance->items["cloud_1"];
  EXPECT_DOUBLE_EQ(first->x, 0);
  // The first starts in the middle: half a crossing.
  h->advance(20400);
  // A crossing takes 41 to 45 s, so the half from the middle takes 20.5 to 22.5 s. The cloud must
  // still be there at 20.4 s and gone at 22.6 s.
  EXPECT_TRUE(entrance->items.count("cloud_1"));
  h->advance(2200);
  EXPECT_FALSE(entrance->items.count("cloud_1"));
  ASSERT_TRUE(entrance->items.count("cloud_3"));
  // A whole crossing from the far side takes 41 to 45 s.
  auto third = entrance->items["cloud_3"];
  // Multiplying by the direction measures x along the drift, so one check serves both directions:
  // a start at 100 with direction -1 gives -100, well upstream.
  EXPECT_LT(third->x * dir, -90);
  const double started = h->rt().time_ms();
  double arrived = 0;
  // The limit ends the loop even if the cloud never leaves; arrived then stays 0 and fails the
  // lower bound below.
  while (h->rt().time_ms() - started < 46000) {
    h->advance(100);
    if (!entrance->items.count("cloud_3")) {
      arrived = h->rt().time_ms() - started;
      break;
    }
    int under_way = 0;
    // rfind with position 0 matches only at the start of the key, and the bool adds 0 or 1. The
    // count must be 2 after every step, so a departing cloud has to be replaced within the same
    // advance.
    for (auto& [key, item] : entrance->items) under_way += key.rfind("cloud_", 0) == 0;
    EXPECT_EQ(under_way, 2);
  }
  EXPECT_GE(arrived, 41000 - 200);
  EXPECT_LE(arrived, 45000 + 200);
  for (auto& [key, item] : entrance->items)
    if (key.rfind("cloud_", 0) == 0) { EXPECT_EQ(entrance->transitions.contains(key), true) << key; }
}

TEST_F(Hospital, TheWaterTankDrainsWhileHeldAndKeepsItsLevelWhenLetGo) {
  auto tank = keep(new_water_tank(Json{{"def", set_def}, {"x", 200}, {"y", 250}}, room.get()));
  // The starting level may lie anywhere in this range, so the test sets 0.8 itself before it
  // measures the draining.
  EXPECT_GE(tank->level(), 0.75);
  EXPECT_LE(tank->level(), 1.0);
  EXPECT_FALSE(tank->bubble_check_running());
  auto& stand = *tank->items["stand"];
  auto& fill = *tank->items["fill"];

  // 80 % empties in 8000 ms; let go at half time, 40 % stays.
  fill.y_scale = 0.8;
  touch(stand, TouchPhase::began);
  EXPECT_TRUE(tank->bubble_check_running());
  // The time to empty scales with the level, 10 s for a full tank: 0.8 needs 8000 ms, and 4000 ms
  // takes off 0.4.
  h->advance(4000);
  touch(stand, TouchPhase::ended);
  EXPECT_NEAR(tank->level(), 0.4, 0.01);
  h->advance(900);
  // The bubble check outlives the touch by about a second: running at 900 ms after letting go,
  // stopped by 1100 ms.
  EXPECT_TRUE(tank->bubble_check_running());
  h->advance(200);
  EXPECT_FALSE(tank->bubble_check_running());
  EXPECT_NEAR(tank->level(), 0.4, 0.01);

  // Held to the end, it empties, and an empty tank does nothing more.
  touch(stand, TouchPhase::began);
  // The remaining 0.4 needs 4000 ms; the extra 100 makes sure the end is reached.
  h->advance(4100);
  EXPECT_LE(tank->level(), 0.01);
  touch(stand, TouchPhase::ended);
  // Lets the check of the last hold run out. Otherwise the next lines could not tell a leftover
  // check from a newly started one.
  h->advance(1100);
  touch(stand, TouchPhase::began);
  EXPECT_FALSE(tank->bubble_check_running());
  EXPECT_FALSE(tank->transitions.contains("pour"));
  touch(stand, TouchPhase::ended);
}

TEST_F(Hospital, NoBubbleShowsAboveTheWaterSurface) {
  auto tank = keep(new_water_tank(Json{{"def", set_def}, {"x", 200}, {"y", 250}}, room.get()));
  auto& fill = *tank->items["fill"];
  touch(*tank->items["stand"], TouchPhase::began);
  auto& kit = lib_particles::particles();
  int seen = 0;
  // 400 frames are about 6.7 s. Even the lowest start, 0.75, lasts 7.5 s, so the surface keeps
  // sinking during the whole loop.
  for (int frame = 0; frame < 400; ++frame) {
    h->advance(1000.0 / 60);
    // The surface is the top edge of the fill, read anew each frame and converted to the fill
    // layer's coordinates to compare with the bubbles.
    const auto b = fill.content_bounds();
    double lx = 0, surface = 0;
    tank->layers["fill"]->content_to_local(b.x_min, b.y_min, lx, surface);
    for (const auto& p : kit.live_particles("E_WATER_TANK_BUBBLES")) {
      ++seen;
      // y grows downwards, so a bubble 10 high must have its y at least 4 below the surface.
      EXPECT_GE(p.y - 0.4 * p.height, surface - 1e-6) << "frame " << frame;
    }
  }
  // Without this the test would pass if no bubble ever appeared.
  EXPECT_GT(seen, 0);
}

TEST_F(Hospital, CabinetsLayTheirSlotsOutInPairsOverOneLowerRow) {
  auto closets = new_hospital_closets(2, {1, 1, 2, 1}, 10, 20, room.get());
  auto& items = closets->items;
  EXPECT_DOUBLE_EQ(items["bottom_right_edge"]->x, 344 - 4);
  EXPECT_DOUBLE_EQ(items["bottom_middle"]->width(), 344 - 16);
  const double lower[] = {47.5, 130.5, 213.5, 296.5};
  // The lower covers stand 83 apart whatever the slot above holds: 47.5, 130.5 and so on.
  for (int i = 1; i <= 4; ++i) EXPECT_DOUBLE_EQ(items["bottom_closet_cover_" + std::to_string(i)]->x, lower[i - 1]);
  // One upper group holds two slots and is 172 wide, so two of them fill the row of 344.
  EXPECT_EQ(closets->groups["closet_1"]->x, 0);
  EXPECT_EQ(closets->groups["closet_2"]->x, 172);
  EXPECT_DOUBLE_EQ(items["top_middle_1"]->width(), 156);
  EXPECT_DOUBLE_EQ(items["top_middle_2"]->width(), 156);
  // Items are numbered by slot, so the third entry, a 2, gives shelves under number 3 and no
  // cover.
  EXPECT_TRUE(items.count("top_closet_shelfs_3"));
  EXPECT_FALSE(items.count("top_closet_cover_3"));
  // The handles of a pair face each other; the row's shadow ends half a unit short.
  EXPECT_DOUBLE_EQ(items["top_closet_handle_1"]->x, 47 + 30);
  // The handles sit at 77 and 95, each 9 from the pair's middle at 86.
  EXPECT_DOUBLE_EQ(items["top_closet_handle_2"]->x, 125 - 30);
  EXPECT_DOUBLE_EQ(items["top_shadow_1"]->width(), 171);
  EXPECT_DOUBLE_EQ(items["top_shadow_1"]->x, 86.5);
  EXPECT_EQ(closets->groups["top"]->y, -190);
  // The color ends up as the number in the file name. The cast is needed because items holds the
  // general node type, which the file is read past.
  EXPECT_EQ(std::static_pointer_cast<engine::display::Image>(items["bottom_closet_cover_1"])->file,
            "images/interiors/hospital_rooms/closet_cover2.png");

  auto three = new_hospital_closets(5, {1, 1, 2}, 0, 0, room.get());
  // The third slot has no partner, so its middle part is half as wide: 78 instead of 156.
  EXPECT_DOUBLE_EQ(three->items["top_middle_2"]->width(), 78);
  auto single = new_hospital_closets(5, {0}, 0, 0, room.get());
  // A 0 leaves the upper row empty, while the lower row still gets its cabinet.
  EXPECT_TRUE(single->groups["top"]->children().empty());
  EXPECT_TRUE(single->items.count("bottom_closet_cover_1"));
  EXPECT_DOUBLE_EQ(single->items["bottom_right_edge"]->x, 94 - 4);
  // These were not passed to keep, so they are destroyed here, before TearDown detaches the stage.
  for (auto& c : {closets, three, single}) c->destroy();
}

}  // namespace
}  // namespace game::home_lib_inventory
