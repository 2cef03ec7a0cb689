// The wound game: the tools' counts and reaches, the order of the steps, the hints, the shelf's
// plasters and the hand-back of the chosen plaster.
#include "game/hospital/hospital_wound.hpp"

#include <gtest/gtest.h>

#include "game/core/lib_dimensions.hpp"
#include "game/hospital/hospital_rooms_test_support.hpp"

namespace {

using game::Json;
using namespace game::hospital;
using engine::TouchPhase;
namespace dim = game::lib_dimensions;

class WoundGameTest : public room_testing::RoomTest {
 protected:
  void SetUp() override {
    enter("hospital_wound_room", "wound");
    auto* r = room<WoundRoom>();
    ASSERT_TRUE(r);
    double tx = 0, ty = 0;
    r->target(tx, ty);
    r->magnifier->touch(touch(TouchPhase::began, r->magnifier->x, r->magnifier->y));
    r->magnifier->touch(touch(TouchPhase::moved, tx, ty));
    advance(2200);
    ASSERT_TRUE(game());
  }
  WoundGame* game() { return frame() ? dynamic_cast<WoundGame*>(frame()->game.get()) : nullptr; }
  static double cx() { return dim::center_x(); }
  static double cy() { return dim::center_y(); }
  // A touch on the tool where it stands, then moves of the tool itself (no grab offset).
  void hold(WoundTool& t) { game()->tool_touch(t, touch(TouchPhase::began, t.x, t.y)); }
  void move_to(WoundTool& t, double x, double y) { game()->tool_touch(t, touch(TouchPhase::moved, x, y)); }
  void let_go(WoundTool& t) { game()->tool_touch(t, touch(TouchPhase::ended, t.x, t.y)); }
};

TEST_F(WoundGameTest, TheShaverCountsOnlyInsideItsBoxAndItsStepEndsOnTheMoveAfterThe250th) {
  auto* g = game();
  auto& s = *g->shaver;
  EXPECT_EQ(g->current_step, "shaver");
  hold(s);
  ASSERT_TRUE(s.count);
  struct Case {
    double dx, dy;
    bool counts;
  };
  // The cutting head is 9 right of and 46 above the tool.
  int expected = 0;
  for (const Case& c : std::vector<Case>{{40, 0, false}, {39.9, 0, true}, {-40, 0, false}, {0, 70, false}, {0, -69.9, true}, {0, 0, true}}) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    move_to(s, cx() + c.dx - 9, cy() + c.dy + 46);
    expected += c.counts;
    EXPECT_EQ(*s.count, expected);
  }
  auto skin = g->wound->items["wound_skin"];
  EXPECT_NEAR(skin->alpha, 3 / 600.0, 1e-9);
  // Lifting the finger keeps the count; the 250th move leaves the step open until the next move.
  let_go(s);
  advance(300);
  s.count = 249;
  hold(s);
  move_to(s, cx() - 9, cy() + 46);
  EXPECT_EQ(*s.count, 250);
  EXPECT_EQ(g->current_step, "shaver");
  move_to(s, 0, 0);
  EXPECT_EQ(g->current_step, "spray");
  EXPECT_EQ(*s.count, 250);
  let_go(s);
  advance(300);
  EXPECT_DOUBLE_EQ(skin->alpha, 1);
}

TEST_F(WoundGameTest, TheSprayFillsOnceAFrameWhileHeldStillInRangeAndKeepsItsCountOutOfRange) {
  auto* g = game();
  g->set_step("spray");
  auto& s = *g->spray;
  hold(s);
  // The nozzle, 1 left of and 46 above the can, at the target 35 right of the centre.
  move_to(s, cx() + 35 + 1, cy() + 46);
  EXPECT_TRUE(s.active);
  game_.harness->frames(30);
  const int held = *s.count;
  EXPECT_LE(held, 30) << "a 5 ms timer fires at most once a frame";
  EXPECT_GE(held, 29);
  move_to(s, cx() + 35 + 1 + 95, cy() + 46);
  EXPECT_FALSE(s.active);
  game_.harness->frames(10);
  EXPECT_EQ(*s.count, held);
  move_to(s, cx() + 35 + 1 + 94, cy() + 46);
  EXPECT_TRUE(s.active);
  game_.harness->frames(150);
  EXPECT_EQ(*s.count, 150);
  EXPECT_TRUE(s.is_done);
  EXPECT_EQ(g->current_step, "balm");
  // Let go while it pumped: it is full height again when it lands.
  let_go(s);
  advance(300);
  EXPECT_DOUBLE_EQ(s.y_scale, 1);
}

