// Objects laid out from the view's edges stay by them when the window takes another shape: the
// moves by the nearer edge, and the screens with a home button of their own, played from the
// start of each at 16:9 and then at 4:3 and in a tall window.
#include "game/core/window_edges.hpp"

#include <gtest/gtest.h>

#include "engine/display/node.hpp"
#include "engine/display/stage.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"

namespace game::window_edges {
namespace {

using engine::display::Group;
using engine::display::Node;

TEST(WindowEdges, EachObjectMovesWithTheNearerEdgeAndTheSpanningOnesTakeTheNewSize) {
  const lib_overlay::VisibleArea was{-45, 0, 525, 320}, now{0, -20, 480, 340};  // 16:9, then 4:3
  auto parent = std::make_shared<Group>();
  parent->x = 240, parent->y = 160;  // a table laid out from the content's centre
  auto at = [&](double x, double y) {
    auto n = std::make_shared<Node>();
    n->x = x, n->y = y;
    parent->insert(n);
    return n;
  };
  struct Case {
    double x, y, want_x, want_y;
  } const cases[] = {
      {-265, -138, -220, -158},  // by the top left corner
      {265, 138, 220, 158},      // by the lower right one
      {0, -138, 0, -158},        // on the centre line across: down only
      {-265, 0, -220, 0},        // on the centre line down: across only
      {0, 0.5, 0, 0.5},          // at the centre: stays
  };
  Objects o;
  std::vector<std::shared_ptr<Node>> nodes;
  for (const auto& c : cases) nodes.push_back(at(c.x, c.y)), o.moved.push_back(nodes.back());
  auto across = at(-265, 100);
  across->props["home_x"] = -250;  // where it goes back to after a drag
  o.across.push_back(across);
  auto left_column = at(-200, 100), right_column = at(210, -100);  // between an edge and the middle
  o.halfway_left.push_back(left_column);
  o.halfway_right.push_back(right_column);
  right_column->props["home_x"] = 200;
  auto row_end = at(200, -100);  // the far end of a row laid out from the left edge
  o.from_left.push_back(row_end);
  auto strip = std::make_shared<Node>();
  strip->set_width(570), strip->set_height(25);
  auto sheet = std::make_shared<Node>();
  sheet->set_width(580), sheet->set_height(330);
  o.spanning.push_back(strip);
  o.covering.push_back(sheet);
  move_with(o, was, now);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(nodes[i]->x, cases[i].want_x);
    EXPECT_DOUBLE_EQ(nodes[i]->y, cases[i].want_y);
  }
  EXPECT_DOUBLE_EQ(across->x, -220);
  EXPECT_DOUBLE_EQ(across->y, 100);
  EXPECT_DOUBLE_EQ(across->props["home_x"].get<double>(), -205);
  EXPECT_DOUBLE_EQ(left_column->x, -177.5);
  EXPECT_DOUBLE_EQ(left_column->y, 100);
  EXPECT_DOUBLE_EQ(right_column->x, 187.5);
  EXPECT_DOUBLE_EQ(right_column->y, -100);
  EXPECT_DOUBLE_EQ(right_column->props["home_x"].get<double>(), 177.5);
  EXPECT_DOUBLE_EQ(row_end->x, 245);
  EXPECT_DOUBLE_EQ(row_end->y, -120);
  EXPECT_DOUBLE_EQ(strip->width(), 480);
  EXPECT_DOUBLE_EQ(strip->height(), 25);
  EXPECT_DOUBLE_EQ(sheet->width(), 490);
  EXPECT_DOUBLE_EQ(sheet->height(), 370);
}

// Beside a band at the top the view grows upwards only, so its middle moves: what stands on a
// centre line, or is kept at the middle, moves with the middle.
TEST(WindowEdges, OnACentreLineOrAtTheMiddleAnObjectMovesWithTheMiddle) {
  const lib_overlay::VisibleArea was{-45, 0, 525, 320}, now{-20, -20, 500, 320};  // 16:9, then 4:3
  auto at = [](double x, double y) {
    auto n = std::make_shared<Node>();
    n->x = x, n->y = y;
    return n;
  };
  const struct {
    double x, y, want_x, want_y;
  } cases[] = {
      {240, 160, 240, 150},  // at the centre
      {240, 22, 240, 2},     // on the centre line across, by the top edge
      {-20, 160, 5, 150},    // on the centre line down, by the left edge
      {500, 300, 475, 300},  // by the lower right corner: the lower edge stays
  };
  Objects o;
  std::vector<std::shared_ptr<Node>> nodes;
  for (const auto& c : cases) nodes.push_back(at(c.x, c.y)), o.moved.push_back(nodes.back());
  auto kept = at(260, 100);  // a dialog's box laid out from the middle
  o.middle.push_back(kept);
  auto strip = at(-45, 110);  // a scroll view laid from the left edge, about the middle down
  o.across.push_back(strip);
  o.down_by_middle.push_back(strip);
  move_with(o, was, now);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(nodes[i]->x, cases[i].want_x);
    EXPECT_DOUBLE_EQ(nodes[i]->y, cases[i].want_y);
  }
  EXPECT_DOUBLE_EQ(kept->x, 260);
  EXPECT_DOUBLE_EQ(kept->y, 90);
  EXPECT_DOUBLE_EQ(strip->x, -20);
  EXPECT_DOUBLE_EQ(strip->y, 100);
}

