// A room standing still draws its still layers from their pictures: once the room has come
// in, no frame draws a cached layer's picture again (but for a clock's tick), and what keeps
// moving in a layer (the clouds outside the hospital's door) is all that is drawn plainly.
#include <gtest/gtest.h>

#include "engine/render/renderer.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/testing/cache_probe.hpp"
#include "game/app/app_test_support.hpp"

namespace game {
namespace {

TEST(RoomCache, AStillRoomsCachedLayersAreNotDrawnAgainFrameAfterFrame) {
  testing::LaunchedGame g;
  g.start("room-cache", false, "home_livingroom", nlohmann::json::object(), testing::LaunchedGame::drawn());
  g.past_first_run();
  ASSERT_NE(g.app->renderer(), nullptr);
  for (const char* scene : {"home_livingroom", "home_bedroom", "home_hospital_reception", "home_kitchen", "home_bathroom"}) {
    SCOPED_TRACE(scene);
    if (g.app->composer().current_name() != scene) {
      ASSERT_TRUE(g.app->composer().goto_scene(scene));
    }
    g.harness->advance(2000);
    engine::testing::CacheProbe probe(*g.app->composer().root());
    ASSERT_FALSE(probe.empty());
    const auto r = probe.run(60, [&]() -> const engine::render::RenderStats& {
      g.harness->frame();
      return g.app->renderer()->stats();
    });
    // A tick of a clock's second hand draws its layer plainly once and its picture again at
    // the next frame; nothing else does.
    EXPECT_LE(r.redraws, 2) << probe.report();
    EXPECT_GE(r.fewer, 57) << "the still layers are drawn as pictures";
  }
  g.stop();
}

}  // namespace
}  // namespace game
