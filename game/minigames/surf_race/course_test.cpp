// The surf race's course: the table's fixed rows and its faults, the pools (colours, variants,
// an island's decorations), the pick-ups (an arrow once, a star once a placement), the choice
// of sections (drift, the recent ten), the shore's gap and the path that ends a row's search.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "game/minigames/frame/scene.hpp"
#include "game/minigames/surf_race/surf_race.hpp"
#include "game/minigames/frame/test_support.hpp"

namespace game::minigame_surf_race {
namespace {

using minigame_lib_ui::testing::FrameTest;

// Parsing runs with exceptions off, so missing or broken text comes back as a discarded value
// instead of a throw.
Json shipped() {
  std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/data/minigames/minigame_surf_race.json");
  return Json::parse(f, nullptr, false);
}

TEST(SurfRaceCourseTables, TheShippedTableLoadsWithItsFixedRowsAndSheets) {
  const Tables t = read_tables(shipped());
  ASSERT_TRUE(t.error.empty()) << t.error;
  ASSERT_EQ(t.sections.size(), 30u);
  // The extents start from 0, not from the first point. Row 1 reaches from -85 to 0 and row 2
  // mirrors it from 0 to 85, while row 3 covers both sides.
  struct Case {
    int row;
    std::size_t points, objects;
    double min_x, max_x;
  } cases[] = {{1, 6, 1, -85, 0}, {2, 6, 1, 0, 85}, {3, 14, 1, -85, 85}, {4, 2, 3, -95, 75}, {5, 2, 3, -75, 95}};
  for (const auto& c : cases) {
    // Rows count from 1 and the vector from 0, so row 5 is read at index 4.
    const Section& s = t.sections[static_cast<std::size_t>(c.row - 1)];
    EXPECT_EQ(s.paths.size(), c.points) << c.row;
    EXPECT_EQ(s.objects.size(), c.objects) << c.row;
    EXPECT_EQ(s.min_x, c.min_x) << c.row;
    EXPECT_EQ(s.max_x, c.max_x) << c.row;
  }
  EXPECT_EQ(t.sections[0].next.size(), 24u);
  EXPECT_EQ(t.sections[3].objects[0].random_x, 2);
  EXPECT_TRUE(t.sections[3].objects[0].must);
  // The sheets' frames.
  EXPECT_EQ(t.sheets.at("shark").layout["frames"].size(), 17u);
  EXPECT_EQ(t.sheets.at("shark").layout["frames"][16]["y"], 666);
  EXPECT_EQ(t.sheets.at("shark").layout["frames"][3]["x"], 192);
  // Frame index 8 is the ninth: it sits eight steps of 74 below the first at 2, which makes 594.
  EXPECT_EQ(t.sheets.at("splash").layout["frames"][8]["y"], 2 + 8 * 74);
  EXPECT_EQ(t.sheets.at("speed").layout["frames"].size(), 4u);
  EXPECT_EQ(t.outlines.at("player").size(), 16u);
  EXPECT_EQ(t.stone_outlines.at(2).size(), 2u);
  EXPECT_EQ(t.ripples.at("speed_1").alpha, 0.7);
}

TEST(SurfRaceCourseTables, FaultsNameTheTableAndAStrayNextEntryIsSkipped) {
  const Json doc = shipped();
  // Each key is erased from a fresh copy, so one table lacks one key and the faults don't add up.
  for (const char* key : {"constants", "kinds", "object_outlines", "sheets"}) {
    Json bad = doc;
    bad.erase(key);
    EXPECT_NE(read_tables(bad).error.find("minigame_surf_race.json"), std::string::npos) << key;
  }
  Json bad = doc;
  // Index 11 is row 12, so the message must count rows from 1.
  bad["sections"][11]["objects"][0]["type"] = "rock";
  EXPECT_NE(read_tables(bad).error.find("row 12"), std::string::npos);
  Json stray = doc;
  // The 31 lies past the thirty rows and is dropped without an error, while the 8 beside it
  // survives.
  stray["sections"][6]["next"] = Json::array({31, 8});
  const Tables t = read_tables(stray);
  EXPECT_TRUE(t.error.empty()) << t.error;
  EXPECT_EQ(t.sections[6].next, std::vector<int>{8});
}

TEST(SurfRaceCourseTables, BoxesOverlapWhenTheyTouch) {
  // The half widths 5 + 5 equal the centre distance 10, so touching edges count as an overlap, and
  // 10.1 is already clear. The third pair tests the same limit in y: 2 + 1 against a distance of
  // 3.
  EXPECT_TRUE(boxes_overlap({0, 0, 10, 10}, {10, 0, 10, 10}));
  EXPECT_FALSE(boxes_overlap({0, 0, 10, 10}, {10.1, 0, 10, 10}));
  EXPECT_TRUE(boxes_overlap({0, 0, 10, 4}, {0, 3, 2, 2}));
}

class SurfRaceCourse : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    register_scene(*scenes);
    // A fixed seed makes the random draws repeat from run to run.
    h->rt().random().seed(7);
  }
  void TearDown() override {
    // The scene is left while the harness can still advance time. Only then does the fixture drop
    // its own pointer to the game and let the base class tear down.
    if (scenes && scenes->current_name() == "minigame_surf_race") {
      scenes->goto_scene("home_kitchen");
      h->advance(300);
    }
    game.reset();
    FrameTest::TearDown();
  }
  // The tests work on the very object the running scene holds, after the course has had some
  // seconds to fill.
  void play(double ms = 3200) {
    ui = enter("minigame_surf_race");
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
    ASSERT_TRUE(s);
    game = std::dynamic_pointer_cast<MinigameSurfRace>(s->game().object);
    ASSERT_TRUE(game);
    h->advance(ms);
  }
  std::size_t pooled(const std::string& kind) const {
    auto it = game->course.pools.find(kind);
    return it == game->course.pools.end() ? 0 : it->second.size();
  }
  std::shared_ptr<MinigameSurfRace> game;
};

