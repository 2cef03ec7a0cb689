// The climber: the wall screens as they are built, the tap and its outcomes, the time bar and
// stopwatches, levels, death and the continue, and the best and last record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/skeleton/skeleton_data.hpp"
#include "game/app/window_shapes_support.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/utils.hpp"
#include "game/minigames/climber/climber.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/test_support.hpp"

namespace game::minigame_climber {
namespace {

using minigame_lib_ui::testing::FrameTest;

// Each key is erased from a fresh copy of the valid document, so the error can only come from that
// one missing key. Parsing with `false` as the last argument turns unreadable JSON into a
// discarded value instead of an exception, which then shows up as a failed `t.ok()`.
TEST(ClimberTables, TheShippedTableLoadsAndAFaultNamesItsFile) {
  std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/data/minigames/minigame_climber.json");
  const Json doc = Json::parse(f, nullptr, false);
  const Tables t = read_tables(doc);
  ASSERT_TRUE(t.ok()) << t.error;
  ASSERT_EQ(t.difficulty.size(), 7u);
  EXPECT_EQ(t.difficulty[6].clock_offset, 12);
  EXPECT_EQ(t.difficulty[6].broken_delay, 0);
  EXPECT_EQ(t.sky_colours[3][2], 255);
  for (const char* key : {"difficulty", "sky_colours", "glow_tints", "particles"}) {
    Json bad = doc;
    bad.erase(key);
    EXPECT_NE(read_tables(bad).error.find("minigame_climber.json"), std::string::npos) << key;
  }
}

class ClimberFigure : public FrameTest {};

TEST_F(ClimberFigure, AFigureWithoutItsSkeletonStillEndsItsClipsOnTheNextStep) {
  // The climber waits for a fall's clip to end; with nothing to draw the game must go on.
  auto figure = std::make_shared<minigame_figure::MinigameFigure>(minigame_figure::Options{});
  std::vector<int> ended;
  figure->on_complete = [&](int track, int) { ended.push_back(track); };
  figure->play(0, "timber_fail", false);
  EXPECT_TRUE(ended.empty());
  // Completion is reported from step(), not from inside play(), so a caller can finish setting up
  // its state before the callback runs. A step of 0 ms is already enough, and the later step of 16
  // ms must not report the same clip again.
  figure->step(0);
  EXPECT_EQ(ended, std::vector<int>{0});
  figure->step(16);
  EXPECT_EQ(ended.size(), 1u);
}

TEST(ClimberTexts, EveryLanguageHasTheArcadeTexts) {
  namespace fs = std::filesystem;
  int tables = 0;
  for (const auto& e : fs::directory_iterator(fs::path(TOLVY_SOURCE_DIR) / "assets/languages")) {
    const std::string file = e.path().filename().string();
    if (file.rfind("language_", 0) != 0) continue;
    ++tables;
    std::ifstream f(e.path());
    const Json lang = Json::parse(f, nullptr, false);
    for (const char* key : {"mng_great", "mng_new_round_in", "mng_time_add", "mng_best_go", "mng_last_go", "mng_new_record", "mng_last_score"}) {
      // A file that does not parse is not an object, so each key falls back to an empty value and
      // fails with the file's name, instead of throwing out of the loop.
      const Json entry = lang.is_object() ? lang.value(key, Json()) : Json();
      EXPECT_TRUE(entry.is_object() && entry.value("text", Json()).is_string() && !entry["text"].get<std::string>().empty())
          << file << ": " << key;
    }
  }
  // Without this count a wrong folder or prefix would match no file and the test would pass having
  // checked nothing.
  EXPECT_GE(tables, 7);
}

TEST(ClimberGoat, TheSkeletonLoopsAllWithItsBlowAndEveryPartIsDrawn) {
  namespace fs = std::filesystem;
  const fs::path root(TOLVY_SOURCE_DIR);
  std::ifstream f(root / "assets/images/minigames/minigame_climber/spine_goat/goat_skeleton.json");
  const Json doc = Json::parse(f, nullptr, false);
  EXPECT_EQ(doc["skeleton"].value("spine", "").rfind("2.1", 0), 0u);
  auto data = engine::skeleton::SkeletonData::read(doc, 0.25);
  ASSERT_TRUE(data);
  auto all = data->find_animation("all");
  ASSERT_TRUE(all);
  EXPECT_GT(all->duration, 0);
  ASSERT_EQ(all->events.size(), 1u);
  EXPECT_EQ(all->events[0].name, "goat_blow");
  ASSERT_TRUE(data->default_skin());
  EXPECT_GE(data->default_skin()->size(), 5u);
  // The skin's entry names double as file names, so a part renamed in the skeleton but not in the
  // art folder fails here.
  for (const auto& e : data->default_skin()->entries())
    EXPECT_TRUE(fs::exists(root / "assets/art/images/minigames/minigame_climber/spine_goat" / (e.name + ".svg"))) << e.name;
}

class Climber : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    register_scene(*scenes);
  }
  // The order matters: leave() still needs the scene manager and the harness, and the fixture's
  // own pointer to the game goes before the base class takes those down.
  void TearDown() override {
    leave();
    game.reset();
    FrameTest::TearDown();
  }
  // The record is stored before the scene is entered, because the game works from the values read
  // at its start. The ASSERTs here end only this helper, so a test that needs the game goes on to
  // its own checks after a failure.
  void play(minigame_record::Record stored = {}) {
    utils::saveTable(Json{{"best", stored.best}, {"last", stored.last}}, "climber_stats");
    ui = enter("minigame_climber");
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
    ASSERT_TRUE(s);
    game = std::dynamic_pointer_cast<MinigameClimber>(s->game().object);
    ASSERT_TRUE(game);
  }
  // Does nothing once another scene is current, so a test may leave by itself and TearDown can
  // call it again. The record is written on the way out, which is why tests read it after this
  // call.
  void leave() {
    if (scenes && scenes->current_name() == "minigame_climber") {
      scenes->goto_scene("home_kitchen");
      h->advance(300);
    }
  }
  // The side of the row the next tap aims at.
  std::string next_side() {
    // The row after row 12 is row 1 of the next screen: from screen 1, row 12 the aim is screen 2,
    // row 1. That screen may not be built yet, so it is added before the row is looked up.
    int tree = game->current_tree, branch = game->current_branch + 1;
    if (branch > 12) {
      branch = 1;
      ++tree;
    }
    while (tree > game->screen_count) game->add_new_bg_screen();
    return game->row_of(tree, branch)->side;
  }
  // 80 and 400 lie on either side of the middle line at 240. A frame runs after each phase, so the
  // press and the release are handled one after the other.
  void tap_side(const std::string& side) {
    h->touch(0, engine::TouchPhase::began, side == "right" ? 400 : 80, 200);
    h->frame();
    h->touch(0, engine::TouchPhase::ended, side == "right" ? 400 : 80, 200);
    h->frame();
  }
  // The side is asked for again before each tap because a landed step moves `current_branch`.
  // `gap` is the game time in milliseconds after each tap; with 0 only the tap's own two frames
  // pass.
  void climb(int steps, double gap = 0) {
    for (int i = 0; i < steps; ++i) {
      tap_side(next_side());
      if (gap > 0) h->advance(gap);
    }
  }
  void miss() { tap_side(next_side() == "left" ? "right" : "left"); }
  std::shared_ptr<MinigameClimber> game;
};

