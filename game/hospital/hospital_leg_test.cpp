// The leg pair: the machine's handle and leg answer once, the bruise draw, the steps of the
// tools in their order, the guide bands, and the cure with its cast.
#include "game/hospital/hospital_leg.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/core/runtime.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/hospital/hospital_rooms_test_support.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_popups.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using game::Json;
using namespace game::hospital;
namespace ls = game::lib_stats;

// Plays the leg room and its close-up in a launched app, from the switch on the machine to the
// cure or the quit. The fixture puts the pet in the leg room with the disease "leg"; open_game()
// then brings up the overlay, and rub() and lay_strips() call the treatment's tool_moved()
// directly, without touches. The wide-window fixture sends real touches instead, since it checks
// dragging across a resize. Game time moves when a test advances the harness, so the waits have to
// cover the fades and timers before them. The raw pointers from room(), overlay() and game() are
// looked up afresh on each call and are good only while that scene lives.
class LegPair : public ::testing::Test {
 protected:
  void SetUp() override {
    // The running test's name goes into the start call, so each test starts under its own "leg-"
    // name. window() is called here and not from a constructor, where the override of a derived
    // fixture would not be reached.
    game_.start("leg-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()), false, "",
                nlohmann::json::object(), window());
    // Tutorial mode is turned off in the game data and in the live state, and the disease is set,
    // all before the first scene change, so the reception already opens with the leg to treat.
    ls::set_game_data("tutorial_mode", false, true);
    ls::state().tutorial_mode = false;
    ls::set_disease(Json("leg"));
    auto& c = game_.app->composer();
    EXPECT_TRUE(c.goto_scene("home_hospital_reception"));
    advance(600);
    // A popup left up in the reception would still be there when the leg room opens, so it goes
    // first.
    if (auto& hud = game::home_lib_interface::main_interface()) hud->destroy_popup(false);
    EXPECT_TRUE(c.goto_scene("hospital_leg_room"));
    advance(600);
  }
  void TearDown() override { game_.stop(); }
  virtual engine::testing::HarnessOptions window() const { return {}; }
  void advance(double ms) { game_.harness->advance(ms); }
  engine::scene::SceneManager& composer() { return game_.app->composer(); }
  LegRoom* room() {
    auto* s = dynamic_cast<TreatmentRoomScene*>(composer().get_scene("hospital_leg_room"));
    return s ? dynamic_cast<LegRoom*>(s->room.get()) : nullptr;
  }
  TreatmentOverlayScene* overlay() { return dynamic_cast<TreatmentOverlayScene*>(composer().overlay()); }
  LegGame* game() { return overlay() ? dynamic_cast<LegGame*>(overlay()->object.get()) : nullptr; }
  // The machine switched on and the leg tapped: the game is open.
  void open_game() {
    auto* r = room();
    ASSERT_TRUE(r);
    r->handle_pressed();
    advance(4000);
    ASSERT_TRUE(r->leg_shown);
    r->leg_tapped();
    advance(1500 + 800);
    ASSERT_TRUE(game());
  }
  // Moves the current tool onto a target `times` times.
  void rub(LegGame* g, const std::string& tool, const game::lib_object::NodePtr& target, int times, double dx = 0, double dy = 0) {
    double x = 0, y = 0;
    // The centre is read once, before the loop, so the moves all land on the same point even if
    // the target changes while it is treated.
    LegGame::centre_of(target, x, y);
    for (int i = 0; i < times; ++i) g->tool_moved(tool, x + dx, y + dy);
  }
  // Lays every guide band's strip in order, the roll's point 20 left of the band's middle.
  void lay_strips(LegGame* g) {
    // Setting the tool by name skips the cotton, the ice and the balm. The first hint is asked for
    // by hand; after that each strip laid has to bring up the next band by itself, which the index
    // check at the top of the loop proves.
    g->current_tool_name = "bandage";
    g->show_bandage_hint(1, 0);
    for (int i = 1; i <= g->strips_count; ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(g->current_hint_index, i);
      ASSERT_EQ(g->hint_polygon.size(), 8u);
      double x = 0, y = 0;
      // The eight numbers are four x, y corners, and a quarter of each adds up to their mean. For
      // the corners 0,0 10,0 10,4 0,4 that gives 5, 2.
      for (std::size_t k = 0; k < 8; k += 2) x += g->hint_polygon[k] / 4, y += g->hint_polygon[k + 1] / 4;
      g->tool_moved("bandage", x + 20, y);
    }
  }
  game::testing::LaunchedGame game_;
};

