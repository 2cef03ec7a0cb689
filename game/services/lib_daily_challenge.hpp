#pragma once
// The daily challenge as the HUD sees it. Until the challenge service is built the record
// is empty (no challenge running) unless something sets it.
#include <nlohmann/json.hpp>
#include <string>

namespace game::lib_daily_challenge {

// The current challenge record: `is_completed` (false while today's task is open) and
// `current_day` (from 1); empty while there is none.
nlohmann::json& get_challenge();
// The display text of today's task.
std::string get_challenge_name();
// False when the task was chosen on an earlier calendar day (`chosen_at`, device seconds)
// or needs a higher level (`level`) than the player has; true otherwise (also while the
// clock is set back before the day the task was chosen).
bool is_challenge_valid();
// Picks today's task anew: chosen now, not completed; the streak grows by one when the last
// task was completed the calendar day before, else it starts at 1. The stand-in keeps the
// task's name and level; the challenge service will choose among its tasks.
void choose_new_task();

}  // namespace game::lib_daily_challenge