TEST_F(WoundGameTest, ToolsOutOfTurnBounceTheRightOneAtMostOnceIn500msAndTheBalmLidOpensInAnyStep) {
  auto* g = game();
  advance(3500);  // past the start's bounce and the idle hint's
  auto& shaver = *g->shaver;
  auto& balm = *g->balm;
  shaver.last_bounce.reset();
  hold(balm);
  ASSERT_TRUE(shaver.last_bounce) << "the shaver bounces for the balm";
  const double first = *shaver.last_bounce;
  EXPECT_TRUE(balm.items["balm_lid"]->is_visible);
  EXPECT_FALSE(balm.items["balm_closed"]->is_visible);
  move_to(balm, cx() + 28, cy() + 60);
  EXPECT_FALSE(balm.count) << "out of its step the balm counts nothing";
  let_go(balm);
  EXPECT_TRUE(balm.items["balm_closed"]->is_visible);
  EXPECT_FALSE(balm.items["balm_lid"]->is_visible);
  advance(100);
  hold(*g->spray);
  EXPECT_EQ(*shaver.last_bounce, first);
  let_go(*g->spray);
  advance(600);
  hold(*g->spray);
  EXPECT_GT(*shaver.last_bounce, first);
  let_go(*g->spray);
  // The tool box before its step: a bounce of the right tool and nothing else.
  advance(600);
  g->box_touch(touch(TouchPhase::began, 455, 283));
  g->box_touch(touch(TouchPhase::ended, 455, 283));
  EXPECT_FALSE(g->box_open);
  EXPECT_FALSE(g->shelf->inside);
}

TEST_F(WoundGameTest, AListPlasterComesOutSidewaysAndOneLetGoAtFiftyGoesBackWhileTheAppliedOneStays) {
  auto* g = game();
  g->set_step("tool_box");
  g->box_touch(touch(TouchPhase::began, 455, 283));
  g->box_touch(touch(TouchPhase::ended, 455, 283));
  EXPECT_TRUE(g->box_open);
  EXPECT_EQ(g->current_step, "plaster");
  advance(2000);
  auto& list = *g->shelf->list_plasters[9];
  auto& drag = *g->plasters[9];
  // Diagonally: 11 sideways and 30 down is sideways first.
  g->list_plaster_touch(list, touch(TouchPhase::began, 60, 100, 60, 100));
  g->list_plaster_touch(list, touch(TouchPhase::moved, 71, 130, 60, 100));
  EXPECT_FALSE(list.is_visible);
  EXPECT_EQ(drag.state, Plaster::State::held);
  g->plaster_touch(drag, touch(TouchPhase::moved, cx() + 50, cy()));
  g->plaster_touch(drag, touch(TouchPhase::ended, cx() + 50, cy()));
  EXPECT_EQ(drag.state, Plaster::State::flying);
  EXPECT_FALSE(list.is_visible) << "the list plaster shows again only when its twin has landed";
  advance(300);
  EXPECT_TRUE(list.is_visible);
  EXPECT_EQ(drag.state, Plaster::State::waiting);
  EXPECT_DOUBLE_EQ(drag.alpha, 0);
  // Taken again and let go 49 from the centre, it goes on the wound.
  g->plaster_touch(drag, touch(TouchPhase::began, 60, 100));
  g->plaster_touch(drag, touch(TouchPhase::moved, cx() + 49, cy()));
  g->plaster_touch(drag, touch(TouchPhase::ended, cx() + 49, cy()));
  advance(300);
  EXPECT_EQ(drag.state, Plaster::State::applied);
  EXPECT_EQ(drag.parent(), g->wound.get());
  EXPECT_EQ(g->chosen_plaster, 10);
  EXPECT_EQ(g->current_step, "finished");
  EXPECT_FALSE(g->shelf->inside);
  g->plaster_touch(drag, touch(TouchPhase::began, cx(), cy()));
  EXPECT_EQ(drag.state, Plaster::State::applied) << "the applied plaster can't be taken again";
  // No tool bounces in the last steps.
  g->show_hint("");
  EXPECT_FALSE(g->step_tool());
  advance(3000);
  EXPECT_EQ(composer().overlay_name(), "");
  EXPECT_EQ(room_scene()->vars.value("plaster_color", 0), 10);
}

TEST_F(WoundGameTest, PlasterOneIsLightBlueTenPurpleAndTheFurRowsFallBackToOne) {
  auto one = WoundGame::plaster_color(1), ten = WoundGame::plaster_color(10);
  EXPECT_NEAR(one[0], 140 / 255.0, 1e-6);
  EXPECT_NEAR(one[2], 1, 1e-6);
  EXPECT_NEAR(ten[0], 142 / 255.0, 1e-6);
  EXPECT_NEAR(ten[1], 40 / 255.0, 1e-6);
  struct Case {
    Json color;
    int fur;
    bool gradient, upside_down;
  };
  for (const Case& c : std::vector<Case>{{Json(), 1, false, false}, {11, 1, false, false}, {4, 4, true, true}, {7, 7, true, false}, {"3", 1, false, false}}) {
    SCOPED_TRACE(c.color.dump());
    const Json row = WoundGame::fur_row(c.color.is_null() ? nullptr : &c.color);
    EXPECT_EQ(row.value("fur", 0), c.fur);
    EXPECT_EQ(row.contains("gradient"), c.gradient);
    EXPECT_EQ(row.value("upside_down", false), c.upside_down);
  }
}

}  // namespace