TEST_F(LegPair, TheHandleAndTheLegAnswerOnceAndTheLegNotBeforeItShows) {
  auto* r = room();
  ASSERT_TRUE(r);
  r->leg_tapped();
  EXPECT_FALSE(r->went_to_minigame) << "a dark screen has no leg to tap";
  r->handle_pressed();
  // The record is emptied after the first press, so the count below covers the second press and
  // the 4000 ms after it. One switch sound is expected there: it belongs to the first press, and a
  // second press that was accepted would add another.
  game::rooms::clear_played();
  r->handle_pressed();
  advance(4000);
  int switched = 0;
  for (const auto& s : game::rooms::played()) switched += s == "leg_switch_on";
  EXPECT_EQ(switched, 1);
  EXPECT_GT(r->sound_loop, 0) << "the hum runs during the scan";
  r->leg_tapped();
  r->leg_tapped();
  advance(1500 + 800);
  EXPECT_EQ(composer().overlay_name(), "hospital_leg");
  EXPECT_EQ(r->sound_loop, 0) << "the hum stops when the game opens";
  EXPECT_FALSE(r->items.count("xray"));
}

TEST_F(LegPair, EveryGameHasThreeToFiveBruisesOnDistinctSpotsOfBothLegs) {
  for (int i = 0; i < 25; ++i) {
    // The treatment is built without an overlay around it, so twenty-five draws are quick; each is
    // destroyed before the next. The limits have to hold for whatever a draw gives.
    auto g = std::make_shared<LegGame>();
    g->build();
    SCOPED_TRACE(i);
    EXPECT_GE(g->bruises_count, 3);
    EXPECT_LE(g->bruises_count, 5);
    // A set drops duplicates, so it is as long as the list only when no spot was taken twice.
    EXPECT_EQ(std::set<int>(g->spots_taken.begin(), g->spots_taken.end()).size(), g->spots_taken.size());
    EXPECT_EQ(g->glow_count, 2) << "one swelling on each leg";
    EXPECT_GE(g->blues_count, 2);
    EXPECT_GT(g->left_strip_count, 0);
    EXPECT_GT(g->right_strip_count, 0);
    g->destroy();
  }
}

TEST_F(LegPair, ToolsWorkOnlyInTurnAndTheIceEndsAtTheHundredAndTwentySixthMove) {
  open_game();
  auto* g = game();
  auto glow = g->items["wound_glow_1"];
  // These ten moves must leave no trace: had they counted, the 125 further down would make 135 and
  // the swelling would be done before the check for 126. A missing "heal_points" reads as 0 and
  // passes too.
  rub(g, "ice", glow, 10);  // out of turn: the cotton's step runs
  EXPECT_EQ(glow->props.value("heal_points", 0), 0);
  // The cotton wipes every bruise.
  for (int i = 1; i <= g->bruises_count; ++i) rub(g, "cotton", g->items["bruise_" + std::to_string(i)], 60);
  ASSERT_EQ(g->current_tool_name, "ice");
  EXPECT_DOUBLE_EQ(g->progress_bar->progress(), 1);
  rub(g, "ice", glow, 125);
  EXPECT_FALSE(glow->props.value("is_done", false));
  rub(g, "ice", glow, 1);
  EXPECT_TRUE(glow->props.value("is_done", false));
  rub(g, "ice", g->items["wound_glow_2"], 126);
  ASSERT_EQ(g->current_tool_name, "balm");
  EXPECT_GT(g->progress_bar->progress(), 1) << "drawn full by the mask";
}

