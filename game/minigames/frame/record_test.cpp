// The best and last record: what a game reads of a bad file, what it writes at the end, the
// markers, and the new-record notice cutting the better-than-last one.
#include <gtest/gtest.h>

#include <tuple>

#include "game/core/lib_overlay.hpp"
#include "game/core/utils.hpp"
#include "game/minigames/frame/record.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::minigame_record {
namespace {

using BestAndLast = rooms::testing::RoomsTest;

// Each row sets up its own file, so a leftover from the row before can't decide the result. The
// two fields are judged apart: a bad "best" does not throw away a good "last".
TEST_F(BestAndLast, ABadFileCountsAsNothingAndTheEndKeepsTheLargerBest) {
  struct Case {
    const char* what;
    std::optional<std::string> text;
    Record read;
  };
  const auto path = utils::path_for("piano_tiles_stats");
  // For instance, the "texts" row has "9" in quotes, which is no number and reads as 0, while its
  // last of 2 is kept.
  for (const Case& c : {Case{"missing", std::nullopt, {0, 0}}, Case{"not JSON", "{best", {0, 0}},
                        Case{"a list", "[3, 4]", {0, 0}}, Case{"texts", R"({"best": "9", "last": 2})", {0, 2}},
                        Case{"negative", R"({"best": -5, "last": 7})", {0, 7}}, Case{"good", R"({"best": 20, "last": 12})", {20, 12}}}) {
    std::filesystem::remove(path);
    if (c.text) utils::write_file_atomic(path, *c.text);
    EXPECT_EQ(read("piano_tiles_stats"), c.read) << c.what;
  }
  struct End {
    Record stored;
    double score;
    Record written;
  };
  // The stored record comes from the argument and not from the file: in the second row the file
  // still holds {9, 9} from the first, yet the best comes out as 10. An equal score of 10 leaves
  // the best alone, and a score of 0 is still kept as the last.
  for (const End& e : {End{{0, 0}, 9, {9, 9}}, End{{10, 3}, 7, {10, 7}}, End{{10, 3}, 10, {10, 10}}, End{{10, 3}, 0, {10, 0}},
                       End{{10, 3}, 14, {14, 14}}}) {
    EXPECT_EQ(write("piano_tiles_stats", e.stored, e.score), e.written);
    EXPECT_EQ(read("piano_tiles_stats"), e.written) << "written whole";
  }
}

TEST_F(BestAndLast, ANewRecordCutsTheBetterThanLastNotice) {
  auto game = lib_object::new_object();
  auto last = show_notice(*game, Notice::better_than_last);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->name, "better_than_last");
  // The first notice has to be visible by now, or the later check for alpha 0 would prove nothing
  // about the cut.
  h->advance(150);
  EXPECT_GT(last->alpha, 0);
  auto best = show_notice(*game, Notice::new_record);
  h->advance(250);
  EXPECT_EQ(last->alpha, 0) << "cut in 200 ms";
  EXPECT_NEAR(last->x_scale, 1.1, 1e-6);
  EXPECT_GT(best->alpha, 0);
  h->advance(1200);
  EXPECT_EQ(best->alpha, 0) << "the notice ends faded";
  EXPECT_EQ(game->items["new_record"], best) << "and stays among the items";
  game->destroy();
}

TEST_F(BestAndLast, TheMarkersSpanTheVisibleWidthWithTheirLabelsAtTheRightEdge) {
  // The window of the tests, then a long phone's, whose view the design area's bars cut to 570.
  for (const auto& [w, h_px, left, right] : {std::tuple{480, 320, 0.0, 480.0}, std::tuple{2340, 1080, -45.0, 525.0}}) {
    // The second window is 1080 / 320 = 3.375 pixels a unit, so 2340 pixels make about 693 units.
    // Cut to 570 and centred on 240, the view runs from -45 to 525.
    SCOPED_TRACE(w);
    h->rt().screen().window_width = w;
    h->rt().screen().window_height = h_px;
    // The flag is cleared so that load() works from the window size just set.
    g->overlay.loaded = false;
    lib_overlay::load();
    auto layer = std::make_shared<engine::display::Group>();
    auto best = place_marker(*layer, Marker::best, 100, 92, 3);
    auto last = place_marker(*layer, Marker::last, 102, 109, 2);
    ASSERT_TRUE(best->find("best_line") && best->find("best_text") && last->find("last_line") && last->find("last_text"));
    EXPECT_NEAR(best->find("best_line")->width(), right - left, 1e-9);
    // With an inset of 3 the label ends at 477 in the first window and at 522 in the second.
    EXPECT_NEAR(best->find("best_text")->x, right - 3, 1e-9);
    EXPECT_LT(best->find("best_line")->y, last->find("last_line")->y) << "best just above, last just below";
  }
}

}  // namespace
}  // namespace game::minigame_record
