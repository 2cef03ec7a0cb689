// The land: the layout and the map, the sections, the scrolling, the sky switch and the
// scene's own keys, on the launched game.
#include "game/land/home_tolvyland.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <cmath>
#include <optional>

#include "engine/core/runtime.hpp"
#include "engine/display/assets.hpp"
#include "engine/particles/kit.hpp"
#include "engine/testing/harness.hpp"
#include "game/app/app.hpp"
#include "game/app/app_test_support.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/land/land_test_support.hpp"
#include "game/state/land_position.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using game::Json;
using namespace game::land;
namespace ls = game::lib_stats;

class LandTest : public land_testing::LandGameTest {
 protected:
  void SetUp() override {
    start("land", false);
    ASSERT_NO_FATAL_FAILURE(open_land());
  }
  static Record section(double x, double start, double end) {
    Record r;
    r.name = "_CONTROL_";
    r.x = x;
    r.x_start = start;
    r.x_end = end;
    return r;
  }

  // A pet shown on the land with no need, standing at the world position of the entry.
  std::shared_ptr<game::lib_character::Character> pet_at(const std::string& name, double dx = 0) {
    for (const char* need : {"food", "sleep", "fun"}) ls::set_stats_data(need, 100, true);
    ls::set_stats_data("wc", 0, true);
    ls::set_game_data("sick", Json());
    land->add_scene_char(true);
    auto pet = land->room->character();
    if (pet && entry(name)) world->load_map(entry(name)->x + dx);
    return pet;
  }
};

TEST_F(LandTest, TheLayoutPlacesEntriesAndGivesTheWorldItsLength) {
  EXPECT_DOUBLE_EQ(world->world_size, 19535);
  const std::vector<std::pair<std::string, double>> mountains = {
      {"mountain_01", 1}, {"mountain_02", 500}, {"mountain_03", 700}, {"mountain_04", 1100}, {"mountain_05", 1300}};
  for (const auto& [name, x] : mountains) {
    ASSERT_NE(entry(name), nullptr) << name;
    EXPECT_DOUBLE_EQ(entry(name)->x, x) << name;
  }
  // One sea row stands for four objects at one place, a floater for two.
  const Record* sea = entry("sea_07");
  ASSERT_NE(sea, nullptr);
  for (const char* suffix : {"_front", "_shark_back", "_shark_front"}) {
    const Record* copy = entry(std::string("sea_07") + suffix);
    ASSERT_NE(copy, nullptr) << suffix;
    EXPECT_EQ(copy->id, "sea_water_front");
    EXPECT_DOUBLE_EQ(copy->x, sea->x);
  }
  EXPECT_DOUBLE_EQ(entry("sea_07_shark_back")->y_offset, sea->y_offset - 10);
  ASSERT_NE(entry("treasure_bottle_particles"), nullptr);
  EXPECT_EQ(entry("treasure_bottle_particles")->layer, "sea_particles");
  EXPECT_EQ(entry("treasure_bottle")->linked_obj_idx, "treasure_bottle_particles");
  // At a point two stretches share, the earlier row answers.
  EXPECT_EQ(world->check_control("birds_habitat", 2963).second, "country");
  EXPECT_EQ(world->check_control("birds_habitat", 2964).second, "sea");
  EXPECT_EQ(world->check_control("ambient_sound", 19000).second, "country");
}

TEST_F(LandTest, AShortLayoutIsStretchedToTwiceTheScreen) {
  World w;
  Record a;
  a.name = "a";
  a.id = "tree_1";
  a.x_offset = 100;
  Record b = a;
  b.name = "b";
  b.layer = "mountains";
  b.x_offset = 200;
  w.read_layout({a, b});
  const auto& s = game_.harness->rt().screen();
  EXPECT_DOUBLE_EQ(w.world_size, 2 * (s.content_width() - 2 * s.screen_origin_x()));
  // The entry with a layer stands 200 after the cursor and does not move it.
  EXPECT_DOUBLE_EQ(w.world_map[1].x, 300);
}

TEST_F(LandTest, LoadingTheMapJumpsAndPlacesByWindowAndParallax) {
  world->load_map(0.0);
  EXPECT_DOUBLE_EQ(world->world_size - world->world_zero, 1);
  world->load_map(50.0);
  // The home stands by world position 50 and is on screen at the start.
  auto home = world->object("tolvy_home");
  ASSERT_NE(home, nullptr);
  EXPECT_TRUE(home->is_visible);
  EXPECT_NEAR(home->x, world->world_zero_offset + (entry("tolvy_home")->x - 50), 1e-6);
  // A mountain with speed factor 0.8 is placed at 0.8 times its screen x.
  auto m = world->object("mountain_02");
  ASSERT_NE(m, nullptr);
  EXPECT_NEAR(m->x, 0.8 * (world->world_zero_offset + 500 - 50), 1e-6);
  // The waterfall (spawn offset 350) is shown 300 beyond the right edge, a tree (150) is not.
  const auto& s = game_.harness->rt().screen();
  const double right = s.content_width() - s.screen_origin_x();
  world->load_map(entry("waterfall")->x - (right + 300 - world->world_zero_offset));
  EXPECT_TRUE(world->object("waterfall") && world->object("waterfall")->is_visible);
  world->load_map(entry("tree_12")->x - (right + 300 - world->world_zero_offset));
  auto tree = world->object("tree_12");
  EXPECT_TRUE(!tree || !tree->is_visible);
}

