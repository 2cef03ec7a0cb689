#pragma once
// What the reception's sources share: the runtime, the store's request channel and the hall's
// data by section.
#include <string>
#include <utility>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/hospital/home_hospital_reception.hpp"

namespace game::hospital::detail {

inline void post_stats(Json e) { rt().bus().post("stats_update", e); }
// A number of one section of the hall's data ("geometry", "timings", "plant", ...).
inline double value(const char* section, const char* key, double fallback) {
  return utils::number_field(reception_data()[section], key, fallback);
}
// Where the props table puts an item; the fallbacks when it has no row.
inline std::pair<double, double> prop_place(const std::string& key, double x, double y) {
  for (const Json& p : reception_data().value("props", Json::array()))
    if (utils::text_field(p, "key") == key) return {utils::number_field(p, "x", x), utils::number_field(p, "y", y)};
  return {x, y};
}

}  // namespace game::hospital::detail
