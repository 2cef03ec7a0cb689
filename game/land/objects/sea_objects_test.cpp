// The sea's objects on the launched game: the island's hammock and coconuts, the drifting
// bottle and its tentacle, and the ship.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "engine/core/runtime.hpp"
#include "engine/testing/harness.hpp"
#include "game/app/app.hpp"
#include "game/app/app_test_support.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/land/home_tolvyland.hpp"
#include "game/land/land_test_support.hpp"
#include "game/land/objects/floaters.hpp"
#include "game/land/objects/island.hpp"
#include "game/land/objects/ship.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using engine::TouchPhase;
using game::Json;
using namespace game::land;
namespace ls = game::lib_stats;

engine::TouchEvent touch_at(TouchPhase p, double x, double y) {
  engine::TouchEvent e;
  e.phase = p;
  e.x = x;
  e.y = y;
  e.x_start = x;
  e.y_start = y;
  return e;
}

class SeaObjectsTest : public land_testing::LandGameTest {
 protected:
  void SetUp() override {
    start("seaobjects");
    game_.harness->rt().bus().add("daily_challenge", [this](Json& e) { tasks.push_back(e.value("task", "")); });
    ASSERT_NO_FATAL_FAILURE(open_land());
    land->add_scene_char(true);
    pet = land->room->character();
    ASSERT_NE(pet, nullptr);
  }
  void TearDown() override {
    pet.reset();
    LandGameTest::TearDown();
  }
  static engine::TouchEvent ev(TouchPhase p, double x, double y, double x0, double y0, double t = 0) {
    engine::TouchEvent e;
    e.phase = p;
    e.x = x;
    e.y = y;
    e.x_start = x0;
    e.y_start = y0;
    e.time = t;
    return e;
  }
  // Brings the named map object into view.
  MapObjectPtr show(const std::string& name) {
    for (const auto& e : world->world_map) {
      if (e.name == name) world->load_map(e.x);
    }
    auto o = world->object(name);
    if (o) {
      EXPECT_TRUE(o->is_visible) << name;
    }
    return o;
  }
  bool said(const std::string& action) const { return count(action) > 0; }

  std::shared_ptr<game::lib_character::Character> pet;
  std::vector<std::string> tasks;
};

TEST_F(SeaObjectsTest, APullOfFortyBouncesAndFortyOneThrowsThePetIntoTheSea) {
  struct Case {
    double pull, stretch;
    bool catapult;
  };
  // The stretch follows the pull up to 15, holds 15 to a pull of 40 and then grows to 20.
  const std::vector<Case> cases = {{10, 10, false}, {30, 15, false}, {40, 15, false}, {41, 16, true}, {60, 20, true}};
  for (const auto& c : cases) {
    auto island = show("island");
    ASSERT_NE(island, nullptr);
    auto b = std::dynamic_pointer_cast<Island>(island->behaviour);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(world->put_character_on_hanging_net(true, true));
    tasks.clear();
    EXPECT_TRUE(b->touch_hammock(ev(TouchPhase::began, 200, 250, 200, 250)));
    EXPECT_TRUE(b->touch_hammock(ev(TouchPhase::moved, 200, 250 + c.pull, 200, 250)));
    EXPECT_NEAR(island->groups["hammock_front"]->y_scale, 1 + c.stretch / 100, 1e-9) << c.pull;
    EXPECT_NEAR(island->groups["character"]->y, c.stretch * 10 / 15, 1e-9) << c.pull;
    EXPECT_EQ(b->do_catapult, c.catapult) << c.pull;
    b->touch_hammock(ev(TouchPhase::ended, 200, 250 + c.pull, 200, 250));
    if (!c.catapult) {
      EXPECT_EQ(pet->current_state, "hanging_net") << c.pull;
      advance(1300);
      EXPECT_NEAR(island->groups["hammock_front"]->y_scale, 1, 1e-3) << c.pull;
      world->put_character_on_hanging_net(false, true);
      continue;
    }
    // The jump is counted at once; the pet flies for about a second and dives into the sea.
    EXPECT_EQ(std::count(tasks.begin(), tasks.end(), "hammoc_jump"), 1);
    EXPECT_EQ(pet->current_state, "catapult");
    // During the pop a touch of the hammock is taken and does nothing.
    EXPECT_TRUE(b->touch_hammock(ev(TouchPhase::began, 200, 250, 200, 250)));
    advance(100);
    EXPECT_TRUE(said("catapult"));
    EXPECT_EQ(pet->current_state, "catapult");
    // Once the pet has left, the free hammock lets touches through.
    EXPECT_FALSE(b->touch_hammock(ev(TouchPhase::began, 200, 250, 200, 250)));
    advance(1100);
    EXPECT_NE(pet->current_state, "catapult");
    EXPECT_NE(pet->current_state, "hanging_net");
    EXPECT_EQ(ls::get_game_data("hammock_sleep") ? *ls::get_game_data("hammock_sleep") : Json(0), Json(0));
    world->put_character_in_sea(false);
    advance(3000);
    pet->current_state = "floor";
  }
}