TEST_F(LandTest, SectionsRampWrapAndTheFirstAnswers) {
  Record ramp = section(1000, -100, 300);
  ramp.id = "character_y";
  ramp.section_y_offset = 15;
  ramp.change_dist = 100;
  auto saved = world->world_controls;
  world->world_controls["character_y"] = {ramp};
  land->add_scene_char(false);
  const double base = game_.harness->rt().screen().content_height() / 2 + 125;
  for (auto [pos, shift] : {std::pair{900.0, 0.0}, {950.0, 7.5}, {1050.0, 15.0}, {1300.0, 0.0}})
    EXPECT_NEAR(world->calc_character_y(pos, false, true) - base, shift, 1e-9) << pos;
  // A section reaching back over 0 covers the end of the world and its start.
  Record wrap = section(20, -100, 50);
  EXPECT_TRUE(world->in_bounds(world->world_size - 50, &wrap));
  EXPECT_TRUE(world->in_bounds(60.0, &wrap));
  EXPECT_FALSE(world->in_bounds(100.0, &wrap));
  world->world_controls = saved;
}

// The frame's walks over the map and the sea take the objects there are now: one made since
// the last frame is walked, a destroyed one is not, even when another item came in its place.
TEST_F(LandTest, TheFrameWalksOnlyTheMapObjectsThereAreNow) {
  world->load_map(50.0);
  game_.harness->frame();
  ASSERT_EQ(world->object("sea_07"), nullptr) << "the sea must be made after the first walk";
  world->load_map(entry("sea_07")->x);
  auto sea = world->object("sea_07");
  auto front = world->object("sea_07_front");
  ASSERT_TRUE(sea && sea->is_visible && front && front->is_visible);
  int walked = 0, shimmered = 0, front_shimmered = 0;
  sea->on_map_enterFrame = [&](double) { ++walked; };
  sea->update = [&](double) { ++shimmered; };
  front->update = [&](double) { ++front_shimmered; };
  game_.harness->frame();
  EXPECT_EQ(walked, 1);
  EXPECT_EQ(shimmered, 1);
  EXPECT_EQ(front_shimmered, 1);
  // Gone, and the count of items the same as before.
  world->destroy_item("sea_07");
  world->items["stand_in"] = std::make_shared<MapObject>();
  game_.harness->frame();
  EXPECT_EQ(walked, 1);
  EXPECT_EQ(shimmered, 1);
  EXPECT_EQ(front_shimmered, 2);
  world->destroy_item("sea_07_front");
  game_.harness->frame();
  EXPECT_EQ(front_shimmered, 2);
}

TEST_F(LandTest, ATapWalksTheViewAndSavingIsOffOnlyWhileItMoves) {
  land->add_scene_char(false);
  auto home = world->object("tolvy_home");
  ASSERT_NE(home, nullptr);
  const double before = home->x;
  engine::TouchEvent e;
  e.x = e.x_start = world->world_zero_offset + 150;
  e.y = e.y_start = 290;
  e.time = game_.harness->rt().time_ms();
  world->touch(e, *world->items["land"]);
  e.phase = engine::TouchPhase::ended;
  world->touch(e, *world->items["land"]);
  game_.harness->advance(200);
  EXPECT_LT(home->x, before);
  EXPECT_TRUE(ls::state().save_disabled);
  // At 60 frames a second the walk moves one unit a frame.
  const double step_before = home->x;
  game_.harness->frame();
  EXPECT_NEAR(step_before - home->x, 1, 0.2);
  // A world destroyed mid-scroll gives saving back.
  land->room->destroy_item("world");
  EXPECT_FALSE(ls::state().save_disabled);
}

// The pet walking on the land and sailing the ship, driven by the finger through the stage: a
// tap goes to the tapped point and stands, a hold and a drag walk only while the finger is down.
class LandWalkTest : public LandTest {
 protected:
  void SetUp() override {
    start("land", false);
    game::testing::LaunchedGame::past_first_run();
    ASSERT_NO_FATAL_FAILURE(open_land());
  }
  // A point `dx` right of the middle where the land or the sky takes the touch (past the pet's
  // eye rect, which passes every touch on).
  std::pair<double, double> open_point(double dx) {
    auto& stage = game_.app->stage();
    const double x = world->world_zero_offset + dx;
    for (double y = 300; y > 20; y -= 5) {
      auto under = stage.touchable_at(x, y);
      auto it = std::find_if(under.begin(), under.end(), [](const auto& n) { return n->name != "eyes_touch_rect"; });
      if (it != under.end() && (*it == world->items["land"] || *it == land->room->items["sky"])) return {x, y};
    }
    ADD_FAILURE() << "neither the land nor the sky under x " << x;
    return {x, 0};
  }
  // How far the land has moved since world_zero was `from`, across the wrap.
  double moved(double from) const {
    double d = std::fmod(world->world_zero - from + 1.5 * world->world_size, world->world_size) - 0.5 * world->world_size;
    return std::abs(d);
  }
  enum class Gesture { tap, hold, drag };
  // Performs the gesture at `dx` right of the middle and answers how far the land moved while
  // the finger was down and in the 4 s after it was lifted.
  std::pair<double, double> walk(Gesture g, double dx) {
    auto [x, y] = open_point(dx);
    const double from = world->world_zero;
    auto& h = *game_.harness;
    switch (g) {
      case Gesture::tap: h.tap(x, y); break;
      case Gesture::hold:
        h.touch(0, engine::TouchPhase::began, x, y);
        h.advance(1000);
        h.touch(0, engine::TouchPhase::ended, x, y);
        h.frame();
        break;
      case Gesture::drag: h.drag(x, y, x - 100, y, 150); break;
    }
    const double down = moved(from);
    const double mark = world->world_zero;
    h.advance(4000);
    return {down, moved(mark)};
  }
};

