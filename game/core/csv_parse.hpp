#pragma once
// The table converter for animators: the clip-id and sequence tables are kept as spreadsheets
// saved as CSV (a header row of field names, one record a row) and converted here into the
// JSON definition files the animation players read. Nothing in the game calls it; developers
// do, in debug builds.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace game::csv_parse {

using Json = nlohmann::json;

// The rows of a CSV text: fields split at commas, "quoted" fields with doubled quotes inside,
// lines ended by LF or CRLF; blank lines skipped.
std::vector<std::vector<std::string>> read_csv(std::string_view text);
// The clip table: an array of the rows in file order, each column name to its cell text
// (empty cells left out; ids stay text).
Json animations_table(std::string_view csv);
// The sequence table: name to the array of its rows in file order. Empty cells are left out;
// id_animation_start, _loop and _end become arrays of numbers ("756-756-583"),
// next_animations an array of names; any other cell that reads as a number is a number; `id`
// is the row's place, from 1, within its name's array.
Json sequences_table(std::string_view csv);
// Reads "def_animations" + suffix + ".csv" and "def_sequences" + suffix + ".csv" from the
// resource folder and writes "def_animations" + suffix + ".json" and "def_sequences" + suffix +
// ".json" into the documents folder. A missing file is logged and skipped. Debug builds only.
void export_tables(const std::string& suffix = "");

}  // namespace game::csv_parse