TEST_F(SeaObjectsTest, ATapSwingsTheHammockAtHalvingAmplitudes) {
  auto island = show("island");
  ASSERT_NE(island, nullptr);
  auto b = std::dynamic_pointer_cast<Island>(island->behaviour);
  // The free hammock lets a tap through.
  EXPECT_FALSE(b->touch_hammock(ev(TouchPhase::began, 200, 250, 200, 250)));
  ASSERT_TRUE(world->put_character_on_hanging_net(true, true));
  b->touch_hammock(ev(TouchPhase::began, 200, 250, 200, 250));
  b->touch_hammock(ev(TouchPhase::ended, 200, 250, 200, 250));
  EXPECT_TRUE(b->is_swinging);
  std::vector<double> seen;
  double lowest = 2;
  // Sampled in the middle of each 2 s cycle.
  for (int cycle = 0; cycle < 4; ++cycle) {
    for (int t = 0; t < 20; ++t) {
      advance(100);
      lowest = std::min(lowest, island->groups["hammock_front"]->y_scale);
      if (t == 9) seen.push_back(b->swing_factor);
    }
  }
  EXPECT_EQ(seen, (std::vector<double>{1, 0.5, 0.25, 0.25}));
  // The first cycle dips the cloth to 1 - 0.1.
  EXPECT_NEAR(lowest, 0.9, 0.01);
  // A pull stops the swing.
  b->touch_hammock(ev(TouchPhase::began, 200, 250, 200, 250));
  b->touch_hammock(ev(TouchPhase::moved, 200, 260, 200, 250));
  EXPECT_FALSE(b->is_swinging);
  b->touch_hammock(ev(TouchPhase::ended, 200, 260, 200, 250));
}

