// The land's objects on the launched game: pulling up a plant, the shark's turns at the sea's
// ends and its attack, the sponge on the shower rock, and the sea's waves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/app/app_test_support.hpp"
#include "game/land/brewing/plant.hpp"
#include "game/land/home_tolvyland.hpp"
#include "engine/display/sprite.hpp"
#include "game/land/objects/hen_house.hpp"
#include "game/land/objects/mailbox.hpp"
#include "game/land/objects/shark.hpp"
#include "game/land/objects/water_side.hpp"
#include "game/land/land_test_support.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using game::Json;
using namespace game::land;
namespace ls = game::lib_stats;

class LandObjectsTest : public land_testing::LandGameTest {
 protected:
  void SetUp() override {
    start("landobjects");
    ASSERT_NO_FATAL_FAILURE(open_land());
  }
  void TearDown() override {
    made.clear();
    LandGameTest::TearDown();
  }
  static engine::TouchEvent ev(engine::TouchPhase p, double x, double y) {
    engine::TouchEvent e;
    e.phase = p;
    e.x = x;
    e.y = y;
    return e;
  }
  std::shared_ptr<game::lib_character::Character> pet() {
    land->add_scene_char(true);
    return land->room->character();
  }

  std::vector<std::shared_ptr<engine::display::Node>> made;
};

TEST_F(LandObjectsTest, APlantIsPickedOnlyByAPullAboveItsStart) {
  using engine::TouchPhase;
  struct Case {
    double dx, dy;
    bool picked;
  };
  // 41 to the side and 1 up picks; straight down never does; a tap picks nothing.
  const std::vector<Case> cases = {{41, -1, true}, {0, -41, true}, {0, 100, false}, {39, -1, false}, {2, -2, false}};
  for (const auto& c : cases) {
    int collected = 0;
    game::land::brewing::PlantParams p;
    p.id = 1;
    p.variation_id = 1;
    p.x = 200;
    p.y = 250;
    p.group = world->layers["interface"].get();
    p.collect_callback = [&](const engine::TouchEvent&) { ++collected; };
    auto plant = game::land::brewing::new_growing_ingredient(p);
    ASSERT_NE(plant, nullptr);
    made.push_back(plant);
    double cx = 0, cy = 0;
    plant->local_to_content(0, -10, cx, cy);
    EXPECT_TRUE(plant->handle_touch(ev(TouchPhase::began, cx, cy)));
    plant->handle_touch(ev(TouchPhase::moved, cx + c.dx, cy + c.dy));
    plant->handle_touch(ev(TouchPhase::ended, cx + c.dx, cy + c.dy));
    EXPECT_EQ(plant->picked, c.picked) << c.dx << "," << c.dy;
    EXPECT_EQ(collected, c.picked ? 1 : 0) << c.dx << "," << c.dy;
    // A combined plant keeps its stem once picked; its fruit goes.
    EXPECT_EQ(plant->groups["pick"]->is_visible, !c.picked);
    EXPECT_TRUE(plant->groups["base"]->is_visible);
    // A picked plant never answers again; a disabled one lets the touch through.
    if (c.picked) {
      EXPECT_FALSE(plant->handle_touch(ev(TouchPhase::began, cx, cy)));
    } else {
      plant->enable(false);
      EXPECT_FALSE(plant->handle_touch(ev(TouchPhase::began, cx, cy)));
    }
  }
  // A single plant shows nothing once picked.
  game::land::brewing::PlantParams s;
  s.id = 4;
  s.group = world->layers["interface"].get();
  auto single = game::land::brewing::new_growing_ingredient(s);
  ASSERT_NE(single, nullptr);
  made.push_back(single);
  single->pick(ev(TouchPhase::moved, 0, 0));
  EXPECT_FALSE(single->layers["shadow"]->is_visible);
  EXPECT_FALSE(single->groups["pick"]->is_visible);
  // An id outside the table makes no plant.
  s.id = 999;
  EXPECT_EQ(game::land::brewing::new_growing_ingredient(s), nullptr);
}

// A shark risen in its lane at the sea's start, circling off, the pet floating in the sea.
struct SharkSetup {
  MapObjectPtr object;
  std::shared_ptr<Shark> shark;
};

