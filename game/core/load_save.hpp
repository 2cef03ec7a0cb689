#pragma once
// A small map stored as one line of text: records "key<=>value~", and one level deep
// "outer:inner<=>value~". Texts, numbers and booleans only; nothing is escaped, so the
// writer refuses any key or value that holds "<=>", "~" or ":".
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/utils.hpp"

namespace game::load_save {

// Writes the map (an object, or a list whose positions 1, 2, ... are the keys) into the
// documents folder, whole. A record that would break the format is left out with a log
// line. False when the file could not be written or a record was left out.
bool Save(const nlohmann::json& map, const std::string& file_name = "data.txt");
// The map read back: keys and values that read as numbers become numbers, "true" and
// "false" booleans. A map whose keys are exactly 1..n comes back as a list. None, with the
// line "No data to load yet.", when the file cannot be opened.
std::optional<nlohmann::json> Load(const std::string& file_name = "data.txt",
                                   utils::Base base = utils::Base::documents);
// The map a file's text holds, as Load reads it.
nlohmann::json parse(std::string_view text);
// The pieces of the text between separators (see the format's rules for empty pieces).
std::vector<std::string> split(std::string_view text, std::string_view separator = " ");

}  // namespace game::load_save