TEST_F(Climber, TheFirstScreensRows) {
  play();
  auto s = game->screen(1);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->rows[1].side, "left");
  int first_clock = 0;
  for (int i = 1; i <= 12; ++i) {
    EXPECT_FALSE(s->rows[static_cast<std::size_t>(i)].goat_shelf) << i;
    EXPECT_FALSE(s->rows[static_cast<std::size_t>(i)].broken) << i;
    if (!first_clock && s->rows[static_cast<std::size_t>(i)].clock) first_clock = i;
  }
  // The gap rule is `clock_offset` + 1 rows, so with an offset of 6 the first six rows stay bare
  // and the seventh carries the stopwatch.
  EXPECT_EQ(first_clock, 7);
  EXPECT_FALSE(s->items.count("best_line")) << "no marker in a first game";
  EXPECT_DOUBLE_EQ(game->character->y, game->rest_y);
  EXPECT_DOUBLE_EQ(game->character->x, 240 - 60);
}

TEST_F(Climber, ScreensBuiltAtEachLevelKeepTheirRules) {
  play();
  // Build far ahead at every level: goats never two screens running and never above row 9,
  // the row after a goat on its branch's side, broken branches at least `broken_delay` + 1
  // apart, stopwatches every `clock_offset` + 1 rows across screens.
  int since_clock = game->clock_count;
  bool goat_before = false;
  for (int level = 1; level <= 7; ++level) {
    // The level is set by hand, so its definition has to be set with it: levels count from 1 and
    // the table from 0, and level 7 reads entry 6.
    game->current_level = level;
    game->current_level_def = tables().difficulty[static_cast<std::size_t>(level - 1)];
    const auto& d = game->current_level_def;
    for (int k = 0; k < 6; ++k) {
      game->add_new_bg_screen();
      auto s = game->screen(game->screen_count);
      // -100 lets the first broken branch of a screen pass whatever the delay. It starts again on
      // each screen, so spacing is measured within a screen only; with a delay of 3, rows 2 and 6
      // pass and rows 2 and 5 fail.
      int last_broken = -100;
      bool goat_here = false;
      for (int i = 1; i <= 12; ++i) {
        const Row& r = s->rows[static_cast<std::size_t>(i)];
        ++since_clock;
        if (r.clock) {
          // `since_clock` begins at the game's own count and is carried across screens and levels,
          // so a gap that starts on one screen and ends on the next is measured whole.
          EXPECT_EQ(since_clock, d.clock_offset + 1) << "level " << level;
          since_clock = 0;
        }
        if (r.broken) {
          EXPECT_GE(i - last_broken, d.broken_delay + 1) << "level " << level;
          last_broken = i;
        }
        if (r.goat_shelf) {
          goat_here = true;
          EXPECT_LE(i, 9);
          // The sign of the shelf's `x_scale` tells its side, negative for left. The goat has to
          // stand opposite the branch, or the row would have no free place to land.
          EXPECT_NE(r.side, std::string(r.goat_shelf->x_scale < 0 ? "left" : "right"));
          EXPECT_EQ(s->rows[static_cast<std::size_t>(i + 1)].side, r.side);
        }
      }
      EXPECT_FALSE(goat_here && goat_before) << "two goat screens running";
      goat_before = goat_here;
      if (level == 1) { EXPECT_FALSE(goat_here); }
    }
  }
  // From screen 12 on the sky band is plain.
  auto sky = std::dynamic_pointer_cast<engine::display::Rect>(game->screen(12)->items["bg_gradient"]);
  ASSERT_TRUE(sky);
  EXPECT_FALSE(sky->gradient);
  auto sky11 = std::dynamic_pointer_cast<engine::display::Rect>(game->screen(11)->items["bg_gradient"]);
  EXPECT_TRUE(sky11->gradient);
}

