// The drawing board over the gallery, drawn on an offscreen window: its five undo steps, the
// save into the slot's next version, a write that fails, and a return from the background.
// Strokes are black pencil lines on the left of the canvas, clear of the default pictures;
// what a save wrote is read back from its file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/runtime.hpp"
#include "engine/display/assets.hpp"
#include "game/app/app_test_support.hpp"
#include "game/leisure/gallery_files.hpp"
#include "game/leisure/home_gallery.hpp"
#include "game/leisure/home_gallery_drawing.hpp"

namespace game {
namespace {

namespace files = gallery_files;
namespace hgd = home_gallery_drawing;
using Json = nlohmann::json;

class GalleryBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.start("gallery-board-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()), false, "",
                Json::object(), testing::LaunchedGame::drawn());
    testing::LaunchedGame::past_first_run();
    challenges_ = game_.harness->rt().bus().add("daily_challenge", [this](Json& e) {
      if (e.value("task", "") == "picture_painted") ++painted;
    });
    ASSERT_TRUE(game_.app->composer().goto_scene("home_gallery"));
    game_.harness->advance(1500);
  }
  void TearDown() override {
    game_.harness->rt().bus().remove(challenges_);
    game_.stop();
  }
  std::filesystem::path docs() const { return game_.docs; }
  bool has(const std::string& name) const { return std::filesystem::is_regular_file(docs() / name); }

  // Opens the board on a slot, the list and pictures as they are in the documents folder.
  hgd::Board& open(int slot) {
    auto* room = dynamic_cast<home_gallery::HomeGallery*>(game_.app->composer().get_scene("home_gallery"));
    EXPECT_TRUE(room);
    room->open_drawing(slot);
    game_.harness->advance(1000);
    auto* overlay = dynamic_cast<hgd::DrawingScene*>(game_.app->composer().get_scene("home_gallery_drawing"));
    EXPECT_TRUE(overlay && overlay->board);
    return *overlay->board;
  }
  void close() {
    game_.app->composer().hide_overlay("fade", 400);
    game_.harness->advance(1000);
  }
  // A short line across row n of the canvas's left side (rows 24 units apart from the top).
  void stroke(int n) {
    const double x = 250 - 120, y = 175 - 110 + 24 * n;
    game_.harness->drag(x, y, x + 40, y, 150);
    game_.harness->advance(100);
  }
  // Whether row n of a written picture is drawn on (dark) or bare (white); nullopt when the
  // file cannot be read.
  std::optional<bool> row_drawn(const std::string& file, int n) const {
    const auto px = engine::display::load_pixels((docs() / file).string());
    if (px.empty()) return std::nullopt;
    const int x = int((15 + 20) / 270.0 * px.w), y = int((25 + 24 * n) / 270.0 * px.h);
    const auto at = std::size_t(4 * (y * px.w + x));
    return px.rgba[at] < 100;
  }
  void write_list(const Json& doc) { std::ofstream(docs() / files::kListFile) << doc.dump(); }
  // A white picture in the slot's file of that version.
  void write_picture(int slot, int version) {
    engine::display::Pixels px;
    px.w = px.h = 270;
    px.rgba.assign(std::size_t(4 * 270 * 270), 255);
    ASSERT_TRUE(engine::display::save_pixels_png(px, (docs() / files::picture_name(slot, version)).string()));
  }

  testing::LaunchedGame game_;
  int painted = 0;

 private:
  std::uint64_t challenges_ = 0;
};

// A save writes the slot's next version and deletes the one before; past 1000 it starts at 1.
// Leaving untouched writes nothing, and a picture that cannot be written keeps the old one and
// its entry.
TEST_F(GalleryBoardTest, SavingWritesTheNextVersionOrKeepsTheOld) {
  struct Case {
    const char* what;
    int before;
    bool draw, blocked;
    int after;
  };
  for (const Case& c : {Case{"first save", 0, true, false, 1}, Case{"second save", 1, true, false, 2},
                        Case{"past a thousand", 1000, true, false, 1}, Case{"no change", 1, false, false, 1},
                        Case{"the new file cannot be written", 1, true, true, 1}}) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(docs() / files::picture_name(3, 1));
    std::filesystem::remove_all(docs() / files::picture_name(3, 2));
    write_list(Json::array({0, 0, c.before, 0, 0}));
    if (c.before > 0) write_picture(3, c.before);
    const int want = files::next_version(c.before);
    if (c.blocked) std::filesystem::create_directories(docs() / files::picture_name(3, want));
    const int painted_before = painted;
    auto& board = open(3);
    if (c.draw) stroke(0);
    EXPECT_EQ(board.save(), c.draw && !c.blocked);
    EXPECT_EQ(files::read_list(docs()).versions[2], c.after);
    EXPECT_TRUE(has(files::picture_name(3, c.after)));
    EXPECT_EQ(has(files::picture_name(3, c.before)), c.after == c.before);
    EXPECT_EQ(has(files::picture_name(3, want)), c.draw && !c.blocked);
    EXPECT_EQ(painted - painted_before, c.draw && !c.blocked ? 1 : 0);
    EXPECT_EQ(row_drawn(files::picture_name(3, c.after), 0), c.draw && !c.blocked);
    close();
  }
}

// Five strokes can be taken back, older ones are baked into the picture; the board opened
// again shows the saved picture, and a clear saves a white one.
TEST_F(GalleryBoardTest, UndoTakesBackTheLastFiveStepsAndAClearSavesWhite) {
  auto& board = open(4);
  for (int n = 0; n < 7; ++n) stroke(n);
  EXPECT_EQ(board.undo_steps(), 5);
  board.undo_step();
  board.undo_step();
  EXPECT_EQ(board.undo_steps(), 3);
  ASSERT_TRUE(board.save());
  for (int n = 0; n < 7; ++n) EXPECT_EQ(row_drawn(files::picture_name(4, 1), n), n < 5) << "row " << n;
  close();

  auto& again = open(4);
  EXPECT_EQ(again.undo_steps(), 0);
  again.clear_pressed();
  game_.harness->advance(300);
  ASSERT_TRUE(again.save());
  for (int n = 0; n < 5; ++n) EXPECT_EQ(row_drawn(files::picture_name(4, 2), n), false) << "row " << n;
  close();
}

// Back from the background the canvas is the newest temporary picture: a stroke after it is
// gone, nothing is left to undo, and the save holds that picture and what was drawn since.
TEST_F(GalleryBoardTest, ResumingShowsTheNewestTemporaryPicture) {
  auto& board = open(4);
  stroke(0);
  game_.harness->advance(3500);  // the idle save writes the first temporary picture
  ASSERT_EQ(board.newest_temp, 1);
  EXPECT_TRUE(has(files::temp_name(1)));
  stroke(1);
  game_.harness->suspend();
  game_.harness->advance(100);
  game_.harness->resume();
  game_.harness->advance(100);
  EXPECT_EQ(board.undo_steps(), 0);
  stroke(2);
  ASSERT_TRUE(board.save());
  const std::string saved = files::picture_name(4, 1);
  EXPECT_EQ(row_drawn(saved, 0), true);
  EXPECT_EQ(row_drawn(saved, 1), false);
  EXPECT_EQ(row_drawn(saved, 2), true);
  close();
  // Closing tidies the temporary pictures away.
  EXPECT_FALSE(has(files::temp_name(1)));
  EXPECT_TRUE(files::read_list(docs()).temporaries.empty());
}

}  // namespace
}  // namespace game
