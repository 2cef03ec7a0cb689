/*
 * Forwards remote-configuration and installation calls to a plug-in, or writes a debug line when
 * there is none. The calls that need the plug-in get it through plugin(), which decides on first
 * use whether to create one and keeps that decision in the shared State. A fetch also answers its
 * callback with "failed" when no plug-in exists, so a caller waiting for a result isn't left
 * hanging.
 */
#include "game/lib_ads/lib_firebase.hpp"

#include "engine/native/native.hpp"
#include "engine/native/remote_services_stand_in.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"

namespace game::lib_firebase {
namespace {

// `loaded` means the choice was made, not that a plug-in exists: true with a null `plugin` is the
// normal state without one.
struct State {
  bool loaded = false;
  bool initialised = false;
  std::shared_ptr<engine::native::FirebaseStandIn> plugin;
};
State& state() { return globals().module<State>(); }

void log(const std::string& line) { utils::debug_print("LIB_FIREBASE", line, true); }
void missing() { log("firebase not initialised"); }

}  // namespace

engine::native::FirebaseStandIn* plugin() {
  State& s = state();
  if (!s.loaded) {
    // Set before the conditions are tested, so a refusal is final too: changing `vantorEnterprise`
    // later creates nothing.
    s.loaded = true;
    auto& g = globals();
    if (g.rt && !g.device.simulator && settings::flag(g.zerilo_settings, "vantorEnterprise")) {
      engine::native::PathOptions o;
      o.documents = g.native ? g.native->paths.documents() : g.documents_dir;
      s.plugin = std::make_shared<engine::native::FirebaseStandIn>(*g.rt, engine::native::Paths(o));
      s.plugin->SetDebugMode(settings::flag(g.zerilo_settings, "debug"));
    }
    // Runs even when no plug-in was made, so initialised() doesn't tell whether one exists.
    init();
  }
  return s.plugin.get();
}

void set_plugin(std::shared_ptr<engine::native::FirebaseStandIn> p) {
  State& s = state();
  // Keeps plugin() from replacing `p` with its own choice, even when `p` is null.
  s.loaded = true;
  s.plugin = std::move(p);
}

void init() {
  State& s = state();
  if (s.initialised) return;
  s.initialised = true;
  log("lib_firebase inititalised");
}

bool initialised() { return state().initialised; }

void init_remote_config() {
  log("init_remote_config");
  if (auto* p = plugin()) p->init_remote_config();
  else missing();
}

void fetch_remote_config(std::function<void(const std::string&)> callback) {
  log("fetch_remote_config");
  if (auto* p = plugin()) {
    p->fetch_remote_config(std::move(callback));
    return;
  }
  missing();
  // Runs before this function returns, so the caller's state must be ready before the call.
  if (callback) callback("failed");
}

void set_remote_config_defaults(const nlohmann::json& defaults) {
  log("set_remote_config_defaults");
  if (auto* p = plugin()) p->set_remote_config_defaults(defaults);
  else missing();
}

std::optional<nlohmann::json> get_remote_config_value(const std::string& key, const std::string& kind) {
  log("get_remote_config_value " + key);
  auto* p = plugin();
  if (!p) {
    missing();
    return std::nullopt;
  }
  nlohmann::json v = p->get_remote_config_value(key, kind);
  if (v.is_null()) return std::nullopt;
  return v;
}

void set_remote_config_cache_expiration(const nlohmann::json& value) {
  log("set_remote_config_cache_expiration");
  if (auto* p = plugin()) p->set_remote_config_cache_expiration(value);
  else missing();
}

void get_firebase_installation_id() {
  log("get_firebase_installation_id");
  auto* p = plugin();
  if (!p || !p->installation_calls) {
    log("firebase not initialised or function does not exist");
    return;
  }
  p->get_firebase_installation_id([](const nlohmann::json&) {});
}

void get_firebase_installation_auth_token() {
  log("get_firebase_installation_auth_token");
  auto* p = plugin();
  if (!p || !p->installation_calls) {
    log("firebase not initialised or function does not exist");
    return;
  }
  p->get_firebase_installation_auth_token([](const nlohmann::json&) {});
}

}  // namespace game::lib_firebase