TEST_F(Climber, RecordMarkersSitOnTheRowOfTheStoredScore) {
  struct Case {
    double best, last;
    int best_screen;
    int best_row;
  };
  // The pet starts on row 1 with no points, so a score belongs to the row one higher: 11 points is
  // row 12 of screen 1, and 12 points is row 13, which is row 1 of screen 2.
  for (const Case& c : {Case{11, 3, 1, 12}, Case{12, 12, 2, 1}}) {
    play({c.best, c.last});
    for (int i = 0; i < 2; ++i) game->add_new_bg_screen();
    auto s = game->screen(c.best_screen);
    ASSERT_TRUE(s->items.count("best_line")) << c.best;
    EXPECT_TRUE(s->items.count("best_text"));
    const auto line = s->items["best_line"]->content_bounds();
    double rx = 0, ry = 0;
    s->local_to_content(0, s->rows[static_cast<std::size_t>(c.best_row)].y, rx, ry);
    EXPECT_NEAR((line.y_min + line.y_max) / 2, ry - 11, 0.01) << c.best;
    // Equal records share a row, and the last line is then set 2 units below the best line so that
    // both can be seen.
    if (c.best == c.last) {
      const auto l = s->items["last_line"]->content_bounds();
      EXPECT_NEAR((l.y_min + l.y_max) / 2 - (line.y_min + line.y_max) / 2, 2, 0.01);
    }
    leave();
  }
}

