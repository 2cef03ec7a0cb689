/*
 * Checks the reward's curve by writing the stamp by hand, then checks the listener by suspending
 * and resuming the test runtime.
 */
#include "game/services/lib_welcome_back.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/runtime.hpp"
#include "game/core/core_test_support.hpp"
#include "game/state/lib_stats.hpp"

namespace game {
namespace {

class WelcomeBack : public testing::CoreTest {};

TEST_F(WelcomeBack, CoinsGrowWithTheTimeAwayFromAnHourToEightHours) {
  struct Case {
    double away;
    int coins;
  };
  int events = 0;
  rt_->bus().add("analytics_event", [&](Json& e) { events += e["log_name"] == "welcome_back"; });
  // The values sit at the edges: a second short of the hour, the hour itself, the first time that
  // rounds up to 11, the middle, a second short of the full reward, and three days.
  for (const Case c : {Case{3599, 0}, {3600, 10}, {3915, 11}, {16200, 30}, {28799, 50}, {3 * 86400, 50}}) {
    g_.session["welcome_time"] = lib_stats::now() - c.away;
    const auto r = lib_welcome_back::should_give_reward();
    EXPECT_EQ(r.amount, c.coins) << c.away;
    EXPECT_EQ(r.due, c.coins > 0) << c.away;
  }
  // Five of the six cases pay, and each sends a "coins" and a "time" event.
  EXPECT_EQ(events, 2 * 5);
  g_.session.erase("welcome_time");
  EXPECT_FALSE(lib_welcome_back::should_give_reward().due);
}

TEST_F(WelcomeBack, SuspendWritesTheTimeToTheSessionFileAndResumeLeavesIt) {
  lib_welcome_back::init();
  lib_welcome_back::init();  // a second start replaces the listener
  rt_->suspend();
  frame();
  const double at = g_.session["welcome_time"].get<double>();
  EXPECT_EQ(at, lib_stats::now());
  // Parsing with exceptions off turns a broken or absent file into a discarded value, which the
  // next line catches.
  auto saved = Json::parse(std::ifstream(docs_ / "session.dat"), nullptr, false);
  ASSERT_TRUE(saved.is_object());
  EXPECT_EQ(saved["welcome_time"], at);
  device_clock_->advance(100);
  rt_->resume();
  frame();
  EXPECT_EQ(g_.session["welcome_time"].get<double>(), at);
}

}  // namespace
}  // namespace game
