/*
 * Hands out the `lib_stats_owned_default` data by value, with an empty object as fallback.
 */
#include "game/state/lib_stats_owned_default.hpp"

#include "game/state/store_defs.hpp"

namespace game::lib_stats_owned_default {

nlohmann::json copy() { return store_defs::kept_data("lib_stats_owned_default", nlohmann::json::object()); }

}  // namespace game::lib_stats_owned_default
