// The mandala table standing still is drawn from pictures of its paper, its drawing and its
// tools; a painted region and a scrolled brush strip show in those pictures, pixel for pixel
// as the layers drawn plainly.
#include <gtest/gtest.h>

#include "engine/render/renderer.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/testing/cache_probe.hpp"
#include "engine/testing/test_pictures.hpp"
#include "game/app/app_test_support.hpp"

namespace game {
namespace {

using engine::testing::largest_difference;

TEST(SpaMandalaCache, TheStillTableIsDrawnFromPicturesThatShowEveryChange) {
  testing::LaunchedGame g;
  g.start("mandala-cache", false, "spa_mandala", nlohmann::json::object(), testing::LaunchedGame::drawn());
  g.past_first_run();
  auto* renderer = g.app->renderer();
  ASSERT_NE(renderer, nullptr);
  if (g.app->composer().current_name() != "spa_mandala") {
    ASSERT_TRUE(g.app->composer().goto_scene("spa_mandala"));
  }
  g.harness->advance(2500);  // the brushes have slid in
  auto& root = *g.app->composer().root();
  engine::testing::CacheProbe probe(root);
  ASSERT_EQ(probe.size(), 3u) << "the paper, the drawing and the tools";
  auto frame = [&]() -> const engine::render::RenderStats& {
    g.harness->frame();
    return renderer->stats();
  };
  const auto still = probe.run(60, frame);
  EXPECT_EQ(still.redraws, 0) << probe.report();
  EXPECT_EQ(still.fewer, 60) << "the still table is drawn as pictures";

  // The same moment drawn with the layers cached and plainly: the same pixels.
  auto same_as_plain = [&](const char* what) {
    SCOPED_TRACE(what);
    engine::display::Pixels cached;
    const double t = g.harness->rt().time_ms();
    probe.set_cached(true);
    for (int i = 0; i < 2; ++i) renderer->draw(root, g.harness->rt().screen(), t);
    cached = renderer->read_pixels();
    probe.set_cached(false);
    renderer->draw(root, g.harness->rt().screen(), t);
    const auto plain = renderer->read_pixels();
    probe.set_cached(true);
    EXPECT_FALSE(cached.empty());
    EXPECT_LE(largest_difference(cached, plain), 1);
    return cached;
  };
  const auto unpainted = same_as_plain("standing still");

  // A brush, then a region of the drawing painted with it; then the strip dragged up.
  g.harness->tap(545, 104);
  g.harness->advance(400);
  g.harness->tap(285, 75);
  g.harness->advance(1500);
  const auto painted = same_as_plain("a region painted");
  EXPECT_GT(largest_difference(unpainted, painted), 100) << "the painted region shows";
  g.harness->drag(540, 250, 540, 120, 500);
  g.harness->advance(1500);
  const auto scrolled = same_as_plain("the brush strip scrolled");
  EXPECT_GT(largest_difference(painted, scrolled), 100) << "the strip shows other brushes";

  // Still again, the changed layers are pictured anew and then kept.
  const auto after = probe.run(60, frame);
  EXPECT_EQ(after.redraws, 0) << probe.report();
  EXPECT_EQ(after.fewer, 60);
  g.stop();
}

}  // namespace
}  // namespace game
