// What the player sees, with ads on, at 16:9, at 4:3 and in a tall window, each place opened in
// the shape and given it later: the viruses of the virus close-up, the tools of the wound and
// nose close-ups, the gym's controls while the pet trains, the startup dialog's Privacy button
// and the dims of the dialogs stand in the visible area or cover it; the band's edge over an
// upright game and the sides of piano tiles show no colour of their own; the pool's candles stand
// whole in a tall window, and the sauna's bench towels; the school opens with its wall clock
// and its posters whole.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/stage.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/interface/lib_restore_backup.hpp"
#include "game/leisure/gym_controls.hpp"
#include "game/leisure/home_gym.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"
#include "game/lib_ads/parental_gate.hpp"
#include "game/rooms/home_bathroom_props.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/rooms/trash.hpp"
#include "game/state/lib_stats.hpp"

namespace game {
namespace {

using engine::display::Group;
using engine::display::Node;

struct Shape {
  int w, h;
  const char* name;
};
constexpr Shape k_wide{1138, 640, "16:9"}, k_four_three{640, 480, "4:3"}, k_tall{600, 700, "600 by 700"};

// Opened in `opened`, and given `shown` afterwards when that is set.
struct Shapes {
  Shape opened;
  std::optional<Shape> shown;
  std::string name() const { return std::string(opened.name) + (shown ? std::string(" then ") + shown->name : ""); }
};
const Shapes k_narrow_shapes[] = {{k_four_three, {}}, {k_tall, {}}, {k_wide, k_four_three}, {k_wide, k_tall}};

// The game past its first run with the ad band shown, in a window of the given shape.
struct Game {
  testing::LaunchedGame g;
  // `before_ads` opens something before the ads start (and the band comes).
  void start(const Shape& s, const std::string& tag, nlohmann::json settings = nlohmann::json::object(),
             bool drawn = false, const std::function<void()>& before_ads = nullptr) {
    engine::testing::HarnessOptions o = drawn ? testing::LaunchedGame::drawn() : engine::testing::HarnessOptions{};
    o.window_width = s.w, o.window_height = s.h;
    o.window_max_width = 1200, o.window_max_height = 1000;
    settings["showAds"] = true;
    g.start(tag, false, "home_livingroom", settings, o);
    testing::LaunchedGame::past_first_run();
    if (before_ads) before_ads(), g.harness->advance(300);
    if (!globals().lib_ads) globals().lib_ads = lib_ads_v2::load();
    g.harness->advance(200);
    ASSERT_TRUE(lib_overlay::band().shown);
  }
  void go(const std::string& scene) {
    ASSERT_TRUE(g.app->composer().goto_scene(scene)) << scene;
    g.harness->advance(1500);
  }
  void shape(const Shape& s) {
    g.harness->resize_window(s.w, s.h);
    g.harness->advance(600);
  }
  // Starts in the shape `s` opens in, opens `scene` and gives it the shape `s` shows, if any.
  void open(const Shapes& s, const std::string& tag, const std::string& scene) {
    start(s.opened, tag);
    go(scene);
    if (s.shown) shape(*s.shown);
  }
  ~Game() { g.stop(); }
};

// The shown objects on the stage, drawn or not, whose names begin with `prefix`.
void named(const Node& n, const std::string& prefix, std::vector<const Node*>& out) {
  if (!n.is_visible) return;
  if (n.name.rfind(prefix, 0) == 0) out.push_back(&n);
  if (n.is_group())
    for (const auto& c : static_cast<const Group&>(n).children()) named(*c, prefix, out);
}

std::string text(const Node::Bounds& b) {
  return "(" + std::to_string(b.x_min) + ", " + std::to_string(b.y_min) + ")-(" + std::to_string(b.x_max) + ", " +
         std::to_string(b.y_max) + ")";
}

// The node's bounds cover the whole visible area (but for half a unit).
void expect_covers_view(const Node& n, const std::string& what) {
  const auto v = lib_overlay::visible_area();
  const auto b = n.content_bounds();
  EXPECT_TRUE(b.x_min <= v.left + 0.5 && b.x_max >= v.right - 0.5 && b.y_min <= v.top + 0.5 && b.y_max >= v.bottom - 0.5)
      << what << " covers " << text(b) << " of the view " << v.left << ".." << v.right << " by " << v.top << ".." << v.bottom;
}

// The viruses fly inside the walls, which stand just inside the edges of what the player sees:
// no picture of one reaches past the view's edges (below the lower edge beside the band, say),
// in 20 seconds of play.
TEST(WhatThePlayerSees, TheVirusesFlyInTheView) {
  for (const auto& s : {Shapes{k_four_three, {}}, Shapes{k_tall, {}}, Shapes{k_wide, k_four_three}}) {
    SCOPED_TRACE(s.name());
    Game game;
    game.start(s.opened, "view-fit-virus");
    game.go("hospital_virus");
    if (s.shown) game.shape(*s.shown);
    int seen = 0;
    for (int t = 0; t < 80; ++t) {
      game.g.harness->advance(250);
      const auto v = lib_overlay::visible_area();
      std::vector<const Node*> viruses;
      named(game.g.app->stage(), "virus_", viruses);
      for (const Node* n : viruses) {
        if (n->props.value("type", "") != "virus" || n->alpha < 1) continue;
        ++seen;
        // Its whole picture, which reaches a little past the circle the walls stop.
        const auto b = n->content_bounds();
        ASSERT_TRUE(b.x_min >= v.left - 0.5 && b.x_max <= v.right + 0.5 && b.y_min >= v.top - 0.5 && b.y_max <= v.bottom + 0.5)
            << n->name << " at " << text(b) << " after " << (t + 1) * 250 << " ms";
      }
    }
    EXPECT_GT(seen, 0);
  }
}

// The close-ups' tools stand whole in the view, pushed in from their places by the magnifier
// or their rest points where a narrow view would cut them; a tool held across a change of shape
// stays under the finger and, let go, glides to its place in the new view.
TEST(WhatThePlayerSees, TheCloseUpsToolsStandWholeInTheView) {
  const struct {
    const char* scene;
    std::vector<std::string> tools;
  } closeups[] = {{"spa_nose_minigame", {"pump_tool", "shaver_tool", "tweezers_tool", "spray_tool"}},
                  {"hospital_wound", {"shaver_tool", "spray_tool", "balm_tool", "tool_box_tool"}}};
  for (const auto& c : closeups)
    for (const auto& s : k_narrow_shapes) {
      SCOPED_TRACE(std::string(c.scene) + " " + s.name());
      Game game;
      game.start(s.opened, "view-fit-tools");
      game.go(c.scene);
      if (s.shown) game.shape(*s.shown);
      testing::expect_in_view(c.tools);
    }
  // The tweezers held while the window goes from 16:9 to tall.
  Game game;
  game.start(k_wide, "view-fit-held");
  game.go("spa_nose_minigame");
  double x = 0, y = 0;
  ASSERT_TRUE(game.g.harness->position_of("tweezers_tool", x, y));
  auto& h = *game.g.harness;
  h.touch(0, engine::TouchPhase::began, x, y);
  h.frame();
  h.touch(0, engine::TouchPhase::moved, x - 60, y + 40);
  h.frame();
  auto tweezers = testing::shown_on_stage("tweezers_tool");
  ASSERT_TRUE(tweezers);
  const double held_x = tweezers->x, held_y = tweezers->y;
  game.shape(k_tall);
  EXPECT_NEAR(tweezers->x, held_x, 1e-9);
  EXPECT_NEAR(tweezers->y, held_y, 1e-9);
  h.touch(0, engine::TouchPhase::ended, x - 60, y + 40);
  h.advance(600);
  testing::expect_in_view({"tweezers_tool"});
}

// The weights' buttons and the band stand in the view after a change of shape while the pet
// trains, as when the window had the shape from the start; the squat's button too.
TEST(WhatThePlayerSees, TheGymsControlsFollowTheViewWhileThePetTrains) {
  for (const char* machine : {"hand_weights", "squat_machine"})
    for (const auto& s : k_narrow_shapes) {
      SCOPED_TRACE(std::string(machine) + " " + s.name());
      Game game;
      game.start(s.opened, "view-fit-gym");
      game.go("home_gym");
      auto* gym = dynamic_cast<home_gym::HomeGym*>(game.g.app->composer().get_scene("home_gym"));
      ASSERT_TRUE(gym);
      ASSERT_TRUE(gym->put_on_equipment(true, true, machine));
      game.g.harness->advance(900);
      if (s.shown) game.shape(*s.shown);
      auto c = gym->controls();
      ASSERT_TRUE(c);
      std::vector<std::string> shown;
      for (const char* b : {"button_l", "button_r", "button_b", "button"})
        if (c->items.count(b)) shown.push_back(b);
      ASSERT_FALSE(shown.empty());
      testing::expect_in_view(shown);
      // The band spans the view across, edge to edge and no further, at its place below the top
      // edge.
      const auto v = lib_overlay::visible_area();
      const auto band = c->items.at("bg")->content_bounds();
      EXPECT_NEAR((band.y_min + band.y_max) / 2, v.top + 70, 0.5);
      EXPECT_NEAR(band.x_min, v.left, 0.5);
      EXPECT_NEAR(band.x_max, v.right, 0.5);
    }
}

// The bathroom's laundry basket stands 10 units below the view's lower edge with its bundle's
// drag bounds inside the view, and the kitchen's wall tiles span the view across, whether the
// room opened in the shape or was given it.
TEST(WhatThePlayerSees, TheLaundryBasketAndTheKitchensTilesFollowTheView) {
  for (const auto& s : {Shapes{k_tall, {}}, Shapes{k_wide, k_tall}, Shapes{k_tall, k_wide}, Shapes{k_four_three, k_wide}}) {
    SCOPED_TRACE(s.name());
    Game game;
    game.start(s.opened, "view-fit-basket");
    game.go("home_kitchen");
    if (s.shown) game.shape(*s.shown);
    auto tiles = testing::shown_on_stage("wall_tiles");
    ASSERT_TRUE(tiles);
    auto v = lib_overlay::visible_area();
    const auto b = tiles->content_bounds();
    EXPECT_LE(b.x_min, v.left + 0.5);
    EXPECT_GE(b.x_max, v.right - 0.5);
    if (s.shown) game.shape(s.opened);
    lib_stats::set_game_data("laundry_time", lib_stats::now() - 50000);
    game.go("home_bathroom");
    if (s.shown) game.shape(*s.shown);
    v = lib_overlay::visible_area();
    auto* bathroom = dynamic_cast<rooms::RoomScene*>(game.g.app->composer().get_scene("home_bathroom"));
    ASSERT_TRUE(bathroom && bathroom->get_game_handle());
    auto basket = std::dynamic_pointer_cast<home_lib_inventory::LaundryBasket>(bathroom->get_game_handle()->items["laundry"]);
    ASSERT_TRUE(basket);
    EXPECT_NEAR(basket->items.at("front")->content_bounds().y_max, v.bottom + 10, 0.5);
    EXPECT_NEAR(basket->min_x, v.left + 46, 0.5);
    EXPECT_NEAR(basket->max_x, v.right - 46, 0.5);
    EXPECT_NEAR(basket->max_y, v.bottom - 26.5, 0.5);
  }
}

// A room's bin pops up with its base 20 units below the view's lower edge and its middle 150
// units inside the left edge, in the shape the room opened in and after the window takes another
// (the bathroom's has no laundry beside it here).
TEST(WhatThePlayerSees, TheRoomsBinsPopUpByTheViewsEdges) {
  for (const auto& s : {Shapes{k_wide, k_tall}, Shapes{k_tall, k_four_three}}) {
    Game game;
    game.start(s.opened, "view-fit-bins");
    for (const char* room : {"home_kitchen", "home_bathroom", "home_bedroom", "home_livingroom"}) {
      SCOPED_TRACE(std::string(room) + " " + s.name());
      game.shape(s.opened);
      game.go(room);
      game.shape(*s.shown);
      auto* scene = dynamic_cast<rooms::RoomScene*>(game.g.app->composer().get_scene(room));
      ASSERT_TRUE(scene && scene->get_game_handle());
      auto bin = std::dynamic_pointer_cast<home_lib_inventory::RecycleBin>(scene->get_game_handle()->items["bin"]);
      ASSERT_TRUE(bin);
      bin->show(true, true);
      const auto v = lib_overlay::visible_area();
      const auto b = bin->items.at("bin_front")->content_bounds();
      EXPECT_NEAR(b.y_max, v.bottom + 20, 0.5);
      EXPECT_NEAR((b.x_min + b.x_max) / 2, v.left + 150, 0.5);
      bin->show(false, true);
    }
  }
}

// Trash laid in a tall window lies in the view when the window is made 4:3, and again when the
// room is built anew at 16:9 from the stored pieces.
TEST(WhatThePlayerSees, TrashLaidInATallWindowStaysInTheView) {
  Game game;
  game.start(k_tall, "view-fit-trash");
  game.go("home_bathroom");
  auto room = [&] {
    auto* scene = dynamic_cast<rooms::RoomScene*>(game.g.app->composer().get_scene("home_bathroom"));
    return scene ? scene->get_game_handle() : nullptr;
  };
  ASSERT_TRUE(room());
  room()->add_trash(8);
  game.g.harness->advance(300);
  auto expect_in_view = [&](const char* when) {
    const auto v = lib_overlay::visible_area();
    const auto& layer = *room()->layers.at("trash");
    ASSERT_GT(layer.num_children(), 0u) << when;
    for (std::size_t i = 0; i < layer.num_children(); ++i) {
      const auto b = layer.child(i)->content_bounds();
      EXPECT_LE(b.y_max, v.bottom + 0.5) << when << ": piece " << i;
      EXPECT_GE(b.y_min, v.top - 0.5) << when << ": piece " << i;
    }
  };
  expect_in_view("laid");
  game.shape(k_four_three);
  expect_in_view("resized");
  game.shape(k_wide);
  game.go("home_kitchen");
  game.go("home_bathroom");
  ASSERT_TRUE(room());
  expect_in_view("built again");
}

// The startup dialog, the language list and the tutorial, each opened before the ad band came
// or while the window had another shape: the startup dialog's Privacy button stands in the
// view and every dim covers it (a view beside the band at 4:3 is wider than the window's
// content, and a tall one is cut by the design bars).
TEST(WhatThePlayerSees, TheStartupDialogAndTheTutorialStandInTheView) {
  auto dim_of = [](const char* dialog) -> engine::display::NodePtr {
    auto d = std::dynamic_pointer_cast<Group>(testing::shown_on_stage(dialog));
    return d ? d->find("full_bg") : nullptr;
  };
  const struct {
    const char* dialog;
    std::function<void()> open;
  } dialogs[] = {
      {"startup_dialog", [] { home_lib_interface::main_interface()->show_startup_dialog(true); }},
      {"age_gate_dialog", [] { home_lib_interface::main_interface()->show_startup_dialog(true); }},
      {"settings_dropdown_menu", [] { home_lib_interface::open_language_dropdown(1, "startup_dialog"); }},
      {"tutorial_dialog", [] { home_lib_interface::main_interface()->show_tutorial_dialog(true, 1); }},
  };
  for (const auto& d : dialogs)
    for (const auto& s : {Shapes{k_tall, {}}, Shapes{k_four_three, {}}, Shapes{k_wide, k_tall}, Shapes{k_wide, k_four_three}}) {
      SCOPED_TRACE(std::string(d.dialog) + " " + s.name());
      Game game;
      // With the age asked, the ads (and the band) wait for the answer, as in a first run.
      game.start(s.opened, "view-fit-startup", {{"show_age_gate", std::string(d.dialog) != "startup_dialog"}}, false, d.open);
      game.g.harness->advance(500);
      if (s.shown) game.shape(*s.shown);
      auto dim = dim_of(d.dialog);
      ASSERT_TRUE(dim);
      expect_covers_view(*dim, std::string(d.dialog) + "'s dim");
      if (std::string(d.dialog) == "startup_dialog" || std::string(d.dialog) == "age_gate_dialog")
        testing::expect_in_view({"privacy_button"});
    }
}

// The restore popup's dim and the dim of the Privacy question take the view's size when the
// window takes another shape, and the question still takes its answer.
TEST(WhatThePlayerSees, TheRestorePopupsAndThePrivacyQuestionsDimsFollowTheView) {
  Game game;
  game.start(k_wide, "view-fit-restore");
  auto popup = std::make_shared<lib_restore_backup::RestorePopup>(nlohmann::json::object(), nlohmann::json{{"level", 1}},
                                                                 nlohmann::json{{"level", 2}}, [](bool) {});
  game.g.app->stage().insert(popup);
  home_lib_interface::show_privacy_alert();
  game.g.harness->advance(500);
  for (const Shape& s : {k_tall, k_four_three}) {
    SCOPED_TRACE(s.name);
    game.shape(s);
    expect_covers_view(*popup->items.at("dim"), "the restore popup's dim");
    auto alert = testing::shown_on_stage("alert");
    ASSERT_TRUE(alert);
    auto dim = std::dynamic_pointer_cast<Group>(alert)->find("full_bg");
    ASSERT_TRUE(dim);
    expect_covers_view(*dim, "the question's dim");
  }
  EXPECT_TRUE(game.g.harness->tap("alert_button_1"));
  game.g.harness->advance(500);
  EXPECT_FALSE(testing::shown_on_stage("alert")) << "the answer closed the question";
  popup->destroy();
}

// A dialog opened in a narrower window and the window made wider, and wider than 16:9: its dim
// covers the view, and a tap on a room arrow beside the box moves no room. The rate dialog, which
// the first room arrow of a save first started a day ago opens at 4:3; the gift box's video offer,
// opened in a tall window, whose video watched after the changes pays its diamond.
TEST(WhatThePlayerSees, ADialogsDimCoversTheViewMadeWiderAndKeepsTheRoomUnderIt) {
  constexpr Shape k_wider{800, 400, "800 by 400"};
  // Makes the window 16:9, then wider still, and sees the dialog's dim cover the view each time.
  auto widen = [&](Game& game, const std::string& dialog) {
    for (const Shape& s : {k_wide, k_wider}) {
      SCOPED_TRACE(s.name);
      game.shape(s);
      auto d = testing::shown_on_stage(dialog);
      ASSERT_TRUE(d);
      expect_covers_view(*std::dynamic_pointer_cast<Group>(d)->find("full_bg"), dialog + "'s dim");
    }
  };
  // Taps the HUD's arrow `arrow` where it stands beside the dialog's box, and sees the room stay.
  auto tap_arrow_beside = [](Game& game, const std::string& dialog, const char* arrow) {
    auto a = testing::shown_on_stage(arrow);
    auto d = testing::shown_on_stage(dialog);
    ASSERT_TRUE(a && d) << arrow;
    const auto box = std::dynamic_pointer_cast<Group>(d)->find("bg_rect");
    ASSERT_TRUE(box);
    const auto b = a->content_bounds(), inner = box->content_bounds();
    const double x = (b.x_min + b.x_max) / 2, y = (b.y_min + b.y_max) / 2;
    ASSERT_FALSE(x > inner.x_min && x < inner.x_max && y > inner.y_min && y < inner.y_max) << arrow << " under the box";
    const std::string room = game.g.app->composer().current_name();
    game.g.harness->tap(x, y);
    game.g.harness->advance(1500);
    EXPECT_EQ(game.g.app->composer().current_name(), room) << "a tap on " << arrow << " beside the " << dialog;
  };
  {
    SCOPED_TRACE("the rate dialog");
    Game game;
    game.start(k_four_three, "view-fit-rate-dim");
    globals().session["first_run"] = lib_stats::now() - 90000;
    game.go("home_kitchen");
    ASSERT_TRUE(game.g.harness->tap("button_next"));
    game.g.harness->advance(1500);
    widen(game, "rate_dialog");
    tap_arrow_beside(game, "rate_dialog", "button_next");
    EXPECT_FALSE(testing::shown_on_stage("rate_dialog")) << "a tap beside the box answers not now";
  }
  {
    SCOPED_TRACE("the gift box's video offer");
    Game game;
    game.start(k_tall, "view-fit-gift-dim");
    auto* ads = dynamic_cast<lib_ads_v2::Facade*>(globals().lib_ads.get());
    ASSERT_TRUE(ads);
    ads->ready_videos = {"gift_box_video", "minigame_rent_video"};
    globals().session["show_video"] = true;
    lib_stats::set_game_data("last_gift_box_room", "livingroom", true);
    game.go("home_kitchen");
    game.go("home_livingroom");
    ASSERT_TRUE(game.g.harness->tap("gift_box"));
    game.g.harness->advance(2000);
    widen(game, "watch_video_dialog");
    const double diamonds = lib_stats::stat("diamonds", true);
    ASSERT_TRUE(game.g.harness->tap("video_button"));
    game.g.harness->advance(1500);
    // The tap beside the box closes the dialog, and the box pays.
    tap_arrow_beside(game, "watch_video_dialog", "button_prev");
    EXPECT_FALSE(testing::shown_on_stage("watch_video_dialog"));
    EXPECT_EQ(lib_stats::stat("diamonds", true), diamonds + 1) << "the video watched pays its diamond";
  }
}

// The colour of a pixel of the picture drawn now.
struct Picture {
  engine::display::Pixels p;
  std::array<int, 3> at(int x, int y) const {
    const std::uint8_t* d = &p.rgba[(std::size_t(y) * p.w + x) * 4];
    return {d[0], d[1], d[2]};
  }
};
Picture draw(Game& game) {
  auto* r = game.g.app->renderer();
  EXPECT_TRUE(r);
  if (!r) return {};
  r->draw(game.g.app->stage(), game.g.harness->rt().screen(), game.g.harness->rt().time_ms());
  return {r->read_pixels()};
}

// The node's bounds lie between the visible area's side edges (but for half a unit).
void expect_whole_across(const Node& n) {
  const auto v = lib_overlay::visible_area();
  const auto b = n.content_bounds();
  EXPECT_TRUE(b.x_min >= v.left - 0.5 && b.x_max <= v.right + 0.5) << n.name << " at " << text(b);
}

// The shapes a place by the side edges is looked at in: a tall window (cut by the design bars at
// the content's sides) opened in it or given it, and 16:9 given after it.
const Shapes k_side_shapes[] = {{k_tall, {}}, {k_wide, k_tall}, {k_tall, k_wide}};

// The pool's candles stand whole in the view.
TEST(WhatThePlayerSees, ThePoolsCandlesStandWholeInTheView) {
  for (const auto& s : k_side_shapes) {
    SCOPED_TRACE(s.name());
    Game game;
    game.open(s, "view-fit-candles", "spa_pool");
    std::vector<const Node*> candles;
    named(game.g.app->stage(), "candle_", candles);
    ASSERT_GE(candles.size(), 7u);
    for (const Node* c : candles) expect_whole_across(*c);
  }
}

// The sauna's bench towels stand whole in the view, and the second dog stays seated on its towel.
TEST(WhatThePlayerSees, TheSaunasTowelsStandWholeInTheView) {
  for (const auto& s : k_side_shapes) {
    SCOPED_TRACE(s.name());
    Game game;
    game.open(s, "view-fit-towels", "spa_sauna");
    auto second = testing::shown_on_stage("extra_character");
    ASSERT_TRUE(second);
    int seated = 0;
    for (const char* k : {"towel_1", "towel_2"}) {
      auto t = testing::shown_on_stage(k);
      ASSERT_TRUE(t) << k;
      expect_whole_across(*t);
      seated += std::abs(second->x - t->x - 20) < 0.5;
    }
    EXPECT_EQ(seated, 1);
  }
}

// The school opens with its wall clock whole beside the blackboard and the posters' first column
// whole at the left, in every shape and after the window takes another: the camera starts at
// -230 where the view is wide enough for both, and further left in a narrower one, where the
// pet starts far enough right that following it keeps that view.
TEST(WhatThePlayerSees, TheSchoolsClockAndPostersStandWholeAtTheStart) {
  constexpr Shape k_wider{800, 400, "800 by 400"};
  for (const auto& s : {Shapes{k_four_three, {}}, Shapes{k_tall, {}}, Shapes{k_wide, {}}, Shapes{k_wider, {}},
                        Shapes{k_wide, k_four_three}, Shapes{k_wide, k_tall}, Shapes{k_tall, k_wide},
                        Shapes{k_four_three, k_wider}}) {
    SCOPED_TRACE(s.name());
    Game game;
    game.open(s, "view-fit-school", "home_school");
    game.g.harness->advance(1500);
    testing::expect_in_view({"clock"});
    for (const char* poster : {"command_1", "command_4"}) {
      auto n = testing::shown_on_stage(poster);
      ASSERT_TRUE(n) << poster;
      expect_whole_across(*n);
    }
    auto* school = dynamic_cast<rooms::RoomScene*>(game.g.app->composer().get_scene("home_school"));
    ASSERT_TRUE(school && school->get_game_handle());
    const Shape& last = s.shown ? *s.shown : s.opened;
    if (last.w == k_wide.w || last.w == k_wider.w) {
      EXPECT_DOUBLE_EQ(school->get_game_handle()->x, -230);
    }
  }
}

// Crossy in a tall window beside the band at the top: the pixel row just below the band (62, the
// band being 62.5 pixels high) holds only the band's colour or the black of the design bar,
// never the scene's.
TEST(WhatThePlayerSees, NoRowOfTheSceneShowsBetweenTheBandAndTheBars) {
  Game game;
  game.start(k_tall, "view-fit-band", nlohmann::json::object(), true);
  game.go("minigame_crossy");
  ASSERT_NEAR(lib_overlay::band().y_bottom, game.g.harness->rt().screen().screen_origin_y(), 1e-6);
  const Picture pic = draw(game);
  ASSERT_EQ(pic.p.w, 600);
  const auto band = pic.at(300, 30), bar = pic.at(300, 100);
  EXPECT_EQ(bar, (std::array<int, 3>{0, 0, 0}));
  for (int x = 0; x < pic.p.w; x += 7) {
    const auto c = pic.at(x, 62);
    EXPECT_TRUE(c == band || c == bar) << "pixel (" << x << ", 62) is " << c[0] << ", " << c[1] << ", " << c[2];
  }
}

// Piano tiles at 16:9: the view is wider than the banks, and the ground shows beside them
// rather than the black of the window.
TEST(WhatThePlayerSees, TheGroundBesidePianoTilesCoversTheView) {
  Game game;
  game.start(k_wide, "view-fit-piano", nlohmann::json::object(), true);
  game.go("minigame_piano_tiles");
  const Picture pic = draw(game);
  const auto& screen = game.g.harness->rt().screen();
  const auto v = lib_overlay::visible_area();
  for (double cx : {v.left + 2, v.right - 2})
    for (double cy = v.top + 20; cy < v.bottom - 20; cy += 40) {
      double wx = 0, wy = 0;
      screen.content_to_window(cx, cy, wx, wy);
      const auto c = pic.at(int(wx), int(wy));
      EXPECT_GT(c[0] + c[1] + c[2], 60) << "content (" << cx << ", " << cy << ") is " << c[0] << ", " << c[1] << ", " << c[2];
    }
}


// What is centred on the view stands at its middle, opened in a shape and given it later: beside
// the band at 4:3 the view grows upwards only, so its middle lies 10 units above the content's.
// A dialog of the HUD (the daily gift's box, raised 8 by its own design), the parental gate's
// panel, the nose game's magnifier over its nose, and the white cover it fades in at the end.
TEST(WhatThePlayerSees, WhatIsCentredStandsAtTheViewsMiddle) {
  const struct {
    const char* what;
    const char* scene;
    std::function<void()> open;
    double dy;  // its middle below the view's
  } places[] = {
      {"bg_rect", "home_livingroom", [] { home_lib_interface::main_interface()->show_daily_reward_dialog(true); }, -8},
      {"gate_panel", "home_kitchen", [] { parental_gate::show_dialog(); }, 0},
      {"magnifier", "spa_nose_minigame", nullptr, 0},
      {"end_overlay", "spa_nose_minigame", nullptr, 0},
  };
  for (const auto& p : places)
    for (const auto& s : {Shapes{k_four_three, {}}, Shapes{k_tall, {}}, Shapes{k_wide, k_four_three}, Shapes{k_wide, k_tall}}) {
      SCOPED_TRACE(std::string(p.what) + " " + s.name());
      Game game;
      game.start(s.opened, "view-fit-middle");
      if (game.g.app->composer().current_name() != p.scene) game.go(p.scene);
      if (p.open) p.open(), game.g.harness->advance(1000);
      if (s.shown) game.shape(*s.shown);
      auto n = testing::shown_on_stage(p.what);
      ASSERT_TRUE(n);
      const auto v = lib_overlay::visible_area();
      const auto b = n->content_bounds();
      EXPECT_NEAR((b.x_min + b.x_max) / 2, (v.left + v.right) / 2, 0.5);
      EXPECT_NEAR((b.y_min + b.y_max) / 2, (v.top + v.bottom) / 2 + p.dy, 0.5);
    }
}

}  // namespace
}  // namespace game
