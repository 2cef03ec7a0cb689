#include "engine/testing/script.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/display/stage.hpp"
#include "engine/core/json_file.hpp"

using namespace engine::testing;

// A script is read only from a regular file within the limit; anything else is refused at once
// with the reason, and nothing is read (a device or a pipe would never end).
TEST(Script, ReadsOnlyARegularFileWithinTheLimit) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tolvy-script-read-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string good = (dir / "good.script").string();
  std::ofstream(good) << "wait 100\nquit\n";
  const std::string fifo = (dir / "pipe").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Sparse: as large as it says without taking the disk.
  const std::string large = (dir / "large.script").string();
  std::ofstream(large) << "wait 1\n";
  fs::resize_file(large, std::uintmax_t(max_script_bytes) + 1);
  const std::string at_limit = (dir / "at_limit.script").string();
  std::ofstream(at_limit) << "wait 1\n";
  fs::resize_file(at_limit, std::uintmax_t(max_script_bytes));
  struct Case {
    std::string path;
    const char* why;  // null: read
  } cases[] = {
      {good, nullptr},
      {at_limit, nullptr},
      {"/dev/zero", "not a regular file"},
      {dir.string(), "folder"},
      {fifo, "not a regular file"},
      {large, "larger than 16 MiB"},
      {(dir / "none.script").string(), "No such file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string text = "left over";
    const auto why = read_script_file(c.path, text);
    if (!c.why) {
      EXPECT_FALSE(why) << *why;
      EXPECT_EQ(text.size(), fs::file_size(c.path));
    } else {
      ASSERT_TRUE(why);
      EXPECT_NE(why->find(c.why), std::string::npos) << *why;
      EXPECT_TRUE(text.empty());
    }
  }
  std::string text;
  ASSERT_FALSE(read_script_file(good, text));
  EXPECT_EQ(text, "wait 100\nquit\n");
  fs::remove_all(dir);
}

TEST(Script, ParsesEveryCommandAndReportsTheFirstBadLine) {
  std::vector<ScriptCommand> cmds;
  auto err = parse_script("# a run\nwait 100\ntap 10 20\n\ndrag 1 2 3 4 250\nkey back\nsuspend\nclock +3600\n"
                          "resume\nscreenshot a.png\ntap @play\ndrag @ball 300 40 200\ndump d.json\nquit\n",
                          cmds);
  ASSERT_FALSE(err);
  ASSERT_EQ(cmds.size(), 12u);
  EXPECT_EQ(cmds[2].kind, ScriptCommand::drag);
  EXPECT_EQ(cmds[2].line, 5);
  EXPECT_DOUBLE_EQ(cmds[5].numbers[0], 3600);
  EXPECT_EQ(cmds[8].text, "play");
  EXPECT_TRUE(cmds[8].numbers.empty());
  EXPECT_EQ(cmds[9].text, "ball");
  EXPECT_EQ(cmds[9].numbers, (std::vector<double>{300, 40, 200}));
  EXPECT_EQ(cmds[10].kind, ScriptCommand::dump);
  EXPECT_EQ(cmds[10].text, "d.json");
  ASSERT_FALSE(parse_script("window 600 700\n", cmds));
  EXPECT_EQ(cmds.back().kind, ScriptCommand::window);
  EXPECT_EQ(cmds.back().numbers, (std::vector<double>{600, 700}));

  struct Bad {
    const char* text;
    int line;
  } bad[] = {{"wait 10\njump 3\n", 2}, {"tap 1\n", 1},       {"wait -5\n", 1},      {"clock 60\n", 1},
             {"key home\n", 1},         {"wait 1 2\n", 1},    {"tap x 2\n", 1},      {"wait 1\n\nscreenshot\n", 3},
             {"tap @\n", 1},            {"tap @a 1\n", 1},    {"tap @a 1 2 3\n", 1},    {"dump\n", 1},         {"dump a b\n", 1},
             {"drag @a 1 2\n", 1},      {"drag @ 1 2 3\n", 1}, {"drag @a 1 2 -3\n", 1},
             // Numbers beyond a day of milliseconds would overflow the frame counts.
             {"wait 1e300\n", 1},       {"drag 1 2 3 4 1e300\n", 1}, {"wait 86400001\n", 1}, {"tap 1e300 2\n", 1},
             {"clock +1e300\n", 1},
             // A window of whole pixels, 1 to 4096 each way.
             {"window 640\n", 1},      {"window 0 480\n", 1}, {"window 640.5 480\n", 1}, {"window 640 5000\n", 1}};
  for (const auto& b : bad) {
    std::vector<ScriptCommand> c;
    auto e = parse_script(b.text, c);
    ASSERT_TRUE(e) << b.text;
    EXPECT_EQ(e->line, b.line) << b.text;
    EXPECT_EQ(e->status, 2) << b.text;
  }
  std::vector<ScriptCommand> c;
  EXPECT_FALSE(parse_script("wait 86400000\n", c));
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
  ASSERT_FALSE(run_script(h, cmds, {[&](const std::string& f) {
                            shots.push_back(f);
                            return true;
                          }}));
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(shots, std::vector<std::string>{"x.png"});
  EXPECT_EQ(events, (std::vector<std::string>{"applicationSuspend", "applicationResume"}));
  EXPECT_NEAR(h.rt().device_clock().seconds() - dev0, 3600 + 1.05, 0.1);
  cmds.clear();
  ASSERT_FALSE(parse_script("wait 5\nscreenshot /no/such/folder/x.png\n", cmds));
  auto err = run_script(h, cmds, {[](const std::string&) { return false; }});
  ASSERT_TRUE(err);
  EXPECT_EQ(err->line, 2);
  EXPECT_NE(err->message.find("/no/such/folder/x.png"), std::string::npos);
}

