#include "engine/core/shutdown_deadline.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

// A clock the test sets, read by the deadline's own thread.
class SetClock : public engine::Clock {
 public:
  double now_ms() const override {
    const double t = now_.load();
    reads_.fetch_add(1);
    return t;
  }
  void set(double ms) { now_.store(ms); }
  // Returns once the deadline has read the time twice since: it has seen the time now set.
  void seen() const {
    const int from = reads_.load();
    while (reads_.load() < from + 2) std::this_thread::yield();
  }

 private:
  std::atomic<double> now_{0};
  mutable std::atomic<int> reads_{0};
};

bool ready(const std::shared_future<int>& f) { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

// What is left after the save ends by the closing limit, counted from the close heard; after a
// save that took long it still has the rest's time; a deadline armed without a close heard
// counts from the save.
TEST(ShutdownDeadline, EndsATeardownThatBlocksOnceItsLimitHasPassed) {
  struct Case {
    const char* name;
    double heard_ms;  // -1: no close heard
    double saved_ms;
    double ends_ms;
  } cases[] = {
      {"a quick save", 88'000, 89'000, 93'000},
      {"a save that took long", 88'000, 92'500, 93'500},
      {"no close heard", -1, 90'000, 95'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto clock = std::make_shared<SetClock>();
    std::promise<int> end;
    const std::shared_future<int> ended = end.get_future().share();
    engine::ShutdownDeadline deadline({5000, 60'000, 1000}, [&](int status) { end.set_value(status); }, clock);
    if (c.heard_ms >= 0) {
      clock->set(c.heard_ms);
      deadline.saving(9);
    }
    clock->set(c.saved_ms);
    deadline.arm(143);
    deadline.arm(0);  // armed once: the first status stands
    clock->set(c.ends_ms - 1);
    clock->seen();
    EXPECT_FALSE(ready(ended));
    clock->set(c.ends_ms);
    // The step that blocks: the teardown waits here for good, unless the process is ended.
    EXPECT_EQ(ended.get(), 143);
  }
}

TEST(ShutdownDeadline, LeavesATeardownThatEndsInTime) {
  auto clock = std::make_shared<SetClock>();
  std::atomic<bool> ended{false};
  {
    engine::ShutdownDeadline deadline({5000, 3000, 500}, [&](int) { ended = true; }, clock);
    deadline.saving(0);
    deadline.arm(0);
    clock->set(4999);
    clock->seen();
  }  // the teardown is done
  clock->set(1e9);
  EXPECT_FALSE(ended);
}

TEST(ShutdownDeadline, EndsASaveTheDiskHoldsOnceTheSavingLimitHasPassed) {
  auto clock = std::make_shared<SetClock>();
  clock->set(1000);
  std::promise<int> end;
  const std::shared_future<int> ended = end.get_future().share();
  engine::ShutdownDeadline deadline({5000, 3000, 500}, [&](int status) { end.set_value(status); }, clock);
  deadline.saving(7);
  deadline.saving(0);  // once: the first status and start stand
  clock->set(3999);
  clock->seen();
  EXPECT_FALSE(ready(ended));
  clock->set(4000);
  // The save that the disk holds: its sync does not come back, unless the process is ended.
  EXPECT_EQ(ended.get(), 7);
}

}  // namespace