TEST_F(LandWalkTest, ATapWalksToThePointAndAHoldOrADragOnlyWhileTheFingerIsDown) {
  auto pet = pet_at("tolvy_home");
  ASSERT_NE(pet, nullptr);
  advance(1000);
  {
    const double from = world->world_zero;
    walk(Gesture::tap, 210);
    EXPECT_NEAR(moved(from), 210, 50);
    EXPECT_FALSE(world->is_spinning);
    EXPECT_EQ(world->speed, 0);
    EXPECT_FALSE(world->is_walking);
  }
  for (Gesture g : {Gesture::hold, Gesture::drag}) {
    advance(1000);
    auto [down, after] = walk(g, 210);
    EXPECT_GT(down, g == Gesture::hold ? 50 : 5) << int(g);
    EXPECT_LT(after, 3) << int(g);
    EXPECT_EQ(world->speed, 0) << int(g);
    EXPECT_FALSE(world->is_walking) << int(g);
  }
}

TEST_F(LandWalkTest, ATapSailsTheShipToThePointAndAHoldOnlyWhileHeld) {
  auto pet = pet_at("ship");
  ASSERT_NE(pet, nullptr);
  ASSERT_TRUE(world->put_character_on_ship(true));
  advance(2000);
  ASSERT_EQ(pet->current_state, "ship");
  auto ship = world->object("ship");
  ASSERT_NE(ship, nullptr);
  // The side the ship may sail to.
  double side = 0;
  for (double s : {1.0, -1.0})
    if (world->check_control("can_sail", world->content_to_world(ship->x + s * 20)).first) side = s;
  ASSERT_NE(side, 0);
  const double dx = ship->x - world->world_zero_offset + side * 150;
  const double from = world->world_zero;
  walk(Gesture::tap, dx);
  EXPECT_NEAR(moved(from), 150, 40);
  EXPECT_EQ(world->speed, 0);
  advance(1000);
  auto [down, after] = walk(Gesture::hold, ship->x - world->world_zero_offset + side * 150);
  EXPECT_GT(down, 20);
  EXPECT_LT(after, 3);
  EXPECT_EQ(world->speed, 0);
  world->put_character_on_ship(false);
}

TEST_F(LandTest, OnlyRegisteredFunctionsRunAndOnlyMiniGamesHoldThePopups) {
  int called = 0;
  world_functions()["setup_picnic_place"] = [&](World&, const engine::TouchEvent&) { ++called; };
  EXPECT_TRUE(world->call_world_function("setup_picnic_place"));
  EXPECT_FALSE(world->call_world_function("destroy"));
  EXPECT_EQ(called, 1);
  world_functions().erase("setup_picnic_place");
  // A touch of an object that does not lead into a mini-game keeps the popups free.
  auto o = new_map_object("bench", "sheep_test");
  o->action = Json{{"skip_animation", true}, {"no_pos", true}, {"no_return_scene", true}, {"item_function", "check_mailbox"}};
  engine::TouchEvent e;
  world->on_map_object_touch(*o, e, "bench");
  EXPECT_FALSE(game::home_lib_interface::fields().going_to_minigame);
  // An entry naming a scene the game does not have changes nothing.
  world->enabled = true;
  o->action = Json{{"scene_name", "minigame_nothing"}, {"no_check", true}};
  world->on_map_object_touch(*o, e, "bench");
  EXPECT_FALSE(game::home_lib_interface::fields().going_to_minigame);
  EXPECT_TRUE(world->enabled);
  EXPECT_FALSE(ls::state().scratch.contains("minigame_return_scene"));
  o->action = Json{{"scene_name", "minigame_golf"}, {"no_pos", true}, {"no_check", true}};
  world->on_map_object_touch(*o, e, "bench");
  EXPECT_TRUE(game::home_lib_interface::fields().going_to_minigame);
  EXPECT_EQ(world->touch_clip(Json{{"ship", "x"}}), "tuch_fridge");
}

