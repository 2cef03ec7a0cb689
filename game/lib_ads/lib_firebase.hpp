#pragma once
// The analytics service's remote values: a thin wrapper over the plug-in's remote
// configuration calls. The plug-in is loaded once, in a native build off the simulator
// (setting `vantorEnterprise`); here it is the desktop stand-in. Without it every call is a
// debug line, a fetch still calls back with "failed" and every value reads as none.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace engine::native {
class FirebaseStandIn;
}

namespace game::lib_firebase {

void init();
bool initialised();
void init_remote_config();
void fetch_remote_config(std::function<void(const std::string& result)> callback);
void set_remote_config_defaults(const nlohmann::json& defaults);
// kind: "integer", "double", "boolean" or "string"; none without a value.
std::optional<nlohmann::json> get_remote_config_value(const std::string& key, const std::string& kind);
void set_remote_config_cache_expiration(const nlohmann::json& value);
void get_firebase_installation_id();
void get_firebase_installation_auth_token();

// The plug-in in use (loading it on first use), or none.
engine::native::FirebaseStandIn* plugin();
// Tests: a plug-in of their own, or none (nullptr) for a build without it.
void set_plugin(std::shared_ptr<engine::native::FirebaseStandIn> p);

}  // namespace game::lib_firebase
