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

}  // namespace game::lib_daily_challenge
