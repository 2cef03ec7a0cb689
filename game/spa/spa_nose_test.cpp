// The nose-care room and its close-up: the glass's snap distance and its way home, the road
// into the close-up and back, the back key beneath the overlay, the finish that does not wait
// for a clip for ever, the tool order with the pump's suck, and the nose's random layout.
#include "game/spa/spa_nose.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "engine/particles/kit.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/spa/spa_nose_minigame.hpp"
#include "game/spa/spa_nose_props.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using game::Json;
namespace ls = game::lib_stats;
namespace sp = game::spa;

class SpaNoseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.start("spa-nose-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ls::set_game_data("tutorial_mode", false, true);
    ls::state().tutorial_mode = false;
    game_.harness->rt().bus().add("stats_update", [this](Json& e) { actions.push_back(e); });
    auto& c = composer();
    ASSERT_TRUE(c.goto_scene("spa_reception"));
    game_.harness->advance(600);
    if (auto& hud = game::home_lib_interface::main_interface()) hud->destroy_popup(false);
    ASSERT_TRUE(c.goto_scene("spa_nose"));
    game_.harness->advance(600);
    scene = dynamic_cast<sp::SpaNose*>(c.get_scene("spa_nose"));
    ASSERT_TRUE(scene);
    room = scene->room();
    ASSERT_TRUE(room);
  }
  void TearDown() override { game_.stop(); }
  engine::scene::SceneManager& composer() { return game_.app->composer(); }
  std::shared_ptr<sp::Magnifier> glass() { return std::static_pointer_cast<sp::Magnifier>(room->items.at("magnifier")); }
  // Drags the glass onto the nose point and waits for the close-up to be shown.
  sp::SpaNoseMinigame* open_closeup() {
    double x = 0, y = 0;
    EXPECT_TRUE(game_.harness->position_of("magnifier", x, y));
    game_.harness->drag(x, y, 255, 173, 300);
    game_.harness->advance(1800);
    return dynamic_cast<sp::SpaNoseMinigame*>(composer().overlay());
  }
  int count(const std::string& action) const {
    int n = 0;
    for (const auto& e : actions) n += e.value("action", "") == action;
    return n;
  }
  game::testing::LaunchedGame game_;
  sp::SpaNose* scene = nullptr;
  std::shared_ptr<sp::NoseRoom> room;
  std::vector<Json> actions;
};

TEST_F(SpaNoseTest, TheGlassSnapsOnlyCloserThanFiftyAndOtherwiseGoesHome) {
  const auto [nx, ny] = room->nose_point();
  EXPECT_DOUBLE_EQ(nx, 255);
  EXPECT_DOUBLE_EQ(ny, 173);
  EXPECT_TRUE(room->near_nose(nx + 49.9, ny));
  EXPECT_FALSE(room->near_nose(nx + 50, ny));
  EXPECT_FALSE(room->near_nose(nx, ny - 50));
  auto g = glass();
  const double hx = g->x, hy = g->y;
  game_.harness->drag(hx, hy, nx + 80, ny, 200);
  game_.harness->advance(400);
  EXPECT_FALSE(g->snapped);
  EXPECT_NEAR(g->x, hx, 1e-6);
  EXPECT_NEAR(g->y, hy, 1e-6);
  EXPECT_FALSE(composer().overlay());
}

TEST_F(SpaNoseTest, TheCloseUpOpensWithAllItsPartsAndTheGlassNeverComesBack) {
  auto* cu = open_closeup();
  ASSERT_TRUE(cu);
  EXPECT_EQ(composer().overlay_name(), "spa_nose_minigame");
  EXPECT_FALSE(glass()->is_visible);
  EXPECT_DOUBLE_EQ(room->x_scale, 1);
  auto g = cu->game();
  ASSERT_TRUE(g);
  for (const char* k : {"pump_tool", "shaver_tool", "tweezers_tool", "spray_tool", "shelf", "nose", "magnifier"}) EXPECT_TRUE(g->items.count(k)) << k;
  auto n = g->nose();
  EXPECT_GE(n->hairs.size(), 14u);
  EXPECT_LE(n->hairs.size(), 30u);
  EXPECT_GE(n->bugs.size(), 2u);
  EXPECT_LE(n->bugs.size(), 6u);
  EXPECT_EQ(g->current_step, "pump");
  // The shown overlay frees the touch the glass kept.
  game_.harness->tap(20, 300);
  EXPECT_FALSE(glass()->held);
}

