#include "game/core/window_size.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

namespace game::window_size {
namespace {

TEST(WindowSize, FirstWindowFitsTheDisplayAtSixteenByNine) {
  struct Case {
    int usable_w, usable_h;
    Size want;
  } cases[] = {
      {1024, 740, {921, 518}},    // a 1024 by 768 display less its panel: limited by the width
      {1920, 1050, {1680, 945}},  // limited by the height
      {800, 1280, {720, 405}},    // a tall display
      {300, 200, {285, 180}},     // tiny or unknown: the smallest window
      {0, 0, {285, 180}},
  };
  for (const auto& c : cases) {
    const Size s = fitted(room(c.usable_w, c.usable_h, {}));
    EXPECT_EQ(s, c.want) << c.usable_w << "x" << c.usable_h;
    if (s.width == min_width) continue;
    // The content's 320 units of height leave the design area's width in view, so the HUD
    // keeps its wide layout (the narrow one starts below 510 units).
    EXPECT_NEAR(320.0 * s.width / s.height, 569, 1) << c.usable_w << "x" << c.usable_h;
  }
}

TEST(WindowSize, TheRememberedSizeIsUsedCutToTheDisplay) {
  using nlohmann::json;
  const Size fit = fitted({1024, 740});
  struct Case {
    std::optional<json> remembered;
    Size want;
  } cases[] = {
      {json{{"width", 700}, {"height", 500}}, {700, 500}},  // any shape the player chose
      {std::nullopt, fit},
      {json{{"width", 2000}, {"height", 500}}, {1024, 500}},  // a larger display last time
      {json{{"width", 100}, {"height", 100}}, fit},    // below the smallest window
      {json{{"width", "700"}, {"height", 500}}, fit},  // not a number
      {json{{"width", 700.5}, {"height", 500}}, fit},
      {json::array({700, 500}), fit},
  };
  for (const auto& c : cases) EXPECT_EQ(first({1024, 740}, c.remembered), c.want) << c.remembered.value_or("none");

  const auto dir = std::filesystem::temp_directory_path() / ("tolvy_window_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(remember(dir, {800, 505}));
  EXPECT_EQ(first({1024, 740}, read(dir)), (Size{800, 505}));
  std::filesystem::remove_all(dir);
}

// A 1280 by 720 screen under a window manager whose title bar is 30 pixels tall and whose
// borders are 1 pixel wide: the first window, the same grown by the ad band as far as it may,
// and a size remembered from a screen without that frame all stand whole on the screen.
TEST(WindowSize, TheWindowAndItsFrameStandWholeOnTheScreen) {
  const Frame frame{30, 1, 1, 1};
  const Size r = room(1280, 720, frame);
  EXPECT_EQ(r, (Size{1278, 689}));
  auto whole = [&](Size s) { return s.width + frame.left + frame.right <= 1280 && s.height + frame.top + frame.bottom <= 720; };
  const Size fresh = first(r, std::nullopt);
  EXPECT_EQ(fresh, fitted(r));
  EXPECT_TRUE(whole(fresh)) << fresh.width << "x" << fresh.height;
  // The band of a 16:9 window of this size adds 47 pixels below the view.
  EXPECT_LE(fresh.height + 47, r.height);
  for (const Size remembered : {Size{1152, 695}, Size{1280, 720}, Size{1300, 400}}) {
    const Size s = first(r, nlohmann::json{{"width", remembered.width}, {"height", remembered.height}});
    EXPECT_TRUE(whole(s)) << remembered.width << "x" << remembered.height << " became " << s.width << "x" << s.height;
    EXPECT_EQ(s, (Size{std::min(remembered.width, r.width), std::min(remembered.height, r.height)}));
  }
  // A frame larger than the screen leaves the smallest window.
  EXPECT_EQ(first(room(300, 200, {190, 0, 0, 0}), std::nullopt), (Size{min_width, min_height}));
}

}  // namespace
}  // namespace game::window_size
