// The view beside the ad banner's band is the window's alone: a window of one size shows the
// same part of the content whether it had that size from the start, before the band came, or
// was given it later; and a resize while something is under way changes only the layout.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"
#include "game/minigames/menu/choose_menu.hpp"
#include "game/rooms/home_kitchen.hpp"
#include "game/rooms/home_livingroom.hpp"
#include "game/rooms/room_scene.hpp"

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

// With ads on, what stands by the lower edge and what darkens a room keep to the view: the trash
// on the bathroom's floor at 4:3 lies inside it, and the lamp-off darkness of the living room and
// of the kitchen covers it after the window is given 4:3 and 600 by 700.
TEST(ViewBesideTheBand, TrashLiesInItAndARoomsDarknessCoversIt) {
  auto start = [](testing::LaunchedGame& game, int w, int h, const char* scene) {
    engine::testing::HarnessOptions o;
    o.window_width = w, o.window_height = h;
    o.window_max_width = 1600, o.window_max_height = 1200;
    game.start("room-edges", false, "home_livingroom", {{"showAds", true}}, o);
    testing::LaunchedGame::past_first_run();
    if (!globals().lib_ads) globals().lib_ads = lib_ads_v2::load();
    game.harness->advance(500);
    if (globals().composer->current_name() != scene) {
      EXPECT_TRUE(globals().composer->goto_scene(scene));
    }
    game.harness->advance(800);
    return dynamic_cast<rooms::RoomScene*>(globals().composer->get_scene(scene));
  };
  {
    testing::LaunchedGame game;
    auto* bathroom = start(game, 640, 480, "home_bathroom");
    ASSERT_TRUE(bathroom && bathroom->room);
    ASSERT_TRUE(lib_overlay::band().shown);
    bathroom->room->add_trash(8);
    game.harness->advance(300);
    const auto v = lib_overlay::visible_area();
    const auto& layer = *bathroom->room->layers.at("trash");
    ASSERT_GT(layer.num_children(), 0u);
    for (std::size_t i = 0; i < layer.num_children(); ++i) {
      const auto b = layer.child(i)->content_bounds();
      EXPECT_LE(b.y_max, v.bottom + 0.5) << "trash piece " << i;
      EXPECT_GE(b.y_min, v.top - 0.5) << "trash piece " << i;
    }
    game.stop();
  }
  for (const char* scene : {"home_livingroom", "home_kitchen"}) {
    SCOPED_TRACE(scene);
    testing::LaunchedGame game;
    auto* room = start(game, 1138, 640, scene);
    ASSERT_TRUE(room && room->room);
    if (auto* l = dynamic_cast<rooms::HomeLivingroom*>(room)) l->set_lamp(false, true);
    if (auto* k = dynamic_cast<rooms::HomeKitchen*>(room)) k->toggle_lamp(false, true);
    const char* key = std::string(scene) == "home_kitchen" ? "darkness" : "total_darkness";
    for (const auto& [w, h] : {std::pair{640, 480}, std::pair{600, 700}}) {
      game.harness->resize_window(w, h);
      game.harness->advance(300);
      const auto dark = room->room->items.at(key);
      ASSERT_TRUE(dark->is_visible);
      const auto b = dark->content_bounds();
      const auto v = lib_overlay::visible_area();
      EXPECT_LE(b.y_min, v.top + 0.5) << w << "x" << h;
      EXPECT_GE(b.y_max, v.bottom - 0.5) << w << "x" << h;
      EXPECT_LE(b.x_min, v.left + 0.5) << w << "x" << h;
      EXPECT_GE(b.x_max, v.right - 0.5) << w << "x" << h;
    }
    game.stop();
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

// The games menu opened and settled; null when it did not open.
minigame_choose_menu::MenuScene* open_games_menu(engine::testing::Harness& h) {
  if (!globals().composer->goto_scene("minigame_choose_menu")) return nullptr;
  h.advance(500);
  return dynamic_cast<minigame_choose_menu::MenuScene*>(globals().composer->get_scene("minigame_choose_menu"));
}

// What is under way while the window changes its shape, given how it changes (ending at the
// size given): a scroll of the games menu dragged across it goes on under the finger and presses
// no game, the achievements over the menu keep its bar hidden and its buttons out of reach, a
// yes-or-no box's answer reaches the one who asked, and a scene change under way ends in its
// scene, at its place.
struct Midway {
  const char* name;
  std::function<void(testing::LaunchedGame&)> run;
};
using Reshape = std::function<void(engine::testing::Harness&, int w, int h)>;

std::vector<Midway> midway_cases(const Reshape& reshape) {
  return {
      {"a drag scrolling the games menu",
       [reshape](testing::LaunchedGame& game) {
         auto& h = *game.harness;
         auto* scene = open_games_menu(h);
         ASSERT_TRUE(scene && scene->menu && scene->menu->scroll);
         const auto menu = scene->menu;
         const auto& scroll = menu->scroll;
         // A game's button on the lowest row that shows whole, its name above the view's end.
         double x = 0, y = -1;
         const double bottom = lib_overlay::visible_area().bottom;
         for (const auto& b : menu->buttons) {
           double bx = 0, by = 0;
           b->local_to_content(0, 0, bx, by);
           if (by > y && by + 40 < bottom) x = bx, y = by;
         }
         ASSERT_GT(y, 100);
         h.touch(0, engine::TouchPhase::began, x, y);
         h.frame();
         // The scroll takes the touch from the button once it has moved 20 units.
         for (double dy : {-10.0, -30.0, -50.0}) {
           h.touch(0, engine::TouchPhase::moved, x, y + dy);
           h.frame();
         }
         reshape(h, 960, 720);
         h.frames(2);
         h.touch(0, engine::TouchPhase::moved, x, y - 90);
         h.advance(300);  // held still, so the grid does not glide on
         h.touch(0, engine::TouchPhase::ended, x, y - 90);
         h.advance(500);
         EXPECT_TRUE(scene->menu == menu) << "the menu was made again";
         EXPECT_NEAR(scroll->content_y() - scroll->max_y(), -60, 0.5) << "the grid did not follow the finger";
         EXPECT_EQ(globals().composer->current_name(), "minigame_choose_menu");
         EXPECT_FALSE(home_lib_interface::main_interface()->popup()) << "a button was pressed";
         EXPECT_FALSE(scene->touch_lock);
       }},
      {"the achievements over the games menu",
       [reshape](testing::LaunchedGame& game) {
         auto& h = *game.harness;
         auto* scene = open_games_menu(h);
         ASSERT_TRUE(scene && scene->menu);
         home_lib_interface::show_achievements(true);
         h.advance(600);
         reshape(h, 600, 700);
         h.advance(300);
         // In a tall window the frame keeps to the view, its title and exit inside it.
         testing::expect_in_view({"achievements_frame", "achievements_title", "ui_mg_cancel"});
         // The menu's bar stays hidden under the overlay; a tap where its home button stands
         // meets the dimmer, which closes the overlay and leaves the menu open.
         double x = 0, y = 0;
         EXPECT_FALSE(h.position_of("home_button", x, y)) << "the menu's bar came back over the overlay";
         scene->menu->items.at("home_button")->local_to_content(0, 0, x, y);
         h.tap(x, y);
         h.advance(600);
         EXPECT_EQ(globals().composer->current_name(), "minigame_choose_menu");
         EXPECT_EQ(globals().composer->overlay_name(), "");
       }},
      {"a yes-or-no box",
       [reshape](testing::LaunchedGame& game) {
         std::vector<bool> answers;
         home_lib_interface::main_interface()->show_want_to_exit_dialog(true, [&](bool yes) { answers.push_back(yes); }, true);
         game.harness->advance(600);
         reshape(*game.harness, 600, 700);
         game.harness->advance(300);
         ASSERT_TRUE(game.harness->tap("confirm_button"));
         game.harness->advance(600);
         EXPECT_EQ(answers, std::vector<bool>{true});
         EXPECT_FALSE(home_lib_interface::main_interface()->popup());
       }},
      {"a scene change",
       [reshape](testing::LaunchedGame& game) {
         auto& c = *globals().composer;
         ASSERT_TRUE(c.goto_scene("home_kitchen", {"slideLeft", 500, {}}));
         game.harness->advance(200);
         ASSERT_TRUE(c.in_transition());
         reshape(*game.harness, 960, 720);
         game.harness->advance(800);
         EXPECT_FALSE(c.in_transition());
         EXPECT_EQ(c.current_name(), "home_kitchen");
         auto* kitchen = c.get_scene("home_kitchen");
         ASSERT_TRUE(kitchen);
         const auto& v = *kitchen->view();
         EXPECT_TRUE(v.is_visible);
         EXPECT_DOUBLE_EQ(v.x, 0);
         EXPECT_DOUBLE_EQ(v.y, 0);
         EXPECT_DOUBLE_EQ(v.alpha, 1);
         EXPECT_FALSE(home_lib_interface::main_interface()->popup());
       }},
  };
}

// A resize while something is under way changes only the layout.
TEST(AResizeMidway, ChangesNothingButTheLayout) {
  const Reshape once = [](engine::testing::Harness& h, int w, int hh) { h.resize_window(w, hh); };
  for (const auto& c : midway_cases(once)) {
    SCOPED_TRACE(c.name);
    testing::LaunchedGame game;
    engine::testing::HarnessOptions o;
    o.window_width = 1138, o.window_height = 640;
    o.window_max_width = 1600, o.window_max_height = 1200;
    game.start("resize-midway", false, "home_livingroom", {}, o);
    testing::LaunchedGame::past_first_run();
    game.harness->advance(500);
    c.run(game);
    game.stop();
  }
}

// Many changes of shape in a row with ads on, a frame apart, through windows smaller than the
// band and the least view, while the same things are under way: the touch goes on and the answer
// comes as after one, and the view at the end is the one a window of the last size has.
TEST(ManyResizesInARow, KeepOneLayoutAndLoseNoTouchOrAnswer) {
  const Reshape burst = [](engine::testing::Harness& h, int w, int hh) {
    for (const auto& [bw, bh] : {std::pair{640, 480}, std::pair{120, 80}, std::pair{600, 700}, std::pair{285, 180},
                                 std::pair{90, 300}, std::pair{1138, 640}, std::pair{w, hh}}) {
      h.resize_window(bw, bh);
      h.frame();
    }
  };
  for (const auto& c : midway_cases(burst)) {
    SCOPED_TRACE(c.name);
    testing::LaunchedGame game;
    engine::testing::HarnessOptions o;
    o.window_width = 1138, o.window_height = 640;
    o.window_max_width = 1600, o.window_max_height = 1200;
    game.start("resize-burst", false, "home_livingroom", {{"showAds", true}}, o);
    testing::LaunchedGame::past_first_run();
    if (!globals().lib_ads) globals().lib_ads = lib_ads_v2::load();
    game.harness->advance(500);
    c.run(game);
    const int w = globals().rt->screen().window_width, h = globals().rt->screen().window_height;
    const View now = view_now();
    game.stop();
    const View fresh = view_after(w, h, w, h, false);
    EXPECT_NEAR(now.x, fresh.x, 1e-6);
    EXPECT_NEAR(now.y, fresh.y, 1e-6);
    EXPECT_NEAR(now.w, fresh.w, 1e-6);
    EXPECT_NEAR(now.h, fresh.h, 1e-6);
  }
}


}  // namespace
}  // namespace game
