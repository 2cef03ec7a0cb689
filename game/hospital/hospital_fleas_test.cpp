// The fleas pair: the magnifier's snap, the bar and its one end sequence, the game's points and
// levels, leaving uncured, the back key, and the bath's after-care up to the cure.
#include "game/hospital/hospital_fleas.hpp"

#include <gtest/gtest.h>

#include "engine/core/runtime.hpp"
#include "engine/particles/kit.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/hospital/hospital_fleas_room.hpp"
#include "game/hospital/hospital_rooms_test_support.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_popups.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using game::Json;
using namespace game::hospital;
namespace ls = game::lib_stats;
using engine::TouchEvent;
using engine::TouchPhase;

class FleasPair : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.start("fleas-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ls::set_game_data("tutorial_mode", false, true);
    ls::state().tutorial_mode = false;
    ls::set_disease(Json("fleas"));
    auto& c = game_.app->composer();
    EXPECT_TRUE(c.goto_scene("home_hospital_reception"));
    game_.harness->advance(600);
    if (auto& hud = game::home_lib_interface::main_interface()) hud->destroy_popup(false);
    EXPECT_TRUE(c.goto_scene("hospital_fleas_room"));
    game_.harness->advance(600);
  }
  void TearDown() override { game_.stop(); }
  engine::scene::SceneManager& composer() { return game_.app->composer(); }
  void advance(double ms) { game_.harness->advance(ms); }
  FleasRoom* room() {
    auto* s = dynamic_cast<TreatmentRoomScene*>(composer().get_scene("hospital_fleas_room"));
    return s ? dynamic_cast<FleasRoom*>(s->room.get()) : nullptr;
  }
  TreatmentOverlayScene* overlay() { return dynamic_cast<TreatmentOverlayScene*>(composer().overlay()); }
  FleasGame* game() { return overlay() ? dynamic_cast<FleasGame*>(overlay()->object.get()) : nullptr; }
  std::string popup() {
    auto& hud = game::home_lib_interface::main_interface();
    auto p = hud ? hud->popup() : nullptr;
    return p ? p->name : "";
  }
  static TouchEvent touch(TouchPhase phase, double x, double y) {
    TouchEvent e;
    e.phase = phase;
    e.x = x;
    e.y = y;
    return e;
  }
  // Opens the game the player's way: the magnifier dragged onto its target.
  void open_game() {
    auto* r = room();
    ASSERT_TRUE(r);
    auto mag = r->items["magnifier"];
    double tx = 0, ty = 0;
    r->tool_target(tx, ty);
    r->magnifier_touch(touch(TouchPhase::began, mag->x, mag->y));
    r->magnifier_touch(touch(TouchPhase::moved, tx, ty));
    advance(1200);
    ASSERT_TRUE(game());
    // No waves: the tests make their own fleas.
    game()->cancel_timer("spawn_timer");
    game()->cancel_timer("spawn_logic_timer");
  }
  FleaPtr flea(int kind = 1, bool kid = false) {
    auto* g = game();
    auto f = g->add_new_flea("flea_t" + std::to_string(++made_), kind);
    f->is_kid = kid;
    f->x = 200;
    f->y = 200;
    g->items[f->name] = f;
    g->hair_group(1)->insert(f);
    return f;
  }
  game::testing::LaunchedGame game_;
  int made_ = 0;
};

TEST_F(FleasPair, TheMagnifierSnapsOnlyCloserThanFiftyAndGlidesBackOtherwise) {
  auto* r = room();
  ASSERT_TRUE(r);
  auto mag = r->items["magnifier"];
  const double rx = mag->x, ry = mag->y;
  double tx = 0, ty = 0;
  r->tool_target(tx, ty);
  r->magnifier_touch(touch(TouchPhase::began, rx, ry));
  r->magnifier_touch(touch(TouchPhase::moved, tx + 50, ty));
  EXPECT_FALSE(r->magnifier_snapped) << "50 away is not close enough";
  r->magnifier_touch(touch(TouchPhase::ended, tx + 50, ty));
  advance(300);
  EXPECT_NEAR(mag->x, rx, 1e-6);
  EXPECT_NEAR(mag->y, ry, 1e-6);
  r->magnifier_touch(touch(TouchPhase::began, rx, ry));
  r->magnifier_touch(touch(TouchPhase::moved, tx + 49, ty));
  EXPECT_TRUE(r->magnifier_snapped) << "49 snaps before the finger lifts";
  advance(1200);
  EXPECT_EQ(composer().overlay_name(), "hospital_fleas");
  EXPECT_FALSE(mag->is_visible);
}

