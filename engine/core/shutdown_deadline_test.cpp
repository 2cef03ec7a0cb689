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

TEST(ShutdownDeadline, EndsATeardownThatBlocksOnceItsLimitHasPassed) {
  auto clock = std::make_shared<SetClock>();
  clock->set(1000);
  std::promise<int> end;
  const std::shared_future<int> ended = end.get_future().share();
  engine::ShutdownDeadline deadline(5000, 60'000, [&](int status) { end.set_value(status); }, clock);
  clock->set(88'000);
  deadline.saving(9);
  clock->set(90'000);  // the limit counts from the save, in place of the save's own
  deadline.arm(143);
  deadline.arm(0);  // armed once: the first status stands
  clock->set(94'999);
  clock->seen();
  EXPECT_FALSE(ready(ended));
  clock->set(95'000);
  // The step that blocks: the teardown waits here for good, unless the process is ended.
  EXPECT_EQ(ended.get(), 143);
}

TEST(ShutdownDeadline, LeavesATeardownThatEndsInTime) {
  auto clock = std::make_shared<SetClock>();
  std::atomic<bool> ended{false};
  {
    engine::ShutdownDeadline deadline(5000, 3000, [&](int) { ended = true; }, clock);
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
  engine::ShutdownDeadline deadline(5000, 3000, [&](int status) { end.set_value(status); }, clock);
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
