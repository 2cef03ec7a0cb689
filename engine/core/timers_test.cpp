/*
 * Checks the timers and the frame loop that drives them by stepping simulated time, so no test
 * waits for real time to pass. Callbacks write into locals captured by reference, and the
 * expectations read those locals once the frames have run. Most tests go through a harness that
 * owns a runtime and its clock; one builds the timers alone on a hand-set clock to pin down the
 * exact due moment.
 */
#include "engine/core/timers.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/testing/harness.hpp"

using engine::testing::Harness;

TEST(Timers, FireInDueOrderWithIterationsAndFractionalDelays) {
  Harness h;
  auto& t = h.rt().timers();
  std::vector<std::string> fired;
  t.after(50.5, [&](const engine::TimerEvent& e) { fired.push_back("b" + std::to_string(e.count)); }, 3);
  t.after(20.25, [&](const engine::TimerEvent&) { fired.push_back("a"); });
  t.after(0, [&](const engine::TimerEvent&) { fired.push_back("zero"); }, 1, "z");
  // At 60 frames a second 50.5 ms rounds up to four frames, so even when each repeat counts from
  // the frame that fired the last, the third comes at about 200 ms, within the 300.
  h.advance(300);
  EXPECT_EQ(fired, (std::vector<std::string>{"zero", "a", "b1", "b2", "b3"}));
  EXPECT_EQ(t.size(), 0u);
}

TEST(Timers, DueTimerFiresOncePerFrameAndCountsFromThatFrame) {
  Harness h;
  int n = 0;
  // Shorter than a frame: once per frame, never twice in one frame.
  h.rt().timers().after(1, [&](const engine::TimerEvent&) { ++n; }, 0);
  h.advance(1000);
  EXPECT_EQ(n, 60);
}

TEST(Timers, ZeroDelayNeverFiresInsideItsOwnCall) {
  Harness h;
  auto& t = h.rt().timers();
  int inner = 0, frames_seen = 0;
  t.after(0, [&](const engine::TimerEvent&) {
    t.after(0, [&](const engine::TimerEvent&) { ++inner; });
    EXPECT_EQ(inner, 0);
  });
  h.frame();
  EXPECT_EQ(inner, 0);  // made during the pass: waits for the next frame
  h.frame();
  EXPECT_EQ(inner, 1);
  (void)frames_seen;
}

TEST(Timers, PauseKeepsTheRemainingTime) {
  Harness h;
  auto& t = h.rt().timers();
  bool fired = false;
  auto id = t.after(100, [&](const engine::TimerEvent&) { fired = true; });
  h.advance(40);
  // Read back rather than taken as 100 - 40, because time moves in whole frames and 40 ms is not a
  // whole number of them.
  const double before = t.remaining(id);
  ASSERT_TRUE(t.pause(id));
  h.advance(1000);
  EXPECT_FALSE(fired);
  EXPECT_DOUBLE_EQ(t.remaining(id), before);
  ASSERT_TRUE(t.resume(id));
  // The 20 ms held back is longer than one frame (about 16.7 ms), so rounding up to a whole frame
  // cannot reach the due time.
  h.advance(before - 20);  // whole frames: still short of the remaining time
  EXPECT_FALSE(fired);
  h.advance(20);
  EXPECT_TRUE(fired);
}

TEST(Timers, CancelFromInsideCallbacks) {
  Harness h;
  auto& t = h.rt().timers();
  int a = 0, b = 0;
  // Declared before the callbacks, which capture them by reference and read the ids only when they
  // fire, after both assignments.
  engine::TimerId other = 0, self = 0;
  self = t.after(10, [&](const engine::TimerEvent&) {
    ++a;
    t.cancel(self);   // a repeating timer cancels itself
    t.cancel(other);  // and one due in the same frame
  }, 0);
  other = t.after(10, [&](const engine::TimerEvent&) { ++b; }, 0);
  h.advance(500);
  // With 0 iterations the timer repeats without end: had the cancel failed, 500 ms would give
  // about 30 calls.
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_TRUE(t.list().empty());
}

TEST(Timers, ListShowsPendingTimersWithNames) {
  Harness h;
  auto& t = h.rt().timers();
  t.after(100, [](const engine::TimerEvent&) {}, 1, "save");
  auto id = t.after(200, [](const engine::TimerEvent&) {}, 0, "tick");
  t.pause(id);
  auto l = t.list();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].name, "save");
  EXPECT_EQ(l[1].name, "tick");
  EXPECT_TRUE(l[1].paused);
}