TEST_F(FleasPair, DraggingTheGlassOntoThePetOpensTheGameWithJumpingFleas) {
  double tx = 0, ty = 0;
  room()->tool_target(tx, ty);
  ASSERT_TRUE(game_.harness->drag("magnifier_glass", tx, ty, 400));
  advance(1500);
  ASSERT_EQ(composer().overlay_name(), "hospital_fleas");
  advance(2000);
  int fleas = 0;
  for (const auto& [key, item] : game()->items) fleas += key.rfind("flea_", 0) == 0;
  EXPECT_GT(fleas, 0);
}

TEST_F(FleasPair, HundredOnePointSmashesFillTheBarAndStartOneEndSequence) {
  open_game();
  auto* g = game();
  for (int i = 0; i < 99; ++i) g->smash(flea());
  advance(200);
  EXPECT_FALSE(overlay()->is_cured);
  EXPECT_EQ(g->points_total, 100);
  g->smash(flea());
  advance(200);
  EXPECT_TRUE(overlay()->is_cured);
  EXPECT_GE(g->progress_bar->progress(), 1);
  // Scoring again changes the total but starts nothing more; spawning makes nothing.
  g->smash(flea());
  EXPECT_EQ(g->points_total, 102);
  EXPECT_FALSE(g->spawn(1));
  advance(3900);
  EXPECT_EQ(composer().overlay_name(), "");
  // The room took over: the bath is under way and the pet is still ill until it jumps out.
  EXPECT_TRUE(room()->bath_started);
  EXPECT_FALSE(ls::health_priority().is_null());
}

TEST_F(FleasPair, LevelsRiseAboveTheThresholdsOnlyBySmashes) {
  open_game();
  auto* g = game();
  struct Case {
    int before, level;
  };
  for (const Case& c : std::vector<Case>{{28, 1}, {29, 1}, {30, 2}}) {
    SCOPED_TRACE(c.before);
    g->points_total = c.before;
    g->current_level = 1;
    g->current_threshold = 30;
    g->smash(flea());
    EXPECT_EQ(g->current_level, c.level);  // a total of exactly 30 stays at level 1
  }
  EXPECT_DOUBLE_EQ(g->current_spawn_time, 1650);
  // A blast past the next threshold leaves the level; the next smash raises it.
  g->points_total = 60;
  g->blast_kill(flea());
  EXPECT_EQ(g->points_total, 61);
  EXPECT_EQ(g->current_level, 2);
  g->smash(flea());
  EXPECT_EQ(g->current_level, 3);
  // A baby scores two; a wall takes a flea without points; a flea gone counts no more.
  const int before = g->points_total;
  auto kid = flea(1, true);
  g->smash(kid);
  g->blast_kill(kid);
  g->wall_kill(flea());
  EXPECT_EQ(g->points_total, before + 2);
}

TEST_F(FleasPair, BabiesAreSmallAndALevelFourSideWaveMayComeOnTheNextFrame) {
  open_game();
  auto* g = game();
  for (int i = 0; i < 20; ++i) {
    auto b = g->spawn(0, 100, 100);
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->is_kid);
    EXPECT_GE(b->flea_scale, 0.5);
    EXPECT_LE(b->flea_scale, 0.6);
  }
  g->current_spawn_time = 1350;
  double lo = 1e9, hi = -1e9;
  for (int i = 0; i < 200; ++i) {
    g->spawn_wave();
    lo = std::min(lo, g->last_wave_delay);
    hi = std::max(hi, g->last_wave_delay);
  }
  EXPECT_GE(lo, -250);
  EXPECT_LE(lo, 0) << "some draws start the next wave at once";
  EXPECT_LE(hi, 1350);
}

TEST_F(FleasPair, FurColoursOutsideOneToTenDrawRowOne) {
  struct Case {
    Json color;
    int row;
  };
  for (const Case& c : std::vector<Case>{{Json(), 1}, {11, 1}, {0, 1}, {2.5, 1}, {"3", 1}, {5, 5}, {10, 10}}) {
    SCOPED_TRACE(c.color.dump());
    EXPECT_EQ(fur_row(c.color.is_null() ? nullptr : &c.color), c.row);
  }
}