TEST_F(LandObjectsTest, AnEdgeTurnCountsOnceAndASwimmerIsNeverAttacked) {
  auto p = pet();
  ASSERT_NE(p, nullptr);
  world->load_map(3050);
  auto make = [&](const std::string& name) {
    auto o = new_map_object("shark", name);
    world->layers["character_sea"]->insert(o);
    add_shark_functions(*world, *o);
    made.push_back(o);
    auto s = std::static_pointer_cast<Shark>(o->behaviour);
    s->sea_start = 3000;
    s->sea_end = 9000;
    s->on_show();
    o->x = *world->world_to_content(3050);
    o->is_visible = true;
    world->speed = 0;
    s->frame(1);  // the first lane
    s->speed_callback = nullptr;
    s->diving = false;
    o->y = *s->target_y;
    s->do_circle = false;
    s->kill_turn_count = s->go_away_turn_count = 0;
    return SharkSetup{o, s};
  };
  p->current_state = "sea";
  auto [o, s] = make("shark_test_1");
  s->set_speed(-s->base_speed);
  // Many frames in the zone near the sea's start: one turn, when the shark is reversed.
  for (int i = 0; i < 10; ++i) {
    o->x = *world->world_to_content(3050);
    s->frame(1);
  }
  EXPECT_EQ(s->direction, 1);
  EXPECT_EQ(s->kill_turn_count, 1);
  EXPECT_FALSE(s->kill);
  // Each real reversal counts: the attack comes at the shark's own number of turns.
  for (int t = 2; t <= s->attack_turns; ++t) {
    EXPECT_FALSE(s->kill) << t;
    s->set_speed(-s->base_speed);
    o->x = *world->world_to_content(3050);
    s->frame(1);
    EXPECT_EQ(s->kill_turn_count, t);
  }
  EXPECT_TRUE(s->kill);

  // While the land scrolls (the pet swims) every turn zeroes the count.
  auto [o2, s2] = make("shark_test_2");
  world->speed = 2;
  for (int t = 0; t < 6; ++t) {
    s2->set_speed(-s2->base_speed);
    o2->x = *world->world_to_content(3050);
    s2->frame(1);
    EXPECT_EQ(s2->kill_turn_count, 0);
  }
  EXPECT_FALSE(s2->kill);
  // Out of the water the turns count towards leaving.
  world->speed = 0;
  p->current_state = "floor";
  for (int t = 0; t < 4 && !s2->go_away; ++t) {
    s2->set_speed(-s2->base_speed);
    o2->x = *world->world_to_content(3050);
    s2->frame(1);
  }
  EXPECT_TRUE(s2->go_away);
  EXPECT_FALSE(s2->kill);
}

TEST_F(LandObjectsTest, TheSpongeStaysBelowTheTopAndFliesHome) {
  using engine::TouchPhase;
  auto rock = new_map_object("waterfall_rock", "rock_test");
  rock->x = 240;
  rock->y = 250;
  world->layers["map_objects"]->insert(rock);
  add_shower_rock_functions(*world, *rock);
  made.push_back(rock);
  auto b = std::static_pointer_cast<ShowerRock>(rock->behaviour);
  ASSERT_NE(b, nullptr);
  auto sponge = rock->items["sponge"];
  ASSERT_NE(sponge, nullptr);
  const double home_x = sponge->x, home_y = sponge->y;
  double cx = 0, cy = 0;
  sponge->local_to_content(0, 0, cx, cy);
  EXPECT_TRUE(b->touch(ev(TouchPhase::began, cx, cy)));
  EXPECT_EQ(sponge->parent(), world->layers["drag"].get());
  EXPECT_FALSE(rock->items["sponge_shadow"]->is_visible);
  game_.harness->advance(100);
  b->touch(ev(TouchPhase::moved, 200, 200));
  double sx = 0, sy = 0;
  sponge->local_to_content(0, 0, sx, sy);
  EXPECT_NEAR(sx, 200, 0.01);
  EXPECT_NEAR(sy, 170, 0.01);  // 30 above the finger
  // Too near the top: y stays, x follows.
  const double top = game_.harness->rt().screen().screen_origin_y();
  b->touch(ev(TouchPhase::moved, 220, top + 60));
  sponge->local_to_content(0, 0, sx, sy);
  EXPECT_NEAR(sx, 220, 0.01);
  EXPECT_NEAR(sy, 170, 0.01);
  b->touch(ev(TouchPhase::ended, 220, top + 60));
  game_.harness->advance(400);
  EXPECT_EQ(sponge->parent(), rock.get());
  EXPECT_DOUBLE_EQ(sponge->x, home_x);
  EXPECT_DOUBLE_EQ(sponge->y, home_y);
  EXPECT_TRUE(rock->items["sponge_shadow"]->is_visible);
}

