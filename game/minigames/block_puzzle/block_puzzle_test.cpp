// Block puzzle as the player meets it: the set-up dialog, the pieces' appearance, dragging and
// dropping with one and two fingers, the hint, the solved level with its points and dialog,
// the interstitials between levels, and the back key.
#include <gtest/gtest.h>

#include <vector>

#include "engine/particles/kit.hpp"
#include "engine/widgets/slider.hpp"
#include "game/minigames/block_puzzle/block_puzzle.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/test_support.hpp"
#include "game/services/lib_gamenetworks.hpp"

namespace game::minigame_block_puzzle {
namespace {

using engine::display::NodePtr;
using minigame_lib_ui::testing::FrameTest;
using minigame_lib_ui::testing::slider_frames;

class BlockPuzzle : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    register_scene(*scenes);
    gn = std::make_shared<lib_gamenetworks::Facade>();
    g->gamenetworks = gn;
  }
  void TearDown() override {
    if (scenes && scenes->current_name() == "minigame_block_puzzle") {
      scenes->goto_scene("home_kitchen");
      h->advance(300);
    }
    game.reset();
    FrameTest::TearDown();
  }
  minigame_scene::MinigameScene* scene() { return dynamic_cast<minigame_scene::MinigameScene*>(scenes->current()); }
  void open() {
    ui = enter("minigame_block_puzzle");
    ASSERT_TRUE(scene());
    game = std::dynamic_pointer_cast<MinigameBlockPuzzle>(scene()->game().object);
    ASSERT_TRUE(game);
    h->advance(600);
  }
  NodePtr dialog_item(const std::string& name) {
    auto d = std::dynamic_pointer_cast<engine::display::Group>(game->items["dialog"]);
    return d ? d->find(name) : nullptr;
  }
  void tap(const NodePtr& n, double wait = 300) {
    ASSERT_TRUE(n);
    const auto b = n->content_bounds();
    h->tap((b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2);
    h->advance(wait);
  }
  // Opens the game and plays with `pieces` pieces, waiting until the board is ready.
  void play(int pieces) {
    open();
    ASSERT_TRUE(h->tap("zone_" + std::to_string(pieces - 4))) << "a scripted tap finds the zone by its name";
    h->advance(50);
    tap(dialog_item("button_play"), 400);
    ASSERT_EQ(game->n, pieces);
    h->advance(150.0 * pieces + 400);
    ASSERT_TRUE(game->ready);
  }
  // A piece's content centre.
  void centre(const Piece& p, double& x, double& y) {
    x = 0;
    y = 0;
    p.group->local_to_content(0, 0, x, y);
  }
  // A point on one of the piece's tiles (the centre of its box may lie between its tiles).
  void grip(const Piece& p, double& x, double& y) {
    x = 0;
    y = 0;
    p.tiles.front()->local_to_content(0, 0, x, y);
  }
  // Drags a piece by a tile so that its centre lands at the cell shift (dr, dc) from its
  // solved place.
  void drag_to_solved(Piece& p, int dr = 0, int dc = 0, int id = 0) {
    double x, y, cx, cy;
    grip(p, x, y);
    centre(p, cx, cy);
    const double tx = p.start_x + dc * game->geo.s + (x - cx), ty = p.start_y + dr * game->geo.s + (y - cy);
    h->touch(id, engine::TouchPhase::began, x, y);
    h->frame();
    h->touch(id, engine::TouchPhase::moved, tx, ty);
    h->frame();
    h->touch(id, engine::TouchPhase::ended, tx, ty);
    h->advance(200);
  }
  bool occupancy_matches() {
    Occupancy expect;
    expect.reset(game->geo.R, game->geo.C);
    for (int k = 1; k <= game->n; ++k) {
      Piece* p = game->piece(k);
      if (p) expect.mark(game->cells_at(*p, p->group->x, p->group->y));
    }
    for (int r = 1; r <= game->geo.R; ++r)
      for (int c = 1; c <= game->geo.C; ++c)
        if (expect.count({r, c}) != game->occupancy.count({r, c})) return false;
    return true;
  }

  MinigameBlockPuzzlePtr game;
  std::shared_ptr<lib_gamenetworks::Facade> gn;
};

TEST_F(BlockPuzzle, TheSetUpDialogChoosesThePiecesAndPlayLaysThemOut) {
  utils::saveTable(Json{{"difficulty", 3}}, "block_puzzle.json");
  open();
  auto number = std::dynamic_pointer_cast<engine::display::Text>(dialog_item("pieces_number"));
  ASSERT_TRUE(number);
  EXPECT_EQ(number->text, "7") << "the stored difficulty is preselected";
  tap(dialog_item("zone_4"), 50);
  EXPECT_EQ(number->text, "8");
  auto slider = std::dynamic_pointer_cast<engine::widgets::Slider>(dialog_item("slider"));
  ASSERT_TRUE(slider);
  EXPECT_EQ(slider->value(), 60);
  // The slider is drawn from its sheet: left end, middle and right end, then the knob.
  EXPECT_EQ(slider_frames(dialog_item("slider")), (std::vector<int>{3, 1, 2, 5}));
  // A finger that goes down on Play and is lifted outside it still presses it.
  auto play_button = dialog_item("button_play");
  const auto b = play_button->content_bounds();
  h->touch(0, engine::TouchPhase::began, (b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2);
  h->frame();
  h->touch(0, engine::TouchPhase::ended, 10, 10);
  h->advance(400);
  EXPECT_EQ(game->n, 8);
  EXPECT_FALSE(game->dialog_open());
  EXPECT_EQ((*utils::loadTable("block_puzzle.json"))["difficulty"], 4);
  for (int k = 1; k <= 8; ++k) EXPECT_TRUE(game->find("piece_" + std::to_string(k))) << k;
  EXPECT_FALSE(game->find("piece_9"));
  EXPECT_EQ(game->level_number, 1);
}

TEST_F(BlockPuzzle, NothingIsPickedUpBeforeTheLastPieceHasAppeared) {
  open();
  tap(dialog_item("zone_1"), 50);
  tap(dialog_item("button_play"), 250);  // Play acts once its bounce is over
  ASSERT_EQ(game->n, 5);
  Piece* p = game->piece(1);
  ASSERT_TRUE(p);
  h->advance(150.0 * 5 + 100);  // the fifth piece's tween is still running
  EXPECT_FALSE(game->ready);
  double x, y;
  grip(*p, x, y);
  h->touch(0, engine::TouchPhase::began, x, y);
  h->frame();
  EXPECT_FALSE(p->busy);
  h->touch(0, engine::TouchPhase::ended, x, y);
  h->advance(300);
  EXPECT_TRUE(game->ready);
}

TEST_F(BlockPuzzle, APieceLetGoOverAnotherGoesBackAndABusyOneIsNotTaken) {
  play(5);
  Piece* a = game->piece(1);
  Piece* b = game->piece(2);
  double ax, ay, bx, by;
  grip(*a, ax, ay);
  grip(*b, bx, by);
  // A onto B: back to where A came from.
  h->touch(0, engine::TouchPhase::began, ax, ay);
  h->frame();
  EXPECT_TRUE(a->busy);
  EXPECT_TRUE(ui->back_button_disabled);
  h->touch(0, engine::TouchPhase::moved, bx, by);
  h->frame();
  h->touch(0, engine::TouchPhase::ended, bx, by);
  h->frame();
  // During the drop tween it cannot be taken again.
  const double during = a->group->x;
  h->touch(1, engine::TouchPhase::began, during, a->group->y);
  h->frame();
  h->touch(1, engine::TouchPhase::ended, during, a->group->y);
  h->advance(200);
  EXPECT_FALSE(a->busy);
  EXPECT_FALSE(ui->back_button_disabled);
  double nx, ny;
  grip(*a, nx, ny);
  EXPECT_NEAR(nx, ax, 0.01);
  EXPECT_NEAR(ny, ay, 0.01);
  EXPECT_TRUE(occupancy_matches());
}

TEST_F(BlockPuzzle, WithTwoFingersAPieceWhosePlaceWasTakenFindsAFreeCellOffTheOutline) {
  play(5);
  // Two pieces where B, its first tile on A's first tile, lies on free cells or A's own.
  Piece *a = nullptr, *b = nullptr;
  for (int i = 1; i <= 5 && !b; ++i)
    for (int j = 1; j <= 5 && !b; ++j) {
      if (i == j) continue;
      Piece* pa = game->piece(i);
      Piece* pb = game->piece(j);
      const auto ca = game->cells_at(*pa, pa->group->x, pa->group->y);
      const auto cb = game->cells_at(*pb, pb->group->x, pb->group->y);
      bool fits = true;
      for (const auto& c : cb) {
        const Cell to{c.r + ca[0].r - cb[0].r, c.c + ca[0].c - cb[0].c};
        const bool own = std::find(ca.begin(), ca.end(), to) != ca.end();
        if (!game->occupancy.on_board(to) || (!own && !game->occupancy.free(to))) fits = false;
        if (game->occupancy.on_board(to) && game->outline[(to.r - 1) * game->geo.C + (to.c - 1)]) fits = false;
      }
      if (fits) {
        a = pa;
        b = pb;
      }
    }
  ASSERT_TRUE(a && b) << "no pair of pieces for two fingers";
  double ax, ay, bx, by;
  grip(*a, ax, ay);
  grip(*b, bx, by);
  h->touch(0, engine::TouchPhase::began, ax, ay);  // A up
  h->frame();
  h->touch(1, engine::TouchPhase::began, bx, by);  // B up, and down on A's place
  h->frame();
  h->touch(1, engine::TouchPhase::moved, ax, ay);
  h->frame();
  h->touch(1, engine::TouchPhase::ended, ax, ay);
  h->advance(200);
  ASSERT_FALSE(game->occupancy.free(game->cells_at(*b, b->group->x, b->group->y)[0]));
  // A let go on its own old place, now B's: neither there nor back, but on free cells.
  h->touch(0, engine::TouchPhase::moved, ax, ay);
  h->frame();
  h->touch(0, engine::TouchPhase::ended, ax, ay);
  h->advance(200);
  EXPECT_TRUE(occupancy_matches());
  double nx, ny;
  grip(*a, nx, ny);
  EXPECT_FALSE(std::abs(nx - ax) < 0.01 && std::abs(ny - ay) < 0.01) << "A is not stacked on B";
  for (const auto& c : game->cells_at(*a, a->group->x, a->group->y)) {
    EXPECT_TRUE(game->occupancy.on_board(c));
    EXPECT_EQ(game->outline[(c.r - 1) * game->geo.C + (c.c - 1)], 0) << "off the outline";
    EXPECT_EQ(game->occupancy.count(c), 1) << "on nobody else";
  }
}

TEST_F(BlockPuzzle, PiecesOnTheirSolvedPlacesSolveAndPayWithTheBonus) {
  play(5);
  for (int k = 1; k <= 5; ++k) drag_to_solved(*game->piece(k));
  EXPECT_EQ(game->finished, 1);
  EXPECT_EQ(game->total_score, 100);
  h->advance(900);
  EXPECT_EQ(game->total_score, 130) << "the bonus, 800 ms later";
  h->advance(2500);
  EXPECT_TRUE(game->dialog_open());
  EXPECT_TRUE(dialog_item("button_next"));
  tap(dialog_item("button_next"), 400);
  EXPECT_EQ(game->level_number, 2);
  EXPECT_EQ(ui->level, 2);
}

TEST_F(BlockPuzzle, TheSameRectangleOneRowLowerSolvesToo) {
  play(5);
  for (int k = 1; k <= 5; ++k) drag_to_solved(*game->piece(k), 1, 0);
  EXPECT_EQ(game->finished, 1);
  // The shine sweeps over the rectangle where it lies: its mask sits on the rectangle's centre.
  auto band = std::dynamic_pointer_cast<engine::display::Group>(game->items["shine"]);
  ASSERT_TRUE(band && band->mask);
  const auto& g = game->geo;
  EXPECT_DOUBLE_EQ(band->mask->x, g.x0 + (g.L + 1) * g.s + (g.w - 1) * g.s / 2);
  EXPECT_DOUBLE_EQ(band->mask->y, g.y0 + (g.r0 + 2) * g.s + (g.h - 1) * g.s / 2);
  EXPECT_DOUBLE_EQ(band->mask->x_scale * 108, g.w * g.s) << "the mask covers the rectangle";
  auto glow = band->find("grid_glow");
  ASSERT_TRUE(glow);
  const double from = g.x0 + (g.L + 1) * g.s - 197;  // 197 left of the first cell's centre
  h->advance(2100);
  EXPECT_NEAR(glow->x, from + 1000, 1e-6) << "it slid 1000 to the right";
  EXPECT_EQ(game->items.count("shine"), 0u) << "gone after its sweep";
}

TEST_F(BlockPuzzle, OneHintALevelNotWhilePausedAndNoBonusAfterIt) {
  open();
  EXPECT_FALSE(game->use_hint()) << "before play";
  tap(dialog_item("zone_1"), 50);
  tap(dialog_item("button_play"), 100);
  EXPECT_FALSE(game->use_hint()) << "before the board is ready";
  h->advance(1200);
  game->pause_callback();
  EXPECT_FALSE(game->use_hint()) << "while paused";
  game->pause_callback();
  EXPECT_TRUE(game->use_hint());
  h->advance(300);
  EXPECT_FALSE(game->use_hint()) << "a second hint in the level";
  EXPECT_TRUE(game->find("ghost"));
  for (int k = 1; k <= 5; ++k) drag_to_solved(*game->piece(k));
  h->advance(1000);
  EXPECT_EQ(game->total_score, 100);
}

TEST_F(BlockPuzzle, InterstitialsComeAfterEverySecondSolvedLevel) {
  ads->loaded.push_back("minigame_level_done_interstitial");
  play(5);
  std::vector<int> asked;
  for (int level = 1; level <= 6; ++level) {
    for (int k = 1; k <= 5; ++k) drag_to_solved(*game->piece(k));
    ASSERT_EQ(game->finished, level) << "ready " << game->ready << " level " << game->level_number << " dialog "
                                     << game->dialog_open() << " paused " << game->paused;
    h->advance(3400);
    ASSERT_TRUE(game->dialog_open()) << level;
    auto next = dialog_item("button_next");
    if (!next->is_visible) {
      asked.push_back(level);
      scene()->onBackButtonPressed();  // swallowed while the ad is pending
      h->advance(300);
      EXPECT_FALSE(game->game_over);
    }
    h->advance(2100);
    ASSERT_TRUE(next->is_visible) << "the buttons come back";
    if (level == 6) {
      // Ending right after the dialog's interstitial: the frame shows none of its own.
      tap(dialog_item("button_game_over"), 500);
      EXPECT_TRUE(game->game_over);
      EXPECT_TRUE(ui->interstitial_just_shown);
      break;
    }
    tap(next, 150.0 * 5 + 700);
  }
  EXPECT_EQ(asked, (std::vector<int>{2, 4, 6}));
  EXPECT_EQ(std::count(ads->requests.begin(), ads->requests.end(), "minigame_level_done_interstitial"), 3);
}

TEST_F(BlockPuzzle, TheBackKeyIsHomeOnTheSetUpAndTheLeftButtonAfterALevel) {
  play(5);
  for (int k = 1; k <= 5; ++k) drag_to_solved(*game->piece(k));
  h->advance(3400);
  ASSERT_TRUE(game->dialog_open());
  scene()->onApplicationEvent("suspend");
  EXPECT_FALSE(game->paused) << "no pause under a dialog";
  scene()->onBackButtonPressed();
  h->advance(500);
  EXPECT_TRUE(game->game_over);
  EXPECT_EQ(ui->current_state, "game_over");
  // Leaving sends the solved levels.
  scenes->goto_scene("home_kitchen");
  h->advance(300);
  EXPECT_EQ(std::count(gn->achievements.begin(), gn->achievements.end(),
                       std::pair<std::string, double>{"achievement_smart_dog", 1}),
            1);
  // On the set-up dialog it leads to the menu.
  open();
  scene()->onBackButtonPressed();
  h->advance(600);
  EXPECT_EQ(scenes->current_name(), "minigame_choose_menu");
}

}  // namespace
}  // namespace game::minigame_block_puzzle
