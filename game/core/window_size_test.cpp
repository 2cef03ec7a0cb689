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
    const Size s = fitted(c.usable_w, c.usable_h);
    EXPECT_EQ(s, c.want) << c.usable_w << "x" << c.usable_h;
    if (s.width == min_width) continue;
    // The content's 320 units of height leave the design area's width in view, so the HUD
    // keeps its wide layout (the narrow one starts below 510 units).
    EXPECT_NEAR(320.0 * s.width / s.height, 569, 1) << c.usable_w << "x" << c.usable_h;
  }
}

TEST(WindowSize, TheRememberedSizeIsUsedOnlyWhenItFits) {
  using nlohmann::json;
  const Size fit = fitted(1024, 740);
  struct Case {
    std::optional<json> remembered;
    Size want;
  } cases[] = {
      {json{{"width", 700}, {"height", 500}}, {700, 500}},  // any shape the player chose
      {std::nullopt, fit},
      {json{{"width", 2000}, {"height", 500}}, fit},   // a larger display last time
      {json{{"width", 100}, {"height", 100}}, fit},    // below the smallest window
      {json{{"width", "700"}, {"height", 500}}, fit},  // not a number
      {json{{"width", 700.5}, {"height", 500}}, fit},
      {json::array({700, 500}), fit},
  };
  for (const auto& c : cases) EXPECT_EQ(first(1024, 740, c.remembered), c.want) << c.remembered.value_or("none");

  const auto dir = std::filesystem::temp_directory_path() / ("tolvy_window_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(remember(dir, {800, 505}));
  EXPECT_EQ(first(1024, 740, read(dir)), (Size{800, 505}));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace game::window_size