TEST_F(LandObjectsTest, TheSeaWavesFollowTheWorldsPhase) {
  const Record* sea = nullptr;
  for (const auto& e : world->world_map)
    if (e.id == "sea_water") sea = &e;
  ASSERT_NE(sea, nullptr);
  world->load_map(sea->x);
  game_.harness->advance(500);
  auto o = world->object(sea->name);
  ASSERT_NE(o, nullptr);
  ASSERT_TRUE(o->is_visible);
  ASSERT_TRUE(o->items.count("waves_1"));
  EXPECT_LT(world->sea_alpha, 1);
  EXPECT_DOUBLE_EQ(o->items["waves_1"]->alpha, world->sea_alpha);
  EXPECT_DOUBLE_EQ(o->items["waves_2"]->alpha, 1 - world->sea_alpha);
  // The waves are found among the items there are now: another item between their keys, a
  // wave put in another's place, a wave gone.
  auto shimmer = std::static_pointer_cast<Sea>(o->behaviour);
  ASSERT_TRUE(shimmer && shimmer->update);
  auto between = std::make_shared<engine::display::Node>();
  o->items["waves_1a"] = between;
  shimmer->update(0.25);
  EXPECT_DOUBLE_EQ(o->items["waves_1"]->alpha, 0.25);
  EXPECT_DOUBLE_EQ(o->items["waves_2"]->alpha, 0.75);
  EXPECT_DOUBLE_EQ(between->alpha, 1);
  auto fresh = std::make_shared<engine::display::Node>();
  o->items["waves_2"] = fresh;
  o->items.erase("waves_1a");
  shimmer->update(0.125);
  EXPECT_DOUBLE_EQ(fresh->alpha, 0.875);
  o->items.erase("waves_1");
  shimmer->update(0.5);
  EXPECT_DOUBLE_EQ(fresh->alpha, 0.5);
}

TEST_F(LandObjectsTest, AScooterRideThatStaysOnTheLandIsUndone) {
  auto p = pet();
  ASSERT_NE(p, nullptr);
  world->load_map(entry("scooter")->x);
  game_.harness->advance(200);
  auto o = world->object("scooter");
  ASSERT_NE(o, nullptr);
  ASSERT_TRUE(o->touch_animate);
  const double home_x = o->x;
  int done = 0;
  o->touch_animate([&] { ++done; });
  EXPECT_EQ(p->current_state, "scooter");
  EXPECT_EQ(p->parent(), o->groups["front"].get());
  EXPECT_TRUE(o->items.count("front_cover"));
  EXPECT_EQ(std::count(actions.begin(), actions.end(), "scooter_start"), 1);
  game_.harness->advance(1700);
  EXPECT_EQ(done, 1);
  EXPECT_GT(o->x, home_x + 400);
  // The action did not leave the land: the next hide brings the scooter back and the pet
  // down to the floor, with its shadow and its turning.
  o->on_hide();
  EXPECT_DOUBLE_EQ(o->x, home_x);
  EXPECT_FALSE(o->items.count("front_cover"));
  EXPECT_EQ(p->current_state, "floor");
  EXPECT_EQ(p->parent(), world->layers["character"].get());
  EXPECT_GT(p->x_scale, 0);
  // Without a pet the action goes on at once.
  land->add_scene_char(false);
  if (!world->get_character()) {
    o->touch_animate([&] { ++done; });
    EXPECT_EQ(done, 2);
  }
}

