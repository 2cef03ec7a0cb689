#pragma once
// The daily challenges' definitions. Their mini-game levels follow the mini-game order.
namespace game::lib_daily_challenge_def {
// Adjusts the challenges' mini-game levels to the session's mini-game order.
void fix_minigame_levels();
// How many times the levels were adjusted in this run.
int fixes();
}  // namespace game::lib_daily_challenge_def
