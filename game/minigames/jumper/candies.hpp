#pragma once
// The jumper's candy figures: rings, ovals, rows, grids and bitmaps of candies read from
// data/minigames/minigame_jumper_candies.json and finished once for the portrait width: the
// lowest entries at y 0, the rest above, topmost first, with the figure's height, half width
// and the number of colour slots it needs.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/minigames/jumper/sections.hpp"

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

// ---- candy sections ----

// The figures one candy section stacks, bottom first, at climb height `climb`: each drawn
// among those lower than the section's height limit, with a half width inside its width
// window, and never the figure placed just before. `fixed` forces every figure.
std::vector<int> plan_goodie_section(const CandyFigures& f, double climb, double height, const Draw& draw,
                                     std::optional<int> fixed = std::nullopt);

// Colours that must not share a figure: 2 with 3 or 6, and 5 with 6.
bool colours_clash(int a, int b);

// The bag the figures take their colours from. Colour 8 comes in every second refill, the
// first included.
struct ColourBag {
  std::vector<int> colours;
  bool with_eight = true;
};
// The colours of one figure with `count` slots, slot 1 first: the bag is refilled when it holds
// fewer than 8, walked from its start for colours that do not clash, and each taken colour's
// first copy leaves the bag.
std::vector<int> take_colours(ColourBag& bag, int count, const Draw& draw);
// Fisher-Yates from the last place down to the second, each swapped with a place drawn from 1
// to its own.
void shuffle_array(std::vector<int>& list, const Draw& draw);

// A small candy's sound on channels 4 to 32: the records of sounds still holding a channel.
struct SoundRecord {
  int channel = 0;
  double time = 0;
  bool stopped = false;
};
// The channel a pickup at `now` plays on, or none when every channel is busy or held (the
// records are left as they were). Old records go: a stopped one over 500 ms old is dropped,
// a running one 350 ms old or more is stopped. A small candy's play is recorded.
std::optional<int> candy_channel(std::vector<SoundRecord>& records, double now, bool small,
                                 const std::function<bool(int)>& active, const std::function<void(int)>& stop);

}  // namespace game::minigame_jumper
