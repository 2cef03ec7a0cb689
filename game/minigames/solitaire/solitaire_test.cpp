// Solitaire: the fit rule, the deal, the stuck test and the points, then the game headless on
// fixture tables: wrong taps and hints, draws, the stuck end, the win and the continue joker.
#include "game/minigames/solitaire/solitaire.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <sstream>

#include "game/app/window_shapes_support.hpp"
#include "game/core/lib_dimensions.hpp"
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
