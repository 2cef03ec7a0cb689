// Six games that lay their field about the view's middle (piano tiles, golf, circle pong, planet
// hop, nightmare and the climber), played on after the window takes other shapes beside the band.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/skeleton/skeleton_data.hpp"
#include "game/app/window_shapes_support.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/utils.hpp"
#include "game/minigames/circle_pong/circle_pong.hpp"
#include "game/minigames/climber/climber.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/test_support.hpp"
#include "game/minigames/golf/golf.hpp"
#include "game/minigames/nightmare/nightmare.hpp"
#include "game/minigames/piano_tiles/piano_tiles.hpp"
#include "game/minigames/planet_hop/planet_hop.hpp"

namespace game {
namespace {

// Six games that lay their field about the view's middle, played beside the ad band: opened at
// 16:9 and given the shapes 4:3, 600 by 700, 16:9 and 4:3 again, a tap, a swipe or a shot after
// the changes does what it does in the game opened at 4:3, and the field stands where it stands
// there (beside the band the middle of a 4:3 view is not the content's).
namespace arcade {

namespace sh = game::testing::shapes;
using engine::display::Node;
using Look = std::vector<double>;

const sh::Shape k_four_three{960, 720, "4:3"};
const sh::Shape k_followed[] = {k_four_three, {600, 700, "600 by 700"}, sh::k_wide, k_four_three};

using sh::game_of;

// Where a node's origin stands on screen, added to a look.
void at(Look& look, const Node* n) {
  double x = 0, y = 0;
  if (n) n->local_to_content(0, 0, x, y);
  look.push_back(x);
  look.push_back(y);
}

void tap(sh::Game& g, double x, double y) {
  g.harness->touch(0, engine::TouchPhase::began, x, y);
  g.harness->frame();
  g.harness->touch(0, engine::TouchPhase::ended, x, y);
  g.harness->frame();
}

struct Play {
  const char* scene;
  // Plays a move in the game as it stands and answers what it did, and where the field stands.
  std::function<Look(sh::Game&)> move;
};

const Play k_plays[] = {
    {"minigame_climber",
     [](sh::Game& g) {
       auto game = game_of<minigame_climber::MinigameClimber>(g);
       if (!game) return Look{};
       const auto v = lib_overlay::visible_area();
       const std::string side = game->row_of(1, 2)->side;
       tap(g, side == "right" ? v.right - 60 : v.left + 60, (v.top + v.bottom) / 2);
       g.harness->advance(600);
       Look look{double(game->score)};
       at(look, game->items["stars"].get());
       at(look, game->character.get());
       return look;
     }},
    {"minigame_piano_tiles",
     [](sh::Game& g) {
       auto game = game_of<minigame_piano_tiles::MinigamePianoTiles>(g);
       if (!game) return Look{};
       const auto stone = game->next_row().stone().content_bounds();
       tap(g, (stone.x_min + stone.x_max) / 2, (stone.y_min + stone.y_max) / 2);
       Look look{double(game->steps)};
       at(look, game->layers["back"]->find("tint").get());
       at(look, &game->next_row().stone());
       return look;
     }},
    {"minigame_golf",
     [](sh::Game& g) {
       auto game = game_of<minigame_golf::MinigameGolf>(g);
       if (!game) return Look{};
       const auto v = lib_overlay::visible_area();
       // A press held on the sky and let go shoots (below the HUD's top row, which this
       // harness leaves over the game).
       g.harness->touch(0, engine::TouchPhase::began, (v.left + v.right) / 2, v.top + 60);
       g.harness->advance(500);
       // The swing stops at the press; the aim is set alike in both games, as the swing's phase
       // is not the same from one opening of the game to the next.
       game->aiming_line->rotation = 45;
       g.harness->touch(0, engine::TouchPhase::ended, (v.left + v.right) / 2, v.top + 60);
       g.harness->advance(700);
       Look look{game->ball->state == "shoot" ? 1.0 : 0.0};
       for (const char* key : {"sky", "fog", "moon"}) at(look, game->items[key].get());
       at(look, game->hills.front().get());
       at(look, game->ball.get());
       return look;
     }},
    {"minigame_circle_pong",
     [](sh::Game& g) {
       auto game = game_of<minigame_circle_pong::MinigameCirclePong>(g);
       if (!game) return Look{};
       // The sheep set off from the ring's middle bounces off the ring where it is drawn.
       const auto v = lib_overlay::visible_area();
       g.harness->touch(0, engine::TouchPhase::began, v.left + v.width() / 4, (v.top + v.bottom) / 2);
       g.harness->frame();
       g.harness->touch(0, engine::TouchPhase::ended, v.left + v.width() / 4, (v.top + v.bottom) / 2);
       for (int i = 0; i < 600 && game->score == 0; ++i) g.harness->frame();
       Look look{double(game->score > 0), double(game->lives)};
       at(look, game->sheep.get());
       at(look, game->segments[0].get());
       at(look, game->dog.get());
       return look;
     }},
    {"minigame_nightmare",
     [](sh::Game& g) {
       auto game = game_of<minigame_nightmare::MinigameNightmare>(g);
       if (!game) return Look{};
       // A swipe up takes the pet into the upper lane.
       const auto v = lib_overlay::visible_area();
       const double x = (v.left + v.right) / 2, y = (v.top + v.bottom) / 2;
       g.harness->drag(x, y + 20, x, y - 30, 150);
       Look look{game->tolvy_lane == 1 ? 1.0 : 0.0};
       at(look, game->items["road_base_gr"].get());
       at(look, game->tolvy.get());
       return look;
     }},
    {"minigame_planet_hop",
     [](sh::Game& g) {
       auto game = game_of<minigame_planet_hop::MinigamePlanetHop>(g);
       if (!game) return Look{};
       // The rocket turned towards the next planet and launched lands on it.
       auto* standing = game->planet(1)->layer("planet_player");
       standing->rotation = 90 - game->player->rotation;
       lib_object::cancel_owned(*standing);
       const auto v = lib_overlay::visible_area();
       tap(g, (v.left + v.right) / 2, v.bottom - 20);
       for (int i = 0; i < 300 && game->player->current_planet == 1 && !game->paused; ++i) g.harness->frame();
       Look look{game->player->current_planet == 2 ? 1.0 : 0.0, game->paused ? 1.0 : 0.0};
       at(look, game->planet(2).get());
       at(look, game->player.get());
       return look;
     }},
};

// Opens the game in a window of the shape `first` and gives it the shapes after it, then plays.
Look played(sh::Game& g, const Play& p, const sh::Shape& first, bool followed) {
  sh::close_all(g);
  sh::go(g, "home_livingroom");
  g.harness->resize_window(first.w, first.h);
  g.harness->advance(300);
  g.harness->rt().random().seed(11);
  if (!sh::go(g, p.scene)) return {};
  g.harness->advance(1500);
  for (const auto& s : k_followed) {
    if (followed) g.harness->resize_window(s.w, s.h);
    g.harness->advance(300);
  }
  return p.move(g);
}

TEST(ArcadeGivenAnotherShape, AMoveAfterTheChangesDoesWhatItDoesInTheGameOpenedInTheShape) {
  sh::Game g(sh::k_wide, "arcade-middle");
  for (const Play& p : k_plays) {
    SCOPED_TRACE(p.scene);
    const Look fresh = played(g, p, k_four_three, false);
    const Look followed = played(g, p, sh::k_wide, true);
    ASSERT_FALSE(fresh.empty());
    ASSERT_EQ(fresh.size(), followed.size());
    EXPECT_EQ(fresh[0], 1) << "the move did not do what it aims at";
    for (std::size_t i = 0; i < fresh.size(); ++i) EXPECT_NEAR(followed[i], fresh[i], 0.5) << "value " << i;
  }
}

}  // namespace arcade

}  // namespace
}  // namespace game