TEST(Runtime, ResumeIsHandledBeforeThatFramesTimers) {
  Harness h;
  std::vector<std::string> order;
  h.rt().on_app_event([&](engine::AppEvent e) {
    if (e == engine::AppEvent::resume) order.push_back("resume");
    if (e == engine::AppEvent::suspend) order.push_back("suspend");
  });
  h.rt().timers().after(100, [&](const engine::TimerEvent&) { order.push_back("timer"); });
  h.advance(50);
  h.suspend();
  // Moves the clock without running a frame, so the hour passes while the game is suspended.
  h.clock().advance(3'600'000);  // an hour away
  h.rt().resume();
  h.frame();
  h.advance(100);
  EXPECT_EQ(order, (std::vector<std::string>{"suspend", "resume", "timer"}));
}

TEST(Runtime, SuspendedTimeIsNotGameTimeButDeviceClockMoves) {
  Harness h;
  bool fired = false;
  h.rt().timers().after(1000, [&](const engine::TimerEvent&) { fired = true; });
  const double dev0 = h.rt().device_clock().seconds();
  h.advance(500);
  h.suspend_for(3600);
  EXPECT_FALSE(fired);  // the timer does not see the hour away
  // 500 ms played plus 3600 s away is 3600.5 s; the tolerance leaves room for whole-frame steps.
  EXPECT_NEAR(h.rt().device_clock().seconds() - dev0, 3600.5, 0.1);
  h.advance(520);
  EXPECT_TRUE(fired);
}

TEST(Runtime, ErrorsInHandlersAreReportedAndTheLoopGoesOn) {
  Harness h;
  std::vector<std::string> errors;
  h.rt().set_error_handler([&](const std::string& m) { errors.push_back(m); });
  int later = 0;
  h.rt().timers().after(0, [](const engine::TimerEvent&) { throw std::runtime_error("boom"); });
  h.rt().on_enter_frame([&](const engine::FrameInfo&) { ++later; });
  h.advance(50);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("boom"), std::string::npos);
  EXPECT_GT(later, 1);
}

TEST(Runtime, WorkPostedFromAnotherThreadRunsOnTheMainLoop) {
  Harness h;
  std::thread::id seen;
  std::thread worker([&] { h.rt().post_to_main([&] { seen = std::this_thread::get_id(); }); });
  // Joining first guarantees the work is queued before the frame runs.
  worker.join();
  h.frame();
  EXPECT_EQ(seen, std::this_thread::get_id());
}

TEST(Timers, TimerMadeBeforeTheFirstUpdateFires) {
  double now = 0;
  engine::Timers t([&] { return now; });
  int fired = 0;
  t.after(500, [&](const engine::TimerEvent&) { ++fired; });
  // The delay counts from the clock at the time of the call: counted from this first update, the
  // timer would be due at 999, not 500.
  now = 499;
  t.update();
  EXPECT_EQ(fired, 0);
  now = 500;
  t.update();
  EXPECT_EQ(fired, 1);
}

TEST(Timers, OwnersCancelPauseAndKeepSlots) {
  Harness h;
  auto& t = h.rt().timers();
  int a_fired = 0, b_fired = 0;
  // Both hold the same value, so only their addresses tell the owners apart.
  const int a = 0, b = 0;  // two owners' keys
  const auto ta = t.after(100, [&](const engine::TimerEvent&) { ++a_fired; });
  const auto tslot = t.after(100, [&](const engine::TimerEvent&) { ++a_fired; });
  const auto tb = t.after(100, [&](const engine::TimerEvent&) { ++b_fired; });
  EXPECT_TRUE(t.own(ta, &a));
  t.set_slot(&a, "timer", tslot);
  t.set_slot(&b, "timer", tb);
  EXPECT_EQ(t.slot(&a, "timer"), tslot);
  EXPECT_EQ(t.slot(&a, "other"), 0u);

  // Two, because putting a timer in a slot also makes it owned: one came through own, the other
  // through set_slot.
  EXPECT_EQ(t.pause_owner(&a), 2);
  h.advance(150);
  EXPECT_EQ(a_fired, 0);
  EXPECT_EQ(b_fired, 1);
  EXPECT_EQ(t.slot(&b, "timer"), 0u);  // a timer that is over leaves its slot
  EXPECT_EQ(t.resume_owner(&a), 2);
  EXPECT_EQ(t.cancel_owner(&a), 2);
  EXPECT_EQ(t.slot(&a, "timer"), 0u);
  h.advance(200);
  EXPECT_EQ(a_fired, 0);

  // A new timer in a slot leaves the old one running, still owned.
  const auto first = t.after(100, [](const engine::TimerEvent&) {});
  t.set_slot(&a, "timer", first);
  t.set_slot(&a, "timer", t.after(100, [](const engine::TimerEvent&) {}));
  EXPECT_TRUE(t.exists(first));
  // Cancels only the timer now in the slot; the replaced one stays owned, hence the count of 1
  // below.
  t.cancel_slot(&a, "timer");
  EXPECT_TRUE(t.exists(first));
  EXPECT_EQ(t.cancel_owner(&a), 1);
  EXPECT_EQ(t.cancel_owner(nullptr), 0);
}
