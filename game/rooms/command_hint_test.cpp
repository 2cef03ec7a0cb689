// The blackboard hint: its cycle and where each poster's drawings stand.
#include "game/rooms/command_hint.hpp"

#include "game/rooms/rooms_test_support.hpp"

namespace game::rooms::testing {
namespace {

class BlackboardHints : public RoomsTest {};

Json row(int poster) {
  for (const auto& r : inv::school_commands())
    if (r.value("poster", 0) == poster) return r;
  return Json();
}

TEST_F(BlackboardHints, TheDoubleTapAtOnceTheSwipeAt1300AndTheNextDoubleTapAt2500) {
  auto hint = inv::new_command_hint(Json{{"x", 200}, {"y", 100}, {"data", row(1)}});
  auto tap = std::dynamic_pointer_cast<inv::HintDrawing>(hint->items["tap_hint"]);
  auto swipe = std::dynamic_pointer_cast<inv::HintDrawing>(hint->items["swipe_hint"]);
  ASSERT_TRUE(tap && swipe);
  auto hand = tap->items["hand"];
  h->advance(300);
  EXPECT_GT(hand->alpha, 0.9);
  EXPECT_LT(swipe->items["hand"]->alpha, 0.01);
  h->advance(1100);  // 1400: the swipe runs
  EXPECT_GT(swipe->items["hand"]->alpha, 0.5);
  EXPECT_LT(hand->alpha, 0.01);
  h->advance(1200);  // 2600: the second double tap
  EXPECT_GT(hand->alpha, 0.5);
  hint->destroy();
  h->advance(3000);  // nothing of the destroyed hint runs on
}

TEST_F(BlackboardHints, EachPosterPutsItsSecondDrawingWhereItsRowSays) {
  struct Case {
    int poster;
    const char* second;
    double x, y;
  };
  for (const Case c : {Case{1, "swipe_hint", 0, -15}, Case{2, "swipe_hint", 0, -15}, Case{4, "swipe_hint", 0, -5},
                       Case{7, "swipe_hint", 8, -5}, Case{3, "bark_hint", 5, -10}}) {
    auto hint = inv::new_command_hint(Json{{"data", row(c.poster)}});
    ASSERT_TRUE(hint->items.count(c.second)) << c.poster;
    EXPECT_EQ(hint->items[c.second]->x, c.x) << c.poster;
    EXPECT_EQ(hint->items[c.second]->y, c.y) << c.poster;
    EXPECT_EQ(hint->items["tap_hint"]->x, -73);
    EXPECT_EQ(hint->items["tap_hint"]->x_scale, -1);
    EXPECT_EQ(hint->items.count(c.poster == 3 ? "swipe_hint" : "bark_hint"), 0u);
    EXPECT_TRUE(hint->items.count("sketch") && hint->items.count("number"));
    hint->destroy();
  }
  EXPECT_EQ(inv::school_commands().size(), 9u);
}

TEST_F(BlackboardHints, TheSwipingHandStartsOnTheArrowsTailAndMovesAlongIt) {
  // Row 2 turns its arrow 315: it points down and to the right.
  auto hint = inv::new_command_hint(Json{{"data", row(2)}});
  auto swipe = std::dynamic_pointer_cast<inv::HintDrawing>(hint->items["swipe_hint"]);
  ASSERT_TRUE(swipe);
  auto hand = swipe->items["hand"];
  const double sx = swipe->start_x, sy = swipe->start_y;
  // The fingertip (7 left of and 15 above the hand's centre) lies on the tail.
  EXPECT_NEAR(sx - 7, 25 * std::sin(315 * M_PI / 180), 1e-9);
  EXPECT_NEAR(sy - 34, -25 * std::cos(315 * M_PI / 180), 1e-9);
  h->advance(1300 + 950);
  EXPECT_NEAR(hand->x - sx, 65 * std::cos(45 * M_PI / 180), 0.5);
  EXPECT_NEAR(hand->y - sy, 65 * std::sin(45 * M_PI / 180), 0.5);
}

}  // namespace
}  // namespace game::rooms::testing