TEST_F(SpaNoseTest, TheBackKeyDuringTheCloseUpAsksTheRoomAndAnExitNamesTheRoom) {
  ASSERT_TRUE(open_closeup());
  scene->onBackButtonPressed();
  game_.harness->advance(400);
  auto& hud = game::home_lib_interface::main_interface();
  ASSERT_TRUE(hud && hud->popup());
  EXPECT_TRUE(scene->home->is_pressed);
}

TEST_F(SpaNoseTest, TheFinishRunsWithoutTheEndClipAndIsSkippedWhileTheQuestionIsOpen) {
  scene->back_from_closeup();
  EXPECT_EQ(count("dr_nose_end"), 1);
  const Json& a = actions.back()["animation"];
  EXPECT_EQ(a.value("anim_name", ""), "dr_nose_end");
  EXPECT_GE(a.value("id", 0), 1);
  EXPECT_LE(a.value("id", 0), 4);
  // No callback comes: the bound runs the finish and the finished dialog opens.
  game_.harness->advance(5600);
  auto& hud = game::home_lib_interface::main_interface();
  ASSERT_TRUE(hud && hud->popup());
  hud->destroy_popup(false);
  // With the exit question open the finish never shows its dialog.
  scene->home->is_pressed = true;
  scene->back_from_closeup();
  game_.harness->advance(5600);
  EXPECT_FALSE(hud->popup());
}

TEST_F(SpaNoseTest, ThePumpSucksTheBubblesAndOnlyTheCurrentToolWorks) {
  auto* cu = open_closeup();
  ASSERT_TRUE(cu);
  auto g = cu->game();
  auto n = g->nose();
  auto pump = g->tool("pump");
  auto shaver = g->tool("shaver");
  // A wrong tool does nothing where the right one would work.
  double sx = 0, sy = 0;
  ASSERT_TRUE(game_.harness->position_of("shaver_tool", sx, sy));
  game_.harness->drag(sx, sy, g->nx(), g->ny(), 300);
  game_.harness->advance(600);
  EXPECT_EQ(shaver->progress.value_or(0), 0);
  for (const char* key : {"snot_left", "snot_right"}) {
    double px = 0, py = 0, bx = 0, by = 0;
    ASSERT_TRUE(game_.harness->position_of("pump_tool", px, py));
    ASSERT_TRUE(game_.harness->position_of(key, bx, by));
    // The tip sits 55 above the pump's centre.
    game_.harness->drag(px, py, bx - 1, by + 55, 300);
    game_.harness->advance(2000);
    EXPECT_FALSE(n->items.at(key)->is_visible) << key;
  }
  EXPECT_EQ(pump->progress.value_or(0), 2);
  EXPECT_EQ(g->current_step, "shaver");
}

