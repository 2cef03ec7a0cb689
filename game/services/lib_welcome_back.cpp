/*
 * Works out a coin reward from the time the player was away. The listener set by init() stamps the
 * session at suspend and exit, and should_give_reward() measures from that stamp; the session is
 * all that links the two, so the stamp survives a restart.
 */
#include "game/services/lib_welcome_back.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/state/lib_stats.hpp"

namespace game::lib_welcome_back {

namespace {
constexpr double kFullAfter = 28800;
constexpr double kMinCoins = 10, kMaxCoins = 50;
struct State {
  std::uint64_t listener = 0;
};
State& state() { return globals().module<State>(); }
}  // namespace

void init() {
  auto* rt = globals().rt;
  if (!rt) return;
  if (state().listener) rt->remove_app_listener(state().listener);
  state().listener = rt->on_app_event([](engine::AppEvent e) {
    if (e != engine::AppEvent::suspend && e != engine::AppEvent::exit) return;
    globals().session["welcome_time"] = lib_stats::now();
    utils::saveSession();
  });
}

Reward should_give_reward() {
  const Json& session = globals().session;
  const double now = lib_stats::now();
  // With no usable stamp the time away is 0, which gives no reward.
  const double since = session.contains("welcome_time") && session["welcome_time"].is_number()
                           ? session["welcome_time"].get<double>()
                           : now;
  const double away = now - since;
  const double least = utils::is_true(globals().zerilo_settings, "debug") ? 60 : 3600;
  if (away < least) return {};
  double coins = kMaxCoins;
  // Linear between the two ends and rounded to the nearest coin: 3915 s gives 10 + 315 * 40 /
  // 25200 = 10.5, so 11 coins; 16200 s gives 30.
  if (away < kFullAfter)
    coins = std::clamp(std::floor(kMinCoins + (away - least) * (kMaxCoins - kMinCoins) / (kFullAfter - least) + 0.5),
                       kMinCoins, kMaxCoins);
  Reward r{coins > 0, static_cast<int>(coins)};
  if (r.due) {
    utils::logEvent("welcome_back", "coins", std::to_string(r.amount));
    // Sent in whole hours, rounded: 5400 s is reported as 2.
    utils::logEvent("welcome_back", "time", std::to_string(static_cast<long long>(std::lround(away / 3600))));
  }
  return r;
}

}  // namespace game::lib_welcome_back
