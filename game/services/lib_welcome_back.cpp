#include "game/services/lib_welcome_back.hpp"

#include <algorithm>
#include <cmath>

#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/state/lib_stats.hpp"

namespace game::lib_welcome_back {

Reward should_give_reward() {
  const Json& session = globals().session;
  if (!session.contains("welcome_time") || !session["welcome_time"].is_number()) return {};
  const double away = lib_stats::now() - session["welcome_time"].get<double>();
  if (away < 3600) return {};
  const double coins = 10 + (std::min(away, 28800.0) - 3600) * 40 / (28800 - 3600);
  Reward r{true, static_cast<int>(std::lround(coins))};
  utils::logEvent("welcome_back", {{"welcome_back_coins", r.amount}});
  return r;
}

}  // namespace game::lib_welcome_back
