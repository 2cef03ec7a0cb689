#pragma once
// Helpers the store's source files share; not for other modules.
#include <string>

namespace game::lib_stats::detail {

// The player's own food, health, fun and sleep.
void note_needs(double out[4]);
// The sum of the rises of those needs since `before`; falls do not count.
double own_need_sum_rise(const double before[4]);
// A name an effect adds to: a need, a currency, progress, level or any stat the data has.
bool is_stat_name(const std::string& name, bool own);

}  // namespace game::lib_stats::detail
