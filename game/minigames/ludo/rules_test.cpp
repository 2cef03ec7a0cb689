// Ludo's rules on fixture boards: which figures a roll lets move, the retry of a player stuck
// in the yard, captures, the home column, finishing, the hand-on, the end of the game, the
// computer's choice, the coins of a ranking and the set-up record's repair.
#include "game/minigames/ludo/rules.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace game::minigame_ludo {
namespace {

const Board& shipped() {
  static const Board b = [] {
    std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/data/minigames/minigame_ludo.json");
    return read_board(Json::parse(f, nullptr, false));
  }();
  return b;
}

// A figure placed on a fixture board: seat, number, position; `done` marks it finished.
struct Place {
  int seat, number, position;
  bool done = false;
};

// A game of the given seat types and figures each, with the listed figures moved into place
// (the others stay in the yard) and `seat` on turn.
Rules fixture(std::array<int, 4> players, int figures, const std::vector<Place>& places, int seat = 0) {
  Rules r(shipped());
  Settings s;
  s.players = players;
  s.difficulty = figures;
  r.start(s);
  for (const auto& p : places) {
    Figure* f = r.figure(p.seat, p.number);
    EXPECT_TRUE(f) << "no figure " << p.seat << p.number;
    if (!f) continue;
    f->position = p.position;
    f->state = p.done                           ? FigureState::home_completed
               : p.position == 0                ? FigureState::home_start
               : p.position > kColumnBase       ? FigureState::end_field
                                                : FigureState::play_field;
  }
  if (seat)
    for (int i = 0; i < static_cast<int>(r.players_data.size()); ++i)
      if (r.players_data[i].position == seat) {
        r.current_index = i + 1;
        r.current_player = seat;
      }
  return r;
}

constexpr std::array<int, 4> kDefault{kPerson, kNobody, kComputer, kNobody};
constexpr std::array<int, 4> kAll{kPerson, kPerson, kPerson, kPerson};

TEST(LudoRules, TheShippedBoardReadsWhole) {
  const Board& b = shipped();
  EXPECT_EQ(b.error, "");
  EXPECT_DOUBLE_EQ(b.square(1).x, 477);
  EXPECT_DOUBLE_EQ(b.square(48).y, 211);
  EXPECT_EQ(b.seat(2).start_coord, 12);
  EXPECT_EQ(b.seat(2).end_coord, 11);
  EXPECT_DOUBLE_EQ(b.seat(3).end_path[3].x, 1542);
  EXPECT_DOUBLE_EQ(b.seat(4).start_rot, 425);
  EXPECT_EQ(read_board(Json::object()).error, "board_squares is not a list of 48 points");
}

TEST(LudoRules, WhichFiguresARollLetsMove) {
  struct Case {
    const char* what;
    std::array<int, 4> players;
    std::vector<Place> places;
    int seat, roll;
    std::vector<int> movable;
  };
  const std::vector<Case> cases{
      {"a 6 with all in the yard frees every figure", kDefault, {}, 1, 6, {1, 2, 3, 4}},
      {"less than a 6 frees none", kDefault, {}, 1, 5, {}},
      {"an own figure on the start square keeps the yard shut", kDefault, {{1, 1, 48}}, 1, 6, {1}},
      {"an opponent on the start square does not", kDefault, {{3, 1, 48}}, 1, 6, {1, 2, 3, 4}},
      {"ending on an own figure is barred, passing is free", kDefault, {{1, 1, 1}, {1, 2, 4}, {3, 1, 2}}, 1, 3, {2}},
      {"a 6 from 46 overshoots the column (the yard opens)", kDefault, {{1, 1, 46}}, 1, 6, {2, 3, 4}},
      {"seat 3 walks through 48 to 1", kDefault, {{3, 1, 46}}, 3, 6, {1, 2, 3, 4}},
      {"from the last loop square into the column", kDefault, {{1, 1, 47}}, 1, 4, {1}},
      {"past 104 is barred", kDefault, {{1, 1, 47}}, 1, 5, {}},
      {"a column figure needs an exact roll", kDefault, {{1, 1, 102}}, 1, 3, {}},
      {"column: 101 with 104 done moves with 2", kDefault, {{1, 1, 101}, {1, 2, 104, true}}, 1, 2, {1}},
      {"column: 101 with 104 done moves with 1", kDefault, {{1, 1, 101}, {1, 2, 104, true}}, 1, 1, {1}},
      {"column: 101 with 104 done cannot use 3", kDefault, {{1, 1, 101}, {1, 2, 104, true}}, 1, 3, {}},
      {"a finished figure never moves", kDefault, {{1, 1, 104, true}}, 1, 6, {2, 3, 4}},
      {"another seat's column place does not block", kAll, {{2, 1, 11}, {1, 1, 103}}, 2, 3, {1}},
  };
  for (const auto& c : cases) {
    Rules r = fixture(c.players, 4, c.places, c.seat);
    r.last_roll = c.roll;
    EXPECT_EQ(r.dice_rolled(), c.movable) << c.what;
  }
}

TEST(LudoRules, AWalkStepsSquareBySquareIntoTheColumn) {
  Rules r = fixture(kDefault, 4, {{1, 1, 45}, {1, 2, 0}}, 1);
  r.last_roll = 5;
  EXPECT_EQ(r.walk(*r.figure(1, 1)).steps, (std::vector<int>{46, 47, 101, 102, 103}));
  r.last_roll = 6;
  EXPECT_EQ(r.walk(*r.figure(1, 2)).steps, (std::vector<int>{48}));  // leaving the yard is one step
}

TEST(LudoRules, ThreeRollsInTheYardThenTheTurnPasses) {
  Rules r = fixture(kDefault, 4, {}, 1);
  for (int roll = 1; roll <= 3; ++roll) {
    r.last_roll = 2;
    EXPECT_TRUE(r.dice_rolled().empty());
    EXPECT_EQ(r.last_roll, roll < 3 ? 6 : 2) << "roll " << roll;
    EXPECT_EQ(r.next_move(), roll == 3);
  }
  EXPECT_EQ(r.current_player, 3);
  EXPECT_EQ(r.roll_count, 0);
  EXPECT_TRUE(r.roll_again);
}

TEST(LudoRules, APersonLosesTheRetryOnceARollGaveAMoveTheComputerKeepsIt) {
  // A person whose figure finished has the rest in the yard: the first roll moves nothing.
  for (int type : {kPerson, kComputer}) {
    Rules r = fixture({type, kNobody, kPerson, kNobody}, 2, {{1, 1, 48}}, 1);
    r.last_roll = 6;  // the yard stays shut by the own figure on the start square, figure 1 walks
    EXPECT_EQ(r.dice_rolled(), (std::vector<int>{1}));
    r.land(*r.figure(1, 1), 104);  // it went all the way home
    EXPECT_FALSE(r.next_move());   // a 6 keeps the turn
    r.last_roll = 3;
    EXPECT_TRUE(r.dice_rolled().empty());
    EXPECT_EQ(r.last_roll, type == kComputer ? 6 : 3) << "type " << type;
  }
}

TEST(LudoRules, CapturesSendEveryOpponentOnTheSquareHome) {
  // Two opponents on one square; the start square captures like any other.
  Rules r = fixture(kAll, 2, {{2, 1, 48}, {3, 1, 48}, {4, 1, 20}}, 1);
  r.last_roll = 6;
  ASSERT_EQ(r.dice_rolled(), (std::vector<int>{1, 2}));
  auto landing = r.land(*r.figure(1, 1), 48);
  ASSERT_EQ(landing.captured.size(), 2u);
  for (const Figure* f : landing.captured) {
    EXPECT_EQ(f->position, 0);
    EXPECT_EQ(f->state, FigureState::home_start);
  }
  EXPECT_EQ(r.figure(4, 1)->position, 20);
  // An own figure is never captured (it could not have been the destination anyway).
  EXPECT_EQ(r.figure(1, 1)->state, FigureState::play_field);
}

TEST(LudoRules, TheHomeColumnFillsFromTheInsideWithItsChain) {
  struct Case {
    const char* what;
    std::vector<Place> places;
    int lands;
    std::vector<int> finished;  // figure numbers finished by the landing, in order
  };
  const std::vector<Case> cases{
      {"104 finishes at once", {}, 104, {1}},
      {"below nothing finished it waits", {}, 103, {}},
      {"right below the block it finishes", {{1, 2, 104, true}}, 103, {1}},
      {"a gap below the block waits", {{1, 2, 104, true}}, 102, {}},
      {"the chain takes the waiting figures directly below",
       {{1, 2, 104, true}, {1, 3, 102}, {1, 4, 101}},
       103,
       {1, 3, 4}},
      {"the chain stops at the first gap", {{1, 2, 104, true}, {1, 4, 101}}, 103, {1}},
  };
  for (const auto& c : cases) {
    Rules r = fixture(kDefault, 4, c.places, 1);
    auto landing = r.land(*r.figure(1, 1), c.lands);
    std::vector<int> got;
    for (const Figure* f : landing.finished) got.push_back(f->number);
    EXPECT_EQ(got, c.finished) << c.what;
    EXPECT_EQ(r.figure(1, 1)->state, c.finished.empty() ? FigureState::end_field : FigureState::home_completed)
        << c.what;
  }
}

TEST(LudoRules, FinishingRanksAndEndsTheGameBySeats) {
  struct Case {
    const char* what;
    std::array<int, 4> players;
    int finisher;
    bool over;
    std::vector<Player> winners;
    int next;  // the seat on turn after the hand-on, when the game goes on
  };
  const std::vector<Case> cases{
      {"a person first against three computers ends it",
       {kPerson, kComputer, kComputer, kComputer},
       1,
       true,
       {{1, kPerson}, {2, kComputer}, {3, kComputer}, {4, kComputer}},
       0},
      {"a computer first against a person goes on",
       {kPerson, kComputer, kComputer, kComputer},
       2,
       false,
       {{2, kComputer}},
       3},
      {"two persons end at the first finisher", {kNobody, kPerson, kNobody, kPerson}, 4, true,
       {{4, kPerson}, {2, kPerson}}, 0},
      {"a person alone ends by finishing", {kNobody, kNobody, kPerson, kNobody}, 3, true, {{3, kPerson}}, 0},
      {"the last seat finishing hands on to the first", {kPerson, kPerson, kPerson, kComputer}, 4, false,
       {{4, kComputer}}, 1},
  };
  for (const auto& c : cases) {
    Rules r = fixture(c.players, 1, {}, c.finisher);
    r.last_roll = 6;  // finishing on a 6 gives no further roll
    auto landing = r.land(*r.figure(c.finisher, 1), 104);
    EXPECT_TRUE(landing.player_finished) << c.what;
    EXPECT_EQ(r.game_over, c.over) << c.what;
    EXPECT_EQ(r.winners, c.winners) << c.what;
    if (!c.over) {
      EXPECT_TRUE(r.next_move()) << c.what;
      EXPECT_EQ(r.current_player, c.next) << c.what;
    }
  }
}

TEST(LudoRules, TheTurnStaysOnASixAndComesBackToAPersonAlone) {
  Rules r = fixture(kDefault, 4, {{1, 1, 5}}, 1);
  r.last_roll = 6;
  r.land(*r.figure(1, 1), 11);
  EXPECT_FALSE(r.next_move());
  EXPECT_EQ(r.current_player, 1);
  r.last_roll = 4;
  r.land(*r.figure(1, 1), 15);
  EXPECT_TRUE(r.next_move());
  EXPECT_EQ(r.current_player, 3);
  EXPECT_TRUE(r.next_move());  // after the last entry, the first
  EXPECT_EQ(r.current_player, 1);

  Rules alone = fixture({kNobody, kPerson, kNobody, kNobody}, 2, {}, 2);
  alone.last_roll = 3;
  EXPECT_TRUE(alone.next_move());
  EXPECT_EQ(alone.current_player, 2);
}

TEST(LudoRules, TheComputerPrefersTheColumnThenCapturesThenTheColumnThenTheYard) {
  // Seat 3 (yellow, start 24): figure 1 at 20 enters the column with a 4, figure 2 at 30
  // captures the person at 34, figure 3 waits in the column at 101, figure 4 in the yard.
  const std::vector<Place> board{{3, 1, 20}, {3, 2, 30}, {3, 3, 101}, {1, 1, 34}};
  auto choose = [&](std::vector<int> movable, unsigned seed) {
    Rules r = fixture({kPerson, kNobody, kComputer, kNobody}, 4, board, 3);
    r.last_roll = 4;
    engine::Random rnd(seed);
    return r.ai_choose(movable, rnd);
  };
  // Nine draws in ten score; over many seeds the scored choice dominates.
  std::map<int, int> picks;
  for (unsigned s = 1; s <= 200; ++s) ++picks[choose({4, 3, 2, 1}, s)];
  EXPECT_GT(picks[1], 160);
  picks.clear();
  for (unsigned s = 1; s <= 200; ++s) ++picks[choose({4, 3, 2}, s)];
  EXPECT_GT(picks[2], 160);
  picks.clear();
  for (unsigned s = 1; s <= 200; ++s) ++picks[choose({4, 3}, s)];
  EXPECT_GT(picks[3], 160);
  // A single candidate is always taken.
  for (unsigned s = 1; s <= 20; ++s) EXPECT_EQ(choose({4}, s), 4);
}

TEST(LudoRules, WithNothingScoredTheComputerTakesTheFirstSaveOneTimeInFour) {
  // Seat 2's figures walk the loop with no capture and no column in reach: every score is 0.
  Rules r = fixture({kNobody, kComputer, kPerson, kNobody}, 4, {{2, 1, 30}, {2, 2, 40}}, 2);
  r.last_roll = 2;
  std::map<int, int> picks;
  for (unsigned s = 1; s <= 400; ++s) {
    engine::Random rnd(s);
    ++picks[r.ai_choose({1, 2}, rnd)];
  }
  // The first: 0.1 x 1/2 + 0.9 x (3/4 + 1/4 x 1/2) = 0.8375 of the draws.
  EXPECT_GT(picks[1], 300);
  EXPECT_LT(picks[1], 370);
  EXPECT_GT(picks[2], 30) << "the uniform draw also lands on the second";
}

TEST(LudoRules, AmongEqualsTheComputerTakesTheFirst) {
  // Two figures in the column score 10 each: the first listed wins whenever it scores.
  Rules r = fixture({kNobody, kComputer, kPerson, kNobody}, 4, {{2, 1, 101}, {2, 2, 102}}, 2);
  r.last_roll = 1;
  std::map<int, int> picks;
  for (unsigned s = 1; s <= 200; ++s) {
    engine::Random rnd(s);
    ++picks[r.ai_choose({2, 1}, rnd)];
  }
  EXPECT_GT(picks[2], 160);
}

TEST(LudoRules, TheCoinsOfARanking) {
  struct Case {
    std::vector<Player> winners;
    int coins;
  };
  const std::vector<Case> cases{
      {{{1, kPerson}, {2, kComputer}, {3, kComputer}, {4, kComputer}}, 128},
      {{{2, kComputer}, {1, kPerson}, {3, kComputer}, {4, kComputer}}, 96},
      {{{2, kComputer}, {3, kComputer}, {4, kComputer}, {1, kPerson}}, 32},
      {{{1, kPerson}, {3, kComputer}}, 64},
      {{{2, kPerson}, {4, kPerson}}, 24},
      {{{1, kPerson}}, 8},
      {{}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ranking_coins(c.winners, 4), c.coins) << c.winners.size();
}

TEST(LudoRules, TheSetUpRecordIsRepairedFieldByField) {
  struct Case {
    const char* record;
    std::array<int, 4> players;
    int difficulty;
    std::vector<std::string> repaired;
  };
  const std::vector<Case> cases{
      {R"({"players":[2,2,1,3],"difficulty":2})", {2, 2, 1, 3}, 2, {}},
      {R"({"players":[1],"difficulty":40})", {1, 3, 2, 3}, 4, {"players", "difficulty"}},
      {R"({"players":[1,2,3,4],"difficulty":3})", {1, 3, 2, 3}, 3, {"players"}},
      {R"({"players":[1,2.5,3,3],"difficulty":0})", {1, 3, 2, 3}, 4, {"players", "difficulty"}},
      {R"({"players":"1,1,1,1","difficulty":"2"})", {1, 3, 2, 3}, 4, {"players", "difficulty"}},
      {R"({"players":[2,3,3,2],"difficulty":1.0})", {2, 3, 3, 2}, 1, {}},  // no person: kept as it is
      {R"([1,2])", {1, 3, 2, 3}, 4, {"players", "difficulty"}},
  };
  for (const auto& c : cases) {
    const auto got = read_settings(Json::parse(c.record));
    EXPECT_EQ(got.settings.players, c.players) << c.record;
    EXPECT_EQ(got.settings.difficulty, c.difficulty) << c.record;
    EXPECT_EQ(got.repaired, c.repaired) << c.record;
  }
}

}  // namespace
}  // namespace game::minigame_ludo