TEST_F(SeaObjectsTest, ACoconutReleasedNearTheMouthIsEatenAndFartherFalls) {
  auto island = show("island");
  ASSERT_NE(island, nullptr);
  auto b = std::dynamic_pointer_cast<Island>(island->behaviour);
  ASSERT_TRUE(world->put_character_on_hanging_net(true, true));
  double mx = 0, my = 0;
  pet->local_to_content(-20, -100, mx, my);
  struct Case {
    std::string coconut;
    double from_mouth;
    bool sick;
    std::string answer;
  };
  const std::vector<Case> cases = {{"coconut_1", 49, false, "coconut_take"},
                                   {"coconut_2", 50, false, "coconut_drop"},
                                   {"coconut_3", 0, true, "hammock_deny"}};
  for (const auto& c : cases) {
    ls::set_game_data("sick", c.sick ? Json{{"name", "flu"}} : Json());
    auto nut = island->items[c.coconut];
    ASSERT_NE(nut, nullptr) << c.coconut;
    double cx = 0, cy = 0;
    nut->local_to_content(0, 0, cx, cy);
    actions.clear();
    tasks.clear();
    b->touch_coconut(nut, ev(TouchPhase::began, cx, cy, cx, cy, 0));
    // 30 units bend it only; past 40 it comes off the palm.
    b->touch_coconut(nut, ev(TouchPhase::moved, cx, cy + 30, cx, cy, 100));
    EXPECT_FALSE(nut->props.value("pulled_out", false));
    EXPECT_GE(nut->y_scale, 1.0);
    b->touch_coconut(nut, ev(TouchPhase::moved, cx, cy + 45, cx, cy, 150));
    EXPECT_TRUE(nut->props.value("pulled_out", false));
    EXPECT_EQ(nut->parent(), world->layers["drag"].get());
    const double rx = mx + c.from_mouth, ry = my;
    b->touch_coconut(nut, ev(TouchPhase::moved, rx, ry, cx, cy, 300));
    EXPECT_TRUE(said(c.sick ? "hammock_deny" : "coconut_beg")) << c.coconut;
    b->touch_coconut(nut, ev(TouchPhase::ended, rx, ry, cx, cy, 400));
    if (c.answer == "coconut_take") {
      EXPECT_TRUE(said("coconut_take"));
      EXPECT_EQ(std::count(tasks.begin(), tasks.end(), "coconut_give"), 1);
      EXPECT_TRUE(nut->removed());
    } else {
      EXPECT_FALSE(said("coconut_take")) << c.coconut;
      if (!c.sick) {
        EXPECT_TRUE(said("coconut_drop"));
      }
      EXPECT_FALSE(nut->removed());
      advance(600);
      EXPECT_TRUE(nut->removed()) << c.coconut;
    }
    EXPECT_EQ(island->items.count(c.coconut), 0u) << c.coconut;
  }
  ls::set_game_data("sick", Json());
  // A short touch that never plucks squashes the coconut, which wobbles back upright.
  auto nut = island->items["coconut_4"];
  double cx = 0, cy = 0;
  nut->local_to_content(0, 0, cx, cy);
  b->touch_coconut(nut, ev(TouchPhase::began, cx, cy, cx, cy, 0));
  b->touch_coconut(nut, ev(TouchPhase::ended, cx, cy, cx, cy, 100));
  EXPECT_NEAR(nut->x_scale, 0.9, 1e-9);
  advance(1100);
  EXPECT_NEAR(nut->x_scale, 1, 1e-3);
  EXPECT_EQ(nut->parent() != world->layers["drag"].get(), true);
}

