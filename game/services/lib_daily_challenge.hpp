#pragma once
// The daily challenge: one small task a calendar day, chosen from the definitions, counted
// from the "daily_challenge" events that places all over the game send, with a streak of
// days. The record lives in "lib_challenge_data.json", the last five choices in
// "lib_challenge_used.json".
#include <nlohmann/json.hpp>
#include <string>

namespace game::lib_daily_challenge {

inline constexpr const char* kDataFile = "lib_challenge_data.json";
inline constexpr const char* kUsedFile = "lib_challenge_used.json";

// Once a run: starts listening and loads the stored challenge, or chooses one.
void init();
// Starts over: forgets the start and runs init() again, which reads the record back.
void restart();
// The current challenge record itself: a copy of the definition with `index`,
// `is_completed`, `current_day` (from 1) and `current_date`; empty while there is none.
nlohmann::json& get_challenge();
// The challenge's name from the language list "daily_challenge" (English with `english`).
std::string get_challenge_name(bool english = false);
// False when the definition needs a higher level than the player's, or the challenge was
// chosen on another calendar day.
bool is_challenge_valid();
// Chooses and stores a new challenge; the streak grows when the last one was completed the
// day before.
void choose_new_task();
// The listener of "daily_challenge".
void challenge_listen_funciton(const nlohmann::json& event);
void save();
// "load" reads the used list, "save" trims it to five and writes it.
void load_save_last(const std::string& mode);
void start_listening(bool on);
// The used list as it stands.
const nlohmann::json& used();
// The local date table {year, month, day, hour, min, sec, wday, yday, isdst} of a device time.
nlohmann::json date_table(double seconds);
// Days from a stored date table to today: the day of the year's difference within one year,
// 1 from 31 December to 1 January, -1 across any other change of year or for a bad table.
int day_difference(const nlohmann::json& date, double now);

}  // namespace game::lib_daily_challenge
