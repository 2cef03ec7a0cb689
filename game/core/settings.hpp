#pragma once
// The configuration table: the settings of one build, loaded once at launch into
// `zerilo_settings` and read by key everywhere. A common file and a per-store overlay
// (assets/config/settings.json, settings_<targetPlatform>.json); the account secrets come
// from a local file or the environment only and are never printed.
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace game::settings {

using Json = nlohmann::json;

// What a reader does when a key is absent.
enum class Absence {
  off,          // acts only on true
  on,           // acts unless false
  fallback,     // uses the value shown
  required,     // every build provides it
  conditional,  // provided wherever the feature that needs it runs
  skip,         // the feature that needs it is not started, or the reader decides itself
};

struct KeyRule {
  const char* key;
  Absence absence;
  Json fallback;  // for Absence::fallback
};

// Every key of the table with its absence rule.
const std::vector<KeyRule>& rules();
const KeyRule* rule_for(const std::string& key);

// The keys that hold account secrets.
const std::vector<std::string>& secret_keys();
bool is_secret(const std::string& key);

struct LoadOptions {
  std::filesystem::path config_dir;  // holds settings.json and the overlays
  std::string target_platform;       // empty: the table's own, else "play"
  // A local JSON file with secret keys; empty: <config_dir>/secrets.local.json, or the
  // file named by TOLVY_SECRETS_FILE.
  std::filesystem::path secrets_file;
  // Reads an environment variable; the process environment when empty.
  std::function<std::optional<std::string>(const std::string& name)> getenv;
};

// The table a build falls back to when its file is missing or broken.
Json defaults();
Json load(const LoadOptions& options);

// Readers that apply the absence rules.
bool flag(const Json& table, const std::string& key);
double number(const Json& table, const std::string& key);
std::string text(const Json& table, const std::string& key);
// The value, or the rule's fallback, or null.
Json value(const Json& table, const std::string& key);
// The same, on the current globals' table.
bool flag(const std::string& key);
double number(const std::string& key);
std::string text(const std::string& key);

// Required keys the table lacks.
std::vector<std::string> missing_required(const Json& table);

// The scheme put in front of the maker's hosts: "https://" unless the table explicitly
// allows plain "http://" with `allow_plain_http`.
std::string network_mode(const Json& table);

}  // namespace game::settings