TEST_F(LandObjectsTest, TheMailboxDeliversOnItsScheduleADayApart) {
  for (const char* k : {"letter", "letter_next", "letter_queue"}) ls::set_game_data(k, Json());
  auto make = [&] {
    auto o = new_map_object("mailbox", "mailbox_test");
    world->layers["map_objects"]->insert(o);
    add_mailbox_functions(*world, *o);
    made.push_back(o);
    return o;
  };
  // The first visit ever: a lottery letter waits, and the rest of the cycle is queued.
  auto box = make();
  ASSERT_TRUE(box->items.count("letter"));
  EXPECT_TRUE(box->items["letter"]->is_visible);
  EXPECT_TRUE(box->enabled);
  EXPECT_EQ(*ls::get_game_data("letter"), 2);
  EXPECT_EQ(*ls::get_game_data("letter_queue"), Json::array({1}));
  // A waiting letter stays across visits until it is opened.
  EXPECT_TRUE(make()->items.count("letter"));
  const double opened = ls::now();
  check_mailbox(*box);
  EXPECT_FALSE(box->items.count("letter"));
  EXPECT_FALSE(box->enabled);
  EXPECT_FALSE(ls::get_game_data("letter") && !ls::get_game_data("letter")->is_null());
  EXPECT_DOUBLE_EQ(ls::get_game_data("letter_next")->get<double>(), opened + 86400);
  // 23 hours later: empty, nothing changes.
  game_.harness->jump_device_clock(23 * 3600);
  EXPECT_FALSE(make()->items.count("letter"));
  EXPECT_DOUBLE_EQ(ls::get_game_data("letter_next")->get<double>(), opened + 86400);
  // 25 hours: the "no letter" of the cycle is taken, the box stays empty, the next is a day on.
  game_.harness->jump_device_clock(2 * 3600);
  EXPECT_FALSE(make()->items.count("letter"));
  EXPECT_DOUBLE_EQ(ls::get_game_data("letter_next")->get<double>(), ls::now() + 86400);
  EXPECT_EQ(*ls::get_game_data("letter_queue"), Json::array());
  // A day on, a new cycle brings the next lottery letter.
  game_.harness->jump_device_clock(86400);
  auto next = make();
  ASSERT_TRUE(next->items.count("letter"));
  EXPECT_TRUE(next->items["letter"]->is_visible);
  EXPECT_EQ(*ls::get_game_data("letter"), 2);
  // A kind that the table does not hold opens nothing.
  ls::set_game_data("letter", 9);
  auto odd = make();
  check_mailbox(*odd);
  EXPECT_EQ(*ls::get_game_data("letter"), 9);
}

TEST_F(LandObjectsTest, TheHenRestsForTheCooldownAndWakesByHerself) {
  auto make = [&] {
    auto o = new_map_object("hen_house", "hen_house_test");
    world->layers["map_objects"]->insert(o);
    add_hen_house_functions(*world, *o);
    made.push_back(o);
    return o;
  };
  const double timeout = 43200;
  struct Case {
    Json cow_sleep;
    bool resting;
  };
  // An egg 100 s ago rests her; none, an old one or a value that is no time leaves her awake.
  const std::vector<Case> cases = {{ls::now() - 100, true}, {Json(), false}, {ls::now() - timeout - 1, false}, {"soon", false}};
  for (const auto& c : cases) {
    ls::set_game_data("cow_sleep", c.cow_sleep, true);
    auto o = make();
    EXPECT_EQ(o->call("check_grow_timer") == true, c.resting) << c.cow_sleep.dump();
  }
  ls::set_game_data("night", 0);
  ls::set_game_data("cow_sleep", ls::now() - (timeout - 2), true);
  auto o = make();
  o->on_show();
  ASSERT_TRUE(o->items.count("hen"));
  EXPECT_FALSE(o->items["hen"]->is_visible);
  // The rest ends by itself: she comes out and the key is gone.
  game_.harness->advance(2500);
  EXPECT_TRUE(o->items["hen"]->is_visible);
  EXPECT_FALSE(ls::get_game_data("cow_sleep", true) && !ls::get_game_data("cow_sleep", true)->is_null());
  EXPECT_FALSE(o->call("check_grow_timer") == true);
  // She came out flapping; the flap over, she rests in her "sleep" loop.
  auto hen = std::dynamic_pointer_cast<engine::display::Sprite>(o->items["hen"]);
  ASSERT_TRUE(hen);
  EXPECT_EQ(hen->sequence_name(), "sleep");
  EXPECT_TRUE(hen->is_playing());
  // A touch goes on once her flap has ended.
  int done = 0;
  o->touch_animate([&] { ++done; });
  EXPECT_EQ(hen->sequence_name(), "wings");
  game_.harness->advance(300);
  EXPECT_EQ(done, 0);
  game_.harness->advance(200);
  EXPECT_EQ(done, 1);
  // At nightfall she is gone and her sprite stands still.
  o->on_set_darkness(true, true);
  EXPECT_FALSE(hen->is_visible);
  EXPECT_FALSE(hen->is_playing());
}

}  // namespace

