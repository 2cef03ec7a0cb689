#pragma once
// The best and last score record a mini-game keeps of its own ("piano_tiles_stats",
// "jumper_stats", ...): read when the scene loads, fixed during play, written when the game
// object goes. It shows as two marker lines across the play field and as a notice in the middle
// of the screen when the score passes the last or the best score.
#include <optional>
#include <string>

#include "engine/display/node.hpp"
#include "game/core/lib_object.hpp"

namespace game::minigame_record {

struct Record {
  double best = 0, last = 0;
  bool operator==(const Record&) const = default;
};

// The record under its name in the documents folder; a missing file, one that is not JSON, or a
// field that is not a number of 0 or more counts as 0. With `signed_values` a finite negative
// number is kept (a game whose result may be -1, "no distance at all").
Record read(const std::string& name, bool signed_values = false);
// The record after a game that ended at `score`, written back whole: last = score, best the larger.
// Without `signed_values` a negative score is written as 0.
Record write(const std::string& name, const Record& stored, double score, bool signed_values = false);

// The notices: "new_record" (text `mng_new_record`) and "better_than_last" (`mng_last_score`),
// held in the game's items, at the centre of the content area above the game's layers. A new
// record cuts a better-than-last notice still showing.
enum class Notice { new_record, better_than_last };
engine::display::NodePtr show_notice(lib_object::LibObject& game, Notice kind, double size = 25,
                                     engine::display::Color fill = {1, 1, 1, 1});

// A marker across the visible width in `layer`: the line centred at `line_y`, the label
// (`mng_best_go` or `mng_last_go`, size 12) at `label_y` with its right edge `inset` inside the
// visible right edge. Answers the group holding both, named "best_marker" or "last_marker".
// `span`, when given, is the left and right edge of the field in the layer's own units (a game
// in a turned view, or a layer not at the content's origin).
enum class Marker { best, last };
struct Span {
  double left = 0, right = 0;
};
engine::display::GroupPtr place_marker(engine::display::Group& layer, Marker kind, double line_y, double label_y,
                                       double inset, engine::display::Color colour = {1, 1, 1, 1},
                                       std::optional<Span> span = std::nullopt);

}  // namespace game::minigame_record
