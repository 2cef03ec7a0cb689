#pragma once
// Shipped data tables: JSON objects under the resources ("data/home_school.json"), read
// once per run and kept in the run's record. A file that is missing or holds no object reads
// as an empty object, with one log line under `tag` that says what the game does without it
// when `without` is given.
#include <string>

#include <nlohmann/json.hpp>

namespace game {

using Json = nlohmann::json;

const Json& data_table(const std::string& relative, const std::string& tag, const std::string& without = "");
// The same read, not kept: for readers that turn the table into records of their own.
Json read_data_table(const std::string& relative, const std::string& tag, const std::string& without = "");
// A number of a table's object: `fallback` when the key is missing or not a number, and the
// first such fault goes into `error` as "<place><key> is not a number".
double table_number(const Json& object, const char* key, double fallback, std::string& error, const std::string& place);

}  // namespace game
