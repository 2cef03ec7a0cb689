/*
 * Checks the harness itself: captured log lines, the two clocks, the text in a dump, and the wait
 * for real-time work. Apart from that last test, which needs a real thread and a real delay, time
 * moves only through the manual clock.
 */
#include "engine/testing/harness.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/log.hpp"
#include "engine/core/real_time_work.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/text.hpp"

namespace engine::testing {
namespace {

TEST(LogCapture, NestedCapturesHandTheLinesBack) {
  LogCapture outer;
  log::always("T", "one");
  {
    LogCapture inner;
    log::always("T", "two");
    EXPECT_EQ(inner.lines, (std::vector<std::string>{"T: two"}));
  }
  log::always("T", "three");
  EXPECT_EQ(outer.lines, (std::vector<std::string>{"T: one", "T: three"}));
  EXPECT_EQ(outer.count("T: "), 2);
}

TEST(Harness, DeviceClockFollowsTheGameOrStandsStill) {
  Harness follows;
  Harness still{HarnessOptions{.device_clock_follows = false}};
  const double start = follows.rt().device_clock().seconds();
  EXPECT_EQ(still.rt().device_clock().seconds(), start);
  follows.advance(1000);
  // Sixty frames at the default 60 fps are the same 1000 ms that the other harness advances.
  still.frames(60);
  // The tolerance of 0.02 s leaves room for one frame of about 0.0167 s.
  EXPECT_NEAR(follows.rt().device_clock().seconds() - start, 1, 0.02);
  EXPECT_EQ(still.rt().device_clock().seconds(), start);
  still.jump_device_clock(3600);
  EXPECT_EQ(still.rt().device_clock().seconds(), start + 3600);
  // The jump of 3600 s must leave game time where the sixty frames put it.
  EXPECT_NEAR(still.rt().time_ms(), 1000, 1e-6);
}

TEST(Harness, ADumpSaysWhatEachTextDraws) {
  Harness h;
  auto root = std::make_shared<display::Group>();
  auto label = std::make_shared<display::Text>("Level 8 reached!");
  label->name = "level_title";
  root->insert(label);
  root->insert(std::make_shared<display::Rect>(10, 10));
  h.inspector().watch(root, nullptr);
  const Json d = h.dump();
  const Json* t = Inspector::first_in_tree(d["tree"], "level_title");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ((*t)["text"], "Level 8 reached!");
  // The unnamed rectangle is the second child; an object without text has no such key at all, not
  // an empty one.
  EXPECT_FALSE(d["tree"]["children"][1].contains("text"));
}

}  // namespace
}  // namespace engine::testing

// A run that awaits real-time work lets no frame pass while it is under way, so it ends
// between the same two frames however long it takes; a plain harness does not wait.
TEST(Harness, AnAwaitingRunLetsNoFramePassWhileRealTimeWorkIsUnderWay) {
  for (bool await : {true, false}) {
    engine::testing::HarnessOptions o;
    o.await_real_time_work = await;
    engine::testing::Harness h(o);
    std::atomic<bool> done{false};
    const auto id = h.rt().single<engine::RealTimeWork>().add([&] { return !done.load(); });
    std::thread worker([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(80));
      done = true;
    });
    const double t0 = h.rt().time_ms();
    h.frame();
    // The worker needs 80 ms, far longer than a plain frame should take, so only the awaiting
    // harness finds it done.
    EXPECT_EQ(done.load(), await);
    EXPECT_DOUBLE_EQ(h.rt().time_ms() - t0, h.rt().frame_ms());
    worker.join();
    // The callback refers to `done`, which dies before the harness does, so it is taken out first.
    h.rt().single<engine::RealTimeWork>().remove(id);
  }
}
