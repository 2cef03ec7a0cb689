/*
 * Checks the curves at their turning points, then the wrappers by calling them as a tween would,
 * and at last one real tween. The sound tests count active channels and compare volumes on the
 * sound module. In most of them no frame passes, so channels stay taken and can be counted after
 * the drop; the last one lets time run to see channels and the node's prop being released.
 */
#include "game/core/lib_easings.hpp"

#include "game/core/toolkit_test_support.hpp"
#include "game/sound/sounds.hpp"

namespace game::lib_easings {
namespace {

class EasingsTest : public testing::ToolkitTest {};

TEST_F(EasingsTest, CurveValues) {
  const double d = 1000;
  struct Case {
    const char* curve;
    double u, c, want;
  } cases[] = {
      {"myOutBounceOnce", 8.0 / 11, 100, 100},
      {"myOutBounceOnce", 19.0 / 22, 100, 97.890625},
      {"myOutBounceOnce", 1, 100, 100},
      {"myOutBounceOnceFixed", 19.0 / 22, 100, 99},
      {"myOutBounceOnceFixed", 19.0 / 22, 10, 9},
      {"myOutBounceOnceFixed", 1, 100, 100},
      {"myOutBounceTwice", 36.0 / 55, 100, 100},
      {"myOutBounceTwice", 42.0 / 55, 100, 95.5},
      {"myOutBounceTwice", 48.0 / 55, 100, 100},
      {"myOutBounceTwice", 103.0 / 110, 100, 98.46875},
      {"myOutBounceTwice", 1, 100, 100},
      {"myOutBounceSandwich", 19.0 / 22, 100, 85.9375},
      {"myOutElastic", 0, 100, 0},
      {"myOutElastic", 1, 100, 100},
  };
  auto& table = lib_object::tweens().easings();
  // u is the share of the duration. The fractions are where a curve lands or reaches the peak of
  // its rebound: 8/11 and 19/22 for the single bounce, 36/55, 42/55, 48/55 and 103/110 for the
  // double one.
  for (const auto& c : cases) {
    auto f = table.find(c.curve);
    ASSERT_TRUE(f) << c.curve;
    EXPECT_NEAR(f(c.u * d, d, 0, c.c), c.want, 1e-6) << c.curve << " at " << c.u;
  }
  // The elastic curve overshoots and swings about the end value.
  EXPECT_GT(myOutElastic(200, d, 0, 100), 100);
  // At t = d the result is the start plus the change, 5 + 10, whatever amplitude and period are
  // given.
  EXPECT_NEAR(myOutElastic(1000, 1000, 5, 10, 50.0, 300.0), 15, 1e-9);
}

TEST_F(EasingsTest, BaseCurveFallsBackToLinear) {
  for (const BaseCurve& base : {BaseCurve{}, BaseCurve{"noSuchCurve"}}) {
    auto f = withEnterFrame(nullptr, base);
    EXPECT_DOUBLE_EQ(f(250, 1000, 0, 100), 25);
  }
  // A known name must not fall back as the unknown one does: linear would give about 86.4 here.
  EXPECT_DOUBLE_EQ(withEnterFrame(nullptr, "myOutBounceOnce")(1000 * 19.0 / 22, 1000, 0, 100), 97.890625);
}

TEST_F(EasingsTest, WithEnterFrameHandsOnEveryValue) {
  std::vector<double> seen;
  auto f = withEnterFrame([&](double v) { seen.push_back(v); }, "linear");
  f(0, 100, 0, 10);
  f(50, 100, 0, 10);
  EXPECT_EQ(seen, (std::vector<double>{0, 5}));
}

TEST_F(EasingsTest, WithCallbackFiresOnceAtTheFirstImpact) {
  int calls = 0;
  double at = -1;
  auto f = withCallback([&] { ++calls; }, "myOutBounceOnce");
  // The curve lands at about 727 ms. At the step near 717 ms the value 17 ms ahead is still
  // higher; at the one near 733 ms it is lower, so the callback fires there, within the tolerance
  // of 17.
  for (double t = 0; t <= 1000; t += 1000.0 / 60) {
    const int before = calls;
    f(t, 1000, 0, 100);
    if (calls != before) at = t;
  }
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(at, 1000 * 8.0 / 11, 17);
  // A falling value fires at the first step: the sign of the change is not tested.
  int falling = 0;
  // Linear from 100 down to 0: at t = 0 the value 17 ms ahead is 98.3, already below 100.
  withCallback([&] { ++falling; }, "linear")(0, 1000, 100, -100);
  EXPECT_EQ(falling, 1);
}

// The drop sounds on the sound module: the curve is called as a tween would call it, but
// without frames, so every sound it started is still on its channel afterwards.
class WithSoundTest : public EasingsTest {
 protected:
  void SetUp() override {
    EasingsTest::SetUp();
    ASSERT_TRUE(sounds::load());
  }
  engine::audio::Audio& audio() { return *sounds::audio(); }
  // The channels that play, in channel order (a free channel is the lowest one).
  std::vector<int> run_drop(const engine::display::NodePtr& node, std::optional<std::string> sound = std::nullopt,
                            double c = 100) {
    // Frees the channels of an earlier drop, so the ones counted below belong to this one.
    sounds::stop();
    auto f = withSound(node, "myOutBounceOnce", sound);
    for (double t = 0; t <= 600; t += 1000.0 / 60) f(t, 600, 0, c);
    // The summed steps may end just beside 600, so the end is asked for exactly.
    f(600, 600, 0, c);
    std::vector<int> playing;
    for (int ch = 1; ch <= engine::audio::Audio::channel_count; ++ch)
      if (audio().is_active(ch)) playing.push_back(ch);
    return playing;
  }
};

TEST_F(WithSoundTest, ThreeDropSoundsPlayExactlyTwoAtTheEffectsVolume) {
  for (double effects : {1.0, 0.4}) {
    sounds::setVolumes("sound", effects);
    auto node = std::make_shared<engine::display::Image>("cup.png", 10, 10);
    // Three names to pick from, yet two impacts, so two sounds; which names are picked does not
    // matter to the checks.
    node->props["drop_sound"] = {"toy_drop_bed", "toy_drop_table", "ballsoap_drop"};
    const auto playing = run_drop(node);
    ASSERT_EQ(playing.size(), 2u);
    EXPECT_DOUBLE_EQ(audio().volume(playing[0]), effects) << effects;
    // The second impact has strength 1 - 1 / 2, so effects of 0.4 give a volume of 0.2.
    EXPECT_DOUBLE_EQ(audio().volume(playing[1]), effects * 0.5) << effects;
    EXPECT_EQ(node->props["pick_drop_sound_channel"], playing[1]);
    frame();
    // The field was cleared, so the first one plays on unfaded.
    EXPECT_DOUBLE_EQ(audio().level(playing[0]), effects) << effects;
  }
}

TEST_F(WithSoundTest, OnceOnlyNoSoundAndFallingValues) {
  auto once = std::make_shared<engine::display::Image>("cup.png", 10, 10);
  once->props["drop_sound"] = "toy_drop_bed";
  once->props["drop_sound_once"] = true;
  EXPECT_EQ(run_drop(once).size(), 1u);

  auto silent = std::make_shared<engine::display::Image>("cup.png", 10, 10);
  EXPECT_EQ(run_drop(silent).size(), 0u);
  // With neither a sound nor the prop, the wrapper must hand on the base curve's value unchanged.
  EXPECT_DOUBLE_EQ(withSound(silent, "myOutBounceOnce")(300, 600, 0, 100), myOutBounceOnce(300, 600, 0, 100));

  // The sound given is used though the node has no drop_sound. Both the step near 583 ms and the
  // one at 600 ms lie within 17 ms of the end, but a falling value never arms the wrapper again,
  // so one sound starts.
  EXPECT_EQ(run_drop(silent, "toy_drop_table", -100).size(), 1u);  // only the end counts for a change below 0
}

TEST_F(WithSoundTest, DropTweenKeepsTheFirstSoundPlaying) {
  auto node = std::make_shared<engine::display::Image>("cup.png", 10, 10);
  stage_->insert(node);
  node->props["drop_sound"] = "toy_drop_bed";
  engine::tween::Params p(600);
  p.easing_fn = withSound(node, "myOutBounceOnce");
  lib_object::tweens().to(node, {{"y", 100}}, p);
  auto active = [this] {
    int n = 0;
    for (int ch = 1; ch <= engine::audio::Audio::channel_count; ++ch) n += audio().is_active(ch);
    return n;
  };
  // The first landing comes at 8/11 of 600 ms, about 436 ms, so one sound plays by now; the second
  // comes as the tween ends, within the next 120 ms.
  run_for(500);
  EXPECT_EQ(active(), 1);
  ASSERT_TRUE(node->props.contains("pick_drop_sound_channel"));
  // Read before the second landing, which writes its own channel into the same prop.
  const int first = node->props["pick_drop_sound_channel"].get<int>();
  run_for(120);
  EXPECT_EQ(active(), 2);
  EXPECT_TRUE(audio().is_active(first));
  EXPECT_DOUBLE_EQ(audio().volume(node->props["pick_drop_sound_channel"].get<int>()), 0.5);
  run_for(400);
  EXPECT_EQ(active(), 0);
  EXPECT_FALSE(node->props.contains("pick_drop_sound_channel"));  // cleared when its sound ended
}

}  // namespace
}  // namespace game::lib_easings
