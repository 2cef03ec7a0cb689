// Tap the dog: the shipped tables and their checker, the boards drawn through the tiers, the
// pair window with and without several fingers, scoring a cleared board, the time bar, the
// hint and the continue.
#include "game/minigames/tap_the_dog/tap_the_dog.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "engine/display/sprite.hpp"
#include "engine/input/touch_devices.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/minigames/frame/test_support.hpp"

namespace game::minigame_tap_the_dog {
namespace {

using minigame_lib_ui::testing::FrameTest;

Json shipped() {
  std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/data/minigames/minigame_tap_the_dog.json");
  return Json::parse(f, nullptr, false);
}

TEST(TapTheDogTables, TheShippedTablesPassTheChecker) {
  const Json doc = shipped();
  EXPECT_EQ(check_tables(doc), std::vector<std::string>{});
  const Tables t = read_tables(doc);
  EXPECT_EQ(t.patterns.at(2).size(), 15u);
  EXPECT_EQ(t.patterns.at(3).size(), 21u);
  for (int p : {4, 5, 6}) EXPECT_FALSE(t.patterns.at(p).empty()) << p;
  EXPECT_EQ(t.pops[2].sequence_index, 2);
  EXPECT_TRUE(t.pops[2].is_new);
  EXPECT_EQ(t.decorations.size(), 15u);
}

TEST(TapTheDogTables, TheCheckerNamesEachFault) {
  Json doc = shipped();
  // The first shipped shape three ways wrong: two dogs on one cell, too few dogs, a dog above
  // the top bar.
  Json good = doc["patterns"]["4"][0];
  Json overlap = good, few = Json::array({good[0], good[1]}), high = good;
  overlap[1] = Json::array({good[0][0].get<double>() + 0.5, good[0][1].get<double>() + 0.5});
  high[1] = Json::array({0, -3});
  doc["patterns"]["4"] = Json::array({overlap, few, high});
  const auto faults = check_tables(doc);
  ASSERT_EQ(faults.size(), 3u);
  EXPECT_EQ(faults[0], "4 pairs, shape 1: dogs 1 and 2 overlap");
  EXPECT_EQ(faults[1], "4 pairs, shape 2: not 2 x 4 points");
  EXPECT_EQ(faults[2], "4 pairs, shape 3: dog 2 lies outside the visible area");
  // At run time the shape of the wrong size is skipped.
  EXPECT_EQ(read_tables(doc).patterns.at(4).size(), 2u);
}

TEST(TapTheDogBoards, TheTiersChangeAtTheirBoardsAndTierTenStays) {
  const Tables t = read_tables(shipped());
  engine::Random rnd(5);
  Progress p;
  std::map<int, int> tier_of_board;
  for (int board = 1; board <= 80; ++board) {
    tier_of_board[board] = p.tier;
    const Board b = next_board(p, t, rnd);
    ASSERT_EQ(b.colors.size(), b.places.size());
    if (board <= 3) { EXPECT_EQ(b.colors.size(), 4u) << board; }  // the first boards have two pairs
  }
  for (auto [board, tier] : std::vector<std::pair<int, int>>{
           {3, 1}, {4, 2}, {8, 2}, {9, 3}, {13, 3}, {14, 4}, {20, 4}, {27, 5}, {28, 6}, {67, 9}, {68, 10}, {80, 10}})
    EXPECT_EQ(tier_of_board[board], tier) << "board " << board;
  EXPECT_EQ(p.tier, 10);
  EXPECT_EQ(p.boards_in_tier, 13);
}

TEST(TapTheDogBoards, EveryBoardPairsItsColoursAndKeepsItsDogsApart) {
  const Tables t = read_tables(shipped());
  for (unsigned seed = 1; seed <= 40; ++seed) {
    engine::Random rnd(seed);
    Progress p{10, 0};
    for (int i = 0; i < 20; ++i) {
      const Board b = next_board(p, t, rnd);
      std::map<int, int> count;
      for (int c : b.colors) ++count[c];
      for (auto [c, n] : count) EXPECT_EQ(n % 2, 0) << "colour " << c;
      EXPECT_LE(count.size(), 7u);
      for (std::size_t a = 0; a < b.places.size(); ++a)
        for (std::size_t c = a + 1; c < b.places.size(); ++c)
          EXPECT_TRUE(std::fabs(b.places[a].first - b.places[c].first) >= 65 - 1e-9 ||
                      std::fabs(b.places[a].second - b.places[c].second) >= 50 - 1e-9);
    }
  }
}

class TapTheDog : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    register_scene(*scenes);
  }
  void TearDown() override {
    if (scenes && scenes->current_name() == "minigame_tap_the_dog") {
      scenes->goto_scene("home_kitchen");
      h->advance(300);
    }
    game.reset();
    FrameTest::TearDown();
  }
  void play(bool multitouch) {
    engine::touch_devices(h->rt()).set_answer(multitouch);
    ui = enter("minigame_tap_the_dog");
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
    ASSERT_TRUE(s);
    game = std::dynamic_pointer_cast<MinigameTapTheDog>(s->game().object);
    ASSERT_TRUE(game);
    h->advance(300);  // the dogs have popped in
  }
  std::vector<std::string> dogs() const {
    std::vector<std::string> out;
    for (const auto& [k, v] : game->items)
      if (v && k.rfind("dog_", 0) == 0 && k.find("_sprite") == std::string::npos) out.push_back(k);
    return out;
  }
  int colour(const std::string& d) { return game->items[d]->props.value("color_index", 0); }
  void tap_dog(const std::string& d) {
    auto dog = game->items.count(d) ? game->items[d] : nullptr;
    ASSERT_TRUE(dog) << d << " is gone";
    const auto b = dog->content_bounds();
    h->tap((b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2);
  }
  bool alive(const std::string& d) { return game->items.count(d) && game->items[d]; }
  // Two dogs of one colour on the board.
  std::pair<std::string, std::string> a_pair() {
    auto all = dogs();
    for (std::size_t i = 0; i < all.size(); ++i)
      for (std::size_t j = i + 1; j < all.size(); ++j)
        if (colour(all[i]) == colour(all[j])) return {all[i], all[j]};
    ADD_FAILURE() << "no pair";
    return {};
  }
  std::shared_ptr<MinigameTapTheDog> game;
};

TEST_F(TapTheDog, TheDogSheetsHoldEveryFrameTheSequencesShow) {
  auto sheet = engine::display::ImageSheet::make("bugz_bug1.png", sprite_sheets_def::getTapBugsData());
  EXPECT_GE(sheet->frame_count(), 12);
  engine::display::Sprite dog(sheet, read_tables(shipped()).dog_sequences);
  for (const char* seq : {"random_1", "random_2"}) {
    ASSERT_TRUE(dog.set_sequence(seq)) << seq;
    for (int f = 1; f <= 12; ++f) {
      dog.set_frame(f);
      EXPECT_LE(dog.sheet_frame(), sheet->frame_count());
    }
  }
}

TEST_F(TapTheDog, WithSeveralFingersAPairMustComeAtOnce) {
  play(true);
  EXPECT_EQ(pair_window(), 75);
  auto [a, b] = a_pair();
  tap_dog(a);
  h->advance(200);
  tap_dog(b);
  h->advance(20);
  EXPECT_TRUE(alive(a) && alive(b));
  EXPECT_EQ(game->current_target, b);  // the late tap only moved the mark
  h->advance(100);                      // and the window ran out
  EXPECT_FALSE(game->current_target);
  tap_dog(a);
  h->advance(30);
  tap_dog(b);
  h->advance(20);
  EXPECT_FALSE(alive(a) || alive(b));
}

TEST_F(TapTheDog, WithOneFingerASecondApartClearsAndAMarkedDogStaysMarked) {
  play(false);
  EXPECT_EQ(pair_window(), 1500);
  auto [a, b] = a_pair();
  tap_dog(a);
  h->advance(1000);
  tap_dog(a);  // again: still marked, the window starts over
  EXPECT_EQ(game->current_target, a);
  h->advance(1000);
  tap_dog(b);
  h->advance(20);
  EXPECT_FALSE(alive(a) || alive(b));
  EXPECT_FALSE(game->current_target);
}

TEST_F(TapTheDog, AClearedBoardScoresItsDogsAndTheNextFollows) {
  play(false);
  ASSERT_EQ(dogs().size(), 4u);  // the first board: two pairs
  const auto first = dogs();
  for (int k = 0; k < 2; ++k) {
    auto [a, b] = a_pair();
    tap_dog(a);
    h->advance(50);
    tap_dog(b);
    h->advance(50);
  }
  EXPECT_DOUBLE_EQ(game->total_score, 20);
  EXPECT_TRUE(dogs().empty());
  h->advance(300);
  EXPECT_EQ(dogs().size(), 4u);
  EXPECT_NE(dogs(), first);
  // A match before the first hint: no hand ever shows.
  h->advance(12000);
  EXPECT_FALSE(game->items.count("hint_1"));
}

TEST_F(TapTheDog, TheHintPointsAtTheFirstBoardsPairs) {
  play(false);
  h->advance(1000 + 600 - 300 + 20);  // the first run, its first step
  ASSERT_TRUE(game->items.count("hint_1"));
  auto h1 = game->items["hint_1"], h2 = game->items["hint_2"];
  EXPECT_TRUE(h1->is_visible && h2->is_visible);
  const auto d1 = game->items[game->first_board[0]];
  EXPECT_DOUBLE_EQ(h1->x, d1->x);
  EXPECT_DOUBLE_EQ(h1->y, d1->y + 10);
  // The second hand stands on dog 1's partner.
  int partner_colour = 0;
  for (const auto& d : game->first_board)
    if (game->items[d]->x == h2->x && game->items[d]->y + 10 == h2->y) partner_colour = colour(d);
  EXPECT_EQ(partner_colour, colour(game->first_board[0]));
}

TEST_F(TapTheDog, AClearedBoardRefillsTheBarUpToItsLengthAndAContinueCapsItAtTenSeconds) {
  play(false);
  EXPECT_DOUBLE_EQ(game->bar_length, 15);
  const auto clear_board = [this] {
    for (int k = 0; k < 20 && !dogs().empty(); ++k) {
      auto [a, b] = a_pair();
      tap_dog(a);
      h->advance(50);
      tap_dog(b);
      h->advance(50);
    }
    ASSERT_TRUE(dogs().empty());
  };
  // Cleared while the bar is still full: nothing to gain.
  ASSERT_TRUE(ui->has_current_time);
  clear_board();
  EXPECT_DOUBLE_EQ(ui->current_time, 15);
  EXPECT_GT(ui->bar_fill->x_scale, 0.99);
  h->advance(300 + 300);
  game->continue_callback();
  EXPECT_DOUBLE_EQ(game->bar_length, 10);
  EXPECT_FALSE(ui->pause_disabled());
  EXPECT_DOUBLE_EQ(ui->current_time, 10) << "full again at ten seconds";
  // Four and a half seconds gone (ticks each whole second), a board cleared: one second back,
  // never past ten.
  h->advance(4500);
  const double before = ui->current_time;
  EXPECT_DOUBLE_EQ(before, 6);
  clear_board();
  EXPECT_DOUBLE_EQ(ui->current_time, before + 1);
  for (int k = 0; k < 3; ++k) {
    h->advance(300 + 300);
    clear_board();
  }
  EXPECT_LE(ui->current_time, 10);
}

}  // namespace
}  // namespace game::minigame_tap_the_dog
