// Piano tiles: the rows at build, which touches are judged, the points by speed, the time bar
// and its stopwatches, the notices and markers of the stored record, the notes, the end with
// its continue, the pause, and the sheets that the game's drawings must match.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>

#include "game/core/sprite_sheets_def.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/minigames/piano_tiles/piano_tiles.hpp"
#include "game/minigames/frame/record.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/test_support.hpp"
#include "game/sound/sounds.hpp"
#include "game/interface/home_lib_interface_spend_guard.hpp"

namespace game::minigame_piano_tiles {
namespace {

using minigame_lib_ui::testing::FrameTest;

// Each test enters the real scene, takes its game object and plays by touch. play() runs enter()
// and then take(), so `game` and `ui` refer to the scene shown at that moment and go stale once
// the scene changes. Steps and traps go in through poke(), which also moves the clock on.
class Piano : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    register_scene(*scenes);
  }
  void TearDown() override {
    // The scene is left first, while the base fixture still runs; then the test's own reference to
    // the game is dropped, before FrameTest takes down what the game stands on.
    leave();
    game.reset();
    FrameTest::TearDown();
  }
  // Does nothing unless the piano scene is showing, so TearDown can call it after a test that has
  // already left. Leaving is also what writes the record, so a test reads the stored table after
  // this call.
  void leave() {
    if (scenes && scenes->current_name() == "minigame_piano_tiles") {
      scenes->goto_scene("home_kitchen");
      h->advance(300);
    }
  }
  // Call this before play(): the game reads the record as it is built, and the markers of the
  // first rows depend on it.
  void store(double best, double last) { utils::saveTable(Json{{"best", best}, {"last", last}}, "piano_tiles_stats"); }
  void play() {
    enter("minigame_piano_tiles");
    take();
  }
  // The game of the scene shown now.
  void take() {
    // A failed ASSERT returns from this helper alone, and the test that called it runs on. Call
    // take() again after a restart, or `game` still holds the old object.
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
    ASSERT_TRUE(s);
    ui = s->ui();
    game = std::dynamic_pointer_cast<MinigamePianoTiles>(s->game().object);
    ASSERT_TRUE(game);
  }
  // A finger down on a content point for one frame, then up for one.
  void poke(double x, double y) {
    // Both frames count as play time: a poke costs two frames, which matters where a test measures
    // the gap between steps.
    h->touch(0, engine::TouchPhase::began, x, y);
    h->frame();
    h->touch(0, engine::TouchPhase::ended, x, y);
    h->frame();
  }
  // Aims at the middle of the node's bounds on screen, so it follows the scroll; dy moves the
  // point down, or up when negative.
  void poke(const engine::display::Node& n, double dy = 0) {
    const auto b = n.content_bounds();
    poke((b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2 + dy);
  }
  // The next row's stone, through its touch area.
  void step() { poke(*game->next_row().touch_area); }
  // A row counted upward from the next one (0: the next row).
  RiverRow& ahead(int n) const {
    // The rows form a ring and slots count from 1, so the last stepped slot is also the index of
    // the row after it. With 11 rows and slot 11 stepped last, n = 0 gives 11 % 11 = 0, the first
    // row again.
    const auto& rows = game->rows;
    return *rows[static_cast<std::size_t>(game->last_stepped_slot + n) % rows.size()];
  }
  // A lane of the row that holds no stone.
  int trap_lane(const RiverRow& row) const { return row.stone_lane == 1 ? 2 : 1; }
  // Counts from the start of this game, so a test that wants one touch's sounds compares the count
  // before and after it.
  int heard(const std::string& prefix) const {
    int n = 0;
    // rfind with position 0 matches at the start of the name or not at all, so "piano_0" takes in
    // the numbered notes but not "piano_stone".
    for (const auto& s : game->sounds_played) n += s.rfind(prefix, 0) == 0;
    return n;
  }
  // A notice that is missing, null or hidden counts as not shown.
  bool notice(const std::string& key) const {
    auto it = game->items.find(key);
    return it != game->items.end() && it->second && it->second->is_visible;
  }

  MinigamePianoTilesPtr game;
};

TEST_F(Piano, RowsFillTheRiverFromTheTopOfTheScreenUpward) {
  struct Case {
    int window_height;
    std::size_t rows;
  };
  for (const Case& c : {Case{320, 11}, Case{360, 10}}) {
    // Set before play(), since the number of rows is settled when the scene is built.
    h->rt().screen().window_height = c.window_height;
    play();
    const auto b = minigame_scene::screen_bounds();
    ASSERT_EQ(game->rows.size(), c.rows) << c.window_height;
    for (std::size_t i = 0; i < c.rows; ++i) {
      EXPECT_EQ(game->rows[i]->slot, static_cast<int>(i + 1));
      // Rows go up from 140 above the bottom edge in strides of 80: the first lies at bottom -
      // 140, the second at bottom - 220.
      EXPECT_DOUBLE_EQ(game->rows[i]->y, b.bottom - 140 - 80.0 * static_cast<double>(i));
    }
    EXPECT_EQ(game->top_row, game->rows.back());
    // The lower rows lie in front; the bar stands full and still until the first step.
    auto* layer = game->rows[0]->parent();
    EXPECT_GT(layer->index_of(game->rows[0].get()), layer->index_of(game->rows[1].get()));
    EXPECT_DOUBLE_EQ(ui->current_time, 15);
    h->advance(3000);
    EXPECT_DOUBLE_EQ(ui->current_time, 15) << "waiting before the first step costs nothing";
    leave();
  }
}

TEST_F(Piano, StepsScoreBySpeedAndScrollTheRiver) {
  // The samples fit 15 points less one for every 50 ms, in whole points and never under 5: 100 ms
  // gives 15 - 2 = 13, 250 ms gives 10, and 499 ms is already down to 5.
  for (const auto& [gap, points] : std::vector<std::pair<double, int>>{{0, 15}, {100, 13}, {250, 10}, {499, 5}, {500, 5}, {4000, 5}})
    EXPECT_EQ(step_points(gap), points) << gap;
  play();
  const double y0 = game->rows[0]->y;
  step();
  EXPECT_EQ(game->steps, 1);
  EXPECT_EQ(game->score, 5) << "the first step scores 5";
  EXPECT_EQ(game->last_stepped_slot, 1);
  EXPECT_DOUBLE_EQ(ui->current_time, 15);
  // The first step's poke has used two frames since its touch began. Taking them off the wait puts
  // the second touch 100 ms after the first, which is worth 13; without this the gap would be
  // longer.
  h->advance(100 - 2 * h->rt().frame_ms());
  step();
  EXPECT_EQ(game->score, 5 + 13) << "the second step 100 ms after the first";
  h->advance(600);
  step();
  EXPECT_EQ(game->score, 5 + 13 + 5);
  h->advance(2000);
  // At most 0 rather than exactly 0, because the last frame of a scroll may carry it past the end.
  EXPECT_LE(game->pending_scroll, 0) << "the scroll runs out";
  EXPECT_GT(game->rows[0]->y, y0 + 3 * 80) << "each step scrolls a row and a little more";
  EXPECT_EQ(ui->score_pill.last_score, 23);
}

TEST_F(Piano, OnlyTheNextRowAndThePassedOnesAreJudged) {
  play();
  // A stone two rows ahead, and one row ahead, do nothing.
  for (int n : {2, 1}) {
    // ahead(0) would be the row that may be stepped on, so 2 and 1 pick rows beyond it.
    RiverRow& row = ahead(n);
    poke(*row.tiles[static_cast<std::size_t>(row.stone_lane - 1)], -30);
    EXPECT_EQ(game->steps, 0) << n;
    EXPECT_FALSE(RiverRow::stepped(row.stone())) << n;
  }
  step();
  step();
  ASSERT_EQ(game->steps, 2);
  // Lets the scroll of both steps run out before positions are compared.
  h->advance(1500);
  // A trap in a row already passed still flashes the overlay and splashes.
  RiverRow& passed = *game->rows[1];
  // y grows downward, so a larger y means that the row lies below the next one. rows[1] is slot 2,
  // the row just stepped on.
  ASSERT_GT(passed.y, game->next_row().y);
  const int lane = trap_lane(passed);
  auto& tile = *passed.tiles[static_cast<std::size_t>(lane - 1)];
  const int before = heard("piano_fail");
  poke(tile);
  EXPECT_EQ(heard("piano_fail"), before + 1);
  EXPECT_TRUE(game->splash->is_visible);
  h->advance(200);
  EXPECT_GT(game->overlay->alpha, 0.1);
  // Under the overlay the next stone cannot be reached.
  step();
  EXPECT_EQ(game->steps, 2) << "the overlay swallows touches";
  h->advance(1600);
  EXPECT_DOUBLE_EQ(game->overlay->alpha, 0);
  step();
  EXPECT_EQ(game->steps, 3) << "play goes on once the overlay has gone";
}

TEST_F(Piano, EachKindOfTrapGoesItsOwnWay) {
  play();
  // A trap does not count as a step, so this stays the next row through the four cases and the
  // same tile is used again.
  RiverRow& row = game->next_row();
  struct Case {
    int frame;
    bool crumbles;  // with the stone's sound
  };
  // One frame for each kind of trap, as rows.cpp draws them: 4 is a cracked stone, 8 and 10 are
  // the two kinds of lily, 11 is open water.
  for (const Case& c : {Case{4, true}, Case{8, false}, Case{10, false}, Case{11, false}}) {
    const int lane = trap_lane(row);
    auto& tile = *row.tiles[static_cast<std::size_t>(lane - 1)];
    // Frame and type are both set anew, because the case before left the tile showing water while
    // its type stayed as it was.
    tile.set_frame(c.frame);
    tile.props["type"] = tile_type(c.frame);
    const int stone_sounds = heard("piano_stone"), fails = heard("piano_fail");
    poke(tile, 30);
    EXPECT_EQ(heard("piano_stone"), stone_sounds + (c.crumbles ? 1 : 0)) << c.frame;
    EXPECT_EQ(heard("piano_fail"), fails + 1) << c.frame;
    h->advance(450);
    EXPECT_EQ(tile.sheet_frame(), 11) << "water in its place: frame " << c.frame;
    EXPECT_DOUBLE_EQ(tile.alpha, 1);
    EXPECT_EQ(utils::text_field(tile.props, "type"), tile_type(c.frame)) << "the tile keeps its type";
    EXPECT_EQ(game->steps, 0);
    // Waits until the overlay has gone; it would swallow the next case's touch.
    h->advance(1500);
  }
}

TEST_F(Piano, AStopwatchAddsThreeSecondsUpToAFullBar) {
  play();
  step();
  h->advance(1000);
  ASSERT_DOUBLE_EQ(ui->current_time, 14);
  // Shown by hand, since the generator puts its first stopwatch on row 11 at the earliest.
  game->next_row().stop_watch->is_visible = true;
  step();
  EXPECT_DOUBLE_EQ(ui->current_time, 15) << "14 + 3 stops at 15";
  EXPECT_EQ(heard("piano_clock"), 1);
  h->advance(5050);
  ASSERT_DOUBLE_EQ(ui->current_time, 10);
  // Now the bar has room: 10 + 3 stays under 15, so the full three seconds arrive.
  game->next_row().stop_watch->is_visible = true;
  step();
  EXPECT_DOUBLE_EQ(ui->current_time, 13);
}

TEST_F(Piano, TheNotesNeverRepeatOneAnother) {
  play();
  std::string last;
  for (int i = 0; i < 40; ++i) {
    step();
    ASSERT_EQ(game->steps, i + 1);
    // last_note is 0 until a note has played, which gives an empty name; after that the names run
    // from piano_01 to piano_09.
    const std::string note = game->last_note ? "piano_0" + std::to_string(game->last_note) : "";
    EXPECT_NE(note, last) << i;
    EXPECT_GE(game->last_note, 1);
    EXPECT_LE(game->last_note, 9);
    last = note;
    h->advance(100);
  }
  // One note for each of the 40 steps. The sound of a stopwatch met on the way has another prefix
  // and is not counted.
  EXPECT_EQ(heard("piano_0"), 40);
  // Each sound heard was read while the scene came in, not at its first play.
  const auto names = MinigamePianoTiles::sound_names();
  for (const auto& s : game->sounds_played) EXPECT_NE(std::find(names.begin(), names.end(), s), names.end()) << s;
}

TEST_F(Piano, EverySoundIsReadAsTheSceneComesIn) {
  // The sound definitions must be there before the scene comes in, as that is when the game asks
  // for its sounds.
  ASSERT_TRUE(sounds::load());
  play();
  const auto names = MinigamePianoTiles::sound_names();
  // Three sounds besides the notes. A new sound in the game has to join this list and this count.
  ASSERT_EQ(names.size(), std::size_t(3 + constants().notes));
  for (const auto& s : names) {
    EXPECT_TRUE(sounds::find_def(s)) << s;
    EXPECT_TRUE(sounds::is_loaded(s)) << s;
  }
}

TEST_F(Piano, TheStoredRecordShowsAsNoticesAndMarkers) {
  struct Case {
    double best, last;
    int record_at, last_at;  // the step that shows each notice (0: none within 25 steps)
  };
  // A notice comes on the first step past the stored number: a best of 20 shows at step 21, a last
  // of 5 at step 6. When both are 4, step 5 passes both and the record notice alone appears. Zeros
  // mean nothing is stored, so nothing shows.
  for (const Case& c : {Case{20, 5, 21, 6}, Case{0, 0, 0, 0}, Case{4, 4, 5, 0}, Case{12, 7, 13, 8}}) {
    store(c.best, c.last);
    play();
    for (std::size_t i = 0; i < game->rows.size(); ++i) {
      const auto& row = *game->rows[i];
      // Only the rows built at the start are looked at, 10 or 11 of them, so a best of 20 or 12
      // expects no marker here.
      EXPECT_EQ(static_cast<bool>(row.best_marker), static_cast<double>(i + 1) == c.best) << c.best << " row " << i + 1;
      EXPECT_EQ(static_cast<bool>(row.last_marker), static_cast<double>(i + 1) == c.last) << c.last << " row " << i + 1;
    }
    int record_seen = 0, last_seen = 0;
    // 25 steps go past the highest best in the table, and at about 250 ms each they end well
    // before the 15 seconds of the bar.
    for (int i = 1; i <= 25; ++i) {
      step();
      // Keeps the first step at which the notice is seen; later steps do not overwrite it.
      if (!record_seen && notice("new_record")) record_seen = i;
      if (!last_seen && notice("better_than_last")) last_seen = i;
      h->advance(250);
    }
    ASSERT_EQ(game->steps, 25);
    EXPECT_EQ(record_seen, c.record_at) << c.best;
    EXPECT_EQ(last_seen, c.last_at) << c.best;
    leave();
  }
}

TEST_F(Piano, ARecycledRowLosesItsOldMarkers) {
  // Best and last on the same number put both markers on the second row, so one recycling has to
  // clear both.
  store(2, 2);
  play();
  auto row = game->rows[1];
  ASSERT_TRUE(row->best_marker && row->last_marker);
  ASSERT_TRUE(row->find("best_line") && row->find("last_text"));
  // Step until the row has scrolled off the bottom and come back at the top.
  for (int i = 0; i < 8 && row->content.number == 2; ++i) {
    step();
    h->advance(400);
  }
  ASSERT_NE(row->content.number, 2);
  EXPECT_FALSE(row->best_marker || row->last_marker);
  // The drawn children must go as well as the pointers, or the old line would travel up with the
  // row.
  EXPECT_FALSE(row->find("best_line") || row->find("last_line"));
  // The same object comes back on top: rows are reused, not built again.
  EXPECT_EQ(row, game->top_row);
  EXPECT_FALSE(RiverRow::stepped(row->stone())) << "a recycled row is fresh";
  EXPECT_TRUE(row->touch_area->is_visible);
}

TEST_F(Piano, LeavingWritesTheStepsAsLastAndKeepsTheBest) {
  struct Case {
    double best, last;
    int steps;
    double best_after, last_after;
  };
  // 7 steps against a best of 10 change the last alone; 9 against 5 raise both; no steps on an
  // empty record leave it at zeros.
  for (const Case& c : {Case{10, 3, 7, 10, 7}, Case{5, 5, 9, 9, 9}, Case{0, 0, 0, 0, 0}}) {
    store(c.best, c.last);
    play();
    for (int i = 0; i < c.steps; ++i) {
      step();
      h->advance(300);
    }
    leave();
    const auto r = minigame_record::read("piano_tiles_stats");
    EXPECT_EQ(r.best, c.best_after) << c.steps;
    EXPECT_EQ(r.last, c.last_after) << c.steps;
  }
  // A record of the wrong shape counts as nothing stored.
  utils::saveTable(Json::array({1, 2}), "piano_tiles_stats");
  play();
  EXPECT_EQ(game->record, minigame_record::Record{});
}

TEST_F(Piano, ARestartBuildsAFreshGameThatSeesTheRecordJustWritten) {
  store(2, 1);
  play();
  for (int i = 0; i < 3; ++i) {
    step();
    h->advance(300);
  }
  // Holding the first game keeps it alive, so the new one cannot be given the same address and the
  // comparison of pointers means something.
  const auto first = game;
  scenes->goto_scene("minigame_level_restart");
  h->advance(600);
  ASSERT_EQ(scenes->current_name(), "minigame_piano_tiles");
  take();
  EXPECT_NE(game, first);
  // Three steps beat the stored best of 2, so both numbers become 3. The old game must write
  // before the new one reads, or this would still be 2 and 1.
  EXPECT_EQ(game->record, (minigame_record::Record{3, 3}));
  EXPECT_EQ(game->steps, 0);
  EXPECT_EQ(game->score, 0);
  EXPECT_EQ(game->rows[2]->content.number, 3);
  EXPECT_TRUE(game->rows[2]->best_marker && game->rows[2]->last_marker);
}

TEST_F(Piano, TheTimeOutEndsUnderTheCoverAndAContinueGivesSixSeconds) {
  // The continue is paid for in diamonds, so they have to be there before the offer comes.
  set_diamonds(5);
  play();
  step();
  // Runs until the state changes, for at most 200 x 100 ms = 20 seconds, which is more than the
  // full bar of 15.
  for (int i = 0; i < 200 && ui->current_state == "game"; ++i) h->advance(100);
  EXPECT_EQ(ui->current_state, "timer_end");
  EXPECT_TRUE(game->cover_on());
  const int steps = game->steps;
  step();
  EXPECT_EQ(game->steps, steps) << "the cover swallows touches";
  h->advance(1000);
  EXPECT_FALSE(game->cover_on());
  EXPECT_TRUE(game->ended_by_time);
  EXPECT_TRUE(game->paused);
  ASSERT_EQ(ui->current_state, "continue");
  ASSERT_TRUE(ui->price_pill);
  h->advance(home_lib_interface::kSpendGuardMs);  // the offer's tap guard
  press(std::static_pointer_cast<engine::display::Node>(ui->price_pill), 200);
  EXPECT_EQ(ui->current_state, "game");
  EXPECT_FALSE(game->ended_by_time);
  EXPECT_FALSE(game->paused);
  // A continue gives 6 seconds, not a full bar.
  EXPECT_DOUBLE_EQ(ui->current_time, 6);
  EXPECT_FALSE(ui->pause_disabled());
  step();
  EXPECT_EQ(game->steps, steps + 1) << "play goes on";
}

TEST_F(Piano, APauseStopsTheRiverButNotItsTiles) {
  play();
  step();
  // The same call pauses and resumes. It comes right after a step, so part of the scroll is still
  // pending and can be seen to wait.
  game->pause_callback();
  ASSERT_TRUE(game->paused);
  const double y = game->rows[0]->y, pending = game->pending_scroll;
  // The frames are listed row by row and tile by tile; the check after the resume walks in the
  // same order, so one running index is enough.
  std::vector<int> frames;
  for (auto& row : game->rows)
    for (auto& t : row->tiles) frames.push_back(t->sheet_frame());
  h->advance(2000);
  EXPECT_DOUBLE_EQ(game->rows[0]->y, y);
  EXPECT_DOUBLE_EQ(game->pending_scroll, pending);
  game->pause_callback();
  h->advance(50);
  std::size_t i = 0;
  for (auto& row : game->rows)
    for (auto& t : row->tiles) {
      EXPECT_EQ(t->sheet_frame(), frames[i++]) << "a resumed tile keeps its frame";
      EXPECT_FALSE(t->is_playing());
    }
  EXPECT_GT(game->rows[0]->y, y) << "the river moves on";
}

// The sheets' frames lie on their drawings: each drawing is as large as its sheet.
using PianoSheets = rooms::testing::RoomsTest;

TEST_F(PianoSheets, EachSheetMatchesItsDrawing) {
  struct Case {
    const char* drawing;
    const char* getter;
    int frames;
  };
  for (const Case& c : {Case{"images/minigames/minigame_piano_tiles/tiles", "getPianoTilesData", 11},
                        Case{"images/minigames/minigame_piano_tiles/splash_1", "getSplashData", 13},
                        Case{"images/minigames/minigame_surf_race/sprite_fish_flock/fish_flock_1", "getFishFlockData", 3},
                        Case{"images/minigames/minigame_surf_race/sprite_fish_flock/fish_flock_2", "getFishFlockData", 3},
                        Case{"images/interface/slider_sheet_empty", "getSliderSheetData", 5}}) {
    std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/art/" + c.drawing + ".svg");
    ASSERT_TRUE(f) << c.drawing;
    const std::string svg((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::smatch m;
    // Width has to stand before height within the svg tag. The \s in front of each keeps a name
    // that merely ends in "width", such as stroke-width, from matching.
    ASSERT_TRUE(std::regex_search(svg, m, std::regex(R"re(<svg[^>]*\swidth="([0-9.]+)"[^>]*\sheight="([0-9.]+)")re"))) << c.drawing;
    const Json sheet = sprite_sheets_def::get(c.getter);
    auto made = engine::display::ImageSheet::make("x.png", sheet);
    ASSERT_EQ(made->frame_count(), c.frames) << c.getter;
    EXPECT_EQ(sheet.value("sheetContentWidth", 0.0), std::stod(m[1])) << c.drawing;
    EXPECT_EQ(sheet.value("sheetContentHeight", 0.0), std::stod(m[2])) << c.drawing;
    // Checks the right and lower edge of each frame, so none reaches beyond the drawing.
    for (const auto& r : made->frames) {
      EXPECT_LE(r.x + r.w, std::stod(m[1])) << c.drawing;
      EXPECT_LE(r.y + r.h, std::stod(m[2])) << c.drawing;
    }
  }
  engine::display::Sprite fish(engine::display::ImageSheet::make("f.png", sprite_sheets_def::getFishFlockData()),
                               sprite_sheets_def::getFishFlockSequences());
  ASSERT_TRUE(fish.set_sequence("swim"));
  // Frame 2 comes twice, so the fish swims back through the middle instead of jumping from 3 to 1.
  EXPECT_EQ(fish.sequence()->frames, (std::vector<int>{1, 2, 3, 2}));
  EXPECT_EQ(fish.sequence()->time, 600);
}

}  // namespace
}  // namespace game::minigame_piano_tiles
