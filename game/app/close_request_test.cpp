// The window's close request ends the desktop's loop in every state the game can be in, with
// the game saved: SDL may give it as a quit or as the window's own close event.
#include <SDL.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/window.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/interface/home_lib_interface.hpp"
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

}  // namespace
}  // namespace game
