/*
 * Checks the easing table on its own, then drives tweens frame by frame and compares the values,
 * callbacks and counts they leave. The fixture gives each test its own driver, and run_to moves
 * the clock to an absolute time, so a later tween in the same test is measured from the time the
 * clock had reached when it was made. Expected values are start + change * curve(elapsed /
 * duration). The tests hold their nodes by shared_ptr, since a tween ends when its target goes.
 */
#include "engine/tween/tween.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/testing/frame_driver.hpp"

using namespace engine;
using engine::tween::Params;
using engine::tween::Tweens;

namespace {

// tw is set from the driver's tweens, which works because a base class is built before the
// members. It doesn't own the object.
struct TweenFixture : ::testing::Test, engine::testing::FrameDriver {
  Tweens* tw = tweens.get();
};

}  // namespace

TEST(Easing, ValuesAtChosenTimes) {
  tween::EasingTable t;
  struct Case {
    const char* name;
    double u;
    double want;  // for b = 10, c = 100
  };
  // outInQuad at 0.25 is half way through an outQuad over half the change: 10 + 50 * 0.75 = 47.5.
  // outBounce first touches the end value at u = 1 / 2.75, hence 110.
  const Case cases[] = {
      {"linear", 0.25, 35},
      {"inQuad", 0.5, 35},
      {"outQuad", 0.5, 85},
      {"inOutQuad", 0.25, 22.5},
      {"inOutQuad", 0.75, 97.5},
      {"outInQuad", 0.25, 47.5},
      {"inCubic", 0.5, 22.5},
      {"outCubic", 0.5, 97.5},
      {"inQuart", 0.5, 16.25},
      {"inQuint", 0.5, 13.125},
      {"inSine", 0.5, 10 + 100 * (1 - std::cos(M_PI / 4))},
      {"outSine", 0.5, 10 + 100 * std::sin(M_PI / 4)},
      {"inOutSine", 0.5, 60},
      {"inExpo", 0.5, 10 + 100 * std::pow(2.0, -5)},
      {"outExpo", 0.5, 10 + 100 * (1 - std::pow(2.0, -5))},
      {"inCirc", 0.5, 10 + 100 * (1 - std::sqrt(0.75))},
      {"inBack", 0.5, 10 + 100 * 0.25 * (2.70158 * 0.5 - 1.70158)},
      {"outBounce", 0.5, 10 + 100 * (7.5625 * std::pow(0.5 - 1.5 / 2.75, 2) + 0.75)},
      {"outBounce", 1 / 2.75, 110},
      {"inBounce", 0.5, 10 + 100 * (1 - (7.5625 * std::pow(0.5 - 1.5 / 2.75, 2) + 0.75))},
      {"inElastic", 0.0, 10},
      {"outElastic", 1.0, 110},
      {"continuousLoop", 0.25, 60},
      {"continuousLoop", 0.5, 110},
      {"continuousLoop", 1.0, 10},
  };
  for (const auto& c : cases) {
    auto f = t.find(c.name);
    ASSERT_TRUE(f) << c.name;
    EXPECT_NEAR(f(c.u * 400, 400, 10, 100), c.want, 1e-9) << c.name << " at " << c.u;
  }
  // Every curve but the loop starts at b and ends at b + c.
  for (const auto& name : t.names()) {
    auto f = t.find(name);
    EXPECT_NEAR(f(0, 300, -5, 20), -5, 1e-9) << name;
    if (name != "continuousLoop") {
      EXPECT_NEAR(f(300, 300, -5, 20), 15, 1e-9) << name;
    }
  }
  // linear and continuousLoop, plus ten families in four variants each (in, out, inOut, outIn). A
  // curve added to the table changes this count.
  EXPECT_EQ(t.names().size(), 2u + 10 * 4);
}

TEST(Easing, UnknownNameIsLinearAndGameCurvesRegister) {
  tween::EasingTable t;
  // find gives an empty result for an unknown name, while get falls back to linear: 10 * 50 / 100
  // = 5.
  EXPECT_FALSE(t.find("myOutBounceOnce"));
  EXPECT_DOUBLE_EQ(t.get("myOutBounceOnce")(50, 100, 0, 10), 5);
  t.add("myOutBounceOnce", [](double, double, double b, double c) { return b + c * 0.5; });
  EXPECT_TRUE(t.has("myOutBounceOnce"));
  // Linear would give 1 at time 10, so 5 shows that the added curve is in use.
  EXPECT_DOUBLE_EQ(t.get("myOutBounceOnce")(10, 100, 0, 10), 5);
}

