// The living room: its lights and darkness, the two-way switches, the silent restores, the
// fireplace, the radio with its meters and speakers, and edit mode.
#include "game/rooms/home_livingroom.hpp"

#include <gtest/gtest.h>

#include "game/core/app_test_support.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/rooms/home_livingroom_fireplace.hpp"
#include "game/rooms/home_livingroom_hifi.hpp"
#include "game/rooms/small_props.hpp"
#include "game/state/lib_stats.hpp"

namespace game::rooms {
namespace {

namespace inv = home_lib_inventory;

class Livingroom : public ::testing::Test {
 protected:
  void SetUp() override { game.start(::testing::UnitTest::GetInstance()->current_test_info()->name(), false, "home_livingroom"); }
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

}  // namespace
}  // namespace game::rooms
