#pragma once
// Hidden prizes: the spots a prize may hide behind, the prize definition made from a food row,
// and the found prize that lies on the floor until the player picks it up. The room object
// (room.hpp) hides, finds, gives and collects them.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game/core/lib_object.hpp"

namespace game::home_lib_inventory {

using Json = nlohmann::json;

struct PrizeSpot {
  std::string room, item, part;  // part empty: the whole prop hides it
};
// The spots of data/hidden_prizes.json; a broken file is logged once and gives none.
const std::vector<PrizeSpot>& hidden_prize_spots();

// Draws between lo and hi spots (capped at the number of spots) without repeats, as the
// `prize_locations` table: room -> {item -> true, or item -> {part -> true}}.
Json pick_prize_locations(int lo, int hi);

// The food row of `id` with item_id, anchor_y 1, kind and scale added; null without a row.
Json make_prize_def(const Json& id);

// A prize on the floor: the picture in "front", its shadow multiplied in "back".
class FoundPrize : public lib_object::LibObject {
 public:
  Json prize;  // the prize definition
  engine::display::NodePtr picture, shadow;
  bool collectable = false;
};
using FoundPrizePtr = std::shared_ptr<FoundPrize>;
FoundPrizePtr new_found_prize(const Json& data, engine::display::Group* group, double x, double y);

}  // namespace game::home_lib_inventory