TEST_F(TweenFixture, MovesNodePropertiesWithEasingAndCallbacks) {
  auto n = std::make_shared<display::Rect>(10, 10);
  std::vector<std::string> calls;
  Params p;
  p.time = 400;
  p.easing = "inQuad";
  p.on_start = [&] { calls.push_back("start"); };
  p.on_complete = [&] { calls.push_back("complete"); };
  tw->to(n, {{"x", 100}, {"alpha", 0}, {"width", 50}, {"nosuch", 3}}, p);
  run_to(200);
  // Half the time under inQuad is a quarter of the change: x 0 to 25, alpha 1 to 0.75, width 10 to
  // 20. The unknown property doesn't keep the others from moving.
  EXPECT_DOUBLE_EQ(n->x, 25);
  EXPECT_DOUBLE_EQ(n->alpha, 0.75);
  EXPECT_DOUBLE_EQ(n->width(), 20);
  run_to(400);
  EXPECT_DOUBLE_EQ(n->x, 100);
  EXPECT_DOUBLE_EQ(n->alpha, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "complete"}));
  EXPECT_EQ(tw->size(), 0u);
}

TEST_F(TweenFixture, DelayReadsStartValuesLateAndFromSetsAtOnce) {
  auto n = std::make_shared<display::Node>();
  Params p;
  p.time = 100;
  p.delay = 100;
  tw->to(n, {{"x", 100}}, p);
  run_to(50);
  n->x = 50;  // moved during the delay: the tween starts from here
  run_to(150);
  // The movement runs from 100 to 200 ms, so this is half way from 50 to 100. A start value read
  // when the tween was made would give 50.
  EXPECT_DOUBLE_EQ(n->x, 75);

  auto m = std::make_shared<display::Node>();
  m->y = 40;
  // from takes the current 40 as the end value and writes the given 0 before any frame runs.
  tw->from(m, {{"y", 0}}, Params(100));
  EXPECT_DOUBLE_EQ(m->y, 0);
  run_to(300);
  EXPECT_DOUBLE_EQ(m->y, 40);
}

TEST_F(TweenFixture, PauseAndResumeKeepTheRemainingTime) {
  auto n = std::make_shared<display::Node>();
  Params walk(1000);
  walk.tag = "walk";
  auto id = tw->to(n, {{"x", 100}}, walk);
  run_to(300);
  EXPECT_DOUBLE_EQ(n->x, 30);
  EXPECT_TRUE(tw->pause(id));
  run_to(5000);
  EXPECT_DOUBLE_EQ(n->x, 30);
  EXPECT_TRUE(tw->is_paused(id));
  EXPECT_EQ(tw->resume_tag("walk"), 1);
  // 700 ms were left at the pause. Resumed at 5000, the tween has run 300 + 350 = 650 ms here and
  // ends at 5700.
  run_to(5350);
  EXPECT_DOUBLE_EQ(n->x, 65);
  run_to(5700);
  EXPECT_DOUBLE_EQ(n->x, 100);
  EXPECT_FALSE(tw->exists(id));

  // Paused during its delay: the delay left is kept too.
  auto m = std::make_shared<display::Node>();
  Params delayed(100);
  delayed.delay = 200;
  tw->to(m, {{"x", 10}}, delayed);
  run_to(5800);
  tw->pause_target(m.get());
  run_to(9000);
  tw->resume_all();
  // 100 ms of the delay passed before the pause and the other 100 run from 9000, so x starts to
  // move at 9100.
  run_to(9100);
  EXPECT_DOUBLE_EQ(m->x, 0);
  run_to(9150);
  EXPECT_DOUBLE_EQ(m->x, 5);
}

TEST_F(TweenFixture, CancelFromOnCompleteAndByTagTargetAll) {
  auto n = std::make_shared<display::Node>();
  int cancelled = 0;
  // Declared ahead of the callback, which reads them by reference only after both calls to to have
  // filled them in.
  tween::TweenId first = 0, other = 0;
  Params p1(100);
  p1.on_complete = [&] {
    EXPECT_FALSE(tw->cancel(first));  // already over
    EXPECT_TRUE(tw->cancel(other));
    tw->to(n, {{"y", 10}}, Params(100));
  };
  first = tw->to(n, {{"x", 10}}, p1);
  Params p2(1000);
  p2.on_cancel = [&] { ++cancelled; };
  other = tw->to(n, {{"rotation", 90}}, p2);
  run_to(100);
  EXPECT_EQ(cancelled, 1);
  EXPECT_NEAR(n->rotation, 7.5, 1e-9);  // cancelled before its step of this frame (at 83.3 ms)
  EXPECT_EQ(tw->size(), 1u);
  run_to(150);
  // The y tween was made inside the callback at 100 ms and counts its time from there.
  EXPECT_DOUBLE_EQ(n->y, 5);

  auto a = std::make_shared<display::Node>();
  auto b = std::make_shared<display::Node>();
  Params tagged;
  tagged.tag = "t";
  tw->to(a, {{"x", 1}}, tagged);
  tw->to(b, {{"x", 1}}, tagged);
  tw->to(b, {{"y", 1}});
  // The tag reaches across targets and takes the x tweens of a and b. The untagged y tween of b is
  // left for cancel_target.
  EXPECT_EQ(tw->cancel_tag("t"), 2);
  EXPECT_EQ(tw->cancel_target(b.get()), 1);
  tw->to(a, {{"x", 1}});
  EXPECT_EQ(tw->cancel_all(), 2);  // the y tween of n and this one
  EXPECT_EQ(tw->size(), 0u);
}

