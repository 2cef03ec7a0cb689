// The view beside the ad banner's band is the window's alone: a window of one size shows the
// same part of the content whether it had that size from the start, before the band came, or
// was given it later.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/runtime.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"
#include "game/minigames/minigame_choose_menu.hpp"

namespace game {
namespace {

struct View {
  double x, y, w, h;
};

View view_now() {
  const auto& s = globals().rt->screen();
  return {s.screen_origin_x(), s.screen_origin_y(), s.actual_content_width(), s.actual_content_height()};
}

// The game with ads on, started in a `w` by `h` window and resized to `to_w` by `to_h`, the ads
// starting before the resize or after it; the view read once both are done.
View view_after(int w, int h, int to_w, int to_h, bool ads_after_resize) {
  testing::LaunchedGame game;
  engine::testing::HarnessOptions o;
  o.window_width = w, o.window_height = h;
  o.window_max_width = 1600, o.window_max_height = 1200;
  game.start("view-layout", false, "home_livingroom", {{"showAds", true}}, o);
  auto start_ads = [&] {
    if (!globals().lib_ads) globals().lib_ads = lib_ads_v2::load();
    game.harness->advance(200);
  };
  if (!ads_after_resize) start_ads();
  game.harness->resize_window(to_w, to_h);
  game.harness->advance(200);
  if (ads_after_resize) start_ads();
  EXPECT_TRUE(lib_overlay::band().shown);
  const View v = view_now();
  game.stop();
  return v;
}

TEST(ViewBesideTheBand, OneWindowSizeHasOneViewWhateverCameBefore) {
  struct Case {
    int w, h;
  // 4:3, tall, 16:9 beside the band, and the smallest window (the band kept, the view shrunk).
  } const cases[] = {{640, 480}, {600, 700}, {640, 416}, {285, 180}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const View from_start = view_after(c.w, c.h, c.w, c.h, false);
    const View before_band = view_after(640, 360, c.w, c.h, true);
    const View after_band = view_after(640, 360, c.w, c.h, false);
    for (const View* v : {&before_band, &after_band}) {
      EXPECT_NEAR(v->x, from_start.x, 1e-6);
      EXPECT_NEAR(v->y, from_start.y, 1e-6);
      EXPECT_NEAR(v->w, from_start.w, 1e-6);
      EXPECT_NEAR(v->h, from_start.h, 1e-6);
    }
    if (c.w == 640 && c.h == 480) {
      // 4:3: the design area's 20 units above the content are shown beside the band, the
      // view as wide as that leaves it.
      EXPECT_NEAR(from_start.y, -20, 1e-6);
      EXPECT_NEAR(from_start.w, 520, 1e-6);
      EXPECT_NEAR(from_start.h, 340, 1e-6);
    }
  }
}

// The games menu beside the band, scrolled to its end: every game's and doctor's name lies
// inside the view, at 4:3 (a view taller than the design area) and at 16:9.
TEST(ViewBesideTheBand, TheGamesMenuScrolledToItsEndShowsEveryName) {
  for (const auto& [w, h] : {std::pair{640, 480}, std::pair{640, 416}, std::pair{1138, 640}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    testing::LaunchedGame game;
    engine::testing::HarnessOptions o;
    o.window_width = w, o.window_height = h;
    o.window_max_width = 1600, o.window_max_height = 1200;
    game.start("games-menu-band", false, "home_livingroom", {{"showAds", true}}, o);
    testing::LaunchedGame::past_first_run();
    if (!globals().lib_ads) globals().lib_ads = lib_ads_v2::load();
    game.harness->advance(200);
    ASSERT_TRUE(lib_overlay::band().shown);
    ASSERT_TRUE(globals().composer->goto_scene("minigame_choose_menu"));
    game.harness->advance(500);
    auto* scene = dynamic_cast<minigame_choose_menu::MenuScene*>(globals().composer->get_scene("minigame_choose_menu"));
    ASSERT_TRUE(scene && scene->menu && scene->menu->scroll);
    auto& scroll = scene->menu->scroll;
    scroll->scroll_to_position(std::nullopt, scroll->min_y(), 0);
    game.harness->advance(100);
    const double view_bottom = lib_overlay::visible_area().bottom;
    int doctors = 0;
    for (const auto& b : scene->menu->buttons) {
      if (b->coming_name == "hospital") ++doctors;
      const auto label = b->items.at("label")->content_bounds();
      EXPECT_LE(label.y_max, view_bottom) << b->name;
    }
    EXPECT_EQ(doctors, 5);
    game.stop();
  }
}

}  // namespace
}  // namespace game
