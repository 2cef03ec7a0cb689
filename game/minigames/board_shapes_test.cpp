// The board games (solitaire, bug connect, block puzzle, ludo) played over changes of the
// window's shape.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <sstream>

#include "game/app/window_shapes_support.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/minigames/block_puzzle/block_puzzle.hpp"
#include "game/minigames/bug_connect/bug_connect.hpp"
#include "game/minigames/frame/test_support.hpp"
#include "game/minigames/ludo/ludo.hpp"
#include "game/minigames/solitaire/solitaire.hpp"

// Each game is opened at 16:9 with ads on and started; then, at each shape in turn, a player's
// move is begun, the window given the shape (4:3 moves the view's middle up, beside the band),
// and the move finished. The board must stand about the view's middle, and the move land on it
// where the board shows its place: the pile card, a bug's soil patch, a board cell, a figure's
// square.
namespace game::minigame_solitaire {
namespace {

namespace shapes = game::testing::shapes;
using engine::display::Node;
using engine::TouchPhase;

struct At {
  double x = 0, y = 0;
};
At at(const Node& n) {
  At p;
  n.local_to_content(0, 0, p.x, p.y);
  return p;
}
At middle() { return {lib_dimensions::center_x(), lib_dimensions::center_y()}; }
std::string apart(const char* what, At a, At b) {
  if (std::abs(a.x - b.x) <= 0.5 && std::abs(a.y - b.y) <= 0.5) return "";
  std::ostringstream s;
  s << what << " at (" << a.x << ", " << a.y << "), not (" << b.x << ", " << b.y << ")\n";
  return s.str();
}

template <class T>
std::shared_ptr<T> find_game(const Node& n) {
  if (!n.is_group()) return nullptr;
  for (const auto& c : static_cast<const engine::display::Group&>(n).children()) {
    if (auto t = std::dynamic_pointer_cast<T>(c)) return t;
    if (auto t = find_game<T>(*c)) return t;
  }
  return nullptr;
}

// One game of the table: how it starts (Play on its set-up dialog or not, and the time it takes
// to deal), and one move over a change of shape (`reshape`), which answers what stands out of
// place.
struct Case {
  const char* scene;
  bool press_play;
  double deal_ms;
  std::function<std::string(shapes::Game&, const std::function<void()>& reshape)> move;
};

std::vector<Case> cases() {
  std::vector<Case> out;
  // Solitaire: a card drawn and in flight to the pile when the shape changes lands on the pile.
  out.push_back({"minigame_solitaire", false, 0,
                 [](shapes::Game& g, const std::function<void()>& reshape) -> std::string {
                   auto game = find_game<MinigameSolitaire>(g.app->stage());
                   if (!game) return "no game\n";
                   auto pile = game->items[game->play_card.key()];
                   const auto deck = game->draw_deck.size();
                   const auto b = game->find("draw_deck_group")->content_bounds();
                   g.harness->tap((b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2);
                   g.harness->advance(200);
                   reshape();
                   g.harness->advance(800);
                   if (game->draw_deck.size() != deck - 1) return "the tap missed the deck\n";
                   return apart("the drawn card", at(*game->items[game->play_card.key()]), at(*pile)) +
                          apart("the first column's crown", at(*game->items["crown_1"]),
                                {middle().x + 2.5 * 70, middle().y - 109});
                 }});
  // Bug connect: a chain drawn over the change of shape pops, and the bugs that fall in land on
  // their soil patches.
  out.push_back({"minigame_bug_connect", false, 3000,
                 [](shapes::Game& g, const std::function<void()>& reshape) -> std::string {
                   using minigame_bug_connect::MinigameBugConnect;
                   using minigame_bug_connect::Tile;
                   auto game = find_game<MinigameBugConnect>(g.app->stage());
                   if (!game) return "no game\n";
                   auto fruit = [&](Tile* t, int colour) { return t && !t->poped && t->color == colour; };
                   std::vector<Tile*> chain;
                   for (int i = 1; i <= 8 && chain.empty(); ++i)
                     for (int j = 1; j <= 6 && chain.empty(); ++j) {
                       Tile* a = game->at(i, j);
                       if (!a || a->color < 1 || a->color > 5 || a->poped) continue;
                       for (int di = -1; di <= 1 && chain.empty(); ++di)
                         for (int dj = -1; dj <= 1 && chain.empty(); ++dj) {
                           Tile* b = game->at(i + di, j + dj);
                           if (b == a || !fruit(b, a->color)) continue;
                           for (int ei = -1; ei <= 1 && chain.empty(); ++ei)
                             for (int ej = -1; ej <= 1 && chain.empty(); ++ej) {
                               Tile* c = game->at(b->i + ei, b->j + ej);
                               if (c != a && c != b && fruit(c, a->color)) chain = {a, b, c};
                             }
                         }
                     }
                   if (chain.empty()) return "no chain of three on the board\n";
                   const int moves = game->moves_left;
                   auto finger = [&](TouchPhase phase, Tile* t) {
                     const At p = at(*t);
                     g.harness->touch(1, phase, p.x, p.y);
                     g.harness->frame();
                   };
                   finger(TouchPhase::began, chain[0]);
                   finger(TouchPhase::moved, chain[1]);
                   reshape();
                   g.harness->frames(2);
                   finger(TouchPhase::moved, chain[2]);
                   finger(TouchPhase::ended, chain[2]);
                   g.harness->advance(4000);
                   if (game->moves_left != moves - 1) return "the chain did not pop\n";
                   std::string out;
                   for (int i = 1; i <= 8; ++i)
                     for (int j = 1; j <= 6; ++j)
                       out += apart(("the bug of cell " + std::to_string(i) + ", " + std::to_string(j)).c_str(), at(*game->at(i, j)),
                                    at(*game->items["glow_" + std::to_string(i) + std::to_string(j)]));
                   return out;
                 }});
  // Block puzzle: a piece held over the change of shape and moved a cell drops onto the board's
  // cells, and the board stands in the band under the bar, about the view's middle.
  out.push_back({"minigame_block_puzzle", true, 3000,
                 [](shapes::Game& g, const std::function<void()>& reshape) -> std::string {
                   using minigame_block_puzzle::MinigameBlockPuzzle;
                   auto game = find_game<MinigameBlockPuzzle>(g.app->stage());
                   if (!game || !game->piece(1) || !game->ready) return "no board\n";
                   auto& p = *game->piece(1);
                   const double s = game->geo.s;
                   const At from = at(*p.tiles.front());
                   g.harness->touch(1, TouchPhase::began, from.x, from.y);
                   g.harness->frames(2);
                   reshape();
                   g.harness->frames(2);
                   const At now = at(*p.tiles.front());
                   g.harness->touch(1, TouchPhase::moved, now.x + s, now.y + 2);
                   g.harness->frame();
                   g.harness->touch(1, TouchPhase::ended, now.x + s, now.y + 2);
                   g.harness->advance(400);
                   if (p.busy) return "the piece was not dropped\n";
                   std::string out;
                   // The board's middle: in the band 43 units under the view's top and 2 over its bottom.
                   const auto& geo = game->geo;
                   At board;
                   p.group->parent()->local_to_content(geo.x0 + (geo.C + 1) * s / 2, geo.y0 + (geo.R + 1) * s / 2, board.x, board.y);
                   out += apart("the board's middle", board, {middle().x, middle().y + 20.5});
                   for (const auto& t : p.tiles) {
                     const At c = at(*t);
                     const double col = (c.x - board.x) / s + (geo.C + 1) / 2.0, row = (c.y - board.y) / s + (geo.R + 1) / 2.0;
                     if (std::abs(col - std::round(col)) > 0.02 || std::abs(row - std::round(row)) > 0.02)
                       out += apart("a tile of the piece off the cells", c, board);
                   }
                   return out;
                 }});
  // Ludo: the board and the wheel stand at the view's middle, and the figures in their yards
  // on it.
  out.push_back({"minigame_ludo", true, 1500,
                 [](shapes::Game& g, const std::function<void()>& reshape) -> std::string {
                   using minigame_ludo::MinigameLudo;
                   auto game = find_game<MinigameLudo>(g.app->stage());
                   if (!game) return "no game\n";
                   reshape();
                   g.harness->advance(600);
                   const At field = at(*game->items["game_field"]);
                   std::string out = apart("the board", field, middle()) +
                                     apart("the wheel", at(*game->dice), {middle().x, middle().y + 5});
                   const auto& board = game->rules.board_of();
                   for (const auto& f : game->rules.figures) {
                     auto fig = game->figure_object(f.seat, f.number);
                     if (!fig || f.state != minigame_ludo::FigureState::home_start) continue;
                     const auto p = board.seat(f.seat).start_path[f.number - 1];
                     const auto c = MinigameLudo::get_coordinates(p.x, p.y);
                     out += apart(fig->name.c_str(), at(*fig),
                                  {field.x + c.x - lib_dimensions::content_center_x(), field.y + c.y - lib_dimensions::content_center_y()});
                   }
                   return out;
                 }});
  return out;
}

TEST(BoardGamesGivenAnotherShape, AMoveOverTheChangeLandsWhereTheBoardShowsIt) {
  shapes::Game g(shapes::k_wide, "boards");
  const shapes::Shape order[] = {{960, 720, "4:3"}, {600, 700, "600 by 700"}, shapes::k_wide, {960, 720, "4:3"}};
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.scene);
    g.harness->resize_window(shapes::k_wide.w, shapes::k_wide.h);
    g.harness->advance(100);
    shapes::close_all(g);
    ASSERT_TRUE(shapes::go(g, c.scene));
    g.harness->advance(1500);
    if (c.press_play) {
      ASSERT_TRUE(g.harness->tap("button_play"));
    }
    g.harness->advance(c.deal_ms);
    for (const auto& s : order) {
      const std::string out = c.move(g, [&] { g.harness->resize_window(s.w, s.h); });
      EXPECT_EQ(out, "") << c.scene << " at " << s.name;
    }
  }
}

}  // namespace
}  // namespace game::minigame_solitaire
