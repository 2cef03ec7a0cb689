#pragma once
// The jumper's candy figures: rings, ovals, rows, grids and bitmaps of candies read from
// data/minigames/minigame_jumper_candies.json and finished once for the portrait width: the
// lowest entries at y 0, the rest above, topmost first, with the figure's height, half width
// and the number of colour slots it needs.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace game::minigame_jumper {

struct CandyEntry {
  double x = 0, y = 0;
  bool big = false;  // "cc" rather than "c"
  int slot = 1;      // colour slot, 1 to 3
};

struct CandyFigure {
  std::vector<CandyEntry> entries;  // topmost first
  double height = 0, half_width = 0;
  int colors = 0;
};

struct CandyFigures {
  std::vector<CandyFigure> figures;  // 1 to 19
  std::string error;                 // empty when every figure built
  bool ok() const { return error.empty(); }
};

// Builds and finishes every figure for a portrait `width` (320 to 360).
CandyFigures read_candy_figures(const nlohmann::json& doc, double width);

}  // namespace game::minigame_jumper
