// Every game that offers a continue, lost with diamonds to pay, in each window shape and then
// given the others: while the continue box is up, its dim covers the whole view (beside a portrait
// game's upright area too) and the top bar lies under it. At the pause button's centre the topmost
// picture is the dim or the box, and a tap there does not pause.
#include <gtest/gtest.h>

#include <string>

#include "game/app/window_shapes_support.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/state/lib_stats.hpp"

namespace game {
namespace {

namespace shapes = game::testing::shapes;
using engine::display::Group;
using engine::display::Node;

const char* const k_continue_games[] = {
    "minigame_bubbles",       "minigame_bush",        "minigame_ant_smasher",     "minigame_crossy",
    "minigame_planet_hop",    "minigame_piano_tiles", "minigame_globe_trotters",  "minigame_pirate_battle",
    "minigame_surf_race",     "minigame_golf",        "minigame_bug_connect",     "minigame_tap_the_dog",
    "minigame_jumper",        "minigame_circle_pong", "minigame_climber",         "minigame_solitaire",
    "minigame_brick_breaker", "minigame_archer",      "minigame_treasure_island", "minigame_moto_racer",
};

bool shown(const Node& n) { return n.is_visible && n.alpha > 0; }

// The last picture drawn over a content point: a shown object with nothing of its own below it,
// whose bounds hold the point, last in the order the tree is drawn.
const Node* topmost_at(const Node& n, double x, double y, const Node* found = nullptr) {
  if (!shown(n)) return found;
  if (n.is_group()) {
    const auto& g = static_cast<const Group&>(n);
    if (g.clips()) {
      const auto b = n.content_bounds();
      if (x < b.x_min || x > b.x_max || y < b.y_min || y > b.y_max) return found;
    }
    for (const auto& c : g.children()) found = topmost_at(*c, x, y, found);
    return found;
  }
  const auto b = n.content_bounds();
  return x >= b.x_min && x <= b.x_max && y >= b.y_min && y <= b.y_max ? &n : found;
}

bool within(const Node* n, const Node* group) {
  for (; n; n = n->parent())
    if (n == group) return true;
  return false;
}

std::string path_of(const Node* n) {
  std::string p;
  for (; n && !n->is_stage(); n = n->parent()) p = "/" + (n->name.empty() ? std::string(".") : n->name) + p;
  return p;
}

TEST(ContinueBox, CoversThePauseButtonInEveryGame) {
  const shapes::Shape given[] = {{960, 720, "4:3"}, {600, 700, "600 by 700"}, shapes::k_wide, {800, 400, "800 by 400"}};
  for (std::size_t i = 0; i < std::size(given); ++i) {
    const auto& shape = given[i];
    SCOPED_TRACE(shape.name);
    shapes::Game g(shape, std::string("continue-cover-") + std::to_string(shape.w));
    for (const char* scene : k_continue_games) {
      SCOPED_TRACE(scene);
      // From the games menu, as a player comes: the menu hides the HUD as it starts a game.
      shapes::close_all(g);
      ASSERT_TRUE(shapes::go(g, "minigame_choose_menu"));
      g.harness->advance(600);
      if (auto& hud = home_lib_interface::main_interface()) hud->is_visible = false;
      ASSERT_TRUE(shapes::go(g, scene));
      g.harness->advance(1500);
      auto* s = dynamic_cast<minigame_scene::MinigameScene*>(g.app->composer().current());
      ASSERT_TRUE(s && s->ui());
      auto ui = s->ui();
      lib_stats::set_stats_data("diamonds", 50, true);
      ui->death_controller();
      g.harness->advance(600);
      ASSERT_EQ(ui->current_state, "continue");
      ASSERT_TRUE(ui->continue_popup && ui->continue_popup->is_visible);
      // As the box came, and after the window took each other shape.
      for (std::size_t turn = 0; turn < std::size(given); ++turn) {
        const auto& now = given[(i + turn) % std::size(given)];
        SCOPED_TRACE(now.name);
        if (turn > 0) {
          g.harness->resize_window(now.w, now.h);
          g.harness->advance(300);
        }
        const auto v = lib_overlay::visible_area();
        const auto d = ui->full_bg->content_bounds();
        EXPECT_TRUE(d.x_min <= v.left + 0.5 && d.x_max >= v.right - 0.5 && d.y_min <= v.top + 0.5 && d.y_max >= v.bottom - 0.5)
            << "the dim does not cover the view";
        const auto b = ui->pause_button->content_bounds();
        const double x = (b.x_min + b.x_max) / 2, y = (b.y_min + b.y_max) / 2;
        const Node* top = topmost_at(g.app->stage(), x, y);
        EXPECT_TRUE(top == ui->full_bg.get() || within(top, ui->continue_popup.get()))
            << "at the pause button (" << x << ", " << y << ") the topmost picture is " << path_of(top);
        g.harness->tap(x, y);
        g.harness->advance(100);
        EXPECT_EQ(ui->current_state, "continue");
        EXPECT_FALSE(ui->pause_popup && ui->pause_popup->is_visible);
      }
      g.harness->resize_window(shape.w, shape.h);
      ui->play_continue_clock("stop");
    }
  }
}

}  // namespace
}  // namespace game
