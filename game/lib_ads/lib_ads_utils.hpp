#pragma once
// What the ad core, the house ads and every ad network share: the test-device lists, the
// choice of Android plug-ins, the two consent flags handed to the networks, the filter
// through which ad events reach analytics, and the file of the app's own advertising id.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/native/paths.hpp"

namespace game::lib_ads_utils {

using Json = nlohmann::json;

struct State {
  // Test-device ids by store, from the setting `ads_test_devices` ({store: [ids]}).
  Json TEST_DEVICES = Json::object();
  std::string ADID_FILENAME = "adid.json";
  std::optional<std::string> ADID;
  bool use_android_plugins = false;
  bool gdpr_request = false;
  bool gdpr_consent = false;
  bool vungle_restrict_device_id = true;
  bool logging_disabled = false;
  bool loaded = false;
};

// Reads the settings into the module's fields (once per run; later calls keep them).
State& load();
State& state();

// Whether the networks are to treat the player as a child: the session's `coppa` is true
// (the age question found a child) or the build says so (setting `child_directed`). Every
// network's start and every load carry it.
bool child_directed();

// Sends the analytics events of an ad network's event {category, action, label}.
void log(const Json& event);
// Writes an example provider table to the debug output: for "play" and "amazon" the 17
// networks that have adapters, each true.
void get_lib_ads_config_json();
// The test devices of a store (default: the setting `targetPlatform`), or none.
std::optional<Json> get_test_devices(const std::string& store = {});

// The advertising id of "adid.json", or none when there is no file or no id in it.
std::optional<std::string> load_adid();
void save_adid(const std::string& id, bool uuid = false);
void delete_adid();

// The folders the ad stand-ins keep their files in (the game's documents folder).
engine::native::Paths stand_in_paths();

}  // namespace game::lib_ads_utils
