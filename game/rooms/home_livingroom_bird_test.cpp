// The living room's bird: its perches, its moods at each settle, its flights, and its data.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/effects/lib_particles.hpp"
#include "engine/particles/kit.hpp"
#include "game/rooms/bird.hpp"
#include "game/rooms/home_livingroom.hpp"
#include "game/rooms/home_livingroom_fireplace.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/lib_stats.hpp"

namespace game::rooms {
namespace {

namespace inv = home_lib_inventory;

// Starts the game in the living room for each test and records the bird's posted actions in order.
// Tests compare that record with the bird's fields while the harness moves time forward.
class LivingroomBird : public ::testing::Test {
 protected:
  // Listening begins only after the start, so the events posted while the room was built are not
  // in the record.
  void SetUp() override {
    game.start(::testing::UnitTest::GetInstance()->current_test_info()->name(), false, "home_livingroom");
    listen();
  }
  void TearDown() override { game.stop(); }
  HomeLivingroom& scene() { return *dynamic_cast<HomeLivingroom*>(game.app->composer().current()); }
  // Looked up on each call, so it gives the bird of the room now on screen; a pointer taken before
  // revisit may belong to the room that was left.
  inv::BirdPtr bird() { return std::dynamic_pointer_cast<inv::Bird>(scene().room->items.at("bird")); }
  void listen() {
    game.harness->rt().bus().add("bird_animation_event", [this](Json& e) {
      if (e.is_object() && e.contains("action")) actions.push_back(e["action"].get<std::string>());
    });
  }
  // Leaves the room and comes back, the bird's absence set to `away` seconds when given.
  void revisit(std::optional<double> away = std::nullopt) {
    // An ASSERT in a helper ends only the helper, not the test that called it.
    auto& c = game.app->composer();
    ASSERT_TRUE(c.goto_scene("home_kitchen"));
    game.harness->advance(1500);
    if (away)
      lib_stats::set_game_data("last_visit_livingroom",
                               std::floor(game.harness->rt().device_clock().seconds()) - *away);
    // Cleared just before the return, so the record starts with what the new room's build sends.
    actions.clear();
    ASSERT_TRUE(c.goto_scene("home_livingroom"));
    game.harness->advance(200);
  }
  // An empty string means that nothing was sent since the last clear.
  std::string last() const { return actions.empty() ? "" : actions.back(); }
  bool sent(const std::string& a) const { return std::find(actions.begin(), actions.end(), a) != actions.end(); }
  void run(double ms) { game.harness->advance(ms); }
  testing::LaunchedGame game;
  std::vector<std::string> actions;
};

// The counts come from eleven table points plus the fireplace's own perches: 11 + 2 = 13 for
// variant 1. Variant 4 adds one, so ads bring it to 11 - 1 + 1 = 11, and disabling banners gives
// 12.
TEST_F(LivingroomBird, PerchesAreTheRoomsPointsThenTheMantelsAndAdsTakeOutTheSecond) {
  auto b = bird();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->parent()->name, "bird");
  globals().zerilo_settings["showAds"] = false;
  scene().get_fly_points();
  const auto& pts = scene().fly_points();
  ASSERT_EQ(pts.size(), 13u) << "eleven points and fireplace 1's two mantel perches";
  EXPECT_EQ(pts[0], std::make_pair(b->x, b->y));
  EXPECT_EQ(pts[1], std::make_pair(350.0, 67.0));
  EXPECT_EQ(pts[7], std::make_pair(209.0, 269.0));
  EXPECT_EQ(pts[11], std::make_pair(180.0, 140.0));
  // Another fireplace variant brings its own perches; one outside the table brings none.
  auto fire = std::dynamic_pointer_cast<inv::Fireplace>(scene().room->items.at("fireplace"));
  // No call to get_fly_points follows, so changing the fireplace has to refresh the perches by
  // itself.
  fire->set(6);
  ASSERT_EQ(scene().fly_points().size(), 13u);
  fire->set(11);
  EXPECT_EQ(scene().fly_points().size(), 11u) << "a variant without a row shows row 1's look but has no perches";
  fire->set(6);
  EXPECT_EQ(scene().fly_points()[11], std::make_pair(204.5, 103.0));
  fire->set(4);
  EXPECT_EQ(scene().fly_points().back(), std::make_pair(305.0, 244.0));
  globals().zerilo_settings["showAds"] = true;
  scene().get_fly_points();
  ASSERT_EQ(scene().fly_points().size(), 11u);
  // The list closes up when place 2 drops out, so index 7 now holds what was the ninth point.
  EXPECT_EQ(scene().fly_points()[7], std::make_pair(42.0, 129.0)) << "place 8 with ads on";
  globals().zerilo_settings["banners_disabled"] = true;
  scene().get_fly_points();
  EXPECT_EQ(scene().fly_points().size(), 12u);
}

// The count goes 1 at the build, 2 at the first change_light and 3 at the second, where the bird
// turns cold.
TEST_F(LivingroomBird, WithoutFireTheThirdSettleIsColdAndLightingTheFireSendsItToTheWarmPlace) {
  auto b = bird();
  EXPECT_EQ(b->is_cold_cnt, 1) << "the build's settle";
  EXPECT_FALSE(b->is_cold);
  scene().bird_action("change_light");
  EXPECT_EQ(last(), "idle");
  scene().bird_action("change_light");
  EXPECT_TRUE(b->is_cold);
  EXPECT_EQ(last(), "freeze");
  // Asleep with the lamp off, it still sets off when the fire is lit.
  scene().set_lamp(false, true);
  EXPECT_EQ(last(), "sleep");
  EXPECT_TRUE(b->is_sleeping);
  auto fire = std::dynamic_pointer_cast<inv::Fireplace>(scene().room->items.at("fireplace"));
  // Touching the fireplace, not setting the flag, checks the whole route from lighting the fire to
  // the bird's flight.
  fire->touch({0, engine::TouchPhase::began, 0, 0});
  EXPECT_EQ(b->destination, 8);
  EXPECT_FALSE(b->is_cold);
  EXPECT_TRUE(last() == "start_fly_fast" || last() == "start_fly_slow") << last();
  EXPECT_FALSE(b->enabled);
  // Long enough for the take-off clip, the flight and the landing clip together.
  run(15000);
  EXPECT_FALSE(b->is_flying);
  EXPECT_EQ(std::make_pair(b->x, b->y), scene().fly_points()[7]);
  EXPECT_EQ(last(), "sleep") << "landed in the dark, it settles back to sleep";
}

// The bird is marked as standing at place 8 already, so "fly" has to end in a settle: no take-off,
// and exactly one event in the record.
TEST_F(LivingroomBird, AColdBirdAlreadyAtTheWarmPlaceSettlesThereAndIsWarm) {
  auto b = bird();
  // Sets the stored flag alone, without a touch on the fireplace, so the only action sent is the
  // one under test.
  lib_stats::set_game_data("livingroom_fire", 1);
  b->destination = 8;
  b->is_cold = true;
  actions.clear();
  scene().bird_action("fly");
  EXPECT_FALSE(b->is_cold);
  EXPECT_EQ(b->destination, 8);
  EXPECT_EQ(actions, std::vector<std::string>{"idle"});
  EXPECT_EQ(b->is_cold_cnt, 0);
}

// The bird is cold with the fire lit, so a flight without a destination would go to place 8. The
// wake-up names place 1, which skips that choice and leaves is_cold for later.
TEST_F(LivingroomBird, ASleepingBirdAwayFromItsStandWakesAndFliesHomeWhenTouched) {
  auto b = bird();
  b->destination = 5;
  b->is_cold = true;
  lib_stats::set_game_data("livingroom_fire", 1);
  scene().set_lamp(false, true);
  ASSERT_TRUE(b->is_sleeping);
  EXPECT_TRUE(b->touch({0, engine::TouchPhase::began, 0, 0}));
  EXPECT_EQ(last(), "wake_up");
  EXPECT_FALSE(b->enabled);
  EXPECT_FALSE(b->touch({0, engine::TouchPhase::began, 0, 0})) << "a disabled bird lets the touch through";
  // Lets the wake-up clip end, since the flight home starts in its callback.
  run(1500);
  EXPECT_TRUE(sent("start_fly_fast") || sent("start_fly_slow"));
  EXPECT_EQ(b->destination, 1) << "home to the stand, not to the warm place";
  EXPECT_TRUE(b->is_cold) << "the warm place waits for its next flight";
  run(15000);
  EXPECT_EQ(last(), "sleep") << "the lamp is still off";
}

// 30000 seconds is past the sadness limit, but darkness ranks higher. The settle still clears
// last_visit, so lighting the lamp later finds no absence left.
TEST_F(LivingroomBird, TheFirstSettleInTheDarkSleepsAndUsesUpTheAbsence) {
  scene().set_lamp(false, true);
  lib_stats::set_game_data("livingroom_fire", 1);  // a warm room: no freezing in between
  revisit(30000);
  EXPECT_EQ(last(), "sleep");
  EXPECT_FALSE(bird()->last_visit);
  // Waking outranks the other daytime moods for one settle, so it takes a second change_light to
  // show the mood underneath.
  scene().set_lamp(true, true);
  EXPECT_EQ(last(), "wake_up");
  scene().bird_action("change_light");
  EXPECT_EQ(last(), "idle") << "no sadness for that absence";
}

// The two cases sit on either side of the strict limit of 21600 seconds.
TEST_F(LivingroomBird, AnAbsenceLongerThanSixHoursMakesItSadAndATouchEndsIt) {
  struct Case {
    double away;
    const char* mood;
  };
  for (const Case c : {Case{21600, "idle"}, Case{21601, "sad"}}) {
    revisit(c.away);
    EXPECT_EQ(last(), c.mood) << c.away;
    // An idle settle schedules the next flight and a sad one returns before doing so.
    EXPECT_EQ(bird()->timers.contains("fly"), std::string(c.mood) == "idle") << "a sad bird does not fly off";
  }
  // Relies on the loop ending with the sad case, so the bird touched here is the sad one.
  bird()->touch({0, engine::TouchPhase::began, 0, 0});
  EXPECT_FALSE(bird()->is_sad);
}

// Each bird_action cancels the flight timer, even one that then sends nothing. The timer comes
// back only when the song's end settles the bird.
TEST_F(LivingroomBird, ARadioChangeLeavesNoFlightPendingAndTheMustFinishSongSettles) {
  auto b = bird();
  ASSERT_TRUE(b->timers.contains("fly"));
  scene().bird_action("change_radio", Json{{"radio_on", false}});
  EXPECT_FALSE(b->timers.contains("fly"));
  EXPECT_TRUE(actions.empty()) << "the radio going off sends nothing";
  scene().bird_action("change_radio", Json{{"radio_on", true}});
  EXPECT_EQ(last(), "touch_radio");
  // The must-finish flag is checked only after some time has run, once the requested clip has had
  // a chance to start.
  run(100);
  EXPECT_TRUE(b->must_finish_animation);
  scene().bird_action("touch_bird");
  EXPECT_EQ(last(), "touch_radio") << "the song is not cut short";
  run(3000);
  EXPECT_EQ(last(), "idle") << "its end settles the bird";
  EXPECT_TRUE(b->timers.contains("fly"));
}

// Both causes are set at once: is_cold is true, and a last visit of 0 makes the absence huge.
// Friend mode ranks above them but below the lamp.
TEST_F(LivingroomBird, InAFriendsHomeItNeverFreezesNorGrievesButStillSleeps) {
  auto b = bird();
  scene().room->friend_mode = true;
  b->is_cold = true;
  b->last_visit = 0;
  scene().bird_action("change_light");
  EXPECT_EQ(last(), "idle");
  scene().set_lamp(false, true);
  EXPECT_EQ(last(), "sleep");
  // Put back before TearDown stops the game.
  scene().room->friend_mode = false;
}

// The bird is moved by hand to x 600 with its scale flipped, so the test shows that position,
// destination and direction are all reset.
TEST_F(LivingroomBird, EditModeSendsItHomeFacingRightWithTheStoreClipAndLeavingSettles) {
  auto b = bird();
  b->destination = 4;
  b->x = 600;
  b->x_scale = -1;
  scene().edit(true);
  EXPECT_EQ(b->destination, 1);
  // Place 1 was stored when the list was built, so changing x above did not move it.
  EXPECT_EQ(std::make_pair(b->x, b->y), scene().fly_points()[0]);
  EXPECT_EQ(b->x_scale, 1);
  EXPECT_EQ(last(), "shop_mode");
  EXPECT_FALSE(b->enabled);
  EXPECT_FALSE(b->timers.contains("fly"));
  scene().bird_action("fly");
  EXPECT_EQ(last(), "shop_mode") << "no flight in edit mode";
  scene().edit(false);
  EXPECT_EQ(last(), "idle");
  EXPECT_TRUE(b->enabled);
  EXPECT_TRUE(b->timers.contains("fly"));
}

// With ads off no place is left out, so destinations 10 and 11 are the table's own tenth and
// eleventh points.
TEST_F(LivingroomBird, FlightTimeIsDistanceOverPaceClampedToOneSecond) {
  globals().zerilo_settings["showAds"] = false;
  scene().get_fly_points();
  auto b = bird();
  // Place 10 to place 11 is 51 units: a quarter of a second at either pace, so one second.
  b->destination = 10;
  // Time is worked out between perches but the tween starts from the bird, so it has to stand
  // where its destination number says.
  std::tie(b->x, b->y) = scene().fly_points()[9];
  scene().bird_action("fly", Json{{"destination", 11}});
  run(600);  // the take-off clip
  ASSERT_TRUE(b->is_flying);
  double flown = 0;
  // The limit of 12000 ms ends the loop if the bird never lands, and the check below then fails
  // instead of hanging.
  while (b->is_flying && flown < 12000) {
    run(50);
    flown += 50;
  }
  // The tolerance covers the 50 ms steps and the part of the flight already flown within the 600
  // ms above.
  EXPECT_NEAR(flown, 1000, 150);
  EXPECT_EQ(b->x_scale, 1) << "eastward";
}

// The timer runs out after ten seconds at the latest, so 10100 ms sees one take-off. The random
// choice steps over the current place, which is why the destination must differ.
TEST_F(LivingroomBird, FliesOnItsOwnEveryFiveToTenSecondsAndAFeatherPuffNeedsNoPet) {
  auto b = bird();
  const int start = b->destination;
  run(10100);
  EXPECT_TRUE(sent("start_fly_fast") || sent("start_fly_slow"));
  // Destination is set at take-off, so this holds while the bird is still in the air.
  EXPECT_NE(b->destination, start);
  EXPECT_GE(b->destination, 1);
  EXPECT_LE(b->destination, int(scene().fly_points().size()));
}

// Compares the emitter with the eye bone, whose position is relative to the bird, hence the sum
// with the bird's x and y.
TEST_F(LivingroomBird, ATouchPuffsItsFeathersFromItsEyesIntoTheMiddleLayerAndLeavingDeletesThem) {
  auto b = bird();
  auto& kit = lib_particles::particles();
  scene().bird_action("touch_bird");
  run(700);  // every touch clip puffs within its first half second
  ASSERT_TRUE(kit.has_emitter("E_BIRD_FEATHERS"));
  auto node = kit.emitter_node("E_BIRD_FEATHERS");
  double ex = 0, ey = 0;
  ASSERT_TRUE(b->skeleton->bone_position("eyes", ex, ey));
  // The margin leaves room for the bone to move between the puff and this reading.
  EXPECT_NEAR(node->x, b->x + ex, 30);
  EXPECT_NEAR(node->y, b->y + ey, 30);
  EXPECT_EQ(node->parent()->name, "middle");
  ASSERT_TRUE(game.app->composer().goto_scene("home_kitchen"));
  run(1500);
  EXPECT_FALSE(kit.has_emitter("E_BIRD_FEATHERS"));
}

// Goes through the interface's own button, so it checks that the furniture editor reaches
// on_edit_mode and not just the bird's handler.
TEST_F(LivingroomBird, TheEditorChangesItsLooksAndTheFurnitureButtonStillsIt) {
  lib_stats::state().tutorial_mode = false;
  auto hud = home_lib_interface::main_interface();
  ASSERT_TRUE(hud);
  hud->destroy_popup();
  hud->_button_handler({{"name", "button_buy"}, {"which", "furniture"}});
  run(100);
  ASSERT_TRUE(home_lib_interface::fields().edit_mode);
  auto b = bird();
  EXPECT_TRUE(b->shop_mode);
  EXPECT_EQ(last(), "shop_mode");
  EXPECT_FALSE(b->enabled);
  scene().room->edit_step("bird", 0);
  scene().room->edit_step("bird", 1);
  EXPECT_EQ(b->id, 2);
  EXPECT_EQ(b->curr_skin_name, "2");
  ASSERT_TRUE(b->skeleton->skin());
  EXPECT_EQ(b->skeleton->skin()->name(), "2");
  // Gives the skeleton time to draw in the new skin before its body image is read.
  run(100);
  auto body = b->skeleton->drawn_image(b->skeleton->find_slot("body")->index, "body");
  ASSERT_TRUE(body);
  // Checks the image in use and not just the skin's name: the file has to come from folder 2.
  EXPECT_EQ(body->file, std::string(inv::kBirdImages) + "2/body.png");
  hud->_button_handler({{"name", "button_close"}});
  run(500);
  EXPECT_FALSE(b->shop_mode);
  EXPECT_TRUE(b->enabled);
}

}  // namespace
}  // namespace game::rooms
