#pragma once
// The document of a new game, loaded once from assets/data/ when first asked.
#include <nlohmann/json.hpp>

namespace game::lib_stats_defaults {
// A fresh deep copy of the new game's document.
nlohmann::json copy();
}  // namespace game::lib_stats_defaults