TEST_F(LandTest, TheLandReopensWhereAWayOutLeftItUnlessANeedBarWasPressed) {
  // Leaving by a map entry keeps the position; a need bar pressed on the way clears it, and
  // the land opens at 50 again.
  for (const bool bar : {false, true}) {
    world->load_map(1500);
    auto o = new_map_object("bench", "way_out");
    world->do_map_action(*o, Json{{"scene_name", "home_gym"}, {"no_check", true}});
    advance(1000);
    ASSERT_EQ(game_.app->composer().current_name(), "home_gym");
    ASSERT_TRUE(ls::has_tolvyland_position());
    const double kept = *ls::take_tolvyland_position();
    EXPECT_GT(std::abs(kept - 50), 100);
    ls::set_tolvyland_position(kept);
    if (bar) {
      game::home_lib_interface::main_interface()->_button_handler(Json{{"name", "status_button"}, {"scene_name", "home_kitchen"}});
      advance(1000);
      ASSERT_EQ(game_.app->composer().current_name(), "home_kitchen");
    }
    world.reset();
    ASSERT_NO_FATAL_FAILURE(open_land());
    const double centre = std::fmod(world->world_size - world->world_zero + world->world_size, world->world_size);
    EXPECT_NEAR(centre, bar ? 50 : kept, 1) << bar;
    EXPECT_FALSE(ls::has_tolvyland_position());
  }
}

TEST_F(LandTest, TheSunSwitchTurnsTheNightAndIgnoresTouchesWhileSwapping) {
  auto sun = land->sun();
  ASSERT_NE(sun, nullptr);
  sun->swap("sun");
  EXPECT_FALSE(sun->enabled);
  game_.harness->advance(300);
  EXPECT_EQ(*ls::get_game_data("night"), 0);  // the moon shows only at the bottom of the drop
  game_.harness->advance(400);
  EXPECT_EQ(*ls::get_game_data("night"), 1);
  EXPECT_TRUE(sun->items["moon"]->is_visible);
  game_.harness->advance(1600);
  EXPECT_TRUE(sun->enabled);
  EXPECT_TRUE(world->is_night);
}

TEST_F(LandTest, TheBackKeyStillWorksAfterAnUnhandledPress) {
  land->back_pressed();
  EXPECT_TRUE(land->is_loaded);
  land->back_pressed();
  EXPECT_TRUE(land->is_loaded);
}

TEST_F(LandTest, PlacesSeatThePetByTheirRules) {
  auto pet = pet_at("wc_bush");
  ASSERT_NE(pet, nullptr);
  // A sick pet is refused by the toilet bush; a well one sits down.
  ls::set_game_data("sick", Json{{"name", "flu"}});
  EXPECT_FALSE(world->put_character_on_toilet());
  EXPECT_EQ(pet->current_state, "floor");
  ls::set_game_data("sick", Json());
  EXPECT_TRUE(world->put_character_on_toilet());
  EXPECT_EQ(pet->current_state, "toilet");
  EXPECT_EQ(count("use_toilet_no_need_outside"), 1);

  // The dog house at night puts the pet to sleep there; daybreak wakes it.
  pet = pet_at("dog_house");
  ls::set_game_data("night", 1);
  ASSERT_TRUE(world->put_character_to_dog_house(true, true));
  EXPECT_EQ(count("dog_house_sleep_start"), 1);
  for (const char* k : {"char_sleeping", "dog_house_sleep", "char_sleeping_outside"}) EXPECT_EQ(*ls::get_game_data(k), 1) << k;
  world->select_dog_house_action(true, false);
  EXPECT_EQ(count("dog_house_wake_up"), 1);
  for (const char* k : {"char_sleeping", "dog_house_sleep", "char_sleeping_outside"}) EXPECT_EQ(*ls::get_game_data(k), 0) << k;
  // Hunger shares the toilet-need clip and asks for food.
  Json last;
  game_.harness->rt().bus().add("stats_update", [&](Json& e) { last = e; });
  ls::set_stats_data("food", 0, true);
  world->select_hammock_action(true);
  EXPECT_EQ(last.value("action", ""), "hammock_wc_need");
  EXPECT_EQ(last.value("speech_next", ""), "eat");
}

// A pet put to sleep in the hammock or the dog house at night sleeps on there: its sleeping
// clip goes on long after the first one ends, and the saved game still says so. The place's
// saved key is also its sleeping sequence's name and the start of its clips' names.
class LandSleepTest : public LandTest, public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(LandSleepTest, APetAsleepOutsideSleepsOnInItsPlace) {
  const auto [entry, key] = GetParam();
  const bool hammock = std::string(entry) == "island";
  const std::string falling_asleep = hammock ? "hammock_start_sleep" : "dog_house_sleep_start";
  auto pet = pet_at(entry);
  ASSERT_NE(pet, nullptr);
  ls::set_game_data("night", 1);
  ASSERT_TRUE(hammock ? world->put_character_on_hanging_net(true, true) : world->put_character_to_dog_house(true, true));
  for (int i = 0; i < 6; ++i) {
    game_.harness->advance(5000);
    const std::string clip = pet->current_clip();
    EXPECT_TRUE(clip.rfind(key, 0) == 0 || clip.rfind(falling_asleep, 0) == 0) << entry << " after " << 5 * (i + 1) << " s: " << clip;
  }
  EXPECT_EQ(*ls::get_game_data(key), 1);
  EXPECT_EQ(*ls::get_game_data("char_sleeping"), 1);
}

INSTANTIATE_TEST_SUITE_P(Places, LandSleepTest,
                         ::testing::Values(std::pair<const char*, const char*>{"island", "hammock_sleep"},
                                           std::pair<const char*, const char*>{"dog_house", "dog_house_sleep"}));

