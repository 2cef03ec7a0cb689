#pragma once
// What a new player owns, loaded once from assets/data/ when first asked.
#include <nlohmann/json.hpp>

namespace game::lib_stats_owned_default {
// A fresh deep copy of what a new player owns.
nlohmann::json copy();
}  // namespace game::lib_stats_owned_default