TEST_F(SurfRaceCourse, ColouredDecorationsComeFromThePoolOnlyInTheirColour) {
  play();
  // This is a reference into the live pool, so the size checks below see what place_object takes
  // out of it.
  auto& towels = game->course.pools["towel"];
  // Only colour-1 towels idle: a colour-2 request makes a new one.
  towels.erase(std::remove_if(towels.begin(), towels.end(), [](const PiecePtr& p) { return p->color != 1; }), towels.end());
  ASSERT_FALSE(towels.empty());
  const auto idle = towels.size();
  auto t2 = game->place_object(game->group("on_shore_towel"), "towel", 350, 0, 2);
  ASSERT_TRUE(t2);
  EXPECT_EQ(t2->color, 2);
  EXPECT_EQ(towels.size(), idle) << "no colour-1 towel was taken";
  auto t1 = game->place_object(game->group("on_shore_towel"), "towel", 350, 100, 1);
  EXPECT_EQ(towels.size(), idle - 1);
  EXPECT_EQ(t1->color, 1);
}

TEST_F(SurfRaceCourse, AStoneOrBuoyFromThePoolKeepsItsOwnVariant) {
  play();
  for (const char* kind : {"stone", "buoy"}) {
    auto& pool = game->course.pools[kind];
    ASSERT_FALSE(pool.empty()) << kind;
    const int own = pool.front()->color;
    // The call asks for the variant the pooled piece does not have. Getting its own one back shows
    // that a reused piece ignores the request.
    auto p = game->place_object(nullptr, kind, 100, 0, own == 1 ? 2 : 1);
    EXPECT_EQ(p->color, own) << kind;
    EXPECT_EQ(p->body()->is_sensor(), false) << kind << " is solid once placed";
  }
}

TEST_F(SurfRaceCourse, AnIslandLeavingTheScreenReturnsItsDecorationsFirst) {
  play();
  auto island = game->add_island(100, 0, 2);
  ASSERT_EQ(island->decorations.size(), 2u);
  // A copy is needed because recycling the island empties its own list.
  std::vector<PiecePtr> decos = island->decorations;
  EXPECT_EQ(decos[0]->type, "towel");
  EXPECT_NE(decos[0]->color, 1) << "variant 2 takes towel colour 2 or 3";
  EXPECT_EQ(decos[0]->rotation, -30);
  EXPECT_EQ(decos[1]->type, "palm");
  // The decorations are children of the island, so they move with it and their rotation is
  // relative to it.
  EXPECT_EQ(decos[0]->parent(), island.get());
  // The island was laid at y 0, so this one long step carries it past the lower edge, where it is
  // recycled.
  game->scroll(game->bottom + 200);
  EXPECT_TRUE(island->decorations.empty());
  auto& palms = game->course.pools["palm"];
  EXPECT_NE(std::find(palms.begin(), palms.end(), decos[1]), palms.end());
  auto& islands = game->course.pools["island"];
  EXPECT_NE(std::find(islands.begin(), islands.end(), island), islands.end());
  // Placed again: a new decoration.
  auto again = game->add_island(100, 0, 3);
  EXPECT_EQ(again->decorations.size(), 2u);
  EXPECT_EQ(again->decorations[1]->type, "parasol");
}