TEST_F(LandTest, TheShowerReachesFortyUnitsAndNeverTakesTheDrop) {
  auto pet = pet_at("waterfall_shower");
  auto shower = world->object("waterfall_shower");
  ASSERT_TRUE(pet && shower);
  double sx = 0, sy = 0, lx = 0, ly = 0;
  shower->local_to_content(0, 0, sx, sy);
  pet->parent()->content_to_local(sx, sy, lx, ly);
  for (auto [left, under] : {std::pair{35.0, true}, {40.0, false}}) {
    pet->x = lx - 30 - left;
    EXPECT_FALSE(world->put_character_in_shower(true, true)) << left;
    EXPECT_EQ(pet->props.value("under_shower", !under), under) << left;
    EXPECT_EQ(pet->current_state, "shower");
  }
  EXPECT_EQ(count("lake"), 1);
}

TEST_F(LandTest, ADiveTakesItsTimeAndSurfacesLater) {
  auto pet = pet_at("sea_07");
  ASSERT_NE(pet, nullptr);
  pet->y = 200;
  const auto& s = game_.harness->rt().screen();
  const double dive_ms = 1.2 * (s.content_height() - s.screen_origin_y() + pet->height() - 200);
  auto [done, keep] = world->put_character_in_sea(true, 0, 1000.0);
  EXPECT_TRUE(done && keep);
  EXPECT_EQ(pet->current_state, "sea_drop");
  game_.harness->advance(dive_ms - 50);
  EXPECT_TRUE(pet->is_visible);
  game_.harness->advance(100);
  EXPECT_FALSE(pet->is_visible);
  game_.harness->advance(900);
  EXPECT_EQ(count("sea_swim_out"), 0);
  game_.harness->advance(100);
  EXPECT_EQ(count("sea_swim_out"), 1);
  game_.harness->advance(50);
  EXPECT_TRUE(pet->is_visible);
  // With sharks disabled none come, and none are waiting.
  world->sharks_disabled = true;
  EXPECT_FALSE(world->start_sharks(true));
  EXPECT_FALSE(world->timers.contains("shark_1"));
}

TEST_F(LandTest, ThePoolOfBirdsHoldsTheLimitsAndTakesThemBack) {
  struct Bird : PoolBird {};
  bool fits = true;
  int starts = 0;
  // Like the shipped birds, one starts itself when set up unless told not to.
  bird_factory() = [&fits, &starts](World&, const std::string&) {
    auto b = std::make_shared<Bird>();
    b->setup = [&fits, &starts](const Json& o) {
      if (fits && !o.value("dont_start", false)) ++starts;
      return fits;
    };
    b->start = [&starts](bool on) { starts += on; };
    return b;
  };
  auto w = new_world(nullptr, 0, 0);
  bird_factory() = nullptr;
  // The shipped limits: one flying and one on the ground.
  EXPECT_EQ(w->available_birds.size(), 2u);
  EXPECT_EQ(w->birds().size(), 2u);
  // A habitat without birds at this hour brings none out.
  fits = false;
  w->spawn_bird();
  EXPECT_TRUE(w->out_birds.empty());
  fits = true;
  w->spawn_bird();
  ASSERT_EQ(w->out_birds.size(), 1u);
  EXPECT_EQ(starts, 1) << "a bird taken from the pool starts once, when it is placed";
  w->spawn_bird();
  EXPECT_EQ(w->out_birds.size(), 1u);  // no second flying bird while one is out
  w->birds_out()[0]->killed = true;
  w->step_birds(1, 0);
  EXPECT_TRUE(w->out_birds.empty());
  EXPECT_EQ(w->available_birds.size(), 2u);
  w->destroy();
}

TEST_F(LandTest, DropsGoToThePlaceUnderThePet) {
  auto pet = pet_at("dog_house");
  ASSERT_NE(pet, nullptr);
  ls::set_game_data("night", 0);
  pet->current_state = "air";
  pet->isFocus = true;
  pet->y = 230;
  engine::TouchEvent e;
  e.phase = engine::TouchPhase::ended;
  EXPECT_TRUE(land->character_touch(e));
  EXPECT_EQ(pet->current_state, "dog_house");
  // A drop on plain ground is the pet's own.
  pet = pet_at("tree_12");
  pet->current_state = "air";
  pet->isFocus = true;
  EXPECT_FALSE(land->character_touch(e));
}

TEST_F(LandTest, EditingSteppingWrapsAndRefusingRestoresTheLook) {
  auto o = std::dynamic_pointer_cast<EditableObject>(new_map_object("tolvy_home", "tolvy_home", Json(), true));
  ASSERT_NE(o, nullptr);
  ASSERT_TRUE(o->items.count("walls_top"));
  std::vector<Json> changes;
  o->edit_callback = [&](const Json& c) { changes.push_back(c); };
  int others = 0;
  auto reset_others = [&](const std::string&) { ++others; };
  o->stick("walls_top", -1, {}, reset_others, Json::object());
  EXPECT_EQ(o->look_of("walls_top"), 3);  // left of the first is the last (the cube tops are not offered here)
  o->stick("walls_top", 1, {}, reset_others, Json::object());
  EXPECT_EQ(o->look_of("walls_top"), 1);  // right of the last is the first
  o->stick("walls_top", 1, {}, reset_others, Json::object());
  EXPECT_EQ(o->look_of("walls_top"), 2);
  EXPECT_EQ(others, 3);
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes.back(), (Json{{"old_id", 1}, {"new_id", 2}, {"idx", "walls_top"}}));
  // Refused: the confirmed look comes back.
  o->reset_item();
  EXPECT_EQ(o->look_of("walls_top"), 1);
  EXPECT_EQ(changes.back(), (Json{{"old_id", 2}, {"new_id", 1}, {"idx", "walls_top"}}));
  o->destroy();
}

