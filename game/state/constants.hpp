#pragma once
// The tuning table: thresholds and rates of the needs, sickness triggers, timers, positions,
// rent lengths, prices and the placement names of the rewarded videos. Built once from
// assets/data/constants.json when first read; the two land limits are computed from the
// screen then, and the wardrobe-wish delays are shorter in debug builds.
#include <nlohmann/json.hpp>
#include <string>

namespace game::constants {

using Json = nlohmann::json;

// The whole table (built on first use).
const Json& table();
// The value under key; null when the table has no such key.
const Json& get(const std::string& key);
// A number, or the fallback when the key is missing or not a number.
double num(const std::string& key, double fallback = 0);
std::string text(const std::string& key, const std::string& fallback = "");
bool flag(const std::string& key, bool fallback = false);

// Builds the table from its data: the file's values, the debug values when `debug` is set,
// and the land limits from the screen's left edge, the content width and the safe offset.
Json build(const Json& file, bool debug, double left_edge_x, double content_width, double safe_offset);

// The developer panel flips `debug_scaling`; nothing else writes to the table.
void set(const std::string& key, const Json& value);

}  // namespace game::constants
