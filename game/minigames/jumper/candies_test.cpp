// The jumper's candy figures: built from the shipped table, each has the size, colour count
// and entry count it is drawn with at the narrow portrait width, sits on y 0 and lists its
// topmost entries first; a malformed figure is named.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "game/minigames/jumper/candies.hpp"

namespace game::minigame_jumper {
namespace {

using Json = nlohmann::json;

Json shipped() {
  std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/data/minigames/minigame_jumper_candies.json");
  return Json::parse(f, nullptr, false);
}

TEST(JumperCandies, TheFiguresAtWidth320) {
  struct Size {
    double height, half_width;
    int colors;
    std::size_t count;
  };
  const Size sizes[19] = {{115.91, 82.96, 3, 19}, {170, 110, 3, 43},   {200, 85, 3, 25},     {230, 94.62, 3, 63},
                          {160, 75, 3, 33},      {180, 75, 3, 30},    {180, 75, 2, 28},     {67.37, 159.74, 2, 27},
                          {75, 62.5, 3, 16},     {60, 55, 3, 9},      {120, 89, 2, 22},     {36.18, 44.02, 2, 6},
                          {54.27, 53.53, 2, 6},  {150, 100, 2, 17},   {150, 100, 2, 17},    {175, 100, 1, 34},
                          {75, 55, 1, 5},        {105, 60, 2, 5},     {120, 55, 1, 10}};
  const CandyFigures f = read_candy_figures(shipped(), 320);
  ASSERT_TRUE(f.ok()) << f.error;
  ASSERT_EQ(f.figures.size(), 19u);
  for (std::size_t i = 0; i < 19; ++i) {
    SCOPED_TRACE("figure " + std::to_string(i + 1));
    const CandyFigure& fig = f.figures[i];
    EXPECT_NEAR(fig.height, sizes[i].height, 0.01);
    EXPECT_NEAR(fig.half_width, sizes[i].half_width, 0.01);
    EXPECT_EQ(fig.colors, sizes[i].colors);
    EXPECT_EQ(fig.entries.size(), sizes[i].count);
    double lowest = -1e9;
    for (std::size_t k = 0; k < fig.entries.size(); ++k) {
      if (k > 0) { EXPECT_GE(fig.entries[k].y, fig.entries[k - 1].y) << "topmost first"; }
      lowest = std::max(lowest, fig.entries[k].y);
    }
    EXPECT_LE(lowest, 1e-9);
  }
  // Figure 7's big candy is the arrow's row-3 middle, moved 10 down; figure 10's is its centre.
  int big7 = 0, big10 = 0;
  for (const auto& e : f.figures[6].entries) big7 += e.big;
  for (const auto& e : f.figures[9].entries) big10 += e.big && e.x == 0;
  EXPECT_EQ(big7, 1);
  EXPECT_EQ(big10, 1);
  // Figure 8 grows with the width; the others do not.
  const CandyFigures wide = read_candy_figures(shipped(), 360);
  EXPECT_NEAR(wide.figures[7].height, 2 * 360 / 9.5, 1e-9);
  EXPECT_NEAR(wide.figures[7].half_width, std::min(4 * 360 / 9.5 + 25, 180.0), 1e-9);
  EXPECT_EQ(wide.figures[0].height, f.figures[0].height);
}

TEST(JumperCandies, AMalformedFigureIsNamed) {
  const Json good = shipped();
  for (const char* pointer : {"/figures/0/entries/1/ring", "/figures/4/entries/0/slot", "/figures/6/drop/0", "/figures/9/big/0"}) {
    Json doc = good;
    doc[Json::json_pointer(pointer)] = "x";
    const CandyFigures f = read_candy_figures(doc, 320);
    EXPECT_FALSE(f.ok()) << pointer;
  }
  Json doc = good;
  doc["figures"][3]["entries"][1]["slot"] = 4;
  EXPECT_NE(read_candy_figures(doc, 320).error.find("figure 4"), std::string::npos);
  EXPECT_FALSE(read_candy_figures(Json::object(), 320).ok());
}

}  // namespace
}  // namespace game::minigame_jumper