TEST_F(LandTest, AFlungCloudThrowsTheOthersAndTheyCalmDown) {
  std::shared_ptr<Cloud> high;
  for (const auto& key : world->clouds)
    if (auto c = std::dynamic_pointer_cast<Cloud>(world->items[key]); c && c->kind == "high") high = c;
  ASSERT_NE(high, nullptr);
  engine::TouchEvent e;
  e.x = high->x;
  e.y = high->y;
  world->fling_cloud(*high, e);
  EXPECT_EQ(world->clouds_speed_factor, 0);
  e.phase = engine::TouchPhase::moved;
  e.x += 100 * (high->speed < 0 ? -1 : 1);
  world->fling_cloud(*high, e);
  e.phase = engine::TouchPhase::ended;
  world->fling_cloud(*high, e);
  ASSERT_TRUE(world->next_frame_clouds_speed_factor.has_value());
  EXPECT_LE(std::fabs(*world->next_frame_clouds_speed_factor), 250);
  EXPECT_GT(*world->next_frame_clouds_speed_factor, 30);
  game_.harness->advance(5000);
  EXPECT_NEAR(std::fabs(world->clouds_speed_factor), 1, 1e-9);
}

TEST_F(LandTest, TheAmbienceFollowsRegionAndHour) {
  AmbientSound a;
  a.check("country", false);
  EXPECT_EQ(a.last_played, "country_amb_day");
  EXPECT_TRUE(a.timers.empty());  // no calls in the country
  a.check("sea", false);
  EXPECT_EQ(a.last_played, "sea_wave");
  EXPECT_EQ(a.timers.size(), 3u);
  game_.harness->advance(6100);
  EXPECT_EQ(a.last_played.rfind("sea_bird_0", 0), 0u);
  // Night at sea: the loop starts again, and the birds are silent.
  a.check("sea", true);
  EXPECT_EQ(a.last_played, "sea_wave");
  EXPECT_TRUE(a.timers.empty());
  a.check("desert", true);
  game_.harness->advance(6100);
  EXPECT_TRUE(a.last_played == "d_animal_01" || a.last_played == "d_animal_04") << a.last_played;
  a.check("", true);
  EXPECT_FALSE(a.region().has_value());
  EXPECT_TRUE(a.timers.empty());
}

TEST_F(LandTest, EditModeGoesToTheHouseOrTheShipAndOffersTheOther) {
  auto view = [&] { return world->world_size - world->world_zero; };
  land->edit(true);
  EXPECT_NEAR(view(), 50, 1e-6);
  auto button = std::dynamic_pointer_cast<game::lib_object::LibObject>(world->items.at("button_change"));
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->is_visible);
  EXPECT_FALSE(world->enabled);
  land->edit(false);
  EXPECT_FALSE(button->is_visible);
  EXPECT_TRUE(world->enabled);
  // At the sea rocks the editor jumps to the ship.
  world->load_map(entry("sea_rock_01")->x + 10);
  land->edit(true);
  EXPECT_NEAR(view(), entry("ship")->x, 1e-6);
  land->edit(false);
}

// Six ingredients and fifteen recipes of three.
struct IngredientFixture {
  IngredientFixture() {
    auto& t = ingredient_tables();
    t = {};
    for (int i = 1; i <= 6; ++i) t.ingredients.push_back(Json{{"name", "ing_" + std::to_string(i)}, {"variations", 2}});
    for (int r = 0; r < 15; ++r) t.recipes.push_back({1 + r % 6, 1 + (r + 1) % 6, 1 + (r + 2) % 6});
  }
  ~IngredientFixture() { ingredient_tables() = {}; }
};

TEST_F(LandTest, IngredientsGrowAtTheirPaceOnFreeGround) {
  IngredientFixture tables;
  auto grow = [] {
    auto w = new_world(nullptr, 0, 0);
    const std::size_t n = w->growing_data.size();
    w->destroy();
    return n;
  };
  auto list = [](const char* key) { return ls::get_game_data(key) ? ls::get_game_data(key)->size() : 0u; };
  // The scene's own visit grew the shipped tables' plants: start afresh.
  for (const char* k : {"ing_growing", "ing_last_times", "ing_latest_time", "ing_grow_queue", "ing_potions_queue"})
    ls::set_game_data(k, Json());
  EXPECT_EQ(grow(), 3u);  // the first visit: one recipe's three
  EXPECT_EQ(list("ing_growing"), 3u);
  EXPECT_EQ(list("ing_last_times"), 3u);
  EXPECT_EQ(list("ing_grow_queue"), 0u);
  EXPECT_EQ(list("ing_potions_queue"), 14u);
  game_.harness->jump_device_clock(3599);
  EXPECT_EQ(grow(), 3u);
  game_.harness->jump_device_clock(1);
  EXPECT_EQ(grow(), 4u);  // one more, from a new queue of four
  EXPECT_EQ(list("ing_grow_queue"), 3u);
  // Five growths within a day are the most.
  game_.harness->jump_device_clock(3600);
  EXPECT_EQ(grow(), 5u);
  ls::set_game_data("ing_growing", Json::array());
  game_.harness->jump_device_clock(3600);
  EXPECT_EQ(grow(), 0u);
  // A clock set back a day: the times count as now and are written back so.
  const double now = ls::now();
  ls::set_game_data("ing_last_times", Json::array({now + 86400}));
  ls::set_game_data("ing_latest_time", now + 86400);
  EXPECT_EQ(grow(), 0u);
  EXPECT_EQ(*ls::get_game_data("ing_latest_time"), now);
  EXPECT_EQ((*ls::get_game_data("ing_last_times"))[0], now);
  game_.harness->jump_device_clock(3600);
  EXPECT_EQ(grow(), 1u);
  // A record naming no ingredient is dropped.
  ls::set_game_data("ing_growing", Json::array({Json{{"id", 99}, {"x", 10}, {"y", 60}}, Json{{"id", 2}, {"x", "a"}, {"y", 60}}}));
  EXPECT_EQ(grow(), 0u);
}