TEST_F(SurfRaceCourse, ArrowsAddJustUnderThreeAndAStarScoresOncePerPlacement) {
  play();
  game->speed_bonus = 0;
  auto a = game->add_speed(100, 0);
  auto b = game->add_speed(120, 0);
  a->pickup();
  a->pickup();
  // The second pickup of the same arrow adds nothing. The other arrow then lifts the bonus from 2
  // to 3 and not to 4, so 3 is the cap.
  EXPECT_DOUBLE_EQ(game->speed_bonus, 2) << "an arrow gives its bonus once";
  b->pickup();
  EXPECT_DOUBLE_EQ(game->speed_bonus, 3);
  // One frame of decay takes the bonus a little under the cap again.
  h->frame();
  EXPECT_LT(game->speed_bonus, 3);
  // A collected star stays where it is, invisible, and scores no more.
  auto s = game->add_star(150, 0);
  const int before = game->score;
  s->pickup();
  const int once = game->score;
  // The expected value is worked out from the current speed, since the speed has been rising since
  // the start.
  EXPECT_EQ(once - before, star_points(tables(), game->speed));
  h->advance(100);
  EXPECT_EQ(s->items["star"]->alpha, 0);
  s->pickup();
  EXPECT_EQ(game->score, once);
  // A new placement collects again.
  game->course.pools["star"].clear();
  // With the pool emptied first, the recycled star is the only one there, so the next placement
  // has to return the same object.
  game->recycle_object(s);
  auto s2 = game->add_star(150, 0);
  EXPECT_EQ(s2, s);
  s2->pickup();
  EXPECT_EQ(game->score - once, star_points(tables(), game->speed));
}

TEST_F(SurfRaceCourse, WithEveryCandidateRecentTheDriftStepIsLaid) {
  play();
  // The course keeps a raw pointer to its current row, so this row must outlive the test body.
  static Section only_seven;
  only_seven.next = {7};
  game->course.current = &only_seven;
  // The only candidate, 7, is among the recent ten, which leaves next_section no row to lay.
  game->course.recent = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  game->course.cursor = {100, game->top - 150};
  game->next_section();
  EXPECT_EQ(game->course.current, nullptr) << "the next choice is open to all rows";
  EXPECT_EQ(game->course.cursor.x, 140) << "the drift moves 40 towards the middle";
  EXPECT_EQ(game->course.recent.size(), 10u);
  EXPECT_TRUE(game->course.objects.empty());
  // The open choice skips the recent ten; the row drawn joins them and the oldest goes.
  for (const auto& p : game->pieces("shore")) game->recycle_object(p);
  game->course.cursor = {game->cx, game->top - 150};
  game->next_section();
  ASSERT_NE(game->course.current, nullptr);
  const int drawn = game->course.recent.back();
  // Rows 1 to 10 are recent, so only 11 to 30 can be drawn.
  EXPECT_GT(drawn, 10);
  EXPECT_EQ(game->course.recent.size(), 10u);
  EXPECT_EQ(game->course.recent.front(), 2);
}

TEST_F(SurfRaceCourse, AfterAnUpPieceTheShoreLeavesAGapOf250To1000) {
  play();
  // Which piece comes next is random, so the loop tries until an up piece turns up. The countdown
  // is cleared each round so that the value read afterwards is the one add_shore set.
  for (int i = 0; i < 40; ++i) {
    game->course.shore_countdown = 0;
    auto p = game->add_shore();
    if (p->type == "shore_up") {
      EXPECT_GE(game->course.shore_countdown, 250);
      EXPECT_LE(game->course.shore_countdown, 1000);
      EXPECT_EQ(game->course.stretch, 0);
      // The up piece closed the stretch, so the next piece has to open a new one, well above the
      // screen.
      auto next = game->add_shore();
      EXPECT_EQ(next->type, "shore_bottom");
      EXPECT_EQ(next->y, game->top - 900);
      return;
    }
  }
  FAIL() << "no up piece in 40";
}

