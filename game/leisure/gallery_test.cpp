/*
 * Checks the gallery's list reading, version numbering and picture clean-up against real files,
 * and the brush's colour and size functions against known values. The tests that need files each
 * work in a TempDocs directory of their own, which is wiped before and after use.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "game/leisure/gallery_files.hpp"
#include "game/leisure/home_gallery_drawing.hpp"

namespace game {
namespace {

namespace files = gallery_files;
using Json = nlohmann::json;

struct TempDocs {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tolvy-gallery-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                                                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempDocs() {
    // The directory's name holds the seed and the test's name, so a run with the same seed meets
    // the same path again; leftovers are removed before the test starts.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~TempDocs() { std::filesystem::remove_all(dir); }
  void touch(const std::string& name) const { std::ofstream(dir / name) << "x"; }
  bool has(const std::string& name) const { return std::filesystem::exists(dir / name); }
};

TEST(GalleryFiles, BadSlotEntriesCountAsZeroAndTemporariesFollowTheFifth) {
  struct Case {
    Json doc;
    std::array<int, 5> versions;
    std::size_t temporaries;
  };
  // In the third case -1 and 1001 are out of range, 2.5 is not whole and "x" is a text in a slot,
  // so four slots read 0. After the fifth element the picture's name is kept and the 7 is dropped,
  // which leaves one temporary.
  for (const Case& c : {Case{Json::object(), {0, 0, 0, 0, 0}, 0}, Case{Json::array({3}), {3, 0, 0, 0, 0}, 0},
                        Case{Json::array({1, -1, 1001, 2.5, "x", "gallery_tmp_snapshot1.png", 7}), {1, 0, 0, 0, 0}, 1},
                        Case{Json::array({1000, 4.0, 0, 0, 0}), {1000, 4, 0, 0, 0}, 0}}) {
    const auto l = files::parse_list(c.doc);
    EXPECT_EQ(l.versions, c.versions) << c.doc;
    EXPECT_EQ(l.temporaries.size(), c.temporaries) << c.doc;
  }
}

TEST(GalleryFiles, VersionsRunToAThousandThenStartAgain) {
  EXPECT_EQ(files::next_version(0), 1);
  EXPECT_EQ(files::next_version(1), 2);
  EXPECT_EQ(files::next_version(1000), 1);
  EXPECT_EQ(files::picture_name(3, 1), "gallery_snapshot_3_1.png");
}

// A tampered list must never make the overlay delete a file that is not one of its own
// temporary pictures.
TEST(GalleryFiles, TemporaryDeletionTouchesOnlyTemporaryPictures) {
  TempDocs d;
  d.touch("gallery_tmp_snapshot2.png");
  d.touch("tolvy.db");
  d.touch("gallery_snapshot_1_1.png");
  // One of the five names fits the pattern. "gallery_tmp_snapshot.png" fails for want of a digit,
  // and the path with "../" fails because the whole name has to match.
  files::SnapshotList l = files::parse_list(Json::array(
      {1, 0, 0, 0, 0, "gallery_tmp_snapshot2.png", "../tolvy.db", "tolvy.db", "gallery_snapshot_1_1.png", "gallery_tmp_snapshot.png"}));
  files::delete_temp_files(d.dir, l);
  EXPECT_FALSE(d.has("gallery_tmp_snapshot2.png"));
  EXPECT_TRUE(d.has("tolvy.db"));
  EXPECT_TRUE(d.has("gallery_snapshot_1_1.png"));
  EXPECT_TRUE(l.temporaries.empty());
  // No list file existed before the deletion, so reading the versions back shows that
  // delete_temp_files saved the list and kept slot 0.
  EXPECT_EQ(files::read_list(d.dir).to_json(), Json::array({1, 0, 0, 0, 0}));
}

TEST(GalleryFiles, AnUnreadableListIsKeptAsideAndCountsAsEmpty) {
  TempDocs d;
  std::ofstream(d.dir / files::kListFile) << "{not json";
  EXPECT_EQ(files::read_list(d.dir).to_json(), Json::array({0, 0, 0, 0, 0}));
  EXPECT_FALSE(d.has(files::kListFile));
  // The unreadable file is still there under a new name, so its content is not lost when the next
  // save writes the list.
  EXPECT_TRUE(d.has(std::string(files::kListFile) + ".broken"));
}

TEST(GalleryBrush, HsvAndSliderSizes) {
  struct Hue {
    double h;
    std::array<double, 4> rgb;
  };
  for (const Hue& c : {Hue{0, {1, 0, 0, 1}}, Hue{60, {1, 1, 0, 1}}, Hue{180, {0, 1, 1, 1}}, Hue{300, {1, 0, 1, 1}}}) {
    const auto got = home_gallery_drawing::hsv_to_rgb(c.h, 1, 1);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[std::size_t(i)], c.rgb[std::size_t(i)], 1e-9) << c.h;
  }
  // With saturation 0 the hue has no effect, and the green channel equals the value, 0.4.
  EXPECT_EQ(home_gallery_drawing::hsv_to_rgb(123, 0, 0.4)[1], 0.4);
  struct Size {
    int slider, line, pattern;
  };
  for (const Size& c : {Size{0, 2, 15}, Size{50, 19, 48}, Size{100, 35, 82}}) {
    EXPECT_EQ(home_gallery_drawing::brush_size(1, c.slider), c.line);
    EXPECT_EQ(home_gallery_drawing::brush_size(4, c.slider), c.pattern);
  }
}

}  // namespace
}  // namespace game
