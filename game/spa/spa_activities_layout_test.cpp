// The nose-care room, its close-up and the smoothie bar fill the visible screen on a wide and
// on a 4:3 window: their backgrounds cover it whole, and the props that act stay on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "engine/core/runtime.hpp"
#include "engine/testing/harness.hpp"
#include "game/app/app.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/spa/spa_nose.hpp"
#include "game/spa/spa_nose_minigame.hpp"
#include "game/spa/spa_smoothie.hpp"
#include "game/state/lib_stats.hpp"

namespace {

namespace ls = game::lib_stats;
using Bounds = engine::display::Node::Bounds;

// Each pass builds a fresh harness and app at one window size, so nothing carries over from the
// wide window to the 4:3 one. SCOPED_TRACE puts the size, such as 960x720, into the message of a
// failed check.
TEST(SpaActivitiesLayout, BackgroundsCoverTheScreenAndThePropsStayOnIt) {
  for (const auto& [w, h] : {std::pair{1138, 640}, std::pair{960, 720}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    // The process id in the name keeps test processes that run at the same time out of each
    // other's documents, and clearing the directory first drops what an earlier run may have left.
    const auto docs = std::filesystem::temp_directory_path() / ("tolvy-spa-layout-" + std::to_string(::getpid()));
    std::filesystem::remove_all(docs);
    std::filesystem::create_directories(docs);
    engine::testing::HarnessOptions ho;
    ho.window_width = w;
    ho.window_height = h;
    auto harness = std::make_unique<engine::testing::Harness>(ho);
    game::AppOptions o;
    o.documents = docs;
    o.seed = 3;
    auto app = std::make_unique<game::App>(harness->rt(), nullptr, o);
    app->launch();
    harness->advance(1000);
    ls::set_game_data("tutorial_mode", false, true);
    ls::state().tutorial_mode = false;
    const auto& s = harness->rt().screen();
    // The area checked is capped at 570 by 360 and centred on the content: a visible width of 640
    // is checked over 570, 285 to either side of the middle, while a width of 480 is checked
    // whole.
    const double vw = std::min(s.actual_content_width(), 570.0), vh = std::min(s.actual_content_height(), 360.0);
    const Bounds screen{s.content_width() / 2 - vw / 2, s.content_height() / 2 - vh / 2, s.content_width() / 2 + vw / 2,
                        s.content_height() / 2 + vh / 2};
    auto covers = [&](const Bounds& b) {
      return b.x_min <= screen.x_min + 0.5 && b.x_max >= screen.x_max - 0.5 && b.y_min <= screen.y_min + 0.5 && b.y_max >= screen.y_max - 0.5;
    };
    auto inside = [&](const Bounds& b) {
      return b.x_min >= screen.x_min - 0.5 && b.x_max <= screen.x_max + 0.5 && b.y_min >= screen.y_min - 0.5 && b.y_max <= screen.y_max + 0.5;
    };
    auto& c = app->composer();
    ASSERT_TRUE(c.goto_scene("spa_reception"));
    harness->advance(600);
    if (auto& hud = game::home_lib_interface::main_interface()) hud->destroy_popup(false);
    ASSERT_TRUE(c.goto_scene("spa_nose"));
    harness->advance(600);
    auto* nose = dynamic_cast<game::spa::SpaNose*>(c.get_scene("spa_nose"));
    ASSERT_TRUE(nose);
    auto room = nose->room();
    // Floor and walls together cover the screen: the wall from the top, the floor to the bottom.
    const Bounds wall = room->items.at("wall")->content_bounds(), floor = room->items.at("floor")->content_bounds();
    // The x range is where wall and floor overlap, so both must reach both sides. The y range runs
    // from the wall's top to the floor's bottom; the next check rules out a gap between them.
    EXPECT_TRUE(covers(Bounds{std::max(wall.x_min, floor.x_min), wall.y_min, std::min(wall.x_max, floor.x_max), floor.y_max}));
    EXPECT_LE(floor.y_min, wall.y_max);
    for (const char* k : {"magnifier", "candle", "aroma", "computer", "rose_1", "rose_2", "pot", "paper_box", "pens", "home_button"})
      EXPECT_TRUE(inside(room->items.at(k)->content_bounds())) << k;
    c.show_overlay("spa_nose_minigame");
    harness->advance(1000);
    auto* cu = dynamic_cast<game::spa::SpaNoseMinigame*>(c.overlay());
    ASSERT_TRUE(cu);
    auto g = cu->game();
    EXPECT_TRUE(covers(g->items.at("background")->content_bounds()));
    // The tools may hang over the edge here, so overlapping the screen is enough; the strict
    // comparisons fail a tool that merely touches the edge from outside.
    for (const char* k : {"pump_tool", "shaver_tool", "spray_tool", "magnifier"}) {
      const Bounds b = g->items.at(k)->content_bounds();
      EXPECT_TRUE(b.x_max > screen.x_min && b.x_min < screen.x_max && b.y_max > screen.y_min && b.y_min < screen.y_max) << k << " is seen";
    }
    c.hide_overlay("", 0);
    harness->advance(100);
    ASSERT_TRUE(c.goto_scene("spa_reception"));
    harness->advance(600);
    ASSERT_TRUE(c.goto_scene("spa_smoothie"));
    harness->advance(600);
    auto* bar = dynamic_cast<game::spa::SpaSmoothie*>(c.get_scene("spa_smoothie"));
    ASSERT_TRUE(bar);
    auto b = bar->bar();
    EXPECT_TRUE(covers(b->items.at("bg")->content_bounds()));
    for (int i = 1; i <= 6; ++i) EXPECT_TRUE(inside(b->items.at("plate_" + std::to_string(i))->content_bounds())) << "plate " << i;
    EXPECT_TRUE(inside(b->items.at("blender")->content_bounds()));
    // The app was built on the harness's runtime, so it goes first, and the documents directory is
    // removed after both.
    app.reset();
    harness.reset();
    std::filesystem::remove_all(docs);
  }
}

}  // namespace
