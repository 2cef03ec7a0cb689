#pragma once
// The offered languages (assets/languages/languages.json, an ordered list counted from 1)
// and their text tables (assets/languages/<file>.json). The session keeps the player's
// language as a position in the list; `curr_lang` holds the whole table of that language.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "game/fwd.hpp"

namespace game::languages {

using Json = nlohmann::json;

// The language list, loaded once per run; an empty list when the file is missing.
const Json& list();
// The position of the first entry matching the device, or the default language.
int match_device_language(const Json& languages, const Json& settings, const DeviceInfo& device);
int get_device_language();
// Stores the position (when given) as the session's language_index, without saving, then
// loads the session's language into curr_lang. A position outside the list gives the first.
void set_language(std::optional<int> index = std::nullopt);
// A text table by file name, loaded at most once per run; none when it is missing.
std::shared_ptr<const Json> load_table(const std::string& file);
// The English table, read directly for English names in analytics.
const Json& language_eng();

// Looks a key up in curr_lang: its text, or the key itself when the table lacks it (logged
// once per key).
std::string get_text(const std::string& key);
// An entry of a list member (daily_challenge, game_names, ...), counted from 1; the key,
// "[", the number and "]" when it is missing.
std::string get_text(const std::string& list_key, int number);
// Writes the missing-translation warning for a key, once per key and run.
void report_missing(const std::string& key);

// The device's language preferences from the desktop locale (LC_ALL, LC_MESSAGES, LANG).
void fill_locale_from_environment(DeviceInfo& device,
                                  const std::function<std::optional<std::string>(const std::string&)>& getenv = {});

}  // namespace game::languages