TEST_F(SeaObjectsTest, TheBottleFollowsWithinItsReachAndTheTentacleTakesItBack) {
  // The reach: 250 straight up, one less a degree away on the left down to 150, 150 below.
  struct Reach {
    double theta, limit;
  };
  for (const auto& r : std::vector<Reach>{{270, 250}, {220, 200}, {180, 160}, {120, 150}, {359, 161}, {0, 150}, {90, 150}})
    EXPECT_DOUBLE_EQ(Floater::reach(1000, r.theta), r.limit) << r.theta;
  EXPECT_DOUBLE_EQ(Floater::reach(80, 270), 80);

  auto bottle = show("treasure_bottle");
  ASSERT_NE(bottle, nullptr);
  auto b = std::dynamic_pointer_cast<Floater>(bottle->behaviour);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->is_bottle);
  auto layer = bottle->layers["float"];
  double ox = 0, oy = 0;
  bottle->local_to_content(0, 0, ox, oy);
  pet->current_state = "floor";
  // A short drag makes no tentacle; letting go still sends the bottle under and startles the pet.
  EXPECT_TRUE(b->touch(ev(TouchPhase::began, ox, oy - 10, ox, oy - 10)));
  b->touch(ev(TouchPhase::moved, ox, oy - 60, ox, oy - 10));
  EXPECT_EQ(bottle->items.count("tentacle_back"), 0u);
  b->touch(ev(TouchPhase::ended, ox, oy - 60, ox, oy - 10));
  EXPECT_TRUE(b->is_parking);
  EXPECT_TRUE(said("monster_land"));
  // While it is pulled under, touches are not taken; 2750 ms later it bobs again.
  EXPECT_FALSE(b->touch(ev(TouchPhase::began, ox, oy, ox, oy)));
  advance(2800);
  EXPECT_FALSE(b->is_parking);
  EXPECT_NEAR(layer->x, 0, 1e-6);

  // Far up: the finger at 400 above is held at 250 (less the grab offset); the tentacle chases.
  b->touch(ev(TouchPhase::began, ox, oy - 10, ox, oy - 10));
  b->touch(ev(TouchPhase::moved, ox, oy - 400, ox, oy - 10));
  double lx = 0, ly = 0;
  layer->local_to_content(0, 0, lx, ly);
  EXPECT_NEAR(oy - ly, 250 - 10 - 0.2, 1.0);
  ASSERT_EQ(bottle->items.count("tentacle_back"), 1u);
  EXPECT_FALSE(bottle->items["tentacle_front"]->is_visible);
  advance(260);
  EXPECT_TRUE(b->grabbed);
  EXPECT_TRUE(bottle->items["tentacle_front"]->is_visible);
  // Dragging on briskly keeps it; a finger that rests loses it 50 ms later.
  for (int i = 0; i < 3; ++i) {
    b->touch(ev(TouchPhase::moved, ox + 10 * (i + 1), oy - 400, ox, oy - 10));
    advance(30);
    EXPECT_FALSE(b->is_parking) << i;
  }
  advance(60);
  EXPECT_TRUE(b->is_parking);
  EXPECT_FALSE(b->touch(ev(TouchPhase::moved, ox, oy - 300, ox, oy - 10)));
  advance(300);
  EXPECT_EQ(bottle->items.count("tentacle_back"), 0u);
  advance(2500);
  EXPECT_FALSE(b->is_parking);
}

TEST_F(SeaObjectsTest, TheShipFiresOnlyWithThePetAboardAndIsSavedWhereItStops) {
  auto ship = show("ship");
  ASSERT_NE(ship, nullptr);
  auto b = std::dynamic_pointer_cast<Ship>(ship->behaviour);
  ASSERT_NE(b, nullptr);
  ls::set_room_data("tolvyland", "ship_data", Json());
  const double normal = world->sail_speed;
  // The cannon lets the touch through while nobody is aboard.
  EXPECT_FALSE(b->touch(ev(TouchPhase::began, 0, 0, 0, 0), "cannon"));
  ASSERT_TRUE(world->put_character_on_ship(true));
  tasks.clear();
  EXPECT_TRUE(b->touch(ev(TouchPhase::began, 0, 0, 0, 0), "cannon"));
  EXPECT_TRUE(b->is_shooting);
  advance(400);
  EXPECT_TRUE(b->touch(ev(TouchPhase::began, 0, 0, 0, 0), "cannon"));
  advance(800);
  EXPECT_FALSE(b->is_shooting);
  EXPECT_EQ(std::count(tasks.begin(), tasks.end(), "cannon_shot"), 1);
  // Boarding and leaving a ship that never sailed saves nothing.
  world->put_character_on_ship(false);
  EXPECT_EQ(ls::get_room_data("tolvyland", "ship_data") ? *ls::get_room_data("tolvyland", "ship_data") : Json(), Json());
  // The fast sails triple the sailing speed and are saved at once; furled, the speed is back.
  ASSERT_EQ(ship->items.count("fast_sail_on"), 1u);
  b->touch(ev(TouchPhase::began, 0, 0, 0, 0), "sails");
  EXPECT_DOUBLE_EQ(world->sail_speed, 3 * normal);
  EXPECT_TRUE(ship->items["fast_sail_on"]->is_visible);
  const Json* saved = ls::get_room_data("tolvyland", "ship_data");
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ((*saved)["sails"], 1);
  b->touch(ev(TouchPhase::began, 0, 0, 0, 0), "sails");
  EXPECT_DOUBLE_EQ(world->sail_speed, normal);
  advance(200);
  EXPECT_FALSE(ship->items["fast_sail_on"]->is_visible);
  // A voyage to the left: the ship faces its heading and is saved where it stops.
  ls::set_room_data("tolvyland", "ship_data", Json());
  b->start(-3, false);
  EXPECT_LT(ship->x_scale, 0);
  ship->x -= 40;
  b->start(0, false);
  saved = ls::get_room_data("tolvyland", "ship_data");
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ((*saved)["dir"], -1);
  EXPECT_EQ((*saved)["sails"], 0);
  EXPECT_NEAR((*saved)["x"].get<double>(), world->content_to_world(ship->x).value_or(-1), 1e-6);
  // A saved record that is not a table is ignored (normal sails) and written whole at the next save.
  ls::set_room_data("tolvyland", "ship_data", Json("junk"));
  auto other = new_map_object("ship", "ship_bad_data", Json(), true);
  world->layers["character_sea"]->insert(other);
  add_ship_functions(*world, *other);
  auto b2 = std::dynamic_pointer_cast<Ship>(other->behaviour);
  ASSERT_NE(b2, nullptr);
  EXPECT_FALSE(b2->fast_mode);
  EXPECT_DOUBLE_EQ(world->sail_speed, normal);
  b2->save_data();
  saved = ls::get_room_data("tolvyland", "ship_data");
  ASSERT_NE(saved, nullptr);
  ASSERT_TRUE(saved->is_object());
  for (const char* key : {"x", "dir", "sails"}) EXPECT_TRUE((*saved)[key].is_number()) << key;
  other->destroy();
}