TEST_F(TweenFixture, IterationsRepeatFromTheStart) {
  auto n = std::make_shared<display::Node>();
  int repeats = 0, done = 0;
  Params p(100);
  p.iterations = 3;
  p.on_complete = [&] { ++done; };
  // Runs between rounds only: three iterations give two repeats and one on_complete.
  p.on_repeat = [&] { ++repeats; };
  tw->to(n, {{"x", 100}}, p);
  run_to(150);
  EXPECT_DOUBLE_EQ(n->x, 50);
  EXPECT_EQ(repeats, 1);
  run_to(300);
  EXPECT_EQ(repeats, 2);
  EXPECT_EQ(done, 1);
  EXPECT_DOUBLE_EQ(n->x, 100);

  auto m = std::make_shared<display::Node>();
  Params loop(100, "continuousLoop");
  // Zero iterations means no end. The loop starts at 300, so 1050 is seven full rounds and 50 ms
  // more, the turning point of the curve, where y has its full 10.
  loop.iterations = 0;
  auto id = tw->to(m, {{"y", 10}}, loop);
  run_to(1050);
  EXPECT_DOUBLE_EQ(m->y, 10);
  EXPECT_TRUE(tw->exists(id));
}

TEST_F(TweenFixture, GoneTargetEndsQuietly) {
  auto n = std::make_shared<display::Node>();
  int calls = 0;
  auto cb = [&] { ++calls; };
  Params p(100);
  p.on_complete = cb;
  p.on_cancel = cb;
  tw->to(n, {{"x", 10}}, p);
  run_to(50);
  // The tween doesn't keep n alive. Once the last reference goes, it is removed without
  // on_complete or on_cancel.
  n.reset();
  run_to(200);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(tw->size(), 0u);

  // A record's fields, guarded by their owner.
  auto owner = std::make_shared<double>(0);
  tween::FieldTarget ft;
  // The field refers straight to the double, so the weak_ptr below is what lets the tween notice
  // that it is gone before using it.
  ft.fields.push_back(tween::Field::of(*owner, 8));
  ft.key = owner.get();
  ft.owner = std::weak_ptr<const void>(owner);
  tw->to(ft, p);
  run_to(250);
  EXPECT_DOUBLE_EQ(*owner, 4);
  owner.reset();
  run_to(400);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(tw->size(), 0u);
}

TEST_F(TweenFixture, PlainFieldsAndCustomCurve) {
  struct Shake {
    double angle = 0;
    double period = 50;
  } s;
  tween::FieldTarget ft;
  // The address that pause_target and resume_target look for. No owner is set, so s has to outlive
  // the tween.
  ft.key = &s;
  ft.fields.push_back(tween::Field::of(s.angle, 0.15));
  ft.fields.push_back({[&] { return s.period; }, [&](double v) { s.period = v; }, 150});
  std::vector<double> seen_t;
  Params p;
  p.time = 200;
  p.easing = "nosuch";  // the function wins over the name
  p.easing_fn = [&](double t, double d, double b, double c) {
    seen_t.push_back(t);
    return b + c * (t / d) * (t / d);
  };
  tw->to(ft, p);
  run_to(100);
  EXPECT_DOUBLE_EQ(s.angle, 0.0375);
  EXPECT_DOUBLE_EQ(s.period, 75);
  EXPECT_EQ(tw->pause_target(&s), 1);
  run_to(400);
  tw->resume_target(&s);
  // The pause at 100 left 100 ms, which run from 400 to 500. The last call gets t equal to the
  // whole duration, so the curve lands on the end value.
  run_to(500);
  EXPECT_DOUBLE_EQ(s.angle, 0.15);
  EXPECT_DOUBLE_EQ(seen_t.back(), 200);

  // A member of a record the game keeps on a display object, there and back.
  auto washer = std::make_shared<display::Node>();
  washer->props["shake_params"] = {{"angle", 0}};
  tween::FieldTarget jt;
  jt.fields.push_back(tween::Field::of(washer->props["shake_params"], "angle", 0.15));
  jt.owner = std::weak_ptr<const void>(washer);
  tw->to(jt, Params(5000, "continuousLoop"));
  run_to(500 + 2500);
  EXPECT_DOUBLE_EQ(washer->props["shake_params"]["angle"].get<double>(), 0.15);
  run_to(500 + 5000);
  EXPECT_DOUBLE_EQ(washer->props["shake_params"]["angle"].get<double>(), 0);
}