TEST_F(LandTest, OneObstacleStillLeavesTheGroundRoundTheWrap) {
  World w;
  w.world_size = 1000;
  Record sea;
  sea.id = "sea_water";
  sea.x = 500;
  w.world_map = {sea};
  EXPECT_FALSE(w.free_ground().empty());
}

// A cloud floats whole in the sky: its drawing leaves a clear margin inside its picture, so no
// side or top of it is cut flat, without its outline, by the picture's edge.
TEST(LandClouds, EveryCloudIsDrawnWholeInsideItsPicture) {
  std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/data/land/land.json");
  const Json clouds = Json::parse(f, nullptr, false).value("clouds", Json::object());
  int looked_at = 0;
  for (const char* kind : {"low", "high"})
    for (const Json& c : clouds.value(kind, Json::array())) {
      const std::string image = c.value("image", std::string());
      const std::string file = engine::display::AssetPaths().resolve(image);
      ASSERT_FALSE(file.empty()) << image << " is not drawn";
      const auto px = engine::display::load_pixels(file);
      ASSERT_FALSE(px.empty()) << file;
      ++looked_at;
      // A low cloud stands on the hills: its lower edge may meet the picture's.
      const bool low = std::string(kind) == "low";
      int cut = 0;
      const auto alpha = [&](int x, int y) { return px.rgba[std::size_t(4 * (y * px.w + x) + 3)]; };
      for (int x = 0; x < px.w; ++x) cut += (alpha(x, 0) > 127) + (!low && alpha(x, px.h - 1) > 127);
      for (int y = 0; y < px.h; ++y) cut += (alpha(0, y) > 127) + (alpha(px.w - 1, y) > 127);
      EXPECT_EQ(cut, 0) << image << ": " << cut << " pixels of the cloud lie on its picture's edge";
    }
  EXPECT_EQ(looked_at, 9);
}

// At 16:9 and 4:3 the sky and the grass cover the visible screen; the pictures are left in the
// temporary folder ("tolvy-land-WxH.png") to be looked at.
// One test a shape, so that neither runs for minutes.
class LandScreens : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(LandScreens, TheLandFillsTheScreen) {
  const auto [w, h] = GetParam();
  SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
  land_testing::LandOnScreen s;
  ASSERT_NO_FATAL_FAILURE(s.open("land", w, h));
  auto* land = s.land;
  auto world = s.world;
  const auto& screen = s.game.harness->rt().screen();
  const double left = screen.screen_origin_x(), top = screen.screen_origin_y();
  const double right = screen.content_width() - left, bottom = screen.content_height() - top;
  const auto sky = land->room->items.at("sky")->content_bounds();
  EXPECT_LE(sky.x_min, left + 0.5);
  EXPECT_GE(sky.x_max, right - 0.5);
  EXPECT_LE(sky.y_min, top + 0.5);
  const auto grass = world->items.at("land")->content_bounds();
  EXPECT_LE(grass.x_min, left + 0.5);
  EXPECT_GE(grass.x_max, right - 0.5);
  EXPECT_GE(grass.y_max, bottom - 0.5);
  s.shot("");
  land->edit(true);
  s.game.harness->advance(500);
  s.shot("edit");
  land->edit(false);
  if (auto hud = game::home_lib_interface::main_interface()) hud->destroy_edit_buttons();
  // The objects by the water and the cooking place, looked at in both shapes.
  auto& harness = *s.game.harness;
  world->load_map(s.x_of("hen_house"));
  harness.advance(1500);
  s.shot("hen_house");
  world->load_map(s.x_of("sheep_01") + 100);
  harness.advance(1500);
  s.shot("sheep");
  world->load_map(s.x_of("scooter") - 60);
  harness.advance(1500);
  s.shot("scooter");
  world->load_map(s.x_of("island") - 120);
  world->put_character_in_sea(true);
  world->start_sharks(true);
  harness.advance(6000);
  s.shot("sea");
  world->put_character_in_sea(false);
  world->load_map(s.x_of("shower_rock"));
  harness.advance(1500);
  s.shot("shower_rock");
  world->load_map(s.x_of("cauldron") - 100);
  harness.advance(1500);
  world->setup_potion_cooking(Json{{"target", {{"idx", "door"}}}});
  harness.advance(2500);
  s.shot("cooking");
  world->show_potions_recipe(true);
  harness.advance(2500);
  s.shot("recipe_book");
  world->show_potions_recipe(false);
  world->load_map(s.x_of("balloon") - 60);
  harness.advance(1500);
  s.shot("golf_balloon");
  world->load_map(s.x_of("picnic_place"));
  harness.advance(500);
  world->setup_picnic_place(Json::object());
  harness.advance(2500);
  s.shot("picnic");
}