// A record label scrolling down from above shows only once it is clear of the frame's top bar,
// where the pills and the pause button would cover it.
TEST_F(Climber, RecordLabelsShowOnlyBelowTheTopBar) {
  // Scores 16 and 14 put the markers on rows 5 and 3 of screen 2, far enough up to come in from
  // above during the 14 steps.
  play({16, 14});
  const double bar_bottom = ui->pause_button->content_bounds().y_max;
  bool hidden_on_screen = false, shown = false;
  for (int step = 0; step < 14; ++step) {
    climb(1, 320);
    for (int n = game->last_removed; n <= game->screen_count; ++n) {
      auto s = game->screen(n);
      for (const char* name : {"best_text", "last_text"}) {
        if (!s || !s->items.count(name)) continue;
        const auto& label = *s->items[name];
        double cx = 0, cy = 0;
        // The label's upper edge, half its height above its centre, is what has to clear the bar,
        // so that edge is turned into content coordinates.
        label.parent()->local_to_content(label.x, label.y - label.height() / 2, cx, cy);
        EXPECT_EQ(label.is_visible, cy >= bar_bottom) << name << " at " << cy << " after " << step + 1;
        // Notes that a label was hidden while part of it was already inside the view. Without this
        // the test could pass with labels that were hidden only because they were still off
        // screen.
        hidden_on_screen = hidden_on_screen || (!label.is_visible && cy + label.height() > 0);
        shown = shown || label.is_visible;
      }
    }
  }
  EXPECT_TRUE(hidden_on_screen) << "a label passed under the bar";
  EXPECT_TRUE(shown);
}

TEST_F(Climber, ASuccessScoresAndStartsTheBarAndAMissEndsTheLife) {
  play({40, 12});
  climb(1);
  EXPECT_EQ(game->score, 1);
  EXPECT_TRUE(ui->has_current_time);
  EXPECT_EQ(game->animation_state, "jump_start");
  climb(11, 30);
  // A score equal to the last record is not better than it, so at 12 there is no message; the next
  // step brings it.
  EXPECT_EQ(game->score, 12);
  EXPECT_FALSE(game->find("better_than_last"));
  climb(1, 30);
  EXPECT_TRUE(game->find("better_than_last")) << "shown at 13 for a last of 12";
  EXPECT_FALSE(game->find("new_record"));
  miss();
  EXPECT_FALSE(game->can_touch);
  EXPECT_EQ(game->animation_state, "jump_fail");
  const double left = ui->current_time;
  h->advance(400);
  EXPECT_EQ(ui->current_time, left) << "a miss stops the bar";
  h->advance(1600);  // the fail clip ends, then 300 ms
  EXPECT_TRUE(game->dead);
  EXPECT_TRUE(game->paused);
  miss();  // taps do nothing now
  EXPECT_EQ(game->score, 13);
  EXPECT_NE(ui->current_state, "game");
  // Leaving writes the record: last is the score reached, best stays.
  leave();
  auto r = minigame_record::read("climber_stats");
  EXPECT_EQ(r.best, 40);
  EXPECT_EQ(r.last, 13);
}

