#pragma once
// The daily challenges' definitions (data/lib_daily_challenge_def.json): an array whose entry i
// (from 1) is {level, day, disabled, text, task}; entry i's name is entry i of the language
// list "daily_challenge". Their mini-game levels follow the mini-game order.
#include <nlohmann/json.hpp>

namespace game::lib_daily_challenge_def {
// The table, read once; entry 0 stands for index 1. Empty when the file is missing.
const nlohmann::json& table();
// Replaces the table (tests and tools).
void set_table(nlohmann::json entries);
// Adjusts the challenges' mini-game levels to the session's mini-game order.
void fix_minigame_levels();
// How many times the levels were adjusted in this run.
int fixes();
}  // namespace game::lib_daily_challenge_def