TEST(WindowEdges, TheScreensWithAHomeButtonOfTheirOwnKeepItsPlaceInTheView) {
  struct Screen {
    const char* scene;
    const char* home;  // kept at its distance to the view's top left corner
    std::vector<const char*> others;  // further controls by an edge
    bool by_lower_edge = false;  // the distance kept is to the lower left corner
    bool across_only = false;    // only the distance across is kept (a column laid down the view)
    bool by_right_edge = false;  // the distance across is to the right edge
  } const screens[] = {
      {"cooking_pizza", "exit", {}},
      {"hospital_leg", "exit", {"tool_cotton", "tool_ice_pack", "tool_balm", "tool_bandage_roll"}},
      {"spa_mandala", "home_button", {"undo_button", "clear_button"}},
      {"spa_smoothie", "home_button", {}},
      {"spa_pool", "home_button", {}},
      {"spa_nose_minigame", "home_button", {"pump_tool", "shaver_tool", "spray_tool"}},
      {"music_room", "home_button", {}},
      {"home_gallery_drawing", "exit_button", {"stickers_button", "swatch_30", "brush_star", "slider"}},
      {"scene_settings", "version_label", {}, true},
      {"minigame_crosspromo_menu", "ui_button_home", {"crosspromo_title"}},
      {"home_disco", "button_1", {"button_5", "button_6", "button_10"}, false, true},
      {"minigame_circle_pong", "button_left_off", {"button_right_off"}, true},
      {"minigame_ludo", "button_pause", {}, false, false, true},
  };
  for (const auto& s : screens) {
    SCOPED_TRACE(s.scene);
    testing::LaunchedGame game;
    engine::testing::HarnessOptions o;
    o.window_width = 1138, o.window_height = 640;
    o.window_max_width = 1138, o.window_max_height = 1000;
    game.start("window-edges", false, s.scene, nlohmann::json::object(), o);
    game.harness->advance(2000);
    auto home = testing::shown_on_stage(s.home);
    ASSERT_TRUE(home);
    auto from_corner = [&] {
      double cx = 0, cy = 0;
      home->parent()->local_to_content(home->x, home->y, cx, cy);
      const auto v = lib_overlay::visible_area();
      return std::pair{cx - (s.by_right_edge ? v.right : v.left), cy - (s.by_lower_edge ? v.bottom : v.top)};
    };
    const auto first = from_corner();
    for (const auto& [w, h] : {std::pair{760, 640}, std::pair{600, 900}, std::pair{1138, 640}}) {
      SCOPED_TRACE(std::to_string(w) + " by " + std::to_string(h));
      game.harness->resize_window(w, h);
      game.harness->advance(100);
      EXPECT_NEAR(from_corner().first, first.first, 1e-6);
      if (!s.across_only) {
        EXPECT_NEAR(from_corner().second, first.second, 1e-6);
      }
      std::vector<std::string> names(s.others.begin(), s.others.end());
      names.push_back(s.home);
      testing::expect_in_view(names);
    }
    game.stop();
  }
}

}  // namespace
}  // namespace game::window_edges