TEST_F(LegPair, GuideBandsLayTheirStripsInOrderAndTheLastEndsTheGame) {
  open_game();
  auto* g = game();
  lay_strips(g);
  EXPECT_EQ(g->current_tool_name, "done");
  EXPECT_FALSE(overlay()->is_cured) << "cured only when the overlay closes";
  // This is 50 ms more than the 3250 ms the overlay takes to close after the last strip.
  advance(3300);
  EXPECT_EQ(composer().overlay_name(), "");
  // Back in the room: cured at once, in its cast, which the reception keeps until it is left.
  EXPECT_TRUE(ls::health_priority().is_null());
  EXPECT_EQ(game::globals().cured_skin, "doctor_leg_f");
  const auto& skins = room()->pet()->attached_skins();
  EXPECT_NE(std::find(skins.begin(), skins.end(), "doctor_leg_f"), skins.end());
}

TEST_F(LegPair, AQuitConfirmedWhileTheEndPlaysKeepsTheDisease) {
  open_game();
  auto* g = game();
  lay_strips(g);
  ASSERT_EQ(g->current_tool_name, "done");
  // The overlay closes 3250 ms after the last strip; the home button still asks until then.
  advance(500);
  g->home_release();
  advance(1000);
  game::hospital::room_testing::tap_confirm(game_);
  // The question is confirmed 1500 ms after the last strip, well before 3250. The waits add up to
  // 4000 ms, so a closing still pending after the quit would have run by now and cured the pet.
  advance(2500);
  EXPECT_EQ(composer().current_name(), "home_hospital_reception");
  EXPECT_FALSE(ls::health_priority().is_null()) << "left before the overlay closed: not cured";
}

// At 16:9, with room for the window to take other shapes.
class LegPairInAWideWindow : public LegPair {
 protected:
  engine::testing::HarnessOptions window() const override {
    engine::testing::HarnessOptions o;
    o.window_width = 1138, o.window_height = 640;
    o.window_max_width = 1138, o.window_max_height = 1000;
    return o;
  }
};

TEST_F(LegPairInAWideWindow, AToolHeldThroughAChangeOfShapeStaysInHandAndReturnsToItsPlaceInTheNewView) {
  open_game();
  auto* g = game();
  auto cotton = g->tool("cotton");
  double x0 = 0, y0 = 0;
  LegGame::centre_of(cotton, x0, y0);
  auto& h = *game_.harness;
  // Takes the cotton up, gives the window the shape while it is held, drags on and lets go.
  auto hold_through = [&](int w, int hgt) {
    double x = 0, y = 0;
    LegGame::centre_of(cotton, x, y);
    h.touch(1, engine::TouchPhase::began, x, y);
    h.frames(2);
    h.touch(1, engine::TouchPhase::moved, x + 40, y + 30);
    h.frames(2);
    h.resize_window(w, hgt);
    h.advance(100);
    double cx = 0, cy = 0;
    LegGame::centre_of(cotton, cx, cy);
    EXPECT_NEAR(cx, x + 40, 1e-6) << "the change moves no tool in the hand";
    EXPECT_NEAR(cy, y + 30, 1e-6);
    h.touch(1, engine::TouchPhase::moved, x + 60, y + 20);
    h.frames(2);
    LegGame::centre_of(cotton, cx, cy);
    EXPECT_NEAR(cx, x + 60, 1e-6) << "the drag goes on";
    h.touch(1, engine::TouchPhase::ended, x + 60, y + 20);
    h.advance(400);
  };
  hold_through(760, 640);
  double x = 0, y = 0;
  LegGame::centre_of(cotton, x, y);
  EXPECT_GT(x, x0) << "back inside the narrower view";
  game::testing::expect_in_view({"tool_cotton", "tool_ice_pack", "tool_balm", "tool_bandage_roll"});
  // A tool on its way back when the shape changes goes to its new place.
  h.touch(1, engine::TouchPhase::began, x, y);
  h.touch(1, engine::TouchPhase::moved, x + 80, y + 60);
  h.touch(1, engine::TouchPhase::ended, x + 80, y + 60);
  // A few frames leave the glide home under way, so the resize meets a moving tool with no finger
  // on it. It has to end at the place for the new shape, not at the one it set out for.
  h.frames(6);
  h.resize_window(1138, 640);
  h.advance(400);
  LegGame::centre_of(cotton, x, y);
  EXPECT_NEAR(x, x0, 1e-6);
  EXPECT_NEAR(y, y0, 1e-6);
  hold_through(760, 640);
  hold_through(1138, 640);
  LegGame::centre_of(cotton, x, y);
  EXPECT_NEAR(x, x0, 1e-6) << "where it lay when the game opened at 16:9";
  EXPECT_NEAR(y, y0, 1e-6);
}

