#pragma once
// The welcome-back reward: coins for a player who was away at least an hour.
namespace game::lib_welcome_back {

struct Reward {
  bool due = false;
  int amount = 0;
};
// Due from 3600 s after the session's `welcome_time`: 10 coins, rising evenly to 50 at 8 h.
Reward should_give_reward();

}  // namespace game::lib_welcome_back