TEST_F(SurfRaceCourse, APathBoxEndsARowsSearchAndTheSpacingRulesHold) {
  play();
  // The path box spans x 60 to 140. A 40 wide object at 120 spans 100 to 140 and meets it, while
  // one at 250 spans 230 to 270 and does not.
  game->course.path_boxes = {{100, -300, 80, 80}};
  for (const auto& p : game->pieces("land")) game->recycle_object(p);
  EXPECT_FALSE(game->find_free_spot(120, 120, -300, -300, 40, 40, 0)) << "the half box meets the path";
  // A refusal at 250 is accepted only when the shore or a pier is what occupies the spot.
  EXPECT_TRUE(game->find_free_spot(250, 250, -300, -300, 40, 40, 0) || game->shore_or_pier_overlaps(250, -300, 40, 40));
  // Shifted down with the course.
  EXPECT_FALSE(game->find_free_spot(120, 120, -200, -200, 40, 40, 100));
  // Decorations keep their spacing along the shore: a pier never within 250 of the last.
  for (const auto& p : game->pieces("shore")) game->recycle_object(p);
  game->course.stretch = 0;
  game->course.shore_countdown = 0;
  game->add_shore();
  game->add_shore();
  game->add_shore();
  // The loop ends when decorating goes false; 300 is just a bound against a step that never
  // finishes.
  for (int i = 0; i < 300 && game->course.decorating; ++i) game->decoration_step(0);
  for (const char* g : {"on_shore_pier", "on_shore_parasol", "on_shore_towel"}) {
    auto list = game->pieces(g);
    std::vector<double> ys;
    for (const auto& p : list)
      if (p->y < 900) ys.push_back(p->y);
    // Sorting makes neighbours in the list neighbours along the shore, so checking each pair in
    // turn is enough.
    std::sort(ys.begin(), ys.end());
    // Towels may lie closer together than piers and parasols.
    const double gap = std::string(g) == "on_shore_towel" ? 100 : 250;
    for (std::size_t i = 1; i < ys.size(); ++i) EXPECT_GT(ys[i] - ys[i - 1], gap) << g;
  }
}

TEST_F(SurfRaceCourse, FillIslandsStayByTheLeftEdgeAndFillBoatsRightOfTheMiddle) {
  play();
  for (const char* g : {"land", "shore", "on_shore_pier"})
    for (const auto& p : game->pieces(g)) game->recycle_object(p);
  game->course.path_boxes.clear();
  int islands = 0, boats = 0;
  for (int i = 0; i < 300; ++i) {
    // New course lies at smaller y, so end_y is 1600 further ahead than fill_y and a fill step has
    // room to place something.
    game->course.fill_y = game->top - 400;
    game->course.end_y = game->top - 2000;
    game->course.cursor.y = game->course.end_y;
    game->fill_step();
    for (const auto& p : game->pieces("land")) {
      if (p->type == "island") {
        ++islands;
        EXPECT_LT(p->x, 40);
      }
      if (p->type == "boat") {
        ++boats;
        EXPECT_GT(p->x, game->cx + 75);
      }
      // Recycling after each step clears the field, so a piece is counted once and does not block
      // the next step.
      game->recycle_object(p);
    }
  }
  EXPECT_GT(islands, 0);
  EXPECT_GT(boats, 0);
}

TEST_F(SurfRaceCourse, SpeedArrowsAreLaidMoreThan200Apart) {
  play();
  for (const auto& p : game->pieces("stars")) game->recycle_object(p);
  for (const auto& p : game->pieces("shore")) game->recycle_object(p);
  // Without this reset the first new arrow would be spaced from an arrow that has just been
  // recycled.
  game->course.last_speed.reset();
  game->course.cursor = {game->cx, game->top - 150};
  // The sections are laid back to back without scrolling, so the arrows keep their distances until
  // they are measured.
  for (int i = 0; i < 60; ++i) game->next_section();
  std::vector<double> ys;
  for (const auto& p : game->pieces("stars"))
    if (p->type == "speed_1") ys.push_back(p->y);
  std::sort(ys.begin(), ys.end());
  // At least two arrows are needed, or the loop below would check nothing.
  ASSERT_GT(ys.size(), 1u);
  for (std::size_t i = 1; i < ys.size(); ++i) EXPECT_GT(ys[i] - ys[i - 1], 200);
}

}  // namespace
}  // namespace game::minigame_surf_race
