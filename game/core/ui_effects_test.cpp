/*
 * Runs each effect on an image placed on the stage, advances frames, and checks the tween slot,
 * the callbacks and the properties left on the object. Steps are counted through the slot, because
 * each new tween puts a different id there.
 */
#include "game/core/ui_effects.hpp"

#include "game/core/toolkit_test_support.hpp"

namespace game::ui_effects {
namespace {

using lib_object::tween_slot;
using lib_object::tweens;

class UiEffectsTest : public testing::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    // The width of 40 sets the anchor arithmetic below: an offset of 10 is a quarter of it.
    node = std::make_shared<engine::display::Image>("a.png", 40, 20);
    stage_->insert(node);
  }
  // Counts the tweens started in the slot while the effect runs.
  int count_tweens(const std::string& name, double ms) {
    // The slot is sampled once before the first frame and once after each, so this must be called
    // right after the start, with steps longer than a frame.
    std::set<std::uint64_t> seen;
    const double end = rt_->time_ms() + ms;
    if (auto id = tween_slot(*node, name)) seen.insert(id);
    while (rt_->time_ms() < end) {
      frame();
      if (auto id = tween_slot(*node, name)) seen.insert(id);
    }
    return int(seen.size());
  }
  std::shared_ptr<engine::display::Image> node;
};

TEST_F(UiEffectsTest, BounceStepCallbacksAndEndCallbackOnTheNextFrame) {
  std::vector<int> steps;
  std::uint64_t end_frame = 0, last_step_frame = 0;
  BounceParams p;
  p.times = {100, 100, 100};
  p.scales = {1.2, 0.9, 1};
  p.step_callbacks = {[&] { steps.push_back(1); }, [&] { steps.push_back(2); }, [&] { steps.push_back(3); }};
  p.callback = [&] { end_frame = rt_->frame_count(); };
  node->is_visible = false;
  bounce(node, p);
  EXPECT_TRUE(node->is_visible);
  // The time limit ends the loop if the callback does not come.
  while (!end_frame && rt_->time_ms() < 1000) {
    frame();
    // Notes the first frame that finds the slot empty; the end callback goes through a 0 ms timer
    // and is due one frame later.
    if (!tween_slot(*node, "bounce") && !last_step_frame) last_step_frame = rt_->frame_count();
  }
  EXPECT_EQ(steps, (std::vector<int>{1, 2}));
  EXPECT_EQ(end_frame, last_step_frame + 1);
  EXPECT_DOUBLE_EQ(node->x_scale, 1);
}

TEST_F(UiEffectsTest, BounceChecksListsAndStops) {
  BounceParams bad;
  bad.times = {100, 100};
  bad.scales = {1.2};
  // Values unlike the defaults, so that any change made by the refused call would show.
  node->x_scale = 0.7;
  node->is_visible = false;
  bounce(node, bad);
  EXPECT_FALSE(tween_slot(*node, "bounce"));
  EXPECT_FALSE(node->is_visible);
  EXPECT_DOUBLE_EQ(node->x_scale, 0.7);
  EXPECT_EQ(lines_with("Lenghts of times and scales tables must match!"), 0);  // debug off: no line

  int start_cb = 0, stop_cb = 0;
  BounceParams loop;
  loop.times = {50, 50};
  loop.scales = {1.1, 1};
  loop.flipped = -1;
  loop.loop = true;
  loop.callback = [&] { ++start_cb; };
  bounce(node, loop);
  // Five rounds of the 100 ms loop, after which the slot must still be filled.
  run_for(500);
  EXPECT_TRUE(tween_slot(*node, "bounce"));
  EXPECT_LT(node->x_scale, 0);  // mirrored stays mirrored
  BounceParams stop;
  stop.action = "stop";
  stop.callback = [&] { ++stop_cb; };
  bounce(node, stop);
  // The scale is set during the call itself, while the stop callback needs a frame to run.
  EXPECT_DOUBLE_EQ(node->x_scale, 1);
  run_for(100);
  EXPECT_EQ(stop_cb, 1);
  // Stopping calls the callback passed with the stop, not the one passed with the start.
  EXPECT_EQ(start_cb, 0);
}

