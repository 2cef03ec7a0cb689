/*
 * Checks the bus's dispatch rules, chiefly what happens when listeners add, remove or post from
 * inside a dispatch, along with the logger's debug switch and the repeatability and ranges of the
 * seeded random source.
 */
#include "engine/core/event_bus.hpp"

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"

TEST(EventBus, DispatchIsSynchronousAndListenersCanWriteThePayload) {
  engine::EventBus bus;
  bus.add("stats_update", [](engine::Json& e) { e["handled"] = e["action"] == "eat"; });
  engine::Json ev{{"action", "eat"}};
  bus.post("stats_update", ev);
  EXPECT_EQ(ev["name"], "stats_update");
  EXPECT_TRUE(ev["handled"].get<bool>());
}

TEST(EventBus, RemovalAndAdditionDuringDispatch) {
  engine::EventBus bus;
  std::vector<int> calls;
  engine::ListenerId second = 0;
  bus.add("e", [&](engine::Json&) {
    calls.push_back(1);
    bus.remove(second);                                         // removed: not called now
    bus.add("e", [&](engine::Json&) { calls.push_back(3); });  // added: next post
  });
  // The first listener captures this variable by reference, so it sees the id assigned here by the
  // time the post runs.
  second = bus.add("e", [&](engine::Json&) { calls.push_back(2); });
  bus.post("e");
  EXPECT_EQ(calls, (std::vector<int>{1}));
  calls.clear();
  bus.post("e");
  // The first listener adds another 3 during this post too, but that one waits, hence a single 3.
  EXPECT_EQ(calls, (std::vector<int>{1, 3}));
  EXPECT_FALSE(bus.remove(second));
}

TEST(EventBus, ListenerRemovingItselfAndNestedPosts) {
  engine::EventBus bus;
  int a = 0, b = 0;
  engine::ListenerId self = 0;
  self = bus.add("a", [&](engine::Json&) {
    ++a;
    // Only marks the entry: the nested post of b ends at depth one, so the sweep is left to the
    // outer post.
    bus.remove(self);
    bus.post("b");
  });
  bus.add("b", [&](engine::Json&) { ++b; });
  bus.post("a");
  bus.post("a");
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(bus.listener_count("a"), 0u);
}

TEST(Log, DebugLinesOnlyWhileDebugIsOn) {
  std::vector<std::string> lines;
  engine::log::set_sink([&](const std::string& l) { lines.push_back(l); });
  engine::log::Logger log{"MAIN"};
  engine::log::set_debug(false);
  log("hidden");
  log.always("shown");
  engine::log::set_debug(true);
  log("visible");
  engine::log::set_debug(false);
  // The sink refers to the local vector, so it must not stay installed after this test.
  engine::log::set_sink(nullptr);
  EXPECT_EQ(lines, (std::vector<std::string>{"MAIN: shown", "MAIN: visible"}));
}

TEST(Random, SeededSourceRepeatsAndStaysInRange) {
  engine::Random a(42), b(42);
  for (int i = 0; i < 200; ++i) {
    long long x = a(3, 7);
    EXPECT_EQ(x, b(3, 7));
    EXPECT_GE(x, 3);
    EXPECT_LE(x, 7);
    long long n = a(5);
    // Draws from b in step with a, so that the next round compares both at the same point.
    b(5);
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 5);
    double r = a();
    b();
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
  }
}