// Each tool put to work where it acts: the shaver's blade on every hair, the tweezers' tips on
// each bug and then over the shelf, the spray at a nostril; the close-up then ends by itself.
TEST_F(SpaNoseTest, TheToolsInTurnCleanTheNoseAndTheRoomIsCalledBackAfterTheHide) {
  auto* cu = open_closeup();
  ASSERT_TRUE(cu);
  auto g = cu->game();
  auto n = g->nose();
  for (const char* key : {"snot_left", "snot_right"}) n->items.at(key)->is_visible = false;
  g->current_step = "shaver";
  auto place = [](const std::shared_ptr<sp::NoseTool>& t, const game::lib_object::NodePtr& target, double dx, double dy) {
    double x = 0, y = 0;
    target->parent()->local_to_content(target->x, target->y, x, y);
    t->x = x - dx;
    t->y = y - dy;
  };
  auto shaver = g->tool("shaver");
  for (auto& h : n->hairs) {
    place(shaver, h, 9, -46);
    g->shaver_drag(shaver);
  }
  EXPECT_EQ(g->current_step, "tweezers");
  for (auto& h : n->hairs) EXPECT_TRUE(h->props.value("shaved", false));
  auto tweezers = g->tool("tweezers");
  auto shelf = g->items.at("shelf");
  for (auto& b : n->bugs) {
    place(tweezers, b, -55, 125);
    g->tweezers_drag(tweezers);
    EXPECT_TRUE(b->picked);
    tweezers->x = shelf->x + 55 + 19;  // the tips 19 right of the shelf's middle line
    g->tweezers_drag(tweezers);
    EXPECT_FALSE(tweezers->picked);
  }
  EXPECT_EQ(g->current_step, "spray");
  auto spray = g->tool("spray");
  spray->x = g->nx() - 40 + 31;
  spray->y = g->ny() - 20 + 49;
  g->spray_drag(spray);
  EXPECT_TRUE(spray->snapped);
  game_.harness->advance(5000);
  EXPECT_EQ(g->current_step, "finished");
  EXPECT_FALSE(g->is_cured);
  EXPECT_EQ(count("dr_nose_end"), 0);
  auto& kit = game::lib_particles::particles();
  game_.harness->advance(5000);
  EXPECT_FALSE(composer().overlay()) << "the clean nose hides the close-up";
  EXPECT_EQ(count("dr_nose_end"), 1) << "the room is called back once, after the hide";
  const double t = kit.now_ms();
  game_.harness->advance(500);
  EXPECT_GT(kit.now_ms(), t) << "the particle kit keeps updating after the close-up";
}

// The bugs are skeletons: a hop clip that moves their legs while they are in the nostrils, the
// looped wriggle once taken, and a pose that stands still for good once frozen on the shelf.
TEST_F(SpaNoseTest, TheBugsHopAsSkeletonsWriggleWhenTakenAndFreezeOnTheShelf) {
  auto* cu = open_closeup();
  ASSERT_TRUE(cu);
  auto g = cu->game();
  auto n = g->nose();
  ASSERT_FALSE(n->bugs.empty());
  auto leg = [](const std::shared_ptr<sp::NoseBug>& b) { return b->spine->skeleton->find_bone("leg_l1")->rotation; };
  for (auto& b : n->bugs) {
    ASSERT_TRUE(b->spine && b->spine->skeleton) << b->name;
    EXPECT_EQ(b->clip(), "animation") << b->name;
    EXPECT_TRUE(b->spine->skeleton->find_bone("antenna_r")) << b->name;
  }
  auto b = n->bugs.front();
  const double before = leg(b);
  game_.harness->advance(250);
  EXPECT_NE(leg(b), before) << "the legs paddle while the bug hops";
  g->current_step = "tweezers";
  auto tweezers = g->tool("tweezers");
  double x = 0, y = 0;
  b->parent()->local_to_content(b->x, b->y, x, y);
  tweezers->x = x + 55;
  tweezers->y = y - 125;
  g->tweezers_drag(tweezers);
  ASSERT_TRUE(b->picked);
  EXPECT_EQ(b->clip(), "dead");
  game_.harness->advance(2500);
  EXPECT_EQ(b->clip(), "dead") << "the wriggle loops while the bug is held";
  tweezers->x = g->items.at("shelf")->x + 55;
  g->tweezers_drag(tweezers);
  EXPECT_FALSE(tweezers->picked);
  game_.harness->advance(300);
  EXPECT_FALSE(b->stopped) << "a shelved bug wriggles on for a while";
  game_.harness->advance(3000);
  ASSERT_TRUE(b->stopped);
  const double frozen = leg(b);
  game_.harness->advance(700);
  EXPECT_DOUBLE_EQ(leg(b), frozen) << "a frozen bug keeps its pose";
  for (auto& o : n->bugs) {
    if (!o->picked) {
      EXPECT_EQ(o->clip(), "animation") << "the bugs still in the nose hop on";
    }
  }
}

