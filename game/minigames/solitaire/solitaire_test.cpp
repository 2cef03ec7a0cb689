// Solitaire: the fit rule, the deal, the stuck test and the points, then the game headless on
// fixture tables: wrong taps and hints, draws, the stuck end, the win and the continue joker.
// Last, the board games (solitaire, bug connect, block puzzle, ludo) played over changes of the
// window's shape.
#include "game/minigames/solitaire/solitaire.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <sstream>

#include "game/app/window_shapes_support.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/minigames/block_puzzle/block_puzzle.hpp"
#include "game/minigames/bug_connect/bug_connect.hpp"
#include "game/minigames/ludo/ludo.hpp"
#include "game/minigames/frame/test_support.hpp"

namespace game::minigame_solitaire {
namespace {

using minigame_lib_ui::testing::FrameTest;

TEST(SolitaireRules, TheFitRule) {
  struct Case {
    Card a, b;
    bool fits;
  };
  const std::vector<Case> cases{
      {{1, 5}, {2, 6}, true},   {{1, 6}, {3, 5}, true},   {{1, 5}, {1, 7}, false}, {{4, 5}, {2, 5}, false},
      {{1, 1}, {2, 13}, true},  {{3, 13}, {4, 1}, true},  {{1, 1}, {2, 12}, false}, {{0, 1}, {2, 9}, true},
      {{3, 4}, {0, 3}, true},   {{0, 2}, {0, 1}, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fits(c.a, c.b), c.fits) << c.a.key() << " on " << c.b.key();
}

TEST(SolitaireRules, TheDealUsesThePackOnce) {
  engine::Random rnd(11);
  const Deal d = deal(rnd);
  EXPECT_EQ(d.draw_deck.size(), 17u);
  std::set<std::string> keys{d.play_card.key()};
  for (const auto& c : d.draw_deck) keys.insert(c.key());
  for (const auto& col : d.field_deck) {
    EXPECT_EQ(col.size(), 6u);
    for (const auto& c : col) keys.insert(c.key());
  }
  EXPECT_EQ(keys.size(), 54u);
  EXPECT_TRUE(keys.count("card_0_1") && keys.count("card_0_2") && keys.count("card_4_13"));
  EXPECT_GE(d.design, 1);
  EXPECT_LE(d.design, 3);
}

TEST(SolitaireRules, TheStuckTestAndThePoints) {
  std::array<std::vector<Card>, kColumns> field{};
  field[2] = {{1, 9}};
  EXPECT_TRUE(can_go_on({{1, 1}}, field, {2, 2}));    // the deck holds a card
  EXPECT_FALSE(can_go_on({}, field, {2, 2}));         // nothing fits
  EXPECT_TRUE(can_go_on({}, field, {3, 10}));         // a top card fits
  EXPECT_TRUE(can_go_on({}, field, {0, 3}));          // the continue joker takes anything
  EXPECT_EQ(move_points(1, false, false, 0), 5);
  EXPECT_EQ(move_points(3, false, false, 0), 15);
  EXPECT_EQ(move_points(2, true, false, 0), 40);
  EXPECT_EQ(move_points(2, true, true, 4), 10 + 30 + 300 + 60);  // the winning move's total
  EXPECT_EQ(move_points(1, true, true, 0), 335);
}

class Solitaire : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    register_scene(*scenes);
  }
  void TearDown() override {
    if (scenes && scenes->current_name() == "minigame_solitaire") {
      scenes->goto_scene("home_kitchen");
      h->advance(300);
    }
    game.reset();
    FrameTest::TearDown();
  }
  void play() {
    ui = enter("minigame_solitaire");
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
    ASSERT_TRUE(s);
    game = std::dynamic_pointer_cast<MinigameSolitaire>(s->game().object);
    ASSERT_TRUE(game);
  }
  // The pile and the columns' cards as a fixture: the views keep their keys, only the rules'
  // lists change.
  void fixture(Card pile, std::array<std::vector<Card>, kColumns> field, std::vector<Card> deck) {
    game->play_card = pile;
    game->field_deck = field;
    game->draw_deck = deck;
  }
  std::shared_ptr<MinigameSolitaire> game;
};

TEST_F(Solitaire, TheTableShowsFiftyFourCards) {
  play();
  int cards = 0;
  for (const auto& [k, v] : game->items) cards += k.rfind("card_", 0) == 0;
  EXPECT_EQ(cards, 54);
  EXPECT_TRUE(game->find("draw_deck_group"));
  for (int c = 1; c <= 6; ++c) EXPECT_TRUE(game->items.count("crown_" + std::to_string(c)));
}

TEST_F(Solitaire, TwoWrongTapsCountTowardsTheHintsAndADrawStartsAgain) {
  play();
  // Every column's top card unfit for the pile: sevens and nines on a 2.
  game->play_card = {1, 2};
  const std::array<Card, kColumns> tops{{{1, 7}, {2, 7}, {3, 7}, {4, 7}, {1, 9}, {2, 9}}};
  for (int c = 0; c < kColumns; ++c) game->field_deck[c].back() = tops[c];
  game->play(1);
  EXPECT_EQ(game->wrong_taps, 1);
  game->draw();
  EXPECT_EQ(game->wrong_taps, 0);  // the draw's stuck test starts the count again
  h->advance(700);
  game->play_card = {1, 2};
  game->sounds_played.clear();
  game->play(1);
  game->play(1);  // still shaking: it counts but stays silent
  EXPECT_EQ(game->wrong_taps, 0);  // the second tap showed the hints
  int wrong = 0;
  for (const auto& s : game->sounds_played) wrong += s == "sol_wrong_card";
  EXPECT_EQ(wrong, 1);
}

TEST_F(Solitaire, ASecondDrawDuringTheTurnIsIgnored) {
  play();
  const auto deck = game->draw_deck.size();
  game->draw();
  game->draw();
  EXPECT_EQ(game->draw_deck.size(), deck - 1);
  h->advance(700);
  game->draw();
  EXPECT_EQ(game->draw_deck.size(), deck - 2);
}

TEST_F(Solitaire, TheLastDrawWithNothingToFitEndsTheDealLater) {
  play();
  const Card last = game->draw_deck.front();
  game->draw_deck = {last};
  for (auto& col : game->field_deck) col = {col.front()};
  // No column card fits the last card: make them all two ranks away.
  for (auto& col : game->field_deck) col.back() = {1, last.color == 0 ? 1 : ((last.number + 5) % 13) + 1};
  if (last.color == 0) GTEST_SKIP() << "a joker drawn last fits everything";
  game->draw();
  EXPECT_TRUE(game->input_blocked);
  h->advance(1400);
  EXPECT_NE(ui->current_state, "game_over");
  h->advance(1000);
  EXPECT_TRUE(ui->game_over_ran() || ui->current_state == "continue");
}

TEST_F(Solitaire, AWinScoresTheBonusesAndASecondContinueReusesTheJoker) {
  play();
  // One card left in column 1, fitting the pile; the rest empty; four cards in the deck.
  std::array<std::vector<Card>, kColumns> field{};
  field[0] = {game->field_deck[0].back()};
  const Card top = field[0].back();
  game->draw_deck.resize(4);
  game->field_deck = field;
  game->play_card = {0, 1};
  game->combo = 0;
  const double before = game->total_score;
  game->play(1);
  EXPECT_TRUE(game->input_blocked);
  EXPECT_DOUBLE_EQ(game->total_score - before, 5 + 30 + 300 + 60);
  EXPECT_EQ(game->win_cards_left, 4);
  (void)top;

  game->continue_callback();
  EXPECT_EQ(game->play_card, (Card{0, 3}));
  auto joker = game->items["card_0_3"];
  game->continue_callback();
  EXPECT_EQ(game->items["card_0_3"], joker);
  EXPECT_FALSE(game->input_blocked);
}

}  // namespace
}  // namespace game::minigame_solitaire

// ---- the board games after the window takes another shape ----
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