TEST_F(Climber, AContinueFinishesTheFailedStepButRaisesNoLevel) {
  set_diamonds(5);
  play();
  miss();  // the very first tap misses: the bar has not started
  EXPECT_FALSE(ui->has_current_time && ui->current_time > 0);
  h->advance(2000);
  ASSERT_EQ(ui->current_state, "continue");
  ui->use_cnt_diamonds();
  h->frame();
  EXPECT_EQ(game->score, 1) << "the missed step counts as the first point";
  EXPECT_TRUE(game->can_touch);
  EXPECT_FALSE(game->paused);
  EXPECT_NEAR(ui->current_time, 10, 0.1);
  climb(24, 20);
  EXPECT_EQ(game->score, 25);
  // A second miss at 25 and a continue that finishes 25 to 26: no level comes with it.
  miss();
  h->advance(2000);
  ASSERT_EQ(ui->current_state, "continue");
  ui->use_cnt_diamonds();
  h->frame();
  EXPECT_EQ(game->score, 26);
  EXPECT_EQ(game->current_level, 1);
  // From 26, 25 more steps reach 51, where the level rises to 2. Had the continued step counted
  // for a level, this would be level 3.
  climb(25, 20);
  EXPECT_EQ(game->current_level, 2) << "at 50 to 51";
}

TEST_F(Climber, LevelsRiseEvery25StepsUpTo7) {
  play();
  std::vector<int> rises;
  for (int step = 0; step < 180; ++step) {
    const int before = game->current_level;
    climb(1, 5);
    if (game->current_level != before) rises.push_back(game->score);
    // The bar is refilled after every step, so 180 steps cannot end in a time out.
    ui->set_progress_bar(10);
  }
  // Each rise comes on the step after a multiple of 25. The run also passes 176, where an eighth
  // level would come, so the cap at 7 is tested as well.
  EXPECT_EQ(rises, (std::vector<int>{26, 51, 76, 101, 126, 151}));
  EXPECT_EQ(game->current_level, 7);
  // Screens are only kept near the pet.
  EXPECT_LE(game->screen_count - game->last_removed, 4);
}

TEST_F(Climber, ATallerAreaAddsAndRemovesScreensLater) {
  // The step at which screen 3 is first built and screen 1 first removed.
  auto steps = [this](int w, int hp) {
    // The window is sized before play(), since the wall is laid out when the game is made, and is
    // put back after leaving so the next run starts from the usual shape.
    h->rt().screen().window_width = w;
    h->rt().screen().window_height = hp;
    play();
    int added = 0, removed = 0;
    for (int step = 1; step <= 40 && !(added && removed); ++step) {
      climb(1, 300);  // the scroll of each step done before the next tap
      ui->set_progress_bar(10);
      if (!added && game->screen_count >= 3) added = step;
      if (!removed && game->last_removed > 1) removed = step;
    }
    leave();
    h->rt().screen().window_width = 480;
    h->rt().screen().window_height = 320;
    return std::pair{added, removed};
  };
  const auto low = steps(480, 320), tall = steps(1024, 768);  // 320 and 360 units high
  ASSERT_GT(low.first, 0);
  ASSERT_GT(low.second, 0);
  EXPECT_GT(tall.first, low.first);
  EXPECT_GT(tall.second, low.second);
}

TEST_F(Climber, RemovingAScreenTakesBackOnlyAGoatStillStandingOnIt) {
  for (const bool on_removed : {true, false}) {
    SCOPED_TRACE(on_removed ? "goat on the old screen" : "goat moved on");
    play();
    for (int k = 0; k < 3; ++k) game->add_new_bg_screen();
    auto goat = game->goat;
    ASSERT_TRUE(goat);
    const int old_screen = game->last_removed;
    game->goat_index = on_removed ? old_screen : game->screen_count;
    // The goat is placed by hand, on the oldest screen or on the newest, so the result does not
    // hang on where the random build put it.
    auto front = game->screen(game->goat_index)->layers["front"];
    front->insert(goat);
    goat->is_visible = true;
    for (int step = 0; step < 40 && game->last_removed == old_screen; ++step) {
      climb(1, 5);
      ui->set_progress_bar(10);
    }
    ASSERT_GT(game->last_removed, old_screen);
    // A goat taken back is hidden and returns to the game's own back layer, so it outlives the
    // removed screen. One that stands on a newer screen must be left alone.
    EXPECT_EQ(goat->is_visible, !on_removed);
    EXPECT_EQ(goat->parent() == game->layers["back"].get(), on_removed);
    leave();
  }
}