// A stage on the harness's runtime with two buttons named "play" (one hidden, one shown
// under a third on top), watched by the inspector.
struct NamedScreen : ::testing::Test {
  Harness h;
  std::shared_ptr<engine::display::Stage> stage = std::make_shared<engine::display::Stage>();
  std::vector<std::string> hits;

  std::shared_ptr<engine::display::Rect> button(engine::display::Group& g, const std::string& name, double x, double y,
                                                const std::string& tag) {
    auto r = std::make_shared<engine::display::Rect>(60, 40);
    r->name = name;
    r->x = x;
    r->y = y;
    r->add_touch_listener([this, tag](const engine::TouchEvent& e) {
      if (e.phase == engine::TouchPhase::ended) hits.push_back(tag);
      return true;
    });
    g.insert(r);
    return r;
  }
  void SetUp() override {
    stage->attach(h.rt());
    auto scene = std::make_shared<engine::display::Group>();
    scene->name = "room";
    scene->x = 10;
    stage->insert(scene);
    button(*scene, "play", 100, 100, "shown play");
    button(*scene, "play", 300, 200, "hidden play")->is_visible = false;
    auto hidden_group = std::make_shared<engine::display::Group>();
    hidden_group->is_visible = false;
    stage->insert(hidden_group);
    button(*hidden_group, "play", 200, 100, "play in a hidden group");
    button(*scene, "shop", 1000, 100, "shop off screen");
    h.inspector().watch(stage, nullptr);
    h.inspector().report("stats", [] { return Json{{"coins", 7}}; });
  }
  void TearDown() override { stage->detach(); }
  std::optional<ScriptError> run(const std::string& text) {
    std::vector<ScriptCommand> cmds;
    if (auto e = parse_script(text, cmds)) return e;
    return run_script(h, cmds, {});
  }
};

TEST_F(NamedScreen, TapByNameHitsTheTopmostShownObjectAsATapOnItsPixels) {
  ASSERT_FALSE(run("tap @play\ntap 110 100\ndrag @play 400 300 100\n"));
  EXPECT_EQ(hits, (std::vector<std::string>{"shown play", "shown play"}));
  // A point beside a named object: inside it, then past its edge (nothing there).
  ASSERT_FALSE(run("tap @play 25 15\ntap @play 35 0\n"));
  EXPECT_EQ(hits, (std::vector<std::string>{"shown play", "shown play", "shown play"}));
  // A second shown "play" drawn later is the topmost one.
  button(*stage, "play", 240, 160, "top play");
  ASSERT_FALSE(run("tap @play\n"));
  EXPECT_EQ(hits.back(), "top play");
}

TEST_F(NamedScreen, ADragToANamedObjectLiftsBesideItAfterItsRest) {
  // A pad under the whole screen records where and when the finger moves and lifts.
  auto pad = std::make_shared<engine::display::Rect>(480, 320);
  pad->name = "pad";
  pad->anchor_x = pad->anchor_y = 0;
  double last_move_ms = -1, lift_ms = -1, lift_x = 0, lift_y = 0;
  pad->add_touch_listener([&](const engine::TouchEvent& e) {
    if (e.phase == engine::TouchPhase::moved) last_move_ms = h.rt().time_ms();
    if (e.phase == engine::TouchPhase::ended) lift_ms = h.rt().time_ms(), lift_x = e.x, lift_y = e.y;
    return true;
  });
  stage->insert(0, pad);
  auto goal = std::make_shared<engine::display::Rect>(60, 40);  // no listener: the pad takes the lift
  goal->name = "goal";
  goal->x = 300;
  goal->y = 200;
  stage->insert(goal);
  ASSERT_FALSE(run("drag @pad @goal 15 -30 200 500\n"));
  EXPECT_NEAR(lift_x, 315, 1e-9);
  EXPECT_NEAR(lift_y, 170, 1e-9);
  EXPECT_GE(lift_ms - last_move_ms, 500);
  // The target must be on screen; a bad form is a bad line.
  auto err = run("drag @pad @shop 0 0 100 0\n");
  ASSERT_TRUE(err);
  EXPECT_NE(err->message.find("\"shop\""), std::string::npos);
  std::vector<ScriptCommand> c;
  for (const char* bad : {"drag @pad @goal 1 2 3\n", "drag @pad @ 1 2 3 4\n", "drag @pad @goal 1 2 -3 4\n",
                          "drag @pad @goal 1 2 3 -4\n"})
    EXPECT_TRUE(parse_script(bad, c)) << bad;
}

