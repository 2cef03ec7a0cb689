#pragma once
// Reading the store's definition tables from assets/data/.
#include <nlohmann/json.hpp>
#include <string>

namespace game::store_defs {
// A data file of assets/data/ by its name without ".json"; the fallback (with a log line)
// when it is missing or does not decode.
nlohmann::json load_data(const std::string& name, const nlohmann::json& fallback);
// The same, read once per game and kept: answers the kept table.
const nlohmann::json& kept_data(const std::string& name, const nlohmann::json& fallback);
}  // namespace game::store_defs
