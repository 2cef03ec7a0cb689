#pragma once
// The record of the player's time away: the session's `welcome_time` is set whenever the
// game is suspended or closed, and a small coin reward for the time away can be worked out
// from it (no screen offers it).
namespace game::lib_welcome_back {

struct Reward {
  bool due = false;
  int amount = 0;
};
// Listens to the application's suspend and exit (replacing an earlier listener).
void init();
// From 3600 s away (60 s with the setting `debug`): 10 coins, rising evenly to 50 at 8 h.
// A due reward sends the two "welcome_back" analytics events; `welcome_time` is unchanged.
Reward should_give_reward();

}  // namespace game::lib_welcome_back
