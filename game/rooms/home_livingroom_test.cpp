// The living room: its lights and darkness, the two-way switches, the silent restores, the
// fireplace, the radio with its meters and speakers, and edit mode.
#include "game/rooms/home_livingroom.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/app/app_test_support.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/rooms/home_livingroom_chair.hpp"
#include "game/rooms/home_livingroom_fireplace.hpp"
#include "game/rooms/home_livingroom_hifi.hpp"
#include "game/rooms/small_props.hpp"
#include "game/state/lib_stats.hpp"

namespace game::rooms {
namespace {

namespace inv = home_lib_inventory;

class Livingroom : public ::testing::Test {
 protected:
  // A game past the first run: the tutorial's end puts the pet in the room.
  void SetUp() override {
    game.start(::testing::UnitTest::GetInstance()->current_test_info()->name(), false, "home_livingroom");
    lib_stats::set_game_data("tutorial_mode", false, true);
    lib_stats::state().tutorial_mode = false;
    scene().add_scene_char(true);
  }
  void TearDown() override { game.stop(); }
  HomeLivingroom& scene() { return *dynamic_cast<HomeLivingroom*>(game.app->composer().current()); }
  template <class T>
  std::shared_ptr<T> item(const std::string& key) {
    return std::dynamic_pointer_cast<T>(scene().room->items.at(key));
  }
  bool shown(const std::string& key) {
    auto n = scene().room->items.at(key);
    return n->is_visible && (!n->parent() || n->parent()->is_visible);
  }
  std::shared_ptr<std::vector<Json>> record(const std::string& name) {
    auto out = std::make_shared<std::vector<Json>>();
    game.harness->rt().bus().add(name, [out](Json& e) { out->push_back(e); });
    return out;
  }
  // Rebuilds the room, as the next visit does.
  void rebuild() {
    auto& c = game.app->composer();
    ASSERT_TRUE(c.goto_scene("home_kitchen"));
    game.harness->advance(1500);
    ASSERT_TRUE(c.goto_scene("home_livingroom"));
    game.harness->advance(1500);
  }
  void tap(const std::string& key) { item<inv::LightSwitch>(key)->touch({0, engine::TouchPhase::began, 0, 0}); }
  testing::LaunchedGame game;
};

// The first-run tutorial shows the pet in its own dialog; the room puts none in until it ends.
TEST_F(Livingroom, NoPetOfTheRoomWhileTheTutorialRuns) {
  lib_stats::state().tutorial_mode = true;
  rebuild();
  EXPECT_FALSE(scene().room->character());
  scene().add_scene_char(true);
  EXPECT_FALSE(scene().room->character());
  lib_stats::state().tutorial_mode = false;
  scene().add_scene_char(true);
  EXPECT_TRUE(scene().room->character());
}

TEST_F(Livingroom, ANewGameIsLitAndTheDarknessFollowsLampAndFire) {
  ASSERT_EQ(game.app->composer().current_name(), "home_livingroom");
  EXPECT_TRUE(*item<inv::LightSwitch>("switch_left")->switched_on);
  EXPECT_TRUE(*item<inv::LightSwitch>("switch_right")->switched_on);
  EXPECT_FALSE(item<inv::Fireplace>("fireplace")->is_burning.value_or(true));
  struct Row {
    bool lamp, fire, lit, sides, total;
  };
  for (const Row r : {Row{true, false, false, false, false}, Row{true, true, false, false, false},
                      Row{false, true, true, true, false}, Row{false, false, false, false, true}}) {
    auto fire = item<inv::Fireplace>("fireplace");
    fire->set_fire(r.fire, true);
    scene().set_lamp(r.lamp, true);
    EXPECT_EQ(shown("darkness"), r.lit) << r.lamp << r.fire;
    EXPECT_EQ(shown("darkness_side_left") && shown("darkness_side_right"), r.sides) << r.lamp << r.fire;
    EXPECT_EQ(shown("total_darkness"), r.total) << r.lamp << r.fire;
    EXPECT_EQ(scene().room->items["darkness"]->effect.name, r.lit ? "filter.custom.flag_shader_h" : "");
  }
}

TEST_F(Livingroom, EitherSwitchTogglesTheLampAndTheRestoresAreSilent) {
  tap("switch_left");
  EXPECT_EQ(*lib_stats::get_game_data("livingroom_lamp_on"), 0);
  tap("switch_right");
  EXPECT_EQ(*lib_stats::get_game_data("livingroom_lamp_on"), 1);
  EXPECT_FALSE(*item<inv::LightSwitch>("switch_left")->switched_on);
  EXPECT_FALSE(*item<inv::LightSwitch>("switch_right")->switched_on);
  EXPECT_EQ(*lib_stats::get_game_data("livingroom_switch_l"), 0);
  // Lamp off and fire burning, saved; the next build restores both without a word.
  tap("switch_left");
  item<inv::Fireplace>("fireplace")->touch({0, engine::TouchPhase::began, 0, 0});
  game.harness->advance(600);
  EXPECT_EQ(*lib_stats::get_game_data("livingroom_fire"), 1);
  auto stats = record("stats_update");
  auto challenges = record("daily_challenge");
  rebuild();
  EXPECT_TRUE(challenges->empty());
  for (const auto& e : *stats) {
    const std::string a = e.value("action", "");
    EXPECT_TRUE(a.find("light") == std::string::npos && a.find("fire") == std::string::npos && a.find("radio") == std::string::npos)
        << a;
  }
  EXPECT_TRUE(item<inv::Fireplace>("fireplace")->is_burning.value_or(false));
  EXPECT_TRUE(shown("darkness"));
  EXPECT_TRUE(*item<inv::LightSwitch>("switch_left")->switched_on);  // tapped twice: up again
  EXPECT_FALSE(*item<inv::LightSwitch>("switch_right")->switched_on);
}

TEST_F(Livingroom, AWrongKindOfStoredValueCountsAsMissing) {
  lib_stats::set_game_data("livingroom_lamp_on", "yes");
  lib_stats::set_game_data("livingroom_fire", "yes");
  lib_stats::set_game_data("hifi", "loud", true);
  rebuild();
  EXPECT_FALSE(shown("total_darkness"));
  EXPECT_FALSE(item<inv::Fireplace>("fireplace")->is_burning.value_or(true));
  EXPECT_FALSE(item<inv::Hifi>("hifi")->is_playing);
}

TEST_F(Livingroom, ABusyFireplaceChangesNothingButStillReports) {
  auto challenges = record("daily_challenge");
  auto fire = item<inv::Fireplace>("fireplace");
  const engine::TouchEvent began{0, engine::TouchPhase::began, 0, 0};
  fire->touch(began);  // lights
  EXPECT_TRUE(*fire->is_burning);
  EXPECT_EQ(challenges->size(), 1u);
  EXPECT_EQ((*challenges)[0]["task"], "fire_start");
  lib_stats::set_game_data("livingroom_fire", 7);  // the callback saves again, even when busy
  game.harness->advance(100);
  fire->touch(began);  // within 300 ms: ignored
  EXPECT_TRUE(*fire->is_burning);
  EXPECT_EQ(*lib_stats::get_game_data("livingroom_fire"), 1);
  EXPECT_EQ(challenges->size(), 1u);
  game.harness->advance(300);
  fire->touch(began);  // puts it out
  EXPECT_FALSE(*fire->is_burning);
  game.harness->advance(100);
  fire->touch(began);  // within 250 ms of putting out
  EXPECT_FALSE(*fire->is_burning);
  EXPECT_EQ(challenges->size(), 1u);
  game.harness->advance(600);  // the glow fades over 500 ms
  EXPECT_FALSE(fire->fire->is_visible);
  EXPECT_FALSE(fire->items["glow"]->is_visible);
}

TEST_F(Livingroom, TheRadioDancesItsMetersAndLeavingEditModeRestartsItOnlyWhenItPlayed) {
  auto hifi = item<inv::Hifi>("hifi");
  auto left = item<inv::Speaker>("speaker_left");
  const bool started = hifi->is_playing;
  EXPECT_EQ(left->is_playing, started);
  hifi->play(true);
  EXPECT_TRUE(left->is_playing);
  EXPECT_TRUE(item<inv::Speaker>("speaker_right")->is_playing);
  EXPECT_EQ(*lib_stats::get_game_data("hifi"), 1);
  home_lib_interface::fields().edit_mode = true;
  scene().edit(true);
  EXPECT_FALSE(hifi->is_playing);
  EXPECT_EQ(*lib_stats::get_game_data("hifi"), 1);  // kept through edit mode
  EXPECT_FALSE(item<inv::Tv>("tv")->switched_on);
  home_lib_interface::fields().edit_mode = false;
  scene().edit(false);
  EXPECT_TRUE(hifi->is_playing);
  EXPECT_TRUE(item<inv::Tv>("tv")->switched_on);
  hifi->play(false);
  EXPECT_EQ(*lib_stats::get_game_data("hifi"), 0);
  home_lib_interface::fields().edit_mode = true;
  scene().edit(true);
  home_lib_interface::fields().edit_mode = false;
  scene().edit(false);
  EXPECT_FALSE(hifi->is_playing);
}

TEST_F(Livingroom, AFiveBarMeterStepsEvery300MsAtALevelOfAtLeastThree) {
  auto m = inv::new_radio_meter(Json{{"data", inv::variant_row(inv::def_list("livingroom_hifi_meters"), 2)}});
  ASSERT_EQ(m->meter_kind, "digital_bar");
  m->play(true);
  for (int step = 0; step < 6; ++step) {
    EXPECT_GE(m->level, 3);
    EXPECT_LE(m->level, 5);
    game.harness->advance(300);
  }
  m->play(false, true);
  EXPECT_EQ(m->level, 0);
  EXPECT_EQ(m->items["bar1"]->alpha, 0);
}

TEST_F(Livingroom, TheChairSeatsThePetAndSwingsByItsCurve) {
  auto chair = item<inv::RockingChair>("rocking_chair");
  auto pet = scene().room->character();
  ASSERT_TRUE(chair && pet);
  EXPECT_EQ(pet->touch_override != nullptr, true);
  // The swing: 30 degrees run 10 s with a 750 ms period, 10 degrees 12 s with 900 ms, 0 none.
  struct Case {
    double angle, time, period;
  };
  for (const Case c : {Case{30, 10000, 750}, Case{10, 12000, 900}, Case{-30, 10000, 750}, Case{2, 12000, 900}}) {
    EXPECT_DOUBLE_EQ(inv::chair_swing_time(c.angle), c.time) << c.angle;
    EXPECT_NEAR(inv::chair_swing_angle(c.angle, c.period), c.angle * std::pow(2, -10 * c.period / c.time), 1e-9) << c.angle;
    EXPECT_NEAR(inv::chair_swing_angle(c.angle, c.period / 2), -c.angle * std::pow(2, -5 * c.period / c.time), 1e-9);
    EXPECT_EQ(inv::chair_swing_angle(c.angle, c.time), 0);
  }
  EXPECT_EQ(inv::chair_swing_time(0), 0);
  EXPECT_EQ(inv::chair_swing_angle(0, 100), 0);

  // A tap seats the pet, mirrored at 0.85, and pushes the chair by 10 degrees.
  auto challenges = record("daily_challenge");
  const engine::TouchEvent began{0, engine::TouchPhase::began, 410, 250, 410, 250};
  chair->touch(began);
  EXPECT_EQ(pet->current_state, "chair");
  EXPECT_EQ(pet->parent(), chair->seat().get());
  EXPECT_DOUBLE_EQ(pet->x_scale, -0.85);
  EXPECT_EQ(challenges->size(), 1u);
  game.harness->advance(200);
  EXPECT_NEAR(std::abs(chair->angle()), 10, 4);
  EXPECT_TRUE(chair->is_rocking);
  // A touch on the swinging chair freezes it where it is.
  chair->touch(began);
  const double frozen = chair->angle();
  game.harness->advance(200);
  EXPECT_EQ(chair->angle(), frozen);
  chair->touch({0, engine::TouchPhase::ended, 410, 250, 410, 250});
  EXPECT_TRUE(chair->is_rocking);
  // Moves of a unit or less never turn it; a fast move turns it at most 10 degrees.
  chair->rock(false);
  chair->touch(began);
  chair->touch({0, engine::TouchPhase::moved, 411, 250, 410, 250});
  EXPECT_EQ(chair->angle(), 0);
  chair->touch({0, engine::TouchPhase::moved, 511, 250, 410, 250});
  EXPECT_DOUBLE_EQ(chair->angle(), 10);
  chair->touch({0, engine::TouchPhase::ended, 511, 250, 410, 250});
  // Upright on release: no swing, one creak.
  chair->rock(false);
  EXPECT_EQ(chair->angle(), 0);
  EXPECT_FALSE(chair->is_rocking);
  // Stepping down: a floor tap below the furniture line puts the pet at the tapped x.
  EXPECT_TRUE(scene().put_on_chair(false, true, Json{{"x", 100}}));
  EXPECT_EQ(pet->current_state, "floor");
  EXPECT_DOUBLE_EQ(pet->x, 100);
}

// Lifted from the floor, the pet follows the finger, draws above the bin and the door leaves,
// and lets go into the rocking chair.
TEST_F(Livingroom, ThePetLiftedFromTheFloorIsCarriedIntoTheChair) {
  auto pet = scene().room->character();
  auto chair = item<inv::RockingChair>("rocking_chair");
  ASSERT_TRUE(pet && chair);
  auto& h = *game.harness;
  const auto b = pet->content_bounds();
  const double x0 = (b.x_min + b.x_max) / 2, y0 = (b.y_min + b.y_max) / 2;
  h.touch(0, engine::TouchPhase::began, x0, y0);
  h.frame();
  for (int i = 1; i <= 10; ++i) {
    h.touch(0, engine::TouchPhase::moved, x0, y0 - 3 * i);
    h.frame();
  }
  ASSERT_EQ(pet->current_state, "air");
  EXPECT_EQ(pet->parent(), scene().room->layers.at("table").get());
  const double lifted_x = pet->x;
  for (int i = 1; i <= 10; ++i) {
    h.touch(0, engine::TouchPhase::moved, x0 + (chair->x - lifted_x) * i / 10, y0 - 30);
    h.frame();
  }
  EXPECT_NEAR(pet->x, chair->x, 1);
  h.touch(0, engine::TouchPhase::ended, x0 + chair->x - lifted_x, y0 - 30);
  h.frame();
  EXPECT_EQ(pet->current_state, "chair");
  EXPECT_EQ(pet->parent(), chair->seat().get());
}

// A pet the game keeps asleep stays in the bedroom.
TEST_F(Livingroom, ASleepingPetIsNotPlacedHere) {
  lib_stats::set_game_data("char_sleeping", 1);
  rebuild();
  EXPECT_FALSE(scene().room->character());
  lib_stats::set_game_data("char_sleeping", 0);
  rebuild();
  EXPECT_TRUE(scene().room->character());
}

TEST_F(Livingroom, TenPushesAgainstTheLimitThenAnOverPushPullsAndALeftMoveUnpulls) {
  auto chair = item<inv::RockingChair>("rocking_chair");
  auto stats = record("stats_update");
  auto count = [&](const std::string& a) {
    return std::count_if(stats->begin(), stats->end(), [&](const Json& e) { return e.value("action", "") == a; });
  };
  chair->rock(false);
  auto pet = scene().room->character();
  pet->current_state = "air";  // not seated: the tap does not seat it
  double x = 300;
  chair->touch({0, engine::TouchPhase::began, x, 250, x, 250});
  // Fast moves of 30 units step 10 degrees; a step that would reach the +30 limit counts a push.
  for (int i = 0; i < 2; ++i) chair->touch({0, engine::TouchPhase::moved, x += 30, 250, 300, 250});
  EXPECT_DOUBLE_EQ(chair->angle(), 20);
  for (int i = 0; i < 10; ++i) chair->touch({0, engine::TouchPhase::moved, x += 30, 250, 300, 250});
  EXPECT_EQ(chair->push_over, 10);
  EXPECT_DOUBLE_EQ(chair->angle(), 20);
  EXPECT_EQ(count("chair_pull"), 0);
  chair->touch({0, engine::TouchPhase::moved, x += 30, 250, 300, 250});  // the over-push
  EXPECT_TRUE(chair->do_catapult);
  EXPECT_EQ(count("chair_pull"), 1);
  EXPECT_DOUBLE_EQ(chair->angle(), 30);
  chair->touch({0, engine::TouchPhase::moved, x += 6, 250, 300, 250});  // leaning on towards 40
  EXPECT_DOUBLE_EQ(chair->angle(), 32);
  chair->touch({0, engine::TouchPhase::moved, x -= 6, 250, 300, 250});
  EXPECT_FALSE(chair->do_catapult);
  EXPECT_EQ(count("chair_unpull"), 1);
  // An empty over-pushed chair only swings on release.
  for (int i = 0; i < 11; ++i) chair->touch({0, engine::TouchPhase::moved, x += 30, 250, 300, 250});
  ASSERT_TRUE(chair->do_catapult);
  chair->touch({0, engine::TouchPhase::ended, x, 250, 300, 250});
  EXPECT_TRUE(chair->is_rocking);
  EXPECT_EQ(count("chair_fall"), 0);
  EXPECT_EQ(count("chair_fall_hurt"), 0);
}

TEST_F(Livingroom, TheGiftBoxWaitsHereOnlyWhenThePlayersDataSaysSo) {
  lib_stats::state().tutorial_mode = false;
  game.app->globals().zerilo_settings["give_free_gift_box"] = true;
  for (const char* where : {"kitchen", "livingroom"}) {
    lib_stats::set_game_data("last_gift_box_room", where, true);
    rebuild();
    const bool here = std::string(where) == "livingroom";
    ASSERT_EQ(scene().room->items.count("gift_box") == 1, here) << where;
    if (!here) continue;
    auto box = scene().room->items.at("gift_box");
    EXPECT_EQ(box->parent()->name, "box");
    EXPECT_EQ(std::make_pair(box->x, box->y), std::make_pair(85.0, 270.0));
  }
}

TEST_F(Livingroom, TheBackKeyReachesTheHudOnlyWhileTheSceneIsLoaded) {
  ASSERT_TRUE(scene().loaded);
  ASSERT_TRUE(scene().back_pressed()) << "handed to the HUD, which closes the first-run dialog";
  EXPECT_TRUE(scene().loaded) << "the HUD handled it";
  scene().loaded = false;
  EXPECT_FALSE(scene().back_pressed());
  scene().loaded = true;
  // Leaving starts with the hide's will phase: from then on the key is not handed on.
  auto* s = &scene();
  ASSERT_TRUE(game.app->composer().goto_scene("home_kitchen"));
  game.harness->advance(1);
  if (game.app->composer().current() == s) { EXPECT_FALSE(s->loaded); }
}

TEST_F(Livingroom, TheTenthBookshelfsFlapUnfoldsAndFoldsUp) {
  auto shelf = item<inv::Bookshelf>("bookshelf");
  shelf->set(10);
  auto part = std::dynamic_pointer_cast<inv::Part>(shelf->items.at("drawer_bottom"));
  ASSERT_TRUE(part);
  auto opened = part->layers.at("opened");
  shelf->open(true, part);
  EXPECT_EQ(std::make_pair(opened->x_scale, opened->y_scale), std::make_pair(0.75, 0.001));
  game.harness->advance(150);
  EXPECT_EQ(std::make_pair(opened->x_scale, opened->y_scale), std::make_pair(1.0, 1.0));
  shelf->open(false, part);
  EXPECT_TRUE(opened->is_visible) << "it folds up before it goes";
  game.harness->advance(150);
  EXPECT_FALSE(opened->is_visible);
  EXPECT_NEAR(opened->y_scale, 0.001, 1e-9);
  // Another variant opens its drawer as drawers open.
  shelf->set(1);
  part = std::dynamic_pointer_cast<inv::Part>(shelf->items.at("drawer_bottom"));
  shelf->open(true, part);
  EXPECT_EQ(part->layers.at("opened")->y_scale, 1);
}

// The HUD reaches the room on screen only through its hooks: closing the specials dialog puts
// the stored shelf on the living room at once, and an item the room lacks is refused.
TEST_F(Livingroom, TheHudPutsTheStoredShelfOnTheRoomThroughItsHooks) {
  auto hud = home_lib_interface::main_interface();
  ASSERT_TRUE(hud);
  ASSERT_NE(item<inv::Prop>("bookshelf")->id, 11);
  hud->show_specials_dialog(true, "christmas");
  game.harness->advance(500);
  hud->destroy_popup();
  EXPECT_EQ(item<inv::Prop>("bookshelf")->id, 11);
  RoomHooks* hooks = &scene();
  EXPECT_FALSE(hooks->show_item_variant("no_such_item", 2));
}

}  // namespace
}  // namespace game::rooms