// A tween works a standard curve out once a frame for all its values: each value must land
// exactly where the table's curve puts it, also past the end and with a start above the end;
// a name the game has replaced uses the game's curve.
TEST_F(TweenFixture, EveryCurveMovesValuesAsItsFunctionSays) {
  tw->easings().add("outQuad", [](double, double, double b, double c) { return b + c * 0.25; });
  const auto names = tw->easings().names();
  struct Moving {
    std::string curve;
    std::shared_ptr<display::Rect> node;
  };
  std::vector<Moving> moving;
  for (const auto& name : names) {
    auto n = std::make_shared<display::Rect>(10, 10);
    n->x = 3.3;
    n->alpha = 0.9;
    tw->to(n, {{"x", 1.1}, {"alpha", 0.2}, {"width", 40}}, Params(300, name));
    moving.push_back({name, n});
  }
  auto expect_at = [&](double t) {
    for (const auto& m : moving) {
      const auto f = tw->easings().get(m.curve);
      // Compared without a tolerance, so the change is written as 1.1 - 3.3 to round just as end
      // minus start does.
      EXPECT_EQ(m.node->x, f(t, 300, 3.3, 1.1 - 3.3)) << m.curve << " at " << t;
      EXPECT_EQ(m.node->alpha, f(t, 300, 0.9, 0.2 - 0.9)) << m.curve << " at " << t;
      EXPECT_EQ(m.node->width(), f(t, 300, 10, 30)) << m.curve << " at " << t;
    }
  };
  run_to(100);
  expect_at(100);
  run_to(200);
  expect_at(200);
  run_to(300);
  expect_at(300);
  // The replaced outQuad stays at a quarter of the change, so x finishes at 2.75 and isn't forced
  // to the requested 1.1.
  for (const auto& m : moving) {
    if (m.curve == "outQuad") {
      EXPECT_DOUBLE_EQ(m.node->x, 3.3 - 2.2 * 0.25);
    }
  }
}

TEST_F(TweenFixture, ACallbackThatThrowsIsReportedAndOthersGoOn) {
  std::vector<std::string> errors;
  rt->set_error_handler([&](const std::string& m) { errors.push_back(m); });
  auto n = std::make_shared<display::Node>();
  Params bad(100);
  bad.on_complete = [] { throw std::runtime_error("boom"); };
  tw->to(n, {{"x", 10}}, bad);
  tw->to(n, {{"y", 10}}, Params(200));
  run_to(100);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("boom"), std::string::npos);
  run_to(200);
  EXPECT_DOUBLE_EQ(n->y, 10);
  // The tween whose callback threw has been removed as well.
  EXPECT_EQ(tw->size(), 0u);
}

TEST_F(TweenFixture, OwnersReachTweensOnOtherTargets) {
  auto owner = std::make_shared<display::Node>();
  auto child = std::make_shared<display::Node>();
  int cancelled = 0;
  Params p(500);
  p.on_cancel = [&] { ++cancelled; };
  const auto on_child = tw->to(child, {{"x", 100}}, p);
  tw->own(on_child, owner.get());
  tw->set_slot(owner.get(), "transition", tw->to(owner, {{"y", 100}}, p));
  const auto loose = tw->to(child, {{"rotation", 90}}, Params(500));
  // Both count: the tween on child handed over with own, and the one in the transition slot. loose
  // shares the child but has no owner, so it goes on turning it.
  EXPECT_EQ(tw->pause_owner(owner.get()), 2);
  run_to(250);
  EXPECT_DOUBLE_EQ(child->x, 0);
  EXPECT_GT(child->rotation, 0);
  EXPECT_EQ(tw->resume_owner(owner.get()), 2);
  EXPECT_NE(tw->slot(owner.get(), "transition"), 0u);
  EXPECT_EQ(tw->cancel_owner(owner.get()), 2);
  EXPECT_EQ(cancelled, 2);
  // Cancelling empties the slot too; 0 stands for no tween.
  EXPECT_EQ(tw->slot(owner.get(), "transition"), 0u);
  EXPECT_TRUE(tw->exists(loose));
}
