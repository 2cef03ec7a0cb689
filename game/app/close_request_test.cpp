// The window's close request ends the desktop's loop in every state the game can be in, with
// the game saved: SDL may give it as a quit or as the window's own close event.
#include <SDL.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <future>

#include "engine/core/json_file.hpp"
#include "engine/core/shutdown_deadline.hpp"
#include "engine/core/window.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/lib_stats.hpp"
#include "game/state/state_db.hpp"

namespace game {
namespace {

void push_close(SDL_Window* window, bool as_window_event) {
  SDL_Event ev{};
  if (as_window_event) {
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = SDL_WINDOWEVENT_CLOSE;
    ev.window.windowID = SDL_GetWindowID(window);
  } else {
    ev.type = SDL_QUIT;
  }
  ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
}

TEST(CloseRequest, EndsTheLoopWithTheGameSavedInEveryState) {
  using testing::LaunchedGame;
  // One start of the game per state (each start is costly under the sanitizers); the two
  // forms of the request take turns.
  struct Case {
    const char* state;
    std::function<void(LaunchedGame&)> reach;  // null: a new game at its first dialog
    bool as_window_event;
  } cases[] = {
      {"a new game's age gate", nullptr, false},
      {"a dialog over the living room",
       [](LaunchedGame& g) {
         g.app->composer().goto_scene("home_livingroom");
         g.harness->advance(1500);
         home_lib_interface::show_settings(true);
       },
       true},
      {"an interstitial over the kitchen",
       [](LaunchedGame& g) {
         g.app->composer().goto_scene("home_kitchen");
         g.harness->advance(1500);
         if (auto* ads = globals().lib_ads.get()) ads->show_interstitial("minigame_exit", true);
       },
       false},
      {"a resized window",
       [](LaunchedGame& g) {
         g.app->composer().goto_scene("home_livingroom");
         g.harness->advance(500);
         g.harness->resize_window(420, 360);
       },
       true},
      {"suspended (the window lost its focus)", [](LaunchedGame& g) { g.harness->rt().suspend(); }, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.state) + (c.as_window_event ? ", the window's close event" : ", a quit"));
    LaunchedGame g;
    auto window = LaunchedGame::drawn();
    window.window_max_width = 960;
    window.window_max_height = 720;
    g.start("close-request-" + std::to_string(n++), false, "", nlohmann::json::object(), window);
    if (c.reach) {
      LaunchedGame::past_first_run();
      c.reach(g);
    }
    g.harness->advance(2000);
    // The request comes a day of device time later than anything saved before it.
    g.harness->jump_device_clock(86400);
    const double asked_at = g.harness->device_clock().seconds();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    push_close(g.harness->window()->sdl_window(), c.as_window_event);
    engine::run_window_loop(g.harness->rt(), *g.harness->window(), nullptr);
    EXPECT_TRUE(g.harness->rt().exit_requested());
    g.app.reset();
    const auto doc = state_db::read_file(g.docs / state_db::kFileName);
    ASSERT_TRUE(doc.contains("game") && doc["game"].contains("last_play_time")) << doc.dump().substr(0, 200);
    EXPECT_GE(doc["game"]["last_play_time"].get<double>(), std::floor(asked_at));
    g.stop();
  }
}

// The disk stalls as the game closes: a sync that the close's save waits for does not come
// back. The save's own limit ends the process then, with the last completed save whole.
TEST(CloseRequest, EndsWithinTheSavingLimitWhenTheDiskStalls) {
  namespace fs = std::filesystem;
  // The stalled disk's time: each sync it holds lets a minute pass.
  struct DiskClock : engine::Clock {
    std::atomic<double> now{0};
    double now_ms() const override { return now.load(); }
  };
  auto clock = std::make_shared<DiskClock>();
  std::promise<int> end;
  const std::shared_future<int> ended = end.get_future().share();
  fs::path docs, left;  // the documents folder, and what the ended process left in it
  engine::ShutdownDeadline deadline({1500, 5000, 500}, [&](int status) {
    // The process ends here: its files are as the disk has them now.
    fs::remove_all(left);
    fs::create_directories(left);
    for (const char* f : {"tolvy.db", "tolvy.db-wal"})
      if (fs::exists(docs / f)) fs::copy_file(docs / f, left / f);
    end.set_value(status);
  }, clock);
  // Started as LaunchedGame starts a game, with the deadline hearing the exit before the game.
  testing::LaunchedGame g;
  g.docs = fs::temp_directory_path() / ("tolvy-close-request-stalled-disk-" + std::to_string(::getpid()));
  docs = g.docs;
  left = g.docs.string() + "-left";
  fs::remove_all(docs);
  fs::create_directories(docs);
  g.harness = std::make_unique<engine::testing::Harness>(testing::LaunchedGame::drawn());
  deadline.saving_on_exit(g.harness->rt(), [] { return 0; });
  AppOptions o;
  o.documents = docs;
  o.seed = 3;
  o.settings_overrides["debug"] = false;
  g.app = std::make_unique<App>(g.harness->rt(), g.harness->window(), o);
  g.app->launch();
  g.harness->advance(1000);
  testing::LaunchedGame::past_first_run();
  g.app->composer().goto_scene("home_livingroom");
  lib_stats::set_stats_data("coins", 777, true);
  g.harness->advance(2000);  // the needs tick has saved it
  int stalls = 0;
  bool came_back = true;
  engine::native::set_disk_sync([&](int) {
    ++stalls;
    clock->now = clock->now.load() + 60'000;
    // A stalled sync comes back only once the process has ended (here: once its end was called).
    if (came_back) came_back = ended.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    return 0;
  });
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  push_close(g.harness->window()->sdl_window(), false);
  engine::run_window_loop(g.harness->rt(), *g.harness->window(), nullptr);
  engine::native::set_disk_sync(nullptr);
  EXPECT_GE(stalls, 1) << "the close waited for no sync";
  EXPECT_TRUE(came_back) << "the stalled save held the close past its limit";
  ASSERT_EQ(ended.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_EQ(ended.get(), 0);
  const auto doc = state_db::read_file(left / state_db::kFileName);
  ASSERT_TRUE(doc.contains("stats")) << doc.dump().substr(0, 200);
  EXPECT_EQ(doc["stats"].value("coins", 0.0), 777);
  g.stop();
  fs::remove_all(left);
}

}  // namespace
}  // namespace game
