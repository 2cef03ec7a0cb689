#include "engine/testing/script.hpp"

#include <gtest/gtest.h>

using namespace engine::testing;

TEST(Script, ParsesEveryCommandAndReportsTheFirstBadLine) {
  std::vector<ScriptCommand> cmds;
  auto err = parse_script("# a run\nwait 100\ntap 10 20\n\ndrag 1 2 3 4 250\nkey back\nsuspend\nclock +3600\n"
                          "resume\nscreenshot a.png\nquit\n",
                          cmds);
  ASSERT_FALSE(err);
  ASSERT_EQ(cmds.size(), 9u);
  EXPECT_EQ(cmds[2].kind, ScriptCommand::drag);
  EXPECT_EQ(cmds[2].line, 5);
  EXPECT_DOUBLE_EQ(cmds[5].numbers[0], 3600);

  struct Bad {
    const char* text;
    int line;
  } bad[] = {{"wait 10\njump 3\n", 2}, {"tap 1\n", 1},       {"wait -5\n", 1},      {"clock 60\n", 1},
             {"key home\n", 1},         {"wait 1 2\n", 1},    {"tap x 2\n", 1},      {"wait 1\n\nscreenshot\n", 3}};
  for (const auto& b : bad) {
    std::vector<ScriptCommand> c;
    auto e = parse_script(b.text, c);
    ASSERT_TRUE(e) << b.text;
    EXPECT_EQ(e->line, b.line) << b.text;
  }
}

TEST(Script, RunsOnTheGameClockWithSuspendAndDeviceClockJumps) {
  Harness h;
  std::vector<ScriptCommand> cmds;
  ASSERT_FALSE(parse_script("wait 1000\ntap 160 240\nsuspend\nclock +3600\nresume\nscreenshot x.png\nwait 10\n", cmds));
  int taps = 0;
  std::vector<std::string> events;
  h.rt().input().add_touch_listener([&](const engine::TouchEvent& e) {
    if (e.phase == engine::TouchPhase::ended && e.x == 160) ++taps;
    return true;
  });
  h.rt().on_app_event([&](engine::AppEvent e) { events.push_back(engine::to_string(e)); });
  const double dev0 = h.rt().device_clock().seconds();
  std::vector<std::string> shots;
  ASSERT_TRUE(run_script(h, cmds, {[&](const std::string& f) {
                           shots.push_back(f);
                           return true;
                         }}));
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(shots, std::vector<std::string>{"x.png"});
  EXPECT_EQ(events, (std::vector<std::string>{"applicationSuspend", "applicationResume"}));
  EXPECT_NEAR(h.rt().device_clock().seconds() - dev0, 3600 + 1.05, 0.1);
}

TEST(Script, AQuitRequestEndsTheRunOnceAndSkipsTheRest) {
  Harness h;
  std::vector<ScriptCommand> cmds;
  ASSERT_FALSE(parse_script("wait 60000\ntap 10 10\nscreenshot late.png\n", cmds));
  int frames = 0, exits = 0;
  h.set_should_quit([&] { return ++frames > 30; });  // a signal half a second in
  h.rt().on_app_event([&](engine::AppEvent e) { exits += e == engine::AppEvent::exit; });
  bool shot = false;
  ASSERT_TRUE(run_script(h, cmds, {[&](const std::string&) { return shot = true; }}));
  EXPECT_TRUE(h.rt().exit_requested());
  EXPECT_EQ(exits, 1);
  EXPECT_FALSE(shot);
  EXPECT_NEAR(h.rt().time_ms(), 31 * 1000.0 / 60, 1e-6);
  h.advance(1000);  // nothing runs after the quit
  EXPECT_NEAR(h.rt().time_ms(), 31 * 1000.0 / 60, 1e-6);
}