// The island with the pet in its hammock, the ship with the pet aboard under its fast sails,
// the dragged bottle with its tentacle and the bee bush, at 16:9 and 4:3; the pictures are
// left in the temporary folder ("tolvy-sea-WHAT-WxH.png") to be looked at.
TEST(SeaScreens, TheIslandTheShipAndTheBottleAtBothShapes) {
  for (const auto& [w, h] : {std::pair{1138, 640}, std::pair{960, 720}}) {
    land_testing::LandOnScreen s;
    ASSERT_NO_FATAL_FAILURE(s.open("sea", w, h));
    auto* land = s.land;
    auto world = s.world;
    auto& harness = *s.game.harness;
    land->add_scene_char(true);
    world->load_map(s.x_of("island"));
    harness.advance(500);
    EXPECT_TRUE(world->put_character_on_hanging_net(true));
    harness.advance(1500);
    s.shot("island");
    world->put_character_on_hanging_net(false, true);
    world->load_map(s.x_of("ship"));
    harness.advance(500);
    EXPECT_TRUE(world->put_character_on_ship(true));
    auto ship = world->object("ship");
    ASSERT_NE(ship, nullptr);
    if (auto b = std::dynamic_pointer_cast<Ship>(ship->behaviour)) b->set_sails(true, false);
    harness.advance(2000);
    s.shot("ship");
    world->put_character_on_ship(false);
    world->load_map(s.x_of("treasure_bottle"));
    harness.advance(500);
    auto bottle = world->object("treasure_bottle");
    ASSERT_NE(bottle, nullptr);
    auto fb = std::dynamic_pointer_cast<Floater>(bottle->behaviour);
    double ox = 0, oy = 0;
    bottle->local_to_content(0, 0, ox, oy);
    fb->touch(touch_at(TouchPhase::began, ox, oy - 10));
    fb->touch(touch_at(TouchPhase::moved, ox - 60, oy - 200));
    harness.advance(270);
    fb->touch(touch_at(TouchPhase::moved, ox - 70, oy - 210));
    s.shot("bottle");
    fb->touch(touch_at(TouchPhase::ended, ox - 70, oy - 210));
  }
}

}  // namespace
