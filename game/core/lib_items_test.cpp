/*
 * Drives the widgets on a test stage by advancing time with run_for() and frame() or by
 * dispatching touches, then checks positions, visibility and callback counts. The waits are chosen
 * against the animation lengths in the widgets, so changing those lengths can break the
 * expectations here.
 */
#include "game/core/lib_items.hpp"

#include "game/core/toggle.hpp"
#include "game/core/toolkit_test_support.hpp"

namespace game::lib_items {
namespace {

class LibItemsTest : public testing::ToolkitTest {};

TEST_F(LibItemsTest, ProgressBarClampsAndMovesFromWhereItStands) {
  auto bar = new_progress_bar();
  stage_->insert(bar);
  EXPECT_FALSE(bar->is_visible);
  EXPECT_DOUBLE_EQ(bar->fill->x, 7);
  ASSERT_TRUE(bar->layers["fill"]->mask);
  bar->set(150, {true, 200, nullptr});
  EXPECT_DOUBLE_EQ(bar->fill->x, 174);
  EXPECT_DOUBLE_EQ(bar->value, 100);
  bar->set(-5, {true, 200, nullptr});
  EXPECT_DOUBLE_EQ(bar->fill->x, 7);
  EXPECT_DOUBLE_EQ(bar->value, 0);

  int done = 0;
  bar->set(100, {false, 200, [&] { ++done; }});
  run_for(100);
  const double midway = bar->fill->x;
  EXPECT_GT(midway, 7);
  EXPECT_LT(midway, 174);
  bar->set(50, {false, 200, [&] { ++done; }});  // the first movement is cancelled
  frame();
  // One frame into the new movement the fill must still be near its old place; a restart from
  // either end of the bar would fall outside the tolerance of 10.
  EXPECT_NEAR(bar->fill->x, midway, 10);
  run_for(300);
  EXPECT_NEAR(bar->fill->x, 7 + 0.5 * 167, 1e-9);
  // Only the second movement reports completion; the cancelled one must not run its callback.
  EXPECT_EQ(done, 1);
  bar->set(100, {false, 200, nullptr});
  run_for(100);
  bar->stop();
  run_for(200);
  // 1.67 is one percent of the travel from 7 to 174.
  EXPECT_NEAR(bar->value, (bar->fill->x - 7) / 1.67, 1e-9);
  EXPECT_LT(bar->value, 100);
  bar->show(true);
  EXPECT_TRUE(bar->is_active && bar->is_visible);
}

TEST_F(LibItemsTest, StepDisplay) {
  EXPECT_EQ(new_steps_display(nullptr, nullptr), nullptr);
  Json defs = Json::array();
  for (int i = 1; i <= 2; ++i)
    defs.push_back({{"image_on", "on.png"}, {"image_off", "off.png"}, {"width", 50}, {"height", 50}, {"id", i}});
  auto d = new_steps_display(defs, nullptr);
  stage_->insert(d);
  EXPECT_EQ(d->total_steps, 2);
  int shown = 0;
  d->next([&] { ++shown; });
  EXPECT_EQ(d->current_step, 1);
  // Coming in takes 150 + 4 * 50 = 350 ms, so 500 ms is enough for the callback to have run.
  run_for(500);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(d->items["step_1"]->is_visible);
  EXPECT_DOUBLE_EQ(d->items["step_1"]->x_scale, 1);
  int finished = 0;
  d->next([&] { ++finished; }, true);  // the last step with the finish flag hides the display
  run_for(500);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(d->is_visible);
  EXPECT_FALSE(d->items["step_1"]->is_visible);
  // With the finish flag the display closes instead of bringing step 2 in, so this button was at
  // no time visible.
  EXPECT_FALSE(d->items["step_2"]->is_visible);
  d->next([&] { ++finished; });  // past the last step: nothing
  run_for(500);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(d->current_step, 2);
}

TEST_F(LibItemsTest, PanelClearToggle) {
  int calls = 0;
  Json defs = {{"a", {{"toggle", true}, {"image_on", "a1.png"}, {"image_off", "a0.png"}, {"width", 20}, {"height", 20}}},
               {"b", {{"toggle", true}, {"image_on", "b1.png"}, {"image_off", "b0.png"}, {"width", 20}, {"height", 20}, {"x", 50}}},
               {"c", {{"image_on", "c1.png"}, {"image_off", "c0.png"}, {"width", 20}, {"height", 20}, {"id", 7}}}};
  auto panel = new_interface(defs, [&](const ItemEvent&) { ++calls; });
  ASSERT_TRUE(panel);
  EXPECT_EQ(new_interface(nullptr, nullptr), nullptr);
  // The static cast is valid because a definition with toggle set to true makes new_interface
  // build a toggle::Toggle.
  auto a = std::static_pointer_cast<toggle::Toggle>(panel->items["a"]);
  auto b = std::static_pointer_cast<toggle::Toggle>(panel->items["b"]);
  EXPECT_FALSE(a->state);
  EXPECT_EQ(panel->items["c"]->props["id"], 7);
  a->setState(true);
  b->setState(true);
  panel->clear_toggle("a");
  EXPECT_TRUE(a->state);
  EXPECT_FALSE(b->state);
  // Neither setState() nor clear_toggle() may report back; the panel's callback is for the user's
  // own changes.
  EXPECT_EQ(calls, 0);
}

TEST_F(LibItemsTest, SideMenuPullOutOnlyWhileEnabled) {
  SideMenuOptions o;
  o.items = Json::array({{{"menu", {{"image", "m1.png"}, {"width", 50}, {"height", 50}}}, {"out_image", "o1.png"}},
                         {{"menu", {{"image", "m2.png"}, {"width", 50}, {"height", 50}}}, {"out_image", "o2.png"}}});
  int pulls = 0, ended = 0;
  o.pullout_callback = [&](const engine::TouchEvent&) { ++pulls; };
  o.ended_callback = [&](Node&) { ++ended; };
  auto m = new_side_menu(o);
  m->x = 200;
  m->y = 240;
  stage_->insert(m);
  EXPECT_DOUBLE_EQ(m->layers["main"]->x, 90);  // starts out, instantly
  m->show(true, nullptr, true);
  // No distance is set in the options, so it is the first entry's height plus the spacing: 50 + 0.
  EXPECT_DOUBLE_EQ(m->scroll_distance, 50);
  auto& entry = *m->list->content()->child(0);
  double cx, cy;
  entry.local_to_content(0, 0, cx, cy);
  // Presses at the entry's centre, moves 15 left, past the sideways limit of 10, and lifts. Both
  // drags use the same touch id, so the second one works only if the first was removed from
  // let_go_ when it ended.
  auto drag = [&] {
    engine::TouchEvent e;
    e.x = e.x_start = cx;
    e.y = e.y_start = cy;
    stage_->dispatch(e);
    e.phase = engine::TouchPhase::moved;
    e.x = cx - 15;
    stage_->dispatch(e);
    e.phase = engine::TouchPhase::ended;
    stage_->dispatch(e);
  };
  drag();
  EXPECT_EQ(pulls, 0);
  m->enable(true);
  drag();
  EXPECT_EQ(pulls, 1);
  EXPECT_EQ(ended, 0);  // after the sideways move the touch no longer reaches the entry
  EXPECT_EQ(entry.props["idx"], "menu_item_1");
  EXPECT_DOUBLE_EQ(m->bottom_limit, 0);  // 100 units of entries fit the list
}

TEST_F(LibItemsTest, SceneAndTouchTarget) {
  auto scene = new_scene();
  EXPECT_EQ(scene->num_children(), 2u);
  auto target = new_eyes_target();
  EXPECT_FALSE(target->is_visible);
  EXPECT_TRUE(target->is_hit_testable);
  // The target is centred on the content area, so 240 is half the content width of the test
  // screen.
  EXPECT_DOUBLE_EQ(target->x, 240);
}

}  // namespace
}  // namespace game::lib_items