TEST_F(Climber, AStopwatchFillsTheBarToItsTop) {
  play();
  climb(1);
  ASSERT_TRUE(ui->has_current_time);
  h->advance(1000);
  EXPECT_NEAR(ui->current_time, 9, 0.05);
  // The first step led to row 2, so five more reach row 7.
  climb(5, 10);  // onto row 7, where the first stopwatch hangs
  EXPECT_NEAR(ui->current_time, 10, 0.05) << "9 s left and 2 more fill to 10, not 11";
  h->advance(300);
  EXPECT_FALSE(game->screen(1)->rows[7].clock->items["watch"]->is_visible);
}

TEST_F(Climber, ATimeOutEndsTheLifeAndItsContinueAddsNoPoint) {
  set_diamonds(5);
  play();
  climb(3);
  h->advance(10100);
  EXPECT_EQ(ui->current_state, "timer_end");
  EXPECT_FALSE(game->can_touch) << "no tap climbs once the time ran out";
  const int score = game->score;
  climb(1);
  EXPECT_EQ(game->score, score);
  h->advance(400);
  ASSERT_EQ(ui->current_state, "continue");
  // The bar ran out between steps, so no jump is left to finish: the continue must change neither
  // the score nor the pet's side.
  const double x = game->character->x;
  ui->use_cnt_diamonds();
  h->frame();
  EXPECT_EQ(game->score, score);
  EXPECT_EQ(game->character->x, x);
  EXPECT_TRUE(game->can_touch);
  climb(1);
  EXPECT_EQ(game->score, score + 1);
}

TEST_F(Climber, AFallPausedAndResumedDiesAfterItsClip) {
  play();
  climb(2);
  miss();
  auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
  ASSERT_TRUE(s);
  s->onApplicationEvent("suspend");
  EXPECT_TRUE(game->paused);
  // Two seconds would outlast the clip and the delay after it, so a pet still alive here shows
  // that the pause holds the clip as well.
  h->advance(2000);
  EXPECT_FALSE(game->dead);
  ui->on_back_button();  // resume
  EXPECT_FALSE(game->paused);
  h->advance(600);
  EXPECT_FALSE(game->dead) << "the clip goes on from where the pause stopped it";
  h->advance(1200);
  EXPECT_TRUE(game->dead);
}

TEST_F(Climber, GoatsThrowThePetAndCountWhateverTheOutcome) {
  play();
  // A goat on the pet's own row: a wrong tap meets it though the next row's other side is empty.
  auto s = game->screen(1);
  Row& here = s->rows[1];
  // A plain rectangle will do as the goat's shelf: the row counts as having a goat once the
  // pointer is set.
  here.goat_shelf = std::make_shared<engine::display::Rect>(10, 10);
  Row& next = s->rows[2];
  const std::string wrong = next.side == "left" ? "right" : "left";
  tap_side(wrong);
  EXPECT_EQ(game->goats_met, 0) << "the goat stands on the row left, not the one aimed at";
  h->advance(300);
  EXPECT_EQ(game->clips_played.back(), "timber_idle1");
  EXPECT_EQ(game->animation_state, "jump_fail");
  EXPECT_NE(std::find(game->sounds_played.begin(), game->sounds_played.end(), "climb_hit"), game->sounds_played.end());
  leave();
  // A goat on the row aimed at counts once, landed on or not.
  play();
  auto s2 = game->screen(1);
  s2->rows[2].goat_shelf = std::make_shared<engine::display::Rect>(10, 10);
  s2->rows[3].goat_shelf = std::make_shared<engine::display::Rect>(10, 10);
  // The hop lands on row 2 and meets its goat, then the miss aims at row 3 and meets the second
  // one, so both outcomes add one.
  climb(1);
  EXPECT_EQ(game->goats_met, 1);
  miss();
  EXPECT_EQ(game->goats_met, 2);
}

}  // namespace
}  // namespace game::minigame_climber
