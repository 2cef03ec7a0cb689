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

}  // namespace game