TEST_F(SpaNoseTest, HairsAndBubblesFollowTheirRulesOverSeeds) {
  for (int seed : {1, 7, 42}) {
    auto* cu = open_closeup();
    ASSERT_TRUE(cu);
    auto n = cu->game()->nose();
    int left = 0;
    for (auto& h : n->hairs) {
      left += h->props.value("side", "") == "left";
      EXPECT_LE(std::abs(h->rotation), 20);
    }
    EXPECT_GE(left, 7);
    EXPECT_LE(left, 15);
    auto l = n->items.at("snot_left"), r = n->items.at("snot_right");
    const double d = std::abs(l->rotation - r->rotation);
    EXPECT_TRUE((d > 45 && d < 135) || (d > 225 && d < 315)) << d;
    EXPECT_GE(l->width(), 80);
    EXPECT_LE(l->width(), 100);
    EXPECT_LE(std::abs(l->height() - l->width()), 5);
    composer().hide_overlay("", 0);
    game_.harness->advance(100);
    ASSERT_TRUE(composer().goto_scene("spa_reception"));
    game_.harness->advance(600);
    game_.harness->rt().random().seed(seed);
    ASSERT_TRUE(composer().goto_scene("spa_nose"));
    game_.harness->advance(600);
    scene = dynamic_cast<sp::SpaNose*>(composer().get_scene("spa_nose"));
    ASSERT_TRUE(scene);
    room = scene->room();
  }
}

TEST_F(SpaNoseTest, TheRimBandAndTheSkinRows) {
  EXPECT_TRUE(sp::in_rim_band(-1, -49.5 - 25, -29.5));   // inside the rim, outside the hole
  EXPECT_FALSE(sp::in_rim_band(-1, -49.5, -29.5));       // in the hole
  EXPECT_FALSE(sp::in_rim_band(-1, 49.5 + 25, -29.5));   // the other nostril
  EXPECT_TRUE(sp::in_rim_band(1, 49.5 + 25, -29.5));
  EXPECT_TRUE(sp::in_rim_band(-1, -48, 25));              // a rim circle without a hole
  EXPECT_FALSE(sp::in_rim_band(-1, -46, 20));             // inside the hole of the circle above it
  EXPECT_EQ(sp::skin_row(11), sp::skin_row(1));
  EXPECT_EQ(sp::skin_row(0), sp::skin_row(1));
  EXPECT_TRUE(sp::skin_row(6).contains("second"));
  EXPECT_FALSE(sp::skin_row(2).contains("second"));
}

TEST_F(SpaNoseTest, TissuesTearPastSeventeenAndFallAsNumberedBalls) {
  auto box = std::static_pointer_cast<sp::PaperBox>(room->items.at("paper_box"));
  double x = 0, y = 0;
  ASSERT_TRUE(game_.harness->position_of("paper_box", x, y));
  // The sheet's upper edge: its base 24 above the box's base and its height above that.
  const double edge = room->items.at("paper_box")->y - 24 - 26;
  game_.harness->drag(x, edge + 4, x, edge - 16, 200);
  game_.harness->advance(400);
  EXPECT_EQ(room->trash_cnt, 0);
  for (int i = 1; i <= 3; ++i) {
    game_.harness->drag(x, edge + 4, x, edge - 30, 200);
    game_.harness->advance(20);
    EXPECT_EQ(room->trash_cnt, i);
    EXPECT_TRUE(room->items.count("trash_" + std::to_string(i)));
    game_.harness->advance(400);
    EXPECT_TRUE(box->can_touch);
    EXPECT_FALSE(room->items.count("trash_" + std::to_string(i))) << "the ball has fallen out of the screen";
  }
}

TEST_F(SpaNoseTest, TheCandleSwitchesBackWithinItsDelays) {
  auto candle = std::static_pointer_cast<sp::NoseCandle>(room->items.at("candle"));
  candle->turn(true, false);
  game_.harness->advance(100);
  candle->turn(false, false);
  game_.harness->advance(600);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(candle->groups.at("fire_" + std::to_string(i))->alpha, 0, 1e-9) << i;
}

}  // namespace