// A finger reaches an object where it takes the touch: beside something laid over its middle,
// and in its part inside the window when its centre lies beyond the edge. Wholly covered, it
// is tapped at its centre as before, and what covers it takes the tap.
TEST_F(NamedScreen, TapByNameLandsWhereTheObjectTakesTheTouch) {
  auto& scene = static_cast<engine::display::Group&>(*stage->children().front());
  auto cover = button(scene, "cover", 100, 100, "cover");
  cover->set_width(30);
  button(scene, "edge", 480, 200, "edge");  // its centre at 490, past the window's 480
  ASSERT_FALSE(run("tap @play\ntap @edge\ntap @cover\n"));
  EXPECT_EQ(hits, (std::vector<std::string>{"shown play", "edge", "cover"}));
  cover->set_width(80);
  hits.clear();
  ASSERT_FALSE(run("tap @play\n"));
  EXPECT_EQ(hits, (std::vector<std::string>{"cover"}));
}

TEST_F(NamedScreen, ANameNotOnScreenStopsTheRunWithItsLine) {
  struct Case {
    const char* script;
    const char* name;
  } cases[] = {{"wait 10\ntap @nothing_here\ntap 110 100\n", "\"nothing_here\""},
               {"wait 10\ntap @shop\n", "\"shop\""},  // named but off the screen
               {"wait 10\ndrag @nothing_here 1 1 10\n", "\"nothing_here\""}};
  for (const auto& c : cases) {
    hits.clear();
    auto err = run(c.script);
    ASSERT_TRUE(err) << c.script;
    EXPECT_EQ(err->line, 2);
    EXPECT_EQ(err->status, 2);
    EXPECT_NE(err->message.find(c.name), std::string::npos) << err->message;
    EXPECT_TRUE(hits.empty());
  }
}

TEST_F(NamedScreen, DumpWritesTheTreeWithContentBoundsAndTheReports) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("dump_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = (dir / "d.json").string();
  ASSERT_FALSE(run("wait 100\ndump " + file + "\n"));
  auto d = engine::native::read_json(file);
  ASSERT_TRUE(d);
  EXPECT_NEAR((*d)["time_ms"].get<double>(), 100, 17);
  EXPECT_TRUE((*d)["scene"].is_null());
  EXPECT_TRUE((*d)["overlay"].is_null());
  EXPECT_TRUE((*d)["pet"].is_null());
  EXPECT_EQ((*d)["stats"], (Json{{"coins", 7}}));
  const Json& room = (*d)["tree"]["children"][0];
  EXPECT_EQ(room["name"], "room");
  EXPECT_EQ(room["type"], "group");
  const Json& play = room["children"][0];
  EXPECT_EQ(play["name"], "play");
  EXPECT_EQ(play["type"], "rect");
  // Centred at (100, 100) inside a group moved 10 to the right.
  EXPECT_DOUBLE_EQ(play["x"].get<double>(), 80);
  EXPECT_DOUBLE_EQ(play["y"].get<double>(), 80);
  EXPECT_DOUBLE_EQ(play["w"].get<double>(), 60);
  EXPECT_DOUBLE_EQ(play["h"].get<double>(), 40);
  EXPECT_EQ(play["visible"], true);
  EXPECT_EQ(room["children"][1]["visible"], false);
  EXPECT_DOUBLE_EQ(play["alpha"].get<double>(), 1);

  auto err = run("dump " + (dir / "no" / "such" / "d.json").string() + "\n");
  ASSERT_TRUE(err);
  EXPECT_EQ(err->status, 2);
  EXPECT_NE(err->message.find("no/such/d.json"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(Script, AQuitRequestEndsTheRunOnceAndSkipsTheRest) {
  // Wherever the script is: in a wait or in the middle of a drag.
  for (const char* first : {"wait 60000", "drag 10 10 400 300 60000"}) {
    Harness h;
    std::vector<ScriptCommand> cmds;
    ASSERT_FALSE(parse_script(std::string(first) + "\ntap 10 10\nscreenshot late.png\n", cmds));
    int frames = 0, exits = 0;
    h.set_should_quit([&] { return ++frames > 30; });  // a signal half a second in
    h.rt().on_app_event([&](engine::AppEvent e) { exits += e == engine::AppEvent::exit; });
    bool shot = false;
    ASSERT_FALSE(run_script(h, cmds, {[&](const std::string&) { return shot = true; }}));  // quitting is no error
    EXPECT_TRUE(h.rt().exit_requested()) << first;
    EXPECT_EQ(exits, 1) << first;
    EXPECT_FALSE(shot) << first;
    EXPECT_NEAR(h.rt().time_ms(), 31 * 1000.0 / 60, 1e-6) << first;
    h.advance(1000);  // nothing runs after the quit
    EXPECT_NEAR(h.rt().time_ms(), 31 * 1000.0 / 60, 1e-6) << first;
  }
}
