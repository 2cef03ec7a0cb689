#pragma once
// The analytics service's remote configuration. There is no such service on a desktop: the
// stand-in answers a fetch at once with "failed" and has no values, unless values are given
// to it (tests, or the developer's file "firebase_remote_config.json" in the documents
// folder), in which case the fetch answers "success" on the next frame.
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace game::lib_firebase {

void init_remote_config();
void fetch_remote_config(std::function<void(const std::string& result)> callback);
// kind: "double", "integer" or "string"; none without a value.
std::optional<nlohmann::json> get_remote_config_value(const std::string& key, const std::string& kind);

// The values the stand-in answers (absent: no plug-in).
void set_stand_in_values(std::optional<nlohmann::json> values);

}  // namespace game::lib_firebase