TEST_F(UiEffectsTest, BounceXYAndAlpha) {
  BounceXYParams xy;
  xy.times = {100};
  xy.offsets_x = {10};
  xy.offsets_y = {-5};
  node->x = 100;
  bouncexy(node, xy);
  // No frame has run yet, so x is still 100 and the result is 110, not 120.
  bouncexy(node, xy);  // the second starts wherever the first had moved the object
  run_for(200);
  EXPECT_NEAR(node->x, 110, 1e-9);
  EXPECT_NEAR(node->y, -5, 1e-9);
  xy.fixed = true;
  bouncexy(node, xy);
  run_for(200);
  // Absolute this time: 10, where a relative step would have given 120.
  EXPECT_NEAR(node->x, 10, 1e-9);

  BounceAlphaParams a;
  a.name = "transition";
  a.times = {50, 50};
  a.values = {0.2, 0.6};
  bounce_alpha(node, a);
  EXPECT_TRUE(tween_slot(*node, "transition"));
  run_for(200);
  EXPECT_NEAR(node->alpha, 0.6, 1e-9);
}

TEST_F(UiEffectsTest, ShakeTweenCounts) {
  // A full swing takes three tweens and a half shake two, so two full loops take six and zero
  // loops none.
  struct Case {
    std::optional<int> loops;
    bool half;
    int tweens;
  } cases[] = {{1, false, 3}, {1, true, 2}, {2, false, 6}, {0, false, 0}};
  for (const auto& c : cases) {
    int done = 0, turns = 0;
    node->rotation = 20;
    node->x = 0;
    ShakeParams p;
    p.loops = c.loops;
    p.half_shake = c.half;
    p.xReference_offset = 8;
    p.callback = [&] { ++done; };
    p.turn_callback = [&] { ++turns; };
    shake(node, p);
    EXPECT_EQ(count_tweens("shake", 3000), c.tweens) << *c.loops << c.half;
    EXPECT_EQ(done, 1);
    // The first step of each swing makes no turn callback: 3 - 1 = 2 for one full swing, 6 - 2 = 4
    // for two.
    EXPECT_EQ(turns, c.tweens == 0 ? 0 : c.tweens - *c.loops);
    EXPECT_DOUBLE_EQ(node->rotation, 20);
    // The offset of 8 was added to x at the start and must be taken off again at the end.
    EXPECT_DOUBLE_EQ(node->x, 0);
    EXPECT_DOUBLE_EQ(node->anchor_x, 0.5);
  }
}

TEST_F(UiEffectsTest, ShakeSwingsToAbsoluteAnglesAndSparesARemovedObject) {
  ShakeParams p;
  p.loops = 1;
  p.time_min = 400;
  p.xReference_offset = 10;
  node->rotation = 20;
  shake(node, p);
  // 0.5 + 10 / 40, set by the first step inside the call.
  EXPECT_DOUBLE_EQ(node->anchor_x, 0.75);
  double low = 20, high = 20;
  for (int i = 0; i < 20; ++i) {  // about 330 ms: towards +10, then towards -10
    frame();
    low = std::min(low, node->rotation);
    high = std::max(high, node->rotation);
  }
  EXPECT_DOUBLE_EQ(high, 20);  // never towards 30: the targets are absolute
  EXPECT_LT(low, -5);
  // The fixture still holds the node, so the last step does run and finds it without a parent.
  node->remove_self();
  run_for(300);
  EXPECT_DOUBLE_EQ(node->anchor_x, 0.75);  // not put back: no longer on the tree
}

TEST_F(UiEffectsTest, AddShakeEffect) {
  int done = 0;
  AddShakeParams p;
  // Unlike shake(), which plays nothing for zero loops, this effect tests the count after its
  // first tween.
  p.loops = 0;
  p.callback = [&] { ++done; };
  auto e = add_shake_effect(node, p);
  e->start_shake();
  EXPECT_EQ(count_tweens("shake", 1000), 1);  // one quarter swing
  EXPECT_EQ(done, 1);
  // Changed through the public state, which the next start reads: one loop now gives a full swing
  // of three tweens.
  e->shake_params.loops = 1;
  e->shake_params.angle = 5;
  e->start_shake();
  EXPECT_EQ(count_tweens("shake", 1000), 3);
  EXPECT_EQ(done, 2);
  EXPECT_DOUBLE_EQ(node->rotation, 0);
  EXPECT_EQ(add_shake_effect(nullptr, p), nullptr);
}

}  // namespace
}  // namespace game::ui_effects