INSTANTIATE_TEST_SUITE_P(BothShapes, LandScreens, ::testing::Values(std::pair{1138, 640}, std::pair{960, 720}),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& i) {
                           return std::to_string(i.param.first) + "x" + std::to_string(i.param.second);
                         });

}  // namespace

namespace {

// A point on the pet's body on the screen, found by scanning its skeleton's boxes.
std::optional<std::pair<double, double>> body_point(const game::lib_character::Character& pet) {
  double cx = 0, cy = 0;
  pet.local_to_content(0, 0, cx, cy);
  for (double dy = -10; dy >= -150; dy -= 2)
    for (double dx = -40; dx <= 40; dx += 2)
      if (pet.touch_on_spine(cx + dx, cy + dy) && pet.touch_on_spine(cx + dx, cy + dy - 20)) return std::pair{cx + dx, cy + dy};
  return std::nullopt;
}

}  // namespace

TEST_F(LandTest, ASwipeUpOnThePetFreesItFromItsPlace) {
  auto pet = pet_at("dog_house");
  ASSERT_NE(pet, nullptr);
  struct Case {
    double dx, dy;
    bool frees;
  };
  // Only a move upwards of more than 10 units from the start frees the pet.
  const std::vector<Case> cases = {{0, 8, false}, {0, -20, false}, {12, 0, false}, {0, 20, true}};
  // A move from a point on the pet's body, dy upwards.
  auto swipe = [&](double dx, double dy) {
    auto at = body_point(*pet);
    EXPECT_TRUE(at);
    if (!at) return true;
    pet->isFocus = true;
    engine::TouchEvent e;
    e.phase = engine::TouchPhase::moved;
    e.x_start = at->first;
    e.y_start = at->second;
    e.x = at->first + dx;
    e.y = at->second - dy;
    return land->character_touch(e);
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(world->put_character_to_dog_house(true, true));
    ASSERT_EQ(pet->current_state, "dog_house");
    EXPECT_FALSE(swipe(c.dx, c.dy));
    EXPECT_EQ(pet->current_state == "floor", c.frees) << c.dx << "," << c.dy;
    pet->isFocus = false;
    if (pet->current_state != "floor") world->put_character_to_dog_house(false);
  }
  // Out of the sea the pet comes wet: it drips for two seconds.
  pet->current_state = "sea";
  swipe(0, 20);
  EXPECT_EQ(pet->current_state, "floor");
  EXPECT_TRUE(pet->props.value("is_wet", false));
  auto& kit = game::lib_particles::particles();
  EXPECT_TRUE(kit.has_emitter("DropsEmitter") && kit.is_running("DropsEmitter"));
  game_.harness->advance(2100);
  EXPECT_FALSE(kit.is_running("DropsEmitter"));
  pet->isFocus = false;
}

TEST_F(LandTest, AConfirmedLookIsSavedForItsLinkedPartsAndARefusedOneGoesBack) {
  auto pet = pet_at("tolvy_home");
  ASSERT_NE(pet, nullptr);
  auto o = std::dynamic_pointer_cast<EditableObject>(new_map_object("tolvy_home", "tolvy_home_test", Json(), true));
  ASSERT_NE(o, nullptr);
  world->layers["map_objects"]->insert(o);
  auto hud = game::home_lib_interface::main_interface();
  ASSERT_NE(hud, nullptr);
  // A step shows the look on the part and its linked part; the HUD's confirm saves both.
  o->stick("walls_top", 1, {"walls"}, nullptr, Json::object());
  ASSERT_TRUE(hud->price_room_callback);
  EXPECT_EQ(o->look_of("walls_top"), 2);
  hud->price_room_callback(true);
  EXPECT_EQ(*ls::get_room_data("tolvyland", o->look_key("walls_top")), 2);
  EXPECT_EQ(*ls::get_room_data("tolvyland", o->look_key("walls")), 2);
  EXPECT_EQ(*ls::get_game_data("furniture_changed"), 1);
  EXPECT_FALSE(o->pending);
  // Leaving edit mode after a change: the pet reacts 100 ms later, once.
  o->edit(false, Json());
  EXPECT_EQ(*ls::get_game_data("furniture_changed"), 0);
  EXPECT_EQ(count("change_furniture"), 0);
  game_.harness->advance(150);
  EXPECT_EQ(count("change_furniture"), 1);
  // A look the player does not keep goes back and writes nothing.
  o->stick("walls_top", 1, {}, nullptr, Json::object());
  EXPECT_EQ(o->look_of("walls_top"), 3);
  hud->price_room_callback(false);
  EXPECT_EQ(o->look_of("walls_top"), 2);
  EXPECT_EQ(*ls::get_room_data("tolvyland", o->look_key("walls_top")), 2);
  o->destroy();
}