TEST_F(LegPair, TheEvenOddTestOfABand) {
  // The band is 10 wide and 4 high. A line going right from 5, 2 crosses one edge, an odd count,
  // so the point is inside; from -1, 2 it crosses two and from 11, 2 none, so both are outside. No
  // case lies on an edge.
  const std::vector<double> band = {0, 0, 10, 0, 10, 4, 0, 4};
  struct Case {
    double x, y;
    bool in;
  };
  for (const Case& c : std::vector<Case>{{5, 2, true}, {0.1, 0.1, true}, {11, 2, false}, {5, 5, false}, {-1, 2, false}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(inside_polygon(band, c.x, c.y), c.in);
  }
}

TEST_F(LegPair, FurColourElevenAndNoneDrawRowOne) {
  // Colour 11 and a null pointer have to give the same row, the one with "paw_upper1.png". Colour
  // 2 shows that a colour with its own row does not fall back.
  const Json eleven = 11, two = 2;
  EXPECT_EQ(leg_paw_row(&eleven), leg_paw_row(nullptr));
  EXPECT_EQ(leg_paw_row(nullptr).value("paw_upper", ""), "paw_upper1.png");
  EXPECT_EQ(leg_paw_row(&two).value("paw_upper", ""), "paw_upper2.png");
}

}  // namespace

namespace {

TEST_F(LegPair, TheBackKeyAsksThroughTheHomeButtonOrWithoutItLeavesAtOnce) {
  auto* s = dynamic_cast<TreatmentRoomScene*>(composer().get_scene("hospital_leg_room"));
  ASSERT_TRUE(s && s->onBackButtonPressed);
  s->onBackButtonPressed();
  advance(400);
  auto& hud = game::home_lib_interface::main_interface();
  ASSERT_TRUE(hud->popup());
  EXPECT_EQ(hud->popup()->name, "want_to_exit_dialog");
  s->onBackButtonPressed();  // the HUD closes the question as a no
  advance(100);
  EXPECT_FALSE(hud->popup());
  EXPECT_EQ(composer().current_name(), "hospital_leg_room");
  // No home button to press: straight to the reception with the hospital transition.
  room()->destroy_item("exit");
  // With the "exit" item gone there is nothing to ask through, so the scene is marked as unloaded
  // within the call itself, before any time passes. The trail line tells this way out from the one
  // through the question.
  s->onBackButtonPressed();
  EXPECT_FALSE(s->is_loaded);
  const auto& trail = *game::globals().utils.print_stack;
  EXPECT_TRUE(std::any_of(trail.begin(), trail.end(), [](const std::string& line) {
    return line.find("hospital leg room - back button to reception") != std::string::npos;
  }));
  advance(600);
  EXPECT_EQ(composer().current_name(), "home_hospital_reception");
  // Leaving by the back key is no cure: the disease is still there in the reception.
  EXPECT_FALSE(ls::health_priority().is_null());
}

}  // namespace