TEST_F(FleasPair, LeavingThroughTheOverlaysHomeButtonKeepsTheDiseaseAndAFreshOpeningStartsUncured) {
  open_game();
  // The back key reaches the overlay's home button, and again closes its question as a no.
  game::home_lib_interface::onBackButtonPressed(true);
  advance(400);
  EXPECT_EQ(popup(), "want_to_exit_dialog");
  game::home_lib_interface::onBackButtonPressed(true);
  advance(100);
  EXPECT_EQ(popup(), "");
  EXPECT_EQ(composer().overlay_name(), "hospital_fleas");
  // Yes this time: the confirm button of the dialog.
  game()->home_release();
  advance(1000);
  game::hospital::room_testing::tap_confirm(game_);
  advance(600);
  EXPECT_EQ(popup(), "") << "the answer closed the dialog";
  EXPECT_EQ(composer().current_name(), "home_hospital_reception");
  EXPECT_FALSE(ls::health_priority().is_null());
}

TEST_F(FleasPair, TheBathFillsInThreeSecondsOfShoweringAndThePetIsCuredAtTheJump) {
  auto* r = room();
  ASSERT_TRUE(r);
  r->after_care();
  auto bath = r->bath;
  auto head = bath->shower_group;
  double hx = 0, hy = 0;
  head->parent()->local_to_content(head->x, head->y, hx, hy);
  // Two holds of 1600 ms: the water keeps the level it reached.
  for (int i = 0; i < 2; ++i) {
    bath->shower_touch(touch(TouchPhase::began, hx, hy));
    advance(1600);
    bath->shower_touch(touch(TouchPhase::ended, hx, hy));
    advance(300);
  }
  EXPECT_TRUE(bath->full());
  ASSERT_TRUE(r->items.count("table"));
  ASSERT_TRUE(r->items.count("shampoo"));
  // The shower runs nothing once full.
  game::rooms::clear_played();
  bath->shower_touch(touch(TouchPhase::began, hx, hy));
  bath->shower_touch(touch(TouchPhase::ended, hx, hy));
  for (const auto& s : game::rooms::played()) EXPECT_NE(s, "shower");
  advance(300);
  // The bottle: its pour point 50 away is not at the pet, 49 is.
  auto bottle = r->items["shampoo"];
  const Json& s = treatment_data()["fleas_room"]["shampoo"];
  auto p = r->pet();
  const double work_x = p->x + s.value("work_dx", 153.0), work_y = p->y + s.value("work_dy", 95.0);
  bottle->x = work_x + 15 + 50;
  bottle->y = work_y + 25;
  EXPECT_FALSE(r->bottle_at_pet());
  bottle->x = work_x + 15 + 49;
  EXPECT_TRUE(r->bottle_at_pet());
  // Dragged there, it pours; the pet jumps out on its clip's event or, without one, by the bound.
  bottle->x = 275, bottle->y = 235;
  r->shampoo_touch(touch(TouchPhase::began, 275, 235));
  r->shampoo_touch(touch(TouchPhase::moved, work_x + 15 + 40, work_y + 25));
  EXPECT_TRUE(r->bottle_done);
  advance(5000 + 300 + 6000);
  EXPECT_FALSE(ls::health_priority().is_null()) << "not cured before the jump";
  // The jump clip's event comes 200 ms in, well before the bound of its length + 1000 ms; the
  // drops are heavier from the clip's start.
  auto& kit = game::lib_particles::particles();
  bool heavy = false;
  for (int t = 0; t < 800; t += 20) {
    advance(20);
    heavy = heavy || (kit.is_running("DropsEmitter") && kit.rate("DropsEmitter", "Drops").value_or(0) == 20);
  }
  EXPECT_TRUE(heavy) << "heavier drops while the pet shakes off";
  EXPECT_TRUE(r->jumped);
  EXPECT_TRUE(ls::health_priority().is_null());
  EXPECT_TRUE(bath->parked_for_good);
  // The hop and the fall take 150 + 250 ms; on landing the drops stop at their light default.
  advance(500);
  EXPECT_FALSE(kit.is_running("DropsEmitter"));
  EXPECT_EQ(kit.rate("DropsEmitter", "Drops").value_or(0), 3);
}

}  // namespace
